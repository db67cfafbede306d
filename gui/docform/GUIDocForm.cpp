// The document window: creation and destruction, the classic bar mode, binding to a tools layout,
// showing, activation, action updates, notifications, the tab change and the one-window close.
#include "gui/docform/GUIDocForm.h"
#include "gui/documents/BinderView.h"

#include <algorithm>

#include "base/RT_Exceptions.h"
#include "base/RT_Text.h"
#include "gui/commands/BarBuilder.h"
#include "gui/commands/PLBarItems.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBars.h"
#include "bars/manager/XPDockControls.h"
#include "gui/InternalClient.h"
#include "gui/commands/PLControls.h"
#include "catalog/ProductInfo.h"
#include "catalog/ServerRecords.h"
#include "common/RT_DocumentImages.h"
#include "platform/SafeCall.h"
#include "common/RT_TextBuffer.h"
#include "common/Rt_Locations.h"
#include "common/Rt_RuntimeUtils.h"
#include "common/rt_FileUtil.h"
#include "gui/ClientGUIManager.h"
#include "gui/documents/XPDocBar.h"
#include "gui/layout/GUIToolsLayout.h"
#include "gui/panels/GUIPanel.h"
#include "gui/panels/XPcxSplitter.h"
#include "platform/gui/DragDrop.h"
#include "platform/gui/Messages.h"
#include "platform/gui/OwnFrame.h"
#include "portal/PortalPreferences.h"
#include "preferences/SystemPreferences.h"
#include "vfs/navigation/NavigationFrame.h"
#include "xp/XPExtPanels.h"
#include "xp/XPLabels.h"
#include "xp/controls/XPButton.h"
#include "xp/forms/FormServices.h"
#include "xp/forms/FormWithHelp.h"
#include "xp/forms/ThemeForm.h"

using namespace gui;

namespace {

constexpr DWORD kActionUpdateInterval = 500;

// Whether the portal connection mode is "Connect"; a store that cannot be read counts as the
// default mode, "Connect".
bool ReadConnectWithKorvan() {
  try {
    return GetConnectWithKorvan() == eCWK_Connect;
  } catch (const std::exception&) {
    return true;
  }
}

// Runs the window's action update on each idle pass of the application.
class TDocumentFormIdle : public TApplicationEvents {
 public:
  TDocumentFormIdle(TDocumentForm* form) : TApplicationEvents(form) {
    OnIdle = [form](::TObject*, bool&) { form->UpdateActionsCore(); };
  }
};

}  // namespace

// ---- Creation ----------------------------------------------------------------------------------------

TDocumentForm::TDocumentForm(TComponent* owner) : TTaskBarForm(owner) {
  // The window's design: 787 x 733 client, button face, maximised, no scroll bars.
  SetClientWidth(787);
  SetClientHeight(733);
  SetColor(clBtnFace);
  WindowState = TWindowState::wsMaximized;
  OnCloseQuery = [this](::TObject* sender, bool& canClose) { FormCloseQuery(sender, canClose); };
  OnClose = [this](::TObject* sender, TCloseAction& action) { FormClose(sender, action); };
  // 1. The bars, and the classic start menu the bar builder places first in the main menu.
  CreateBars();
  CreateStartMenu();
  // 2. The own painted frame when the look asks for it.
  ApplyXPFormTheme(this);
  // 3. Lists, counters and flags start empty (members).
  // The splitters between the dock sites and the document area.
  LeftSplitter = new TXPcxSplitter(this);
  TopSplitter = new TXPcxSplitter(this);
  RightSplitter = new TXPcxSplitter(this);
  BottomSplitter = new TXPcxSplitter(this);
  const std::pair<TXPcxSplitter*, TcxSplitterAlign> sides[] = {
      {LeftSplitter, salLeft}, {TopSplitter, salTop}, {RightSplitter, salRight}, {BottomSplitter, salBottom}};
  for (auto [splitter, side] : sides) {
    splitter->SetParent(this);
    splitter->SetVisible(false);
    splitter->SetAlignSplitter(side);
    if (side == salTop || side == salBottom) {
      splitter->SetHeight(3);
      splitter->OnPaint = [this](::TObject* sender) { HorzSplitterPaint(sender); };
    } else {
      splitter->SetWidth(3);
      splitter->OnPaint = [this](::TObject* sender) { VertSplitterPaint(sender); };
    }
  }
  // 4. Bound to the dock sites.
  if (xpbars::TdxBars* bars = FxpBarManager->Bars()) {
    LeftSplitter->SetControl(bars->GetDockControl(dsLeft));
    RightSplitter->SetControl(bars->GetDockControl(dsRight));
    TopSplitter->SetControl(bars->GetDockControl(dsTop));
    BottomSplitter->SetControl(bars->GetDockControl(dsBottom));
  }
  // 5. The selected item's command description in status panel 4.
  FxpBarManager->OnSelectedItemChanged = [this](::TObject*, xpbars::TdxBarItemControl* control) {
    SetStatusBarTextCore(4, SelectedItemStatusText(control));
  };
  // 6. The menu font, then the client's user-interface font.
  FxpBarManager->Font().Assign(&Screen->MenuFont());
  AssignClientFont(&FxpBarManager->Font());
  // 7. The status bars.
  CreateStatusBars();
  SetUpStatusBars();
  // 8. The portal-busy indicator's timer.
  FPortalBusyTimer = std::make_unique<TTimer>(nullptr);
  FPortalBusyTimer->SetInterval(100);
  FPortalBusyTimer->SetOnTimer([this](::TObject*) { PortalBusyTick(); });
  FPortalBusyTimer->SetEnabled(true);
  // 9. The portal connection mode.
  FConnectWithKorvan = ReadConnectWithKorvan();
  new TDocumentFormIdle(this);
  FormCreate();
}

void TDocumentForm::CreateBars() {
  FNeedRibbon = false;  // classic mode only: the factory refuses products that need the ribbon
  FxpBarManager = new xpbars::TxpBarManager(this);
  FxpBarManager->SetScaled(true);
  TFont& font = FxpBarManager->Font();
  font.SetName("Microsoft Sans Serif");
  font.SetHeight(-11);
  font.SetCharset(0);
  font.SetColor(clWindowText);
  FxpBarManager->SetUseSystemFont(false);
  FxpBarManager->SetUseShadow(true);
  FxpBarManager->IgnoreActiveChanging = false;
  FxpBarManager->OnBarDockingStyleChange = [this](xpbars::TxpBarManager*, xpbars::TxpBar*) {
    if (FBarUpdateCount == 0) PlaceSplitters();
  };
  FxpBarManager->OnBarVisibleChange = [this](xpbars::TxpBarManager*, xpbars::TxpBar* bar) { BarVisibleChanged(bar); };
  // The toolbar list and the customise request (GUIDocFormCustomize.cpp).
  ConnectToolbarList();
  plbars::RegisterPLBarItems();
}

void TDocumentForm::FormCreate() {
  // 1. The background panel, and the bar manager leading back to its window.
  WorkspacePanel = new TXPExtPanel(this);
  WorkspacePanel->SetVisible(false);
  WorkspacePanel->SetAlign(TAlign::alNone);
  WorkspacePanel->SetParent(this);
  WorkspacePanel->OnClick = [](::TObject*) { gui::SetFocus(nullptr); };
  MainApplicationButton = new TXPLabel(this);
  MainApplicationButton->SetCaption("File");
  MainApplicationButton->SetVisible(false);
  BinderViewPopup = new TPopupMenu(this);
  HiddenDocsPopup = new TPopupMenu(this);
  // 2. The binder view: the document area once a document is open.
  BinderView = new TBinderView(this);
  BinderView->SetVisible(false);
  BinderView->SetAlign(TAlign::alNone);
  BinderView->SetParent(this);
  BinderView->OnTabChanged = [this](::TObject*) { TabChanged(); };
  BinderView->OnUpdateBackground = [this] { SetBackgroundPanelVisibility(); };
  BinderView->OnSetNavigationFrame = [this](IServerDocument* document, TWinControl* parent) {
    SetNavigationFrame(document, parent);
  };
  BinderView->DropdownMenu = HiddenDocsPopup;
  HiddenDocsPopup->SetImages(GetMainImageList());
  HiddenDocsPopup->OnPopup = [this](::TObject*) { BinderView->FillHiddenDocumentsMenu(HiddenDocsPopup->Items()); };
  BinderView->TabPopupMenu = BinderViewPopup;
  if (TGUIDocBarControl* bar = BinderView->TopNode()->DocBarControl) {
    // The first group's bar was made with the binder view, before it had the menus.
    bar->FBtnPopupMenu = BinderViewPopup;
    bar->PopupMenu = BinderViewPopup;
    bar->DropdownMenu = HiddenDocsPopup;
  }
  // The document-tab menu, and document-bar buttons dragged onto the window.
  CreateTabMenu();
  BinderView->OnGetDragTarget = [this](::TObject* sender, TControl*& target) { DocFormGetDragTarget(sender, target); };
  OnDragOver = [this](::TObject* sender, ::TObject* source, int x, int y, TDragState state, bool& accept) {
    DocFormDragOver(sender, source, x, y, state, accept);
  };
  OnDragDrop = [this](::TObject* sender, ::TObject* source, int x, int y) { DocFormDragDrop(sender, source, x, y); };
  BinderView->OnDocumentLeaves = [this](IServerDocument* document) { DoRemoveDocument(document); };
  BinderView->OnDocumentArrives = [this](IServerDocument* document) {
    DoAddDocument(document);
    std::string kind;
    if (document && FToolsLayout && Succeeded(document->GetKind(kind)))
      CurrentWorkspaceLayout().MakeLayoutHandle(FToolsLayout, kind);
  };
  BinderView->OnButtonMiddleClick = [this](TXPDocBarButton* button) {
    if (GetSystemPreferences().MiddleClickClosesDocumentTab) CloseDocumentsFromDocBar(button);
  };
  BinderView->OnFilesDropped = [this](gui::IDataObject* data) { OpenFilesFromOleDragDrop(data); };
  BinderView->OnNewWindowForViews = [this](const std::vector<TViewComponent*>& views, TPoint screen) {
    return NewWindowForViews(views, screen);
  };
  BinderView->UpdateSpacers([this](bool& left, bool& top, bool& right, bool& bottom) {
    DockedFramesExist(left, top, right, bottom);
  });
  // 3. Shadows from the preferences; the command images of the server actions.
  FxpBarManager->SetUseShadow(GetSystemPreferences().UseShadow);
  FxpBarManager->SetImages(&ClientImageList());
  // 4. A resize of a dock site moves its splitter and re-arranges the document area.
  if (xpbars::TdxBars* bars = FxpBarManager->Bars())
    for (TxpBarDockingStyle side : {dsLeft, dsTop, dsRight, dsBottom})
      if (xpbars::TdxDockControl* dock = bars->GetDockControl(side))
        dock->OnResize = [this](::TObject*) { PlaceSplitters(); };
  // 5. The navigation bar.
  NavigationFrame = new TfrmNavigation(this);
  NavigationFrame->SetParent(this);
  NavigationFrame->SetAlign(TAlign::alTop);
  NavigationFrame->SetColor(GetLightFaceColor());
  NavigationFrame->SetVisible(false);
  // 6. Splitters and the background panel.
  PlaceSplitters();
  SetBackgroundPanelVisibility();
  // 7. The spinner picture, when the installation has one.
  const std::string spinner = IncludeTrailingPathDelimiter(SpecialFolder_KorvanSystem()) + "Spinner.gif";
  if (FileExists(spinner)) {
    try {
      Image_PortalBusy->Picture().LoadFromFile(spinner);
    } catch (const std::exception&) {
      // A picture the layer cannot read leaves the spinner without one: it never shows.
    }
  }
  // 8. Notifications.
  if (ComPtr<IClient> client = GetClient())
    FRegisteredAsHandler = Succeeded(client->RegisterNotificationHandler(this));
}

TDocumentForm::~TDocumentForm() {
  FDestroying = true;
  if (FRegisteredAsHandler)
    if (ComPtr<IClient> client = GetClient()) client->UnregisterNotificationHandler(this);
  FPortalBusyTimer.reset();
  FreeAllFrames();
  StatusBarStack.clear();
  FDocuments.clear();
  if (FToolsLayout) {
    FToolsLayout->FormLayout.IsOpen = false;
    FToolsLayout->FormLayout.TopDocumentNode = std::make_unique<TFractalOpenDocsLayout>();
  }
  if (ComPtr<IClientGUIManager> manager = GetGUIManager()) manager->RemoveDocumentForm(this);
  // The bar manager goes before the window's other components: its bar windows sit in dock sites
  // that those components parent, which would take the windows with them first.
  delete std::exchange(FxpBarManager, nullptr);
}

HRESULT TDocumentForm::QueryInterface(const GUID& iid, void** obj) {
  if (!obj) return E_POINTER;
  if (iid == INotificationHandler::IID) {
    *obj = static_cast<INotificationHandler*>(this);
    return S_OK;
  }
  if (iid == IBackForwardNavigator::IID) {
    *obj = static_cast<IBackForwardNavigator*>(this);
    return S_OK;
  }
  return TTaskBarForm::QueryInterface(iid, obj);
}

// ---- Binding to a layout and showing ----------------------------------------------------------------

void TDocumentForm::Initialize(TToolsLayout* layout, bool canOpenDocuments, bool recreateFrames) {
  FToolsLayout = layout;
  // The documents the layout recorded, and the one it names as active.
  RestoreLayoutDocuments(canOpenDocuments);
  SetWindowStyleForFullScreen();
  if (recreateFrames) {
    RecreateFrames();
    BinderView->UpdateSpacers([this](bool& left, bool& top, bool& right, bool& bottom) {
      DockedFramesExist(left, top, right, bottom);
    });
  }
  UpdateBars();
  PlaceSplitters();
  UpdateHideBinderViewTabs();
  SetStatusBarVisibleCore(true, GetSystemPreferences().StatusBarVisible);
  SetStatusBarVisibleCore(false, GetSystemPreferences().CommandStatusBarVisible);
}

void TDocumentForm::UpdateFromLayout(TToolsLayout* layout) {
  FToolsLayout = layout;
  ApplyPlacement();
  // The frames are built again from the layout inside a bar and a bar-manager update.
  BeginBarUpdate();
  FxpBarManager->BeginUpdate();
  try {
    RecreateFrames();
    RefreshFramesForCurrentDocument();
  } catch (...) {
    FxpBarManager->EndUpdate();
    EndBarUpdate();
    throw;
  }
  FxpBarManager->EndUpdate();
  EndBarUpdate();
  SetWindowStyleForFullScreen();
  PlaceSplitters();
}

void TDocumentForm::UpdateLayout() {
  for (TPanelFrame* frame : FFrames) frame->UpdateLayout();
  StoreBarPositions();
  UpdateFormLayout(nullptr);
}

void TDocumentForm::Show() {
  TTaskBarForm::Show();
}

void TDocumentForm::DoShow() {
  TTaskBarForm::DoShow();
  if (HandleAllocated() && FLastHandle != Handle()) {
    DragAcceptFiles(Handle(), true);
    FLastHandle = Handle();
  }
  SetStatusBarToDefault();
  UpdateCaption();
  ApplyPlacement();
  SetWindowStyleForFullScreen();
  ArrangeIndicators();
  ArrangeDocumentArea();
}

void TDocumentForm::SetVisible(bool value) {
  TTaskBarForm::SetVisible(value);
  if (!value || !HandleAllocated() || WindowState != TWindowState::wsMaximized || IsZoomed(Handle())) return;
  FIgnoreActivated = true;
  SendMessage(Handle(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  FIgnoreActivated = false;
  // The client area may have changed with the frame while the window's size stayed.
  Realign();
  ArrangeIndicators();
  ArrangeDocumentArea();
}

void TDocumentForm::SetFocus() {
  TTaskBarForm::SetFocus();
}

void TDocumentForm::Close() {
  FPortalBusyTimer.reset();
  FDocuments.clear();
  HideFloatingPanels();
  FToolsLayout = nullptr;
  TControl::Hide();
}

TServerWindowKind* TDocumentForm::CurrentWindowKind() {
  // Without a current document the kind is "DefaultEditor".
  return InstalledServers().GetState_WindowKind_ByName("DefaultEditor");
}

IZebProject* TDocumentForm::CurrentProject() {
  ComPtr<IZebProject> project;
  if (ComPtr<IClientGUIManager> manager = GetGUIManager()) manager->GetCurrentProject(project.Put());
  // The workspace keeps the project alive while it is focused; the window holds no reference.
  return project.Get();
}

void TDocumentForm::SetNavigationFrame(IServerDocument* document, TWinControl* parent) {
  const TSystemPreferences& preferences = GetSystemPreferences();
  bool show = parent && preferences.BuiltInNavigationBar;
  if (parent && !show && preferences.AlwaysShowNavBarInTasks && document) {
    std::string kind;
    if (Succeeded(document->GetKind(kind))) show = SameText(kind, "PickATask");
  }
  if (show) {
    NavigationFrame->SetParent(parent);
    NavigationFrame->SetVisible(true);
  } else {
    NavigationFrame->SetVisible(false);
    NavigationFrame->SetParent(nullptr);
  }
}

void TDocumentForm::SetUseShadow(bool on) { FxpBarManager->SetUseShadow(on); }

// ---- Activation, actions and notifications ----------------------------------------------------------

void TDocumentForm::Dispatch(TMessage& msg) {
  if (HandleWindowMessage(msg)) return;
  TTaskBarForm::Dispatch(msg);
  if (msg.Msg == WM_ACTIVATE) {
    const bool active = LOWORD(msg.WParam) != WA_INACTIVE;
    if (active && !IsClientDestroying())
      if (ComPtr<IClientGUIManager> manager = GetGUIManager()) manager->SetCurrentDocumentForm(this);
    if (!FBulkDocumentClose) Activated(active, reinterpret_cast<HWND>(msg.LParam));
  }
}

void TDocumentForm::BroadcastFormNotification(int32_t code) {
  ComPtr<IClient> client = GetClient();
  if (!client || !HandleAllocated()) return;
  ComPtr<TDocumentFormNotification> notification(NewInstance<TDocumentFormNotification>(code, Handle()));
  client->BroadcastNotification(notification->AsNotification());
}

void TDocumentForm::Activated(bool active, HWND other) {
  if (FIgnoreActivated || FDestroying || FCustomizing) return;
  const bool self = (HandleAllocated() && other == Handle()) || IsDockedFrameWindow(other);
  if (active) {
    if (self) return;
    // The window holds no views yet: nothing to refocus, no current document to announce.
    BroadcastFormNotification(0);
  } else if (!self) {
    BroadcastFormNotification(1);
  }
}

void TDocumentForm::UpdateActionsCore() {
  const DWORD now = GetTickCount();
  const bool due = FFirstActionsUpdate || now < FLastUpdateActions || now - FLastUpdateActions >= kActionUpdateInterval;
  if ((Active() || FFirstActionsUpdate) && due) {
    FLastUpdateActions = now;
    FFirstActionsUpdate = false;
    ++FActionUpdates;
    FxpBarManager->InitiateAction();
  }
  // Always afterwards: the panels-holder buttons asked for are rebuilt.
  if (FNeedToUpdateButtons) {
    FNeedToUpdateButtons = false;
    UpdatePanelButtonsList();
  }
}

HRESULT TDocumentForm::HandleNotification(INotification* notification) {
  return SafeCall([&] {
    if (!notification) return;
    int32_t code = -1;
    if (ComPtr<IViewNotification> view = ComPtr<INotification>(notification).As<IViewNotification>()) {
      view->GetCode(code);
      if (code == 9) {
        if (ComPtr<IClientGUIManager> manager = GetGUIManager()) manager->UpdatePanelButtonsLists();
      } else if (code == 8) {
        UpdateCaption();
      }
    }
    if (ComPtr<IKorvanPortalNotification> portal = ComPtr<INotification>(notification).As<IKorvanPortalNotification>()) {
      portal->GetCode(code);
      if (code == 10) FConnectWithKorvan = ReadConnectWithKorvan();
      if (code == 0 || code == 1 || code == 2 || code == 10) UpdateCaption();
    }
    bool showAddress = false;
    if (ComPtr<IEventNavigated> event = ComPtr<INotification>(notification).As<IEventNavigated>()) {
      HWND window = nullptr;
      event->GetCode(code);
      event->GetWnd(window);
      showAddress = code == 0 && window && (window == Handle() || IsChild(Handle(), window));
    }
    if (ComPtr<IDocumentNotification> document = ComPtr<INotification>(notification).As<IDocumentNotification>()) {
      document->GetCode(code);
      showAddress = showAddress || code == 3;
    }
    if (showAddress) ShowCurrentViewAddress();
    if (ComPtr<ISystemNotification> system = ComPtr<INotification>(notification).As<ISystemNotification>()) {
      system->GetCode(code);
      if (code == 22) {
        int32_t locked = 0;
        if (ComPtr<IClient> client = GetClient()) client->IsPreferenceSetLoaded("WorkspaceManager", "DesktopLayout", locked);
        // The splitters stop while the panel layout is locked; the frames refresh (their section
        // buttons follow the lock).
        for (TXPcxSplitter* splitter : {LeftSplitter, TopSplitter, RightSplitter, BottomSplitter})
          splitter->SetEnabled(locked == 0);
        RefreshFramesForCurrentDocument();
      } else if (code == 24 || code == 25) {
        UpdateCaption();
      }
    }
  });
}

void TDocumentForm::TabChanged() {
  if (FBulkDocumentClose) return;
  // Another window kind: the old kind's bar positions go into its layouts, then its bars follow.
  TServerWindowKind* kind = CurrentWindowKind();
  const std::string kindName = kind ? kind->Name : "";
  if (kindName != FLastWindowKind) {
    if (FxpBarManager && FToolsLayout) plbars::StoreBarPositionsInLayout(FxpBarManager, FToolsLayout, FLastWindowKind);
    FLastWindowKind = kindName;
    UpdateAllBars(true, true);
  } else {
    RefreshFramesForCurrentDocument();
  }
  UpdateCaption();
  PlaceSplitters();
  // No document is current: panels 1 to 3 are cleared.
  for (int32_t i = 1; i <= 3; ++i) SetStatusBarTextCore(i, "");
}

// ---- Module functions -------------------------------------------------------------------------------

TDocumentForm* DocumentFormOfBarManager(xpbars::TxpBarManager* manager) {
  return manager ? dynamic_cast<TDocumentForm*>(manager->MainForm()) : nullptr;
}

void InstallDocumentFormFactory() {
  SetDocumentWindowFactory([]() -> IDocumentWindow* {
    if (ProductSupportsUIFeature("RequiresRibbon", false)) {
      ShowErrorBox("Fatal error: This product requires the ribbon, which this version does not provide! "
                   "Application will now terminate.");
      TerminateCurrentProcess(1);
    }
    return new TDocumentForm(Application);
  });
}
