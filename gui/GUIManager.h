// The GUI manager: the one object that owns the host's user interface. It creates and lists the
// document windows (through the window factory of gui/GUIDocumentWindow.h), knows the current one,
// keeps the registry of the servers' panel views and of every shown document's views
// (GUIViewRegistry.h), places documents into windows, tracks the focused panel frame, turns keys
// into commands and answers command information (GUIKeyProcessing.cpp), builds the windows from the
// workspace layout (GUIToolsLayouts.cpp), lists panels and makes new panel instances
// (GUIManagerPanels.cpp), drives servers' floating windows and the transparency of floating windows
// and bars (GUIFloatingWindows.h) and shows notification bubbles (GUIManagerNotifications.cpp).
// Servers reach it through IGUIManager, the host's own code through IClientGUIManager
// (gui/ClientGUIManager.h); it is also the source behind the layout model's view queries. The
// process-wide hooks that lead to it (the application's messages among them) are bound outside it
// (gui/GUIManagerHooks.h).
//
// Every interface operation answers a status and lets no exception out. Operations on all windows
// visit them in creation order; an operation on the current window does nothing without one.
// Booleans cross both interfaces as 32-bit values (-1 true; any non-zero value counts as true).
// Operations marked "not built yet" answer E_NOTIMPL with a text naming the operation. Main thread
// only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/RT_AbstractObject.h"
#include "common/RT_ClientServerInterface.h"
#include "gui/ClientGUIManager.h"
#include "gui/GUIDocumentWindow.h"
#include "gui/layout/LayoutViewQueries.h"
#include "platform/Geometry.h"

namespace gui {
class TCustomActiveNotifier;
struct TMsg;
}  // namespace gui
class TGUIFloatingWindows;
class TGUIViewRegistry;
class TOwnedResource;
class TProcessLauncher;
class TUserProcessLauncherList;

class TGUIManager : public TDispatchObject,
                    public INotificationHandler,
                    public IClientGUIManager,
                    public IGUIManager,
                    public ILayoutViewQueries {
  ZEB_CLASS(TGUIManager, TDispatchObject, INotificationHandler, IClientGUIManager, IGUIManager)

 public:
  // Construction steps: registries, focus watcher, the empty "SystemLevel_" tree and the
  // notification handler registration. The process-wide hooks are bound apart (GUIManagerHooks.h);
  // the destructor gives back the ones it holds.
  TGUIManager();
  ~TGUIManager() override;

  HRESULT HandleNotification(INotification* notification) override;

  // ---- IGUIManager ----
  HRESULT LaunchPendingProcessLauncher() override;
  HRESULT HandleKey(int32_t key, int32_t& handled) override;
  HRESULT FindKeyBinding(int32_t key, int32_t alt, int32_t shift, int32_t ctrl, int32_t& found) override;
  HRESULT HandleKeyMessage(uint32_t message, uintptr_t wParam, intptr_t lParam, int32_t& handled) override;
  HRESULT PopupTreeAtCursor(const std::string& treeId) override;
  HRESULT BeginTransparency(const TRect& rect) override;
  HRESULT EndTransparency() override;
  HRESULT UpdateTransparency() override;
  HRESULT GetStatusBarText(int32_t index, std::string& text) override;
  HRESULT SetStatusBarText(int32_t index, const std::string& text) override;
  HRESULT IsPanelVisible(const std::string& viewName, int32_t& visible) override;
  HRESULT QueryCurrentDocumentKind(const std::string& viewName, int32_t& available) override;
  HRESULT ShowPanel(const std::string& viewName, int32_t show) override;
  HRESULT ApplyPanelOperation(const std::string& viewName) override;
  HRESULT IsPanelInCurrentForm(const std::string& viewName, int32_t& inForm) override;
  HRESULT CanResizePanel(const std::string& viewName, int32_t& canResize) override;
  HRESULT ResizePanel(const std::string& viewName, int32_t width, int32_t height) override;
  HRESULT IsKeyBound(int32_t key, int32_t alt, int32_t shift, int32_t ctrl, int32_t& bound) override;
  HRESULT RegisterFloatingWindow(IFloatingWindow* window) override;
  HRESULT UnregisterFloatingWindow(IFloatingWindow* window) override;
  HRESULT UpdateActions() override;
  HRESULT LockFocus(int32_t lock) override;
  HRESULT GetFocusedViewName(std::string& viewName) override;
  HRESULT DoDragDrop(IDragDropObject* object) override;
  HRESULT GetProcessLauncherInfo(const std::string& launcherId, IProcessLauncherInfo** info) override;
  HRESULT GetWindowKindBars(const std::string& windowKind, const std::string& processString,
                            const std::string& parameters, IProcessLauncherInfo** info) override;
  HRESULT IsProcessLauncherExecuting(int32_t& executing) override;
  HRESULT GetExecutingResourceFlag(int32_t& shown) override;
  HRESULT GetShortcutText(const std::string& launcherId, std::string& text) override;
  HRESULT GetAvailableBars(std::string& shortcuts, std::string& descriptions) override;
  HRESULT GetKeyShortcutText(const std::string& description, std::string& text) override;
  HRESULT IsPanelInAnyForm(const std::string& viewName, int32_t& inForm) override;
  HRESULT DocumentFormExists(const std::string& viewName, int32_t& exists) override;
  HRESULT IsTreePopupShowing(int32_t& showing) override;
  HRESULT PopupTreeAtPoint(const std::string& treeId, int32_t x, int32_t y) override;
  HRESULT ShowDragImage() override;
  HRESULT HideDragImage() override;
  HRESULT IsDragging(int32_t& dragging) override;
  HRESULT SetTitleBarErrorMessage(const std::string& message) override;
  HRESULT GetCurrentDocumentFormHandle(HWND& handle) override;
  HRESULT ShowNotification(const std::string& text, HANDLE smallIcon, HANDLE fullIcon,
                           TNotificationClickCallback onBodyClick, TNotificationClickCallback onCloseClick) override;
  HRESULT ShowNotificationEx(const std::string& text, HANDLE smallIcon, HANDLE fullIcon, uint32_t fontColor,
                             uint32_t backColor, HWND anchor, int32_t x, int32_t y, int32_t anchorCorner,
                             int32_t direction, TNotificationClickCallback onBodyClick,
                             TNotificationClickCallback onCloseClick) override;
  HRESULT AddUserProcessLauncher(const std::string& launcherId, const std::string& processString,
                                 const std::string& parameters, const std::string& caption,
                                 const std::string& description, const std::string& imageFile,
                                 const std::string& shortcut1, const std::string& shortcut2,
                                 IProcessLauncherInfo** info) override;
  HRESULT RemoveUserProcessLauncher(const std::string& launcherId) override;

  // ---- IClientGUIManager ----
  HRESULT StartGUI() override;
  HRESULT ShutdownGUI() override;
  HRESULT StartBulkClose() override;
  HRESULT FinishBulkClose() override;
  HRESULT ReservedSlot7(void** unused) override;
  HRESULT GetCurrentDocumentForm(IDocumentWindow*& window) override;
  HRESULT FindDocumentFormOfDocument(IServerDocument* document, IDocumentWindow*& window) override;
  HRESULT CreateDocumentFormForLayout(TToolsLayout* layout, int32_t mayOpenDocuments,
                                      IDocumentWindow*& window) override;
  HRESULT RemoveDocumentForm(IDocumentWindow* window) override;
  HRESULT FindEditorViewDropForm(int32_t x, int32_t y, int32_t& outside, IDocumentWindow*& window) override;
  HRESULT FindPanelDropForm(int32_t x, int32_t y, TSectionNode* dragged, int32_t& dockStyle, TRect& rect,
                            TPanelFrameSection*& section, IDocumentWindow*& window) override;
  HRESULT GetDocumentFormCount(int32_t& count) override;
  HRESULT GetDocumentForm(int32_t index, IDocumentWindow*& window) override;
  HRESULT SetCurrentDocumentForm(IDocumentWindow* window) override;
  HRESULT ShowDocument(IServerDocument* document) override;
  HRESULT RemoveDocument(IServerDocument* document) override;
  HRESULT RegisterDocument(IServerDocument* document, IDocumentWindow*& window,
                           TDocumentViewComponents*& entry) override;
  HRESULT GetCurrentDocumentView(IServerDocumentView** view) override;
  HRESULT ShowEditorView(IServerDocumentView* view) override;
  HRESULT AddServerView(IServerView* view) override;
  HRESULT RemoveServerViewByName(IServerView* view) override;
  HRESULT FindServerView(const std::string& viewName, IServerView** view) override;
  HRESULT GetTitleBarErrorMessage(std::string& message) override;
  HRESULT UpdateDocumentCaptions(IServerDocument* document) override;
  HRESULT UpdateAllCaptions() override;
  HRESULT UpdatePanelsForProject() override;
  HRESULT RememberOpenDocuments() override;
  HRESULT IsBarActive(const std::string& barName, int32_t& active) override;
  HRESULT ShowHideBar(const std::string& barName, int32_t show) override;
  HRESULT HidePanelInOtherForms(const std::string& viewName) override;
  HRESULT UpdatePanelButtonsLists() override;
  HRESULT ResourcesModified(const std::string& windowKind) override;
  HRESULT Customize() override;
  HRESULT SetUseShadow(int32_t on) override;
  HRESULT UpdateHideBinderViewTabs() override;
  HRESULT GetStatusBarVisible(int32_t clientBar, int32_t& visible) override;
  HRESULT SetStatusBarVisible(int32_t clientBar, int32_t visible) override;
  HRESULT ChangeActiveDocument(int32_t next) override;
  HRESULT SetTransparentByUser(int32_t on) override;
  HRESULT GetTransparentByUser(int32_t& on) override;
  HRESULT FocusChanged() override;
  HRESULT BeginPanelDrag(TSectionNode* dragged) override;
  HRESULT EndPanelDrag() override;
  HRESULT DisableInterface() override;
  HRESULT EnableInterface() override;
  HRESULT GetCurrentProject(IZebProject** project) override;
  HRESULT GetCurrentProjectKind(std::string& kind) override;
  HRESULT FindViewInAnyForm(const std::string& viewName, TViewComponent*& view) override;
  HRESULT FindView(IServerDocument* document, IZebProject* project, const std::string& viewName,
                   TViewComponent*& view) override;
  HRESULT GetOrCreateView(IServerDocument* document, IZebProject* project, const std::string& viewName,
                          TViewComponent*& view) override;
  HRESULT GetEditorViewCount(IServerDocument* document, int32_t& count) override;
  HRESULT GetEditorView(IServerDocument* document, int32_t index, TViewComponent*& view) override;
  HRESULT GetEditorViewByName(IServerDocument* document, const std::string& viewName,
                              TViewComponent*& view) override;
  HRESULT GetPanelCategories(IServerDocument* document, IZebProject* project, int32_t skipDuplicates,
                             int32_t skipHelpPanels, TStringList* list) override;
  HRESULT GetMultiplePanelInfos(IServerDocument* document, IZebProject* project, TStringList* list) override;
  HRESULT GetViews(IServerDocument* document, IZebProject* project, TStringList* list) override;
  HRESULT ShowNewPanelInstance(IServerDocument* document, IZebProject* project, const std::string& panelName) override;
  HRESULT RemoveViewComponent(TViewComponent* view) override;
  HRESULT ToggleHideFloating(int32_t selector) override;
  HRESULT GetSystemLevelHotkeys(TPLTree*& tree) override;
  HRESULT ToggleFocusPanelDocument() override;
  HRESULT ApplyWorkspaceLayout(TWorkspaceLayout* layout) override;
  HRESULT MergeDefaultLayouts(TWorkspaceLayout* layout) override;
  HRESULT SaveWorkspaceLayout(const std::string& fileName, int32_t saveDocuments, int32_t removeUnneeded,
                              int32_t saveFormInfo, int32_t& saved) override;
  HRESULT ShowNextProjectDocument(int32_t backwards) override;
  HRESULT UpdateNavigationFrame() override;
  HRESULT FlagPanelButtonUpdate() override;
  HRESULT GetControlPressedCount(int32_t& count) override;
  HRESULT ShowHidePanelInForm(const std::string& viewName, int32_t show, IDocumentWindow* window) override;
  HRESULT FocusPanel(const std::string& viewName, IDocumentWindow* window) override;
  HRESULT IsServerViewRegistered(const std::string& viewName, int32_t& registered) override;
  HRESULT IsComplexOperationRunning(int32_t& running) override;
  HRESULT PanelFrameDestroyed(TAbstractPanelFrame* frame) override;
  HRESULT ResourcesModifiedAll() override;

  // ---- ILayoutViewQueries (the layout model's questions) ----
  TViewComponent* GetOrCreateView(IServerDocument* document, IZebProject* project,
                                  const std::string& viewName) override;
  std::vector<std::pair<std::string, TViewComponent*>> GetViews(IServerDocument* document,
                                                                IZebProject* project) override;
  TViewComponent* FindViewInAnyForm(const std::string& viewName) override;
  std::vector<TLayoutWindow> GetOpenWindows() override;

  // ---- Inside the host ----
  int GetDocumentFormCount() const { return static_cast<int>(FDocumentForms.size()); }
  IDocumentWindow* GetDocumentForm(int index) const;
  IDocumentWindow* CurrentWindow() const { return LastActivatedDocForm; }
  // A new window from the factory, appended; nil without a factory.
  IDocumentWindow* NewDocumentForm();
  // The GUI manager's own key lookup (GUIKeyProcessing.cpp).
  bool FindKeyBindingCore(int32_t key, bool alt, bool shift, bool ctrl);
  void LaunchPendingCore();
  // The server view component of that name (any case); nil when none.
  TViewComponent* FindServerViewComponent(const std::string& viewName) const;
  // The document's entry; nil when not registered.
  TDocumentViewComponents* FindDocumentEntry(IServerDocument* document) const;
  int ServerViewCount() const;
  int DocumentEntryCount() const;
  bool InterfaceDisabled() const { return FInterfaceDisabled; }
  // The application-wide message handler: a WM_NULL message runs the queued main-thread calls.
  void ApplicationMessage(gui::TMsg& msg, bool& handled);
  void FocusChangedCore();
  // ---- Floating windows and transparency (GUIFloatingWindows.h) ----
  // The bar manager's hook after it showed (true) or hid (false) its floating bars.
  void ShowFloatingWindows(bool show);
  // The alpha for one window (TGUIFloatingWindows::TransparencyLevel).
  int GetTransparencyLevel(HWND window) const;
  int FloatingWindowCount() const;

  // The owner module of a panel name: the running server whose installation lists the panel, else
  // the first running module with a view of that name; nil when none.
  ComPtr<IServerModule> OwnerModuleOfPanel(const std::string& panelName) const;

 private:
  bool DocumentHasEditorView(IServerDocument* document) const;
  TDocumentViewComponents* RegisterDocumentEntry(IServerDocument* document, IDocumentWindow*& window);
  IDocumentWindow* WindowHoldingDocument(IServerDocument* document) const;
  void AddServerViewCore(IServerView* view);
  void RemoveServerViewComponent(const std::string& viewName);
  void CreateView(const std::string& base, const std::string& suffix, IServerDocument* document,
                  TViewComponent*& created);
  void ForEachWindow(const std::function<void(IDocumentWindow&)>& action) const;
  // The action on every window (ForEachWindow), inside the one SafeCall frame.
  HRESULT OnEveryWindow(const std::function<void(IDocumentWindow&)>& action) const;
  // The action on the current window when there is one, inside the one SafeCall frame.
  HRESULT OnCurrentWindow(const std::function<void(IDocumentWindow&)>& action) const;
  void GetViewsCore(IServerDocument* document, IZebProject* project,
                    std::vector<std::pair<std::string, TViewComponent*>>& views) const;
  TViewComponent* FindViewCore(IServerDocument* document, IZebProject* project, const std::string& viewName) const;
  TViewComponent* GetOrCreateViewCore(IServerDocument* document, IZebProject* project, const std::string& viewName);
  void StatusCommand(int32_t index, const std::string& text);
  // GUIManagerPanels.cpp
  std::vector<std::string> MultiplePanelNames(IServerDocument* document, IZebProject* project) const;
  // The window whose tools layout handles the server view; nil when none.
  IDocumentWindow* HomeWindowOfServerView(const std::string& viewName) const;
  void ShowPanelInstance(const std::string& viewName);
  // GUIToolsLayouts.cpp
  void StartGUICore();
  void ApplyWorkspaceLayoutCore(std::unique_ptr<TWorkspaceLayout> layout);
  void RedistributeDocuments();
  bool SaveWorkspaceLayoutCore(const std::string& fileName, bool saveDocuments, bool removeUnneeded,
                               bool saveFormInfo);
  void PlaceWindow(IDocumentWindow& window);
  void SendHotkeysPanelRefresh();
  // GUIKeyProcessing.cpp
  TPLTree* SystemLevelTree() const;
  // The available trees of the current window kind whose bar layout is active in the current
  // window's tools layout, in the kind's bar order.
  std::vector<TPLTree*> ActiveBarTrees() const;
  void PopupTree(TPLTree* tree, int32_t x, int32_t y);

  std::unique_ptr<TGUIViewRegistry> FViews;
  std::string FTitleBarErrorMessage;
  TProcessLauncher* FPLToLaunch = nullptr;
  std::string FPLToLaunchID;  // used only while the registry still holds FPLToLaunch under it
  std::vector<IDocumentWindow*> FDocumentForms;  // creation order; not owned
  std::unique_ptr<gui::TCustomActiveNotifier> FocusHook;
  TAbstractPanelFrame* LastFocusedFrame = nullptr;
  IDocumentWindow* LastActivatedDocForm = nullptr;
  bool FInterfaceDisabled = false;
  std::unique_ptr<TOwnedResource> FSysLevelHotkeys;  // a TPLTree, made again when the registry was cleared
  std::string FLastFocusedPanel;
  int FFocusLockCount = 0;
  int FControlPressedCount = 0;
  int FTreePopupCount = 0;
  int FComplexOpCount = 0;
  std::unique_ptr<TUserProcessLauncherList> FUserPLs;
  std::unique_ptr<TGUIFloatingWindows> FFloating;
  bool FRegisteredAsHandler = false;
};

// A new GUI manager, as IGUIManager; the application object makes one while it is built. Bound to
// the process-wide hooks when they are installed (gui/GUIManagerHooks.h).
ComPtr<IGUIManager> CreateGUIManager();

// Over the GUI manager's document windows in creation order: the first that shows the panel (false
// and nil when none), and whether any shows the bar of the frame holding it.
bool FindFormShowingPanel(const std::string& viewName, IDocumentWindow*& window);
bool IsPanelBarVisibleInAnyForm(const std::string& viewName);
// The user's tools layout: "UserTools.TLT" in the user's settings folder.
std::string GetUserToolsLayoutFileName();
// Loads the file (an empty name or a missing file gives one empty tools layout), merges the
// defaults and applies the result.
void RestoreWorkspaceLayoutFromFile(const std::string& fileName);
// The registry value "Documentation Mode" in section "Client" of the client's key, as the system
// preferences read it once per process (no key is created); false when missing.
bool IsDocumentationMode();
// For tests: the system preferences read the client's key again now.
void ForgetDocumentationMode();
