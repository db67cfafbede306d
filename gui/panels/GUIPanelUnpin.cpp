// The panel frame's unpinned state: the strip of popup buttons, pinning and unpinning, the strip's
// hit tests and the delayed close of a popup.
#include <algorithm>

#include "gui/commands/GUIPanelControls.h"
#include "base/RT_ScopedCounter.h"
#include "bars/manager/XPDockControls.h"
#include "gui/ClientGUIManager.h"
#include "gui/layout/PanelFrameLayout.h"
#include "gui/panels/GUIPanel.h"
#include "gui/panels/GUIViewComponent.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Winapi.h"
#include "xp/XPExtPanels.h"
#include "xp/edits/XPFormScaling.h"

using namespace gui;

namespace {
IPopupButtonFactory* gPopupButtonFactory = nullptr;
constexpr int kPopupCloseDelayMs = 50;
}  // namespace

IPopupButtonFactory* SetPopupButtonFactory(IPopupButtonFactory* factory) {
  return std::exchange(gPopupButtonFactory, factory);
}
IPopupButtonFactory* PopupButtonFactory() { return gPopupButtonFactory; }

HRESULT TPanelFrame::QueryInterface(const GUID& iid, void** obj) {
  if (!obj) return E_POINTER;
  if (iid == IInterface::IID || iid == ITimerHandler::IID) {
    *obj = static_cast<ITimerHandler*>(this);
    return S_OK;
  }
  *obj = nullptr;
  return E_NOINTERFACE;
}

int TPanelFrame::UnpinnedThickness() { return ScaleToFormFont(Application->MainForm(), 28); }

bool TPanelFrame::Vertical() const {
  // A frame without a layout, or with no dock site, counts as horizontal.
  return FFrameLayout && (FFrameLayout->DockSite == eDSLeft || FFrameLayout->DockSite == eDSRight);
}

IPopupPanelButton* TPanelFrame::PopupButtons(int index) const {
  // An index out of range gives null, which DeleteButton relies on to do nothing.
  return index >= 0 && index < PopupButtonCount() ? FUnpinnedButtons[static_cast<size_t>(index)].get() : nullptr;
}

// ---- State from the layout ------------------------------------------------------------------------

void TPanelFrame::StoreStateInLayout() {
  if (!FFrameLayout) return;
  if (BarDocked()) {
    FFrameLayout->State = FUnpinned ? ePSUnpinned : ePSDocked;
  } else {
    FFrameLayout->State = ePSFloating;
    FFrameLayout->DockSite = eDSNone;
  }
}

void TPanelFrame::UpdateFromLayout() {
  if (!FFrameLayout) return;
  // Kept because FUnpinned is overwritten next, while the pinning work further down must run only
  // on the change from unpinned to docked.
  const bool wasUnpinned = FUnpinned;
  // Without popup buttons an unpinned layout is shown docked and stays as it is.
  FUnpinned = FFrameLayout->State == ePSUnpinned && PopupButtonFactory();
  int width = FFrameLayout->DockedWidth, height = FFrameLayout->DockedHeight;
  if (FFrameLayout->State == ePSFloating) {
    width = FFrameLayout->FloatingWidth;
    height = FFrameLayout->FloatingHeight;
  } else if (FUnpinned) {
    // Starts from the floating size, then replaces the dimension across the strip. With a
    // thickness of 28, a floating size of 300 x 400 becomes 28 x 400 at the left and 300 x 28 at
    // the top.
    width = FFrameLayout->FloatingWidth;
    height = FFrameLayout->FloatingHeight;
    (Vertical() ? width : height) = UnpinnedThickness();
  }
  if (FUnpinned) {
    // The buttons must exist before the loop below can look for the one that holds FUnpinView.
    RebuildPopupButtons();
    if (FUnpinning) {
      // Uses the size about to be set, since the frame gets its new bounds only further down,
      // after the popup has been shown.
      FUnpinningPopupRect = Rect(Left(), Top(), Left() + width, Top() + height);
      for (auto& button : FUnpinnedButtons)
        if (button->Contains(FUnpinView)) button->ShowPopup(true);
    }
  }
  ExplorerFramePanel->SetVisible(!FUnpinned);
  UnpinnedPanel->SetVisible(FUnpinned);
  // Stays raised while the bounds and the docking style change. An early return added before the
  // decrement would leave it raised for good.
  ++FSizeUpdateCount;
  const TxpBarDockingStyle style =
      FFrameLayout->State == ePSFloating ? dsNone : DockSiteToDockingStyle(FFrameLayout->DockSite);
  if (xpbars::TxpBarControl* control = FBar ? FBar->BarControl() : nullptr) {
    control->SetBounds(control->Left(), control->Top(), width, height);
  } else if (FBar) {
    // Without a bar control the frame itself is sized, so the bar's border is taken off on both
    // sides: a width of 300 with a border of 4 gives 292.
    SetBounds(Left(), Top(), width - 2 * FBar->BarNCSizeX(style), height - 2 * FBar->BarNCSizeY(style));
  } else {
    SetBounds(Left(), Top(), width, height);
  }
  if (FBar) FBar->SetDockingStyle(style);
  --FSizeUpdateCount;
  if (wasUnpinned && !FUnpinned) {
    if (FSectionNode) FSectionNode->PinPanels(FUnpinView);
    for (auto& button : FUnpinnedButtons) button->HidePopup();
  }
  if (FBar)
    if (xpbars::TdxDockControl* dock = FBar->GetRealDockControl()) {
      // Comes last, so that the dock control calculates with the final bounds and docking style.
      RunWithCounterRaised(FSizeUpdateCount, [&] { dock->Recalculate(); });
    }
}

void TPanelFrame::SetUnpinned(bool value) {
  // Only a docked frame with a layout can change between pinned and unpinned; a floating one is
  // left as it is.
  if (value == FUnpinned || !FFrameLayout || !BarDocked()) return;
  if (value && !PopupButtonFactory()) return;
  if (value) {
    FFrameLayout->State = ePSUnpinned;
  } else {
    FFrameLayout->State = ePSDocked;
    // The section tree has to be back in ExplorerFramePanel before UpdateFromLayout makes that
    // panel visible.
    if (FSectionNode) FSectionNode->SetParentPanel(ExplorerFramePanel);
  }
  UpdateFromLayout();
  // This waits until UpdateFromLayout is done, because that still walks the buttons to hide their
  // popups.
  if (!value) {
    // The buttons go with the strip.
    while (!FUnpinnedButtons.empty()) DeleteButton(PopupButtonCount() - 1);
  }
  if (OnFrameHidden) OnFrameHidden(this, this);
}

void TPanelFrame::Unpin(TViewComponent* view) {
  // FUnpinning and FUnpinView reach UpdateFromLayout through SetUnpinned, telling it to show this
  // view's popup at once. They hold for this call only and are cleared even when SetUnpinned
  // refuses.
  FUnpinning = true;
  FUnpinView = view;
  SetUnpinned(true);
  FUnpinning = false;
  FUnpinView = nullptr;
  if (FSectionNode) FSectionNode->UpdateButtonsVisibility();
}

void TPanelFrame::Pin(TViewComponent* view) {
  for (auto& button : FUnpinnedButtons) button->HidePopup();
  // Read by UpdateFromLayout, which hands it to PinPanels. FUnpinning stays false, so no popup is
  // shown.
  FUnpinView = view;
  SetUnpinned(false);
  FUnpinView = nullptr;
  if (CanFocus()) SetFocus();
  if (FSectionNode) FSectionNode->UpdateButtonsVisibility();
}

void TPanelFrame::SectionChanging() {
  if (FUnpinned) RebuildPopupButtons();
}

// ---- The strip ------------------------------------------------------------------------------------

void TPanelFrame::PlaceButtons() {
  const bool vertical = Vertical();
  int position = 0;
  // Lays the buttons end to end and keeps their own sizes: widths of 60 and 80 put them at 0 and
  // 60. A changed caption changes a length, so OnCaptionChanged runs this again.
  for (auto& button : FUnpinnedButtons) {
    TControl* control = button->Control();
    if (vertical) {
      control->SetBounds(2, position, control->Width(), control->Height());
      position += control->Height();
    } else {
      control->SetBounds(position, 2, control->Width(), control->Height());
      position += control->Width();
    }
  }
}

void TPanelFrame::DeleteButton(int index) {
  IPopupPanelButton* button = PopupButtons(index);
  if (!button) return;
  button->HidePopup();
  // The popup may be holding the section tree, so the tree is moved back before erase destroys the
  // button.
  if (FSectionNode) FSectionNode->SetParentPanel(ExplorerFramePanel);
  // Otherwise the delayed close in HandleTimerEvent would use a pointer to a destroyed button.
  if (FPopupToClose == button) FPopupToClose = nullptr;
  FUnpinnedButtons.erase(FUnpinnedButtons.begin() + index);
}

// Each handler captures the frame, so a wired button must not outlive it; the callers store it in
// FUnpinnedButtons.
void TPanelFrame::WireButton(IPopupPanelButton& button) {
  TPopupButtonEvents& e = button.Events;
  e.OnGetPopupRect = [this] { return GetPopupRect(); };
  e.OnGetResizeRect = [this](TRect& rect) { GetResizeRect(rect); };
  e.OnCaptionChanged = [this] { PlaceButtons(); };
  e.OnPopupClose = [this](IPopupPanelButton* sender) { PopupClose(sender); };
  e.OnPin = [this](IPopupPanelButton* sender) { Pin(sender->PopupCurrentView()); };
  e.OnDrag = [this](IPopupPanelButton* sender) {
    TViewComponent* view = sender->PopupCurrentView();
    TPanelFrameSection* section = view ? GetSectionWithView(view->ViewName()) : nullptr;
    // A popup without a current view, or a view found in no section, starts no drag. The change is
    // asked for last, once the other conditions hold.
    if (section && PanelDragStarter() && !PanelLayoutLocked() && PanelLayoutChangeAllowed())
      PanelDragStarter()(section->GetSectionNode(), true, this);
  };
  e.OnFocus = [this](IPopupPanelButton* sender) {
    if (TViewComponent* view = sender->PopupCurrentView())
      if (TPanelFrameSection* section = GetSectionWithView(view->ViewName())) section->SetCurrentPageName(view->ViewName());
    // Hides the other popups, so that focusing one leaves no second one open beside it.
    for (auto& other : FUnpinnedButtons)
      if (other.get() != sender) other->HidePopup();
  };
  e.OnPanelMenu = [this](IPopupPanelButton* sender, TControl* control) {
    TViewComponent* view = sender->PopupCurrentView();
    ShowPanelList(control, FFrameLayout ? FFrameLayout->TopSection.get() : nullptr, this,
                  view ? view->ViewName() : std::string(), FCurrentDocument,
                  [this](TPanelLayout* panel) { PanelListClick(panel); });
  };
  e.OnCloseMenu = [this](IPopupPanelButton* sender, TPoint p) { ShowCloseMenu(sender->PopupCurrentView(), p); };
}

std::unique_ptr<IPopupPanelButton> TPanelFrame::NewViewButton(TViewComponent* view) {
  std::unique_ptr<IPopupPanelButton> button =
      PopupButtonFactory()->CreateViewButton(Owner(), UnpinnedPanel, view, FFrameLayout);
  // The factory may return null; callers then leave the view without a button.
  if (button) WireButton(*button);
  return button;
}

void TPanelFrame::RebuildPopupButtons() {
  if (!PopupButtonFactory() || !FSectionNode) return;
  std::vector<TViewComponent*> views;
  FSectionNode->GetAllCurrentViews(views);
  // With fewer than two sections each view gets its own button; a split tree gets a single button
  // for the whole of it.
  if (FSectionNode->GetSectionCount() < 2) {
    // Merges the views into the existing buttons, so that those still needed survive with their
    // popups. Buttons before next already match the views handled so far. For buttons A, B, C and
    // views A, C, A is kept, B is deleted and C is kept; for buttons A, B and views A, X, B, X is
    // inserted before B.
    size_t next = 0;
    for (size_t v = 0; v < views.size(); ++v) {
      TViewComponent* view = views[v];
      for (;;) {
        if (next >= FUnpinnedButtons.size()) {
          if (auto button = NewViewButton(view)) FUnpinnedButtons.push_back(std::move(button)), ++next;
          break;
        }
        IPopupPanelButton& button = *FUnpinnedButtons[next];
        if (button.ShowsExactly(view)) {
          ++next;
          break;
        }
        // A button that a later view needs is not deleted: the new one goes in front of it.
        const bool showsLater =
            std::any_of(views.begin() + static_cast<std::ptrdiff_t>(v) + 1, views.end(),
                        [&](TViewComponent* later) { return button.Contains(later); });
        if (showsLater) {
          if (auto created = NewViewButton(view))
            FUnpinnedButtons.insert(FUnpinnedButtons.begin() + static_cast<std::ptrdiff_t>(next), std::move(created)), ++next;
          break;
        }
        // The following button moves into this index, so next stays put and the loop tries the
        // same view again.
        DeleteButton(static_cast<int>(next));
      }
    }
    while (FUnpinnedButtons.size() > next) DeleteButton(PopupButtonCount() - 1);
  } else {
    while (!FUnpinnedButtons.empty()) DeleteButton(PopupButtonCount() - 1);
    // Made only after the old buttons are gone, since deleting one moves the tree back to
    // ExplorerFramePanel.
    if (auto button = PopupButtonFactory()->CreateSectionButton(Owner(), UnpinnedPanel, FSectionNode.get(), FFrameLayout)) {
      WireButton(*button);
      FUnpinnedButtons.push_back(std::move(button));
    }
  }
  PlaceButtons();
}

void TPanelFrame::RecalculatePopupSize() {
  if (!FUnpinned) return;
  for (auto& button : FUnpinnedButtons) button->RecalculatePopupSize();
}

void TPanelFrame::BeginPanelDrag(TSectionNode* source) {
  for (auto& button : FUnpinnedButtons) {
    // Stops the automatic showing before hiding; EndPanelDrag resumes it for the buttons then on
    // the strip.
    button->StopAutoShow();
    button->HidePopup();
  }
  if (!FUnpinned && FSectionNode) FSectionNode->BeginPanelDrag(source);
}

void TPanelFrame::EndPanelDrag() {
  for (auto& button : FUnpinnedButtons) button->ResumeAutoShow();
  if (!FUnpinned && FSectionNode) FSectionNode->EndPanelDrag();
}

// ---- Hit tests --------------------------------------------------------------------------------------

TPoint TPanelFrame::GetTabInsertion(int index) {
  TPoint result;
  if (!FUnpinned || FUnpinnedButtons.empty() || !FFrameLayout) return result;
  auto screenRect = [](TControl* c) {
    const TPoint o = c->Parent() ? c->Parent()->ClientToScreen({c->Left(), c->Top()}) : TPoint{c->Left(), c->Top()};
    return Bounds(o.X, o.Y, c->Width(), c->Height());
  };
  const TRect first = screenRect(FUnpinnedButtons[0]->Control());
  // Index 0 means before the first button, and n means after the nth. With widths 60 and 80
  // starting at screen position 100, indexes 0, 1 and 2 give 100, 160 and 240.
  const bool inRange = index >= 1 && index <= PopupButtonCount();
  const TRect before = inRange ? screenRect(FUnpinnedButtons[static_cast<size_t>(index - 1)]->Control()) : first;
  if (Vertical()) {
    result.Y = index == 0 ? first.Top : before.Bottom;
    // Takes the edge facing the inside of the window: the right edge for a strip at the left,
    // otherwise the left edge.
    result.X = FFrameLayout->DockSite == eDSLeft ? first.Right : first.Left;
  } else {
    result.X = index == 0 ? first.Left : before.Right;
    result.Y = FFrameLayout->DockSite == eDSTop ? first.Bottom : first.Top;
  }
  return result;
}

int TPanelFrame::GetDropIndex(TPoint screenPoint) {
  if (!FUnpinned || FUnpinnedButtons.empty()) return -1;
  const bool vertical = Vertical();
  const TPoint p = UnpinnedPanel->ScreenToClient(screenPoint);
  TControl* first = FUnpinnedButtons[0]->Control();
  // Testing the first button stands for the whole strip, as PlaceButtons gives all of them the
  // same offset across it.
  const bool across = vertical ? p.X >= first->Left() && p.X <= first->Left() + first->Width()
                               : p.Y >= first->Top() && p.Y <= first->Top() + first->Height();
  if (!across) return -1;
  for (int i = 0; i < PopupButtonCount(); ++i) {
    TControl* c = FUnpinnedButtons[static_cast<size_t>(i)]->Control();
    // Picks the first button whose far edge lies beyond the point. With edges at 60 and 140, 59
    // gives 0, 60 gives 1, and 140 falls through to the button count, meaning after the last.
    if (vertical ? c->Top() + c->Height() > p.Y : c->Left() + c->Width() > p.X) return i;
  }
  return PopupButtonCount();
}

void TPanelFrame::GetResizeRect(TRect& rect) {
  if (!OnGetResizeRect) return;
  // The handler fills the rectangle first; with a current document its top is then lowered by 24.
  // Without a handler the caller's rectangle stays unchanged.
  OnGetResizeRect(this, rect);
  if (FCurrentDocument) rect.Top += 24;
}

// ---- Closing a popup ------------------------------------------------------------------------------

void TPanelFrame::PopupClose(IPopupPanelButton* button) {
  if (!button) return;
  ComPtr<IClient> client = GetClient();
  ComPtr<ITimerManager> timers;
  if (client) client->GetTimerManager(timers.Put());
  if (timers) {
    // The handler is registered once and its id kept; later closes only enable it again. An id of
    // 0 means that no timer was obtained.
    if (!FClosePopupTimerID) timers->AddHandler(this, kPopupCloseDelayMs, false, FClosePopupTimerID);
    if (FClosePopupTimerID) timers->SetHandlerEnabled(FClosePopupTimerID, true);
  }
  // Set before the views are hidden: should hiding rebuild the strip, DeleteButton can still clear
  // it.
  FPopupToClose = button;
  // Views() returns its own list, so the loop does not go back to the button while views are being
  // hidden.
  for (TViewComponent* view : button->Views())
    if (view && FSectionNode) FSectionNode->HideView(view->ViewName());
  // Without a timer service the popup closes at once.
  if (!FClosePopupTimerID) HandleTimerEvent(0);
}

HRESULT TPanelFrame::HandleTimerEvent(int32_t timerId) {
  // The direct call from PopupClose passes 0, which matches exactly when no timer is registered.
  if (timerId != FClosePopupTimerID) return S_OK;
  if (FPopupToClose) FPopupToClose->HidePopup();
  // Cleared before synchronizing, so that no pending popup is left over if the layout changes the
  // strip.
  FPopupToClose = nullptr;
  SynchronizeWithLayout();
  // Disabling the handler after it fires makes each close a single event; the next PopupClose
  // enables it again.
  if (FClosePopupTimerID)
    if (ComPtr<IClient> client = GetClient()) {
      ComPtr<ITimerManager> timers;
      if (client->GetTimerManager(timers.Put()) == S_OK && timers) timers->SetHandlerEnabled(FClosePopupTimerID, false);
    }
  return S_OK;
}
