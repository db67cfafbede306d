// The paint phase of a top-level window and the painting calls: update regions, BeginPaint and
// the window DCs.
#include "platform/gui/qt/WindowSystem.h"

#include "platform/gui/qt/LayerWindow.h"

#include <chrono>

namespace gui {
namespace detail {

// ---- Paint phase ----

static void PaintTree(HWND h, const QRegion& dirty) {
  Window* w = Win(h);
  if (!w || !(w->style & WS_VISIBLE)) return;
  const QRegion whole = VisibleRegion(*w, false) & dirty;
  if (whole.isEmpty()) return;
  const TRect wr = WindowRectInSurface(*w), cr = ClientRectInSurface(*w);
  // When the client area fills the whole window there is no frame to paint, and WM_NCPAINT is
  // skipped.
  if (w->client != Rect(0, 0, w->rect.Width(), w->rect.Height())) {
    QRegion nc = whole - QRegion(QR(cr));
    if (!nc.isEmpty()) {
      HDC dc = NewWindowDC(h, true, nc, wr.TopLeft());
      // While this entry is on the stack, GetWindowDC for the window returns this DC and ReleaseDC
      // leaves it alone; it is deleted below.
      gPrinting.push_back({h, dc});
      CallProc(w, WM_NCPAINT, 1, 0);
      gPrinting.pop_back();
      DeleteDC(dc);
    }
  }
  // Any window procedure may destroy the window, so the handle is looked up again after such calls
  // and the old pointer is not used.
  if ((w = Win(h)) == nullptr) return;
  const QRegion client = VisibleRegion(*w, true) & dirty;
  if (!client.isEmpty()) {
    HDC dc = NewWindowDC(h, false, client, cr.TopLeft());
    CallProc(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    if (Win(h)) {
      DC* d = GetDCRecord(dc);
      d->st = DCState{};  // WM_PAINT starts from a fresh DC
      d->st.pen = GetStockObject(BLACK_PEN);
      d->st.brush = GetStockObject(WHITE_BRUSH);
      d->st.font = GetStockObject(SYSTEM_FONT);
      // BeginPaint finds the DC through this entry, and EndPaint recognizes it and does not
      // release it.
      gPaintDC.push_back({h, dc});
      CallProc(Win(h), WM_PAINT, 0, 0);
      gPaintDC.pop_back();
    }
    DeleteDC(dc);
  }
  if ((w = Win(h)) == nullptr) return;
  // The list is copied because painting a child may add or remove siblings. A handle that has died
  // meanwhile is skipped at the top of PaintTree. Children come after their parent and so draw
  // over it.
  const std::vector<HWND> children = w->children;
  for (HWND c : children) PaintTree(c, dirty);
}

void RunPaintPhase(HWND hTop) {
  Window* top = Win(hTop);
  if (!top || !top->native || top->native->dirty.isEmpty()) return;
  const QRegion dirty = top->native->dirty;
  // Cleared before painting, so that whatever the handlers invalidate is kept for the next phase
  // instead of being wiped at the end.
  top->native->dirty = QRegion();
  if (!(top->style & WS_VISIBLE)) return;
  if (ShowsLayeredPicture(*top)) {  // the picture of UpdateLayeredWindow: nothing to paint
    FlushNative(*top, dirty);
    return;
  }
  PaintTree(hTop, dirty);
  if ((top = Win(hTop)) != nullptr) FlushNative(*top, dirty);
}

}  // namespace detail

using namespace detail;

// ---- Painting API ----

BOOL InvalidateRect(HWND hwnd, const TRect* rect, BOOL) {
  Window* w = Win(hwnd);
  if (!w) return 0;
  Window* top = TopLevelOf(w);
  if (!top->native) return 1;
  const TRect cr = ClientRectInSurface(*w);
  QRegion reg(QR(cr));
  if (rect) {
    TRect r = *rect;
    // Client coordinates become surface coordinates: with the client area at (100, 20), a
    // rectangle from (10, 10) to (50, 50) becomes (110, 30) to (150, 70).
    r.Offset(cr.Left, cr.Top);
    reg &= QR(r);
  }
  // The walk starts at the window itself and cuts the region to each ancestor's client area, so
  // parts scrolled out of a parent are not repainted.
  for (const Window* a = w; a; a = Win(a->parent)) reg &= QR(ClientRectInSurface(*a));
  InvalidateSurfaceRegion(top, reg);
  return 1;
}
BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  GdiRegion* r = Region(rgn);
  // A handle that yields no region means the whole client area.
  if (!r) return InvalidateRect(hwnd, nullptr, erase);
  Window* w = Win(hwnd);
  if (!w) return 0;
  const TRect cr = ClientRectInSurface(*w);
  InvalidateSurfaceRegion(TopLevelOf(w), r->region.translated(cr.Left, cr.Top) & QR(cr));
  return 1;
}
BOOL ValidateRect(HWND hwnd, const TRect* rect) {
  Window* w = Win(hwnd);
  if (!w) return 0;
  Window* top = TopLevelOf(w);
  if (!top->native) return 1;
  TRect r = rect ? *rect : Rect(0, 0, w->client.Width(), w->client.Height());
  const TRect cr = ClientRectInSurface(*w);
  r.Offset(cr.Left, cr.Top);
  top->native->dirty -= QR(r);
  return 1;
}
BOOL RedrawWindow(HWND hwnd, const TRect* rect, HRGN rgn, UINT flags) {
  Window* w = Win(hwnd);
  if (!w) return 0;
  if (flags & RDW_INVALIDATE) {
    // The window area is added to the client part, so the frame is repainted as well.
    if (flags & RDW_FRAME) InvalidateWindowArea(*w);
    if (rgn) InvalidateRgn(hwnd, rgn, 1); else InvalidateRect(hwnd, rect, 1);
  }
  if (flags & RDW_VALIDATE) ValidateRect(hwnd, rect);
  // Comes last, so the paint sees the invalidation and validation done above. It covers everything
  // dirty in the top-level window, not just this one.
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateWindow(hwnd);
  return 1;
}
// The window system exposes a window shown a moment ago only once its events are read, and until then
// nothing painted reaches the screen; an update paints on the screen at once, so the first update of a
// shown window waits briefly for its exposure (window-system events only, no input, no messages).
static void AwaitFirstExpose(Window& top) {
  NativeWindow* n = top.native.get();
  if (!n || !n->window || !n->shownNatively || n->exposeAwaited) return;
  // Set before waiting, so a window waits at most once, even if the 500 ms run out or an update is
  // requested again meanwhile.
  n->exposeAwaited = true;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  while (!n->window->isExposed() && std::chrono::steady_clock::now() < until) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!n->window->isExposed()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

BOOL UpdateWindow(HWND hwnd) {
  Window* top = TopLevelOf(Win(hwnd));
  if (!top) return 0;
  AwaitFirstExpose(*top);
  RunPaintPhase(top->self);
  return 1;
}
BOOL GetUpdateRect(HWND hwnd, TRect* rect, BOOL) {
  Window* w = Win(hwnd);
  if (!w) return 0;
  Window* top = TopLevelOf(w);
  if (!top->native) return 0;
  const TRect cr = ClientRectInSurface(*w);
  const QRect b = (top->native->dirty & QR(cr)).boundingRect();
  // QRect's right and bottom are inclusive, hence the added 1: left 10 with width 5 has right() 14
  // and gives an exclusive edge of 15.
  if (rect) *rect = b.isEmpty() ? TRect{} : Rect(b.left() - cr.Left, b.top() - cr.Top, b.right() + 1 - cr.Left, b.bottom() + 1 - cr.Top);
  return !b.isEmpty();
}

HDC BeginPaint(HWND hwnd, TPaintStruct& ps) {
  ps = TPaintStruct{};
  Window* w = Win(hwnd);
  if (!w) return nullptr;
  // Searched from the newest entry, so with nested painting of one window the innermost DC is
  // used.
  for (auto it = gPaintDC.rbegin(); it != gPaintDC.rend(); ++it)
    if (it->hwnd == hwnd) {
      ps.hdc = it->dc;
      const QRect b = GetDCRecord(it->dc)->visible.boundingRect();
      const TRect cr = ClientRectInSurface(*w);
      ps.rcPaint = Rect(b.left() - cr.Left, b.top() - cr.Top, b.right() + 1 - cr.Left, b.bottom() + 1 - cr.Top);
      return ps.hdc;
    }
  // Outside the paint phase: the visible client area; its update region is validated.
  ps.hdc = GetDC(hwnd);
  GetClientRect(hwnd, ps.rcPaint);
  ValidateRect(hwnd, nullptr);
  return ps.hdc;
}
BOOL EndPaint(HWND hwnd, const TPaintStruct& ps) {
  for (const PrintContext& c : gPaintDC)
    if (c.dc == ps.hdc) return 1;
  ReleaseDC(hwnd, ps.hdc);
  return 1;
}

HDC GetDC(HWND hwnd) {
  if (!hwnd) {
    // Without a window the DC gets an empty visible region.
    HDC dc = NewWindowDC(nullptr, false, QRegion(), TPoint{});
    return dc;
  }
  Window* w = Win(hwnd);
  if (!w) return nullptr;
  Window* top = TopLevelOf(w);
  QRegion vis = top->native ? VisibleRegion(*w, true) : QRegion();
  return NewWindowDC(hwnd, false, vis, ClientRectInSurface(*w).TopLeft());
}
HDC GetWindowDC(HWND hwnd) {
  for (auto it = gPrinting.rbegin(); it != gPrinting.rend(); ++it)
    if (it->hwnd == hwnd) return it->dc;
  Window* w = Win(hwnd);
  if (!w) return nullptr;
  Window* top = TopLevelOf(w);
  QRegion vis = top->native ? VisibleRegion(*w, false) : QRegion();
  return NewWindowDC(hwnd, true, vis, WindowRectInSurface(*w).TopLeft());
}
void BeginWindowPrint(HWND hwnd, HDC dc) { gPrinting.push_back({hwnd, dc}); }
void EndWindowPrint(HWND hwnd) {
  for (auto it = gPrinting.rbegin(); it != gPrinting.rend(); ++it)
    if (it->hwnd == hwnd) {
      // A reverse iterator's base() lies one element past the one it refers to, so it is advanced
      // first to erase the matching entry itself.
      gPrinting.erase(std::next(it).base());
      return;
    }
}
int ReleaseDC(HWND hwnd, HDC dc) {
  // A DC still on the printing stack is only borrowed, and whoever pushed it remains responsible
  // for it.
  for (const PrintContext& c : gPrinting)
    if (c.dc == dc) return 1;
  DC* d = GetDCRecord(dc);
  if (!d || d->kind == DCKind::Memory) return 0;
  if (d->kind == DCKind::Window && hwnd && Win(hwnd)) {
    // Drawing through GetDC shows at once.
    Window* top = TopLevelOf(Win(hwnd));
    // What was drawn is not tracked, so the DC's whole visible region is flushed.
    if (top && top->native && (top->style & WS_VISIBLE)) FlushNative(*top, d->visible);
  }
  return DeleteDC(dc);
}

}  // namespace gui
