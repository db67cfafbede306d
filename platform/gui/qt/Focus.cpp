// Focus, activation and capture of windows, the key state and the caret.
#include "platform/gui/qt/WindowSystem.h"

#include "platform/gui/qt/LayerWindow.h"

#include <algorithm>

namespace gui {
namespace detail {

// Tracks the layer's active window, focus, capture and caret, and tells windows about changes by
// sending messages. Activation runs through ActivateInternal: SetFocus calls it first when the
// target lies in another top-level window, and WindowLeaving calls it to pass activation on.
// Handlers run during these calls and may move the state again or destroy windows, so the globals
// are written before a message goes out and checked again after it. The caret is separate: a hide
// count and a blink flag decide whether it shows, and FlushCaret brings the screen in line after a
// change.
std::optional<Caret> gCaret;
// In milliseconds; 0 stops the blinking and leaves a shown caret steady.
UINT gCaretBlinkTime = 530;
QTimer* gCaretTimer = nullptr;
// ---- Focus, activation, capture ----

// Enabled here and in every parent (a disabled window disables what it holds).
bool IsEnabledChain(const Window* w) {
  for (; w; w = Win(w->parent))
    if (w->style & WS_DISABLED) return false;
  return true;
}

bool CanActivate(const Window& w) {
  return IsTopLevel(w) && !w.messageOnly && w.native && (w.style & WS_VISIBLE) && !(w.style & WS_DISABLED) &&
         !w.destroying;
}

static void SendActivateApp(bool active) {
  // A copy, because the handlers may create or destroy top-level windows during the loop.
  const std::vector<HWND> tops = TopLevels();
  for (HWND h : tops)
    if (Window* w = Win(h); w && !w->destroying) CallProc(w, WM_ACTIVATEAPP, active ? 1 : 0, 0);
}

// Makes the top-level window (or none) the active one; `native` asks the platform to activate its
// native window too.
HWND ActivateInternal(HWND hwnd, WPARAM how, bool native) {
  const HWND old = gActive;
  if (old == hwnd) return old;
  // Set before the messages, so handlers already see the new window and a nested call for the same
  // one returns at once.
  gActive = hwnd;
  if (old && gCapture) SendMessage(gCapture, WM_CANCELMODE, 0, 0);
  if (Window* o = Win(old); o && !o->destroying) {
    SendMessage(old, WM_NCACTIVATE, 0, reinterpret_cast<LPARAM>(hwnd));
    SendMessage(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
  }
  // The application as a whole changes state only when activation comes from no window or goes to
  // none, not when it passes between two of its windows.
  if (!old || !hwnd) SendActivateApp(hwnd != nullptr);
  // A handler above may have activated another window or destroyed this one. The remaining
  // activation messages would then be out of date and are skipped.
  if (gActive == hwnd && Win(hwnd)) {
    if (native) {
      Window* w = Win(hwnd);
      if (w->native && w->native->window && w->native->shownNatively) w->native->window->requestActivate();
    }
    SendMessage(hwnd, WM_NCACTIVATE, 1, reinterpret_cast<LPARAM>(old));
    SendMessage(hwnd, WM_ACTIVATE, how, reinterpret_cast<LPARAM>(old));
  }
  // The focus lies in the active window or nowhere.
  if (gFocus && (!gActive || GetAncestorRoot(gFocus) != gActive)) {
    const HWND lost = gFocus;
    // Cleared first, so that a handler asking for the focus during WM_KILLFOCUS gets none.
    gFocus = nullptr;
    SendMessage(lost, WM_KILLFOCUS, 0, 0);
  }
  return old;
}

// The window that becomes active when `leaving` is hidden or destroyed: its owner, else the
// topmost window that can be active.
static HWND NextActiveWindow(HWND leaving) {
  Window* w = Win(leaving);
  if (w && w->owner) {
    Window* o = TopLevelOf(Win(w->owner));
    if (o && o->self != leaving && CanActivate(*o)) return o->self;
  }
  const std::vector<HWND>& tops = TopLevels();
  // The list runs from bottom to top, so it is searched from its end. Windows owned by the leaving
  // one are passed over, as are tool windows and those that refuse activation.
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    Window* t = Win(*it);
    if (!t || *it == leaving || t->owner == leaving || !CanActivate(*t) || (t->exStyle & (WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW)))
      continue;
    return *it;
  }
  return nullptr;
}

// A top-level window leaves the screen: activation moves on, a focus or capture inside it goes.
void WindowLeaving(HWND hwnd, bool destroying) {
  if (gCapture && (gCapture == hwnd || IsChild(hwnd, gCapture))) {
    // A window being destroyed loses the capture without a message, while hiding goes through
    // ReleaseCapture and sends WM_CAPTURECHANGED.
    if (destroying) gCapture = nullptr;
    else ReleaseCapture();
  }
  Window* w = Win(hwnd);
  if (!w) return;
  if (IsTopLevel(*w) && gActive == hwnd) ActivateInternal(NextActiveWindow(hwnd), WA_ACTIVE, true);
  if (gFocus && (gFocus == hwnd || IsChild(hwnd, gFocus))) {
    // After the activation above, the focus may already have moved out. If it is still inside, a
    // top-level window or one being destroyed drops it to nowhere.
    if (destroying || IsTopLevel(*w)) {
      const HWND lost = gFocus;
      gFocus = nullptr;
      SendMessage(lost, WM_KILLFOCUS, 0, 0);
    } else {
      SetFocus(GetAncestorRoot(hwnd));  // a hidden child hands the focus to its form
    }
  }
  if (destroying && gCaret && (gCaret->owner == hwnd || IsChild(hwnd, gCaret->owner))) DestroyCaret();
}

}  // namespace detail

using namespace detail;

// ---- Focus, activation, capture ----

HWND SetFocus(HWND hwnd) {
  const HWND old = gFocus;
  if (!hwnd) {
    if (old) {
      gFocus = nullptr;
      SendMessage(old, WM_KILLFOCUS, 0, 0);
    }
    return old;
  }
  Window* w = Win(hwnd);
  if (!w || w->messageOnly || w->destroying || !IsEnabledChain(w)) return nullptr;
  if (old == hwnd) return old;
  Window* top = TopLevelOf(w);
  if (top->self != gActive && CanActivate(*top)) ActivateInternal(top->self, WA_ACTIVE, true);
  if (!Win(hwnd)) return nullptr;
  // For a field in an inactive form, the form's default WM_ACTIVATE first focuses the form itself.
  // previous is then the form, which gets WM_KILLFOCUS before the field gets WM_SETFOCUS, while
  // the caller still receives the older window.
  const HWND previous = gFocus;  // activation may have moved it already
  if (previous == hwnd) return old;
  gFocus = hwnd;
  if (previous && Win(previous)) SendMessage(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  // Skipped when the WM_KILLFOCUS handler has moved the focus elsewhere or destroyed the window.
  if (gFocus == hwnd && Win(hwnd)) SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  return old;
}

HWND GetFocus() { return Win(gFocus) ? gFocus : nullptr; }

HWND SetActiveWindow(HWND hwnd) {
  if (!hwnd) return ActivateInternal(nullptr, WA_INACTIVE, false);
  Window* w = Win(hwnd);
  if (!w || !CanActivate(*w)) return nullptr;
  return ActivateInternal(hwnd, WA_ACTIVE, true);
}
HWND GetActiveWindow() { return Win(gActive) ? gActive : nullptr; }
BOOL SetForegroundWindow(HWND hwnd) {
  // Accepts a child and activates its top-level window, whereas SetActiveWindow refuses a child.
  Window* t = TopLevelOf(Win(hwnd));
  if (!t || !CanActivate(*t)) return 0;
  ActivateInternal(t->self, WA_ACTIVE, true);
  return 1;
}
HWND GetForegroundWindow() { return GetActiveWindow(); }

static void GrabPointer(HWND hwnd, bool grab) {
  Window* t = TopLevelOf(Win(hwnd));
  // Only X grabs the pointer for a window; other platforms say they cannot.
  if (t && t->native && t->native->window && t->native->shownNatively && QGuiApplication::platformName() == "xcb")
    t->native->window->setMouseGrabEnabled(grab);
}

HWND SetCapture(HWND hwnd) {
  const HWND old = gCapture;
  if (!Win(hwnd) || old == hwnd) return old;
  gCapture = hwnd;
  // The grab belongs to the native top-level window, so it is given up only when the capture moves
  // to another one.
  if (old && GetAncestorRoot(old) != GetAncestorRoot(hwnd)) GrabPointer(old, false);
  GrabPointer(hwnd, true);
  if (Win(old)) SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return Win(old) ? old : nullptr;
}
BOOL ReleaseCapture() {
  const HWND old = gCapture;
  if (!old) return 1;
  gCapture = nullptr;
  GrabPointer(old, false);
  if (Win(old)) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return 1;
}
HWND GetCapture() { return Win(gCapture) ? gCapture : nullptr; }

SHORT GetKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  const uint8_t v = gKeyState[vk];
  // Bit 0x80 means pressed and moves to the sign bit, bit 0x01 is the toggle state: 0x81 becomes
  // 0x8001, a negative SHORT.
  return static_cast<SHORT>(((v & 0x80) ? 0x8000 : 0) | (v & 0x01));
}
SHORT GetAsyncKeyState(int vk) { return GetKeyState(vk); }

// ---- Caret ----

static void RestartCaretBlink() {
  if (!QCoreApplication::instance()) return;
  if (!gCaretTimer) {
    gCaretTimer = new QTimer(QCoreApplication::instance());
    QObject::connect(gCaretTimer, &QTimer::timeout, [] {
      if (!gCaret || gCaret->hideLevel > 0) return;
      gCaret->blinkOn = !gCaret->blinkOn;
      FlushCaret();
    });
  }
  // Starting a running timer begins its interval anew, so a caret just shown or moved stays
  // visible for a full blink period.
  if (gCaret && gCaret->hideLevel == 0 && gCaretBlinkTime > 0) gCaretTimer->start(static_cast<int>(gCaretBlinkTime));
  else gCaretTimer->stop();
}

BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height) {
  if (!Win(hwnd)) return 0;
  DestroyCaret();
  Caret c;
  c.owner = hwnd;
  // The size of a bitmap replaces the one passed in. Without one, a zero width or height takes the
  // system border size, and at least 1 pixel is kept.
  if (GdiBitmap* b = Bitmap(bitmap)) {
    width = b->width;
    height = b->height;
  }
  c.width = std::max(1, width ? width : GetSystemMetrics(SM_CXBORDER));
  c.height = std::max(1, height ? height : GetSystemMetrics(SM_CYBORDER));
  gCaret = c;
  return 1;
}
BOOL DestroyCaret() {
  if (!gCaret) return 0;
  const bool shown = gCaret->hideLevel == 0;
  if (shown) {
    // The caret is taken off the screen while its position is still known; after the reset
    // FlushCaret would have nothing to go by.
    gCaret->blinkOn = false;
    FlushCaret();
  }
  gCaret.reset();
  RestartCaretBlink();
  return 1;
}
BOOL ShowCaret(HWND hwnd) {
  if (!gCaret || (hwnd && hwnd != gCaret->owner) || gCaret->hideLevel == 0) return 0;
  // Hiding is counted, so two calls of HideCaret need two of ShowCaret before the caret appears
  // again.
  if (--gCaret->hideLevel == 0) {
    gCaret->blinkOn = true;
    FlushCaret();
  }
  RestartCaretBlink();
  return 1;
}
BOOL HideCaret(HWND hwnd) {
  if (!gCaret || (hwnd && hwnd != gCaret->owner)) return 0;
  if (gCaret->hideLevel++ == 0) FlushCaret();  // hidden now: the flush takes it away
  RestartCaretBlink();
  return 1;
}
BOOL SetCaretPos(int x, int y) {
  if (!gCaret) return 0;
  const bool shown = gCaret->hideLevel == 0;
  if (shown) {
    // Removed at the old position first, then drawn at the new one. A hidden caret just stores the
    // position.
    gCaret->blinkOn = false;
    FlushCaret();
  }
  gCaret->pos = {x, y};
  if (shown) {
    gCaret->blinkOn = true;
    FlushCaret();
    RestartCaretBlink();
  }
  return 1;
}
BOOL GetCaretPos(TPoint& p) {
  if (!gCaret) return 0;
  p = gCaret->pos;
  return 1;
}
UINT GetCaretBlinkTime() { return gCaretBlinkTime; }
BOOL SetCaretBlinkTime(UINT ms) {
  gCaretBlinkTime = ms;
  RestartCaretBlink();
  return 1;
}

}  // namespace gui
