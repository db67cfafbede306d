// Dragging a document-bar button: its own message loop, the bar under the cursor, the drop line,
// and the drop on a bar or on no bar.
#include <cstdlib>
#include <utility>

#include "gui/documents/XPDocBar.h"
#include "platform/gui/DragDrop.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Winapi.h"

using namespace gui;

namespace {

// Runs a button drag from press to drop in a nested message loop. MouseDown arms it, MouseMove
// starts it past the system's drag distance, and DragButton then holds the capture until release
// or cancel. Each real movement goes through DragMoveTo, which finds the target, asks its handler
// and returns whether a drop is accepted; the last answer decides whether DropAt runs.
// FDragOverControl carries a target window from DragMoveTo to DropAt.
constexpr UINT kForcedShownMessage = WM_USER + 3;

// Every other bar shows its buttons while a drag runs (an auto-hidden one too).
void ForceShowOtherBars(const TXPDocBarControl* self, bool show) {
  for (TXPDocBarControl* bar : DocBarControls())
    if (bar != self && bar->HandleAllocated()) SendMessage(bar->Handle(), kForcedShownMessage, show ? 1 : 0, 0);
}

}  // namespace

// Climbs from the window under the cursor to a bar or a button. The button case matters for a
// popped-out bar: its panel then hangs under the popup, so the parents no longer lead to the bar.
TXPDocBarControl* TXPDocBarControl::DocBarAt(TPoint screen) {
  HWND window = WindowFromPoint(screen);
  for (TControl* control = window ? FindControl(window) : nullptr; control; control = control->Parent()) {
    if (auto* bar = dynamic_cast<TXPDocBarControl*>(control)) return bar;
    if (auto* button = dynamic_cast<TXPDocBarButton*>(control)) return button->Bar();
  }
  return nullptr;
}

bool TXPDocBarControl::DragMoveTo(TXPDocBarButton* button, TPoint screen, TXPDocBarControl*& over) {
  TXPDocBarControl* bar = DocBarAt(screen);
  // Forgotten on each move, so that DropAt cannot reach a window the cursor has already left.
  FDragOverControl = nullptr;
  if (!bar && OnGetDragTarget) {
    // A control of a window: the handler names the bar or the window it stands for.
    TControl* target = FindDragTarget(screen, false);
    if (target) OnGetDragTarget(this, target);
    bar = dynamic_cast<TXPDocBarControl*>(target);
    if (!bar && target && target->OnDragOver) FDragOverControl = target;
  }
  // The bar just left must lose its drop line before over moves on to the new one.
  if (over && over != bar) over->SetDropLineIndex(-1);
  over = bar;
  if (FDragOverControl) {
    const TPoint local = FDragOverControl->ScreenToClient(screen);
    bool accept = false;
    FDragOverControl->OnDragOver(FDragOverControl, button, local.X, local.Y, TDragState::dsDragMove, accept);
    if (accept) return true;
    // A window that does not take the button is no place for it: the drop goes nowhere.
    FDragOverControl = nullptr;
  }
  if (!bar) return (FDragOptions & doAllowDropNowhere) != 0;
  const TPoint local = bar->ScreenToClient(screen);
  const int dropIndex = bar->GetDropIndexAt(local.X, local.Y);
  bool accept = false;
  if (bar->OnButtonDragOver) bar->OnButtonDragOver(bar, button, dropIndex, accept);
  if ((bar->FDragOptions & doDrawDropLine) && accept) bar->SetDropLineIndex(dropIndex);
  else bar->SetDropLineIndex(-1);
  return accept;
}

void TXPDocBarControl::DropAt(TXPDocBarButton* button, TPoint screen, TXPDocBarControl* over) {
  if (over) {
    const TPoint local = over->ScreenToClient(screen);
    const int dropIndex = over->GetDropIndexAt(local.X, local.Y);
    over->SetDropLineIndex(-1);
    if (over->OnButtonDragDrop) over->OnButtonDragDrop(over, button, dropIndex);
    return;
  }
  // Cleared before the handler runs, so no pointer to the window outlasts the drop.
  if (TControl* window = std::exchange(FDragOverControl, nullptr)) {
    const TPoint local = window->ScreenToClient(screen);
    if (window->OnDragDrop) window->OnDragDrop(window, button, local.X, local.Y);
    return;
  }
  bool taken = false;
  if ((FDragOptions & doAllowDropNowhere) && OnButtonDropNowhere) OnButtonDropNowhere(this, button, screen, taken);
}

void TXPDocBarControl::DragButton(TXPDocBarButton* button, TPoint start) {
  if (!button || !(FDragOptions & doAllowDragButtons) || !button->HandleAllocated()) return;
  // Stays raised until after DropAt, because the button is still used once the drop handlers
  // return. DoClick raises the same counter, so it has to nest.
  ++button->FSuppressRelease;
  const HWND capture = button->Handle();
  SetCapture(capture);
  ForceShowOtherBars(this, true);
  TXPDocBarControl* over = nullptr;
  // Stays false until the cursor moves, so a release at the starting point drops nothing.
  bool accept = false;
  bool dropped = false;
  TPoint last = button->ClientToScreen(start);
  for (;;) {
    if (GetCapture() != capture) break;
    TMsg msg;
    if (!GetMessage(msg, nullptr, 0, 0)) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // the application's quit goes on
      break;
    }
    if (msg.message == WM_MOUSEMOVE) {
      TPoint screen;
      GetCursorPos(screen);
      // Windows also sends WM_MOUSEMOVE when the cursor has not moved; those do not ask the
      // handlers again.
      if (screen.X != last.X || screen.Y != last.Y) {
        last = screen;
        accept = DragMoveTo(button, screen, over);
        Screen->SetCursor(accept ? crDrag : crNoDrop);
      }
      continue;
    }
    if (msg.message == WM_LBUTTONUP) {
      dropped = true;
      break;
    }
    if ((msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) && msg.wParam == VK_ESCAPE) break;
    if (msg.message == WM_CANCELMODE) break;
    TranslateMessage(msg);
    DispatchMessage(msg);
  }
  if (GetCapture() == capture) ReleaseCapture();
  // Leaving by Escape, quit or lost capture skips DropAt, so the line is removed here as well.
  if (over) over->SetDropLineIndex(-1);
  ForceShowOtherBars(this, false);
  // The button ends its press where the drag ended.
  const TPoint local = button->ScreenToClient(last);
  SendMessage(capture, WM_LBUTTONUP, 0, MAKELPARAM(local.X, local.Y));
  Screen->SetCursor(crDefault);
  // Uses the last point DragMoveTo judged, so the drop happens where accept was given.
  if (dropped && accept) DropAt(button, last, over);
  --button->FSuppressRelease;
}

// ---- The button's part ----------------------------------------------------------------------------------

void TXPDocBarButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TXPCustomDocBarButton::MouseDown(button, shift, x, y);
  FPotentialDrag = button == TMouseButton::mbLeft && FBar && (FBar->FDragOptions & doAllowDragButtons);
  FStartDragPt = TPoint{x, y};
}

void TXPDocBarButton::MouseMove(TShiftState shift, int x, int y) {
  TXPCustomDocBarButton::MouseMove(shift, x, y);
  // The real key state catches a release that never reached this button.
  if (!FPotentialDrag || !(gui::GetKeyState(VK_LBUTTON) & 0x8000)) return;
  // With a drag size of 4, moving 3 pixels both ways is still a click; 4 pixels either way starts
  // the drag.
  if (std::abs(x - FStartDragPt.X) < GetSystemMetrics(SM_CXDRAG) &&
      std::abs(y - FStartDragPt.Y) < GetSystemMetrics(SM_CYDRAG))
    return;
  // Cleared first, as DragButton returns only when the drag is over; one press starts at most one
  // drag.
  FPotentialDrag = false;
  FBar->DragButton(this, FStartDragPt);
}
