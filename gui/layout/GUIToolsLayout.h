// The workspace layout model: the saved arrangement of the whole user interface. A workspace layout
// holds one tools layout per document window (per set of handled document kinds); a tools layout
// holds the window's placement (form layout), its toolbar placements (bar layouts), its panel frames
// with their split trees of panel tabs, and the server panels the window is the home of. It is a
// plain object model with no windows: the windows read it when they build themselves and write
// their state back; gui/layout/TLTFile.h is its text file form.
//
// Ownership runs strictly downwards (owned children, plain back references). Names compare without
// regard to case. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gui/layout/BarLayout.h"
#include "gui/layout/FormLayout.h"
#include "gui/layout/LayoutTypes.h"
#include "gui/layout/LayoutViewQueries.h"
#include "gui/layout/OpenDocsLayout.h"
#include "gui/layout/PanelFrameLayout.h"
#include "gui/layout/PanelSectionLayout.h"

class TServerRecord;

// The layout of one document window.
class TToolsLayout {
 public:
  TToolsLayout() = default;
  TToolsLayout(const TToolsLayout&) = delete;
  TToolsLayout& operator=(const TToolsLayout&) = delete;
  ~TToolsLayout();

  TBarLayout* AddBarLayout(std::unique_ptr<TBarLayout> bar);
  // Takes the frame over and makes this its tools layout.
  TPanelFrameLayout* AddPanelFrameLayout(std::unique_ptr<TPanelFrameLayout> frame);
  // EListError outside the lists.
  TBarLayout* GetBarLayout(int index) const;
  int NumBars() const { return static_cast<int>(FBars.size()); }
  TPanelFrameLayout* GetPanelFrame(int index) const;
  int NumPanelFrames() const { return static_cast<int>(FPanelFrames.size()); }
  // Removes and frees the frame; nothing for a frame of another layout.
  void RemovePanelFrame(const TPanelFrameLayout* frame);
  // Takes the frame out and hands it over; nil for a frame of another layout.
  std::unique_ptr<TPanelFrameLayout> TakePanelFrame(const TPanelFrameLayout* frame);
  void RemoveBarLayout(const TBarLayout* bar);

  // Bar name and kind both compared without regard to case; nil when absent.
  TBarLayout* GetBarLayoutByName(std::string_view bar, std::string_view kind) const;
  // Appends a default bar layout with that name and kind when absent.
  TBarLayout* GetOrCreateBarLayoutByName(const std::string& bar, const std::string& kind);

  // The first frame whose tree holds a panel layout of that name; nil when none.
  TPanelFrameLayout* GetPanelFrameByViewName(std::string_view name) const;
  TPanelLayout* GetPanelLayoutByViewName(std::string_view name) const;
  // Removes the panel layouts of that name from the first frame holding one.
  void RemovePanelLayout(std::string_view name);

  // The server panels this window is the home of (sorted, case ignored).
  void HandleServerView(std::string_view name) { FHandledServerViews.Add(name); }
  void DontHandleServerView(std::string_view name) { FHandledServerViews.Remove(name); }
  bool HandlesServerView(std::string_view name) const { return FHandledServerViews.Contains(name); }
  const TSortedNames& HandledServerViews() const { return FHandledServerViews; }

  // Puts an invisible panel layout of that name into the leftmost leaf of the first frame that
  // IsDefault; without one appends a new frame with SetDefaults holding it, and sets the flag.
  void AddToDefaultFrame(const std::string& viewName, bool& newFrameCreated);
  // The first frame of this layout that matches the other: both not floating with equal dock
  // sites, or both floating with equal float position and size; nil when none.
  TPanelFrameLayout* FindMatchingFrame(const TPanelFrameLayout& other) const;
  // Merges a default layout in: hot keys and missing bar layouts, missing panels and active pages
  // into matching frames, unmatched frames appended.
  void UpdateFrom(const TToolsLayout& defaults);
  // A deep copy (handled kinds, open documents and the open and active flags are not copied).
  std::unique_ptr<TToolsLayout> Replicate() const;
  // A copy reduced to the server's window kinds and panels, with empty frames pruned.
  std::unique_ptr<TToolsLayout> ReplicateForServerDefaults(const TServerRecord& server) const;
  // Prunes the frames from the last to the first (empty sub-sections collapsed, kinds without page
  // dropped, empty frames removed); with kindsCount a section holding kinds is not empty.
  void RemoveEmptyFrames(bool kindsCount);

  TFormLayout FormLayout;

 private:
  std::vector<std::unique_ptr<TPanelFrameLayout>> FPanelFrames;
  std::vector<std::unique_ptr<TBarLayout>> FBars;
  TSortedNames FHandledServerViews;
};

class TWorkspaceLayout {
 public:
  TWorkspaceLayout() = default;
  TWorkspaceLayout(const TWorkspaceLayout&) = delete;
  TWorkspaceLayout& operator=(const TWorkspaceLayout&) = delete;
  ~TWorkspaceLayout();

  TToolsLayout* AddNewLayout(std::unique_ptr<TToolsLayout> layout);
  // EListError outside the list.
  TToolsLayout* GetToolsLayout(int index) const;
  int ToolsLayoutCount() const { return static_cast<int>(FToolsLayouts.size()); }
  void DeleteToolsLayout(int index);
  // The first tools layout whose form layout handles the kind; nil when none.
  TToolsLayout* LayoutWhichHandles(std::string_view kind) const;
  // The kind leaves every tools layout and joins the given one (a kind has one home).
  void MakeLayoutHandle(TToolsLayout* layout, std::string_view kind);
  // The first panel layout of that name in any tools layout; nil when none.
  TPanelLayout* FindPanelLayoutByViewName(std::string_view name) const;
  // Every tools layout is updated from the default one.
  void UpdateFromDefaultLayout(const TToolsLayout& defaults);
  // Deletes tools layouts that handle no kind and are not open (last to first), then prunes the
  // frames of the others with panels alone counting as content.
  void RemoveUnneededInfo();

 private:
  std::vector<std::unique_ptr<TToolsLayout>> FToolsLayouts;
};

// The process-wide current workspace layout: empty at first; replacing it frees the former one.
TWorkspaceLayout& CurrentWorkspaceLayout();
void SetCurrentWorkspaceLayout(std::unique_ptr<TWorkspaceLayout> layout);
// True when the current workspace layout holds at least one tools layout.
bool HasCurrentWorkspaceLayout();

// The process-wide default-valued instances that the layout file writer compares against, made on
// first use.
const TFormLayout& DefaultFormLayout();
const TBarLayout& DefaultBarLayout();
const TPanelFrameLayout& DefaultPanelFrameLayout();
const TPanelLayout& DefaultPanelLayout();
const TPanelFrameSectionLayout& DefaultPanelFrameSectionLayout();
const TFractalOpenDocsLayout& DefaultFractalOpenDocsLayout();
