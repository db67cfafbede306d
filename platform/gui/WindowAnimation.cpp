#include "platform/gui/WindowAnimation.h"

#include <algorithm>

namespace gui {

namespace {

constexpr DWORD kStepMs = 10;

// The part of a w x h window shown at `fraction` (0..1) of a slide in the given directions: a slide
// towards the right uncovers from the left edge, one towards the left from the right edge, and so on.
HRGN SlideRegion(int w, int h, double fraction, DWORD flags) {
  const int sw = static_cast<int>(w * fraction + 0.5), sh = static_cast<int>(h * fraction + 0.5);
  int l = 0, t = 0, r = w, b = h;
  if (flags & AW_HOR_POSITIVE) r = sw;
  else if (flags & AW_HOR_NEGATIVE) l = w - sw;
  if (flags & AW_VER_POSITIVE) b = sh;
  else if (flags & AW_VER_NEGATIVE) t = h - sh;
  return CreateRectRgn(l, t, r, b);
}

}  // namespace

BOOL AnimateWindow(HWND hwnd, DWORD time, DWORD flags) {
  if (!IsWindow(hwnd) || !(GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)) return 0;
  const DWORD directions = AW_HOR_POSITIVE | AW_HOR_NEGATIVE | AW_VER_POSITIVE | AW_VER_NEGATIVE;
  if (!(flags & AW_SLIDE) || !(flags & directions)) return 0;
  const bool hide = (flags & AW_HIDE) != 0;
  const bool visible = (GetWindowLong(hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
  if (hide != visible) return 0;

  // The window's own region comes back at the end.
  HRGN own = CreateRectRgn(0, 0, 0, 0);
  const bool hadRegion = GetWindowRgn(hwnd, own) != ERROR_REGION;
  TRect wr;
  GetWindowRect(hwnd, wr);
  const int w = wr.Width(), h = wr.Height();
  const DWORD steps = std::max<DWORD>(1, time / kStepMs);
  const DWORD pause = steps > 0 ? time / steps : 0;

  if (!hide) {
    SetWindowRgn(hwnd, SlideRegion(w, h, 0, flags), 0);
    ShowWindow(hwnd, SW_SHOWNA);
  }
  for (DWORD i = 1; i <= steps; ++i) {
    const double shown = static_cast<double>(i) / steps;
    SetWindowRgn(hwnd, SlideRegion(w, h, hide ? 1 - shown : shown, flags), 1);
    UpdateWindow(hwnd);
    Sleep(pause);
  }
  if (hide) ShowWindow(hwnd, SW_HIDE);
  if (hadRegion) {
    SetWindowRgn(hwnd, own, !hide);
  } else {
    SetWindowRgn(hwnd, nullptr, !hide);
    DeleteObject(own);
  }
  return 1;
}

}  // namespace gui
