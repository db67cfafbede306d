// Hint windows and the application's hint timing.
#include "platform/gui/Hints.h"

#include <algorithm>

#include "platform/gui/Forms.h"

namespace gui {

// ---- THintWindow ------------------------------------------------------------------------------

THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner) {
  // Stays hidden until ActivateHintData. FParentFont is cleared so that the screen's hint font is
  // not replaced by a parent's.
  FVisible = false;
  FColor = clInfoBk;
  FParentFont = false;
  if (Screen) FFont.Assign(&Screen->HintFont());
  FFont.SetColor(clInfoText);
}

THintWindow::~THintWindow() = default;

void THintWindow::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  // Assigned rather than added, so the styles the base class chose are dropped: the hint is a
  // bordered popup that stays on top and is not activated.
  params.Style = WS_POPUP | WS_BORDER;
  params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
  if (!DropShadow) params.ExStyle |= WS_EX_NOSHADOW;
  params.WndParent = Application ? Application->Handle() : nullptr;
}

void THintWindow::Dispatch(TMessage& msg) {
  switch (msg.Msg) {
    case WM_NCHITTEST: msg.Result = HTTRANSPARENT; return;  // the mouse goes through
    case WM_MOUSEACTIVATE: msg.Result = MA_NOACTIVATE; return;
    case WM_ACTIVATE:
      return;
    default: TCustomControl::Dispatch(msg);
  }
}

// Tries a single line first; a hint with line breaks or wider than maxWidth is measured again,
// wrapped at maxWidth. The size includes the border: text of 100 by 13 gives 106 by 15.
TRect THintWindow::CalcHintRect(int maxWidth, std::string_view hint, void* /*data*/) {
  maxWidth = std::max(1, maxWidth);
  Canvas().SetFont(FFont);
  const HDC dc = Canvas().Handle();
  TRect r = Rect(0, 0, 0, 0);
  const bool oneLine = hint.find_first_of("\r\n") == std::string_view::npos;
  if (oneLine) DrawText(dc, hint, r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  if (!oneLine || r.Width() > maxWidth) {
    r = Rect(0, 0, maxWidth, 0);
    DrawText(dc, hint, r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  }
  // Text inset by 2 on each side, inside a 1-pixel border.
  r.Right += 6;
  r.Bottom += 2;
  return r;
}

void THintWindow::ActivateHint(TRect rect, std::string_view hint) { ActivateHintData(rect, hint, nullptr); }

void THintWindow::ActivateHintData(TRect rect, std::string_view hint, void* /*data*/) {
  FText = std::string(hint);
  HandleNeeded();
  SetWindowText(FHandle, FText);
  SetWindowPos(FHandle, HWND_TOPMOST, rect.Left, rect.Top, rect.Width(), rect.Height(),
               SWP_SHOWWINDOW | SWP_NOACTIVATE);
  FVisible = true;
  FShowing = true;
  // A window that was already showing may keep its size, so new text needs a repaint of its own.
  InvalidateRect(FHandle, nullptr, 1);
}

// Destroys the window instead of just hiding it; the next ActivateHintData makes it anew through
// HandleNeeded.
void THintWindow::ReleaseHandle() {
  if (FHandle) ShowWindow(FHandle, SW_HIDE);
  FVisible = false;
  FShowing = false;
  DestroyHandle();
}

void THintWindow::Paint() {
  TCanvas& c = Canvas();
  TRect r = ClientRect();
  c.Brush().SetColor(FColor);
  c.FillRect(r);
  c.SetFont(FFont);
  SetBkMode(c.Handle(), TRANSPARENT);
  // The same side insets as in CalcHintRect, so that lines break where they were measured: 106
  // less the border and 2 on each side leaves 100.
  r.Left += 2;
  r.Right -= 2;
  r.Top += 1;
  DrawText(c.Handle(), FText, r, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
}

THintWindowClass HintWindowClass = HintWindowClassOf<THintWindow>();

// "Save|Saves the file" gives "Save"; text starting with the bar gives an empty string, for which
// ActivateHint shows nothing.
std::string GetShortHint(std::string_view hint) {
  const std::size_t bar = hint.find('|');
  return std::string(bar == std::string_view::npos ? hint : hint.substr(0, bar));
}

// ---- The application's hints ------------------------------------------------------------------

// Forgets the hint control when it is freed.
class THintControlWatch final : public TComponent {
 public:
  THintControlWatch() : TComponent(nullptr) {}
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (operation == TOperation::opRemove) ApplicationHints().Forget(static_cast<TControl*>(component));
  }
};

namespace {

THintControlWatch& Watch() {
  static THintControlWatch* watch = new THintControlWatch;  // lives as long as the program
  return *watch;
}

// The control under a window's client point: the windowed control, or its graphic child there.
TControl* ControlAt(HWND hwnd, TPoint screenPos) {
  TWinControl* w = FindControl(hwnd);
  if (!w) return nullptr;
  const TPoint p = w->ScreenToClient(screenPos);
  if (TControl* g = w->ControlAtPos(p, false)) return g;
  return w;
}

// The control whose hint shows over the control: itself or the nearest parent with a hint.
TControl* HintTargetOf(TControl* control) {
  if (!Application || !Application->ShowHint) return nullptr;
  // The nearest control with a hint text decides: if its ShowHint is off, the search ends with
  // nothing instead of going on to the parents.
  for (TControl* c = control; c; c = c->Parent())
    if (!c->Hint.empty()) return c->ShowHint ? c : nullptr;
  return nullptr;
}

}  // namespace

TApplicationHints& ApplicationHints() {
  // Never destroyed: its hint window holds drawing objects whose table may be gone by the time
  // function statics are destroyed at exit.
  static TApplicationHints* hints = new TApplicationHints;
  return *hints;
}

// Replaces a timer still running under id. System timers repeat, so the callback first kills its
// own, which makes each fire once. The cursor is read when the timer fires, as it may have moved
// since.
void TApplicationHints::StartTimer(UINT_PTR& id, int ms, bool show) {
  if (id) KillTimer(nullptr, id);
  id = SetTimer(nullptr, 0, static_cast<UINT>(std::max(1, ms)), [this, show](HWND, UINT, UINT_PTR, DWORD) {
    if (show) {
      KillTimer(nullptr, FShowTimer);
      FShowTimer = 0;
      TPoint p;
      GetCursorPos(p);
      ActivateHint(p);
    } else {
      KillTimer(nullptr, FHideTimer);
      FHideTimer = 0;
      HideHint();
      // FHintControl stays set, so the hint does not return while the pointer rests on the same
      // control; the next control waits for the full HintPause again.
      FHintActive = false;
    }
  });
}

void TApplicationHints::StopTimers() {
  if (FShowTimer) KillTimer(nullptr, FShowTimer);
  if (FHideTimer) KillTimer(nullptr, FHideTimer);
  FShowTimer = FHideTimer = 0;
}

// The control is being destroyed, so no free notification is withdrawn here, unlike in CancelHint.
void TApplicationHints::Forget(TControl* control) {
  if (control != FHintControl) return;
  StopTimers();
  HideHint();
  FHintControl = nullptr;
}

void TApplicationHints::HideHint() {
  if (FHintWindow && FHintWindow->IsHintShowing()) FHintWindow->ReleaseHandle();
}

// Clearing FHintControl lets a later mouse move over the same control start the full wait again.
void TApplicationHints::CancelHint() {
  StopTimers();
  HideHint();
  if (FHintControl) FHintControl->RemoveFreeNotification(&Watch());
  FHintControl = nullptr;
  FHintActive = false;
}

void TApplicationHints::ActivateHint(TPoint cursorPos) {
  TControl* control = HintTargetOf(ControlAt(WindowFromPoint(cursorPos), cursorPos));
  // Falls back on the control the timer was started for; the check below asks again, since its
  // hint may be switched off by now.
  if (!control) control = FHintControl;
  if (!control || !HintTargetOf(control)) {
    HideHint();
    return;
  }
  THintInfo info;
  info.HintControl = control;
  info.HintStr = GetShortHint(control->Hint);
  info.HintPos = TPoint{cursorPos.X, cursorPos.Y + std::max(16, GetSystemMetrics(SM_CYCURSOR))};
  info.HintMaxWidth = Screen ? Screen->Width() : 1024;
  info.HintColor = HintColor;
  info.CursorRect = control->ClientRect();
  info.CursorPos = control->ScreenToClient(cursorPos);
  // The control may change info through the pointer or refuse with a result other than 0;
  // OnShowHint then sees the changed values and can refuse too.
  bool canShow = control->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) == 0;
  if (canShow && OnShowHint) OnShowHint(info.HintStr, canShow, info);
  if (!canShow || info.HintStr.empty()) {
    HideHint();
    return;
  }
  if (!FHintWindow) FHintWindow = HintWindowClass ? HintWindowClass(nullptr) : std::make_unique<THintWindow>(nullptr);
  FHintWindow->SetColor(info.HintColor);
  TRect r = FHintWindow->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
  r = Bounds(info.HintPos.X, info.HintPos.Y, r.Width(), r.Height());
  // Inside the work area of the monitor under the cursor.
  if (Screen) {
    if (TMonitor* m = Screen->MonitorFromPoint(cursorPos)) {
      const TRect& wa = m->WorkareaRect;
      // Shifts left just far enough: a hint from 1850 to 1950 in a work area ending at 1920 moves
      // by -30. If it is wider than the area, its left edge wins.
      const int dx = std::max(wa.Left - r.Left, std::min(0, wa.Right - r.Right));
      int dy = 0;
      if (r.Bottom > wa.Bottom) dy = cursorPos.Y - r.Height() - r.Top;  // above the cursor instead
      r = Bounds(r.Left + dx, std::max(wa.Top, r.Top + dy), r.Width(), r.Height());
    }
  }
  FHintWindow->ActivateHintData(r, info.HintStr, info.HintData);
  FHintActive = true;
  StartTimer(FHideTimer, info.HideTimeout > 0 ? info.HideTimeout : HintHidePause, false);
}

void TApplicationHints::HintMouseMessage(TControl* control, UINT msg, TPoint /*screenPos*/) {
  switch (msg) {
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE: {
      TControl* target = HintTargetOf(control);
      // Moves within one control end here; otherwise each would restart the wait.
      if (target == FHintControl) return;
      StopTimers();
      HideHint();
      if (FHintControl) FHintControl->RemoveFreeNotification(&Watch());
      FHintControl = target;
      if (!target) {
        FHintActive = false;
        return;
      }
      target->FreeNotification(&Watch());
      // FHintActive outlives HideHint above, so going from one shown hint to the next control
      // takes the short pause.
      StartTimer(FShowTimer, FHintActive ? HintShortPause : HintPause, true);
      return;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_MOUSEWHEEL: CancelHint(); return;
    default: return;
  }
}

void InstallApplicationHints() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // Static, because the hook callbacks capture nothing and need the handles for CallNextHookEx.
  static HHOOK mouseHook = nullptr, keyHook = nullptr;
  mouseHook = SetWindowsHookEx(WH_MOUSE, [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (code == HC_ACTION) {
      const auto* mh = reinterpret_cast<const TMouseHookStruct*>(lParam);
      TControl* under = mh->wHitTestCode == static_cast<UINT>(HTERROR) ? nullptr : ControlAt(mh->hwnd, mh->pt);
      ApplicationHints().HintMouseMessage(under, static_cast<UINT>(wParam), mh->pt);
    }
    return CallNextHookEx(mouseHook, code, wParam, lParam);
  });
  keyHook = SetWindowsHookEx(WH_KEYBOARD, [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (code == HC_ACTION) {
      TApplicationHints& hints = ApplicationHints();
      // A key cancels a hint on the screen; one still waiting for its timer is left alone.
      if (hints.HintWindow() && hints.HintWindow()->IsHintShowing()) hints.CancelHint();
    }
    return CallNextHookEx(keyHook, code, wParam, lParam);
  });
}

}  // namespace gui
