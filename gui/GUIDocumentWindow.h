// What the GUI manager and the key lookup call on a document window: its tools layout and current
// document, view, window kind and project; building, placing, showing, focusing and closing it; its
// documents and editor views; its caption and status bar; its bars and panels; the search box, its
// own key handling, command popups and the navigation target.
//
// IDocumentWindow is host-internal (no GUID, no reference counting): the document window module
// implements it and registers a factory (SetDocumentWindowFactory); without a factory the GUI
// manager makes no window. Windows are owned by the window framework, never by the GUI manager; a
// window that goes tells the GUI manager (IClientGUIManager::RemoveDocumentForm). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Geometry.h"
#include "platform/Handles.h"

class TToolsLayout;
class TServerWindowKind;
class TPLTree;
class TSectionNode;
class TPanelFrameSection;
class TPanelFrame;
namespace gui {
class TControl;
}
class TViewComponent;
struct IServerDocument;
struct IServerDocumentView;
struct IZebProject;
struct IBackForwardNavigator;

class IDocumentWindow {
 public:
  // ---- What it shows ----
  // The tools layout the window was built from and writes its state into.
  virtual TToolsLayout* ToolsLayout() = 0;
  // Nil when none.
  virtual IServerDocument* CurrentDocument() = 0;
  // The current view's document view: the context of commands launched for this window.
  virtual IServerDocumentView* ContextView() = 0;
  // The window kind of the current document; nil when none.
  virtual TServerWindowKind* WindowKind() = 0;
  virtual IZebProject* CurrentProject() = 0;
  virtual HWND Handle() = 0;

  // ---- Building, placing, showing ----
  // Builds the window from the tools layout; documents it lists are opened when allowed.
  virtual void Initialize(TToolsLayout* layout, bool mayOpenDocuments) = 0;
  // Follows another tools layout (a workspace layout being applied).
  virtual void UpdateFromLayout(TToolsLayout* layout) = 0;
  // Writes the window's state (bars, panels, placement, documents) into its tools layout.
  virtual void UpdateLayout() = 0;
  virtual void SetBounds(const TRect& bounds) = 0;
  // Restores the state of the documents opened from its tools layout.
  virtual void RestoreDocumentsState() = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void SetFocus() = 0;
  // Closes the window; it tells the GUI manager when it goes.
  virtual void Close() = 0;
  virtual void StartBulkClose() = 0;
  virtual void FinishBulkClose() = 0;

  // ---- Documents and views ----
  virtual bool ContainsDocument(IServerDocument* document) = 0;
  virtual int DocumentCount() = 0;
  virtual void AddDocument(IServerDocument* document) = 0;
  virtual void ActivateDocument(IServerDocument* document) = 0;
  virtual void RemoveDocument(IServerDocument* document) = 0;
  virtual void UpdateHiddenDocumentsButton() = 0;
  virtual void ShowEditorView(IServerDocumentView* view) = 0;
  // The tab of that editor view shows its caption again.
  virtual void UpdateViewTabCaption(TViewComponent* view) = 0;
  // Records its open documents in its tools layout.
  virtual void RememberOpenDocuments() = 0;
  virtual void ChangeActiveDocument(bool next) = 0;
  // Clears every view it holds (shut-down).
  virtual void ClearViews() = 0;
  // Tiles all its documents: automatically (each group split along its longer side), or in equal
  // strips one below the other (horizontally) or side by side.
  virtual void TileDocuments(bool automatic, bool horizontally) = 0;
  // The active group's documents split side by side.
  virtual void SplitDocsVertical() = 0;
  // Activates the next (or previous) of its documents of the current document's kind, wrapping
  // around; nothing when no other document has that kind.
  virtual void SelectNextDocumentOfSameKind(bool next) = 0;
  virtual bool FullScreenMode() = 0;
  virtual void ToggleFullScreenMode() = 0;
  // Its history of addresses walked back and forward; nil when it has none.
  virtual IBackForwardNavigator* Navigator() = 0;

  // ---- Caption and status bar ----
  virtual void UpdateCaption() = 0;
  virtual std::string GetStatusBarText(int32_t index) = 0;
  virtual void SetStatusBarText(int32_t index, const std::string& text) = 0;
  virtual void ResetStatusBar() = 0;
  virtual void PushStatusBar() = 0;
  virtual void PopStatusBar() = 0;
  virtual void StartProgressBar(const std::string& text) = 0;
  virtual void StopProgressBar() = 0;
  virtual void StepProgressBar() = 0;
  virtual void BeginComplexOperation(const std::string& text) = 0;
  virtual void EndComplexOperation() = 0;
  virtual void BeginUndeterminedOperation(const std::string& text) = 0;
  virtual void EndUndeterminedOperation() = 0;
  // clientBar: the client status bar, else the command status bar.
  virtual void SetStatusBarVisible(bool clientBar, bool visible) = 0;

  // ---- Bars and panels ----
  virtual void RebuildPanelButtons() = 0;
  virtual void FlagPanelButtonUpdate() = 0;
  virtual void SetPanelFramesEnabled(bool enabled) = 0;
  // Rebuilds the bars (without panels, without hiding floating bars).
  virtual void UpdateAllBars() = 0;
  virtual void ShowHideBar(const std::string& barName, bool show) = 0;
  virtual void ShowHidePanel(const std::string& viewName, bool show) = 0;
  virtual void HideFloatingPanels() = 0;
  // Rebuilds what depends on that window kind's commands.
  virtual void ResourcesModified(const std::string& windowKind) = 0;
  virtual void Customize() = 0;
  virtual void SetUseShadow(bool on) = 0;
  virtual void UpdateHideBinderViewTabs() = 0;
  virtual void UpdatePanelsForProject() = 0;
  virtual void UpdateActions() = 0;
  // Every panel frame learns that the section is being dragged, and that the drag ended.
  virtual void BeginPanelDrag(TSectionNode* dragged) = 0;
  virtual void EndPanelDrag() = 0;

  // ---- Panels asked for by the GUI manager's panel operations ----
  // Whether a frame of this window shows the panel; whether the bar of the frame holding it shows.
  virtual bool IsPanelVisible(const std::string& viewName) = 0;
  virtual bool IsPanelBarVisible(const std::string& viewName) = 0;
  // Pending messages processed first, then the panel's view takes the focus when it can.
  virtual void FocusPanel(const std::string& viewName) = 0;
  // Only a floating frame showing fewer than two sections can be resized: the panel's size
  // (without header and tabs) becomes the floating window's client.
  virtual bool CanResizePanel(const std::string& viewName) = 0;
  virtual void ResizePanel(const std::string& viewName, int32_t width, int32_t height) = 0;
  // This window's tools layout becomes the only one handling the server view.
  virtual void SetFormToHandleServerView(const std::string& viewName) = 0;
  // The frame holding the view hides it, in this window only.
  virtual void HideView(const std::string& viewName) = 0;

  // ---- Docking drops of dragged panel sections ----
  // Dock sites are 0 left, 1 top, 2 right, 3 bottom, 4 none (floating); dock styles are the bars'
  // (bars/manager/BarDockingStyle.h); rectangles and points are in screen coordinates.
  // The section of this window's panel frames under the control (walked out through parents and
  // owners); nil when there is none or it belongs to another window.
  virtual TPanelFrameSection* AnalysePanelViewDropControl(gui::TControl* control, TSectionNode* source) = 0;
  // Whether the point lies on the dock zone of an edge of this window; dockStyle tells which as a
  // dock site (4 when none) and dockRect where.
  virtual bool AnalysePanelViewDropPoint(gui::TControl* control, TSectionNode* source, int32_t& dockStyle,
                                         TRect& dockRect, TPoint point) = 0;
  // Whether the current page's view of the section may dock at that site.
  virtual bool CanDropSection(TSectionNode* frameSection, int32_t dockSite) = 0;
  // One of this window's frames owns the section.
  virtual bool FrameIsMine(TSectionNode* node) = 0;
  // The first frame docked at that side (dock style) whose bar is visible (any with includeInvisible),
  // also unpinned ones with includeUnpinned; nil when none.
  virtual TPanelFrame* DockedFrame(int32_t dockStyle, bool includeUnpinned, bool includeInvisible) = 0;
  // Moves the dragged section (or only its current page) to the dock site; for floating, rect is the
  // new bar window's bounds.
  virtual void DropNodeIntoDockSite(TSectionNode* node, int32_t dockSite, bool onlyCurrentPage, const TRect& rect) = 0;
  // Moves the dragged section (or only its current page) into the section: as tabs before the page at
  // index (dropType eDTAddTabs, 4), or splitting it at that side with splitRatio.
  virtual void DropNodeIntoSection(TSectionNode* node, TPanelFrameSection* section, int32_t splitRatio, int32_t index,
                                   int32_t dropType, bool onlyCurrentPage) = 0;
  // For a document view dragged between windows: whether it may be dropped on the control, and
  // whether the control belongs to this window.
  virtual void AnalyseEditorViewDrop(gui::TControl* dropTarget, bool& canDrop, bool& isThisDocForm) = 0;
  // The document bars take the document-bar preferences (withPreferences), then recompute their
  // items' categories.
  virtual void UpdateDocumentBars(bool withPreferences) = 0;
  // The first document bar showing the document sets its glyph anew.
  virtual void UpdateDocumentGlyph(IServerDocument* document) = 0;

  // ---- Keys, popups, navigation ----
  // Activates the search box; false when the window has none.
  virtual bool ActivateSearchControl() = 0;
  // The window's own key handling of an unmodified key (a ribbon's key tips).
  virtual void ProcessKey(int32_t key) = 0;
  // Shows the tree as a popup menu at the screen point and returns when it closes.
  virtual void PopupTreeAtPoint(TPLTree* tree, int32_t x, int32_t y) = 0;
  // Gives its navigation frame the active view's document and page; false when its document area
  // has no active view.
  virtual bool UpdateNavigationTarget() = 0;

 protected:
  ~IDocumentWindow() = default;
};

// Makes a new document window (its framework owner is the application object). Nil when none can
// be made.
using TDocumentWindowFactory = std::function<IDocumentWindow*()>;
// Installs the factory (an empty one removes it) and answers the previous one.
TDocumentWindowFactory SetDocumentWindowFactory(TDocumentWindowFactory factory);
const TDocumentWindowFactory& DocumentWindowFactory();
