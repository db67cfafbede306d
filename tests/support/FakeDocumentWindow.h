// A recording double of a document window for the GUI manager's tests: it keeps the tools layout,
// documents and current view it is given, answers what a test sets, and writes every request into a
// log shared by all windows of a test ("<name>:<request>"), so tests can check what reached which
// window and in what order. TFakeWindowFactory installs itself as the window factory while it lives
// and owns the windows it made; a window's Close tells the GUI manager it went.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/GUIDocumentWindow.h"
#include "gui/GUIManager.h"
#include "gui/layout/GUIToolsLayout.h"
#include "platform/gui/Forms.h"

// The fields are public so that a test can set answers and read results directly. The pointers to
// layouts, documents, views and projects are borrowed: nothing here frees them, so the test must
// keep them alive while the window may use them.
class TFakeDocumentWindow : public IDocumentWindow {
 public:
  // The log is held by reference and has to outlive the window. The name becomes the prefix of
  // each line and is how the factory's LogOf finds them again.
  TFakeDocumentWindow(std::string name, std::vector<std::string>& log) : Name(std::move(name)), FLog(log) {}
  virtual ~TFakeDocumentWindow() = default;

  std::string Name;
  // Set by Initialize and UpdateFromLayout, null until then unless a test fills it in.
  TToolsLayout* Layout = nullptr;
  std::vector<IServerDocument*> Documents;
  // Not linked to Documents: adding, activating or removing a document leaves it alone, so a test
  // that needs a current document sets it here.
  IServerDocument* Current = nullptr;
  IServerDocumentView* Context = nullptr;
  TServerWindowKind* Kind = nullptr;
  IZebProject* Project = nullptr;
  bool HasSearchBox = false;
  bool Closed = false;
  bool FullScreen = false;
  // The history Navigator answers; nil when the window has none.
  IBackForwardNavigator* BackForward = nullptr;
  TRect Bounds;
  // While a popup is shown: what IsTreePopupShowing answered then.
  int32_t PopupShowingSeen = 0;
  TPLTree* LastPopup = nullptr;
  std::map<int32_t, std::string> Panes;  // the status texts set
  // A stack of whole copies of Panes, the latest at the back.
  std::vector<std::map<int32_t, std::string>> PushedPanes;

  TToolsLayout* ToolsLayout() override { return Layout; }
  IServerDocument* CurrentDocument() override { return Current; }
  IServerDocumentView* ContextView() override { return Context; }
  TServerWindowKind* WindowKind() override { return Kind; }
  IZebProject* CurrentProject() override { return Project; }
  // Without a FormHandle the object's own address serves as the handle. It is non-null and differs
  // between living windows, which is enough for comparing, but it names no real window.
  HWND Handle() override { return FormHandle ? FormHandle : reinterpret_cast<HWND>(this); }

  // A first window that may open documents logs "W1:Initialize opening"; otherwise the line ends
  // after "Initialize".
  void Initialize(TToolsLayout* layout, bool mayOpen) override {
    Layout = layout;
    Record(std::string("Initialize") + (mayOpen ? " opening" : ""));
  }
  void UpdateFromLayout(TToolsLayout* layout) override {
    Layout = layout;
    Record("UpdateFromLayout");
  }
  void UpdateLayout() override { Record("UpdateLayout"); }
  void SetBounds(const TRect& bounds) override {
    Bounds = bounds;
    Record("SetBounds");
  }
  void RestoreDocumentsState() override { Record("RestoreDocumentsState"); }
  void Show() override { Record("Show"); }
  void Hide() override { Record("Hide"); }
  void SetFocus() override { Record("SetFocus"); }
  // The line and the flag are set before the manager is told, so "Close" stands in the log ahead
  // of anything the removal causes, and code run by the removal already sees Closed as true. With
  // no Manager set, the window only records.
  void Close() override {
    Record("Close");
    Closed = true;
    if (ComPtr<IClientGUIManager> manager = ManagerForClose()) manager->RemoveDocumentForm(this);
  }
  void StartBulkClose() override { Record("StartBulkClose"); }
  void FinishBulkClose() override { Record("FinishBulkClose"); }

  bool ContainsDocument(IServerDocument* document) override {
    return std::find(Documents.begin(), Documents.end(), document) != Documents.end();
  }
  int DocumentCount() override { return static_cast<int>(Documents.size()); }
  // Duplicates aren't filtered: a document added twice counts twice in DocumentCount, while
  // RemoveDocument erases both entries at once.
  void AddDocument(IServerDocument* document) override {
    Documents.push_back(document);
    Record("AddDocument");
  }
  void ActivateDocument(IServerDocument*) override { Record("ActivateDocument"); }
  void RemoveDocument(IServerDocument* document) override {
    std::erase(Documents, document);
    Record("RemoveDocument");
  }
  void UpdateHiddenDocumentsButton() override { Record("UpdateHiddenDocumentsButton"); }
  void ShowEditorView(IServerDocumentView*) override { Record("ShowEditorView"); }
  void UpdateViewTabCaption(TViewComponent*) override { Record("UpdateViewTabCaption"); }
  void RememberOpenDocuments() override { Record("RememberOpenDocuments"); }
  void ChangeActiveDocument(bool next) override { Record(next ? "ChangeActiveDocument next" : "ChangeActiveDocument"); }
  void ClearViews() override { Record("ClearViews"); }
  // An automatic tiling ignores the direction, so both values of horizontally give the same line.
  void TileDocuments(bool automatic, bool horizontally) override {
    Record(automatic ? "TileDocuments" : horizontally ? "TileDocuments horizontally" : "TileDocuments vertically");
  }
  void SplitDocsVertical() override { Record("SplitDocsVertical"); }
  void SelectNextDocumentOfSameKind(bool next) override {
    Record(next ? "SelectNextDocumentOfSameKind next" : "SelectNextDocumentOfSameKind");
  }
  bool FullScreenMode() override { return FullScreen; }
  // The log line doesn't tell the direction; FullScreen holds the new state.
  void ToggleFullScreenMode() override {
    FullScreen = !FullScreen;
    Record("ToggleFullScreenMode");
  }
  IBackForwardNavigator* Navigator() override { return BackForward; }

  void UpdateCaption() override { Record("UpdateCaption"); }
  // Looks the pane up with find, so asking for a text never set answers an empty string without
  // adding an entry to Panes that a test would then see.
  std::string GetStatusBarText(int32_t index) override {
    auto it = Panes.find(index);
    return it == Panes.end() ? std::string() : it->second;
  }
  void SetStatusBarText(int32_t index, const std::string& text) override {
    Panes[index] = text;
    Record("SetStatusBarText " + std::to_string(index) + " " + text);
  }
  // Clears only the texts showing now; copies already pushed stay and come back with the next
  // PopStatusBar.
  void ResetStatusBar() override {
    Panes.clear();
    Record("ResetStatusBar");
  }
  // The current texts are copied, not cleared, so they stay readable until something overwrites
  // them.
  void PushStatusBar() override {
    PushedPanes.push_back(Panes);
    Record("PushStatusBar");
  }
  // With nothing pushed the texts stay as they are, and the request is logged all the same, so an
  // unmatched pop shows in the log and not as a crash.
  void PopStatusBar() override {
    if (!PushedPanes.empty()) {
      Panes = PushedPanes.back();
      PushedPanes.pop_back();
    }
    Record("PopStatusBar");
  }
  void StartProgressBar(const std::string& text) override { Record("StartProgressBar " + text); }
  void StopProgressBar() override { Record("StopProgressBar"); }
  void StepProgressBar() override { Record("StepProgressBar"); }
  void BeginComplexOperation(const std::string& text) override { Record("BeginComplexOperation " + text); }
  void EndComplexOperation() override { Record("EndComplexOperation"); }
  void BeginUndeterminedOperation(const std::string& text) override { Record("BeginUndeterminedOperation " + text); }
  void EndUndeterminedOperation() override { Record("EndUndeterminedOperation"); }
  void SetStatusBarVisible(bool clientBar, bool visible) override {
    Record(std::string("SetStatusBarVisible ") + (clientBar ? "client " : "command ") + (visible ? "on" : "off"));
  }

  void RebuildPanelButtons() override { Record("RebuildPanelButtons"); }
  void FlagPanelButtonUpdate() override { Record("FlagPanelButtonUpdate"); }
  void SetPanelFramesEnabled(bool enabled) override { Record(enabled ? "EnablePanelFrames" : "DisablePanelFrames"); }
  void UpdateAllBars() override { Record("UpdateAllBars"); }
  void ShowHideBar(const std::string& bar, bool show) override { Record((show ? "ShowBar " : "HideBar ") + bar); }
  // Only logs. PanelsShown doesn't follow, so a test that expects IsPanelVisible to change after
  // this call must edit the list itself.
  void ShowHidePanel(const std::string& view, bool show) override {
    Record((show ? "ShowPanel " : "HidePanel ") + view);
  }
  void HideFloatingPanels() override { Record("HideFloatingPanels"); }
  void ResourcesModified(const std::string& kind) override { Record("ResourcesModified " + kind); }
  void Customize() override { Record("Customize"); }
  void SetUseShadow(bool on) override { Record(on ? "UseShadow on" : "UseShadow off"); }
  void UpdateHideBinderViewTabs() override { Record("UpdateHideBinderViewTabs"); }
  void UpdatePanelsForProject() override { Record("UpdatePanelsForProject"); }
  void UpdateActions() override { Record("UpdateActions"); }
  void BeginPanelDrag(TSectionNode*) override { Record("BeginPanelDrag"); }
  void EndPanelDrag() override { Record("EndPanelDrag"); }
  // Panels: the views shown and those whose frame bar shows, and the resizable ones, as set.
  std::vector<std::string> PanelsShown, PanelBarsShown, ResizablePanels;
  // An exact, case-sensitive match, shared by the three panel queries.
  static bool Holds(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  }
  bool IsPanelVisible(const std::string& view) override { return Holds(PanelsShown, view); }
  bool IsPanelBarVisible(const std::string& view) override { return Holds(PanelBarsShown, view); }
  void FocusPanel(const std::string& view) override { Record("FocusPanel " + view); }
  bool CanResizePanel(const std::string& view) override { return Holds(ResizablePanels, view); }
  void ResizePanel(const std::string& view, int32_t width, int32_t height) override {
    Record("ResizePanel " + view + " " + std::to_string(width) + "x" + std::to_string(height));
  }
  // Moves a server view to this window. The view is first taken from the layout of each window the
  // manager lists, which may include this one, and only then given to this layout; in the other
  // order this window could lose it again. Without a layout the request is just logged, and
  // without a manager no other window gives the view up.
  void SetFormToHandleServerView(const std::string& view) override {
    Record("SetFormToHandleServerView " + view);
    if (!Layout) return;
    if (ComPtr<IClientGUIManager> manager = ManagerForClose()) {
      // The results of the manager calls aren't checked, so count and window start as 0 and null:
      // a call that leaves them untouched then leads to no work.
      int32_t count = 0;
      manager->GetDocumentFormCount(count);
      for (int32_t i = 0; i < count; ++i) {
        IDocumentWindow* window = nullptr;
        manager->GetDocumentForm(i, window);
        if (window && window->ToolsLayout()) window->ToolsLayout()->DontHandleServerView(view);
      }
    }
    Layout->HandleServerView(view);
  }
  // Unlike ShowHidePanel this also drops the name from PanelsShown, so IsPanelVisible answers
  // false afterwards.
  void HideView(const std::string& view) override {
    Record("HideView " + view);
    std::erase(PanelsShown, view);
  }
  // ---- Docking drops, for the panel dragging tests: answers a test sets, drops recorded with
  // their arguments ("DropNodeIntoSection <ratio> <index> <type>[ tab]",
  // "DropNodeIntoDockSite <site> <left>,<top>[ tab]").
  HWND FormHandle = nullptr;  // Handle() answers it when set
  // The callbacks here may stay empty; each query tests its callback before calling it and
  // otherwise gives the negative answer.
  std::function<TPanelFrameSection*(gui::TControl*)> SectionUnder;              // nil: none
  std::function<bool(TPoint, int32_t& dockStyle, TRect& dockRect)> DockZoneAt;  // nil: none
  std::function<bool(int32_t dockSite)> CanDropAt;                              // nil: nowhere
  bool OwnsDraggedNode = false;
  std::map<int32_t, TPanelFrame*> DockedFrames;  // by docking style
  std::function<void(gui::TControl*, bool& canDrop, bool& isThisDocForm)> EditorDropAnswer;
  // Set by DropNodeIntoSection alone. A later drop into a dock site changes DroppedNode but leaves
  // the earlier section here, so check the log to see which kind of drop came last.
  TPanelFrameSection* DroppedInto = nullptr;
  TSectionNode* DroppedNode = nullptr;

  TPanelFrameSection* AnalysePanelViewDropControl(gui::TControl* control, TSectionNode*) override {
    return SectionUnder ? SectionUnder(control) : nullptr;
  }
  bool AnalysePanelViewDropPoint(gui::TControl*, TSectionNode*, int32_t& dockStyle, TRect& dockRect,
                                 TPoint point) override {
    // Both outputs are reset before the callback is asked, so a caller never sees values left from
    // an earlier point when there is no zone.
    dockStyle = 0;
    dockRect = TRect{};
    return DockZoneAt && DockZoneAt(point, dockStyle, dockRect);
  }
  bool CanDropSection(TSectionNode*, int32_t dockSite) override { return CanDropAt && CanDropAt(dockSite); }
  bool FrameIsMine(TSectionNode*) override { return OwnsDraggedNode; }
  // The two flags are ignored: the answer depends on the docking style alone, and a style with no
  // entry gives null without adding one to the map.
  TPanelFrame* DockedFrame(int32_t dockStyle, bool, bool) override {
    auto it = DockedFrames.find(dockStyle);
    return it == DockedFrames.end() ? nullptr : it->second;
  }
  // Only the left and top of the rectangle are logged: site 2 at 10,20 on the current page gives
  // "DropNodeIntoDockSite 2 10,20 tab".
  void DropNodeIntoDockSite(TSectionNode* node, int32_t dockSite, bool onlyCurrentPage, const TRect& rect) override {
    DroppedNode = node;
    Record("DropNodeIntoDockSite " + std::to_string(dockSite) + " " + std::to_string(rect.Left) + "," +
           std::to_string(rect.Top) + (onlyCurrentPage ? " tab" : ""));
  }
  void DropNodeIntoSection(TSectionNode* node, TPanelFrameSection* section, int32_t ratio, int32_t index,
                           int32_t dropType, bool onlyCurrentPage) override {
    DroppedNode = node;
    DroppedInto = section;
    Record("DropNodeIntoSection " + std::to_string(ratio) + " " + std::to_string(index) + " " +
           std::to_string(dropType) + (onlyCurrentPage ? " tab" : ""));
  }
  // Refuses the drop unless EditorDropAnswer says otherwise; the callback may set just one of the
  // two and rely on false for the other.
  void AnalyseEditorViewDrop(gui::TControl* control, bool& canDrop, bool& isThisDocForm) override {
    canDrop = false;
    isThisDocForm = false;
    if (EditorDropAnswer) EditorDropAnswer(control, canDrop, isThisDocForm);
  }
  void UpdateDocumentBars(bool withPreferences) override {
    Record(withPreferences ? "UpdateDocumentBars preferences" : "UpdateDocumentBars");
  }
  void UpdateDocumentGlyph(IServerDocument*) override { Record("UpdateDocumentGlyph"); }

  // The request is logged even when HasSearchBox is false, so a test can see that the window was
  // asked before the caller turned elsewhere.
  bool ActivateSearchControl() override {
    Record("ActivateSearchControl");
    return HasSearchBox;
  }
  void ProcessKey(int32_t key) override { Record("ProcessKey " + std::to_string(key)); }
  void PopupTreeAtPoint(TPLTree* tree, int32_t x, int32_t y) override {
    LastPopup = tree;
    // Asked in the middle of the call, because this is the moment the popup counts as showing; a
    // test reads the answer later from PopupShowingSeen. Without a manager the old value stays.
    if (Manager) Manager->IsTreePopupShowing(PopupShowingSeen);
    Record("PopupTreeAtPoint " + std::to_string(x) + "," + std::to_string(y));
  }
  bool UpdateNavigationTarget() override {
    Record("UpdateNavigationTarget");
    return true;
  }

  // The manager a closing window reports to; the factory sets it.
  TGUIManager* Manager = nullptr;

 private:
  // Gives an empty pointer when no manager is set, which the callers test in their if conditions.
  // The plain local first converts the manager to its interface, which is what the ComPtr takes.
  ComPtr<IClientGUIManager> ManagerForClose() {
    if (!Manager) return nullptr;
    IClientGUIManager* manager = Manager;
    return ComPtr<IClientGUIManager>(manager);
  }
  void Record(const std::string& request) { FLog.push_back(Name + ":" + request); }

  std::vector<std::string>& FLog;
};

// The installed callback captures this object's address, which is why copying is ruled out.
// Factories that overlap must end in reverse order, since each puts back the one it found.
class TFakeWindowFactory {
 public:
  explicit TFakeWindowFactory(TGUIManager* manager = nullptr) : FManager(manager) {
    FPrevious = SetDocumentWindowFactory([this]() -> IDocumentWindow* {
      // The name uses the count before the new window is added, giving "W1", "W2" and so on in
      // order of creation. The windows are held by pointer, so the addresses handed out stay valid
      // when the vector grows.
      Windows.push_back(std::make_unique<TFakeDocumentWindow>("W" + std::to_string(Windows.size() + 1), Log));
      Windows.back()->Manager = FManager;
      return Windows.back().get();
    });
  }
  ~TFakeWindowFactory() { SetDocumentWindowFactory(std::move(FPrevious)); }
  TFakeWindowFactory(const TFakeWindowFactory&) = delete;
  TFakeWindowFactory& operator=(const TFakeWindowFactory&) = delete;

  // Also reaches windows already made; changing FManager alone would leave those reporting to the
  // old manager on Close.
  void SetManager(TGUIManager* manager) {
    FManager = manager;
    for (auto& window : Windows) window->Manager = manager;
  }
  // Counts from 0 while names count from 1, so Window(0) is "W1". An index with no window throws
  // std::out_of_range.
  TFakeDocumentWindow& Window(size_t index) { return *Windows.at(index); }
  // The log lines of one window, without its name.
  std::vector<std::string> LogOf(const std::string& name) const {
    std::vector<std::string> lines;
    // The colon is part of the prefix compared, so asking for "W1" doesn't also collect the lines
    // of "W10". Cutting name length plus one then leaves "Show" from "W1:Show".
    for (const std::string& line : Log)
      if (line.starts_with(name + ":")) lines.push_back(line.substr(name.size() + 1));
    return lines;
  }

  // Closing or removing a window doesn't take it out of here, so its state can still be read
  // afterwards and the numbering never repeats a name.
  std::vector<std::unique_ptr<TFakeDocumentWindow>> Windows;
  std::vector<std::string> Log;

 private:
  TDocumentWindowFactory FPrevious;
  TGUIManager* FManager;
};

// A window double made current in the application object's GUI manager for the scope, so that
// status texts have a status bar to go to. Needs the GUI manager to exist first; the window goes
// again at the end (the quit request its going posts is taken off the queue).
class TScopedCurrentWindow {
 public:
  // The manager creates the window through the factory that FWindows has installed by then. If
  // there is no GUI manager or the creation fails, nothing is made current and no error is raised
  // here; Window() throws later if no window was made.
  TScopedCurrentWindow() {
    if (ComPtr<IClientGUIManager> gui = GetGUIManager()) {
      IDocumentWindow* window = nullptr;
      if (Succeeded(gui->CreateDocumentFormForLayout(&FLayout, 0, window)) && window) gui->SetCurrentDocumentForm(window);
    }
  }
  // The manager must let go of the windows while they still exist, and this body runs before the
  // members are destroyed. Messages are processed before the reset because handling the pending
  // quit request is what marks the application as terminated; resetting first would leave that
  // mark for the next test.
  ~TScopedCurrentWindow() {
    if (ComPtr<IClientGUIManager> gui = GetGUIManager())
      for (auto& window : FWindows.Windows) gui->RemoveDocumentForm(window.get());
    gui::Application->ProcessMessages();
    gui::Application->ResetTerminated();
  }
  TScopedCurrentWindow(const TScopedCurrentWindow&) = delete;
  TScopedCurrentWindow& operator=(const TScopedCurrentWindow&) = delete;
  TFakeDocumentWindow& Window() { return FWindows.Window(0); }

 private:
  // Constructed without a manager, so Close on this window only records; the destructor above does
  // the removing.
  TFakeWindowFactory FWindows;
  TToolsLayout FLayout;
};
