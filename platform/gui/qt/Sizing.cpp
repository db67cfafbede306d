// Sizing a top-level window by an edge or corner: through the window manager where it offers it,
// else in a loop of the layer's own; either way every new rectangle goes through WM_SIZING first.
#include "platform/gui/Sizing.h"

#include "platform/gui/OwnFrame.h"
#include "platform/gui/qt/LayerWindow.h"
#include "platform/gui/qt/WindowSystem.h"

namespace gui::detail {

namespace {

Qt::Edges QtEdgesOf(WPARAM edge) {
  switch (edge) {
    case WMSZ_LEFT: return Qt::LeftEdge;
    case WMSZ_RIGHT: return Qt::RightEdge;
    case WMSZ_TOP: return Qt::TopEdge;
    case WMSZ_BOTTOM: return Qt::BottomEdge;
    case WMSZ_TOPLEFT: return Qt::TopEdge | Qt::LeftEdge;
    case WMSZ_TOPRIGHT: return Qt::TopEdge | Qt::RightEdge;
    case WMSZ_BOTTOMLEFT: return Qt::BottomEdge | Qt::LeftEdge;
    case WMSZ_BOTTOMRIGHT: return Qt::BottomEdge | Qt::RightEdge;
    default: return {};
  }
}

// The rectangle `original` with the edges of `edge` moved by the pointer's travel, never smaller
// than the window's minimum tracking size (the moved edges give way).
TRect SizedRect(HWND hwnd, const TRect& original, WPARAM edge, TPoint travel) {
  const Qt::Edges edges = QtEdgesOf(edge);
  TRect r = original;
  if (edges & Qt::LeftEdge) r.Left += travel.X;
  if (edges & Qt::RightEdge) r.Right += travel.X;
  if (edges & Qt::TopEdge) r.Top += travel.Y;
  if (edges & Qt::BottomEdge) r.Bottom += travel.Y;
  TMinMaxInfo info{};
  SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  const int minW = std::max(1, info.ptMinTrackSize.X), minH = std::max(1, info.ptMinTrackSize.Y);
  if (r.Width() < minW) (edges & Qt::LeftEdge) ? void(r.Left = r.Right - minW) : void(r.Right = r.Left + minW);
  if (r.Height() < minH) (edges & Qt::TopEdge) ? void(r.Top = r.Bottom - minH) : void(r.Bottom = r.Top + minH);
  return r;
}

void Place(HWND hwnd, const TRect& r) {
  SetWindowPos(hwnd, nullptr, r.Left, r.Top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

// The layer's own sizing loop: mouse messages end or drive it, keys other than Esc and every other
// message are dispatched as usual; a WM_QUIT ends it and is posted again.
void RunSizingLoop(HWND hwnd, WPARAM edge, TPoint start) {
  TRect original;
  GetWindowRect(hwnd, original);
  SetCapture(hwnd);
  TMsg msg{};
  while (GetCapture() == hwnd && IsWindow(hwnd)) {
    if (!GetMessage(msg, nullptr, 0, 0)) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (msg.message == WM_MOUSEMOVE) {
      TRect r = SizedRect(hwnd, original, edge, {msg.pt.X - start.X, msg.pt.Y - start.Y});
      SendMessage(hwnd, WM_SIZING, edge, reinterpret_cast<LPARAM>(&r));
      Place(hwnd, r);
      if (!(msg.wParam & MK_LBUTTON)) break;
    } else if (msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP) {
      break;
    } else if (msg.message == WM_KEYDOWN && msg.wParam == static_cast<WPARAM>(VK_ESCAPE)) {
      Place(hwnd, original);
      break;
    } else if (msg.message == WM_RBUTTONDOWN || msg.message == WM_MBUTTONDOWN) {
      // Other buttons do nothing while sizing.
    } else {
      TranslateMessage(msg);
      DispatchMessage(msg);
    }
  }
  if (GetCapture() == hwnd) ReleaseCapture();
}

}  // namespace

WPARAM SizingEdgeOfHitTest(LRESULT hitTest) {
  switch (hitTest) {
    case HTLEFT: return WMSZ_LEFT;
    case HTRIGHT: return WMSZ_RIGHT;
    case HTTOP: return WMSZ_TOP;
    case HTBOTTOM: return WMSZ_BOTTOM;
    case HTTOPLEFT: return WMSZ_TOPLEFT;
    case HTTOPRIGHT: return WMSZ_TOPRIGHT;
    case HTBOTTOMLEFT: return WMSZ_BOTTOMLEFT;
    case HTBOTTOMRIGHT: return WMSZ_BOTTOMRIGHT;
    default: return 0;
  }
}

void BeginSizing(HWND top, WPARAM edge, TPoint screenPoint) {
  Window* w = Win(top);
  if (!w || !edge) return;
  QWindow* q = NativeWindowOf(*w);
  if (q && q->startSystemResize(QtEdgesOf(edge))) {
    w->nativeSizingEdge = edge;
    return;
  }
  RunSizingLoop(top, edge, screenPoint);
}

TRect NativeSizingRect(Window& top, const TRect& proposed) {
  if (!top.nativeSizingEdge || (proposed.Width() == top.rect.Width() && proposed.Height() == top.rect.Height()))
    return proposed;
  TRect r = proposed;
  SendMessage(top.self, WM_SIZING, top.nativeSizingEdge, reinterpret_cast<LPARAM>(&r));
  return r;
}

void EndNativeSizing(Window& top) { top.nativeSizingEdge = 0; }

}  // namespace gui::detail
