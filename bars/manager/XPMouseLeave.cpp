/*
 * Keeps one process-wide record of the window being tracked. A start tries the system call first
 * and falls back to a thread timer when that call is absent or refuses; both ways fill the same
 * record, so stopping and querying need not know which is in use. With the system's tracking
 * nothing here hears of the leave itself, so the window stays recorded until a stop, another start
 * or a reload.
 */
#include "bars/manager/XPMouseLeave.h"

#include "bars/manager/XPBarRoutines.h"
#include "platform/gui/Messages.h"
#include "platform/gui/NonClientTracking.h"

namespace xpbars {
namespace {

constexpr gui::UINT kFallbackInterval = 50;

struct TLeaveTracking {
  bool LookedUp = false;
  gui::TTrackMouseEventProc Track = nullptr;
  gui::HWND Tracked = nullptr;
  gui::UINT_PTR Timer = 0;
};

TLeaveTracking& Tracking() {
  static TLeaveTracking tracking;
  return tracking;
}

gui::TTrackMouseEventProc SystemTracking() {
  TLeaveTracking& t = Tracking();
  // LookedUp is kept apart from Track so that a failed lookup, which leaves nil, is not repeated
  // on every call.
  if (!t.LookedUp) {
    t.LookedUp = true;
    t.Track = reinterpret_cast<gui::TTrackMouseEventProc>(gui::GetSystemProcAddress("user32.dll", "TrackMouseEvent"));
  }
  return t.Track;
}

void StopTimer() {
  TLeaveTracking& t = Tracking();
  if (t.Timer) gui::KillTimer(nullptr, t.Timer);
  t.Timer = 0;
}

void TimerTick(gui::HWND, gui::UINT, gui::UINT_PTR, gui::DWORD) {
  TLeaveTracking& t = Tracking();
  if (!t.Tracked || !gui::IsWindow(t.Tracked)) {
    StopTimer();
    t.Tracked = nullptr;
    return;
  }
  gui::TPoint p;
  gui::GetCursorPos(p);
  if (DeepestVisibleWindowAt(p) == t.Tracked) return;
  const gui::HWND left = t.Tracked;
  // Cleared before the send: a handler of the message may start tracking again, and clearing
  // afterwards would wipe that new request.
  t.Tracked = nullptr;
  StopTimer();
  gui::SendMessage(left, gui::WM_MOUSELEAVE, 0, 0);
}

}  // namespace

void StartMouseLeaveTracking(gui::HWND hwnd) {
  if (!hwnd) return;
  TLeaveTracking& t = Tracking();
  if (gui::TTrackMouseEventProc track = SystemTracking()) {
    gui::TTrackMouseEvent request;
    request.dwFlags = gui::TME_LEAVE;
    request.hwndTrack = hwnd;
    if (track(&request)) {
      t.Tracked = hwnd;
      return;
    }
  }
  t.Tracked = hwnd;
  if (!t.Timer) t.Timer = gui::SetTimer(nullptr, 0, kFallbackInterval, &TimerTick);
}

void StopMouseLeaveTracking(gui::HWND hwnd) {
  TLeaveTracking& t = Tracking();
  if (!hwnd || t.Tracked != hwnd) return;
  if (gui::TTrackMouseEventProc track = SystemTracking()) {
    gui::TTrackMouseEvent request;
    request.dwFlags = gui::TME_LEAVE | gui::TME_CANCEL;
    request.hwndTrack = hwnd;
    track(&request);
  }
  t.Tracked = nullptr;
  StopTimer();
}

gui::HWND MouseLeaveTrackedWindow() { return Tracking().Tracked; }

void ReloadMouseLeaveTracking() {
  StopTimer();
  Tracking() = TLeaveTracking();
}

}  // namespace xpbars
