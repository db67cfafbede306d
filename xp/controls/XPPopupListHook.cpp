// The drop-down list's hooks: opening, closing and the combo box's replaced window procedure.
#include "xp/controls/XPPopupListHook.h"

#include "platform/gui/Forms.h"
#include "platform/gui/Winapi.h"

using namespace gui;

TXPPopupListHook::TXPPopupListHook(TWinControl& list, TWindowProc keys, std::function<void()> close)
    : FList(list), FKeys(std::move(keys)), FClose(std::move(close)) {}

// The hook is registered under this object and its lambda captures it, so it must be gone before
// the object is. Application may already be null at shutdown.
TXPPopupListHook::~TXPPopupListHook() {
  RestoreComboProc();
  if (Application) Application->UnhookMainWindow(this);
}

// Once RestoreComboProc has emptied FComboProc, a late message still gets the default handling.
LRESULT TXPPopupListHook::CallComboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) const {
  return FComboProc ? CallWindowProc(FComboProc, hwnd, msg, wParam, lParam) : DefWindowProc(hwnd, msg, wParam, lParam);
}

void TXPPopupListHook::ShowOnMonitor(TWinControl& list, int x, int y, int width, int height) {
  TMonitorDescription monitor{};
  // The nearest-monitor flag gives a monitor even for a point off the desktop. With a right edge
  // of 1920, x 1800 and width 200, the overshoot is 80 and x becomes 1720.
  if (GetMonitorInfo(MonitorFromPoint({x, y}, MONITOR_DEFAULTTONEAREST), monitor)) {
    if (x + width > monitor.rcMonitor.Right) x -= x + width - monitor.rcMonitor.Right;
    if (y + height > monitor.rcMonitor.Bottom) y -= y + height - monitor.rcMonitor.Bottom;
  }
  SetWindowPos(list.Handle(), HWND_TOPMOST, x, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void TXPPopupListHook::Open(HWND combo, TCloseOn closeOn) {
  FOpen = true;
  SetCapture(FList.Handle());
  Application->HookMainWindow(
      [this, closeOn](TMessage& m) {
        // WParam is 0 when the application is being deactivated; AnyActivation closes on both
        // kinds.
        if (m.Msg == WM_ACTIVATEAPP && (closeOn == TCloseOn::AnyActivation || m.WParam == 0) && FOpen) FClose();
        return false;
      },
      this);
  FCombo = combo;
  FComboProc = SetWindowProc(FCombo, FKeys);
}

void TXPPopupListHook::RestoreComboProc() {
  if (!FCombo) return;
  // The combo box's window may have been destroyed while the list was open, so the handle is
  // tested first.
  if (IsWindow(FCombo) && FComboProc) SetWindowProc(FCombo, FComboProc);
  FCombo = nullptr;
  FComboProc = nullptr;
}

bool TXPPopupListHook::Close(TCapture capture) {
  const bool wasOpen = FOpen;
  // Cleared before any message is sent: cancelling or releasing the capture can bring
  // WM_CAPTURECHANGED back to CapturedMessage, which would call FClose again if the list still
  // counted as open.
  FOpen = false;
  RestoreComboProc();
  if (Application) Application->UnhookMainWindow(this);
  if (wasOpen) {
    const bool all = capture == TCapture::ListAndChildren;
    if (HWND holder = GetCapture(); holder && (all || holder != FList.Handle())) SendMessage(holder, WM_CANCELMODE, 0, 0);
    // The capture is read again because the holder may have given it up while handling
    // WM_CANCELMODE.
    if (FList.HandleAllocated() &&
        (GetCapture() == FList.Handle() || (all && IsChild(FList.Handle(), GetCapture()))))
      ReleaseCapture();
  }
  if (FList.HandleAllocated())
    SetWindowPos(FList.Handle(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  FList.SetVisible(false);
  return wasOpen;
}

bool TXPPopupListHook::CapturedMessage(TMessage& m, const std::function<void()>& toChild,
                                       const std::function<bool(TMessage&)>& mouse) {
  if (!FOpen) return false;
  if (m.Msg == WM_CAPTURECHANGED) {
    // LParam is the window gaining the capture, null when there is none; null also closes the
    // list.
    const auto to = reinterpret_cast<HWND>(m.LParam);
    if (to && FList.HandleAllocated() && IsChild(FList.Handle(), to)) toChild();
    else if (to != FList.Handle()) FClose();  // the capture was lost
    return true;
  }
  if (m.Msg == WM_CANCELMODE) {
    FClose();
    return true;
  }
  return m.Msg >= WM_MOUSEFIRST && m.Msg < WM_MOUSEWHEEL && mouse(m);
}

bool TXPPopupListHook::OutsideList(TWinControl& list, const TMessage& m, TPoint& screen) {
  screen = TPoint{m.XPos(), m.YPos()};
  gui::ClientToScreen(list.Handle(), screen);
  TRect window;
  // The window rectangle includes the border, so a press on the list's edge counts as inside.
  GetWindowRect(list.Handle(), window);
  return !window.Contains(screen);
}
