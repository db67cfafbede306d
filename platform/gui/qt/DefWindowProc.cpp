// The default window procedure: the frame, the non-client hit test and painting, the system commands.
#include "platform/gui/qt/WindowSystem.h"

#include "platform/gui/DeliveredMessages.h"
#include "platform/gui/qt/LayerWindow.h"

namespace gui {

using namespace detail;

// ---- Default window procedure ----

static int gWindowMenuRequests = 0;

int WindowMenuRequests() { return gWindowMenuRequests; }

// Gives the frame width on each side that lies inside the window's rectangle. WM_NCCALCSIZE cuts
// the client area by it and DefNCPaint derives its rings from it, so a change here moves layout
// and painting together. The frame styles exclude one another while the extended edges add up: a
// child with WS_BORDER and WS_EX_CLIENTEDGE gets 1 + 2 = 3.
static int BorderInset(const Window& w) {
  if (w.ownFrame) return 0;  // the window's own WM_NCCALCSIZE gives its frame
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so it has to be compared as a whole. A
  // popup without the full caption is left out even with WS_THICKFRAME; its frame is counted below
  // and drawn by DefNCPaint.
  const bool decoratedTop = IsTopLevel(w) && ((w.style & WS_CAPTION) == WS_CAPTION || (w.style & WS_THICKFRAME)) &&
                            !((w.style & WS_POPUP) && (w.style & WS_CAPTION) != WS_CAPTION);
  if (decoratedTop) return 0;  // the native frame lies outside the window
  int n = 0;
  if (w.style & WS_THICKFRAME) n += GetSystemMetrics(SM_CXFRAME);
  else if (w.style & WS_DLGFRAME) n += GetSystemMetrics(SM_CXDLGFRAME);
  else if (w.style & WS_BORDER) n += 1;
  if (w.exStyle & WS_EX_CLIENTEDGE) n += 2;
  if (w.exStyle & WS_EX_STATICEDGE) n += 1;
  return n;
}

// Paints from the outside inwards. r is the rectangle still unpainted and shrinks with each ring,
// so the order of the steps decides where an edge lands.
static void DefNCPaint(HWND hwnd, const Window& w) {
  HDC dc = GetWindowDC(hwnd);
  TRect r = Rect(0, 0, w.rect.Width(), w.rect.Height());
  if (w.style & (WS_THICKFRAME | WS_DLGFRAME)) {
    DrawEdge(dc, r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    // What is left of the inset after the two pixels of the raised edge and the extended edges
    // drawn further down is filled with one-pixel rings. With a sizing frame of 4 and a client
    // edge, BorderInset gives 6 and 6 - 2 - 2 leaves 2 rings. A negative result draws none.
    const int extra = BorderInset(w) - 2 - ((w.exStyle & WS_EX_CLIENTEDGE) ? 2 : 0) - ((w.exStyle & WS_EX_STATICEDGE) ? 1 : 0);
    for (int i = 0; i < extra; ++i) {
      FrameRect(dc, r, GetSysColorBrush(COLOR_BTNFACE));
      r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    }
  } else if (w.style & WS_BORDER) {
    FrameRect(dc, r, GetSysColorBrush(COLOR_WINDOWFRAME));
    r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  }
  if (w.exStyle & WS_EX_CLIENTEDGE) DrawEdge(dc, r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  if (w.exStyle & WS_EX_STATICEDGE) DrawEdge(dc, r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  if (HasScrollBars(w)) PaintScrollBars(hwnd, dc);
  ReleaseDC(hwnd, dc);
}

// Handlers run inside SendMessage and CallProc and may destroy the window, so a branch that still
// needs w after such a call looks it up again from the handle. An unknown handle answers 0.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = Win(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE: return 1;
    case WM_NCCALCSIZE: {
      auto* p = reinterpret_cast<TNCCalcSizeParams*>(lParam);
      if (!p) return 0;
      const int n = BorderInset(*w);
      TRect& r = p->rgrc[0];
      // The max keeps the rectangle from turning inside out when the window is smaller than its
      // frame. With a width of 4 and n = 3 the left side becomes 3 and the right side max(3, 1) =
      // 3, an empty client area. The scroll bars are taken from what remains.
      r = Rect(r.Left + n, r.Top + n, std::max(r.Left + n, r.Right - n), std::max(r.Top + n, r.Bottom - n));
      AdjustClientForScrollBars(*w, r);
      return 0;
    }
    case WM_NCPAINT:
      if (BorderInset(*w) > 0 || HasScrollBars(*w)) DefNCPaint(hwnd, *w);
      return 0;
    case WM_NCHITTEST: {
      TPoint p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      TRect wr;
      GetWindowRect(hwnd, wr);
      if (!wr.Contains(p)) return HTNOWHERE;
      TRect cr = w->client;
      // The client rectangle is kept relative to the window, while the point arrives in screen
      // coordinates.
      cr.Offset(wr.Left, wr.Top);
      if (cr.Contains(p)) return HTCLIENT;
      // The scroll bars are asked before the sizing edges, so a bar that reaches into the edge
      // strip keeps its clicks. Zero means that no bar was hit.
      if (const LRESULT bar = ScrollBarHitTest(*w, TPoint{p.X - wr.Left, p.Y - wr.Top})) return bar;
      if (IsTopLevel(*w) && (w->style & WS_THICKFRAME)) {
        const int f = GetSystemMetrics(SM_CXFRAME);
        // The strips are f pixels wide. With f = 4 and a window starting at x = 100, 100 to 103
        // count as left. A corner lies in two strips, so the corners are tested before the sides;
        // otherwise they would size in one direction only.
        const bool l = p.X < wr.Left + f, r = p.X >= wr.Right - f, t = p.Y < wr.Top + f, b = p.Y >= wr.Bottom - f;
        if (t && l) return HTTOPLEFT;
        if (t && r) return HTTOPRIGHT;
        if (b && l) return HTBOTTOMLEFT;
        if (b && r) return HTBOTTOMRIGHT;
        if (l) return HTLEFT;
        if (r) return HTRIGHT;
        if (t) return HTTOP;
        if (b) return HTBOTTOM;
      }
      return HTBORDER;
    }
    case WM_NCLBUTTONDOWN: {
      if (wParam == HTVSCROLL || wParam == HTHSCROLL) {
        ScrollBarPress(hwnd, static_cast<LRESULT>(wParam), TPoint{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
      }
      // A press on the frame of a child acts on the top-level window that holds it. Moving is
      // handed to the platform, while sizing runs through BeginSizing; an edge of 0 means the hit
      // was no sizing edge and nothing happens.
      Window* top = TopLevelOf(w);
      if (!top || !top->native || !top->native->window) return 0;
      QWindow* q = top->native->window.get();
      if (static_cast<LRESULT>(wParam) == HTCAPTION) q->startSystemMove();
      else if (const WPARAM edge = SizingEdgeOfHitTest(static_cast<LRESULT>(wParam)))
        BeginSizing(top->self, edge, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    }
    case WM_ERASEBKGND:
      // The result tells the sender whether the background was erased: without a class brush
      // nothing is drawn and the answer is 0.
      if (w->classBrush) {
        TRect r;
        GetClientRect(hwnd, r);
        FillRect(reinterpret_cast<HDC>(wParam), r, w->classBrush);
        return 1;
      }
      return 0;
    case WM_PAINT: {
      TPaintStruct ps;
      // The empty pair marks the update region as painted. Without it the window would stay
      // invalid and WM_PAINT would keep coming.
      BeginPaint(hwnd, ps);
      EndPaint(hwnd, ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      // The device context travels on in wParam, so a window whose WM_PAINT draws into it serves
      // both messages. The default WM_PAINT above ignores it.
      return SendMessage(hwnd, WM_PAINT, wParam, lParam);
    case WM_PRINT: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      if ((lParam & PRF_CHECKVISIBLE) && !(w->style & WS_VISIBLE)) return 0;
      const int saved = SaveDC(dc);
      if (lParam & PRF_NONCLIENT) {
        // WM_NCPAINT carries no device context and DefNCPaint asks GetWindowDC for one, so the
        // target is handed over by the pair of calls around the message.
        BeginWindowPrint(hwnd, dc);
        SendMessage(hwnd, WM_NCPAINT, 1, 0);
        EndWindowPrint(hwnd);
      }
      if (!(w = Win(hwnd))) return 0;
      const TRect client = w->client;
      // From here on (0, 0) is the client corner. A client area at (3, 3) sets the origin to (-3,
      // -3), which shifts drawing by 3 to the right and down. The frame has to be printed before
      // this, as it uses window coordinates.
      OffsetWindowOrgEx(dc, -client.Left, -client.Top, nullptr);
      IntersectClipRect(dc, 0, 0, client.Width(), client.Height());
      if (lParam & PRF_ERASEBKGND) SendMessage(hwnd, WM_ERASEBKGND, wParam, 0);
      if (lParam & PRF_CLIENT) SendMessage(hwnd, WM_PRINTCLIENT, wParam, lParam);
      if ((lParam & PRF_CHILDREN) && (w = Win(hwnd))) {
        // A copy, because printing a child runs its handlers, which may change the list. A child
        // that is gone or hidden by its turn is skipped.
        const std::vector<HWND> children = w->children;
        for (HWND c : children) {
          Window* cw = Win(c);
          if (!cw || !(cw->style & WS_VISIBLE)) continue;
          const int s2 = SaveDC(dc);
          // The child's rectangle is in the parent's client coordinates, so the clip is set before
          // the origin moves to the child.
          IntersectClipRect(dc, cw->rect.Left, cw->rect.Top, cw->rect.Right, cw->rect.Bottom);
          OffsetWindowOrgEx(dc, -cw->rect.Left, -cw->rect.Top, nullptr);
          // PRF_CHILDREN stays in the flags, which carries the printing down to the grandchildren.
          SendMessage(c, WM_PRINT, wParam, lParam | PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
          RestoreDC(dc, s2);
        }
      }
      RestoreDC(dc, saved);
      return 0;
    }
    case WM_SETTEXT:
      w->text = lParam ? std::string(reinterpret_cast<const char*>(lParam)) : std::string();
      if (w->native && w->native->window) w->native->window->setTitle(QString::fromStdString(w->text));
      // A frame of its own shows the caption: it is painted again.
      if (w->client != Rect(0, 0, w->rect.Width(), w->rect.Height()))
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
      return 1;
    case WM_GETTEXT:
      return CopyToBuffer(w->text, reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_WINDOWPOSCHANGED: {
      auto* p = reinterpret_cast<const TWindowPos*>(lParam);
      // WM_MOVE reports the corner of the client area, not of the window: a window at (10, 20)
      // with its client area at (3, 3) sends (13, 23).
      if (!(p->flags & SWP_NOMOVE)) CallProc(w, WM_MOVE, 0, MAKELPARAM(w->rect.Left + w->client.Left, w->rect.Top + w->client.Top));
      if ((w = Win(hwnd)) && !(p->flags & SWP_NOSIZE))
        CallProc(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->client.Width(), w->client.Height()));
      return 0;
    }
    case WM_SYSCOMMAND:
      // The low four bits of a system command are not part of its number: 0xF063 is handled as
      // 0xF060, SC_CLOSE.
      switch (wParam & 0xFFF0) {
        // Closing goes through WM_CLOSE, so a window can handle that message and stay open; the
        // default below destroys it.
        case SC_CLOSE: SendMessage(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE:
        case SC_MAXIMIZE:
        case SC_RESTORE: ApplyWindowManagerCommand(hwnd, wParam & 0xFFF0); break;
        case SC_KEYMENU:
          // Alt+Space and Alt+"-" ask for the window menu; Qt offers no call to open the window
          // manager's own, so the request is only counted.
          if (lParam == ' ' || lParam == '-') ++gWindowMenuRequests;
          break;
        default: break;
      }
      return 0;
    case WM_SYSCHAR: {
      // An Alt+character nobody handled opens the keyboard's window menu of the top-level window.
      HWND root = GetAncestorRoot(hwnd);
      SendMessage(root ? root : hwnd, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
      return 0;
    }
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_MOUSEACTIVATE:
      if (w->parent) {
        // The ancestors are asked first and a nonzero answer from one of them stands. MA_ACTIVATE
        // results when none gives one.
        if (const LRESULT r = SendMessage(w->parent, WM_MOUSEACTIVATE, wParam, lParam)) return r;
      }
      return MA_ACTIVATE;
    case WM_MOUSEWHEEL:
    case WM_HELP:  // a child hands the request to its parent
      return w->parent ? SendMessage(w->parent, msg, wParam, lParam) : 0;
    case WM_ACTIVATE:
      // A focus already inside the window is kept. ActivateInternal sets gActive before sending
      // this message, so SetFocus does not start a second activation.
      if (LOWORD(wParam) != WA_INACTIVE && gFocus != hwnd && !IsChild(hwnd, gFocus)) SetFocus(hwnd);
      return 0;
    case WM_CANCELMODE:
      if (gCapture == hwnd) ReleaseCapture();
      return 0;
    case WM_IME_COMPOSITION:
      // Finished composition text reaches the window as WM_CHAR messages, like typed characters.
      if (lParam & GCS_RESULTSTR) QueueCharsFirst(hwnd, WM_CHAR, gImeCurrent, 1);
      return 0;
    case WM_SETCURSOR: return 0;
    default: return 0;
  }
}

}  // namespace gui
