// The panel frame.
#include "gui/panels/GUIPanel.h"

#include <algorithm>

#include "base/RT_ScopedCounter.h"
#include "base/RT_Text.h"
#include "common/RT_ClientServerInterface.h"
#include "gui/commands/GUIPanelControls.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPDockControls.h"
#include "gui/ClientGUIManager.h"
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
// Runs one frame of panels: builds the tree of sections inside ExplorerFramePanel, passes view
// requests on to it and decides whether the frame itself shows. The constructor makes only the
// controls; the tree exists from Initialize until the destructor, which is why the methods test
// FSectionNode. Visibility follows the layout: ShowFrame and CloseFrame are reached by asking how
// many panels it counts as visible for the current document and project, so a change goes to the
// tree or layout first and to the frame after it. While FSizeUpdateCount is above zero, resizes
// are not written back to the layout.
int gFrameNumber = 0;
}

TPanelFrame::TPanelFrame(TComponent* owner) : TAbstractPanelFrame(owner) {
  // The counter is raised before use and never lowered, so the first frame is PanelFrame1 and a
  // freed frame's number is not handed out again.
  SetName("PanelFrame" + std::to_string(++gFrameNumber));
  SetBounds(0, 0, 369, 364);
  SetColor(clWindow);
  ExplorerFramePanel = new TXPExtPanel(this);
  ExplorerFramePanel->SetParent(this);
  ExplorerFramePanel->SetAlign(TAlign::alClient);
  ExplorerFramePanel->SetKind(epkSimple);
  ExplorerFramePanel->SetUseDefaultColor(false);
  // The client background shows the panel background colours (between sections, behind splitters).
  TColor begin = clBtnFace, end = clBtnFace;
  // Both colours start as clBtnFace in case the call leaves them alone; only the first is used
  // here.
  GetPanelGradientColors(begin, end);
  ExplorerFramePanel->SetColor(begin);
  ExplorerFramePanel->SetTransparent(false);
  // Resizes can arrive before Initialize has built the tree, hence the test.
  ExplorerFramePanel->OnResize = [this](::TObject*) {
    if (FSectionNode) FSectionNode->SizeSections();
  };
  // Shares the client area with ExplorerFramePanel and starts hidden because a new frame is
  // pinned.
  UnpinnedPanel = new TPanel(this);
  UnpinnedPanel->SetParent(this);
  UnpinnedPanel->SetBevelOuter(TPanelBevel::bvNone);
  UnpinnedPanel->SetAlign(TAlign::alClient);
  UnpinnedPanel->DoubleBuffered = true;
  UnpinnedPanel->ParentBackground = false;
  UnpinnedPanel->Hide();
  // A press on the empty part of the strip drags the whole tree.
  UnpinnedPanel->OnMouseDown = [this](::TObject*, TMouseButton, TShiftState, int, int) {
    // Passing mbLeft selects the drag branch whatever button was pressed; the empty point is not
    // read there.
    DragPanelMouseDown(TMouseButton::mbLeft, {});
  };
  // An unpinned frame is only as thick as its strip, and that size must not replace the docked
  // one.
  OnResize = [this](::TObject*) {
    if (!FUnpinned) StoreSizesInLayout();
  };
}

TPanelFrame::~TPanelFrame() {
  // Set first, so that a node handed to FreeNodeLater during the teardown is freed at once and not
  // queued.
  FDestroying = true;
  if (FClosePopupTimerID)
    if (ComPtr<IClient> client = GetClient()) {
      // The frame is the timer's handler and its AddRef keeps nothing alive, so a handler left
      // registered would be called on a freed object.
      ComPtr<ITimerManager> timers;
      if (client->GetTimerManager(timers.Put()) == S_OK && timers) timers->RemoveHandler(FClosePopupTimerID);
    }
  FPopupToClose = nullptr;
  if (FDockControl) {
    // These callbacks capture the frame, and the dock control can outlive it.
    FDockControl->OnSizeChanging = nullptr;
    FDockControl->OnDestroy = nullptr;
  }
  // A manager that is going frees its bars (and the frame with the bar's window) itself.
  if (FBarManager && FBarManager->IsDestroying()) FBar = nullptr;
  // Undoes the FreeNotification made in SetBar.
  if (FBarManager) FBarManager->RemoveFreeNotification(this);
  if (FBar) {
    // The bar's window first (it hosts the frame), then the bar.
    FBar->SetInPlaceControl(nullptr);
    // The bar's callbacks capture the frame too; they are cleared before the delete so that it
    // cannot call back into a half-destroyed frame.
    FBar->OnDockingStyleChanged = nullptr;
    FBar->OnGetTrackSize = nullptr;
    FBar->OnClose = nullptr;
    if (Parent() && FBar->GetControl() && Parent() == FBar->GetControl()) SetParent(nullptr);
    delete FBar;
    FBar = nullptr;
  }
  while (!FUnpinnedButtons.empty()) FUnpinnedButtons.pop_back();
  // The popup buttons are gone by now: a popup can have the tree on loan, so it has to give it
  // back before the tree is freed.
  FSectionNode.reset();
  FPendingNodes.clear();
}

// The layout must not be null. It is stored before CreateBar, which does nothing without it, and
// the tree is built before UpdateVisibility shows the frame. The counter stays raised throughout,
// so sizes passed through while building do not overwrite the saved ones.
void TPanelFrame::Initialize(xpbars::TxpBarManager* manager, TPanelFrameLayout* layout) {
  const TScopedCounter sizing(FSizeUpdateCount);
  FFrameLayout = layout;
  CreateBar(manager);
  FSectionNode = std::make_unique<TSectionNode>(this, FCurrentDocument, nullptr, layout->TopSection.get(),
                                                ExplorerFramePanel);
  UpdateVisibility();
  FSectionNode->UpdateButtonsVisibility();
}

// ---- Visibility ---------------------------------------------------------------------------------

bool TPanelFrame::HasVisiblePanels() const {
  return FFrameLayout && FFrameLayout->TopSection->NumVisiblePanelLayouts(FCurrentDocument, PanelCurrentProject()) > 0;
}

// Answers for the document and project passed in, not for the current ones, and changes nothing.
bool TPanelFrame::WillBeVisible(IServerDocument* document, IZebProject* project) const {
  return FFrameLayout && FFrameLayout->NumVisiblePanelLayouts(document, project) > 0;
}

void TPanelFrame::ShowFrame() {
  // The layout's state and sizes are applied before the bar appears.
  UpdateFromLayout();
  SetBarVisible(true);
  // Without a bar, SetBarVisible has already shown the frame itself.
  if (!FBar) return;
  Show();
  // A window made just now takes the frame in.
  if (xpbars::TxpBarControl* control = FBar->BarControl(); control && Parent() != control) control->FitToDockingStyle();
}

// A frame already showing is left alone, so its sizes are not taken from the layout again.
void TPanelFrame::ShowPanel() {
  if (!BarVisible()) ShowFrame();
}

// Only ever shows; hiding goes through CloseFrame.
void TPanelFrame::UpdateVisibility() {
  if (HasVisiblePanels()) ShowFrame();
}

// Refuses while the layout still counts a visible panel, so callers hide panels first and can then
// call this without checking. A frame already hidden fires no event.
void TPanelFrame::CloseFrame() {
  if (!BarVisible() || HasVisiblePanels()) return;
  // Has to come before the hiding, because StoreSizesInLayout writes nothing for a hidden bar.
  UpdateLayout();
  SetBarVisible(false);
  if (OnFrameHidden) OnFrameHidden(this, this);
}

void TPanelFrame::SynchronizeWithLayout() {
  if (FUnpinned) RebuildPopupButtons();
  // Both branches test the present state first, so for a pinned frame a repeated call changes
  // nothing.
  if (HasVisiblePanels()) ShowPanel();
  else CloseFrame();
}

void TPanelFrame::SetCurrentDocument(IServerDocument* value, IServerDocument* activeDocument, TViewComponent* view) {
  RunWithCounterRaised(FSizeUpdateCount, [&] {
    // Set before the tree is told, since sections read it through TreeCurrentDocument and the
    // visibility count uses it as well.
    FCurrentDocument = value;
    if (FSectionNode) FSectionNode->SetCurrentDocument(value, activeDocument, view);
    SynchronizeWithLayout();
  });
  if (FSectionNode) FSectionNode->UpdateButtonsVisibility();
}

// Prefers the tree's current view and falls back to the first section's. The result can still be
// null, for instance before Initialize.
TViewComponent* TPanelFrame::CurrentView() {
  if (!FSectionNode) return nullptr;
  if (TViewComponent* view = FSectionNode->CurrentView()) return view;
  TPanelFrameSection* first = FSectionNode->GetFirstSection();
  return first ? first->CurrentView() : nullptr;
}

void TPanelFrame::UpdateLook() {
  if (FSectionNode) FSectionNode->UpdateLook();
}


// ---- Panels -------------------------------------------------------------------------------------

void TPanelFrame::ShowView(const std::string& viewName) {
  if (!FSectionNode) return;
  FSectionNode->ShowView(viewName);
  if (!BarVisible()) {
    ShowFrame();
    FSectionNode->UpdateButtonsVisibility();
  }
  if (FUnpinned) {
    // The view just shown may have no button yet, so the strip is rebuilt before it is searched.
    RebuildPopupButtons();
    for (auto& button : FUnpinnedButtons)
      if (const std::vector<TViewComponent*> views = button->Views();
          std::any_of(views.begin(), views.end(), [&](TViewComponent* v) { return v && SameText(v->ViewName(), viewName); })) {
        button->ShowPopup(false);
        button->FocusPopup();
        break;
      }
  }
}

void TPanelFrame::HideView(const std::string& viewName) {
  ExplorerFramePanel->BeginUpdate();
  if (FSectionNode) FSectionNode->HideView(viewName);
  // Called without a test because CloseFrame itself keeps the frame open while other panels are
  // visible.
  CloseFrame();
  if (FUnpinned) RebuildPopupButtons();
  ExplorerFramePanel->EndUpdate();
}

void TPanelFrame::ClosePage(TViewComponent* view) {
  if (!view) return;
  // A popup is closed only if this is its sole view; with three views on the button it stays open
  // for the other two.
  if (FUnpinned)
    for (auto& button : FUnpinnedButtons)
      if (button->Contains(view) && button->Views().size() == 1) button->HidePopup();
  HideView(view->ViewName());
}

void TPanelFrame::CloseButtonClick() {
  if (!FSectionNode || !FFrameLayout) return;
  FSectionNode->RemoveAllPages();
  // CloseFrame returns early while the layout counts a visible panel, so the layout is hidden
  // before it is called.
  FFrameLayout->HideAll(FCurrentDocument, PanelCurrentProject());
  FSectionNode->Clear();
  CloseFrame();
}

void TPanelFrame::RemoveAllPages() {
  if (FSectionNode) FSectionNode->RemoveAllPages();
}

void TPanelFrame::Finalize() {
  RemoveAllPages();
  // The tree may be sitting in a popup's panel; this brings it back under the frame.
  if (FSectionNode) FSectionNode->SetParentPanel(ExplorerFramePanel);
}

void TPanelFrame::BeginUpdate() { ExplorerFramePanel->BeginUpdate(); }
void TPanelFrame::EndUpdate() { ExplorerFramePanel->EndUpdate(); }

// The point matters only to the right button, which opens the frame menu there. A left press
// starts a drag if there is a tree and a drag starter and the layout is neither locked nor closed
// to changes; otherwise it does nothing.
void TPanelFrame::DragPanelMouseDown(TMouseButton button, TPoint screenPoint) {
  if (button == TMouseButton::mbLeft) {
    if (FSectionNode && PanelDragStarter() && !PanelLayoutLocked() && PanelLayoutChangeAllowed())
      PanelDragStarter()(FSectionNode.get(), false, this);
  } else if (button == TMouseButton::mbRight) {
    ShowFrameMenu(screenPoint);
  }
}

bool TPanelFrame::OwnsSection(const TSectionNode* node) const { return FSectionNode && FSectionNode->OwnsSection(node); }
// Without the null test, a null node would count as the top section of a frame that has no tree.
bool TPanelFrame::IsTopSection(const TSectionNode* node) const { return node && node == FSectionNode.get(); }

TPanelFrameSection* TPanelFrame::GetSectionWithView(const std::string& viewName) {
  return FSectionNode ? FSectionNode->GetSectionWithView(viewName) : nullptr;
}

TPanelFrameSection* TPanelFrame::GetFirstSection() { return FSectionNode ? FSectionNode->GetFirstSection() : nullptr; }

// Pinned, the tree answers. Unpinned, a view counts as visible only while its button's popup is
// open; a button in the strip is not enough.
bool TPanelFrame::IsPanelVisible(const std::string& viewName) {
  if (!FUnpinned) return FSectionNode && FSectionNode->IsPanelVisible(viewName);
  for (auto& button : FUnpinnedButtons) {
    if (!button->PopupVisible()) continue;
    for (TViewComponent* view : button->Views())
      if (view && SameText(view->ViewName(), viewName)) return true;
  }
  return false;
}

void TPanelFrame::PanelListClick(TPanelLayout* panel) {
  if (!panel) return;
  // Only a panel the layout has hidden is taken out of the other windows; one already visible is
  // just shown again.
  if (!panel->Visible)
    if (ComPtr<IClientGUIManager> manager = GetGUIManager()) manager->HidePanelInOtherForms(panel->ViewName);
  ShowView(panel->ViewName);
}

void TPanelFrame::GetFullBounds(const std::string& viewName, int&, int& height) {
  TPanelFrameSection* section = GetSectionWithView(viewName);
  if (!section) return;
  // Added to what the caller passed in: a height of 200 with a 20 pixel header and a 22 pixel tab
  // strip becomes 242, or 220 without tabs. The width is left as it is, and an unknown view
  // changes nothing.
  height += section->pnlHeader->Height();
  if (section->PageTabs->Visible()) height += section->PageTabs->Height();
}

// ---- Menus --------------------------------------------------------------------------------------

TPanelMenu TPanelFrame::CloseMenu(TViewComponent* view) {
  TPanelMenu menu;
  if (!view) return menu;
  const bool allowed = PanelLayoutChangeAllowed();
  const std::string caption = view->Text();
  // The actions hold plain pointers to the frame and the view, so both must outlive the menu.
  menu.Items.push_back({"Close '" + caption + "'", allowed, false, false, [this, view] { ClosePage(view); }, {}});
  if (view->IsDuplicate())
    menu.Items.push_back({"Remove '" + caption + "'", allowed, false, false,
                          [this, view] {
                            // ClosePage reads the view's name, so it runs before the view is
                            // handed over for removal.
                            ClosePage(view);
                            if (ComPtr<IClientGUIManager> manager = GetGUIManager()) manager->RemoveViewComponent(view);
                          },
                          {}});
  if (FFrameLayout && FFrameLayout->GetPanelLayoutByName(view->ViewName())) {
    const bool docked = BarDocked();
    const TDockSite site = FFrameLayout->DockSite;
    // The direction the frame is docked in now cannot be switched off. Docked left, "Vertically"
    // is disabled and "Horizontally" can be changed; floating, neither is blocked by the dock
    // side.
    const bool horizontalDock = docked && (site == eDSTop || site == eDSBottom);
    const bool verticalDock = docked && (site == eDSLeft || site == eDSRight);
    TPanelMenuItem allowDock{"Allow Dock", true, false, false, {}, {}};
    allowDock.Items.push_back({"Horizontally", !horizontalDock && allowed, true, view->CanDockHorizontal(),
                               [view] { view->SetCanDockHorizontal(!view->CanDockHorizontal()); }, {}});
    allowDock.Items.push_back({"Vertically", !verticalDock && allowed, true, view->CanDockVertical(),
                               [view] { view->SetCanDockVertical(!view->CanDockVertical()); }, {}});
    menu.Items.push_back(std::move(allowDock));
  }
  if (FBar && FBar->GetDockingStyle() == dsNone)
    if (xpbars::TxpBarControl* control = FBar->BarControl())
      menu.Items.push_back({control->IsMaximized() ? "Restore" : "Maximize", true, false, false,
                            [this] { ToggleFloatingMaximised(); }, {}});
  return menu;
}

TPanelMenu TPanelFrame::FrameMenu() {
  TPanelMenu menu;
  // A locked layout disables these items, while CloseMenu asks only whether changes are allowed.
  const bool allowed = PanelLayoutChangeAllowed() && !PanelLayoutLocked();
  menu.Items.push_back({"Close Frame", allowed, false, false, [this] { CloseButtonClick(); }, {}});
  if (CanUnpin() && FFrameLayout && FFrameLayout->DockSite != eDSNone)
    menu.Items.push_back({"Unpin", allowed, false, false, [this] { UnpinButtonClick(); }, {}});
  return menu;
}

void TPanelFrame::ShowCloseMenu(TViewComponent* view, TPoint screenPoint) {
  ShowMenu(CloseMenu(view), screenPoint, nullptr);
}

void TPanelFrame::ShowFrameMenu(TPoint screenPoint) { ShowMenu(FrameMenu(), screenPoint, nullptr); }

void TPanelFrame::ShowMenu(const TPanelMenu& menu, TPoint screenPoint, const TRect* exclude) {
  // The bar supplies the manager that shows the menu, so a frame without a bar shows none.
  if (FBar) PopupPanelMenu(FBar->GetBarManager(), menu, screenPoint, exclude);
}

// ---- Deferred frees and messages ------------------------------------------------------------------

void TPanelFrame::FreeNodeLater(std::unique_ptr<TSectionNode> node) {
  // A node refused during destruction is freed on return, as the parameter owns it.
  if (!node || FDestroying) return;
  FPendingNodes.push_back(std::move(node));
  // Without a window nothing is posted; the node waits for a later message or the destructor.
  if (HandleAllocated()) PostMessage(Handle(), WM_FREE_SECTION_NODES, 0, 0);
}

void TPanelFrame::WndProc(TMessage& msg) {
  switch (msg.Msg) {
    // Several posts may be waiting; the first empties the list and the others find nothing to do.
    case WM_FREE_SECTION_NODES:
      // The message is only a signal; the nodes are the frame's own list.
      FPendingNodes.clear();
      return;
    case CN_KEYDOWN:
      if (RouteBoundKeyToClient(static_cast<WORD>(msg.WParam))) {
        // A non-zero result marks the key as handled; an unbound key goes on to the base class.
        msg.Result = 1;
        return;
      }
      break;
    case WM_NCCALCSIZE: {
      TAbstractPanelFrame::WndProc(msg);
      if (auto* p = reinterpret_cast<TNCCalcSizeParams*>(msg.LParam)) {
        const TRect border = DockedBorder();
        TRect& r = p->rgrc[0];
        // The base class has set the client rectangle, and the border is cut from it. The maxima
        // stop a tiny window from turning inside out: left 0 and right 4 with 3 pixel borders
        // gives 3 and 3, not 3 and 1.
        r = TRect(r.Left + border.Left, r.Top + border.Top, std::max(r.Left + border.Left, r.Right - border.Right),
                  std::max(r.Top + border.Top, r.Bottom - border.Bottom));
      }
      return;
    }
    case WM_NCPAINT:
      TAbstractPanelFrame::WndProc(msg);
      // Painted after the base class, which could otherwise draw over it.
      PaintDockedBorder();
      return;
    case WM_MOUSEACTIVATE:
      TAbstractPanelFrame::WndProc(msg);
      // A click on a pinned frame with no current view gives the focus to its first section, if
      // that can take it.
      if (!FUnpinned && FSectionNode && !FSectionNode->CurrentView())
        if (TPanelFrameSection* first = FSectionNode->GetFirstSection(); first && first->CanFocus()) first->SetFocus();
      return;
    default:
      break;
  }
  TAbstractPanelFrame::WndProc(msg);
}
