// The common bar window: metrics, the selection, menu keys, hot tracking, clicks, the active chain
// and the window-procedure filters that keep mouse input inside the chain while menus are open.
#include "bars/manager/XPBarControls.h"
#include "bars/manager/XPBarPopups.h"

#include <algorithm>

#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarItems.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBarCursors.h"
#include "bars/manager/XPBarRoutines.h"
#include "bars/manager/XPBarShadow.h"
#include "bars/manager/XPBars.h"
#include "bars/manager/XPBarsModule.h"
#include "bars/manager/XPDockControls.h"
#include "bars/manager/XPMouseLeave.h"
#include "platform/gui/EditMessages.h"

namespace xpbars {

namespace {

constexpr gui::UINT kMouseHWheel = 0x020E;

// The pointer is only compared with the list, never dereferenced, so a bar that has already been
// freed may be asked about. Null is not live.
bool IsLive(const TCustomdxBarControl* bar) {
  const auto& live = LiveBarControls();
  return bar && std::find(live.begin(), live.end(), bar) != live.end();
}

// Mouse messages carry Shift and Ctrl in their key flags but not Alt, so Alt is read from the
// keyboard state, where a negative value means the key is down.
gui::TShiftState ShiftOfKeys(gui::WPARAM keys) {
  gui::TShiftState s;
  if (keys & gui::MK_SHIFT) s.Include(gui::ssShift);
  if (keys & gui::MK_CONTROL) s.Include(gui::ssCtrl);
  if (gui::GetKeyState(gui::VK_MENU) < 0) s.Include(gui::ssAlt);
  return s;
}

// The words are taken as signed: with the mouse captured, a point left of or above the window
// gives negative coordinates rather than values near 65535.
gui::TPoint PointOf(gui::LPARAM lParam) { return {gui::GET_X_LPARAM(lParam), gui::GET_Y_LPARAM(lParam)}; }

}  // namespace

bool IsLiveBarControl(const TCustomdxBarControl* bar) { return IsLive(bar); }

// ---- Creation and destruction ----

TCustomdxBarControl::TCustomdxBarControl(TxpBarManager* manager, TdxBarItemLinks* links)
    : gui::TCustomControl(nullptr), FBarManager(manager), FItemLinks(links) {
  FVisible = false;
  SetBounds(100, 100, 50, 30);
  SetColor(gui::clBtnFace);
  LoadBarCursors();
  // The bar enters the live list here and leaves it in the last step of the destructor, so the
  // IsLive checks made by the destructor's own calls still find it.
  detail::RegisterBarControl(this);
  if (manager && manager->MainForm()->HandleAllocated()) SetParentWindow(manager->MainForm()->Handle());
}

TCustomdxBarControl::~TCustomdxBarControl() {
  // The parts of derived classes are gone by now, so this class's own version is named. It has to
  // run before the bar leaves the live list: SetIsActive stops at its IsLive checks otherwise, and
  // the active bar would go on pointing here.
  if (FIsActive) TCustomdxBarControl::SetIsActive(false);
  EndMouseLeaveTracking();
  if (FBarManager && FBarManager->SelectedItem() && FBarManager->SelectedItem()->Parent() == this)
    FBarManager->SetSelectedItem(nullptr);
  // Parent and child hold plain pointers to each other. The far side is cleared only if that bar
  // is still live and still points back here, so a link it has since made to another bar survives.
  if (FParentBar && IsLive(FParentBar) && FParentBar->FChildBar == this) FParentBar->FChildBar = nullptr;
  if (FChildBar && IsLive(FChildBar) && FChildBar->FParentBar == this) FChildBar->FParentBar = nullptr;
  FShadow.reset();
  if (FDockControl) FDockControl->RemoveBarControl(this, false);
  detail::UnregisterBarControl(this);
}

void TCustomdxBarControl::CreateParams(gui::TCreateParams& params) {
  gui::TCustomControl::CreateParams(params);
  if (FDockingStyle == dsNone || !Parent()) {
    // Assigned, not added: this drops the child style and whatever else the base class chose,
    // whereas the docked branch below keeps it. For a popup window, WndParent names the owner.
    params.Style = gui::WS_POPUP | gui::WS_CLIPCHILDREN | gui::WS_CLIPSIBLINGS;
    params.ExStyle |= gui::WS_EX_TOOLWINDOW;
    if (FBarManager && FBarManager->MainForm()->HandleAllocated()) params.WndParent = FBarManager->MainForm()->Handle();
  } else {
    params.Style |= gui::WS_CLIPCHILDREN | gui::WS_CLIPSIBLINGS;
  }
}

void TCustomdxBarControl::CreateWnd() {
  gui::TCustomControl::CreateWnd();
  CreateControls();
  // CalcMetrics measures the canvas font, so the manager's font has to be assigned first.
  UpdateFont();
  CalcMetrics();
}

void TCustomdxBarControl::DestroyWnd() {
  // The controls are told while the bar's handle still exists, because destroying the window takes
  // its child windows with it.
  if (FItemLinks)
    for (int i = 0; i < FItemLinks->VisibleItemCount(); ++i)
      if (TdxBarItemControl* c = FItemLinks->GetVisibleItem(i)->Control()) c->BeforeDestroyParentHandle();
  gui::TCustomControl::DestroyWnd();
}

void TCustomdxBarControl::SetDockingStyle(TxpBarDockingStyle style) {
  if (style == FDockingStyle) return;
  // Only a change between floating and docked concerns the window; going from dsLeft to dsTop just
  // stores the new style. The style is stored before the window is made again, because
  // CreateParams reads it.
  const bool kindChanges = (style == dsNone) != (FDockingStyle == dsNone);
  FDockingStyle = style;
  if (!kindChanges) return;
  if (FMoving && HandleAllocated()) {
    // The user's drag: the one window goes to the desktop (docking it goes to its dock in
    // SetDockControl), in-place windows are made again after the drag.
    if (style == dsNone) SwapWindowParent(nullptr);
    return;
  }
  BeginInternal();  // the window is made again, its bar stays shown
  if (style == dsNone) {
    SetParent(nullptr);
    if (FBarManager && FBarManager->MainForm()->HandleAllocated()) SetParentWindow(FBarManager->MainForm()->Handle());
  }
  if (HandleAllocated()) RecreateWnd();
  EndInternal();
}

void TCustomdxBarControl::SetDockControl(TdxDockControl* dock) {
  FDockControl = dock;
  // The dock is remembered in any case, but the bar is put into it only when the docking style is
  // no longer dsNone. The style therefore has to be set before the dock control.
  if (!dock || FDockingStyle == dsNone || Parent() == dock) return;
  if (FMoving && HandleAllocated() && dock->HandleAllocated())
    SwapWindowParent(dock);
  else
    SetParent(dock);
}

void TCustomdxBarControl::MoveWindowTo(gui::TWinControl* parent) {
  const gui::HWND hwnd = FHandle;
  // Leaving the old parent destroys the window of a control that has one: for that moment the
  // control has none, so the window stays.
  FHandle = nullptr;
  try {
    SetParent(parent);
  } catch (...) {
    // The handle goes back also when SetParent throws; otherwise the window would live on with no
    // control that knows it.
    FHandle = hwnd;
    throw;
  }
  FHandle = hwnd;
  const auto style = static_cast<gui::DWORD>(gui::GetWindowLong(hwnd, gui::GWL_STYLE));
  if (parent) {
    // Windows does not adjust these bits when a parent changes, so they are swapped by hand: a
    // docked window is a child, one on the desktop a popup.
    gui::SetWindowLong(hwnd, gui::GWL_STYLE, static_cast<gui::LONG>((style & ~gui::WS_POPUP) | gui::WS_CHILD));
    gui::SetParent(hwnd, parent->Handle());
  } else {
    gui::SetWindowLong(hwnd, gui::GWL_STYLE, static_cast<gui::LONG>((style & ~gui::WS_CHILD) | gui::WS_POPUP));
    gui::SetParent(hwnd, nullptr);
    // On the desktop the window stays above its form.
    if (FBarManager && FBarManager->MainForm() && FBarManager->MainForm()->HandleAllocated())
      gui::SetWindowLongPtr(hwnd, gui::GWLP_HWNDPARENT, reinterpret_cast<intptr_t>(FBarManager->MainForm()->Handle()));
  }
}

gui::HWND TCustomdxBarControl::ReleaseWindowHandle() {
  const gui::HWND hwnd = FHandle;
  if (!hwnd) return nullptr;
  // The window answers the default handling from now on; the control forgets it as its own end
  // of a window does (without the window's end).
  gui::SetWindowProc(hwnd, [](gui::HWND h, gui::UINT m, gui::WPARAM w, gui::LPARAM l) { return gui::DefWindowProc(h, m, w, l); });
  // The empty procedure keeps the made-up WM_NCDESTROY away from the bar's own handlers while
  // MainWndProc processes it. The normal procedure is put back afterwards so that the control can
  // have a window again. The real window stays alive and belongs to the caller.
  WindowProc = [](gui::TMessage&) {};
  MainWndProc(hwnd, gui::WM_NCDESTROY, 0, 0);
  WindowProc = [this](gui::TMessage& msg) { WndProc(msg); };
  FHandle = nullptr;
  return hwnd;
}

void TCustomdxBarControl::SwapWindowParent(TdxDockControl* dock) {
  FMovingChanging = true;
  // As in DestroyWnd, the controls must let go of the bar's window first; here it survives but
  // changes its parent and its styles.
  if (FItemLinks)
    for (int i = 0; i < FItemLinks->VisibleItemCount(); ++i)
      if (TdxBarItemControl* c = FItemLinks->GetVisibleItem(i)->Control()) c->BeforeDestroyParentHandle();
  const gui::HWND hwnd = Handle();
  const gui::DWORD frame = gui::WS_BORDER | gui::WS_SYSMENU;
  if (dock) {
    MoveWindowTo(dock);
    gui::SetWindowLong(hwnd, gui::GWL_STYLE,
                       static_cast<gui::LONG>((static_cast<gui::DWORD>(gui::GetWindowLong(hwnd, gui::GWL_STYLE)) & ~frame)));
  } else {
    MoveWindowTo(nullptr);
    if (FBarManager && FBarManager->MainForm()->HandleAllocated()) SetParentWindow(FBarManager->MainForm()->Handle());
    gui::SetWindowLong(hwnd, gui::GWL_STYLE,
                       static_cast<gui::LONG>(static_cast<gui::DWORD>(gui::GetWindowLong(hwnd, gui::GWL_STYLE)) | frame));
  }
  // Windows keeps the old frame until it is told of the change, so SWP_FRAMECHANGED is needed
  // after the style bits. The other flags leave place, size, order and activation as they are.
  gui::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                    gui::SWP_NOMOVE | gui::SWP_NOSIZE | gui::SWP_NOZORDER | gui::SWP_NOACTIVATE | gui::SWP_FRAMECHANGED);
  FMovingChanging = false;
}

// ---- Controls ----

void TCustomdxBarControl::CreateControls() {
  if (!FItemLinks) return;
  for (int i = 0; i < FItemLinks->VisibleItemCount(); ++i) FItemLinks->GetVisibleItem(i)->CreateControl();
}

void TCustomdxBarControl::DestroyControls() {
  if (!FItemLinks) return;
  const bool saved = FDestroyFlag;
  // While the flag is set, RepaintBar and DoMouseMove return at once and do not touch
  // half-destroyed controls. The former value is put back rather than false, so a nested call does
  // not lift the flag of an outer one. The loop takes the hidden links too, since they may still
  // hold a control.
  FDestroyFlag = true;
  for (int i = 0; i < FItemLinks->Count(); ++i) FItemLinks->GetItem(i)->DestroyControl();
  FDestroyFlag = saved;
}

void TCustomdxBarControl::RepaintBar() {
  if (FDestroyFlag || !HandleAllocated()) return;
  CreateControls();
  LayoutItems();
  Invalidate();
}

void TCustomdxBarControl::ItemsChanged() {
  // Within a BeginInternal block the call does nothing. Without a window the layout still runs,
  // but the controls wait for CreateWnd.
  if (InternalLocked()) return;
  if (HandleAllocated()) CreateControls();
  LayoutItems();
  Invalidate();
}

void TCustomdxBarControl::FontChanged() {
  // The order matters: the metrics are measured with the new font, and the layout in ItemsChanged
  // follows both. A bar without a window gets its metrics later, in CreateWnd.
  UpdateFont();
  if (HandleAllocated()) CalcMetrics();
  if (!InternalLocked()) SetSelectedItem(nullptr);
  ItemsChanged();
}

void TCustomdxBarControl::UpdateFont() {
  if (FBarManager) Canvas().Font().Assign(&FBarManager->Font());
}

// ---- Metrics and look ----

void TCustomdxBarControl::CalcMetrics() {
  // Measured unturned, also for a rotated bar's font.
  gui::TFont plain;
  plain.Assign(&Canvas().Font());
  plain.SetOrientation(0);
  // The screen's device context is used, so measuring does not depend on the bar's window.
  gui::HDC dc = gui::GetDC(nullptr);
  gui::HGDIOBJ old = gui::SelectObject(dc, plain.Handle());
  gui::TSize zero;
  gui::GetTextExtentPoint32(dc, "0", zero);
  FTextSize = zero.cy + 6;
  // A digit 13 pixels high gives a text size of 19, and 19 / 5 = 3 is raised to the minimum of 4.
  // The arrow begins to grow at a text size of 25.
  FMenuArrowHeight = std::max(FTextSize / 5, 4);
  // The handle returned here is deliberately not kept: old still holds the context's first font,
  // and selecting that one again frees both fonts from the context before it is released.
  gui::SelectObject(dc, GetEditFontHandle());
  gui::TSize edit;
  gui::GetTextExtentPoint32(dc, "0", edit);
  gui::SelectObject(dc, old);
  gui::ReleaseDC(nullptr, dc);
  FEditTextSize = edit.cy + 6;
  // With edit digits 7 pixels wide and 13 high, the arrow is 2 * 7 - 1 = 13 wide and the edit text
  // size is 19.
  FComboBoxArrowWidth = 2 * edit.cx - 1;
}

bool TCustomdxBarControl::JoinsChildShadow() const { return FBarManager && FBarManager->UseShadow(); }
gui::HFONT TCustomdxBarControl::GetEditFontHandle() const {
  return FBarManager ? FBarManager->EditFont().Handle() : nullptr;
}
bool TCustomdxBarControl::GetIsCustomizing() const { return FBarManager && FBarManager->GetIsCustomizing(); }
// The four brushes are read from the manager without a null test, so they may be asked for only on
// a bar that has one; Paint checks this first.
gui::HBRUSH TCustomdxBarControl::GetBarBrush() const { return FBarManager->FlatToolbarsBrush(); }
gui::HBRUSH TCustomdxBarControl::GetDownedBrush() const { return FBarManager->FlatToolbarsDownedBrush(); }
gui::HBRUSH TCustomdxBarControl::GetDownedSelBrush() const { return FBarManager->FlatToolbarsDownedSelBrush(); }
gui::HBRUSH TCustomdxBarControl::GetSelBrush() const { return FBarManager->FlatToolbarsSelBrush(); }
bool TCustomdxBarControl::CanShowShadow() const {
  return FDockingStyle == dsNone && FBarManager && FBarManager->UseShadow();
}

bool TCustomdxBarControl::IsAncestorOf(const TCustomdxBarControl* bar) const {
  // The walk starts at the bar itself, so a bar counts as its own ancestor. Null gives false.
  for (const TCustomdxBarControl* b = bar; b; b = b->FParentBar)
    if (b == this) return true;
  return false;
}

// ---- Size queries (an empty bar's until a window lays its items out) ----

int TCustomdxBarControl::MinLength(TxpBarDockingStyle style) {
  if (!FBarManager) return 0;
  // Length runs along the bar, which is downwards for a vertical style. With buttons 23 wide and
  // 22 high, a bar at dsLeft has a minimum length of 22 and AcrossForLength gives 23; at dsTop the
  // two are exchanged.
  return IsVerticalStyle(style) ? FBarManager->ButtonHeight() : FBarManager->ButtonWidth();
}

int TCustomdxBarControl::FullLength(TxpBarDockingStyle style) { return MinLength(style); }

int TCustomdxBarControl::AcrossForLength(TxpBarDockingStyle style, int) {
  if (!FBarManager) return 0;
  return IsVerticalStyle(style) ? FBarManager->ButtonWidth() : FBarManager->ButtonHeight();
}

gui::TSize TCustomdxBarControl::FloatingClientSize() {
  const int length = FullLength(dsTop);
  return {length, AcrossForLength(dsTop, length)};
}

// Finds the side where this window touches FOwnerBounds and returns it as a strip one pixel thick
// in window coordinates. Example: a window at (100,50)-(300,250) below an owner at
// (100,28)-(160,50) shares y = 50. The strip is (101,50)-(159,51) on the screen, one pixel short
// at both ends, and becomes (1,0)-(59,1). The result is empty when there is no window, no owner or
// no contact.
gui::TRect TCustomdxBarControl::JoinedEdge() const {
  if (!HandleAllocated() || FOwnerBounds.IsEmpty()) return {};
  gui::TRect w;
  gui::GetWindowRect(FHandle, w);
  const gui::TRect& o = FOwnerBounds;
  gui::TRect edge;
  if (w.Top == o.Bottom || w.Bottom == o.Top) {
    // A rectangle's bottom lies one past its last row, hence the - 1 when the owner is below.
    const int y = w.Top == o.Bottom ? w.Top : w.Bottom - 1;
    edge = ::Rect(std::max(w.Left + 1, o.Left + 1), y, std::min(w.Right - 1, o.Right - 1), y + 1);
  } else if (w.Left == o.Right || w.Right == o.Left) {
    const int x = w.Left == o.Right ? w.Left : w.Right - 1;
    edge = ::Rect(x, std::max(w.Top + 1, o.Top + 1), x + 1, std::min(w.Bottom - 1, o.Bottom - 1));
  }
  // The sides can be in line without overlapping. Then the larger start lies beyond the smaller
  // end, which makes the strip empty.
  if (edge.IsEmpty()) return {};
  edge.Offset(-w.Left, -w.Top);
  return edge;
}

bool TCustomdxBarControl::IsMaximized() const {
  if (!HandleAllocated()) return false;
  gui::TRect r;
  gui::GetWindowRect(FHandle, r);
  // No maximised state is stored: a window counts as maximised when it fills the work area
  // exactly, however it got that size.
  return r == WorkAreaAt(r.TopLeft());
}

void TCustomdxBarControl::Maximize() {
  TxpBar* bar = Bar();
  if (FDockingStyle != dsNone || !bar || !HandleAllocated()) return;
  const gui::TRect saved = bar->SavedWindowRect();
  // The call works as a toggle. The first one saves the window's rectangle in the bar and grows to
  // the work area; the next one finds the window filling that area and goes back to the saved
  // rectangle.
  if (IsMaximized() && !saved.IsEmpty()) {
    SetBounds(saved.Left, saved.Top, saved.Width(), saved.Height());
  } else {
    gui::TRect r;
    gui::GetWindowRect(Handle(), r);
    bar->SetSavedWindowRect(r);
    const gui::TRect work = WorkAreaAt(r.TopLeft());
    SetBounds(work.Left, work.Top, work.Width(), work.Height());
  }
  UpdateShadow();
}

void TCustomdxBarControl::UpdateShadow() {
  const bool wanted = CanShowShadow() && Visible() && HandleAllocated();
  // An unwanted shadow is hidden but kept for the next time; it is created only when first needed.
  // WM_WINDOWPOSCHANGED calls this method, so the shadow follows the window.
  if (!wanted) {
    if (FShadow) FShadow->SetVisible(false);
    return;
  }
  if (!FShadow) FShadow = std::make_unique<TdxBarShadow>(Handle());
  gui::TRect r;
  gui::GetWindowRect(Handle(), r);
  FShadow->SetOwnerBounds(FOwnerBounds, r);
  FShadow->SetVisible(true);
}

// ---- Selection ----

TdxBarItemControl* TCustomdxBarControl::ItemAtPos(gui::TPoint p) const {
  if (!FItemLinks) return nullptr;
  // During customizing, a bar whose items cannot be customized reports no item at any point, so
  // the mouse handlers treat it as empty.
  if (GetIsCustomizing() && !CanCustomizeItems()) return nullptr;
  for (int i = 0; i < FItemLinks->VisibleItemCount(); ++i) {
    TdxBarItemLink* link = FItemLinks->GetVisibleItem(i);
    if (link->Control() && link->ItemRect.Contains(p)) return link->Control();
  }
  return nullptr;
}

// Tells where a dragged item would land: the control at p, whether p is on the separator that
// begins its group, and which half of the two was hit. Links without a control or with an item of
// another manager are passed over. The outputs are reset even when the result is false.
bool TCustomdxBarControl::GetDropItem(gui::TPoint p, TdxBarItemControl*& control, bool& beginGroup, bool& firstPart,
                                      bool& vertical) const {
  control = nullptr;
  beginGroup = firstPart = false;
  vertical = IsMenuWindow() || Vertical();
  if (!FItemLinks) return false;
  for (int i = 0; i < FItemLinks->VisibleItemCount(); ++i) {
    TdxBarItemLink* link = FItemLinks->GetVisibleItem(i);
    TdxBarItemControl* c = link->Control();
    if (!c || !c->Item() || c->Item()->BarManager() != FBarManager) continue;
    gui::TRect r = link->ItemRect;
    const gui::TRect sep = c->BeginGroupRect;
    const bool onItem = r.Contains(p);
    const bool onSeparator = !onItem && !sep.IsEmpty() && sep.Contains(p);
    if (!onItem && !onSeparator) continue;
    if (onSeparator) r = sep;
    control = c;
    beginGroup = onSeparator;
    // On a horizontal bar a separator that ends above its item lies across the row, so it is
    // halved from top to bottom, like the items of a menu.
    const bool down = vertical || (onSeparator && sep.Bottom <= link->ItemRect.Top);
    // For an item from X = 10 to 30 the middle is 20: 19 counts as the first part, 20 as the
    // second.
    firstPart = down ? p.Y < (r.Top + r.Bottom) / 2 : p.X < (r.Left + r.Right) / 2;
    return true;
  }
  return false;
}

gui::TRect TCustomdxBarControl::GetItemRect(const TdxBarItemControl* control) const {
  return control && control->ItemLink() ? control->ItemLink()->ItemRect : gui::TRect{};
}

void TCustomdxBarControl::SetSelectedItem(TdxBarItemControl* control) {
  if (control == FSelectedItem) return;
  TdxBarItemControl* old = FSelectedItem;
  FSelectedItem = control;
  if (FBarManager) {
    // The manager's selection follows the bar's in two cases: the bar is being customized, or the
    // manager is not customizing at all. A bar that says no while its manager says yes keeps its
    // selection to itself.
    if (GetIsCustomizing()) {
      FBarManager->SetSelectedItem(control);
      // Telling the manager can end with this bar freed, so no member may be used before this
      // check.
      if (!IsLive(this)) return;
    } else if (!FBarManager->GetIsCustomizing()) {
      FBarManager->SetSelectedItem(control);
    }
  }
  SelectionChanged(old, control);
  // The position is noted so that a mouse move reported without real movement, as when a window
  // opens under a resting cursor, is ignored by IgnoreMouseMove and does not undo the selection.
  gui::GetCursorPos(FLastMousePos);
  if (FBarManager) FBarManager->UpdateItemHint(true, "");
}

void TCustomdxBarControl::SelectionChanged(TdxBarItemControl* oldControl, TdxBarItemControl* newControl) {
  if (oldControl) oldControl->Repaint();
  if (newControl) newControl->Repaint();
}

void TCustomdxBarControl::SelectByKey(TdxBarItemControl* control) {
  if (control == FSelectedItem) return;
  // Unlike SelectByMouse, this takes the selection away even from an active editor, and it does
  // not activate the new control. Deactivating can free the bar, hence the check that follows.
  if (FSelectedItem && FSelectedItem->Active()) FSelectedItem->Deactivate(true);
  if (!IsLive(this)) return;
  if (control) control->SetSelectedByMouse(false);
  SetSelectedItem(control);
}

void TCustomdxBarControl::SelectByMouse(TdxBarItemControl* control) {
  if (!HandleAllocated() || control == FSelectedItem) return;
  if (FSelectedItem && FSelectedItem->HasWindow() && FSelectedItem->Active()) return;  // a focused editor keeps it
  if (FSelectedItem && FSelectedItem->Active()) FSelectedItem->Deactivate(false);
  if (!IsLive(this)) return;
  // The mark has to be set before the selection changes, because GetIsSelected reads it when the
  // control is drawn.
  if (control) control->SetSelectedByMouse(true);
  SetSelectedItem(control);
  if (control && IsLive(this)) control->Activate(false);
}

// ---- The active chain ----

void TCustomdxBarControl::SetIsActive(bool value) {
  if (FBarManager) FBarManager->UpdateItemHint(false, "");
  if (value) {
    if (FIsActive) return;
    FIsActive = true;
    TCustomdxBarControl* active = ActiveBarControl();
    // The bars form a stack: each one remembers which bar was active before it, and the
    // deactivation below hands the role back.
    FPrevActiveBarControl = active != this ? active : nullptr;
    SetActiveBarControl(this);
    if (FBarManager && FItemLinks) {
      FBarManager->BeginActionUpdate();
      FItemLinks->UpdateActions();
      FBarManager->EndActionUpdate();
    }
    return;
  }
  if (!FIsActive) return;
  // Cleared before the selection is dropped, so that a nested SetIsActive(false) returns at the
  // test above instead of running the same steps again.
  FIsActive = false;
  if (GetIsCustomizing()) {
    SetSelectedItem(nullptr);
  } else {
    SelectByKey(nullptr);
  }
  if (!IsLive(this)) return;
  if (ActiveBarControl() == this) {
    TCustomdxBarControl* prev = FPrevActiveBarControl;
    // The earlier bar may have been freed or deactivated in the meantime; then no bar is active.
    SetActiveBarControl(IsLive(prev) && prev->FIsActive ? prev : nullptr);
  }
  FPrevActiveBarControl = nullptr;
}

bool TCustomdxBarControl::OwnsWindow(gui::HWND hwnd) const {
  return FSelectedItem && FSelectedItem->OwnsWindow(hwnd);
}

void TCustomdxBarControl::HideAll() {
  // Read in advance, because SetIsActive may free this bar. The calls run from this bar up through
  // its parents, so bars below it in the chain are not reached from here.
  TCustomdxBarControl* parent = FParentBar;
  SetIsActive(false);
  if (IsLive(parent)) parent->HideAll();
}

void TCustomdxBarControl::RestoreFocus() {
  if (!FBarManager) return;
  gui::TCustomForm* form = FBarManager->MainForm();
  if (form->HandleAllocated() && gui::IsWindowVisible(form->Handle())) gui::SetFocus(form->Handle());
}

// ---- Keys ----

void TCustomdxBarControl::DoKeyDown(gui::WORD key) {
  if (!ActiveBarControl() || !FItemLinks) return;
  const bool shift = gui::GetKeyState(gui::VK_SHIFT) < 0;
  bool wasTab = false;
  // In a menu the items run downwards, so Up and Down become Left and Right for the switch below.
  // A real Left or Right does nothing here. The else chain keeps a key that was just mapped from
  // being caught by that last test.
  if (IsMenuWindow()) {
    if (key == gui::VK_UP) key = gui::VK_LEFT;
    else if (key == gui::VK_DOWN) key = gui::VK_RIGHT;
    else if (key == gui::VK_LEFT || key == gui::VK_RIGHT) return;
  }
  if (key == gui::VK_TAB) {
    wasTab = true;
    key = shift ? gui::VK_LEFT : gui::VK_RIGHT;
  }
  TdxBarItemLink* selected = FSelectedItem ? FSelectedItem->ItemLink() : nullptr;
  switch (key) {
    case gui::VK_END:
    case gui::VK_HOME: {
      TdxBarItemLink* link = key == gui::VK_END ? FItemLinks->Last() : FItemLinks->First();
      if (link) SelectByKey(link->Control());
      return;
    }
    case gui::VK_LEFT:
    case gui::VK_RIGHT: {
      // With nothing selected, both directions start at the first link.
      TdxBarItemLink* link = !selected ? FItemLinks->First()
                             : key == gui::VK_LEFT ? FItemLinks->Prev(selected)
                                                   : FItemLinks->Next(selected);
      if (!link) return;
      SelectByKey(link->Control());
      // Tab also executes an item that has its own window, while the arrow keys only select it.
      // The selection is compared first, since SelectByKey may have freed the bar or left another
      // item selected.
      if (wasTab && IsLive(this) && FSelectedItem == link->Control() && FSelectedItem->HasWindow())
        FSelectedItem->Execute();
      return;
    }
    case gui::VK_F10:
      if (FBarManager && FBarManager->UseF10ForMenu()) HideAll();
      return;
    case gui::VK_MENU:
      HideAll();
      return;
    default:
      break;
  }
  // The virtual key codes of letters and digits equal their characters, so the key can serve as
  // the accelerator unchanged.
  const bool letter = key >= 'A' && key <= 'Z';
  const bool digit = key >= '0' && key <= '9';
  if (!letter && !digit) return;
  const gui::TShiftState none;
  TdxBarItemLink* found = FItemLinks->FindItemWithAccel(key, none, selected);
  if (!found || !found->Item() || !found->Item()->Enabled()) return;
  // The search is repeated from the item found. If it returns that same item or nothing, the
  // accelerator is unique. With two items on S, pressing S only selects one of them; with a single
  // one, Return follows as well.
  TdxBarItemLink* other = FItemLinks->FindItemWithAccel(key, none, found);
  const bool unique = !other || other == found;
  SelectByKey(found->Control());
  // Posted rather than handled on the spot, so the Return is processed after the present key
  // message is finished.
  if (unique && IsLive(this) && HandleAllocated()) gui::PostMessage(Handle(), gui::WM_KEYDOWN, gui::VK_RETURN, 0);
}

// ---- Mouse ----

bool TCustomdxBarControl::IgnoreMouseMove(gui::TPoint screenPoint) const {
  return GetIsCustomizing() || screenPoint == FLastMousePos;
}

void TCustomdxBarControl::DoMouseMove(gui::TPoint p) {
  if (FDestroyFlag) return;
  if (DragDownMove(p)) return;
  // This comes before the client area test because a captured mouse may be outside the window, and
  // the pressed look has to change there too. Repainting happens only when the mouse crosses the
  // item's edge.
  if (FClickedControl) {
    const bool over = GetItemRect(FClickedControl).Contains(p);
    if (over != FMouseOverClickedControl) {
      FMouseOverClickedControl = over;
      FClickedControl->Repaint();
    }
  }
  if (!ClientRect().Contains(p)) return;
  gui::TPoint screen;
  gui::GetCursorPos(screen);
  if (IgnoreMouseMove(screen)) return;
  TrackMouseLeave();
  TdxBarItemControl* control = ItemAtPos(p);
  if (control && !control->CanSelect()) control = nullptr;
  if (FSelectedItem && FSelectedItem->HasWindow() && FSelectedItem->Active()) {
    FLastMousePos = screen;
    return;
  }
  if (!control) {
    // Away from the items the selection normally goes. It stays while a toolbar is active, while a
    // button is held down, or while the selected submenu title has its window open.
    const bool keep = (IsToolbar() && FIsActive) || FClickedControl ||
                      (FSelectedItem && FSelectedItem->IsSubMenuItem() && FSelectedItem->GetChildWindow());
    if (keep) {
      FLastMousePos = screen;
      return;
    }
  }
  SelectByMouse(control);
  if (IsLive(this)) FLastMousePos = screen;
}

void TCustomdxBarControl::DoMouseLeave() {
  // With a child bar open, the mouse has probably moved into it, so the item that opened it stays
  // selected. The next line does the same for a drop-down window that is not a submenu.
  if (FChildBar || GetIsCustomizing()) return;
  if (FSelectedItem && FSelectedItem->GetChildWindow() && !FSelectedItem->IsSubMenuItem()) return;
  SelectByMouse(nullptr);
}

void TCustomdxBarControl::DoLButtonDown(gui::TPoint p, gui::TShiftState shift) {
  // The flag is left set here and cleared by DoLButtonUp, so a press and its release are ignored
  // as a pair.
  if (FIgnoreMouseClick) return;
  if (!FItemLinks || FItemLinks->VisibleItemCount() == 0) return;
  // An Alt press on a customizable bar turns customizing on, and the same press then goes on into
  // the customizing branch below.
  if (FBarManager && !GetIsCustomizing() && shift.Contains(gui::ssAlt) && CanCustomizeItems())
    FBarManager->Customizing(true, true);
  if (!IsLive(this)) return;
  if (GetIsCustomizing()) {
    CustomizingButtonDown(p);
    return;
  }
  TdxBarItemControl* control = ItemAtPos(p);
  if (control && (!control->GetEnabled() || !control->CanSelect())) control = nullptr;
  if (!control) return;
  SelectByKey(control);
  // Selecting may free the bar or end with another item selected. The control is only compared
  // here and is used again only if it is still the selected one; the same applies after MouseDown.
  if (!IsLive(this) || FSelectedItem != control) return;
  control->MouseDown(true);
  if (!IsLive(this) || FSelectedItem != control) return;
  if (IsToolbar() && control->CapturesMouse()) {
    FClickedControl = control;
    FMouseOverClickedControl = true;
    gui::SetCapture(Handle());
    control->Repaint();
  }
}

void TCustomdxBarControl::DoLButtonUp(gui::TPoint p) {
  if (FIgnoreMouseClick) {
    FIgnoreMouseClick = false;
    return;
  }
  if (FDragDown) {
    // Reached when the button comes up before the mouse has moved far enough for a drag. The flag
    // is cleared before the capture is released, so the WM_CAPTURECHANGED handler leaves the
    // manager's dragging link alone.
    FDragDown = false;
    if (gui::GetCapture() == Handle()) gui::ReleaseCapture();
    return;
  }
  const bool captured = FClickedControl != nullptr;
  if (captured) {
    // Cleared first, because releasing the capture sends WM_CAPTURECHANGED. The local flag keeps
    // the fact for the last line.
    FClickedControl = nullptr;
    if (gui::GetCapture() == Handle()) gui::ReleaseCapture();
  }
  if (ClientRect().Contains(p) && FIsActive && !GetIsCustomizing()) {
    TdxBarItemControl* control = ItemAtPos(p);
    if (control && control->CanSelect()) {
      // A click needs the release to be over the item that is still selected; pressing one item
      // and letting go over another does not click either.
      if (control == FSelectedItem && control->GetEnabled()) {
        control->Click();
        return;  // the click may have freed this window
      }
      if (!control->GetEnabled() && control != FSelectedItem && IsToolbar()) {
        // Releasing over a disabled toolbar item closes the chain, except while the selected item
        // has a drop-down window open that is not a submenu.
        const bool keep = FSelectedItem && FSelectedItem->GetChildWindow() && !FSelectedItem->IsSubMenuItem();
        if (!keep) HideAll();
        return;
      }
    }
  }
  // A captured press that was let go without a click ends the active state of the whole chain.
  if (captured && IsLive(this)) HideAll();
}

void TCustomdxBarControl::DoDblClick(gui::TPoint p) {
  if (!FSelectedItem || FSelectedItem != ItemAtPos(p)) return;
  const bool press = !GetIsCustomizing() && gui::GetKeyState(gui::VK_MENU) >= 0;
  // A fast second press on a title arrives as a double click: it is a press (it closes the menu
  // the first one opened), never an edit request.
  if (FSelectedItem->IsSubMenuItem()) {
    if (press) DoLButtonDown(p, {});
    return;
  }
  if (press) {
    DoLButtonDown(p, {});
    return;
  }
  // Only a double click during customizing or with Alt held gets this far; the others were turned
  // into presses above.
  if (BarCustomizingHooks && FSelectedItem->ItemLink())
    BarCustomizingHooks->OnCustomizeEditLink(FBarManager, FSelectedItem->ItemLink());
}

void TCustomdxBarControl::TrackMouseLeave() {
  if (HandleAllocated()) StartMouseLeaveTracking(Handle());
}

void TCustomdxBarControl::EndMouseLeaveTracking() {
  if (HandleAllocated()) StopMouseLeaveTracking(Handle());
}

// ---- Painting ----

void TCustomdxBarControl::DrawItem(TdxBarItemControl* control, gui::HDC dc) {
  FBkBrush = GetBarBrush();
  if (!control || !control->ItemLink()) return;
  const gui::TRect r = control->ItemLink()->ItemRect;
  if (r.IsEmpty()) return;
  // The clip rectangle and whatever the item selects into the context are undone by RestoreDC, so
  // they cannot affect the next item.
  const int saved = gui::SaveDC(dc);
  gui::IntersectClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
  control->Draw(dc, r, DrawMode());
  if (GetIsCustomizing() && FBarManager &&
      (control == FSelectedItem || (FBarManager->DraggingItemLink() && FBarManager->DraggingItemLink() == control->ItemLink())))
    DrawCustomizingFrame(dc, control, r);
  gui::RestoreDC(dc, saved);
}

void TCustomdxBarControl::DrawCustomizingFrame(gui::HDC dc, TdxBarItemControl* control, const gui::TRect& r) {
  // Two pixels inside the item: inverted for a sub-item in a menu, else in the window-text colour.
  const gui::TRect edges[] = {::Rect(r.Left, r.Top, r.Right, r.Top + 2), ::Rect(r.Left, r.Bottom - 2, r.Right, r.Bottom),
                              ::Rect(r.Left, r.Top + 2, r.Left + 2, r.Bottom - 2),
                              ::Rect(r.Right - 2, r.Top + 2, r.Right, r.Bottom - 2)};
  // The side strips leave out the corners already covered by the top and bottom ones: inverting a
  // pixel twice would give it its old colour back.
  const bool inverted = control->IsSubMenuItem() && IsMenuWindow();
  for (const gui::TRect& e : edges) {
    if (inverted)
      gui::InvertRect(dc, e);
    else
      gui::FillRect(dc, e, gui::GetSysColorBrush(::COLOR_WINDOWTEXT));
  }
}

void TCustomdxBarControl::Paint() {
  if (!FBarManager) return;
  gui::FillRect(Canvas().Handle(), ClientRect(), GetBarBrush());
}

// ---- Window procedure ----

bool TCustomdxBarControl::IsMouseOutsideChain(gui::UINT msg) const {
  // The two ranges cover the client and non-client mouse messages with both wheels. WM_MOUSELEAVE
  // lies outside them, so a bar outside the chain can still drop its selection.
  const bool mouse = (msg >= gui::WM_MOUSEMOVE && msg <= kMouseHWheel) ||
                     (msg >= gui::WM_NCMOUSEMOVE && msg <= gui::WM_NCMBUTTONDBLCLK);
  if (!mouse) return false;
  TCustomdxBarControl* active = ActiveBarControl();
  if (!active) return false;
  for (const TCustomdxBarControl* b = active; b; b = b->FParentBar)
    if (b == this) return false;
  // If menu B was opened from bar A and is active, A and B get their mouse messages while an
  // unrelated bar C does not. Without an active bar nothing is held back.
  return true;
}

void TCustomdxBarControl::WndProc(gui::TMessage& msg) {
  switch (msg.Msg) {
    case gui::WM_CTLCOLOREDIT:
      gui::SetTextColor(reinterpret_cast<gui::HDC>(msg.WParam), gui::GetSysColor(::COLOR_WINDOWTEXT));
      gui::SetBkColor(reinterpret_cast<gui::HDC>(msg.WParam), gui::GetSysColor(::COLOR_WINDOW));
      msg.Result = reinterpret_cast<gui::LRESULT>(gui::GetSysColorBrush(::COLOR_WINDOW));
      return;
    case gui::WM_KILLFOCUS:
      gui::TCustomControl::WndProc(msg);
      // A null WParam means that no window is named as the one receiving the focus, as when
      // another application takes it; the open chain is closed then.
      if (!msg.WParam) HideAll();
      return;
    case gui::WM_SETFOCUS:
      if (FSelectedItem && FSelectedItem->HasWindow()) {
        gui::TCustomControl::WndProc(msg);
        return;
      }
      // A bar keeps the focus only for a selected item that has its own window; otherwise it
      // passes the focus on to the main form.
      RestoreFocus();
      return;
    case gui::WM_MOUSEACTIVATE:
      // The form stays the active window, yet the click itself is still delivered to the bar.
      msg.Result = gui::MA_NOACTIVATE;
      return;
    case gui::WM_ERASEBKGND:
      if (FBarManager && (!FItemLinks || FItemLinks->VisibleItemCount() == 0))
        gui::FillRect(reinterpret_cast<gui::HDC>(msg.WParam), ClientRect(), GetBarBrush());
      // Reports the background as done, so the default handling does not fill it and cause flicker
      // before painting.
      msg.Result = 1;
      return;
    case gui::WM_CAPTURECHANGED:
      if (FDragDown && FBarManager) {
        // The flag is still set only when the capture was lost from outside, since the bar's own
        // code clears it before releasing. The dragging link is then dropped, unless a drag is
        // already under way.
        FDragDown = false;
        if (!FBarManager->Dragging()) FBarManager->SetDraggingItemLink(nullptr);
      }
      FClickedControl = nullptr;
      gui::TCustomControl::WndProc(msg);
      return;
    case WM_BARREPAINT:
      RepaintBar();
      return;
    case gui::WM_COMMAND:
      // An edit change nobody handled goes back to the control window that sent it.
      gui::TCustomControl::WndProc(msg);
      if (msg.Result == 0 && gui::HIWORD(msg.WParam) == gui::EN_CHANGE && msg.LParam)
        msg.Result = gui::SendMessage(reinterpret_cast<gui::HWND>(msg.LParam), gui::CN_COMMAND, msg.WParam, msg.LParam);
      return;
    case gui::WM_DESTROY:
      // Tracking goes by window handle, so it has to end while the handle is still valid.
      EndMouseLeaveTracking();
      gui::TCustomControl::WndProc(msg);
      return;
    case gui::WM_WINDOWPOSCHANGED:
      gui::TCustomControl::WndProc(msg);
      UpdateShadow();
      return;
    default:
      break;
  }
  // The messages handled above reach the bar whatever chain is active. Those below are first
  // filtered, which keeps bars outside an open menu from reacting to the mouse.
  if (IsMouseOutsideChain(msg.Msg)) return;
  switch (msg.Msg) {
    case gui::WM_KEYDOWN:
      DoKeyDown(static_cast<gui::WORD>(msg.WParam));
      return;
    case gui::WM_MOUSEMOVE:
      DoMouseMove(PointOf(msg.LParam));
      return;
    case gui::WM_MOUSELEAVE:
      DoMouseLeave();
      return;
    case gui::WM_LBUTTONDOWN:
      FLastButtonDownPoint = PointOf(msg.LParam);
      DoLButtonDown(PointOf(msg.LParam), ShiftOfKeys(msg.WParam));
      return;
    case gui::WM_LBUTTONUP:
      DoLButtonUp(PointOf(msg.LParam));
      return;
    case gui::WM_LBUTTONDBLCLK:
      DoDblClick(PointOf(msg.LParam));
      return;
    case gui::WM_RBUTTONDOWN:
      DoRButtonDown(PointOf(msg.LParam));
      return;
    default:
      break;
  }
  gui::TCustomControl::WndProc(msg);
}

void TCustomdxBarControl::CustomizingButtonDown(gui::TPoint p) {
  TdxBarItemControl* control = ItemAtPos(p);
  // An item that belongs to another manager can be neither selected nor dragged from here.
  if (control && (!control->Item() || control->Item()->BarManager() != FBarManager)) return;
  // A press on the item already selected opens or closes it; a press on another one closes the old
  // item and selects the new one in the next block.
  if (control && control == FSelectedItem) {
    if (control->Active())
      control->Deactivate(true);
    else
      control->Activate(true);
    if (!IsLive(this)) return;
    FBarManager->SetSelectedItem(control);
  }
  if (control != FSelectedItem) {
    if (FSelectedItem && FSelectedItem->Active()) FSelectedItem->Deactivate(true);
    if (!IsLive(this)) return;
    if (control) control->SetSelectedByMouse(true);
    SetSelectedItem(control);
    if (!IsLive(this)) return;
  }
  if (!control) return;
  // This only prepares a drag: DragDownMove starts it once the mouse has moved far enough. The
  // capture lets the moves arrive even from outside the window.
  FBarManager->SetDraggingItemLink(control->ItemLink());
  FDragDown = true;
  FDragPoint = p;
  gui::SetCapture(Handle());
}

bool TCustomdxBarControl::DragDownMove(gui::TPoint p) {
  if (!FDragDown) return false;
  const int cx = gui::GetSystemMetrics(gui::SM_CXDRAG), cy = gui::GetSystemMetrics(gui::SM_CYDRAG);
  // With a system drag distance of 4 and a press at X = 50, the still zone covers 46 to 53;
  // reaching 45 or 54 starts the drag. Inside the zone the move counts as used up, so the
  // selection does not change.
  const gui::TRect still = ::Rect(FDragPoint.X - cx, FDragPoint.Y - cy, FDragPoint.X + cx, FDragPoint.Y + cy);
  if (still.Contains(p)) return true;
  // The link is fetched and the flag cleared before the capture is released; the WM_CAPTURECHANGED
  // handler would otherwise reset the link that the drag needs.
  TdxBarItemLink* link = FBarManager->DraggingItemLink();
  FDragDown = false;
  if (gui::GetCapture() == Handle()) gui::ReleaseCapture();
  if (!link || !link->Item()) return true;
  if (link->Control() && link->Control()->Active()) link->Control()->Deactivate(true);
  FBarManager->DragAndDrop(link->Item(), link, false);
  return true;
}

void TCustomdxBarControl::DoRButtonDown(gui::TPoint p) {
  if (!GetIsCustomizing() || !FBarManager) return;
  TdxBarItemControl* control = ItemAtPos(p);
  // Beside the items a menu shows no popup, whereas a toolbar shows one with a null link.
  if (!control && IsMenuWindow()) return;
  if (FSelectedItem && FSelectedItem->Active()) FSelectedItem->Deactivate(true);
  if (!IsLive(this)) return;
  FBarManager->SetSelectedItem(control);
  if (control) SelectByKey(control);
  if (!IsLive(this)) return;
  ShowCustomizingPopup(FBarManager, control ? control->ItemLink() : nullptr, ClientToScreen(p));
}

// ---- TdxBarItemControl ----

TdxBarItemControl::~TdxBarItemControl() {
  TCustomdxBarControl* parent = Parent();
  // The bar and the manager both hold plain pointers to the selected control. Each is cleared only
  // if it means this one, so the selection of another control is left alone.
  if (parent && parent->SelectedControl() == this) parent->SetSelectedControl(nullptr);
  TxpBarManager* manager = GetBarManager();
  if (manager && manager->SelectedItem() == this) manager->SetSelectedItem(nullptr);
}

TxpBarItem* TdxBarItemControl::Item() const { return FItemLink ? FItemLink->Item() : nullptr; }
TxpBarManager* TdxBarItemControl::GetBarManager() const { return FItemLink ? FItemLink->GetBarManager() : nullptr; }
TCustomdxBarControl* TdxBarItemControl::Parent() const { return FItemLink ? FItemLink->GetBarControl() : nullptr; }
bool TdxBarItemControl::IsOnToolbar() const { return Parent() && Parent()->IsToolbar(); }

void TdxBarItemControl::SetPressed(bool value) {
  if (value == FPressed) return;
  FPressed = value;
  Repaint();
}

void TdxBarItemControl::Repaint() {
  TCustomdxBarControl* parent = Parent();
  if (!parent || !parent->HandleAllocated()) return;
  // Only marks the item's rectangle for the next paint, without erasing; nothing is drawn during
  // the call.
  gui::InvalidateRect(parent->Handle(), &FItemLink->ItemRect, 0);
}

void TdxBarItemControl::Refresh() {
  if (TCustomdxBarControl* parent = Parent()) parent->ItemsChanged();
}

void TdxBarItemControl::CaptionChanged() { Refresh(); }

void TdxBarItemControl::EnabledChanged() {
  TCustomdxBarControl* parent = Parent();
  // An item that becomes disabled while selected loses the selection, which also clears it in the
  // manager when the bar reports it there.
  if (parent && !GetEnabled() && parent->SelectedControl() == this) parent->SetSelectedItem(nullptr);
  Repaint();
}

bool TdxBarItemControl::IsOwnItem() const { return Item() && Item()->BarManager() == GetBarManager(); }

bool TdxBarItemControl::CanSelect() const {
  TCustomdxBarControl* parent = Parent();
  // During customizing only the owner matters: disabled items can be selected too, and the test
  // for missing room below is skipped.
  if (parent && parent->GetIsCustomizing()) return IsOwnItem();
  // Links a single-row toolbar had no room for are not shown and cannot be reached.
  if (parent && parent->IsToolbar() && parent->HandleAllocated() && FItemLink && FItemLink->ItemRect.IsEmpty())
    return false;
  return true;
}

void TdxBarItemControl::Execute() {
  if (!GetEnabled()) return;
  // Taken before MouseDown, which may close the bar. The click follows only if the bar is still
  // live and the link still holds this control.
  TCustomdxBarControl* parent = Parent();
  MouseDown(false);
  if (IsLiveBarControl(parent) && FItemLink->Control() == this) Click();
}

void TdxBarItemControl::Activate(bool) { FIsActive = true; }
void TdxBarItemControl::Deactivate(bool) { FIsActive = false; }

bool TdxBarItemControl::GetIsSelected() const {
  TCustomdxBarControl* parent = Parent();
  if (!parent || parent->SelectedControl() != this) return false;
  // A disabled item is not shown as selected when the mouse got there, but it is when the keys
  // did, so keyboard users can see where they are.
  return !(FSelectedByMouse && !GetEnabled());
}

bool TdxBarItemControl::JoinsShadow() const { return Parent() && Parent()->JoinsChildShadow(); }

std::string TdxBarItemControl::GetCaption() const { return FItemLink ? FItemLink->GetCaption() : std::string(); }
// A control whose link or item is gone counts as disabled, so Execute does nothing for it.
bool TdxBarItemControl::GetEnabled() const { return Item() && Item()->Enabled(); }
std::string TdxBarItemControl::GetHint() const { return Item() ? Item()->Hint() : std::string(); }

}  // namespace xpbars
