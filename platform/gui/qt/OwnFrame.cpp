// Windows that draw their own frame, the window-manager states and the minimum tracking size.
#include "platform/gui/OwnFrame.h"

#include "platform/gui/qt/LayerWindow.h"
#include "platform/gui/qt/WindowSystem.h"

namespace gui {

using namespace detail;

// Switches top-level windows between their own and the system's frame, and applies minimize,
// maximize and restore to both the style bits and the Qt window. IsZoomed and IsIconic read only
// the style bits, so these change even while there is no Qt window.
void SetWindowOwnFrame(HWND hwnd, bool own) {
  Window* w = Win(hwnd);
  if (!w || !IsTopLevel(*w) || w->ownFrame == own) return;
  w->ownFrame = own;
  if (QWindow* q = NativeWindowOf(*w)) {
    // Read before the flags change, so that a hidden window is not shown by the switch.
    const bool shown = q->isVisible();
    q->setFlags(FlagsFor(*w));
    if (shown) q->show();
  }
  ComputeClient(*w);
  InvalidateWindowArea(*w);
}

BOOL WindowHasOwnFrame(HWND hwnd) {
  const Window* w = Win(hwnd);
  return w && w->ownFrame;
}

BOOL IsZoomed(HWND hwnd) {
  const Window* w = Win(hwnd);
  return w && (w->style & WS_MAXIMIZE) ? 1 : 0;
}

BOOL IsIconic(HWND hwnd) {
  const Window* w = Win(hwnd);
  return w && (w->style & WS_MINIMIZE) ? 1 : 0;
}

namespace detail {

void ApplyWindowManagerCommand(HWND hwnd, WPARAM command) {
  Window* w = Win(hwnd);
  if (!w || !IsTopLevel(*w)) return;
  QWindow* q = NativeWindowOf(*w);
  switch (command) {
    case SC_MINIMIZE:
      // WS_MAXIMIZE stays set, so a maximized window that is minimized counts as both zoomed and
      // iconic.
      w->style |= WS_MINIMIZE;
      if (q) q->showMinimized();
      break;
    case SC_MAXIMIZE:
      w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
      if (q) q->showMaximized();
      break;
    case SC_RESTORE:
      w->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
      if (q) q->showNormal();
      break;
    default:
      break;
  }
}

void ApplyMinTrackSize(Window& w) {
  if (!w.native || !w.native->window) return;
  // Starts at zero, so a window procedure that fills in nothing leaves the Qt minimum size
  // untouched.
  TMinMaxInfo info{};
  CallProc(&w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  if (info.ptMinTrackSize.X > 0 || info.ptMinTrackSize.Y > 0)
    w.native->window->setMinimumSize(QSize(std::max(0, info.ptMinTrackSize.X), std::max(0, info.ptMinTrackSize.Y)));
}

}  // namespace detail

}  // namespace gui
