// The window table, the records of windows and their rectangles and regions in their top-level surface.
#include "platform/gui/qt/WindowSystem.h"

#include "platform/gui/qt/LayerWindow.h"

#include <algorithm>

namespace gui {
namespace detail {

std::vector<PrintContext> gPrinting;
std::vector<PrintContext> gPaintDC;

// Kept until the process ends: windows that static objects hold are destroyed after the statics of
// this file.
THandleTable<Window>& Windows() {
  static auto* table = new THandleTable<Window>(THandleKind::Window);
  return *table;
}
std::vector<HWND>& TopLevels() {  // bottom to top
  static auto* list = new std::vector<HWND>;
  return *list;
}

std::thread::id& MainThreadId() {
  // Records the thread of the first call, so that first call has to come from the main thread.
  static std::thread::id id = std::this_thread::get_id();
  return id;
}

LRESULT CallProc(Window* w, UINT msg, WPARAM wp, LPARAM lp) {
  if (!w || !w->proc) return 0;
  TWindowProc proc = w->proc;  // the procedure may replace itself or destroy the window
  return proc(w->self, msg, wp, lp);
}

Window* Win(HWND h) { return h ? Windows().Get(h) : nullptr; }
bool IsTopLevel(const Window& w) { return w.parent == nullptr; }
// Answers null for a null window, and also when a parent handle on the way up no longer resolves.
Window* TopLevelOf(Window* w) {
  while (w && w->parent) w = Win(w->parent);
  return w;
}

// Recurses with ClientRectInSurface up to the top-level window, whose corner is the surface's
// origin. A child at (10, 20) in a parent whose client starts at (8, 30) lies at (18, 50). The
// parent must still exist.
TRect WindowRectInSurface(const Window& w) {
  if (IsTopLevel(w)) return Rect(0, 0, w.rect.Width(), w.rect.Height());
  const Window* p = Win(w.parent);
  TRect pc = ClientRectInSurface(*p);
  TRect r = w.rect;
  r.Offset(pc.Left, pc.Top);
  return r;
}
TRect ClientRectInSurface(const Window& w) {
  TRect wr = WindowRectInSurface(w);
  TRect c = w.client;
  c.Offset(wr.Left, wr.Top);
  return c;
}

QRect QR(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

QRegion OwnShape(const Window& w) {
  TRect wr = WindowRectInSurface(w);
  // The window region is in window coordinates; the part of it outside the rectangle does not
  // count.
  if (w.windowRgn) return w.windowRgn->translated(wr.Left, wr.Top) & QR(wr);
  return QRegion(QR(wr));
}

QRegion VisibleRegion(const Window& w, bool clientOnly) {
  QRegion reg = clientOnly ? QRegion(QR(ClientRectInSurface(w))) & OwnShape(w) : OwnShape(w);
  const Window* c = &w;
  for (const Window* a = Win(w.parent); a; c = a, a = Win(a->parent)) {
    reg &= QR(ClientRectInSurface(*a));
    if (a->windowRgn) reg &= OwnShape(*a);
    // `c` is the child of `a` on the path up, so each level's own WS_CLIPSIBLINGS decides.
    // Children are kept bottom to top: with {A, B, C} and c = B, only C is cut out.
    if (c->style & WS_CLIPSIBLINGS) {
      auto it = std::find(a->children.begin(), a->children.end(), c->self);
      for (++it; it < a->children.end(); ++it) {
        const Window* s = Win(*it);
        if (s && (s->style & WS_VISIBLE)) reg -= OwnShape(*s);
      }
    }
  }
  if (clientOnly && (w.style & WS_CLIPCHILDREN))
    for (HWND ch : w.children) {
      const Window* s = Win(ch);
      if (s && (s->style & WS_VISIBLE)) reg -= OwnShape(*s);
    }
  return reg;
}

bool IsShownOnScreen(const Window& w) {
  for (const Window* a = &w; a; a = Win(a->parent))
    if (!(a->style & WS_VISIBLE)) return false;
  return true;
}

void InvalidateSurfaceRegion(Window* top, const QRegion& region) {
  if (!top || !top->native || region.isEmpty()) return;
  // Clipped to the surface, so a window reaching past its top-level window adds no dirt outside
  // it.
  top->native->dirty += region & QRect(0, 0, top->native->surface->width, top->native->surface->height);
}

bool AnyPendingPaint() {
  for (HWND h : TopLevels()) {
    Window* w = Win(h);
    if (w && w->native && (w->style & WS_VISIBLE) && !w->native->dirty.isEmpty()) return true;
  }
  return false;
}

void ComputeClient(Window& w) {
  TNCCalcSizeParams p{};
  p.rgrc[0] = w.rect;
  CallProc(&w, WM_NCCALCSIZE, 1, reinterpret_cast<LPARAM>(&p));
  // The procedure answers in the coordinates of w.rect, and the client is kept relative to the
  // window's corner. A rect from (100, 100) answered as (104, 130) to (296, 246) gives a client of
  // (4, 30) to (196, 146).
  TRect c = p.rgrc[0];
  c.Offset(-w.rect.Left, -w.rect.Top);
  // An answer turned inside out, as when the frame is larger than the window, becomes an empty
  // client.
  if (c.Right < c.Left) c.Right = c.Left;
  if (c.Bottom < c.Top) c.Bottom = c.Top;
  w.client = c;
}

// The region of a window in its top-level surface (for invalidation when it moves or hides).
void InvalidateWindowArea(Window& w) {
  Window* top = TopLevelOf(&w);
  if (!top || !top->native) return;
  if (IsTopLevel(w)) {
    InvalidateSurfaceRegion(top, QRegion(0, 0, w.rect.Width(), w.rect.Height()));
    return;
  }
  QRegion reg = OwnShape(w);
  // Siblings on top are not subtracted, so the area may be larger than what really shows, never
  // smaller.
  for (const Window* a = Win(w.parent); a; a = Win(a->parent)) reg &= QR(ClientRectInSurface(*a));
  InvalidateSurfaceRegion(top, reg);
}

// Answers a copy, so a caller can walk it while windows are created or destroyed.
std::vector<HWND> TopLevelWindowList() { return TopLevels(); }

HWND ParentOf(HWND hwnd) {
  const Window* w = Win(hwnd);
  return w && !IsTopLevel(*w) ? w->parent : nullptr;
}

}  // namespace detail

}  // namespace gui
