// Layered windows, the composition of the layer's windows, the screen overlay behind GetDC(0),
// the compositor question and the optional system functions.
#include "platform/gui/qt/QtPrivate.h"

#include <QtGui/QPixmap>
#include <QtGui/QSurfaceFormat>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <set>

#include "base/RT_Text.h"
#include "platform/gui/NonClientTracking.h"

namespace gui {
namespace detail {

struct LayeredState {
  enum class TMode { Painted, Attributes, Picture };
  TMode mode = TMode::Painted;
  // SetLayeredWindowAttributes
  COLORREF key = 0;
  BYTE alpha = 255;
  DWORD attributeFlags = 0;
  // UpdateLayeredWindow: the picture as handed over and how it is shown
  std::unique_ptr<GdiBitmap> picture;
  COLORREF pictureKey = 0;
  TBlendFunction blend;
  DWORD pictureFlags = 0;
  // Without a compositor: the screen under the window where it was last placed.
  std::unique_ptr<GdiBitmap> background;
  TRect backgroundRect;
  bool alphaFormat = false;  // the native window has an alpha buffer that a compositor blends
  bool overlay = false;      // the screen overlay
};

namespace {

LayeredState& StateOf(Window& w) {
  if (!w.layered) w.layered = std::make_shared<LayeredState>();
  return *w.layered;
}

// A COLORREF (red in the low byte) as the three low bytes of a pixel (blue in the low byte).
inline uint32_t KeyPixel(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

// Every channel, alpha included, times a / 255, rounded.
inline uint32_t Scale(uint32_t p, uint32_t a) {
  if (a == 255) return p;
  uint32_t out = 0;
  for (int sh = 0; sh < 32; sh += 8) out |= ((((p >> sh) & 0xFF) * a + 127) / 255) << sh;
  return out;
}

// A premultiplied pixel over another: source + destination × (255 - source alpha) / 255.
inline uint32_t Over(uint32_t src, uint32_t dst) {
  const uint32_t a = src >> 24;
  if (a == 255) return src;
  if (a == 0) return dst;
  uint32_t out = 0;
  for (int sh = 0; sh < 32; sh += 8) {
    const uint32_t c = ((src >> sh) & 0xFF) + (((dst >> sh) & 0xFF) * (255 - a) + 127) / 255;
    out |= std::min<uint32_t>(c, 255) << sh;
  }
  return out;
}

// The pixel of a window's surface as the screen shows it (premultiplied).
inline uint32_t ComposedPixel(const LayeredState* st, uint32_t p) {
  if (!st || st->mode != LayeredState::TMode::Attributes) return p;
  if ((st->attributeFlags & LWA_COLORKEY) && (p & 0xFFFFFF) == KeyPixel(st->key)) return 0;
  if (st->attributeFlags & LWA_ALPHA) return Scale(p, st->alpha);
  return p;
}

// A pixel of the picture of UpdateLayeredWindow as it is shown.
inline uint32_t PicturePixel(const LayeredState& st, uint32_t p) {
  if ((st.pictureFlags & ULW_COLORKEY) && (p & 0xFFFFFF) == KeyPixel(st.pictureKey)) return 0;
  if ((st.pictureFlags & ULW_ALPHA) && !(st.pictureFlags & ULW_OPAQUE)) {
    const uint32_t own = (st.blend.AlphaFormat & AC_SRC_ALPHA) ? p : (p | 0xFF000000u);
    return Scale(own, st.blend.SourceConstantAlpha);
  }
  return p | 0xFF000000u;
}

HWND gOverlay = nullptr;

bool IsOverlay(const Window& w) { return w.layered && w.layered->overlay; }

// The visible top-level windows from the bottom: ordinary ones, then topmost ones; the overlay
// is not among them.
std::vector<Window*> ScreenOrder() {
  std::vector<Window*> list;
  for (HWND h : TopLevelWindowList()) {
    Window* w = Win(h);
    if (w && w->native && !w->messageOnly && (w->style & WS_VISIBLE) && !IsOverlay(*w)) list.push_back(w);
  }
  std::stable_partition(list.begin(), list.end(), [](Window* w) { return !(w->exStyle & WS_EX_TOPMOST); });
  return list;
}

void ComposeOne(const TSurface& d, TPoint origin, const Window& w) {
  TSurface src = w.native->surface->ReadSurface();
  QRegion shape(0, 0, src.width, src.height);
  if (w.windowRgn) shape &= *w.windowRgn;
  const LayeredState* st = (w.exStyle & WS_EX_LAYERED) ? w.layered.get() : nullptr;
  const QRect target(origin.X - w.rect.Left, origin.Y - w.rect.Top, d.width, d.height);  // window coordinates
  for (const QRect& rc : shape & target) {
    for (int y = rc.top(); y <= rc.bottom(); ++y) {
      const uint32_t* s = src.Row(y);
      uint32_t* row = d.Row(y + w.rect.Top - origin.Y);
      for (int x = rc.left(); x <= rc.right(); ++x) {
        uint32_t& px = row[x + w.rect.Left - origin.X];
        px = Over(ComposedPixel(st, s[x]), px);
      }
    }
  }
}

// Composes the windows under `below` (all of them without it) into `dst`, whose (0, 0) is the
// screen point `origin`, over black; the overlay last when asked.
void ComposeWindows(GdiBitmap& dst, TPoint origin, HWND below, bool withOverlay) {
  TSurface d = dst.Surface();
  for (int y = 0; y < d.height; ++y) std::fill_n(d.Row(y), d.width, 0xFF000000u);
  for (Window* w : ScreenOrder()) {
    if (w->self == below) break;
    ComposeOne(d, origin, *w);
  }
  if (withOverlay)
    if (Window* o = Win(gOverlay); o && o->native && (o->style & WS_VISIBLE)) ComposeOne(d, origin, *o);
}

bool IsPlatform(const char* name) {
  return QCoreApplication::instance() && QGuiApplication::platformName() == QLatin1String(name);
}

bool XCompositorRunning() {
  static xcb_connection_t* connection = nullptr;
  static int screen = 0;
  static bool failed = false;
  if (!connection && !failed) {
    connection = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(connection)) {
      xcb_disconnect(connection);
      connection = nullptr;
      failed = true;
    }
  }
  if (!connection) return false;
  const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
  if (!atom) return false;
  const xcb_atom_t selection = atom->atom;
  std::free(atom);
  xcb_get_selection_owner_reply_t* owner =
      xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
  const bool owned = owner && owner->owner != XCB_NONE;
  std::free(owner);
  return owned;
}

// The screen under a window at its rectangle: on X a grab of the screen; where the window itself
// shows at that moment, the screen it had under it before, else the composition of the layer's
// windows under it. Elsewhere the composition of the layer's windows under it.
std::unique_ptr<GdiBitmap> TakeScreenUnder(Window& w) {
  const TRect r = w.rect;
  auto b = std::make_unique<GdiBitmap>(std::max(1, r.Width()), std::max(1, r.Height()), 32, false);
  if (!IsPlatform("xcb")) {
    ComposeWindows(*b, r.TopLeft(), w.self, false);
    return b;
  }
  TSurface d = b->Surface();
  QScreen* screen = QGuiApplication::screenAt(QPoint(r.Left, r.Top));
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (screen) {
    const QRect g = screen->geometry();
    const QImage image = screen->grabWindow(0, r.Left - g.x(), r.Top - g.y(), d.width, d.height)
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < std::min(d.height, image.height()); ++y)
      std::memcpy(d.Row(y), image.constScanLine(y), 4 * static_cast<std::size_t>(std::min(d.width, image.width())));
  }
  QWindow* q = NativeWindowOf(w);
  if (!q || !w.native->shownNatively) return b;
  const QRect shown = q->geometry();  // where the window shows now
  TRect self;
  if (!IntersectRect(self, r, Rect(shown.left(), shown.top(), shown.right() + 1, shown.bottom() + 1))) return b;
  LayeredState& st = StateOf(w);
  std::unique_ptr<GdiBitmap> under;
  std::optional<TSurface> old, composed;
  if (st.background) old = st.background->ReadSurface();
  for (int y = self.Top; y < self.Bottom; ++y)
    for (int x = self.Left; x < self.Right; ++x) {
      uint32_t& px = d.Row(y - r.Top)[x - r.Left];
      if (old && st.backgroundRect.Contains(TPoint{x, y})) {
        px = old->Row(y - st.backgroundRect.Top)[x - st.backgroundRect.Left];
        continue;
      }
      if (!composed) {
        under = std::make_unique<GdiBitmap>(d.width, d.height, 32, false);
        ComposeWindows(*under, r.TopLeft(), w.self, false);
        composed = under->ReadSurface();
      }
      px = composed->Row(y - r.Top)[x - r.Left];
    }
  return b;
}

// A window whose translucency the layer blends itself keeps the screen under it.
bool NeedsScreenUnder(const Window& w) {
  const LayeredState* st = w.layered.get();
  return st && !st->overlay && !st->alphaFormat && st->mode != LayeredState::TMode::Painted && !IsCompositionActive();
}

void RefreshScreenUnder(Window& w) {
  LayeredState& st = StateOf(w);
  st.background = TakeScreenUnder(w);
  st.backgroundRect = w.rect;
}

// Gives the native window of a layered window the alpha buffer a compositor blends, recreating it
// when it was made without one.
void EnsureLayeredNative(Window& w) {
  NativeWindow* n = w.native.get();
  QWindow* q = NativeWindowOf(w);
  if (!q) return;
  q->setFlag(Qt::FramelessWindowHint, true);
  q->setFlag(Qt::WindowTransparentForInput, IsTransparentForInput(w));
  LayeredState& st = StateOf(w);
  if (st.alphaFormat || st.overlay || !IsCompositionActive()) return;
  const bool shown = n->shownNatively;
  n->store.reset();
  q->destroy();
  PrepareLayeredNative(w, *q);
  n->store = std::make_unique<QBackingStore>(q);
  if (shown) q->show();
}

// Writes the picture into the surface as it is shown and shows it (no WM_PAINT).
void ShowPicture(Window& w) {
  LayeredState& st = *w.layered;
  TSurface d = w.native->surface->Surface();
  std::optional<TSurface> p;
  if (st.picture) p = st.picture->ReadSurface();
  for (int y = 0; y < d.height; ++y) {
    uint32_t* row = d.Row(y);
    for (int x = 0; x < d.width; ++x)
      row[x] = (p && y < p->height && x < p->width) ? PicturePixel(st, p->Row(y)[x]) : 0;
  }
  w.native->dirty = QRegion();
  FlushNative(w, QRegion(0, 0, d.width, d.height));
}

Window* LayeredTopLevel(HWND hwnd) {
  Window* w = Win(hwnd);
  if (!w || !IsTopLevel(*w) || !w->native || !(w->exStyle & WS_EX_LAYERED)) return nullptr;
  return w;
}

// ---- The screen view of the screen DCs and the overlay ----

struct ScreenView {
  int count = 0;
  std::unique_ptr<GdiBitmap> base;  // the composition under the overlay when the view was made
  std::unique_ptr<GdiBitmap> view;  // what the screen DCs read and draw on
  TRect virt;
};
ScreenView gView;

Window* OverlayWindow() {
  if (Window* o = Win(gOverlay)) return o;
  gOverlay = CreateWindowEx(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE,
                            "TScreenOverlay", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr);
  Window* o = Win(gOverlay);
  // An overlay still holding pixels when the program ends keeps its native window: the window
  // system may be gone by the time the window table is destroyed.
  static struct TOverlayAtExit {
    ~TOverlayAtExit() {
      if (Window* w = Win(gOverlay); w && w->native) {
        (void)w->native->store.release();
        (void)w->native->window.release();
      }
    }
  } atExit;
  LayeredState& st = StateOf(*o);
  st.overlay = true;
  st.mode = LayeredState::TMode::Picture;
  st.pictureFlags = ULW_ALPHA;
  st.blend.AlphaFormat = AC_SRC_ALPHA;
  return o;
}

// The overlay holds every pixel of the view that differs from the composition under it.
void UpdateOverlay() {
  TSurface v = gView.view->ReadSurface(), b = gView.base->ReadSurface();
  int left = v.width, top = v.height, right = -1, bottom = -1;
  for (int y = 0; y < v.height; ++y) {
    const uint32_t *vr = v.Row(y), *br = b.Row(y);
    for (int x = 0; x < v.width; ++x)
      if (vr[x] != br[x]) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  }
  if (right < 0) {  // nothing held: the overlay goes
    if (Win(gOverlay)) DestroyWindow(gOverlay);
    gOverlay = nullptr;
    return;
  }
  const int w = right - left + 1, h = bottom - top + 1;
  auto picture = std::make_unique<GdiBitmap>(w, h, 32, false);
  TSurface p = picture->Surface();
  std::vector<QRect> runs;
  for (int y = 0; y < h; ++y) {
    const uint32_t *vr = v.Row(y + top) + left, *br = b.Row(y + top) + left;
    uint32_t* pr = p.Row(y);
    int start = -1;
    for (int x = 0; x <= w; ++x) {
      const bool held = x < w && vr[x] != br[x];
      if (held) pr[x] = vr[x] | 0xFF000000u; else if (x < w) pr[x] = 0;
      if (held && start < 0) start = x;
      if (!held && start >= 0) {
        runs.emplace_back(start, y, x - start, 1);
        start = -1;
      }
    }
  }
  QRegion shape;
  shape.setRects(runs.data(), static_cast<int>(runs.size()));
  Window* o = OverlayWindow();
  o->layered->picture = std::move(picture);
  o->windowRgn = shape;
  if (QWindow* q = NativeWindowOf(*o)) q->setMask(shape);
  const std::vector<HWND> tops = TopLevelWindowList();
  const UINT zorder = (!tops.empty() && tops.back() == gOverlay) ? SWP_NOZORDER : 0;  // raised only when needed
  SetWindowPos(gOverlay, HWND_TOPMOST, gView.virt.Left + left, gView.virt.Top + top, w, h,
               SWP_NOACTIVATE | SWP_SHOWWINDOW | zorder);
  if ((o = Win(gOverlay)) != nullptr) ShowPicture(*o);
}

// Calls from other threads (fade threads redraw their windows) run on the main thread through a
// hidden window made by the first call on the main thread.
constexpr UINT kRunCall = WM_USER + 1;
std::atomic<HWND> gMarshal{nullptr};

void EnsureMarshalWindow() {
  if (Win(gMarshal.load())) return;
  gMarshal = AllocateHWnd([](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == kRunCall) return (*reinterpret_cast<std::function<BOOL()>*>(l))();
    return DefWindowProc(h, m, w, l);
  });
}

BOOL RunOnMainThread(std::function<BOOL()> call) {
  HWND marshal = gMarshal.load();
  if (!marshal) return 0;  // nothing layered was ever set up on the main thread
  return static_cast<BOOL>(SendMessage(marshal, kRunCall, 0, reinterpret_cast<LPARAM>(&call)));
}

std::set<std::string>& AbsentProcs() {
  static std::set<std::string> names;
  return names;
}

}  // namespace

// ---- Private entry points ----

bool IsTransparentForInput(const Window& top) {
  return (top.exStyle & (WS_EX_LAYERED | WS_EX_TRANSPARENT)) == (WS_EX_LAYERED | WS_EX_TRANSPARENT);
}

bool ShowsLayeredPicture(const Window& top) {
  return (top.exStyle & WS_EX_LAYERED) && top.layered && top.layered->mode == LayeredState::TMode::Picture;
}

HWND InputTopLevelAt(TPoint sp) {
  const std::vector<Window*> order = ScreenOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const Window& w = **it;
    if (IsTransparentForInput(w) || !w.rect.Contains(sp)) continue;
    if (w.windowRgn && !w.windowRgn->contains(QPoint(sp.X - w.rect.Left, sp.Y - w.rect.Top))) continue;
    return w.self;
  }
  return nullptr;
}

TRect VirtualScreenRect() {
  return Bounds(GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
}

std::unique_ptr<GdiBitmap> ComposeScreenBitmap(TRect& virt) {
  virt = VirtualScreenRect();
  auto b = std::make_unique<GdiBitmap>(std::max(1, virt.Width()), std::max(1, virt.Height()), 32, false);
  ComposeWindows(*b, virt.TopLeft(), nullptr, true);
  return b;
}

void PrepareLayeredNative(Window& top, QWindow& native) {
  native.setFlag(Qt::FramelessWindowHint, true);
  native.setFlag(Qt::WindowTransparentForInput, IsTransparentForInput(top));
  LayeredState& st = StateOf(top);
  st.alphaFormat = false;
  if (st.overlay || !IsCompositionActive()) return;
  QSurfaceFormat format = native.format();
  format.setAlphaBufferSize(8);
  native.setFormat(format);
  st.alphaFormat = true;
}

void BeforeNativePlacement(Window& top, bool placing) {
  if (!placing || !NeedsScreenUnder(top)) return;
  RefreshScreenUnder(top);
  // Shown at the new place before the window moves there.
  if (top.native->shownNatively) FlushNative(top, QRegion(0, 0, top.native->surface->width, top.native->surface->height));
}

QImage LayeredDisplayImage(Window& top, const QImage& surface) {
  const LayeredState* st = top.layered.get();
  if (st && st->overlay) return surface;  // opaque pixels, shaped by the mask
  const bool blendHere = !(st && st->alphaFormat);
  std::optional<TSurface> bg;
  if (blendHere && st && st->background && st->backgroundRect == top.rect) bg = st->background->ReadSurface();
  QImage out(surface.size(), QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < surface.height(); ++y) {
    const auto* s = reinterpret_cast<const uint32_t*>(surface.constScanLine(y));
    auto* d = reinterpret_cast<uint32_t*>(out.scanLine(y));
    for (int x = 0; x < surface.width(); ++x) {
      const uint32_t c = ComposedPixel(st, s[x]);
      if (!blendHere) d[x] = c;
      else d[x] = Over(c, (bg && y < bg->height && x < bg->width) ? bg->Row(y)[x] : 0xFF000000u);
    }
  }
  return out;
}

void AcquireScreenView() { ++gView.count; }

GdiBitmap* ScreenViewTarget() {
  if (gView.count <= 0) return nullptr;
  if (!gView.view) {
    gView.virt = VirtualScreenRect();
    gView.base = std::make_unique<GdiBitmap>(std::max(1, gView.virt.Width()), std::max(1, gView.virt.Height()), 32, false);
    ComposeWindows(*gView.base, gView.virt.TopLeft(), nullptr, false);
    gView.view = CopyBitmap(*gView.base);
    if (Window* o = Win(gOverlay); o && (o->style & WS_VISIBLE)) ComposeOne(gView.view->Surface(), gView.virt.TopLeft(), *o);
  }
  return gView.view.get();
}

bool ScreenViewSize(int& width, int& height) {
  if (gView.count <= 0) return false;
  if (gView.view) {
    width = gView.view->width;
    height = gView.view->height;
    return true;
  }
  const TRect virt = VirtualScreenRect();
  width = std::max(1, virt.Width());
  height = std::max(1, virt.Height());
  return true;
}

void FlushScreenView() {
  if (gView.view) UpdateOverlay();
}

void ReleaseScreenView() {
  if (gView.count <= 0 || --gView.count > 0) return;
  FlushScreenView();
  gView.base.reset();
  gView.view.reset();
}

}  // namespace detail

using namespace detail;

// ---- Public API ----

bool IsCompositionActive() {
  if (!QCoreApplication::instance()) return false;
  const QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return false;
  if (platform == QLatin1String("xcb")) return XCompositorRunning();
  return true;  // Wayland composites always
}

BOOL UpdateLayeredWindowIndirect(HWND hwnd, const TUpdateLayeredWindowInfo* info) {
  if (!IsMainThread()) return RunOnMainThread([&] { return UpdateLayeredWindowIndirect(hwnd, info); });
  EnsureMarshalWindow();
  Window* w = LayeredTopLevel(hwnd);
  if (!w || !info || info->cbSize != sizeof(TUpdateLayeredWindowInfo)) return 0;
  if (info->dwFlags & ~(ULW_COLORKEY | ULW_ALPHA | ULW_OPAQUE | ULW_EX_NORESIZE)) return 0;
  LayeredState& st = StateOf(*w);
  if (st.mode == LayeredState::TMode::Attributes) return 0;
  const TSize size = info->psize ? *info->psize : TSize{w->rect.Width(), w->rect.Height()};
  if (size.cx < 0 || size.cy < 0 || size.cx > 16384 || size.cy > 16384) return 0;
  if ((info->dwFlags & ULW_EX_NORESIZE) && (size.cx != w->rect.Width() || size.cy != w->rect.Height())) return 0;
  if (info->hdcSrc) {
    DC* src = GetDCRecord(info->hdcSrc);
    GdiBitmap* bits = src ? src->Target() : nullptr;
    if (!bits) return 0;
    const TPoint sp = info->pptSrc ? *info->pptSrc : TPoint{0, 0};
    const QPoint origin = src->ToSurface(sp.X, sp.Y);
    auto picture = std::make_unique<GdiBitmap>(std::max(1, size.cx), std::max(1, size.cy), 32, false);
    TSurface d = picture->Surface(), s = bits->ReadSurface();
    TRect part = Rect(0, 0, size.cx, size.cy);
    if (info->prcDirty && st.picture && st.picture->width == d.width && st.picture->height == d.height) {
      TSurface old = st.picture->ReadSurface();
      for (int y = 0; y < d.height; ++y) std::memcpy(d.Row(y), old.Row(y), 4 * static_cast<std::size_t>(d.width));
      if (!IntersectRect(part, part, *info->prcDirty)) part = TRect{};
    } else {
      for (int y = 0; y < d.height; ++y) std::fill_n(d.Row(y), d.width, 0u);
    }
    for (int y = part.Top; y < part.Bottom; ++y)
      for (int x = part.Left; x < part.Right; ++x) {
        const int sx = origin.x() + x, sy = origin.y() + y;
        d.Row(y)[x] = (sx >= 0 && sy >= 0 && sx < s.width && sy < s.height) ? s.Row(sy)[sx] : 0;
      }
    st.picture = std::move(picture);
  }
  st.pictureKey = info->crKey;
  st.blend = info->pblend ? *info->pblend : TBlendFunction{};
  st.pictureFlags = info->dwFlags;
  st.mode = LayeredState::TMode::Picture;
  EnsureLayeredNative(*w);
  const TPoint pos = info->pptDst ? *info->pptDst : w->rect.TopLeft();
  SetWindowPos(hwnd, nullptr, pos.X, pos.Y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  if (!(w = LayeredTopLevel(hwnd))) return 0;
  if (NeedsScreenUnder(*w) && (w->style & WS_VISIBLE) && (!st.background || st.backgroundRect != w->rect))
    RefreshScreenUnder(*w);
  ShowPicture(*w);
  return 1;
}

BOOL UpdateLayeredWindow(HWND hwnd, HDC hdcDst, const TPoint* pptDst, const TSize* psize, HDC hdcSrc,
                         const TPoint* pptSrc, COLORREF crKey, const TBlendFunction* pblend, DWORD flags) {
  TUpdateLayeredWindowInfo info;
  info.hdcDst = hdcDst;
  info.pptDst = pptDst;
  info.psize = psize;
  info.hdcSrc = hdcSrc;
  info.pptSrc = pptSrc;
  info.crKey = crKey;
  info.pblend = pblend;
  info.dwFlags = flags;
  if (flags & ULW_EX_NORESIZE) return 0;  // only the indirect form knows it
  return UpdateLayeredWindowIndirect(hwnd, &info);
}

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags) {
  if (!IsMainThread()) return RunOnMainThread([&] { return SetLayeredWindowAttributes(hwnd, key, alpha, flags); });
  EnsureMarshalWindow();
  Window* w = LayeredTopLevel(hwnd);
  if (!w || (flags & ~(LWA_COLORKEY | LWA_ALPHA))) return 0;
  LayeredState& st = StateOf(*w);
  const bool hadPicture = st.mode == LayeredState::TMode::Picture;
  st.mode = LayeredState::TMode::Attributes;
  st.key = key;
  st.alpha = alpha;
  st.attributeFlags = flags;
  st.picture.reset();
  EnsureLayeredNative(*w);
  if (NeedsScreenUnder(*w) && (w->style & WS_VISIBLE) && (!st.background || st.backgroundRect != w->rect))
    RefreshScreenUnder(*w);
  const QRegion whole(0, 0, w->native->surface->width, w->native->surface->height);
  if (hadPicture) InvalidateSurfaceRegion(w, whole);  // it paints again
  else FlushNative(*w, whole);
  return 1;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags) {
  Window* w = LayeredTopLevel(hwnd);
  if (!w || !w->layered || w->layered->mode != LayeredState::TMode::Attributes) return 0;
  if (key) *key = w->layered->key;
  if (alpha) *alpha = w->layered->alpha;
  if (flags) *flags = w->layered->attributeFlags;
  return 1;
}

void* GetSystemProcAddress(std::string_view library, std::string_view name) {
  if (!SameText(library, "user32.dll") && !SameText(library, "user32")) return nullptr;
  if (AbsentProcs().contains(std::string(name))) return nullptr;
  if (name == "UpdateLayeredWindow") return reinterpret_cast<void*>(&UpdateLayeredWindow);
  if (name == "UpdateLayeredWindowIndirect") return reinterpret_cast<void*>(&UpdateLayeredWindowIndirect);
  if (name == "SetLayeredWindowAttributes") return reinterpret_cast<void*>(&SetLayeredWindowAttributes);
  if (name == "GetLayeredWindowAttributes") return reinterpret_cast<void*>(&GetLayeredWindowAttributes);
  if (name == "TrackMouseEvent") return reinterpret_cast<void*>(&TrackMouseEventProc);
  return nullptr;
}

void SetSystemProcAbsent(std::string_view name, bool absent) {
  if (absent) AbsentProcs().insert(std::string(name));
  else AbsentProcs().erase(std::string(name));
}

}  // namespace gui
