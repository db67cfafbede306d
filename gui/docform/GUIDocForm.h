// The document window: one top-level main window of the environment, showing one tools layout. It
// holds the own bar manager with the four dock sites and their splitters, the document area (the
// background panel while no document is open), two status bars with progress and indicators, the
// caption (GUIDocFormCaption.cpp), and a hidden navigation bar whose history it offers as
// IBackForwardNavigator (GUIDocFormNavigator.cpp). Status bar and progress: GUIDocFormStatus.cpp;
// placement, splitters, document area and full screen: GUIDocFormLayout.cpp.
//
// Only the classic bar mode is built: a product that requires the ribbon is refused at start-up
// (InstallDocumentFormFactory's factory). The other concerns live in their own GUIDocForm*.cpp
// files: the documents and their reopening, the panel frames with their buttons, sizes and drops,
// bar building, window messages, the close query, customising, the start menu. The GUI manager
// creates every window through the factory. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/RT_ClientServerInterface.h"
#include "gui/GUIDocumentWindow.h"
#include "gui/docform/taskbarform.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Menus.h"
#include "platform/gui/ProgressBar.h"

class TXPExtPanel;
class TXPLabel;
class TXPSplitter;
class TXPButton;
class TXPcxSplitter;
class TfrmNavigation;
class TServerWindowKind;
class TFormLayout;
class TBinderView;
class TStringList;
class TPanelsHolderXPButton;
class TPanelFrame;
class TPanelFrameLayout;
class TPanelLayout;
namespace gui {
struct IDataObject;
}
namespace xpbars {
class TxpBarManager;
class TdxBarItemLink;
class TdxBarItemLinks;
class TdxBarItemControl;
class TxpBar;
class TxpZebMenu;
}
namespace gui {
class TAction;
class TActionList;
class TCustomImageList;
}
namespace gui {
struct IDataObject;
}

// One saved status state: the four panel texts and the progress display.
struct TStatusBarRecord {
  std::string BoxString1, BoxString2, BoxString3, BoxString4;
  int32_t ProgressPosition = 0;
  bool ProgressVisible = false;
  gui::TProgressBarStyle ProgressStyle = gui::TProgressBarStyle::pbstNormal;
};

// One entry of the recent-item lists: "-" (no action) between two lists.
struct TRecentMenuItem {
  std::string Text;
  gui::TAction* Action = nullptr;
};

// The inputs of a caption (what UpdateCaption reads from the window, the GUI manager, the
// preferences, the portal and the design-data session).
struct TDocumentCaptionInputs {
  std::string Override;       // "Title Bar Hack"; non-empty: the caption is exactly this
  std::string ProductName;
  std::string VersionText;    // the HRID version text
  std::string TitleBarError;  // the GUI manager's title-bar error message
  bool HasDocument = false;
  std::string FileName;       // the current document's full file name
  bool PathInTitleBar = true;
  bool HasRevisionInfo = false;
  bool HasCurrentView = false;
  std::string ViewCaption;    // the current view component's (tab) caption
  bool WorkgroupKind = false; // the kind's window-kind class is "ControlPanel" or "WebApp"
  std::string WorkgroupName;
  std::string OwnBracketText; // the document's own bracket text (its file-name part is shown)
  bool ReadOnly = false;      // the file exists and is read-only
  bool Modified = false;
  std::string ProjectName;    // empty without a focused project
  bool SupportsSignIn = false;
  bool ConnectWithKorvan = false;
  bool PortalSignedIn = false;
  std::string PortalUserName;
  bool DesignDataSignedIn = false;
  std::string DesignDataUserName;
  std::string VaultName = "Korvan Vault";
};

// The caption the rules give for those inputs.
std::string BuildDocumentFormCaption(const TDocumentCaptionInputs& inputs);
// The version text up to (not including) its second "."; the whole text with fewer than two.
std::string ShortVersionText(const std::string& version);

// Whether a window bound to a layout reopens the documents the layout recorded: on unless the
// program was started in another than the normal start mode (the application object sets it from
// its command line when it is built, and sets it on again when it goes).
void SetReopenRecordedDocuments(bool on);

class TDocumentForm : public TTaskBarForm,
                      public INotificationHandler,
                      public IBackForwardNavigator,
                      public IDocumentWindow {
 public:
  // Builds the window (hidden, maximised by design) with its bars, status bars, splitters, timers
  // and navigation bar, and registers it as a notification handler.
  explicit TDocumentForm(gui::TComponent* owner);
  ~TDocumentForm() override;
  std::string ClassName() const override { return "TDocumentForm"; }

  // ---- IInterface (host-owned: no counting) ----
  HRESULT QueryInterface(const GUID& iid, void** obj) override;
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  // ---- INotificationHandler ----
  HRESULT HandleNotification(INotification* notification) override;
  // ---- IBackForwardNavigator (over the navigation bar's history) ----
  HRESULT GetCurrentAddress(std::string& address) override;
  HRESULT GetCurrentCaption(std::string& caption) override;
  HRESULT GetBackCount(int32_t& count) override;
  HRESULT GetBackAddress(int32_t index, std::string& address) override;
  HRESULT GetBackCaption(int32_t index, std::string& caption) override;
  HRESULT GoBack(int32_t index) override;
  HRESULT GetForwardCount(int32_t& count) override;
  HRESULT GetForwardAddress(int32_t index, std::string& address) override;
  HRESULT GetForwardCaption(int32_t index, std::string& caption) override;
  HRESULT GoForward(int32_t index) override;

  // ---- The window's own operations ----
  // Binds the window to a tools layout and builds its content; the status bars take the
  // preferences StatusBarVisible and CommandStatusBarVisible.
  void Initialize(TToolsLayout* layout, bool canOpenDocuments, bool recreateFrames);
  // The installed window kind of the current document, "DefaultEditor" without one; nil when no
  // installed kind has that name.
  TServerWindowKind* CurrentWindowKind();
  // Writes the placement into the form layout (the window's own when nil).
  void UpdateFormLayout(TFormLayout* formLayout);
  bool FullScreenMode() override;
  void SetFullScreenMode(bool value);
  void ToggleFullScreenMode() override { SetFullScreenMode(!FullScreenMode()); }
  // Places the navigation bar into the parent (shown) when the preferences ask for it, else
  // unparents and hides it.
  void SetNavigationFrame(IServerDocument* document, gui::TWinControl* parent);
  // The framework's idle hook: updates the bar manager's actions at most every 500 ms.
  void UpdateActionsCore();
  // The close query: with one window the quit starts and the window stays open.
  void FormCloseQuery(::TObject* sender, bool& canClose);
  // Whether the bars are being customised (the refusals of minimise and close).
  bool Customizing();
  // Opens the files in list order as document files (GUIDocFormMessages.cpp); more than one file is
  // one batch of the design workspace (ended also when opening fails).
  void OpenFilesFromList(const std::vector<std::string>& files);
  // Runs when the window closes: floating panels go to another window, the layout is written and
  // the GUI manager lets the window go; the window is then freed.
  void FormClose(::TObject* sender, gui::TCloseAction& action);
  // Whether the session manager asked to end the session and did not cancel it since.
  bool InQueryEndSession() const { return FInQueryEndSession; }
  // The tab change of the document area (also run after activation changes).
  void TabChanged();
  // ---- Bars and dropped files (GUIDocFormBars.cpp) ----
  // Bar updates nest; UpdatingBars while one runs.
  void BeginBarUpdate();
  void EndBarUpdate();
  bool UpdatingBars() const { return FBarUpdateCount > 0; }
  // Inside a bar update and a bar-manager update, alignment held off: the tree bars are hidden,
  // then the bars of the current window kind are built or updated.
  void UpdateBars();
  // Inside a bar update: the floating tree bars hidden first when asked, then UpdateBars inside a
  // bar-manager update.
  void UpdateAllBars(bool includePanels, bool hideFloatingBars);
  // The bars' positions into the bar layouts of the current window kind.
  void StoreBarPositions();
  // The bar manager's visibility event: the bar's layout for the current window kind records the
  // bar's visibility, except during a bar update, while the window is hidden, and for the main
  // menu and panel bars.
  void BarVisibleChanged(xpbars::TxpBar* bar);
  // The dragged data's file list (CF_HDROP; also what is dropped on a document-bar button), opened
  // as dropped files; nothing without it.
  void OpenFilesFromOleDragDrop(gui::IDataObject* data);

  // ---- Documents (GUIDocFormDocuments.cpp) ----
  // The list only: the binder view is left as it is.
  void DoAddDocument(IServerDocument* document);
  void DoRemoveDocument(IServerDocument* document);
  IServerDocument* GetDocument(int index);
  bool BulkDocumentClose() const { return FBulkDocumentClose; }
  // A new window from a copy of this window's tools layout, placed at the screen point, takes the
  // views' documents from this window; false when none could be made.
  bool NewWindowForViews(const std::vector<TViewComponent*>& views, TPoint screen);
  // Asks the design space to close the view's document.
  void CloseViewComponent(TViewComponent* view);
  // For a document-bar button: asks the design space, inside a bulk close, to close the button's
  // documents; for a document bar: closes its current view.
  void CloseDocumentsFromDocBar(gui::TComponent* component);
  // The binder view shows and so does its active group's document bar on that side.
  bool BinderViewTabsVisible(bool left);
  TBinderView* BinderView = nullptr;

  // ---- Documents of the window: the document-tab menu and its commands (GUIDocFormTabMenu.cpp,
  // GUIDocFormCommands.cpp), reopening the layout's documents (GUIDocFormReopen.cpp), document
  // tabs dragged onto the window (GUIDocFormTabDrag.cpp) ----
  // The entries of BinderViewPopup (made with the window).
  void CreateTabMenu();
  // The menu's states for the component it opens on (PopupComponent: a document-bar button or a
  // document bar).
  void PopupMenu1Popup(::TObject* sender);
  // Asks the design space to hide the view's document (the view is the command's context).
  void HideDocumentView(IServerDocumentView* view);
  // The handlers of the document-tab menu.
  void MenuItemCloseOneClick(::TObject* sender);
  void HideOneInGroup1Click(::TObject* sender);
  void MenuItemCloseClick(::TObject* sender);
  void MenuItemHideClick(::TObject* sender);
  void MenuItemCloseAllClick(::TObject* sender);
  void MenuItemHideAllClick(::TObject* sender);
  void MenuItemSaveDocClick(::TObject* sender);
  // verb: "CloseObject" or "HideObject".
  void CloseOrHideAllOther(const std::string& verb);
  void CloseOrHideOthersInGroup(const std::string& verb);
  void CloseOrHideDocKind(const std::string& verb);
  void MenuItemNewWindowClick(::TObject* sender);
  // Opens the documents recorded in the form layout into the window, then activates the one the
  // layout names as active (else the first); run by Initialize when documents may be opened, the
  // preference asks for it, Ctrl is up and the program started normally.
  void RestoreLayoutDocuments(bool canOpenDocuments);
  void ReopenLayoutDocuments();
  // The drop target for a document-bar button dragged over `target`: a document bar, or the
  // document window the control belongs to.
  void DocFormGetDragTarget(::TObject* sender, gui::TControl*& target);
  // A document-bar button of another window over this one; dropped here it joins the top group.
  void DocFormDragOver(::TObject* sender, ::TObject* source, int x, int y, gui::TDragState state, bool& accept);
  void DocFormDragDrop(::TObject* sender, ::TObject* source, int x, int y);
  gui::TMenuItem* MenuItemCloseOne = nullptr;  // "&Close"
  gui::TMenuItem* HideOneInGroup1 = nullptr;   // "Hi&de"
  gui::TMenuItem* MenuItemClose = nullptr;
  gui::TMenuItem* MenuItemHide = nullptr;
  gui::TMenuItem* MenuItemCloseOthersInGroup = nullptr;
  gui::TMenuItem* MenuItemHideOthersInGroup = nullptr;
  gui::TMenuItem* MenuItemCloseAllOther = nullptr;
  gui::TMenuItem* MenuItemHideAllOther = nullptr;
  gui::TMenuItem* MenuItemCloseDocKind = nullptr;
  gui::TMenuItem* MenuItemHideDocKind = nullptr;
  gui::TMenuItem* MenuItemSaveDoc = nullptr;
  gui::TMenuItem* MenuItemCloseAll = nullptr;
  gui::TMenuItem* MenuItemHideAll = nullptr;
  gui::TMenuItem* miSplitSeparator = nullptr;
  gui::TMenuItem* MenuItemSplitVertical = nullptr;
  gui::TMenuItem* MenuItemSplitHorizontal = nullptr;
  gui::TMenuItem* miTileSeparator = nullptr;
  gui::TMenuItem* MenuItemTileTabs = nullptr;
  gui::TMenuItem* MenuItemMergeTabs = nullptr;
  gui::TMenuItem* miOpenInNewWindowSeparator = nullptr;
  gui::TMenuItem* MenuItemNewWindow = nullptr;

  // The splitters and the document area (GUIDocFormLayout.cpp).
  void PlaceSplitters();
  TRect DocumentAreaRect();
  void ArrangeDocumentArea();
  void SetBackgroundPanelVisibility();

  // ---- Panels-holder buttons (GUIDocFormPanelButtons.cpp) ----
  // One entry per category of the panels available for the current document and project that
  // should have a button, in the order the GUI manager gives the views; a view without category is
  // under "Other". Each entry's object is a new TPanelCategoryList (the panels' captions with their
  // view components) that the caller frees, e.g. with FreePanelsList.
  void GetPanelsList(::TStringList& panels);
  static void FreePanelsList(::TStringList& panels);
  // Rebuilds the strip: one button per category (reusing the buttons there), placed from the left,
  // the strip 4 pixels left of the collapse button. While a button's menu is open the rebuild waits
  // for the next action update.
  void UpdatePanelButtonsList();
  // False for the help panel; else the view's button-visible property.
  bool ShouldShowPanelButton(TViewComponent* view);
  // One panel: toggled and focused through the GUI manager; several: the category's menu.
  void PanelsHolderButtonClick(::TObject* sender);
  // The button whose menu is open; nil when none is.
  TPanelsHolderXPButton* PanelsButton() const { return FPanelsButton; }

  // ---- Toolbar list and customisation (GUIDocFormCustomize.cpp) ----
  // The bar manager's toolbar popup: the links are replaced by the current window kind's toolbars
  // and "Customize...", unless the "WorkspaceManager" : "Customizations" set is loaded.
  void ToolbarsPopup(xpbars::TdxBarItemLinks* links);
  // A checked button per toolbar of the kind whose command tree exists (down when its bar layout
  // is active; the layout is made when missing), carrying its tree.
  void FillMenuWithToolbars(xpbars::TdxBarItemLinks* links, TServerWindowKind* windowKind);
  void ToolbarMenuItemClick(::TObject* sender);
  void CustomizeClick(::TObject* sender);
  // Ends the customisation that Customize began (the dialog calls it when it closes): the bars
  // leave customising mode, controls and windows come back, the bars are rebuilt and the view that
  // had the focus gets it back.
  void FinishCustomization();

  // ---- Panel frames (GUIDocFormPanels.cpp, GUIDocFormPanelSize.cpp) ----
  // The window's panel frames in list order (owned by the window).
  const std::vector<TPanelFrame*>& Frames() const { return FFrames; }
  // A frame for the layout on the own bar manager, its events routed to this window, appended.
  TPanelFrame* AddFrame(TPanelFrameLayout* layout);
  // The frame of that frame layout; nil when none.
  TPanelFrame* FrameOfLayout(const TPanelFrameLayout* layout) const;
  // The frame of the frame layout holding a panel of that name; with canCreate the view gets a
  // place (the default frame) when it has none. Nil when there is none.
  TPanelFrame* GetFrame(const std::string& viewName, bool canCreate);
  // Finalises the frame, takes it off the list and frees it (its layout stays).
  void RemoveFrame(TPanelFrame* frame);
  // The other frame's layout is combined into the frame's; the other frame goes with its layout.
  void MergeFrameInto(TPanelFrame* frame, TPanelFrame* into);
  // Sides with visible, docked (not unpinned, not floating) panel frames.
  void DockedFramesExist(bool& left, bool& top, bool& right, bool& bottom);
  // Whether the view may dock at the dock site (0 left, 1 top, 2 right, 3 bottom, 4 floating).
  bool CanDockView(TViewComponent* view, int32_t dockSite);
  // The document a frame's sections show: a floating frame's is the current window's.
  IServerDocument* FrameActiveDocument(TPanelFrame* frame);
  // Every frame follows the current document; hidden frames that would show at a side that already
  // has a docked frame are merged into it first.
  void RefreshFramesForCurrentDocument();
  // Remembers the view of the panel frame holding the focus, for the next refresh.
  void RememberFocusedPanel();
  // The frames of every document window follow their current documents.
  void RefreshFramesOfEveryWindow();
  // The window is the bar window of one of this window's frames docked at a side.
  bool IsDockedFrameWindow(HWND window) const;
  // Whether any frame layout of the tools layout holds a visible panel layout of that name.
  bool PanelLayoutVisibleInFrames(const std::string& viewName);
  // Frees the view's panel layouts in every frame layout except the one given.
  void RemovePanelLayoutsExcept(const std::string& viewName, const TPanelLayout* keep);
  // This window's tools layout becomes the one home of the server view.
  void SetFormToHandleServerView(const std::string& viewName) override;
  // Every other document window's frame holding the view hides it.
  void HideViewInOtherForms(const std::string& viewName);
  // The frame holding the view hides it (this window only).
  void HideView(const std::string& viewName) override;
  void FocusPanel(const std::string& panelName) override;
  bool IsPanelVisible(const std::string& viewName) override;
  bool IsPanelBarVisible(const std::string& viewName) override;
  void DisableAllPanelFrames();
  void EnableAllPanelFrames();
  bool CanResizePanel(const std::string& viewName) override;
  void ResizePanel(const std::string& viewName, int32_t width, int32_t height) override;
  // The remembered focused panel, and the view that had the focus before customising, are
  // forgotten when their components go.
  void Notification(gui::TComponent* component, gui::TOperation operation) override;

  // ---- Start menu (GUIDocFormStartMenu.cpp) ----
  // The start-menu actions and the application menu "Z&eb" on the own bar manager.
  void CreateStartMenu();
  xpbars::TxpZebMenu* StartMenu() const { return FStartMenu; }
  // The sign-in pair and the releases action follow the session and the product.
  void UpdateStartMenuActions();
  // The window's action for a command resource (made once per window); nil when no resource has
  // that identifier.
  gui::TAction* WindowActionFor(const std::string& commandId);
  // The recent workspaces, projects and documents, each list up to its first invisible action,
  // "-" between lists.
  std::vector<TRecentMenuItem> RecentItemsList();
  gui::TActionList* StartMenuActions = nullptr;
  // The actions' images (32 x 32), also the large buttons' of the application menu.
  gui::TCustomImageList* StartMenuLargeImages = nullptr;
  gui::TAction* actMyAccount = nullptr;
  gui::TAction* actPreferences = nullptr;
  gui::TAction* actConnectedDevices = nullptr;
  gui::TAction* actPluginsAndUpdates = nullptr;
  gui::TAction* actVaultExplorer = nullptr;
  gui::TAction* actPublishingDestinations = nullptr;
  gui::TAction* actDesignRepositories = nullptr;
  gui::TAction* actDesignReleases = nullptr;
  gui::TAction* actKorvanForums = nullptr;
  gui::TAction* actKorvanWiki = nullptr;
  gui::TAction* actZebSignIn = nullptr;
  gui::TAction* actZebSignOut = nullptr;

  // ---- Status bar (GUIDocFormStatus.cpp) ----
  // Indices 1 to 4 are the panels, -2 the caption; others are ignored.
  void SetStatusBarTextCore(int32_t index, const std::string& text);
  std::string GetStatusBarTextCore(int32_t index);
  void SetStatusBarToDefault();
  void ProgressBarStart(const std::string& text);
  void ProgressBarStep();
  void ProgressBarStop();
  void UndeterminedOpBegin(const std::string& text);
  void UndeterminedOpEnd();
  void ComplexOpBegin(const std::string& text);
  void ComplexOpEnd();
  bool IsStatusBarVisible(bool clientStatusBar);
  void SetStatusBarVisibleCore(bool clientStatusBar, bool visible);
  // The collapse button's state: false expanded (">>"), true collapsed ("<<").
  void SetCollapsed(bool collapsed);
  void Button_CollapseClick(::TObject* sender);
  void ArrangeIndicators();
  int StatusStackDepth() const { return static_cast<int>(StatusBarStack.size()); }
  // How often the bar manager's actions were updated (UpdateActionsCore).
  int ActionUpdates() const { return FActionUpdates; }

  // ---- Components ----
  xpbars::TxpBarManager* BarManager() const { return FxpBarManager; }
  TfrmNavigation* NavigationFrame = nullptr;
  TXPExtPanel* StatusBar1 = nullptr;
  TXPExtPanel* StatusPanel_LeftSpacer1 = nullptr;
  TXPLabel* BottomStatusPanel1 = nullptr;
  TXPSplitter* StatusSplitter1 = nullptr;
  TXPLabel* BottomStatusPanel2 = nullptr;
  TXPSplitter* StatusSplitter2 = nullptr;
  TXPLabel* BottomStatusPanel3 = nullptr;
  TXPExtPanel* ProgressPanel = nullptr;
  gui::TProgressBar* ProgressBar = nullptr;
  TXPExtPanel* Panel_Buttons = nullptr;
  TXPButton* Button_Collapse = nullptr;
  gui::TImage* Image_PortalBusy = nullptr;
  TXPExtPanel* Panel_Memory = nullptr;
  TXPExtPanel* StatusBar2 = nullptr;
  TXPExtPanel* StatusPanel_LeftSpacer2 = nullptr;
  TXPLabel* BottomStatusPanel4 = nullptr;
  TXPcxSplitter* LeftSplitter = nullptr;
  TXPcxSplitter* TopSplitter = nullptr;
  TXPcxSplitter* RightSplitter = nullptr;
  TXPcxSplitter* BottomSplitter = nullptr;
  TXPExtPanel* WorkspacePanel = nullptr;
  TXPLabel* MainApplicationButton = nullptr;
  gui::TPopupMenu* BinderViewPopup = nullptr;
  gui::TPopupMenu* HiddenDocsPopup = nullptr;

  // ---- IDocumentWindow ----
  TToolsLayout* ToolsLayout() override { return FToolsLayout; }
  IServerDocument* CurrentDocument() override;
  IServerDocumentView* ContextView() override;
  TServerWindowKind* WindowKind() override { return CurrentWindowKind(); }
  IZebProject* CurrentProject() override;
  HWND Handle() override { return gui::TWinControl::Handle(); }
  void Initialize(TToolsLayout* layout, bool mayOpenDocuments) override {
    Initialize(layout, mayOpenDocuments, true);
  }
  void UpdateFromLayout(TToolsLayout* layout) override;
  void UpdateLayout() override;
  using TTaskBarForm::SetBounds;
  void SetBounds(const TRect& bounds) override { SetBoundsRect(bounds); }
  // Which document of each tab group is current, and the views' states, from the form layout.
  void RestoreDocumentsState() override;
  void Show() override;
  void Hide() override { gui::TControl::Hide(); }
  void SetFocus() override;
  void Close() override;
  void StartBulkClose() override;
  void FinishBulkClose() override;
  bool ContainsDocument(IServerDocument* document) override;
  int DocumentCount() override { return static_cast<int>(FDocuments.size()); }
  void AddDocument(IServerDocument* document) override;
  void ActivateDocument(IServerDocument* document) override;
  void RemoveDocument(IServerDocument* document) override;
  // Every group's drop-down button of hidden documents follows the running servers' documents.
  void UpdateHiddenDocumentsButton() override;
  void ShowEditorView(IServerDocumentView* view) override;
  void UpdateViewTabCaption(TViewComponent* view) override;
  // The open documents, the tab groups and the active document into the form layout.
  void RememberOpenDocuments() override;
  void ChangeActiveDocument(bool next) override;
  void ClearViews() override;
  // Arranging the documents (GUIDocFormArrange.cpp).
  void TileDocuments(bool automatic, bool horizontally) override;
  void SplitDocsVertical() override;
  void SelectNextDocumentOfSameKind(bool next) override;
  IBackForwardNavigator* Navigator() override { return this; }
  void UpdateCaption() override;
  std::string GetStatusBarText(int32_t index) override { return GetStatusBarTextCore(index); }
  void SetStatusBarText(int32_t index, const std::string& text) override { SetStatusBarTextCore(index, text); }
  void ResetStatusBar() override { SetStatusBarToDefault(); }
  void PushStatusBar() override;
  void PopStatusBar() override;
  void StartProgressBar(const std::string& text) override { ProgressBarStart(text); }
  void StopProgressBar() override { ProgressBarStop(); }
  void StepProgressBar() override { ProgressBarStep(); }
  void BeginComplexOperation(const std::string& text) override { ComplexOpBegin(text); }
  void EndComplexOperation() override { ComplexOpEnd(); }
  void BeginUndeterminedOperation(const std::string& text) override { UndeterminedOpBegin(text); }
  void EndUndeterminedOperation() override { UndeterminedOpEnd(); }
  void SetStatusBarVisible(bool clientBar, bool visible) override { SetStatusBarVisibleCore(clientBar, visible); }
  void RebuildPanelButtons() override { UpdatePanelButtonsList(); }
  void FlagPanelButtonUpdate() override { FNeedToUpdateButtons = true; }
  // Every panel frame's bar is enabled or disabled.
  void SetPanelFramesEnabled(bool enabled) override;
  // Without panels, without hiding floating bars.
  void UpdateAllBars() override { UpdateAllBars(false, false); }
  // Inside a bar update: the bar's layout for the current window kind (made when missing) takes
  // Active = show, and the bar is shown or hidden by it.
  void ShowHideBar(const std::string& barName, bool show) override;
  void ShowHidePanel(const std::string& panelName, bool show) override;
  void HideFloatingPanels() override;
  // With the bar manager's update lock set: the bars of that kind lose their links, and are rebuilt
  // when it is the current kind.
  void ResourcesModified(const std::string& windowKind) override;
  // Nothing while the program's customisation dialog exists, without a dialog factory, or with the
  // "WorkspaceManager" : "Customizations" set loaded; else frame bars and binder views are disabled,
  // other windows hidden, and the bars customised under the dialog (GUIDocFormCustomize.cpp).
  void Customize() override;
  void SetUseShadow(bool on) override;
  void UpdateHideBinderViewTabs() override;
  void UpdatePanelsForProject() override;
  void UpdateActions() override { UpdateActionsCore(); }
  void BeginPanelDrag(TSectionNode* source) override;
  void EndPanelDrag() override;
  // ---- Docking drops (GUIDocFormDrops.cpp, GUIDocFormDropNodes.cpp) ----
  TPanelFrameSection* AnalysePanelViewDropControl(gui::TControl* control, TSectionNode* source) override;
  bool AnalysePanelViewDropPoint(gui::TControl* control, TSectionNode* source, int32_t& dockStyle, TRect& dockRect,
                                 TPoint point) override;
  bool CanDropSection(TSectionNode* frameSection, int32_t dockSite) override;
  bool FrameIsMine(TSectionNode* node) override;
  TPanelFrame* DockedFrame(int32_t dockStyle, bool includeUnpinned, bool includeInvisible) override;
  void DropNodeIntoDockSite(TSectionNode* node, int32_t dockSite, bool onlyCurrentPage, const TRect& rect) override;
  void DropNodeIntoSection(TSectionNode* node, TPanelFrameSection* section, int32_t splitRatio, int32_t index,
                           int32_t dropType, bool onlyCurrentPage) override;
  void AnalyseEditorViewDrop(gui::TControl* dropTarget, bool& canDrop, bool& isThisDocForm) override;
  // The frame leaves the window's list and hides; its layout leaves the tools layout. Both are
  // freed once the messages already queued have been handled: a drop runs inside the panel drag
  // started from one of the frame's own sections.
  void ReleaseFrameLater(TPanelFrame* frame);
  void UpdateDocumentBars(bool withPreferences) override;
  void UpdateDocumentGlyph(IServerDocument*) override {}
  // No search box in classic mode.
  bool ActivateSearchControl() override { return false; }
  // No key tips in classic mode.
  void ProcessKey(int32_t) override {}
  // The tree's visible commands as a popup menu of the window's bar manager.
  void PopupTreeAtPoint(TPLTree* tree, int32_t x, int32_t y) override;
  bool UpdateNavigationTarget() override { return false; }

  // The window's messages, also those delivered from other processes (GUIDocFormMessages.cpp).
  void Dispatch(gui::TMessage& msg) override;
  // Showing applies the maximised state of the placement once the window is visible.
  void SetVisible(bool value) override;

 protected:
  void DoShow() override;
  void Resize() override;

 private:
  void CreateStartMenuActions();
  gui::TAction* NewStartMenuAction(const char* name, const std::string& caption, int imageIndex,
                                   std::function<void()> execute);
  // The messages of GUIDocFormMessages.cpp; true when the message is fully handled.
  bool HandleWindowMessage(gui::TMessage& msg);
  void WMCopyData(gui::TMessage& msg);
  void WMDropFiles(gui::TMessage& msg);
  void WMSysCommand(gui::TMessage& msg);
  void WMBarItemEdit(gui::TMessage& msg);
  bool HandleKeyFirst(gui::TMessage& msg);
  void CreateBars();
  void CreateStatusBars();
  void SetUpStatusBars();
  void FormCreate();
  void ApplyPlacement();
  TRect MaximizedBounds();
  void SetWindowStyleForFullScreen();
  void Activated(bool active, HWND other);
  void BroadcastFormNotification(int32_t code);
  void PortalBusyTick();
  void HorzSplitterPaint(::TObject* sender);
  void VertSplitterPaint(::TObject* sender);
  void StatusSplitterPaint(::TObject* sender);
  // A navigation in this window or a view's link change: the navigation bar shows the link of the
  // application object's current view when that view's document is in this window
  // (GUIDocFormNavigator.cpp).
  void ShowCurrentViewAddress();
  // The taskbar mirror, only with Win7TaskbarProgress on (and, unless `always`, while no complex
  // operation runs).
  void MirrorProgressState(int state, bool always = false);
  void MirrorProgressValue();
  bool ComplexOperationRunning();
  // Panel 1 gives way to the progress panel (shown) or takes its place again.
  void ShowProgressPanel(bool show);
  TXPLabel* StatusPanel(int32_t index);
  TFormLayout* OwnFormLayout();
  // Panels-holder buttons and customisation.
  void ShowPanelsMenu(TPanelsHolderXPButton& button);
  void PanelsMenuItemClick(::TObject* sender);
  void ConnectToolbarList();

  // ---- Panel frames ----
  void FrameHidden(TPanelFrame* frame);
  // The frame of the view's frame layout; without one and showing, the view is added to the default
  // frame (a new frame layout gets its frame). Nil when there is none.
  TPanelFrame* FindOrCreateFrame(const std::string& viewName, bool showing);
  // Rebuilds every frame from the tools layout.
  void RecreateFrames();
  void FreeAllFrames();
  std::vector<TPanelFrame*> FFrames;
  TViewComponent* FFocusedPanel = nullptr;
  std::vector<IServerDocument*> FDocuments;  // not counted
  TToolsLayout* FToolsLayout = nullptr;
  std::vector<std::unique_ptr<TStatusBarRecord>> StatusBarStack;
  bool FCustomizing = false;
  int FBarUpdateCount = 0;
  bool FBulkDocumentClose = false;
  bool FClosedSomething = false;
  bool FBulkUpdateOpen = false;  // the binder-view update begun at the first removal of a bulk close
  uint32_t FLastUpdateActions = 0;
  std::unique_ptr<gui::TTimer> FPortalBusyTimer;
  std::string FLastWindowKind = "DefaultEditor";
  std::string FLastProjectKind;
  bool FNeedToUpdateButtons = false;
  xpbars::TxpBarManager* FxpBarManager = nullptr;
  bool FIgnoreActivated = false;
  bool FFirstActionsUpdate = true;
  bool FConnectWithKorvan = false;
  std::string FLongOperationText_Panel2;
  bool FNeedRibbon = false;
  bool FRegisteredAsHandler = false;
  bool FDestroying = false;
  bool FUpdatingLayout = false;
  TRect FNormalRect;  // the restored bounds while maximised or full screen
  bool FHasNormalRect = false;
  int FActionUpdates = 0;
  bool FInQueryEndSession = false;
  xpbars::TxpZebMenu* FStartMenu = nullptr;
  HWND FLastHandle = nullptr;  // the handle registered for dropped files
  // Panels-holder buttons and customisation.
  TPanelsHolderXPButton* FPanelsButton = nullptr;  // the button whose menu is open
  TViewComponent* FFocusedView = nullptr;          // refocused when customisation ends
  std::vector<IDocumentWindow*> FHiddenForms;      // hidden while customising
  std::vector<gui::TControl*> FDisabledControls;   // disabled while customising
};

// The names of a CF_HDROP block (UTF-16 or Windows-1252 names by its header, as UTF-8), read no
// further than the block's size; an empty name ends the list.
std::vector<std::string> ReadDroppedFileNames(const uint8_t* data, size_t size);

// The installed window kind of a file's document kind (the content may be looked into); nil when
// no installed kind has that name.
TServerWindowKind* InstalledWindowKindOfFile(const std::string& fileName);

// The document window a bar manager serves (its owner form), nil when it serves none.
TDocumentForm* DocumentFormOfBarManager(xpbars::TxpBarManager* manager);

// What status panel 4 shows for a selected bar item: the description of the command behind its
// server action, or the idle text when it has no command action (or none is selected).
std::string SelectedItemStatusText(xpbars::TdxBarItemControl* control);

// The private messages of the document window (besides the instance messages of
// gui/InstanceReceiver.h).
inline constexpr uint32_t BarItemEditMessage = 0x040B;  // wParam: the Ctrl+clicked item link

// The bar-item edit handler: called with the window's bar manager and a live item link of it.
using TBarItemEditHandler = std::function<void(xpbars::TxpBarManager* manager, xpbars::TdxBarItemLink* link)>;
// Installs the handler (empty: none); answers the one installed before.
TBarItemEditHandler SetBarItemEditHandler(TBarItemEditHandler handler);
// Hands the closing window's floating panel frames to the other window (installed by the panel
// frames); answers the one installed before.
using TFloatingPanelHandOver = std::function<void(TDocumentForm& closing, IDocumentWindow& other)>;
TFloatingPanelHandOver SetFloatingPanelHandOver(TFloatingPanelHandOver handOver);
// How the window opens one document file (the application object's opening of a document file by
// default); answers the one installed before.
using TDocumentFileOpener = std::function<void(const std::string& path)>;
TDocumentFileOpener SetDocumentFileOpener(TDocumentFileOpener opener);

// Whether the design-data server manager has a signed-in session; managerPresent tells whether
// there is a manager at all (the design-data management library's by default). Answers the source
// installed before.
using TStartMenuSessionSource = std::function<bool(bool& managerPresent)>;
TStartMenuSessionSource SetStartMenuSessionSource(TStartMenuSessionSource source);
// Draws the start menu's thirteen large images into the list (made 32 x 32).
void FillStartMenuLargeImages(gui::TCustomImageList& images);
// Puts the window's application menu first in its main-menu bar (once).
void PlaceStartMenuFirst(TDocumentForm& form, xpbars::TxpBar* mainMenuBar);

// The program's one customisation dialog, made for the window that customises; it is shown
// modeless and calls the window's FinishCustomization when it closes. Without a factory no
// customisation starts. Answers the factory installed before.
using TCustomizeDialogFactory = std::function<gui::TCustomForm*(TDocumentForm& form)>;
TCustomizeDialogFactory SetCustomizeDialogFactory(TCustomizeDialogFactory factory);
// The open customisation dialog; nil when none is open.
gui::TCustomForm* CustomizeDialog();

// Installs the GUI manager's window factory: each call makes a TDocumentForm owned by the
// application object. A product whose UI feature "RequiresRibbon" is on gets the fatal start-up
// error instead, and the program ends with exit code 1 before any window shows.
void InstallDocumentFormFactory();
