// The panel frame.
#include "gui/panels/GUIPanel.h"

#include "common/RT_ClientServerInterface.h"
#include "gui/GUIManager.h"
#include "gui/layout/PanelFrameLayout.h"
#include "gui/panels/GUIViewComponent.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Winapi.h"
#include "xp/XPExtPanels.h"
#include "xp/controls/XPTabSet.h"
#include "xp/forms/FormServices.h"

using namespace gui;

namespace {
int gFrameNumber = 0;
}

TPanelFrame::TPanelFrame(TComponent* owner) : TAbstractPanelFrame(owner) {
  SetName("PanelFrame" + std::to_string(++gFrameNumber));
  SetBounds(0, 0, 369, 364);
  SetColor(clWindow);
  ExplorerFramePanel = new TXPExtPanel(this);
  ExplorerFramePanel->SetParent(this);
  ExplorerFramePanel->SetAlign(TAlign::alClient);
  ExplorerFramePanel->SetKind(epkSimple);
  ExplorerFramePanel->SetUseDefaultColor(false);
  ExplorerFramePanel->OnResize = [this](::TObject*) {
    if (FSectionNode) FSectionNode->SizeSections();
  };
  UnpinnedPanel = new TPanel(this);
  UnpinnedPanel->SetParent(this);
  UnpinnedPanel->SetBevelOuter(TPanelBevel::bvNone);
  UnpinnedPanel->SetAlign(TAlign::alClient);
  UnpinnedPanel->DoubleBuffered = true;
  UnpinnedPanel->ParentBackground = false;
  UnpinnedPanel->Hide();
}

TPanelFrame::~TPanelFrame() {
  FDestroying = true;
  FSectionNode.reset();
  FPendingNodes.clear();
}

void TPanelFrame::Initialize(TPanelFrameLayout* layout) {
  ++FSizeUpdateCount;
  FFrameLayout = layout;
  FSectionNode = std::make_unique<TSectionNode>(this, FCurrentDocument, nullptr, layout->TopSection.get(),
                                                ExplorerFramePanel);
  UpdateVisibility();
  FSectionNode->UpdateButtonsVisibility();
  --FSizeUpdateCount;
}

// ---- Visibility ---------------------------------------------------------------------------------

bool TPanelFrame::HasVisiblePanels() const {
  return FFrameLayout && FFrameLayout->TopSection->NumVisiblePanelLayouts(FCurrentDocument, PanelCurrentProject()) > 0;
}

bool TPanelFrame::WillBeVisible(IServerDocument* document, IZebProject* project) const {
  return FFrameLayout && FFrameLayout->NumVisiblePanelLayouts(document, project) > 0;
}

void TPanelFrame::ShowFrame() { Show(); }

void TPanelFrame::ShowPanel() {
  if (!Visible()) ShowFrame();
}

void TPanelFrame::UpdateVisibility() {
  if (HasVisiblePanels()) ShowFrame();
}

void TPanelFrame::CloseFrame() {
  if (!Visible() || HasVisiblePanels()) return;
  Hide();
  if (OnFrameHidden) OnFrameHidden(this, this);
}

void TPanelFrame::SynchronizeWithLayout() {
  if (HasVisiblePanels()) ShowPanel();
  else CloseFrame();
}

void TPanelFrame::SetCurrentDocument(IServerDocument* value, IServerDocument* activeDocument, TViewComponent* view) {
  ++FSizeUpdateCount;
  FCurrentDocument = value;
  if (FSectionNode) FSectionNode->SetCurrentDocument(value, activeDocument, view);
  SynchronizeWithLayout();
  --FSizeUpdateCount;
  if (FSectionNode) FSectionNode->UpdateButtonsVisibility();
}

TViewComponent* TPanelFrame::CurrentView() {
  if (!FSectionNode) return nullptr;
  if (TViewComponent* view = FSectionNode->CurrentView()) return view;
  TPanelFrameSection* first = FSectionNode->GetFirstSection();
  return first ? first->CurrentView() : nullptr;
}

void TPanelFrame::UpdateLook() {
  if (FSectionNode) FSectionNode->UpdateLook();
}

bool TPanelFrame::BarDocked() { return FFrameLayout && FFrameLayout->State != ePSFloating; }

// ---- Panels -------------------------------------------------------------------------------------

void TPanelFrame::ShowView(const std::string& viewName) {
  if (!FSectionNode) return;
  FSectionNode->ShowView(viewName);
  if (!Visible()) {
    ShowFrame();
    FSectionNode->UpdateButtonsVisibility();
  }
}

void TPanelFrame::HideView(const std::string& viewName) {
  ExplorerFramePanel->BeginUpdate();
  if (FSectionNode) FSectionNode->HideView(viewName);
  CloseFrame();
  ExplorerFramePanel->EndUpdate();
}

void TPanelFrame::ClosePage(TViewComponent* view) {
  if (!view) return;
  HideView(view->ViewName());
}

void TPanelFrame::CloseButtonClick() {
  if (!FSectionNode || !FFrameLayout) return;
  FSectionNode->RemoveAllPages();
  FFrameLayout->HideAll(FCurrentDocument, PanelCurrentProject());
  FSectionNode->Clear();
  CloseFrame();
}

void TPanelFrame::RemoveAllPages() {
  if (FSectionNode) FSectionNode->RemoveAllPages();
}

bool TPanelFrame::OwnsSection(const TSectionNode* node) const { return FSectionNode && FSectionNode->OwnsSection(node); }
bool TPanelFrame::IsTopSection(const TSectionNode* node) const { return node && node == FSectionNode.get(); }

TPanelFrameSection* TPanelFrame::GetSectionWithView(const std::string& viewName) {
  return FSectionNode ? FSectionNode->GetSectionWithView(viewName) : nullptr;
}

TPanelFrameSection* TPanelFrame::GetFirstSection() { return FSectionNode ? FSectionNode->GetFirstSection() : nullptr; }

bool TPanelFrame::IsPanelVisible(const std::string& viewName) {
  return FSectionNode && FSectionNode->IsPanelVisible(viewName);
}

void TPanelFrame::GetFullBounds(const std::string& viewName, int&, int& height) {
  TPanelFrameSection* section = GetSectionWithView(viewName);
  if (!section) return;
  height += section->pnlHeader->Height();
  if (section->PageTabs->Visible()) height += section->PageTabs->Height();
}

// ---- Menus --------------------------------------------------------------------------------------

TPanelMenu TPanelFrame::CloseMenu(TViewComponent* view) {
  TPanelMenu menu;
  if (!view) return menu;
  const bool allowed = PanelLayoutChangeAllowed();
  const std::string caption = view->Text();
  menu.Items.push_back({"Close '" + caption + "'", allowed, false, false, [this, view] { ClosePage(view); }, {}});
  if (view->IsDuplicate())
    menu.Items.push_back({"Remove '" + caption + "'", allowed, false, false,
                          [this, view] {
                            ClosePage(view);
                            if (ComPtr<IClientGUIManager> manager = GetGUIManager()) manager->RemoveViewComponent(view);
                          },
                          {}});
  if (FFrameLayout && FFrameLayout->GetPanelLayoutByName(view->ViewName())) {
    const bool docked = BarDocked();
    const TDockSite site = FFrameLayout->DockSite;
    const bool horizontalDock = docked && (site == eDSTop || site == eDSBottom);
    const bool verticalDock = docked && (site == eDSLeft || site == eDSRight);
    TPanelMenuItem allowDock{"Allow Dock", true, false, false, {}, {}};
    allowDock.Items.push_back({"Horizontally", !horizontalDock && allowed, true, view->CanDockHorizontal(),
                               [view] { view->SetCanDockHorizontal(!view->CanDockHorizontal()); }, {}});
    allowDock.Items.push_back({"Vertically", !verticalDock && allowed, true, view->CanDockVertical(),
                               [view] { view->SetCanDockVertical(!view->CanDockVertical()); }, {}});
    menu.Items.push_back(std::move(allowDock));
  }
  return menu;
}

TPanelMenu TPanelFrame::FrameMenu() {
  TPanelMenu menu;
  const bool allowed = PanelLayoutChangeAllowed() && !PanelLayoutLocked();
  menu.Items.push_back({"Close Frame", allowed, false, false, [this] { CloseButtonClick(); }, {}});
  if (CanUnpin() && FFrameLayout && FFrameLayout->DockSite != eDSNone)
    menu.Items.push_back({"Unpin", allowed, false, false, [this] { Unpin(CurrentView()); }, {}});
  return menu;
}

void TPanelFrame::ShowCloseMenu(TViewComponent* view, TPoint screenPoint) {
  ShowMenu(CloseMenu(view), screenPoint, nullptr);
}

void TPanelFrame::ShowFrameMenu(TPoint screenPoint) { ShowMenu(FrameMenu(), screenPoint, nullptr); }

void TPanelFrame::ShowMenu(const TPanelMenu&, TPoint, const TRect*) {
  // The frame's menus show through its bar's manager once the frame stands in a bar.
}

// ---- Deferred frees and messages ------------------------------------------------------------------

void TPanelFrame::FreeNodeLater(std::unique_ptr<TSectionNode> node) {
  if (!node || FDestroying) return;
  FPendingNodes.push_back(std::move(node));
  if (HandleAllocated()) PostMessage(Handle(), WM_FREE_SECTION_NODES, 0, 0);
}

bool TPanelFrame::RouteBoundKey(WORD key) {
  ComPtr<IClient> client = GetClient();
  ComPtr<IGUIManager> manager;
  if (!client || client->GetGUIManager(manager.Put()) != S_OK || !manager) return false;
  int32_t bound = 0;
  manager->IsKeyBound(key, gui::GetKeyState(VK_MENU) < 0 ? -1 : 0, gui::GetKeyState(VK_SHIFT) < 0 ? -1 : 0,
                      gui::GetKeyState(VK_CONTROL) < 0 ? -1 : 0, bound);
  return bound != 0 && DispatchShortcutToClient(key);
}

void TPanelFrame::WndProc(TMessage& msg) {
  switch (msg.Msg) {
    case WM_FREE_SECTION_NODES:
      // The message is only a signal; the nodes are the frame's own list.
      FPendingNodes.clear();
      return;
    case CN_KEYDOWN:
      if (RouteBoundKey(static_cast<WORD>(msg.WParam))) {
        msg.Result = 1;
        return;
      }
      break;
    case WM_MOUSEACTIVATE:
      TAbstractPanelFrame::WndProc(msg);
      if (!FUnpinned && FSectionNode && !FSectionNode->CurrentView())
        if (TPanelFrameSection* first = FSectionNode->GetFirstSection(); first && first->CanFocus()) first->SetFocus();
      return;
    default:
      break;
  }
  TAbstractPanelFrame::WndProc(msg);
}
