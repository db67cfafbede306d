// The panel frame in its bar: creating and hooking the bar, the bar's sizes in the layout, the dock
// area's edge, the popup rectangle of the strip and the floating window's maximised state.
#include "gui/commands/GUIPanelControls.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPDockControls.h"
#include "gui/ClientGUIManager.h"
#include "gui/layout/PanelFrameLayout.h"
#include "gui/panels/GUIPanel.h"
#include "gui/panels/GUIViewComponent.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Winapi.h"

using namespace gui;
using namespace xpbars;

// Ties a panel frame to a dockable bar and keeps the bar and the frame layout in step. Creation
// runs through Initialize to CreateBar, which fills a bar from the layout, and SetBar, which hooks
// its events. From then on a change of docking style stores the state and moves the hooks to the
// new dock control, whose edge drags resize the bar's window. Sizes flow back to the layout only
// for a visible, pinned bar with no size update open. DockedBorder supplies the widths used both
// to shrink the client area and to paint the border.
TPanelFrame* TPanelFrame::CreatePanelFrame(TComponent* owner, TxpBarManager* manager, TPanelFrameLayout* layout) {
  auto* frame = new TPanelFrame(owner);
  frame->Initialize(manager, layout);
  return frame;
}

void TPanelFrame::CreateBar(TxpBarManager* manager) {
  // Without a manager the frame simply gets no bar, and BarVisible and SetBarVisible work on the
  // frame itself.
  if (!manager || !FFrameLayout) return;
  auto* bar = new TxpDxBar();
  bar->SetCollection(manager->Bars());
  bar->SetFloatLeft(FFrameLayout->FloatLeft);
  bar->SetFloatTop(FFrameLayout->FloatTop);
  bar->SetFloatClientWidth(FFrameLayout->FloatingWidth);
  bar->SetFloatClientHeight(FFrameLayout->FloatingHeight);
  bar->SetSavedWindowRect(FFrameLayout->NormalPosition);
  bar->SetIsNewBar(true);
  bar->SetAllowDock(true);
  bar->SetAllowClose(false);
  bar->SetAllowCustomizing(false);
  bar->SetBorderStyle(TdxBarBorderStyle::bbsNone);
  // The bar hosts the frame as its control; the destructor takes it out again before deleting the
  // bar.
  bar->SetInPlaceControl(this);
  bar->SetNotDocking(0);
  bar->SetDockedDockingStyle(dsNone);
  bar->SetOneOnRow(true);
  bar->SetMultiLine(false);
  bar->SetRow(0);
  bar->SetUseOwnFont(false);
  bar->SetUseRestSpace(true);
  bar->SetWholeRow(true);
  // Hooked last, so that the setters above cannot write a half-made bar's state into the layout.
  SetBar(bar);
}

void TPanelFrame::SetBar(TxpDxBar* bar) {
  // A second bar is ignored; the pointer is freed up only when the manager goes or the frame is
  // destroyed.
  if (FBar || !bar) return;
  FBar = bar;
  FBarManager = bar->GetBarManager();
  // Makes the manager's end reach Notification, where the pointers to it and its bar are dropped.
  if (FBarManager) FBarManager->FreeNotification(this);
  // The dock control can differ after each change of style, so it is hooked afresh here.
  FBar->OnDockingStyleChanged = [this](::TObject*) {
    StoreStateInLayout();
    UpdateLook();
    HookDockControl();
  };
  FBar->OnGetTrackSize = [this](::TObject*, TxpBarDockingStyle style, int& x, int& y) {
    if (!FFrameLayout) return;
    // Both sizes come from the layout, then the one across the strip is replaced if unpinned.
    // Docked left at 250 x 400, x is 250 when pinned and UnpinnedThickness() when not; y stays
    // 400.
    if (style != dsNone) {
      x = FFrameLayout->DockedWidth;
      y = FFrameLayout->DockedHeight;
      // An unpinned frame's bar is as thick as its strip.
      if (FUnpinned) (style == dsLeft || style == dsRight ? x : y) = UnpinnedThickness();
    } else {
      x = FFrameLayout->FloatingWidth;
      y = FFrameLayout->FloatingHeight;
    }
  };
  FBar->OnClose = [this](::TObject*, TCloseAction& action) {
    CloseFrame();
    // The bar's window is to be hidden and not freed, since the frame lives in it.
    action = TCloseAction::caHide;
  };
  if (TxpBarManager* manager = FBar->GetBarManager())
    if (manager->MainForm()) Font().Assign(&manager->MainForm()->Font());
  if (FSectionNode) FSectionNode->UpdateButtonsVisibility();
  UpdateLook();
}

// The pointers are dropped, not deleted: the manager frees its bars itself, and the destructor
// must not find a bar to delete a second time.
void TPanelFrame::Notification(TComponent* component, TOperation operation) {
  TAbstractPanelFrame::Notification(component, operation);
  if (operation == TOperation::opRemove && component == FBarManager) {
    FBarManager = nullptr;
    FBar = nullptr;
    FDockControl = nullptr;
  }
}

void TPanelFrame::HookDockControl() {
  // The old control is released first, or a dock the frame has left would go on resizing it.
  if (FDockControl) {
    FDockControl->OnSizeChanging = nullptr;
    FDockControl->OnDestroy = nullptr;
  }
  // Updated before the SetWindowPos below, whose SWP_FRAMECHANGED makes the window work out its
  // client area again even at the same size; DockedBorder is empty without a dock control.
  FDockControl = FBar ? FBar->GetRealDockControl() : nullptr;
  // The border comes and goes with the dock.
  if (HandleAllocated())
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  if (!FDockControl) return;
  FDockControl->OnSizeChanging = [this](::TObject*, int newSize) { DockControlSizeChanging(newSize); };
  // Clears the pointer when the dock goes first, so neither the next hooking nor the destructor
  // touches a freed control.
  FDockControl->OnDestroy = [this](::TObject*) { FDockControl = nullptr; };
}

bool TPanelFrame::BarDocked() {
  if (FBar) return FBar->GetDockingStyle() != dsNone;
  // Without a bar, any state but floating counts as docked, unpinned included.
  return FFrameLayout && FFrameLayout->State != ePSFloating;
}

bool TPanelFrame::BarMinimised() { return FBar && FBar->Minimized(); }

bool TPanelFrame::BarVisible() const { return FBar ? FBar->Visible() : Visible(); }

void TPanelFrame::SetBarVisible(bool visible) {
  if (FBar) FBar->SetVisible(visible);
  else SetVisible(visible);
}

void TPanelFrame::StoreSizesInLayout() {
  // An open size update means the sizes are passing ones, and an unpinned bar has only its strip's
  // thickness; storing either would lose the size the user chose.
  if (FSizeUpdateCount > 0 || !FBar || !FFrameLayout || FUnpinned || !FBar->Visible()) return;
  // Nothing is written once the GUI manager is gone (shut-down).
  ComPtr<IClient> client = GetClient();
  ComPtr<IGUIManager> manager;
  if (!client || client->GetGUIManager(manager.Put()) != S_OK || !manager) return;
  TxpBarControl* control = FBar->BarControl();
  if (!control) return;
  // Docked, only the size across the dock side is kept: a bar at the left, 250 wide and 700 high,
  // stores a width of 250 and leaves DockedHeight alone.
  switch (FBar->GetDockingStyle()) {
    case dsLeft:
    case dsRight:
      FFrameLayout->DockedWidth = control->Width();
      break;
    case dsTop:
    case dsBottom:
      FFrameLayout->DockedHeight = control->Height();
      break;
    case dsNone: {
      FFrameLayout->FloatingWidth = control->Width();
      FFrameLayout->FloatingHeight = control->Height();
      FFrameLayout->NormalPosition = FBar->SavedWindowRect();
      std::vector<TPanelLayout*> visible;
      FFrameLayout->TopSection->GetAllVisiblePanelLayouts(FCurrentDocument, PanelCurrentProject(), visible);
      // With a single visible panel the floating size is also that panel's own; with two or more
      // it belongs to the frame alone.
      if (visible.size() == 1)
        if (TViewComponent* view = CurrentView())
          if (TPanelLayout* panel = FFrameLayout->GetPanelLayoutByName(view->ViewName())) {
            panel->FloatingWidth = control->Width();
            panel->FloatingHeight = control->Height();
          }
      FFrameLayout->FloatLeft = control->Left();
      FFrameLayout->FloatTop = control->Top();
      break;
    }
  }
}

void TPanelFrame::UpdateLayout() {
  StoreStateInLayout();
  // Writes nothing if the bar is already hidden, so this must be called before hiding it.
  StoreSizesInLayout();
}

void TPanelFrame::DockControlSizeChanging(int newSize) {
  if (FSizeUpdateCount > 0 || !FBar || !FDockControl) return;
  TxpBarControl* control = FBar->BarControl();
  if (!control) return;
  const TxpBarDockingStyle style = FDockControl->GetDockingStyle();
  // The bar's window keeps its difference from the dock area. With a dock 200 high, a window of
  // 194 and a new size of 250, the window becomes 250 + 194 - 200 = 244. At the sides the same is
  // done with widths.
  if (style == dsTop || style == dsBottom) {
    if (newSize != FDockControl->Height())
      control->SetBounds(control->Left(), control->Top(), FDockControl->Width(),
                         newSize + control->Height() - FDockControl->Height());
  } else if (style == dsLeft || style == dsRight) {
    if (newSize != FDockControl->Width())
      control->SetBounds(control->Left(), control->Top(), newSize + control->Width() - FDockControl->Width(),
                         FDockControl->Height());
  }
}

TRect TPanelFrame::GetPopupRect() {
  TRect r;
  TxpBarControl* control = FBar ? FBar->BarControl() : nullptr;
  // An empty rectangle means there is no place for a popup.
  if (!control || !FFrameLayout) return r;
  r = control->BoundsRect();
  const TxpBarDockingStyle style = FBar->GetDockingStyle();
  // The rectangle is folded over the bar's inner edge and extended by the docked size. A strip
  // from 0 to 28 at the left with a docked width of 250 gives 28 to 278; one from 772 to 800 at
  // the right gives 522 to 772. The shared edge is copied before the other is moved.
  switch (style) {
    case dsLeft:
      r.Left = r.Right;
      r.Right += FFrameLayout->DockedWidth;
      break;
    case dsTop:
      r.Top = r.Bottom;
      r.Bottom += FFrameLayout->DockedHeight;
      break;
    case dsRight:
      r.Right = r.Left;
      r.Left -= FFrameLayout->DockedWidth;
      break;
    case dsBottom:
      r.Bottom = r.Top;
      r.Top -= FFrameLayout->DockedHeight;
      break;
    case dsNone:
      break;
  }
  // From the dock control's coordinates to the document window's.
  if (TWinControl* dock = control->Parent()) {
    const TPoint topLeft = dock->ClientToScreen({r.Left, r.Top});
    r = Bounds(topLeft.X, topLeft.Y, r.Width(), r.Height());
  }
  // The rectangle is in screen coordinates by now if the bar's window has a parent, so this takes
  // it on to the form's client area.
  if (TCustomForm* form = GetParentForm(control)) {
    const TPoint local = form->ScreenToClient({r.Left, r.Top});
    r = Bounds(local.X, local.Y, r.Width(), r.Height());
  }
  // While unpinning, the window still has its docked size: the popup starts at the strip's edge.
  if (FUnpinning) {
    // Example at the left: the window is still 250 wide and the strip will be 28, so dx is 28 -
    // 250 = -222 and the popup moves from 250 to 28. At the right the sign is reversed.
    const TRect& s = FUnpinningPopupRect;
    int dx = 0, dy = 0;
    if (style == dsLeft) dx = s.Width() - control->Width();
    else if (style == dsRight) dx = control->Width() - s.Width();
    else if (style == dsTop) dy = s.Height() - control->Height();
    else if (style == dsBottom) dy = control->Height() - s.Height();
    r = Bounds(r.Left + dx, r.Top + dy, r.Width(), r.Height());
  }
  return r;
}

void TPanelFrame::ToggleFloatingMaximised() {
  // Serves both the "Maximize" and the "Restore" item; a docked bar ignores it.
  if (FBar && FBar->GetDockingStyle() == dsNone)
    if (TxpBarControl* control = FBar->BarControl()) control->Maximize();
}

// ---- The docked border ------------------------------------------------------------------------------

TRect TPanelFrame::DockedBorder() {
  TRect border;
  // Floating or without a dock control there is no border on any side.
  if (!FBar || !FDockControl) return border;
  // Another panel frame docked at that side of the document window.
  auto framedAt = [this](TxpBarDockingStyle side) {
    TxpBarManager* manager = FBar->GetBarManager();
    if (!manager) return false;
    for (int i = 0; i < manager->Bars()->Count(); ++i) {
      auto* bar = dynamic_cast<TxpDxBar*>(manager->Bars()->GetItem(i));
      // Only visible bars of the "new" kind count, and the frame's own bar is passed over.
      if (bar && bar != FBar && bar->IsNewBar() && bar->Visible() && bar->GetDockingStyle() == side) return true;
    }
    return false;
  };
  constexpr int kBorder = 3;
  switch (FBar->GetDockingStyle()) {
    case dsLeft:
    case dsRight:
      (FBar->GetDockingStyle() == dsLeft ? border.Left : border.Right) = kBorder;
      // A side frame drops its top or bottom border where another frame is docked, because that
      // one draws its own along its full width. Docked left under a top frame, the widths are left
      // 3, top 0, right 0, bottom 3.
      border.Top = framedAt(dsTop) ? 0 : kBorder;
      border.Bottom = framedAt(dsBottom) ? 0 : kBorder;
      break;
    case dsTop:
    case dsBottom:
      border.Left = border.Right = kBorder;
      (FBar->GetDockingStyle() == dsTop ? border.Top : border.Bottom) = kBorder;
      break;
    case dsNone:
      break;
  }
  return border;
}

void TPanelFrame::PaintDockedBorder() {
  const TRect border = DockedBorder();
  // The combined bits are zero only if all four widths are.
  if (!HandleAllocated() || (border.Left | border.Top | border.Right | border.Bottom) == 0) return;
  HDC dc = GetWindowDC(Handle());
  const TRect whole(0, 0, Width(), Height());
  // Cuts out the client area, so that the frames below mark only the border; a side of width 0 is
  // cut out up to the window's edge and stays unpainted.
  ExcludeClipRect(dc, border.Left, border.Top, Width() - border.Right, Height() - border.Bottom);
  HBRUSH line = CreateSolidBrush(0xA9A9A9);
  // Three nested one-pixel frames fill the border, so the count has to match kBorder in
  // DockedBorder.
  for (int i = 0; i < 3; ++i) FrameRect(dc, TRect(whole.Left + i, whole.Top + i, whole.Right - i, whole.Bottom - i), line);
  DeleteObject(line);
  ReleaseDC(Handle(), dc);
}
