// The GUI manager: the one object that owns the host's user interface. It creates and lists the
// document windows (through the window factory of gui/GUIDocumentWindow.h), knows the current one,
// keeps the registry of the servers' panel views and of every shown document's views, places
// documents into windows, tracks the focused panel frame, hooks the application's messages, turns
// keys into commands and answers command information (GUIKeyProcessing.cpp), builds the windows from
// the workspace layout (GUIToolsLayouts.cpp), lists panels and makes new panel instances
// (GUIManagerPanels.cpp), drives servers' floating windows and the transparency of floating windows
// and bars (GUIFloatingWindows.cpp) and shows notification bubbles (GUIManagerNotifications.cpp). Servers reach it through IGUIManager, the host's own code through
// IClientGUIManager (GetGUIManager); it is also the source behind the layout model's view queries.
//
// Every interface operation answers a status and lets no exception out. Operations on all windows
// visit them in creation order; an operation on the current window does nothing without one.
// Booleans cross both interfaces as 32-bit values (-1 true; any non-zero value counts as true).
// Operations marked "not built yet" answer E_NOTIMPL with a text naming the operation. Main thread
// only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/RT_Classes.h"
#include "common/RT_AbstractObject.h"
#include "common/RT_ClientServerInterface.h"
#include "gui/GUIDocumentWindow.h"
#include "gui/layout/LayoutViewQueries.h"
#include "platform/Geometry.h"

namespace gui {
class TCustomActiveNotifier;
struct TMsg;
}  // namespace gui
namespace xpbars {
class TxpBar;
class TxpBarControl;
}  // namespace xpbars
class TGUIManager;
class TToolsLayout;
class TWorkspaceLayout;
class TViewComponent;
class TAbstractPanelFrame;
class TSectionNode;
class TPanelFrameSection;
class TPLTree;
class TProcessLauncher;
class TServerResource;
class TStringList;
class TDocumentViewComponents;

// The host's contract with the GUI manager, in slot order.
struct IClientGUIManager : IInterface {
  static constexpr GUID IID = MakeGUID("{609EB5D9-E896-43D9-A46E-36F7942DB5DD}");
  // Loads the user and default layouts and creates the windows; once at start-up.
  virtual HRESULT StartGUI() = 0;                                                               // 3
  // Ends the notifications, hides every window and its floating panels, clears their views, frees
  // every server view (its owner module told RemoveServerView) and every document entry.
  virtual HRESULT ShutdownGUI() = 0;                                                            // 4
  virtual HRESULT StartBulkClose() = 0;                                                         // 5
  virtual HRESULT FinishBulkClose() = 0;                                                        // 6
  virtual HRESULT GetGUIManagerObject(TGUIManager*& manager) = 0;                               // 7
  virtual HRESULT GetCurrentDocumentForm(IDocumentWindow*& window) = 0;                         // 8
  virtual HRESULT FindDocumentFormOfDocument(IServerDocument* document, IDocumentWindow*& window) = 0;  // 9
  // Registered server views with a panel layout in the tools layout get it made invisible; then a
  // new window is made and initialised from the tools layout. Nil without a window factory.
  virtual HRESULT CreateDocumentFormForLayout(TToolsLayout* layout, int32_t mayOpenDocuments,
                                              IDocumentWindow*& window) = 0;                    // 10
  virtual HRESULT RemoveDocumentForm(IDocumentWindow* window) = 0;                              // 11
  // Screen point.
  virtual HRESULT FindEditorViewDropForm(int32_t x, int32_t y, int32_t& outside, IDocumentWindow*& window) = 0;  // 12
  virtual HRESULT FindPanelDropForm(int32_t x, int32_t y, TSectionNode* dragged, int32_t& dockStyle, TRect& rect,
                                    TPanelFrameSection*& section, IDocumentWindow*& window) = 0;     // 13
  virtual HRESULT GetDocumentFormCount(int32_t& count) = 0;                                     // 14
  virtual HRESULT GetDocumentForm(int32_t index, IDocumentWindow*& window) = 0;                 // 15
  virtual HRESULT SetCurrentDocumentForm(IDocumentWindow* window) = 0;                          // 16
  virtual HRESULT ShowDocument(IServerDocument* document) = 0;                                  // 17
  virtual HRESULT RemoveDocument(IServerDocument* document) = 0;                                // 18
  // For a document with an editor view: the window holding it, else its entry (made when missing).
  virtual HRESULT RegisterDocument(IServerDocument* document, IDocumentWindow*& window,
                                   TDocumentViewComponents*& entry) = 0;                        // 19
  // Nil when there is no current window or view.
  virtual HRESULT GetCurrentDocumentView(IServerDocumentView** view) = 0;                       // 20
  virtual HRESULT ShowEditorView(IServerDocumentView* view) = 0;                                // 21
  // Registers a panel view; a view that is not a panel is refused with an error box.
  virtual HRESULT AddServerView(IServerView* view) = 0;                                         // 22
  // Removes the registered component of the view's name (its panel hidden first).
  virtual HRESULT RemoveServerViewByName(IServerView* view) = 0;                                // 23
  // Nil when no registered view has the name (any case).
  virtual HRESULT FindServerView(const std::string& viewName, IServerView** view) = 0;          // 24
  virtual HRESULT GetTitleBarErrorMessage(std::string& message) = 0;                            // 25
  virtual HRESULT SetTitleBarErrorMessage(const std::string& message) = 0;                      // 26
  virtual HRESULT UpdateDocumentCaptions(IServerDocument* document) = 0;                        // 27
  virtual HRESULT UpdateAllCaptions() = 0;                                                      // 28
  virtual HRESULT UpdatePanelsForProject() = 0;                                                 // 29
  virtual HRESULT RememberOpenDocuments() = 0;                                                  // 30
  virtual HRESULT IsBarActive(const std::string& barName, int32_t& active) = 0;                 // 31
  virtual HRESULT ShowHideBar(const std::string& barName, int32_t show) = 0;                    // 32
  virtual HRESULT HidePanelInOtherForms(const std::string& viewName) = 0;                       // 33
  virtual HRESULT UpdatePanelButtonsLists() = 0;                                                // 34
  virtual HRESULT ResourcesModified(const std::string& windowKind) = 0;                         // 35
  virtual HRESULT Customize() = 0;                                                              // 36
  virtual HRESULT SetUseShadow(int32_t on) = 0;                                                 // 37
  virtual HRESULT UpdateHideBinderViewTabs() = 0;                                               // 38
  // clientBar non-zero: the client status bar, else the command status bar.
  virtual HRESULT GetStatusBarVisible(int32_t clientBar, int32_t& visible) = 0;                 // 39
  virtual HRESULT SetStatusBarVisible(int32_t clientBar, int32_t visible) = 0;                  // 40
  virtual HRESULT ChangeActiveDocument(int32_t next) = 0;                                       // 41
  // Transparency by command: every bar window at the least transparent level; ignored while
  // automatic transparency runs.
  virtual HRESULT SetTransparentByUser(int32_t on) = 0;                                         // 42
  virtual HRESULT GetTransparentByUser(int32_t& on) = 0;                                        // 43
  virtual HRESULT FocusChanged() = 0;                                                           // 44
  virtual HRESULT BeginPanelDrag(TSectionNode* dragged) = 0;                                   // 45
  virtual HRESULT EndPanelDrag() = 0;                                                           // 46
  virtual HRESULT DisableInterface() = 0;                                                       // 47
  virtual HRESULT EnableInterface() = 0;                                                        // 48
  virtual HRESULT GetCurrentProject(IZebProject** project) = 0;                                 // 49
  virtual HRESULT GetCurrentProjectKind(std::string& kind) = 0;                                 // 50
  virtual HRESULT FindViewInAnyForm(const std::string& viewName, TViewComponent*& view) = 0;    // 51
  virtual HRESULT FindView(IServerDocument* document, IZebProject* project, const std::string& viewName,
                           TViewComponent*& view) = 0;                                          // 52
  virtual HRESULT GetOrCreateView(IServerDocument* document, IZebProject* project, const std::string& viewName,
                                  TViewComponent*& view) = 0;                                   // 53
  virtual HRESULT GetEditorViewCount(IServerDocument* document, int32_t& count) = 0;            // 54
  virtual HRESULT GetEditorView(IServerDocument* document, int32_t index, TViewComponent*& view) = 0;  // 55
  virtual HRESULT GetEditorViewByName(IServerDocument* document, const std::string& viewName,
                                      TViewComponent*& view) = 0;                               // 56
  // Makes the list sorted and files each view of GetViews under its category ("Other" without one),
  // the object a new TViewComponentList per category; help panels and duplicates skipped as asked.
  virtual HRESULT GetPanelCategories(IServerDocument* document, IZebProject* project, int32_t skipDuplicates,
                                     int32_t skipHelpPanels, TStringList* list) = 0;            // 57
  // Makes the list sorted and adds the names of the installed panels that may be created several
  // times and support the document's and the project's kinds (no objects).
  virtual HRESULT GetMultiplePanelInfos(IServerDocument* document, IZebProject* project, TStringList* list) = 0;  // 58
  // Adds the views that suit the document and project under their view names (objects: the
  // view components).
  virtual HRESULT GetViews(IServerDocument* document, IZebProject* project, TStringList* list) = 0;  // 59
  // For a panel GetMultiplePanelInfos lists: shows the first of "P", "P (1)", "P (2)" ... that is
  // not shown in the workspace layout, creating that instance when it does not exist.
  virtual HRESULT ShowNewPanelInstance(IServerDocument* document, IZebProject* project,
                                       const std::string& panelName) = 0;                       // 60
  virtual HRESULT RemoveViewComponent(TViewComponent* view) = 0;                                // 61
  // Restores what the last call hid; otherwise hides the floating panel bars (selector 0), the
  // floating toolbars (1) or both (2), each only when visible, and the visible registered floating
  // windows. Another selector is an error.
  virtual HRESULT ToggleHideFloating(int32_t selector) = 0;                                     // 62
  virtual HRESULT GetSystemLevelHotkeys(TPLTree*& tree) = 0;                                    // 63
  virtual HRESULT ToggleFocusPanelDocument() = 0;                                               // 64
  // Takes the layout over: it becomes the current workspace layout and the windows follow it.
  virtual HRESULT ApplyWorkspaceLayout(TWorkspaceLayout* layout) = 0;                           // 65
  virtual HRESULT MergeDefaultLayouts(TWorkspaceLayout* layout) = 0;                            // 66
  // Writes the current workspace layout; saved is false when writing failed.
  virtual HRESULT SaveWorkspaceLayout(const std::string& fileName, int32_t saveDocuments, int32_t removeUnneeded,
                                      int32_t saveFormInfo, int32_t& saved) = 0;                // 67
  // Opens and shows the next (or previous) entry of the current document's project entries that
  // has the current entry's kind text, wrapping round; nothing with fewer than two entries.
  virtual HRESULT ShowNextProjectDocument(int32_t backwards) = 0;                               // 68
  virtual HRESULT UpdateNavigationFrame() = 0;                                                  // 69
  virtual HRESULT FlagPanelButtonUpdate() = 0;                                                  // 70
  virtual HRESULT GetControlPressedCount(int32_t& count) = 0;                                   // 71
  virtual HRESULT ShowHidePanelInForm(const std::string& viewName, int32_t show, IDocumentWindow* window) = 0;  // 72
  virtual HRESULT FocusPanel(const std::string& viewName, IDocumentWindow* window) = 0;         // 73
  virtual HRESULT IsServerViewRegistered(const std::string& viewName, int32_t& registered) = 0;  // 74
  virtual HRESULT IsComplexOperationRunning(int32_t& running) = 0;                              // 75
  virtual HRESULT UpdateActions() = 0;                                                          // 76
  virtual HRESULT PanelFrameDestroyed(TAbstractPanelFrame* frame) = 0;                          // 77
  virtual HRESULT ResourcesModifiedAll() = 0;                                                   // 78

 protected:
  ~IClientGUIManager() = default;
};

// The views of one document registered with the GUI: its panel views by name (sorted, case
// ignored) and its editor views in view order. Owns the components.
class TDocumentViewComponents {
 public:
  // Wraps every view of the document in a new view component.
  explicit TDocumentViewComponents(IServerDocument* document);
  ~TDocumentViewComponents();
  TDocumentViewComponents(const TDocumentViewComponents&) = delete;
  TDocumentViewComponents& operator=(const TDocumentViewComponents&) = delete;

  IServerDocument* Document() const { return FDocument; }
  // Nil when none has the name (any case).
  TViewComponent* FindPanelView(const std::string& name) const;
  void AddPanelView(const std::string& name, std::unique_ptr<TViewComponent> view);
  const std::vector<std::pair<std::string, std::unique_ptr<TViewComponent>>>& PanelViews() const { return FPanelViews; }
  const std::vector<std::pair<std::string, std::unique_ptr<TViewComponent>>>& EditorViews() const {
    return FEditorViews;
  }

 private:
  IServerDocument* FDocument;  // not counted
  std::vector<std::pair<std::string, std::unique_ptr<TViewComponent>>> FPanelViews;  // sorted by name
  std::vector<std::pair<std::string, std::unique_ptr<TViewComponent>>> FEditorViews;
};

// The view components of one category that GetPanelCategories files as a list object (the caller
// frees it; the components stay the GUI manager's).
class TViewComponentList : public TObject {
 public:
  std::vector<TViewComponent*> Views;
};

// The command information of one launcher (not owned).
class TProcessLauncherInfo : public TDispatchObject, public IProcessLauncherInfo {
  ZEB_CLASS(TProcessLauncherInfo, TDispatchObject, IProcessLauncherInfo)

 public:
  explicit TProcessLauncherInfo(TProcessLauncher* launcher = nullptr) : FPL(launcher) {}
  HRESULT GetCaption(std::string& caption) override;
  HRESULT GetParameters(std::string& parameters) override;
  HRESULT GetDescription(std::string& description) override;
  HRESULT GetImageFile(std::string& imageFile) override;
  HRESULT GetKey(int32_t& key) override;
  HRESULT GetShift(uint16_t& shift) override;
  HRESULT GetKey2(int32_t& key) override;
  HRESULT GetShift2(uint16_t& shift) override;
  HRESULT GetServerCommand(std::string& command) override;
  HRESULT GetShortcutText(std::string& text) override;

 private:
  TProcessLauncher* FPL;
};

// A resource the GUI manager made, known by its identifier: the resource registry frees every
// resource when it is cleared (user resources also when the user's changes are undone), so the
// object is used and freed only while the registry still holds it under that identifier.
class TOwnedResource {
 public:
  TOwnedResource() = default;
  explicit TOwnedResource(TServerResource* resource);
  ~TOwnedResource();
  TOwnedResource(TOwnedResource&& other) noexcept;
  TOwnedResource& operator=(TOwnedResource&& other) noexcept;
  // Nil once the registry no longer holds it.
  TServerResource* Get() const;
  // Frees it (when still held) and forgets it.
  void Reset();

 private:
  TServerResource* FResource = nullptr;
  std::string FID;
};

// The user process launchers servers added at run time, in the order added; owns them.
class TUserProcessLauncherList {
 public:
  TUserProcessLauncherList() = default;
  ~TUserProcessLauncherList();
  TUserProcessLauncherList(const TUserProcessLauncherList&) = delete;
  TUserProcessLauncherList& operator=(const TUserProcessLauncherList&) = delete;
  // The first launcher whose first or second shortcut has exactly the key and mask; nil when none.
  TProcessLauncher* GetPLForKey(int32_t key, int16_t mask) const;
  void Add(TProcessLauncher* launcher);
  // Takes the launcher out and frees it; false when it is not in the list.
  bool Remove(TProcessLauncher* launcher);
  int Count() const { return static_cast<int>(FList.size()); }

 private:
  std::vector<TOwnedResource> FList;
};

class TGUIManager : public TDispatchObject,
                    public INotificationHandler,
                    public IClientGUIManager,
                    public IGUIManager,
                    public ILayoutViewQueries {
  ZEB_CLASS(TGUIManager, TDispatchObject, INotificationHandler, IClientGUIManager, IGUIManager)

 public:
  // Construction steps: registries, focus watcher, the empty "SystemLevel_" tree, the process-wide
  // reference, the application's message handler and the notification handler registration.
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
  HRESULT GetGUIManagerObject(TGUIManager*& manager) override;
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
  int ServerViewCount() const { return static_cast<int>(FServerViews.size()); }
  int DocumentEntryCount() const { return static_cast<int>(FDocumentViews.size()); }
  bool InterfaceDisabled() const { return FInterfaceDisabled; }
  // The application-wide message handler: a WM_NULL message runs the queued main-thread calls.
  void ApplicationMessage(gui::TMsg& msg, bool& handled);
  void FocusChangedCore();
  // ---- Floating windows and transparency (GUIFloatingWindows.cpp) ----
  // The bar manager's hook after it showed (true) or hid (false) its floating bars on an activation
  // change: the registered windows that want to be seen and that the toggle did not hide follow,
  // without activation (and, hidden, without moving, sizing or restacking).
  void ShowFloatingWindows(bool show);
  // The alpha for one window: without automatic transparency the least transparent alpha, with it
  // the most transparent one, or, with dynamic transparency, one between them by the cursor's
  // distance from the window.
  int GetTransparencyLevel(HWND window) const;
  int FloatingWindowCount() const { return static_cast<int>(FFloatingWindows.size()); }

  // The owner module of a panel name: the running server whose installation lists the panel, else
  // the first running module with a view of that name; nil when none.
  ComPtr<IServerModule> OwnerModuleOfPanel(const std::string& panelName) const;

 private:
  using TNamedView = std::pair<std::string, std::unique_ptr<TViewComponent>>;

  bool DocumentHasEditorView(IServerDocument* document) const;
  TDocumentViewComponents* RegisterDocumentEntry(IServerDocument* document, IDocumentWindow*& window);
  IDocumentWindow* WindowHoldingDocument(IServerDocument* document) const;
  void AddServerViewCore(IServerView* view);
  void RemoveServerViewComponent(const std::string& viewName);
  void CreateView(const std::string& base, const std::string& suffix, IServerDocument* document,
                  TViewComponent*& created);
  void ForEachWindow(const std::function<void(IDocumentWindow&)>& action) const;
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

  std::vector<TNamedView> FServerViews;  // sorted by name, case ignored
  std::vector<std::unique_ptr<TDocumentViewComponents>> FDocumentViews;
  std::string FTitleBarErrorMessage;
  TProcessLauncher* FPLToLaunch = nullptr;
  std::string FPLToLaunchID;  // used only while the registry still holds FPLToLaunch under it
  bool FTransparent = false;
  std::vector<IDocumentWindow*> FDocumentForms;  // creation order; not owned
  std::unique_ptr<gui::TCustomActiveNotifier> FocusHook;
  TAbstractPanelFrame* LastFocusedFrame = nullptr;
  IDocumentWindow* LastActivatedDocForm = nullptr;
  bool FTransparentByUser = false;
  bool FInterfaceDisabled = false;
  mutable TOwnedResource FSysLevelHotkeys;  // a TPLTree, made again when the registry was cleared
  std::string FLastFocusedPanel;
  int FFocusLockCount = 0;
  int FControlPressedCount = 0;
  int FTreePopupCount = 0;
  int FComplexOpCount = 0;
  TUserProcessLauncherList FUserPLs;
  // GUIFloatingWindows.cpp
  // Each bar window of the list (every bar window of the process without one) is switched to
  // transparent or opaque and given its level; then each window of FTransFloatingWindows is
  // prepared for transparency (on) or made opaque again, and given its level.
  void SetBarsTransparent(bool on, const std::vector<xpbars::TxpBarControl*>* bars = nullptr);
  void HideFloatingBars(int32_t selector);
  void RestoreHiddenBars();
  std::vector<xpbars::TxpBar*> FHiddenBars;  // hidden by the toggle; used only while still floating bars
  std::vector<ComPtr<IFloatingWindow>> FFloatingWindows;        // registration order
  std::vector<ComPtr<IFloatingWindow>> FTransFloatingWindows;   // made transparent by BeginTransparency
  std::vector<ComPtr<IFloatingWindow>> FHiddenFloatingWindows;  // hidden by the toggle
  ILayoutViewQueries* FPreviousViewQueries = nullptr;
  bool FRegisteredAsHandler = false;
};

// A new GUI manager, as IGUIManager; the application object makes one while it is built.
ComPtr<IGUIManager> CreateGUIManager();
// The application object's GUI manager as IClientGUIManager; nil without an application object or
// GUI manager.
ComPtr<IClientGUIManager> GetGUIManager();
// The process-wide GUI manager object (the last one made that still exists); nil when none.
TGUIManager* GUIManagerObject();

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
