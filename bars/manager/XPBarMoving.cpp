// Moving a bar: the dock under the moving bar, one step of the move (with the wait before a
// floating bar docks) and the move loop, which holds the mouse capture until the primary button
// goes up or Esc is pressed.
#include <algorithm>

#include "bars/manager/XPBarControls.h"
#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBarRoutines.h"
#include "bars/manager/XPBars.h"
#include "bars/manager/XPBarsModule.h"
#include "bars/manager/XPDockControls.h"

namespace xpbars {
namespace {
// The move loop's timer does nothing when it fires. Its ticks only end WaitMessage, so the loop
// re-checks FMoving and the capture at least about every 100 ms even without input.
constexpr gui::UINT kLoopTimerMs = 100;

// BoundsRect is relative to the parent, so it is moved to screen coordinates before it grows by z
// on each side. The test is half-open: a dock of width 0 at x = 100 with z = 10 takes x from 90 to
// 109, so an empty dock can still be hit.
bool InZone(TdxDockControl* dock, gui::TPoint p, int z) {
  gui::TRect r = dock->BoundsRect();
  const gui::TPoint origin = dock->Parent() ? dock->Parent()->ClientToScreen({r.Left, r.Top}) : gui::TPoint{r.Left, r.Top};
  r = ::Bounds(origin.X, origin.Y, r.Width(), r.Height());
  r.Left -= z;
  r.Right += z;
  r.Top -= z;
  r.Bottom += z;
  return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}
}  // namespace

// The result dsNone with a null dock means "float here". Holding Ctrl forces that result over any
// dock.
void TdxBars::GetDockZoneAtPos(TCustomdxBarControl* bar, gui::TPoint p, bool ctrlHeld, TxpBarDockingStyle& style,
                               TdxDockControl*& dock) const {
  style = dsNone;
  dock = nullptr;
  if (ctrlHeld) return;
  auto* window = dynamic_cast<TdxBarControl*>(bar);
  TxpBar* owner = window ? window->Bar() : nullptr;
  if (!owner) return;
  // Where zones overlap, as at a form's corners, the first match wins, so this order puts left and
  // right before top and bottom.
  for (TxpBarDockingStyle side : {dsLeft, dsRight, dsTop, dsBottom})
    for (int i = 0; i < FBarManager->GetDockControlCount(); ++i) {
      TdxDockControl* d = FBarManager->GetDockControl(i);
      if (d->GetDockingStyle() != side || !d->Visible() || !d->Enabled()) continue;
      if (!window->CanBeDocked(side) || !FBarManager->CanDock(owner, side, d) || !InZone(d, p, FDockingZoneSize))
        continue;
      style = side;
      dock = d;
      return;
    }
}

void TdxBars::MoveBarTo(TCustomdxBarControl* bar, gui::TPoint p, bool ctrlHeld, bool allowDockNow) {
  auto* window = dynamic_cast<TdxBarControl*>(bar);
  TxpBar* owner = window ? window->Bar() : nullptr;
  if (!owner) return;
  // Stored before the early return below, so the dock timer works with the newest point. The point
  // already includes FMovingOffset, and the timer passes it on unchanged.
  FLastMovePoint = p;
  TxpBarDockingStyle style;
  TdxDockControl* dock;
  GetDockZoneAtPos(bar, p, ctrlHeld, style, dock);
  // A bar that may not float stays where it is while the point is outside the docks.
  if (style == dsNone && !FBarManager->CanDock(owner, dsNone, nullptr)) return;
  if (style != dsNone && bar->DockingStyle() == dsNone && !allowDockNow) {
    // A floating bar docks only when it stays over the dock for the wait time.
    if (FDockTimer) gui::KillTimer(nullptr, FDockTimer);
    // Each step over a dock restarts the timer, so the wait counts from the last step and not from
    // entering the zone.
    FDockTimer = gui::SetTimer(nullptr, 0, static_cast<gui::UINT>(FBarManager->WaitForDockingTime()),
                               [this, bar](gui::HWND, gui::UINT, gui::UINT_PTR, gui::DWORD) {
                                 // A Windows timer repeats until killed, so it is stopped first to
                                 // make it fire once.
                                 gui::KillTimer(nullptr, FDockTimer);
                                 FDockTimer = 0;
                                 if (!FMoving || FMovingBarControl != bar) return;
                                 // The cursor as the move last saw it (each cursor change comes here).
                                 MoveBarTo(bar, FLastMovePoint, CurrentShiftState().Contains(gui::ssCtrl), true);
                               });
    // Until the wait is over the bar goes on as a floating one and follows the cursor across the
    // dock.
    style = dsNone;
    dock = nullptr;
  } else if (style == dsNone && FDockTimer) {
    // Leaving the zone, or pressing Ctrl over it, cancels the wait.
    gui::KillTimer(nullptr, FDockTimer);
    FDockTimer = 0;
  }
  // Top-left client point of a floating bar. FMovingOffset only serves the choice of a dock row,
  // so it is taken out again. With the cursor at (500, 300), FMovingOffset (0, 6) and a grip at
  // (20, 5), p is (500, 306) and the origin (480, 295).
  const gui::TPoint origin{p.X - FMovingOffset.X - FMovingStaticOffset.X, p.Y - FMovingOffset.Y - FMovingStaticOffset.Y};
  // With the same style and dock the bar only shifts in place. The steps below are for a real
  // change of host.
  if (style == bar->DockingStyle() && dock == bar->DockControl()) {
    if (dock)
      dock->MoveBarControl(bar, p);
    else
      window->MoveFloatingTo(origin);
    return;
  }
  if (!owner->Visible()) return;
  const bool shown = bar->HandleAllocated() && gui::IsWindowVisible(bar->Handle());
  bar->SetVisible(false);
  // The old dock must let go while the bar still refers to it, before the style and dock are
  // replaced.
  if (TdxDockControl* old = bar->DockControl()) old->RemoveBarControl(bar, true);
  owner->FDockingStyle = style;
  // For a form dock the bar keeps only the style. The cast relies on each dock that is not a form
  // dock being a TdxBarDockControl.
  owner->FDockControl = dock && !dock->IsFormDock() ? static_cast<TdxBarDockControl*>(dock) : nullptr;
  if (dock) {
    bar->SetDockingStyle(style);
    bar->SetDockControl(dock);
    dock->InsertBarControl(bar, p, true);
  } else {
    bar->BeginInternal();
    bar->SetDockingStyle(dsNone);
    bar->SetDockControl(nullptr);
    const gui::TSize size = bar->FloatingClientSize();
    bar->EndInternal();
    const gui::TPoint offset = window->ClientOffset();
    // The origin is a client point, so the window starts one client offset further up and left.
    // The bottom border is taken to be as thick as the side one: offset (3, 20) and size 200 x 24
    // give a window of 206 x 47.
    bar->SetBounds(origin.X - offset.X, origin.Y - offset.Y, size.cx + 2 * offset.X, size.cy + offset.Y + offset.X);
  }
  bar->SetVisible(true);
  if (shown || bar->HandleAllocated()) gui::ShowWindow(bar->Handle(), gui::SW_SHOWNOACTIVATE);
  bar->FrameChanged();
  bar->UpdateShadow();
  owner->DockingStyleChanged();
}

void TdxBars::BeginMoving(TCustomdxBarControl* bar, gui::TPoint cursor) {
  auto* window = dynamic_cast<TdxBarControl*>(bar);
  TxpBar* owner = window ? window->Bar() : nullptr;
  // With every style forbidden FMoving is not set, which makes MoveBar return at once.
  if (!owner || (owner->NotDocking() & dsAllStyles) == dsAllStyles) return;
  FMoving = true;
  FMovingBarControl = bar;
  FMovingBarOriginalDockingStyle = bar->DockingStyle();
  FMovingOffset = {0, 0};
  const gui::TPoint clientOrigin = bar->ClientToScreen({0, 0});
  FMovingStaticOffset = {cursor.X - clientOrigin.X, cursor.Y - clientOrigin.Y};
  if (TdxDockControl* dock = bar->DockControl()) {
    window->StorePosition();
    const gui::TPoint oldPlace = dock->ClientToScreen({bar->Left(), bar->Top()});
    TdxDockCol* col = dock->FindCol(bar);
    int r = 0;
    for (int i = 0; i < dock->GetRowCount(); ++i)
      if (col && dock->GetRow(i) == col->DockRow()) r = i;
    const bool ownRow = col && col->DockRow()->ColCount() == 1;
    int lo1, hi1, lo, hi;
    // Picks a position across the rows that falls in the bar's present row, so the first step does
    // not throw it into another one wherever it was gripped. With m1 = 10, lo = 26 and m = 38 in a
    // shared row, start is max(15, 14) = 15 and middle is 26; a cursor at 34 then gives the offset
    // -8.
    dock->BandInterval(r - 1, lo1, hi1);
    dock->BandInterval(r, lo, hi);
    const int m1 = dock->BandSplit(lo1, hi1);
    const int m = dock->BandSplit(lo, hi);
    int middle;
    if (ownRow) {
      middle = m1 + 2;
    } else {
      const int start = std::max(m1 + 5, lo - (m - lo));
      middle = (start + m) / 2;
    }
    const gui::TPoint c = dock->ScreenToClient(cursor);
    if (dock->Vertical())
      FMovingOffset.X = middle - c.X;
    else
      FMovingOffset.Y = middle - c.Y;
    // The bar is put back at its old screen place with the moving state already set, so the dock
    // lays it out as a moving bar from the start. oldPlace has to be read before the removal.
    dock->RemoveBarControl(bar, false);
    bar->SetMoving(true);
    dock->InsertBarControl(bar, {oldPlace.X, oldPlace.Y}, false);
  }
  bar->SetMoving(true);
}

void TdxBars::EndMoving() {
  if (!FMoving) return;
  if (FDockTimer) gui::KillTimer(nullptr, FDockTimer);
  FDockTimer = 0;
  // The state is cleared before the bar is touched, so a nested call returns at the top. The
  // pointer is kept in a local for the last steps.
  TCustomdxBarControl* bar = FMovingBarControl;
  FMoving = false;
  FMovingBarControl = nullptr;
  if (!bar) return;
  bar->SetMoving(false);
  if (TdxDockControl* dock = bar->DockControl()) dock->StorePositions();
}

void TdxBars::MoveBar(TCustomdxBarControl* bar, gui::TPoint cursor) {
  BeginMoving(bar, cursor);
  if (!FMoving) return;
  ProcessPaintMessages();
  gui::TCustomForm* customizing = FBarManager->GetIsCustomizing() ? GetCustomizingForm() : nullptr;
  // The capture goes to a window other than the bar's own, because MoveBarTo hides the bar and
  // changes its host during the move.
  gui::HWND captureWindow = nullptr;
  if (customizing && customizing->HandleAllocated())
    captureWindow = customizing->Handle();
  else if (gui::Application && gui::Application->Handle() && gui::IsWindowVisible(gui::Application->Handle()))
    captureWindow = gui::Application->Handle();
  else
    captureWindow = FBarManager->MainForm()->Handle();
  gui::SetCapture(captureWindow);
  const gui::TCursor oldCursor = gui::Screen ? gui::Screen->Cursor() : gui::crDefault;
  if (gui::Screen) gui::Screen->SetCursor(gui::crSizeAll);
  const gui::UINT_PTR timer = gui::SetTimer(nullptr, 0, kLoopTimerMs, [](gui::HWND, gui::UINT, gui::UINT_PTR, gui::DWORD) {});
  gui::TPoint last = cursor;
  auto step = [&](gui::TPoint at) {
    // Keeps the raw cursor point, without the offset, so replaying it for a key does not add the
    // offset twice.
    last = at;
    MoveBarTo(bar, {at.X + FMovingOffset.X, at.Y + FMovingOffset.Y}, CurrentShiftState().Contains(gui::ssCtrl), false);
    ProcessPaintMessages();
  };
  bool quit = false;
  int quitCode = 0;
  // Dispatched messages can end the move or take the capture away, so both are tested on each
  // turn.
  while (FMoving && gui::GetCapture() == captureWindow) {
    gui::TMsg msg;
    if (!gui::PeekMessage(msg, nullptr, 0, 0, gui::PM_REMOVE)) {
      gui::WaitMessage();
      continue;
    }
    if (msg.message == gui::WM_QUIT) {
      quit = true;
      quitCode = static_cast<int>(msg.wParam);
      break;
    }
    if (msg.message == gui::WM_MOUSEMOVE) {
      // A move without the button means that its release went elsewhere, so the drag ends here.
      if (!(msg.wParam & gui::MK_LBUTTON)) break;
      gui::TPoint p{msg.pt.X, msg.pt.Y};
      if (msg.hwnd) {
        // The signed macros keep negative coordinates intact, which occur on monitors left of or
        // above the primary one.
        p = {gui::GET_X_LPARAM(msg.lParam), gui::GET_Y_LPARAM(msg.lParam)};
        gui::ClientToScreen(msg.hwnd, p);
      }
      // Windows also sends mouse moves without a change of position. Passing them on would restart
      // the dock wait again and again.
      if (p.X != last.X || p.Y != last.Y) step(p);
      continue;
    }
    if (msg.message == gui::WM_LBUTTONUP) break;
    if (msg.message == gui::WM_KEYDOWN || msg.message == gui::WM_KEYUP || msg.message == gui::WM_SYSKEYDOWN ||
        msg.message == gui::WM_SYSKEYUP) {
      if (msg.wParam == static_cast<gui::WPARAM>(gui::VK_ESCAPE)) break;
      // Ctrl changes whether the bar may dock, so the last point is replayed without waiting for
      // the mouse. Key messages are not dispatched during the move.
      if (msg.wParam == static_cast<gui::WPARAM>(gui::VK_CONTROL) || msg.wParam == static_cast<gui::WPARAM>(gui::VK_SHIFT))
        step(last);
      continue;
    }
    // Timer callbacks run from here too, among them the one that docks a floating bar.
    gui::DispatchMessage(msg);
  }
  if (gui::GetCapture() == captureWindow) gui::ReleaseCapture();
  gui::KillTimer(nullptr, timer);
  EndMoving();
  if (gui::Screen) gui::Screen->SetCursor(oldCursor);
  // The quit was taken off the queue, so it is posted again after the cleanup for the loop around.
  if (quit) gui::PostQuitMessage(quitCode);
}

}  // namespace xpbars
