// The placement of a document window: its restored and maximised bounds, the document kinds it is
// the home of, its status panels and flags, and the tree of its open documents (owned).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "gui/layout/LayoutTypes.h"
#include "gui/layout/OpenDocsLayout.h"
#include "platform/Geometry.h"

class TFormLayout {
 public:
  // The status-panel widths start as a quarter of the primary monitor's width, taken once per
  // process (DefaultStatusPanelWidth).
  TFormLayout();
  TFormLayout(const TFormLayout&) = delete;
  TFormLayout& operator=(const TFormLayout&) = delete;

  // Handled kinds: sorted, case ignored, a kind held already is not added again.
  void DoHandleKind(std::string_view kind) { FHandledKinds.Add(kind); }
  void DontHandleKind(std::string_view kind) { FHandledKinds.Remove(kind); }
  const std::string& GetHandledKind(int index) const { return FHandledKinds.Get(index); }
  int HandledKindCount() const { return FHandledKinds.Count(); }
  bool IsKindHandled(std::string_view kind) const { return FHandledKinds.Contains(kind); }

  // Moves NormalRect so that its top-left is the point, keeping its size.
  void Position(TPoint point);
  // On the monitor nearest to NormalRect's top-left: 30 pixels right and down when the rectangle
  // then still ends inside the work area, else to (0, 0). Nothing without monitors.
  void Cascade();
  // Copies Maximized, MaxTopLeft, NormalRect, PanelButtonsVisible, the status-panel widths,
  // ActiveDocument and IsFullScreen (not the handled kinds, documents or open and active flags).
  void CopyTo(TFormLayout& target) const;

  TPoint MaxTopLeft{-1, -1};
  TRect NormalRect{20, 20, 1000, 850};
  std::unique_ptr<TFractalOpenDocsLayout> TopDocumentNode = std::make_unique<TFractalOpenDocsLayout>();
  std::string ActiveDocument;
  int32_t StatusPanelWidth1;
  int32_t StatusPanelWidth2;
  bool Maximized = true;
  bool PanelButtonsVisible = true;
  bool IsOpen = false;
  bool IsActive = false;
  bool IsFullScreen = false;
  bool IsLoaded = false;  // a form block was read from a file

 private:
  TSortedNames FHandledKinds;
};

// A quarter of the primary monitor's width, rounded, as it was the first time a monitor was known
// (0 while none is).
int32_t DefaultStatusPanelWidth();
