// Dragging panels with the mouse: a whole panel frame, one section or only the active tab of a
// section. TPanelDragger runs the drag as a modal message loop of its own on the layer's mouse
// capture. While the pointer moves it finds the landing place under it through the GUI manager's
// drop hit test (a section to add tabs to or to split, a dock edge of a document window, or free
// space to float in), shows a translucent outline of where the panels will land, four arrows for a
// split or an edge drop, and a small triangle marking where tabs are inserted (GUIPanelDragWindows.h);
// on release it asks the target document window to carry out the drop. Escape, a quit message or
// a lost capture cancel it.
//
// The panel frames reach it through their drag-starter seam (GUIPanelSection.h), installed at
// start-up by InstallPanelDragger. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/layout/LayoutTypes.h"
#include "gui/panels/GUIPanelDragWindows.h"
#include "gui/panels/GUIPanelSection.h"
#include "platform/gui/Winapi.h"

class IDocumentWindow;

class TPanelDragger {
 public:
  // The source and the tab flag; the window holding the source's bar becomes the target; the
  // floating size comes from the dragged panel layout (a tab, or the only visible panel of the
  // source's layout node) or else from the source's frame layout.
  TPanelDragger(TSectionNode* source, bool activeTabOnly);
  ~TPanelDragger();
  TPanelDragger(const TPanelDragger&) = delete;
  TPanelDragger& operator=(const TPanelDragger&) = delete;

  // The modal drag loop; returns when the drag ended (dropped or cancelled).
  void Run();

  // ---- The steps of the loop, also driven directly by tests ----
  // Start steps: the capture, the offset against the source's bar, the feedback windows.
  void BeginDrag(gui::TPoint pointer);
  // Update at a pointer position (ctrl: Ctrl is held).
  void UpdateAt(gui::TPoint pointer, bool ctrl);
  // The end: capture released, windows freed, the windows' panel drag ended, and unless cancelled
  // the drop when the drag started and a landing place exists.
  void EndDrag(bool cancelled);
  // Carries out the drop worked out last.
  void Drop();
  // Whether the pointer was on one of the shown arrows at the last update.
  bool PointerOnArrow() const { return FOnArrow; }
  bool Cancelled() const { return FCancelled; }

  // Fields in declaration order.
  TSectionNode* SourceNode;
  gui::TRect DrawRect;
  gui::TPoint TriangleApex;
  TTriangleDirection TriangleDir = eApexUp;
  bool InsertionVisible = false;
  gui::TPoint LastMousePos;
  gui::TPoint StartPoint;
  gui::TPoint Offset;
  bool OffsetIsFromLeft = true;
  bool OffsetIsFromTop = true;
  IDocumentWindow* TargetForm = nullptr;
  TDockSite TargetDockSite = eDSNone;
  TPanelFrameSection* TargetFrame = nullptr;
  bool StartedDrag = false;
  bool ActiveTabOnly;
  int32_t FloatWidth = 0;
  int32_t FloatHeight = 0;
  int32_t DropIndex = -1;
  TDropType DropType = eDTAddTabs;
  int32_t SourceIndex = -1;
  int32_t SourcePages = -1;
  bool ValidDrop = false;
  std::unique_ptr<TPanelDragCursor> DragWindow;
  std::unique_ptr<TTabInsertionWindow> TabInsertion;
  bool ZoneDropsVisible = false;
  IDocumentWindow* ZoneDropsForm = nullptr;
  std::array<std::unique_ptr<TDropZoneWindow>, 4> ZoneDropWindows;

 private:
  void WorkOutTarget(gui::TPoint pointer, bool ctrl);
  void PlaceArrows(gui::TPoint pointer);
  void PlaceOutlineRect(gui::TPoint pointer, bool ctrl);
  // The source's bar window on the screen (the frame itself without a bar).
  gui::TRect SourceBarRect() const;
  gui::HWND SourceBarWindow() const;
  void FreeWindows();

  gui::HWND FCaptureWindow = nullptr;
  bool FOwnCaptureWindow = false;
  std::string FFocusViewName;
  gui::TCursor FSavedCursor = 0;
  bool FOnArrow = false;
  bool FCancelled = false;
  bool FEnded = false;
};

// ---- The rules of the drag, for its users and tests ----
// The size a wanted size b gets in an available size a: b when a/2 is at least b, else
// a x b / (a + b) rounded (halves to even).
int PanelDropFittedSize(int available, int wanted);
// The four arrows' top-left corners (left, right, top, bottom) around a control's client area,
// given its centre and size on the screen, and as a cross at a document window's centre.
std::array<gui::TPoint, 4> SectionArrowPositions(gui::TPoint centre, int clientWidth, int clientHeight);
std::array<gui::TPoint, 4> WindowArrowPositions(gui::TPoint centre);
// The offset that snaps a floating outline to the candidates (other floating panel bars, monitor
// work areas): per direction the smallest qualifying offset of magnitude below 16, else 0.
gui::TPoint PanelDragSnapOffset(const gui::TRect& outline, const std::vector<gui::TRect>& candidates);

// Installs the dragger as the panel frames' drag starter.
void InstallPanelDragger();
