// Drawing contexts and GDI objects: bitmaps, pens, brushes, regions, clipping, shapes, raster
// operations, blits, gradients, edges and frame controls. The pixels are ours: every operation is
// a loop over 32-bit pixels; Qt only rasterises coverage masks of curves, wide lines and text.
#include "platform/gui/qt/QtPrivate.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace gui {
namespace detail {

namespace {

// The handle tables are function-local statics, built on first use, so an object created early by
// another source file still finds its table ready.
THandleTable<DC>& DCs() {
  static THandleTable<DC> t(THandleKind::DC);
  return t;
}
THandleTable<GdiPen>& Pens() {
  static THandleTable<GdiPen> t(THandleKind::Pen);
  return t;
}
THandleTable<GdiBrush>& Brushes() {
  static THandleTable<GdiBrush> t(THandleKind::Brush);
  return t;
}
THandleTable<GdiFont>& Fonts() {
  static THandleTable<GdiFont> t(THandleKind::Font);
  return t;
}
THandleTable<GdiBitmap>& Bitmaps() {
  static THandleTable<GdiBitmap> t(THandleKind::Bitmap);
  return t;
}
THandleTable<GdiRegion>& Regions() {
  static THandleTable<GdiRegion> t(THandleKind::Region);
  return t;
}
THandleTable<GdiIcon>& Icons() {
  static THandleTable<GdiIcon> t(THandleKind::Icon);
  return t;
}
// Counts stock objects made so far. They live as long as the program, and GetLiveGdiObjectCount
// subtracts them so they don't look like objects a caller forgot to delete.
int gStockCount = 0;

// A COLORREF keeps red in the low byte, a pixel keeps blue there, so red and blue trade places and
// the alpha is set to opaque: 0x00112233 becomes 0xFF332211.
inline uint32_t ToPixel(COLORREF c) {
  return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
// Inverse of ToPixel. The alpha byte is dropped.
inline COLORREF FromPixel(uint32_t p) { return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16); }

// Combines pen and destination on the 24 colour bits. The complements also set the top byte, so
// the last line masks the result and puts opaque alpha back. R2_NOP returns the destination
// untouched, and an unlisted code acts as a plain copy.
inline uint32_t Rop2(uint32_t pen, uint32_t dst, int rop) {
  const uint32_t P = pen & 0xFFFFFF, D = dst & 0xFFFFFF;
  uint32_t r;
  switch (rop) {
    case R2_BLACK: r = 0; break;
    case R2_NOTMERGEPEN: r = ~(P | D); break;
    case R2_MASKNOTPEN: r = ~P & D; break;
    case R2_NOTCOPYPEN: r = ~P; break;
    case R2_MASKPENNOT: r = P & ~D; break;
    case R2_NOT: r = ~D; break;
    case R2_XORPEN: r = P ^ D; break;
    case R2_NOTMASKPEN: r = ~(P & D); break;
    case R2_MASKPEN: r = P & D; break;
    case R2_NOTXORPEN: r = ~(P ^ D); break;
    case R2_NOP: return dst;
    case R2_MERGENOTPEN: r = ~P | D; break;
    case R2_MERGEPENNOT: r = P | ~D; break;
    case R2_MERGEPEN: r = P | D; break;
    case R2_WHITE: r = 0xFFFFFF; break;
    default: r = P; break;
  }
  return 0xFF000000u | (r & 0xFFFFFF);
}

// Turns a colour into black or white by its mean brightness; 384 is three times 128. 0x808080 sums
// to 384 and becomes white, 0x7F7F7F sums to 381 and becomes black.
inline uint32_t SnapMono(uint32_t p) {
  const int sum = static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF));
  return sum >= 384 ? 0xFFFFFFFFu : 0xFF000000u;
}

inline uint32_t Rop3(uint32_t P, uint32_t S, uint32_t D, uint32_t rop3) {
  if (rop3 == 0xCC) return S;
  if (rop3 == 0xAA) return D;
  if (rop3 == 0xF0) return P;
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i) {
    if (!((rop3 >> i) & 1)) continue;
    r |= ((i & 4) ? P : ~P) & ((i & 2) ? S : ~S) & ((i & 1) ? D : ~D);
  }
  return 0xFF000000u | (r & 0xFFFFFF);
}

// Entries are in 0xRRGGBB pixel order, not COLORREF order. The default 4-bit palette is this
// table, and the default 8-bit palette starts with it.
const uint32_t kVga16[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                             0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// Tells whether a hatch line covers a pixel of the repeating 8 by 8 cell. Masking with 7 also
// wraps negative coordinates correctly: -1 becomes 7. Rows grow downwards, so x == y is the
// diagonal that falls to the right.
bool HatchBit(int hatch, int x, int y) {
  x &= 7;
  y &= 7;
  switch (hatch) {
    case HS_HORIZONTAL: return y == 7;
    case HS_VERTICAL: return x == 7;
    case HS_FDIAGONAL: return x == y;
    case HS_BDIAGONAL: return x + y == 7;
    case HS_CROSS: return x == 7 || y == 7;
    case HS_DIAGCROSS: return x == y || x + y == 7;
    default: return false;
  }
}

}  // namespace

// ---- Bitmaps ----

GdiBitmap::GdiBitmap(int w, int h, int bitCount, bool bottomUpRows)
    : width(std::max(w, 0)), height(std::max(h, 0)), bpp(bitCount), bottomUp(bottomUpRows) {
  // Pixels hold a tightly packed 32-bit picture for every depth, and drawing works on it. The size
  // is computed in size_t so that large bitmaps don't overflow int.
  pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
  // Other depths keep a second copy in their own format. The zeroed native rows count as the truth
  // at first, so the first ReadSurface expands them through the palette, which may still be
  // replaced before then.
  if (bpp != 32) {
    native.assign(static_cast<std::size_t>(NativeStride()) * height, 0);
    pixelsCurrent = false;
    if (bpp == 1) palette = {0x000000, 0xFFFFFF};
    else if (bpp == 4) palette.assign(std::begin(kVga16), std::end(kVga16));
    else if (bpp == 8) {
      // The default 8-bit palette has 16 fixed colours, a 6 by 6 by 6 colour cube (216 entries)
      // and 24 greys, which makes 256.
      for (int i = 0; i < 16; ++i) palette.push_back(kVga16[i]);
      // Cube levels are 51 apart, so level 5 is 255. A cube colour sits at index 16 + 36r + 6g +
      // b.
      for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
          for (int b = 0; b < 6; ++b) palette.push_back(static_cast<uint32_t>((r * 51) << 16 | (g * 51) << 8 | (b * 51)));
      // The greys run from index 232, which is 0, to index 255, which is (255 - 232) * 10 = 230.
      while (palette.size() < 256) {
        const uint32_t v = static_cast<uint32_t>((palette.size() - 232) * 10);
        palette.push_back(v << 16 | v << 8 | v);
      }
    }
  }
}

// Gives a view whose row 0 is the top of the picture, however the rows are stored, after expanding
// the native copy if that is newer. It doesn't mark the native copy as outdated, so code that
// writes pixels must call Surface instead.
TSurface GdiBitmap::ReadSurface() {
  if (bpp != 32 && !pixelsCurrent) SyncPixels();
  TSurface s;
  s.width = width;
  s.height = height;
  s.mono = bpp == 1;
  const std::ptrdiff_t stride = std::ptrdiff_t{width} * 4;
  // 32-bit bottom-up pixels are walked backwards with a negative stride. With width 2 and height 3
  // the stride is -8 and row 0 starts at byte 16, row 2 at byte 0. Other depths need no such view,
  // as SyncPixels already flips their rows. An empty bitmap has no last row to point at.
  if (bpp == 32 && bottomUp && height > 0) {
    s.bits = pixels.data() + (height - 1) * stride;
    s.stride = -stride;
  } else {
    s.bits = pixels.data();
    s.stride = stride;
  }
  return s;
}
// The view for drawing. ReadSurface must run first: it brings the pixels up to date before the
// native copy is declared outdated, otherwise neither copy would hold the current picture.
TSurface GdiBitmap::Surface() {
  TSurface s = ReadSurface();
  if (bpp != 32) nativeCurrent = false;
  return s;
}
// Gives the bytes in the bitmap's own format, rebuilt first if drawing has changed the pixels. A
// writable request marks the 32-bit copy as outdated, so the next ReadSurface expands the bytes
// again. A 32-bit bitmap has one copy and needs neither step.
uint8_t* GdiBitmap::NativeBits(bool writable) {
  if (bpp == 32) return pixels.data();
  if (!nativeCurrent) SyncNative();
  if (writable) pixelsCurrent = false;
  return native.data();
}

// Expands the native rows into top-down 32-bit pixels. It overwrites the whole 32-bit copy, so it
// may run only while the native copy is the newer one.
void GdiBitmap::SyncPixels() {
  const int ns = NativeStride();
  for (int y = 0; y < height; ++y) {
    // In a bottom-up bitmap the first stored row is the lowest: with height 10, picture row 0
    // comes from stored row 9.
    const uint8_t* src = native.data() + static_cast<std::size_t>(bottomUp ? height - 1 - y : y) * ns;
    uint32_t* dst = reinterpret_cast<uint32_t*>(pixels.data()) + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      uint32_t rgb = 0;
      switch (bpp) {
        // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1 shifted right by
        // 5.
        case 1: rgb = palette[(src[x >> 3] >> (7 - (x & 7))) & 1]; break;
        case 4: {
          // Even columns sit in the high half of the byte, odd ones in the low half.
          const int i = (x & 1) ? (src[x >> 1] & 0xF) : (src[x >> 1] >> 4);
          // A DIB section may bring fewer colours than the depth can index, so an index past the
          // palette reads as black.
          rgb = i < static_cast<int>(palette.size()) ? palette[i] : 0;
          break;
        }
        case 8: rgb = src[x] < palette.size() ? palette[src[x]] : 0; break;
        case 16: {
          const uint16_t v = static_cast<uint16_t>(src[2 * x] | (src[2 * x + 1] << 8));
          // Five bits for each channel, red highest; the top bit of the word is ignored.
          const uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
          // Repeating the top three bits in the low ones stretches 0..31 over the full 0..255: 31
          // gives 248 | 7 = 255 and 16 gives 128 | 4 = 132. A plain shift would leave white at
          // 248.
          rgb = ((r << 3 | r >> 2) << 16) | ((g << 3 | g >> 2) << 8) | (b << 3 | b >> 2);
          break;
        }
        case 24: rgb = static_cast<uint32_t>(src[3 * x] | (src[3 * x + 1] << 8) | (src[3 * x + 2] << 16)); break;
        default: break;
      }
      // Native formats hold no alpha that is used here, so expanded pixels are opaque.
      dst[x] = 0xFF000000u | rgb;
    }
  }
  pixelsCurrent = true;
}

// Finds the entry with the smallest squared RGB distance. On a tie the lowest index wins, and an
// exact match ends the search early. An empty palette yields 0.
static int NearestPaletteIndex(const std::vector<uint32_t>& pal, uint32_t rgb) {
  int best = 0;
  long bestD = -1;
  for (std::size_t i = 0; i < pal.size(); ++i) {
    const long dr = static_cast<long>((pal[i] >> 16) & 0xFF) - ((rgb >> 16) & 0xFF);
    const long dg = static_cast<long>((pal[i] >> 8) & 0xFF) - ((rgb >> 8) & 0xFF);
    const long db = static_cast<long>(pal[i] & 0xFF) - (rgb & 0xFF);
    const long d = dr * dr + dg * dg + db * db;
    if (bestD < 0 || d < bestD) {
      bestD = d;
      best = static_cast<int>(i);
      if (d == 0) break;
    }
  }
  return best;
}

// Packs the 32-bit pixels back into the native format. Palette depths take the nearest entry, so
// colours drawn outside the palette are changed here and come back changed after the next
// SyncPixels.
void GdiBitmap::SyncNative() {
  const int ns = NativeStride();
  // The 1-bit and 4-bit cases below OR their bits into shared bytes, so the old contents must go
  // first. This also zeroes the row padding.
  std::fill(native.begin(), native.end(), 0);
  for (int y = 0; y < height; ++y) {
    uint8_t* dst = native.data() + static_cast<std::size_t>(bottomUp ? height - 1 - y : y) * ns;
    const uint32_t* src = reinterpret_cast<const uint32_t*>(pixels.data()) + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      const uint32_t rgb = src[x] & 0xFFFFFF;
      switch (bpp) {
        case 1:
          // With two entries the index is the bit itself. The default palette makes white a set
          // bit.
          if (NearestPaletteIndex(palette, rgb)) dst[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
          break;
        case 4: {
          const int i = NearestPaletteIndex(palette, rgb);
          dst[x >> 1] |= static_cast<uint8_t>((x & 1) ? i : i << 4);
          break;
        }
        case 8: dst[x] = static_cast<uint8_t>(NearestPaletteIndex(palette, rgb)); break;
        case 16: {
          // Keeps the top five bits of each channel: 0xFF8040 gives 31, 16 and 8, packed as 0x7E08
          // and stored low byte first as 08 7E.
          const uint16_t v = static_cast<uint16_t>((((rgb >> 19) & 31) << 10) | (((rgb >> 11) & 31) << 5) | ((rgb >> 3) & 31));
          dst[2 * x] = static_cast<uint8_t>(v);
          dst[2 * x + 1] = static_cast<uint8_t>(v >> 8);
          break;
        }
        case 24:
          dst[3 * x] = static_cast<uint8_t>(rgb);
          dst[3 * x + 1] = static_cast<uint8_t>(rgb >> 8);
          dst[3 * x + 2] = static_cast<uint8_t>(rgb >> 16);
          break;
        default: break;
      }
    }
  }
  nativeCurrent = true;
}

// Copies both pixel copies, the palette and their up-to-date flags. The selection count and the
// DIB section mark belong to the source, so they are reset, and GetObject reports no bits pointer
// for the copy.
std::unique_ptr<GdiBitmap> CopyBitmap(const GdiBitmap& b) {
  auto c = std::make_unique<GdiBitmap>(b);
  c->selectCount = 0;
  c->dibSection = false;
  return c;
}

// The typed lookups give null for a handle that isn't a live object of the kind, and the code
// below relies on that to refuse wrong or deleted handles.
GdiBitmap* Bitmap(HGDIOBJ h) { return Bitmaps().Get(h); }
GdiPen* Pen(HGDIOBJ h) { return Pens().Get(h); }
GdiBrush* Brush(HGDIOBJ h) { return Brushes().Get(h); }
GdiFont* Font(HGDIOBJ h) { return Fonts().Get(h); }
GdiRegion* Region(HGDIOBJ h) { return Regions().Get(h); }
GdiIcon* Icon(HICON h) { return Icons().Get(h); }
// The table takes ownership. The handle is the caller's only link to the object until
// DeleteObject.
HBITMAP AddBitmap(std::unique_ptr<GdiBitmap> b) { return reinterpret_cast<HBITMAP>(Bitmaps().Add(std::move(b))); }
HICON AddIcon(std::unique_ptr<GdiIcon> icon) { return reinterpret_cast<HICON>(Icons().Add(std::move(icon))); }
// Remove hands the record back to its caller, and as nobody keeps it here, the icon is destroyed
// at the end of this statement.
bool RemoveIcon(HICON h) { return Icons().Remove(h) != nullptr; }
uintptr_t AddFontRecord(std::unique_ptr<GdiFont> f) { return Fonts().Add(std::move(f)); }

// ---- DCs ----

DC* GetDCRecord(HDC h) { return DCs().Get(h); }
bool IsDCHandle(HDC h) { return GetDCRecord(h) != nullptr; }

// The bitmap is looked up on each call and never cached, so a DC follows a newly selected bitmap,
// and one whose window has gone gets null. A window DC draws on the surface of its top-level
// window, which child windows share; origin and visible keep each to its own part.
GdiBitmap* DC::Target() const {
  switch (kind) {
    case DCKind::Memory: return Bitmap(st.bitmap);
    case DCKind::Screen: return ScreenViewTarget();
    case DCKind::Window: {
      Window* w = Win(hwnd);
      Window* top = w ? TopLevelOf(w) : nullptr;
      return (top && top->native) ? top->native->surface.get() : nullptr;
    }
  }
  return nullptr;
}

// The pixels a DC may touch, in surface coordinates. The drawing loops index rows without a bounds
// test of their own, so the cut to the bitmap's size here is what keeps them inside it. Without a
// target the result is empty and nothing is drawn.
QRegion DC::EffectiveClip() const {
  GdiBitmap* t = Target();
  if (!t) return QRegion();
  QRegion r = visibleAll ? QRegion(0, 0, t->width, t->height) : (visible & QRect(0, 0, t->width, t->height));
  // The selected clip is kept in device coordinates, so it moves by the origin: a clip at (0, 0)
  // in a DC with origin (10, 20) starts at surface pixel (10, 20).
  if (st.clip) r &= st.clip->translated(origin.X, origin.Y);
  return r;
}

// Qt applies the left factor of a product first, so a point goes through the world transform and
// then through the offsets. Unlike LogicalToDevice, this includes the surface origin.
QTransform DC::DeviceTransform() const {
  return st.world * QTransform::fromTranslate(st.viewportOrg.X - st.windowOrg.X + origin.X,
                                              st.viewportOrg.Y - st.windowOrg.Y + origin.Y);
}
// Qt orders its transform types by complexity, so this holds for identity and pure translation and
// fails once scaling, rotation or shear is involved.
bool DC::IsSimpleTransform() const { return st.world.type() <= QTransform::TxTranslate; }
// Maps a logical point to a surface pixel. The simple case stays in integers apart from the
// rounded world offset: x = 10 with viewport 5, window 2 and origin 100 lands on 113.
QPoint DC::ToSurface(int x, int y) const {
  if (IsSimpleTransform()) {
    return QPoint(x + qRound(st.world.dx()) + st.viewportOrg.X - st.windowOrg.X + origin.X,
                  y + qRound(st.world.dy()) + st.viewportOrg.Y - st.windowOrg.Y + origin.Y);
  }
  return DeviceTransform().map(QPointF(x, y)).toPoint();
}

// Sets the defaults a fresh DC starts with. No bitmap is chosen here; CreateCompatibleDC adds one,
// as window and screen DCs find their target elsewhere.
static void InitState(DCState& st) {
  st = DCState{};
  st.pen = GetStockObject(BLACK_PEN);
  st.brush = GetStockObject(WHITE_BRUSH);
  st.font = GetStockObject(SYSTEM_FONT);
}

// The region and origin are in the coordinates of the top-level surface. A null window asks for a
// screen DC, for which the passed origin is replaced and the visible region has no effect.
HDC NewWindowDC(HWND hwnd, bool wholeWindow, const QRegion& visible, const TPoint& origin) {
  auto dc = std::make_unique<DC>();
  InitState(dc->st);
  dc->hwnd = hwnd;
  dc->wholeWindow = wholeWindow;
  dc->origin = origin;
  dc->visible = visible;
  if (!hwnd) {
    dc->kind = DCKind::Screen;
    const TRect virt = VirtualScreenRect();
    // Shifts the virtual screen so that its top left corner is bitmap pixel (0, 0). With a monitor
    // to the left, where Left is -1920, the origin becomes 1920 and x = -1920 falls on column 0.
    dc->origin = TPoint{-virt.Left, -virt.Top};
    dc->visibleAll = true;
    // Paired with ReleaseScreenView in DeleteDC, which checks the kind set above.
    AcquireScreenView();
  } else {
    dc->kind = DCKind::Window;
  }
  return reinterpret_cast<HDC>(DCs().Add(std::move(dc)));
}

// Draws one pixel through the clip test already done by the caller.
static inline void Plot(const TSurface& s, int x, int y, uint32_t color, int rop2) {
  uint32_t* p = s.Row(y) + x;
  // The raster operation comes first and the snap to black or white after it, so a one-bit surface
  // never stores a mixed colour.
  uint32_t v = rop2 == R2_COPYPEN ? color : Rop2(color, *p, rop2);
  *p = s.mono ? SnapMono(v) : v;
}

// Colour of a brush at a surface pixel. skip is set when the pixel must stay as it is, and callers
// must then ignore the returned colour.
static uint32_t BrushPixel(const DC& dc, const GdiBrush& b, int sx, int sy, bool& skip) {
  skip = false;
  // Patterns are anchored to the DC's own origin plus the brush origin, not to the surface, so a
  // child window's hatch moves along with the window.
  const int bx = sx - dc.origin.X - dc.st.brushOrg.X, by = sy - dc.origin.Y - dc.st.brushOrg.Y;
  switch (b.log.lbStyle) {
    case BS_SOLID: return ToPixel(ResolveColor(b.log.lbColor));
    case BS_HATCHED:
      if (HatchBit(static_cast<int>(b.log.lbHatch), bx, by)) return ToPixel(ResolveColor(b.log.lbColor));
      // The gaps between hatch lines are left alone in transparent mode and take the background
      // colour in opaque mode.
      if (dc.st.bkMode == TRANSPARENT) skip = true;
      return ToPixel(dc.st.bkColor);
    case BS_PATTERN: {
      if (b.patternWidth <= 0 || b.patternHeight <= 0) return 0xFF000000u;
      // The remainder is negative for pixels before the brush origin, so the width is added and
      // the remainder taken again: -3 with width 8 becomes 5.
      const int px = ((bx % b.patternWidth) + b.patternWidth) % b.patternWidth;
      const int py = ((by % b.patternHeight) + b.patternHeight) % b.patternHeight;
      const uint32_t v = b.pattern[static_cast<std::size_t>(py) * b.patternWidth + px];
      // A one-bit pattern has no colours of its own: set pixels take the DC's background colour
      // and clear ones its text colour, as they are when the fill happens.
      if (b.patternMono) return ToPixel((v & 0xFFFFFF) ? dc.st.bkColor : dc.st.textColor);
      return 0xFF000000u | v;
    }
    default: skip = true; return 0;
  }
}

// Paints an area given in surface coordinates. The area is cut to the bitmap here, but not to the
// window or the selected clip: callers must intersect with EffectiveClip first. A null brush
// handle or a BS_NULL brush paints nothing.
void FillRegionWithBrush(DC& dc, const QRegion& area, GdiBrush* brush, int rop2) {
  GdiBitmap* t = dc.Target();
  if (!t || !brush || brush->log.lbStyle == BS_NULL) return;
  TSurface s = t->Surface();
  const QRegion reg = area & QRect(0, 0, s.width, s.height);
  const bool solid = brush->log.lbStyle == BS_SOLID;
  const uint32_t solidColor = solid ? ToPixel(ResolveColor(brush->log.lbColor)) : 0;
  for (const QRect& rc : reg) {
    for (int y = rc.top(); y <= rc.bottom(); ++y) {
      uint32_t* row = s.Row(y);
      // A plain copy of one colour needs no look at the old pixels, so whole spans are filled at
      // once. One-bit surfaces are excluded because their pixels must pass through SnapMono.
      if (solid && rop2 == R2_COPYPEN && !s.mono) {
        // QRect::right is the last column inside the rectangle, hence the + 1 for the end of the
        // range.
        std::fill(row + rc.left(), row + rc.right() + 1, solidColor);
        continue;
      }
      for (int x = rc.left(); x <= rc.right(); ++x) {
        bool skip;
        const uint32_t c = solid ? solidColor : BrushPixel(dc, *brush, x, y, skip);
        // skip is set by BrushPixel alone, so it may be read only for brushes that aren't solid.
        if (!solid && skip) continue;
        Plot(s, x, y, c, rop2);
      }
    }
  }
}

// Paints one colour through an 8-bit coverage mask whose first pixel lies at surface position
// topLeft. RenderPath and StrokeFigures end here. The clip is applied here, so the mask may reach
// beyond it.
void BlendCoverage(DC& dc, const QImage& coverage, QPoint topLeft, COLORREF color, int rop2, bool aliased) {
  GdiBitmap* t = dc.Target();
  if (!t) return;
  TSurface s = t->Surface();
  const QRegion reg = dc.EffectiveClip() & QRect(topLeft, coverage.size());
  const uint32_t c = ToPixel(color);
  for (const QRect& rc : reg) {
    for (int y = rc.top(); y <= rc.bottom(); ++y) {
      const uchar* m = coverage.constScanLine(y - topLeft.y());
      uint32_t* row = s.Row(y);
      for (int x = rc.left(); x <= rc.right(); ++x) {
        const int a = m[x - topLeft.x()];
        if (a == 0) continue;
        // Full coverage needs no blending, and raster operations other than copy have no partial
        // form, so these pixels are plotted whole. In aliased mode a pixel counts as covered from
        // 128 upwards.
        if (aliased || a == 255 || rop2 != R2_COPYPEN) {
          if (aliased && a < 128) continue;
          Plot(s, x, y, c, rop2);
          continue;
        }
        const uint32_t d = row[x];
        uint32_t out = 0xFF000000u;
        for (int sh = 0; sh < 24; sh += 8) {
          // Weighted mean with rounding: colour 200 over 100 at coverage 64 gives (12800 + 19100 +
          // 127) / 255 = 125.
          const uint32_t v = (((c >> sh) & 0xFF) * a + ((d >> sh) & 0xFF) * (255 - a) + 127) / 255;
          out |= v << sh;
        }
        row[x] = s.mono ? SnapMono(out) : out;
      }
    }
  }
}

// A value with the sign bit set names a system colour by its low byte, so 0x80000005 asks for
// system colour 5. Other values are plain colours and lose their top byte.
COLORREF ResolveColor(COLORREF c) {
  const TColor v = static_cast<TColor>(c);
  if (v < 0) return static_cast<COLORREF>(GetSystemColor(v & 0xFF));
  return c & 0xFFFFFF;
}

// Renders a path's coverage (logical coordinates) and writes it in a colour.
static void RenderPath(DC& dc, const QPainterPath& path, bool fill, const QPen* pen, COLORREF color, int rop2, GdiBrush* brush) {
  // Filling and stroking share this path: draw coverage into a mask, then paint through it. A fill
  // passes no pen, a stroke must pass one.
  const QTransform xf = dc.DeviceTransform();
  // A stroke reaches past its path by half the pen width, so the box is taken from the stroked
  // outline.
  QRectF bounds = xf.map(pen ? QPainterPathStroker(*pen).createStroke(path) : path).boundingRect();
  const QRect clipBox = dc.EffectiveClip().boundingRect();
  // One spare pixel on each side leaves room for antialiased edges. Cutting to the clip box keeps
  // the mask no larger than the visible part, however large the shape is.
  QRect box = bounds.toAlignedRect().adjusted(-1, -1, 1, 1) & clipBox;
  if (box.isEmpty()) return;
  QImage mask(box.size(), QImage::Format_Alpha8);
  // A new QImage holds undefined bytes, and the painter touches just the covered ones.
  mask.fill(0);
  {
    // The painter lives in its own block so that it has finished with the mask before the mask is
    // read.
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing, dc.st.antialias);
    // The extra translation puts surface position box.topLeft() at mask pixel (0, 0).
    p.setTransform(xf * QTransform::fromTranslate(-box.left(), -box.top()));
    if (fill) p.fillPath(path, Qt::black);
    else p.strokePath(path, *pen);
  }
  // Hatch and pattern brushes change colour from pixel to pixel, which BlendCoverage can't do. The
  // mask becomes a region of pixels that are at least half covered, so such fills have hard edges
  // even with antialiasing on.
  if (brush && fill && brush->log.lbStyle != BS_SOLID) {
    QRegion area;
    for (int y = 0; y < mask.height(); ++y) {
      const uchar* m = mask.constScanLine(y);
      int x = 0;
      while (x < mask.width()) {
        while (x < mask.width() && m[x] < 128) ++x;
        const int start = x;
        while (x < mask.width() && m[x] >= 128) ++x;
        // Each run of covered pixels adds a rectangle one row high: columns 3 to 7 give start 3
        // and width 5.
        if (x > start) area += QRect(box.left() + start, box.top() + y, x - start, 1);
      }
    }
    FillRegionWithBrush(dc, area & dc.EffectiveClip(), brush, rop2);
    return;
  }
  BlendCoverage(dc, mask, box.topLeft(), color, rop2, !dc.st.antialias);
}

}  // namespace detail

using namespace detail;

// ---- Stock objects ----

HGDIOBJ GetStockObject(int index) {
  // Stock objects are made on first request and then shared, so a given index returns the same
  // handle each time. CurrentPen and CurrentBrush depend on that when they compare handles with
  // DC_PEN and DC_BRUSH.
  static std::map<int, HGDIOBJ> stock;
  auto it = stock.find(index);
  if (it != stock.end()) return it->second;
  HGDIOBJ h = nullptr;
  switch (index) {
    case WHITE_BRUSH: h = CreateSolidBrush(0xFFFFFF); break;
    case LTGRAY_BRUSH: h = CreateSolidBrush(0xC0C0C0); break;
    case GRAY_BRUSH: h = CreateSolidBrush(0x808080); break;
    case DKGRAY_BRUSH: h = CreateSolidBrush(0x404040); break;
    case BLACK_BRUSH: h = CreateSolidBrush(0); break;
    case NULL_BRUSH: h = CreateBrushIndirect(TLogBrush{BS_NULL, 0, 0}); break;
    case WHITE_PEN: h = CreatePen(PS_SOLID, 1, 0xFFFFFF); break;
    case BLACK_PEN: h = CreatePen(PS_SOLID, 1, 0); break;
    case NULL_PEN: h = CreatePen(PS_NULL, 1, 0); break;
    case DC_BRUSH: h = CreateSolidBrush(0xFFFFFF); break;
    case DC_PEN: h = CreatePen(PS_SOLID, 1, 0); break;
    case SYSTEM_FONT:
    case DEFAULT_GUI_FONT: {
      TLogFont lf;
      // A negative height asks for the character height without internal leading, a positive one
      // for the cell height.
      lf.lfHeight = -11;
      lf.lfFaceName = "Tahoma";
      h = CreateFontIndirect(lf);
      break;
    }
    default: return nullptr;
  }
  // The handle belongs to one of these kinds and the other lookups give null, so one flag gets
  // set. DeleteObject tests it to leave shared objects in place.
  if (GdiPen* p = Pen(h)) p->stock = true;
  if (GdiBrush* b = Brush(h)) b->stock = true;
  if (GdiFont* f = Font(h)) f->stock = true;
  ++gStockCount;
  stock[index] = h;
  return h;
}

// The one by one monochrome bitmap a new memory DC starts with. It is shared by those DCs, so
// DeleteObject recognises its handle and keeps it.
static HBITMAP StockBitmap() {
  static HBITMAP h = [] {
    HBITMAP b = AddBitmap(std::make_unique<GdiBitmap>(1, 1, 1, true));
    ++gStockCount;
    return b;
  }();
  return h;
}

// ---- Object creation ----

HPEN CreatePen(int style, int width, COLORREF color) {
  // The width travels in the X of a point, as TLogPen has it; Y isn't used.
  return CreatePenIndirect(TLogPen{static_cast<UINT>(style), TPoint{width, 0}, color});
}
HPEN CreatePenIndirect(const TLogPen& pen) {
  auto p = std::make_unique<GdiPen>();
  p->log = pen;
  // Styles past the known range become solid lines instead of failing.
  if (p->log.lopnStyle > PS_INSIDEFRAME) p->log.lopnStyle = PS_SOLID;
  return reinterpret_cast<HPEN>(Pens().Add(std::move(p)));
}
// Accepts solid brushes with a width of at least 1 and returns null otherwise. The custom dash
// array is ignored.
HPEN ExtCreatePen(DWORD style, DWORD width, const TLogBrush& brush, DWORD, const DWORD*) {
  if (brush.lbStyle != BS_SOLID || width < 1) return nullptr;
  auto p = std::make_unique<GdiPen>();
  p->log = TLogPen{style & 0xFF, TPoint{static_cast<int>(width), 0}, brush.lbColor};
  if (p->log.lopnStyle > PS_INSIDEFRAME) p->log.lopnStyle = PS_SOLID;
  // Keeps the end cap bits (0xF00) and the join bits (0xF000) for QtPenOf, which reads them when
  // PS_GEOMETRIC is set. Other pens keep the default round shape.
  if (style & PS_GEOMETRIC) p->extStyle = PS_GEOMETRIC | (style & 0xF00) | (style & 0xF000);
  return reinterpret_cast<HPEN>(Pens().Add(std::move(p)));
}
HBRUSH CreateSolidBrush(COLORREF color) { return CreateBrushIndirect(TLogBrush{BS_SOLID, color, 0}); }
HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
  return CreateBrushIndirect(TLogBrush{BS_HATCHED, color, static_cast<uintptr_t>(hatch)});
}
// The pixels are copied into the brush, so the caller may change or delete the bitmap afterwards.
HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  GdiBitmap* b = Bitmap(bitmap);
  if (!b || b->width <= 0 || b->height <= 0) return nullptr;
  auto br = std::make_unique<GdiBrush>();
  br->log.lbStyle = BS_PATTERN;
  br->patternWidth = b->width;
  br->patternHeight = b->height;
  // Remembered because one-bit patterns are coloured at drawing time with the DC's text and
  // background colours.
  br->patternMono = b->bpp == 1;
  TSurface s = b->ReadSurface();
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) br->pattern.push_back(s.Row(y)[x] & 0xFFFFFF);
  return reinterpret_cast<HBRUSH>(Brushes().Add(std::move(br)));
}
// Takes solid, null and hatched brushes. Pattern brushes need pixels and are made by
// CreatePatternBrush.
HBRUSH CreateBrushIndirect(const TLogBrush& brush) {
  if (brush.lbStyle > BS_HATCHED) return nullptr;
  auto b = std::make_unique<GdiBrush>();
  b->log = brush;
  return reinterpret_cast<HBRUSH>(Brushes().Add(std::move(b)));
}

// Allows up to 65536 on a side and 2^28 pixels in all, which is 1 GiB at four bytes each: 65536 by
// 4096 still passes. The product is taken in 64 bits, since 65536 squared doesn't fit in an int.
// Zero sizes are allowed.
static bool SaneBitmapSize(int w, int h) {
  return w >= 0 && h >= 0 && w <= 65536 && h <= 65536 && int64_t{w} * h <= (int64_t{1} << 28);
}

HBITMAP CreateBitmap(int width, int height, UINT, UINT bitCount, const void* bits) {
  if (!SaneBitmapSize(width, height)) return nullptr;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) return nullptr;
  auto b = std::make_unique<GdiBitmap>(width, height, static_cast<int>(bitCount), false);
  if (bits) {
    // Device-dependent rows are word aligned; ours are 4-byte aligned: copy row by row.
    const int srcStride = ((width * static_cast<int>(bitCount) + 15) / 16) * 2;
    // Asking for writable bytes marks the 32-bit copy as outdated, so the rows copied below are
    // expanded when the bitmap is first read.
    uint8_t* dst = b->NativeBits(true);
    // The two row lengths can differ: ten one-bit pixels take 2 bytes in the source and 4 here.
    // Copying the smaller length stays inside both rows.
    const int dstStride = bitCount == 32 ? width * 4 : b->NativeStride();
    for (int y = 0; y < height; ++y)
      std::memcpy(dst + static_cast<std::size_t>(y) * dstStride, static_cast<const uint8_t*>(bits) + static_cast<std::size_t>(y) * srcStride,
                  static_cast<std::size_t>(std::min(srcStride, dstStride)));
  }
  return AddBitmap(std::move(b));
}
// The result is 32 bits deep whatever DC is passed.
HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
  if (!SaneBitmapSize(width, height)) return nullptr;
  auto b = std::make_unique<GdiBitmap>(width, height, 32, false);
  TSurface s = b->Surface();
  // The constructor leaves all bytes zero, alpha included. This makes the bitmap opaque black.
  for (int y = 0; y < s.height; ++y) std::fill_n(s.Row(y), s.width, 0xFF000000u);
  return AddBitmap(std::move(b));
}
// The sign of biHeight gives the row order: positive means the bottom row comes first in memory,
// negative the top row.
HBITMAP CreateDIBSection(HDC, const TBitmapInfoHeader& h, const TRGBQuad* colors, void** bits) {
  const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  if (!SaneBitmapSize(h.biWidth, height)) return nullptr;
  const int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;
  auto b = std::make_unique<GdiBitmap>(h.biWidth, height, bpp, h.biHeight > 0);
  b->dibSection = true;
  if (colors && bpp <= 8) {
    // A biClrUsed of 0 stands for the full table, and larger values are cut to what the depth can
    // index: at 4 bits both 0 and 20 give 16. This must happen before the first read, which
    // expands pixels through the palette.
    const std::size_t n = std::min<std::size_t>(h.biClrUsed ? h.biClrUsed : (1u << bpp), std::size_t{1} << bpp);
    b->palette.clear();
    for (std::size_t i = 0; i < n; ++i)
      b->palette.push_back(static_cast<uint32_t>(colors[i].rgbRed) << 16 | colors[i].rgbGreen << 8 | colors[i].rgbBlue);
  }
  // The pointer leads straight into the bitmap's storage. The bitmap still owns it, so it is good
  // until DeleteObject.
  uint8_t* p = b->NativeBits(true);
  if (bits) *bits = p;
  return AddBitmap(std::move(b));
}

// Returns 1 for a live object and 0 for an unknown handle. Stock objects report success but stay.
// A pen or brush still selected in a DC may be deleted: CurrentPen and CurrentBrush then fall back
// to stock ones.
BOOL DeleteObject(HGDIOBJ object) {
  switch (KindOfHandle(object)) {
    case THandleKind::Pen: {
      GdiPen* p = Pen(object);
      if (!p) return 0;
      if (!p->stock) Pens().Remove(object);
      return 1;
    }
    case THandleKind::Brush: {
      GdiBrush* b = Brush(object);
      if (!b) return 0;
      if (!b->stock) Brushes().Remove(object);
      return 1;
    }
    case THandleKind::Font: {
      GdiFont* f = Font(object);
      if (!f) return 0;
      if (!f->stock) Fonts().Remove(object);
      return 1;
    }
    case THandleKind::Bitmap:
      if (object == StockBitmap()) return 1;
      return Bitmaps().Remove(object) ? 1 : 0;
    case THandleKind::Region: return Regions().Remove(object) ? 1 : 0;
    // DCs end through DeleteDC, which has more to release, and icons through RemoveIcon.
    default: return 0;
  }
}

// The handle's kind alone isn't enough: the lookup confirms that the object still exists, so a
// deleted handle gives 0.
int GetObjectType(HGDIOBJ object) {
  switch (KindOfHandle(object)) {
    case THandleKind::Pen: return Pen(object) ? OBJ_PEN : 0;
    case THandleKind::Brush: return Brush(object) ? OBJ_BRUSH : 0;
    case THandleKind::Font: return Font(object) ? OBJ_FONT : 0;
    case THandleKind::Bitmap: return Bitmap(object) ? OBJ_BITMAP : 0;
    case THandleKind::Region: return Region(object) ? OBJ_REGION : 0;
    case THandleKind::DC: {
      DC* d = GetDCRecord(static_cast<HDC>(object));
      return d ? (d->kind == DCKind::Memory ? OBJ_MEMDC : OBJ_DC) : 0;
    }
    default: return 0;
  }
}
int GetObject(HGDIOBJ object, TBitmapData& out) {
  GdiBitmap* b = Bitmap(object);
  if (!b) return 0;
  out.bmWidth = b->width;
  out.bmHeight = b->height;
  out.bmBitsPixel = static_cast<WORD>(b->bpp);
  out.bmWidthBytes = b->bpp == 32 ? b->width * 4 : b->NativeStride();
  // DIB sections alone expose their bits. NativeBits(false) packs any newer drawing first and
  // leaves the 32-bit copy valid, since this call announces no writing.
  out.bmBits = b->dibSection ? b->NativeBits(false) : nullptr;
  return sizeof(TBitmapData);
}
// The overloads are chosen by the type of out. Each returns 0 and leaves out alone when the handle
// is of another kind.
int GetObject(HGDIOBJ object, TLogFont& out) {
  GdiFont* f = Font(object);
  if (!f) return 0;
  out = f->log;
  return sizeof(TLogFont);
}
int GetObject(HGDIOBJ object, TLogPen& out) {
  GdiPen* p = Pen(object);
  if (!p) return 0;
  out = p->log;
  return sizeof(TLogPen);
}
int GetObject(HGDIOBJ object, TLogBrush& out) {
  GdiBrush* b = Brush(object);
  if (!b) return 0;
  out = b->log;
  return sizeof(TLogBrush);
}
// Copies the picture out as opaque-format 32-bit pixels, top row first and without padding,
// whatever the bitmap's depth. The row-by-row copy is needed because the stride may be negative.
int GetBitmapBits32(HBITMAP bitmap, std::vector<uint32_t>& pixels, int& width, int& height) {
  GdiBitmap* b = Bitmap(bitmap);
  if (!b) return 0;
  TSurface s = b->ReadSurface();
  width = s.width;
  height = s.height;
  pixels.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) std::memcpy(&pixels[static_cast<std::size_t>(y) * width], s.Row(y), 4 * static_cast<std::size_t>(width));
  return height;
}

// Builds a new bitmap and leaves the source as it was; the caller must delete both.
HBITMAP CreateQuarterTurnBitmap(HBITMAP bitmap, bool clockwise) {
  GdiBitmap* b = Bitmap(bitmap);
  if (!b) return nullptr;
  TSurface s = b->ReadSurface();
  const int w = s.width, h = s.height;
  std::vector<uint32_t> turned(static_cast<std::size_t>(w) * h);
  // The turned picture is h wide and w high.
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = s.Row(y);
    for (int x = 0; x < w; ++x) {
      // For a source 3 wide and 2 high, pixel (0, 0) goes to (1, 0), the top right, when turned
      // clockwise, and to (0, 2), the bottom left, otherwise.
      const int tx = clockwise ? h - 1 - y : y;
      const int ty = clockwise ? x : w - 1 - x;
      turned[static_cast<std::size_t>(ty) * h + tx] = row[x];
    }
  }
  // At 32 bits a row of h pixels takes exactly 4h bytes under CreateBitmap's word alignment, so
  // the packed buffer can be passed as it is.
  return CreateBitmap(h, w, 1, 32, turned.data());
}

namespace {

// The rows a DIB-bits call reaches, or false when the header or bitmap does not qualify.
bool DIBRows(GdiBitmap* b, const TBitmapInfoHeader& info, UINT start, UINT lines, UINT usage, int& count) {
  // No conversion is done: the header must be the 40-byte one, describe uncompressed 32-bit pixels
  // and match the bitmap's width. Anything else is refused before memory is touched.
  if (!b || info.biSize != 40 || info.biPlanes != 1 || info.biBitCount != 32 || info.biCompression != BI_RGB ||
      usage != DIB_RGB_COLORS || info.biWidth != b->width)
    return false;
  const int height = info.biHeight < 0 ? -info.biHeight : info.biHeight;
  if (height != b->height || start >= static_cast<UINT>(height)) return false;
  // Cuts the request at the last row: height 10, start 8 and 5 lines leave 2. start is known to be
  // below the height here, so the unsigned subtraction can't wrap.
  count = static_cast<int>(std::min<UINT>(lines, static_cast<UINT>(height) - start));
  return count > 0;
}

// The surface row (0 = top) of DIB row `row` of the call.
int SurfaceRow(const TBitmapInfoHeader& info, int height, int row) {
  // With a positive biHeight the rows are numbered from the bottom, so row 0 of a picture 10 high
  // is surface row 9.
  return info.biHeight > 0 ? height - 1 - row : row;
}

}  // namespace

int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, void* bits, TBitmapInfoHeader& info, UINT usage) {
  GdiBitmap* b = Bitmap(bitmap);
  if (!b) return 0;
  // Without a buffer the call is a query that describes the bitmap as 32-bit rows. A biHeight the
  // caller has already set is kept, and with it the row order asked for.
  if (!bits) {
    if (info.biSize != 40) return 0;
    info.biWidth = b->width;
    if (info.biHeight == 0) info.biHeight = b->height;
    info.biPlanes = 1;
    info.biBitCount = 32;
    info.biCompression = BI_RGB;
    info.biSizeImage = static_cast<DWORD>(b->width) * static_cast<DWORD>(b->height) * 4;
    return b->height;
  }
  int count = 0;
  if (!DIBRows(b, info, start, lines, usage, count)) return 0;
  // start counts DIB rows, so in bottom-up order it skips rows at the bottom of the picture. The
  // buffer begins with the first row asked for, not with row 0.
  TSurface s = b->ReadSurface();
  auto* out = static_cast<uint8_t*>(bits);
  const std::size_t rowBytes = 4 * static_cast<std::size_t>(b->width);
  for (int i = 0; i < count; ++i)
    std::memcpy(out + i * rowBytes, s.Row(SurfaceRow(info, b->height, static_cast<int>(start) + i)), rowBytes);
  return count;
}

// Mirror of GetDIBits. It returns the number of rows written, or 0 when the header doesn't fit the
// bitmap.
int SetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const TBitmapInfoHeader& info,
              UINT usage) {
  GdiBitmap* b = Bitmap(bitmap);
  int count = 0;
  if (!bits || !DIBRows(b, info, start, lines, usage, count)) return 0;
  // Surface, not ReadSurface, because the rows are written: a bitmap of another depth must repack
  // its native copy afterwards.
  TSurface s = b->Surface();
  const auto* in = static_cast<const uint8_t*>(bits);
  const std::size_t rowBytes = 4 * static_cast<std::size_t>(b->width);
  for (int i = 0; i < count; ++i)
    std::memcpy(s.Row(SurfaceRow(info, b->height, static_cast<int>(start) + i)), in + i * rowBytes, rowBytes);
  return count;
}

// Covers pens, brushes, fonts, bitmaps, regions, DCs and icons, less the stock objects, so the
// figure returns to its old value when callers delete what they create.
int GetLiveGdiObjectCount() {
  return Pens().Live() + Brushes().Live() + Fonts().Live() + Bitmaps().Live() + Regions().Live() + DCs().Live() +
         Icons().Live() - gStockCount;
}

// The new DC draws on the shared one-pixel bitmap until the caller selects its own. visibleAll
// makes the whole selected bitmap drawable, whatever its size.
HDC CreateCompatibleDC(HDC) {
  auto dc = std::make_unique<DC>();
  InitState(dc->st);
  dc->kind = DCKind::Memory;
  dc->st.bitmap = StockBitmap();
  dc->visibleAll = true;
  return reinterpret_cast<HDC>(DCs().Add(std::move(dc)));
}
// The record leaves the table first and is destroyed on return. Bitmaps, pens and other selected
// objects are held by handle and stay alive.
BOOL DeleteDC(HDC dc) {
  std::unique_ptr<DC> record = DCs().Remove(dc);
  if (!record) return 0;
  // Gives back the view that NewWindowDC acquired for a screen DC.
  if (record->kind == DCKind::Screen) ReleaseScreenView();
  return 1;
}

// Returns the object that was selected before, so the caller can put it back. The DC never owns
// what is selected; a failed call changes nothing.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  DC* dc = GetDCRecord(hdc);
  if (!dc) return nullptr;
  HGDIOBJ old = nullptr;
  switch (KindOfHandle(object)) {
    case THandleKind::Pen:
      if (!Pen(object)) return nullptr;
      old = dc->st.pen;
      dc->st.pen = object;
      break;
    case THandleKind::Brush:
      if (!Brush(object)) return nullptr;
      old = dc->st.brush;
      dc->st.brush = object;
      break;
    case THandleKind::Font:
      if (!Font(object)) return nullptr;
      old = dc->st.font;
      dc->st.font = object;
      break;
    case THandleKind::Bitmap:
      // Window and screen DCs have a fixed target, so they refuse a bitmap.
      if (!Bitmap(object) || dc->kind != DCKind::Memory) return nullptr;
      old = dc->st.bitmap;
      dc->st.bitmap = object;
      break;
    case THandleKind::Region: {
      GdiRegion* r = Region(object);
      if (!r) return nullptr;
      // The region is copied into the clip, so the handle may be deleted afterwards. The return
      // value is then a region kind and not an earlier object.
      dc->st.clip = r->region;
      return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(r->region.rectCount() > 1 ? COMPLEXREGION : SIMPLEREGION));
    }
    default: return nullptr;
  }
  return old;
}
HGDIOBJ GetCurrentObject(HDC hdc, int type) {
  DC* dc = GetDCRecord(hdc);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN: return dc->st.pen;
    case OBJ_BRUSH: return dc->st.brush;
    case OBJ_FONT: return dc->st.font;
    case OBJ_BITMAP: return dc->st.bitmap;
    default: return nullptr;
  }
}

// Saves the whole drawing state: selected objects, colours, clip, transform and position. The
// surface origin and visible region aren't part of it. The result is the new depth, which
// RestoreDC accepts as an absolute level.
int SaveDC(HDC hdc) {
  DC* dc = GetDCRecord(hdc);
  if (!dc) return 0;
  dc->saved.push_back(dc->st);
  return static_cast<int>(dc->saved.size());
}
BOOL RestoreDC(HDC hdc, int saved) {
  DC* dc = GetDCRecord(hdc);
  if (!dc || saved == 0) return 0;
  const int n = static_cast<int>(dc->saved.size());
  // A negative number counts back from the latest save: with 3 saved, -1 is level 3 and -2 is
  // level 2. A positive number is the level itself.
  const int level = saved < 0 ? n + saved + 1 : saved;
  if (level < 1 || level > n) return 0;
  dc->st = dc->saved[static_cast<std::size_t>(level - 1)];
  // The restored level goes too, along with those above it, so it can't be restored twice.
  dc->saved.resize(static_cast<std::size_t>(level - 1));
  return 1;
}
BOOL GdiFlush() {
  FlushScreenView();  // what was drawn on the screen shows now
  return 1;
}

// Declares the local dc and leaves the function with the given failure value when the handle is
// unknown. It expands to two statements, so it must stand at the top of a function body and never
// after a bare if.
#define DC_OR(ret)            \
  DC* dc = GetDCRecord(hdc);  \
  if (!dc) return ret;

// A system colour is turned into its present RGB value at once. Pens and brushes keep the name and
// resolve it while drawing.
COLORREF SetTextColor(HDC hdc, COLORREF color) {
  DC_OR(CLR_INVALID);
  return std::exchange(dc->st.textColor, ResolveColor(color));
}
COLORREF GetTextColor(HDC hdc) {
  DC_OR(CLR_INVALID);
  return dc->st.textColor;
}
COLORREF SetBkColor(HDC hdc, COLORREF color) {
  DC_OR(CLR_INVALID);
  return std::exchange(dc->st.bkColor, ResolveColor(color));
}
COLORREF GetBkColor(HDC hdc) {
  DC_OR(CLR_INVALID);
  return dc->st.bkColor;
}
// Returns the previous mode. 0 means failure and leaves the mode as it was.
int SetBkMode(HDC hdc, int mode) {
  DC_OR(0);
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return std::exchange(dc->st.bkMode, mode);
}
int GetBkMode(HDC hdc) {
  DC_OR(0);
  return dc->st.bkMode;
}
int SetROP2(HDC hdc, int mode) {
  DC_OR(0);
  if (mode < R2_BLACK || mode > R2_WHITE) return 0;
  return std::exchange(dc->st.rop2, mode);
}
int GetROP2(HDC hdc) {
  DC_OR(0);
  return dc->st.rop2;
}
int SetStretchBltMode(HDC hdc, int mode) {
  DC_OR(0);
  return std::exchange(dc->st.stretchMode, mode);
}
int GetStretchBltMode(HDC hdc) {
  DC_OR(0);
  return dc->st.stretchMode;
}
// Stored unresolved. It takes effect while the stock DC_BRUSH is selected, through CurrentBrush;
// SetDCPenColor and CurrentPen work alike.
COLORREF SetDCBrushColor(HDC hdc, COLORREF color) {
  DC_OR(CLR_INVALID);
  return std::exchange(dc->st.dcBrushColor, color);
}
COLORREF SetDCPenColor(HDC hdc, COLORREF color) {
  DC_OR(CLR_INVALID);
  return std::exchange(dc->st.dcPenColor, color);
}
// The origin is in device coordinates: BrushPixel subtracts it along with the DC's origin, and no
// transform is applied.
BOOL SetBrushOrgEx(HDC hdc, int x, int y, TPoint* old) {
  DC_OR(0);
  if (old) *old = dc->st.brushOrg;
  dc->st.brushOrg = {x, y};
  return 1;
}
// Besides smoothing curves, this sends one-pixel lines through Qt's painter instead of ThinLine.
void SetShapeAntialiasing(HDC hdc, bool on) {
  if (DC* dc = GetDCRecord(hdc)) dc->st.antialias = on;
}

// The window origin is subtracted and the viewport origin added: after setting it to (10, 0),
// logical x = 10 lands on device x = 0.
BOOL SetWindowOrgEx(HDC hdc, int x, int y, TPoint* old) {
  DC_OR(0);
  if (old) *old = dc->st.windowOrg;
  dc->st.windowOrg = {x, y};
  return 1;
}
BOOL GetWindowOrgEx(HDC hdc, TPoint& p) {
  DC_OR(0);
  p = dc->st.windowOrg;
  return 1;
}
BOOL SetViewportOrgEx(HDC hdc, int x, int y, TPoint* old) {
  DC_OR(0);
  if (old) *old = dc->st.viewportOrg;
  dc->st.viewportOrg = {x, y};
  return 1;
}
BOOL GetViewportOrgEx(HDC hdc, TPoint& p) {
  DC_OR(0);
  p = dc->st.viewportOrg;
  return 1;
}
BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, TPoint* old) {
  DC_OR(0);
  if (old) *old = dc->st.windowOrg;
  dc->st.windowOrg.X += dx;
  dc->st.windowOrg.Y += dy;
  return 1;
}
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, TPoint* old) {
  DC_OR(0);
  if (old) *old = dc->st.viewportOrg;
  dc->st.viewportOrg.X += dx;
  dc->st.viewportOrg.Y += dy;
  return 1;
}
int SetGraphicsMode(HDC hdc, int mode) {
  DC_OR(0);
  if (mode != GM_COMPATIBLE && mode != GM_ADVANCED) return 0;
  // Compatible mode has no world transform, so the caller must reset the transform to identity
  // before going back.
  if (mode == GM_COMPATIBLE && !dc->st.world.isIdentity()) return 0;
  return std::exchange(dc->st.graphicsMode, mode);
}
int GetGraphicsMode(HDC hdc) {
  DC_OR(0);
  return dc->st.graphicsMode;
}
// Both types multiply a row vector from the left, so the elements map one to one without
// transposing.
static QTransform ToQ(const TXForm& x) { return QTransform(x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy); }
static TXForm FromQ(const QTransform& t) {
  return TXForm{static_cast<float>(t.m11()), static_cast<float>(t.m12()), static_cast<float>(t.m21()),
                static_cast<float>(t.m22()), static_cast<float>(t.dx()), static_cast<float>(t.dy())};
}
BOOL SetWorldTransform(HDC hdc, const TXForm& xf) {
  DC_OR(0);
  if (dc->st.graphicsMode != GM_ADVANCED) return 0;
  dc->st.world = ToQ(xf);
  return 1;
}
BOOL GetWorldTransform(HDC hdc, TXForm& xf) {
  DC_OR(0);
  xf = FromQ(dc->st.world);
  return 1;
}
BOOL ModifyWorldTransform(HDC hdc, const TXForm* xf, DWORD mode) {
  DC_OR(0);
  // Identity needs neither a matrix nor advanced mode, which lets callers clear the transform
  // before SetGraphicsMode. A left multiply applies the new matrix to points before the present
  // one, a right multiply after it.
  if (mode == MWT_IDENTITY) dc->st.world = QTransform();
  else if (!xf || dc->st.graphicsMode != GM_ADVANCED) return 0;
  else if (mode == MWT_LEFTMULTIPLY) dc->st.world = ToQ(*xf) * dc->st.world;
  else if (mode == MWT_RIGHTMULTIPLY) dc->st.world = dc->st.world * ToQ(*xf);
  else return 0;
  return 1;
}
// Logical to the DC's device coordinates (without the surface origin).
static QTransform LogicalToDevice(const DC& dc) {
  // The selected clip is stored in these coordinates. Code that works on surface pixels needs
  // DeviceTransform instead.
  return dc.st.world * QTransform::fromTranslate(dc.st.viewportOrg.X - dc.st.windowOrg.X, dc.st.viewportOrg.Y - dc.st.windowOrg.Y);
}
BOOL LPtoDP(HDC hdc, TPoint* points, int count) {
  DC_OR(0);
  const QTransform t = LogicalToDevice(*dc);
  for (int i = 0; i < count; ++i) {
    const QPoint p = t.map(QPointF(points[i].X, points[i].Y)).toPoint();
    points[i] = {p.x(), p.y()};
  }
  return 1;
}
BOOL DPtoLP(HDC hdc, TPoint* points, int count) {
  DC_OR(0);
  bool ok = false;
  // A transform that flattens the plane, such as a scale of 0, has no inverse. The call then fails
  // and leaves the points unchanged.
  const QTransform t = LogicalToDevice(*dc).inverted(&ok);
  if (!ok) return 0;
  for (int i = 0; i < count; ++i) {
    const QPoint p = t.map(QPointF(points[i].X, points[i].Y)).toPoint();
    points[i] = {p.x(), p.y()};
  }
  return 1;
}

// ---- Regions ----

static int RegionKind(const QRegion& r) {
  return r.isEmpty() ? NULLREGION : (r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION);
}
static HRGN NewRegion(QRegion r) {
  auto g = std::make_unique<GdiRegion>();
  g->region = std::move(r);
  return reinterpret_cast<HRGN>(Regions().Add(std::move(g)));
}
// Takes corner coordinates in either order, with right and bottom exclusive: edges 5 and 2 give
// left 2 and width 3.
static QRect QRectOf(int l, int t, int r, int b) {
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  return QRect(l, t, r - l, b - t);
}
HRGN CreateRectRgn(int l, int t, int r, int b) { return NewRegion(QRegion(QRectOf(l, t, r, b))); }
HRGN CreateRectRgnIndirect(const TRect& r) { return CreateRectRgn(r.Left, r.Top, r.Right, r.Bottom); }
// Turns a shape into whole pixels by drawing it without antialiasing and collecting the covered
// runs of each row. The box is in the path's coordinates and must enclose it, as anything outside
// is lost.
static QRegion RegionFromPath(const QPainterPath& path, QRect box) {
  if (box.isEmpty()) return QRegion();
  QImage mask(box.size(), QImage::Format_Alpha8);
  mask.fill(0);
  {
    QPainter p(&mask);
    p.translate(-box.left(), -box.top());
    p.fillPath(path, Qt::black);
  }
  QRegion reg;
  for (int y = 0; y < mask.height(); ++y) {
    const uchar* m = mask.constScanLine(y);
    int x = 0;
    while (x < mask.width()) {
      while (x < mask.width() && m[x] < 128) ++x;
      const int s = x;
      while (x < mask.width() && m[x] >= 128) ++x;
      // Runs are one row high; the region joins them as they are added.
      if (x > s) reg += QRect(box.left() + s, box.top() + y, x - s, 1);
    }
  }
  return reg;
}
HRGN CreateEllipticRgn(int l, int t, int r, int b) {
  QPainterPath p;
  const QRect box = QRectOf(l, t, r, b);
  p.addEllipse(QRectF(box));
  return NewRegion(RegionFromPath(p, box));
}
HRGN CreateRoundRectRgn(int l, int t, int r, int b, int w, int h) {
  QPainterPath p;
  // The region ends one pixel short on the right and bottom: edges 0 and 10 give a box 9 wide.
  const QRect box = QRectOf(l, t, r - 1, b - 1);
  // The corner size is given as the full width and height of an ellipse, while Qt wants radii,
  // hence the halves.
  p.addRoundedRect(QRectF(box), w / 2.0, h / 2.0);
  return NewRegion(RegionFromPath(p, box));
}
// Mode 2 fills by winding number, so overlapping parts stay filled. Other modes leave areas
// crossed an even number of times empty.
HRGN CreatePolygonRgn(const TPoint* points, int count, int fillMode) {
  QPolygonF poly;
  for (int i = 0; i < count; ++i) poly << QPointF(points[i].X, points[i].Y);
  QPainterPath p;
  p.addPolygon(poly);
  p.setFillRule(fillMode == 2 ? Qt::WindingFill : Qt::OddEvenFill);
  return NewRegion(RegionFromPath(p, poly.boundingRect().toAlignedRect()));
}
// The destination must already exist and may be one of the sources, since the result is complete
// before it is assigned. A plain copy doesn't look at the second source.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
  GdiRegion* d = Region(dest);
  GdiRegion* ra = Region(a);
  GdiRegion* rb = Region(b);
  if (!d || !ra || (mode != RGN_COPY && !rb)) return ERROR_REGION;
  switch (mode) {
    case RGN_AND: d->region = ra->region & rb->region; break;
    case RGN_OR: d->region = ra->region | rb->region; break;
    case RGN_XOR: d->region = ra->region ^ rb->region; break;
    case RGN_DIFF: d->region = ra->region - rb->region; break;
    case RGN_COPY: d->region = ra->region; break;
    default: return ERROR_REGION;
  }
  return RegionKind(d->region);
}
int OffsetRgn(HRGN rgn, int dx, int dy) {
  GdiRegion* r = Region(rgn);
  if (!r) return ERROR_REGION;
  r->region.translate(dx, dy);
  return RegionKind(r->region);
}
int GetRgnBox(HRGN rgn, TRect& box) {
  GdiRegion* r = Region(rgn);
  if (!r) return ERROR_REGION;
  const QRect b = r->region.boundingRect();
  // QRect's right and bottom are inclusive, the box's are exclusive. An empty region gives an
  // all-zero box.
  box = b.isEmpty() ? TRect{} : Rect(b.left(), b.top(), b.right() + 1, b.bottom() + 1);
  return RegionKind(r->region);
}
BOOL PtInRegion(HRGN rgn, int x, int y) {
  GdiRegion* r = Region(rgn);
  return r && r->region.contains(QPoint(x, y));
}
BOOL RectInRegion(HRGN rgn, const TRect& rc) {
  GdiRegion* r = Region(rgn);
  return r && r->region.intersects(QRectOf(rc.Left, rc.Top, rc.Right, rc.Bottom));
}
BOOL EqualRgn(HRGN a, HRGN b) {
  GdiRegion* ra = Region(a);
  GdiRegion* rb = Region(b);
  return ra && rb && ra->region == rb->region;
}
BOOL SetRectRgn(HRGN rgn, int l, int t, int r, int b) {
  GdiRegion* g = Region(rgn);
  if (!g) return 0;
  g->region = QRegion(QRectOf(l, t, r, b));
  return 1;
}
// Region coordinates are device coordinates, so they move by the surface origin and ignore the
// world, window and viewport settings.
BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush) {
  DC_OR(0);
  GdiRegion* r = Region(rgn);
  if (!r) return 0;
  FillRegionWithBrush(*dc, r->region.translated(dc->origin.X, dc->origin.Y) & dc->EffectiveClip(), Brush(brush), R2_COPYPEN);
  return 1;
}
// A point is inside when it stays in the region after a shift of w to either side and h up or
// down; the rest is the frame. With columns 0 to 9 and w = 2, the inside is 2 to 7 and the frame
// is two columns on each side.
BOOL FrameRgn(HDC hdc, HRGN rgn, HBRUSH brush, int w, int h) {
  DC_OR(0);
  GdiRegion* r = Region(rgn);
  if (!r) return 0;
  QRegion inner = r->region;
  inner &= r->region.translated(w, 0);
  inner &= r->region.translated(-w, 0);
  inner &= r->region.translated(0, h);
  inner &= r->region.translated(0, -h);
  FillRegionWithBrush(*dc, (r->region - inner).translated(dc->origin.X, dc->origin.Y) & dc->EffectiveClip(), Brush(brush), R2_COPYPEN);
  return 1;
}

// ---- Clipping ----

static QRect DeviceRect(const DC& dc, int l, int t, int r, int b) {
  // A rotated rectangle becomes its bounding box here, since the clip functions that use this add
  // or remove upright rectangles.
  const QRectF m = LogicalToDevice(dc).mapRect(QRectF(QRectOf(l, t, r, b)));
  return QRect(qRound(m.left()), qRound(m.top()), qRound(m.width()), qRound(m.height()));
}
// The whole surface seen from the DC: with origin (10, 20) it starts at (-10, -20). It stands in
// for the clip when none is selected and one is needed to combine with.
static QRect DeviceBounds(const DC& dc) {
  if (GdiBitmap* t = dc.Target()) return QRect(-dc.origin.X, -dc.origin.Y, t->width, t->height);
  return QRect();
}

int SelectClipRgn(HDC hdc, HRGN rgn) { return ExtSelectClipRgn(hdc, rgn, RGN_COPY); }
int ExtSelectClipRgn(HDC hdc, HRGN rgn, int mode) {
  DC_OR(ERROR_REGION);
  GdiRegion* r = Region(rgn);
  // A missing region with RGN_COPY removes the clip. With the other modes there is nothing to
  // combine, which is an error.
  if (!r) {
    if (mode != RGN_COPY) return ERROR_REGION;
    dc->st.clip.reset();
    return SIMPLEREGION;
  }
  const QRegion cur = dc->st.clip ? *dc->st.clip : QRegion(DeviceBounds(*dc));
  switch (mode) {
    // The region is copied, so the caller keeps the handle and may delete it.
    case RGN_COPY: dc->st.clip = r->region; break;
    case RGN_AND: dc->st.clip = cur & r->region; break;
    case RGN_OR: dc->st.clip = cur | r->region; break;
    case RGN_XOR: dc->st.clip = cur ^ r->region; break;
    case RGN_DIFF: dc->st.clip = cur - r->region; break;
    default: return ERROR_REGION;
  }
  return RegionKind(*dc->st.clip);
}
// Returns 1 when a clip was copied into the region, 0 when none is selected, in which case the
// region is unchanged, and -1 on failure.
int GetClipRgn(HDC hdc, HRGN rgn) {
  DC_OR(-1);
  GdiRegion* r = Region(rgn);
  if (!r) return -1;
  if (!dc->st.clip) return 0;
  r->region = *dc->st.clip;
  return 1;
}
int GetClipBox(HDC hdc, TRect& box) {
  DC_OR(ERROR_REGION);
  const QRegion clip = dc->EffectiveClip();
  QRect b = clip.boundingRect();
  if (b.isEmpty()) {
    box = TRect{};
    return NULLREGION;
  }
  bool ok = false;
  // The clip is in surface pixels and the caller expects logical coordinates, so the box goes back
  // through the inverse transform and is rounded outwards.
  const QRect l = dc->DeviceTransform().inverted(&ok).mapRect(QRectF(b)).toAlignedRect();
  box = Rect(l.left(), l.top(), l.right() + 1, l.bottom() + 1);
  return RegionKind(clip);
}
int ExcludeClipRect(HDC hdc, int l, int t, int r, int b) {
  DC_OR(ERROR_REGION);
  // Cutting a hole needs something to cut from, so without a clip the whole surface is taken.
  const QRegion cur = dc->st.clip ? *dc->st.clip : QRegion(DeviceBounds(*dc));
  dc->st.clip = cur - DeviceRect(*dc, l, t, r, b);
  return RegionKind(*dc->st.clip);
}
int IntersectClipRect(HDC hdc, int l, int t, int r, int b) {
  DC_OR(ERROR_REGION);
  const QRect dr = DeviceRect(*dc, l, t, r, b);
  // Without a clip the rectangle becomes the clip by itself. It may reach past the surface, as
  // EffectiveClip cuts it later.
  dc->st.clip = dc->st.clip ? (*dc->st.clip & dr) : QRegion(dr);
  return RegionKind(*dc->st.clip);
}
int OffsetClipRgn(HDC hdc, int dx, int dy) {
  DC_OR(ERROR_REGION);
  if (!dc->st.clip) return SIMPLEREGION;
  dc->st.clip->translate(dx, dy);
  return RegionKind(*dc->st.clip);
}
BOOL PtVisible(HDC hdc, int x, int y) {
  DC_OR(0);
  return dc->EffectiveClip().contains(dc->ToSurface(x, y));
}
BOOL RectVisible(HDC hdc, const TRect& r) {
  DC_OR(0);
  return dc->EffectiveClip().intersects(dc->DeviceTransform().mapRect(QRectF(QRectOf(r.Left, r.Top, r.Right, r.Bottom))).toAlignedRect());
}

// ---- Shapes ----

static const std::vector<int>& DashPattern(UINT style) {
  // Lengths in pixels, alternately drawn and left out: a dash is 18 on and 6 off. The empty list
  // stands for an unbroken line. The lists are static because a reference is returned.
  static const std::vector<int> dash{18, 6}, dot{3, 3}, dashdot{9, 6, 3, 6}, dashdotdot{9, 3, 3, 3, 3, 3}, none;
  switch (style) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashdot;
    case PS_DASHDOTDOT: return dashdotdot;
    default: return none;
  }
}

// The stock DC pen has no colour of its own, so a pen with the DC's current pen colour is built in
// scratch. The result may point there, so scratch must live as long as the pointer. A deleted pen
// is replaced by the black one, so callers needn't test for null.
static GdiPen* CurrentPen(DC& dc, GdiPen& scratch) {
  if (dc.st.pen == GetStockObject(DC_PEN)) {
    scratch.log = TLogPen{PS_SOLID, {1, 0}, dc.st.dcPenColor};
    return &scratch;
  }
  GdiPen* p = Pen(dc.st.pen);
  return p ? p : Pen(GetStockObject(BLACK_PEN));
}
// Works as CurrentPen does, with white as the replacement.
static GdiBrush* CurrentBrush(DC& dc, GdiBrush& scratch) {
  if (dc.st.brush == GetStockObject(DC_BRUSH)) {
    scratch.log = TLogBrush{BS_SOLID, dc.st.dcBrushColor, 0};
    return &scratch;
  }
  GdiBrush* b = Brush(dc.st.brush);
  return b ? b : Brush(GetStockObject(WHITE_BRUSH));
}

// A one-pixel line in surface coordinates without its end pixel, styled.
static void ThinLine(DC& dc, QPoint a, QPoint b, const GdiPen& pen, int& patternPos) {
  GdiBitmap* t = dc.Target();
  if (!t) return;
  TSurface s = t->Surface();
  const QRegion clip = dc.EffectiveClip();
  const uint32_t color = ToPixel(ResolveColor(pen.log.lopnColor));
  const std::vector<int>& pattern = DashPattern(pen.log.lopnStyle);
  int total = 0;
  for (int v : pattern) total += v;
  // Integer line stepping: dy is kept negative, and err tells which axis is behind. From (0, 0) to
  // (3, 1) it plots (0, 0), (1, 0) and (2, 1).
  int dx = std::abs(b.x() - a.x()), dy = -std::abs(b.y() - a.y());
  const int sx = a.x() < b.x() ? 1 : -1, sy = a.y() < b.y() ? 1 : -1;
  int err = dx + dy, x = a.x(), y = a.y();
  const QRect box = clip.boundingRect();
  const bool simpleClip = clip.rectCount() == 1;
  // The end pixel is left out so that joined segments don't plot their shared point twice, which
  // would undo itself under an inverting raster operation. A line of zero length draws nothing.
  while (x != b.x() || y != b.y()) {
    bool on = true;
    if (total) {
      // Finds the list entry for this position; even entries are drawn. With 9, 6, 3, 6 at
      // position 40: 40 % 24 = 16, less 9 and 6 leaves 1, which falls in entry 2, so the pixel is
      // on.
      int p = patternPos % total, i = 0;
      while (p >= pattern[static_cast<std::size_t>(i)]) p -= pattern[static_cast<std::size_t>(i++)];
      on = (i % 2) == 0;
      // Counts clipped pixels as well, so dashes keep their place when just a part of the line is
      // repainted.
      ++patternPos;
    }
    // Most clips are one rectangle, where the box test gives the same answer as the region at less
    // cost.
    if (simpleClip ? box.contains(x, y) : clip.contains(QPoint(x, y))) {
      // Gaps in a dashed line show the background colour in opaque mode and stay untouched in
      // transparent mode.
      if (on) Plot(s, x, y, color, dc.st.rop2);
      else if (dc.st.bkMode == OPAQUE) Plot(s, x, y, ToPixel(dc.st.bkColor), dc.st.rop2);
    }
    const int e2 = 2 * err;
    if (e2 >= dy) { err += dy; x += sx; }
    if (e2 <= dx) { err += dx; y += sy; }
  }
}

// The pen only shapes the coverage mask, so black will do; the real colour is applied by
// BlendCoverage.
static QPen QtPenOf(const GdiPen& p) {
  QPen pen(Qt::black);
  pen.setWidthF(std::max(1, p.log.lopnWidth.X));
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  if (p.extStyle & PS_GEOMETRIC) {
    // Round caps and joins have no bit of their own, so they are the default set above.
    if (p.extStyle & PS_ENDCAP_FLAT) pen.setCapStyle(Qt::FlatCap);
    else if (p.extStyle & PS_ENDCAP_SQUARE) pen.setCapStyle(Qt::SquareCap);
    if (p.extStyle & PS_JOIN_MITER) pen.setJoinStyle(Qt::MiterJoin);
    else if (p.extStyle & PS_JOIN_BEVEL) pen.setJoinStyle(Qt::BevelJoin);
  }
  switch (p.log.lopnStyle) {
    case PS_DASH: pen.setStyle(Qt::DashLine); break;
    case PS_DOT: pen.setStyle(Qt::DotLine); break;
    case PS_DASHDOT: pen.setStyle(Qt::DashDotLine); break;
    case PS_DASHDOTDOT: pen.setStyle(Qt::DashDotDotLine); break;
    default: break;
  }
  return pen;
}

// Outline routine for lines, polygons and rectangles. Thin pens under a plain translation use the
// integer ThinLine; wide pens, other transforms and antialiasing use Qt's coverage.
static void StrokePolyline(DC& dc, const std::vector<QPoint>& logical, bool closed) {
  GdiPen scratch;
  GdiPen* pen = CurrentPen(dc, scratch);
  if (pen->log.lopnStyle == PS_NULL || logical.size() < 2) return;
  if (pen->log.lopnWidth.X <= 1 && dc.IsSimpleTransform() && !dc.st.antialias) {
    // The dash position runs on from segment to segment, so the pattern doesn't restart at
    // corners.
    int pos = 0;
    for (std::size_t i = 0; i + 1 < logical.size(); ++i)
      ThinLine(dc, dc.ToSurface(logical[i].x(), logical[i].y()), dc.ToSurface(logical[i + 1].x(), logical[i + 1].y()), *pen, pos);
    if (closed) ThinLine(dc, dc.ToSurface(logical.back().x(), logical.back().y()), dc.ToSurface(logical[0].x(), logical[0].y()), *pen, pos);
    return;
  }
  QPainterPath path;
  // Half a unit moves the path from pixel corners to pixel centres, so it covers the pixels
  // ThinLine would choose.
  path.moveTo(QPointF(logical[0]) + QPointF(0.5, 0.5));
  for (std::size_t i = 1; i < logical.size(); ++i) path.lineTo(QPointF(logical[i]) + QPointF(0.5, 0.5));
  if (closed) path.closeSubpath();
  const QPen q = QtPenOf(*pen);
  RenderPath(dc, path, false, &q, ResolveColor(pen->log.lopnColor), dc.st.rop2, nullptr);
}

// Fills a closed path with the current brush (surface rectangles when the transform is simple).
static void FillPath(DC& dc, const QPainterPath& path) {
  GdiBrush scratch;
  GdiBrush* brush = CurrentBrush(dc, scratch);
  // Leaves the inside of the shape untouched. For solid brushes RenderPath uses the colour passed
  // below, for others it asks the brush pixel by pixel.
  if (brush->log.lbStyle == BS_NULL) return;
  RenderPath(dc, path, true, nullptr, ResolveColor(brush->log.lbColor), dc.st.rop2, brush);
}

}  // namespace gui

namespace gui {
using namespace detail;

BOOL MoveToEx(HDC hdc, int x, int y, TPoint* old) {
  DC_OR(0);
  if (old) *old = dc->st.pos;
  dc->st.pos = {x, y};
  return 1;
}
BOOL GetCurrentPositionEx(HDC hdc, TPoint& p) {
  DC_OR(0);
  p = dc->st.pos;
  return 1;
}
// The end pixel isn't drawn by a thin pen, but it becomes the current position, so a following
// LineTo begins by drawing it.
BOOL LineTo(HDC hdc, int x, int y) {
  DC_OR(0);
  StrokePolyline(*dc, {QPoint(dc->st.pos.X, dc->st.pos.Y), QPoint(x, y)}, false);
  dc->st.pos = {x, y};
  return 1;
}
// Takes no part in the current position: it is neither used nor moved.
BOOL Polyline(HDC hdc, const TPoint* points, int count) {
  DC_OR(0);
  std::vector<QPoint> pts;
  for (int i = 0; i < count; ++i) pts.emplace_back(points[i].X, points[i].Y);
  StrokePolyline(*dc, pts, false);
  return 1;
}
BOOL Polygon(HDC hdc, const TPoint* points, int count) {
  DC_OR(0);
  if (count < 2) return 0;
  QPolygonF poly;
  std::vector<QPoint> pts;
  for (int i = 0; i < count; ++i) {
    poly << QPointF(points[i].X + 0.5, points[i].Y + 0.5);
    pts.emplace_back(points[i].X, points[i].Y);
  }
  QPainterPath path;
  path.addPolygon(poly);
  path.closeSubpath();
  path.setFillRule(Qt::OddEvenFill);
  // The inside comes first, so the outline drawn next lies on top of its edge. The order of these
  // two calls shows in the result.
  FillPath(*dc, path);
  StrokePolyline(*dc, pts, true);
  return 1;
}

// Accepts corners in either order. Right and bottom are exclusive, so the far edges run along r -
// 1 and b - 1.
BOOL Rectangle(HDC hdc, int l, int t, int r, int b) {
  DC_OR(0);
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  GdiPen pscratch;
  GdiBrush bscratch;
  GdiPen* pen = CurrentPen(*dc, pscratch);
  GdiBrush* brush = CurrentBrush(*dc, bscratch);
  const bool nullPen = pen->log.lopnStyle == PS_NULL;
  // Under scaling or rotation the sides no longer fall on whole pixels, so the shape goes through
  // the path routines.
  if (!dc->IsSimpleTransform()) {
    QPainterPath path;
    path.addRect(QRectF(l, t, r - l - (nullPen ? 1 : 0), b - t - (nullPen ? 1 : 0)));
    FillPath(*dc, path);
    if (!nullPen) StrokePolyline(*dc, {QPoint(l, t), QPoint(r - 1, t), QPoint(r - 1, b - 1), QPoint(l, b - 1)}, true);
    return 1;
  }
  const QPoint o = dc->ToSurface(l, t);
  const int w = r - l, h = b - t;
  const QRegion clip = dc->EffectiveClip();
  if (nullPen) {
    // A rectangle without a pen fills one pixel less to the right and bottom.
    FillRegionWithBrush(*dc, clip & QRect(o.x(), o.y(), w - 1, h - 1), brush, dc->st.rop2);
    return 1;
  }
  const int pw = std::max(1, pen->log.lopnWidth.X);
  // A wide pen covers a pixels before the edge pixel and c after it, in x and in y alike: width 4
  // gives 1 + 1 + 2.
  int a = (pw - 1) / 2, c = pw / 2;
  if (pen->log.lopnStyle == PS_INSIDEFRAME) {
    a = 0;
    c = pw - 1;
  }
  // With w = 10 and a 4-pixel pen the outer box spans columns -1 to 11 and the inner one 3 to 7,
  // which leaves four columns of pen on each side.
  const QRect outer(o.x() - a, o.y() - a, w + a + c, h + a + c);
  const QRect inner(o.x() + c + 1, o.y() + c + 1, w - 2 - a - c, h - 2 - a - c);
  FillRegionWithBrush(*dc, clip & inner, brush, dc->st.rop2);
  // Dashes are honoured at a width of one pixel; a wider dashed pen draws a solid frame.
  if (pen->log.lopnStyle == PS_SOLID || pen->log.lopnStyle == PS_INSIDEFRAME || pw > 1) {
    GdiBrush penBrush;
    penBrush.log = TLogBrush{BS_SOLID, pen->log.lopnColor, 0};
    // When the pen leaves no inside, the inner box is invalid and an empty one is subtracted, so
    // the frame covers the whole outer box. Fill and frame never share a pixel, which matters for
    // raster operations that read the old colour.
    FillRegionWithBrush(*dc, clip & (QRegion(outer) - QRegion(inner.isValid() ? inner : QRect())), &penBrush, dc->st.rop2);
  } else {
    StrokePolyline(*dc, {QPoint(l, t), QPoint(r - 1, t), QPoint(r - 1, b - 1), QPoint(l, b - 1)}, true);
  }
  return 1;
}

BOOL RoundRect(HDC hdc, int l, int t, int r, int b, int w, int h) {
  DC_OR(0);
  QPainterPath path;
  // The outline runs through the centres of the first and last pixels: edges 0 and 10 give 0.5 to
  // 9.5. The corner sizes are full widths, halved to radii.
  path.addRoundedRect(QRectF(l + 0.5, t + 0.5, r - l - 1, b - t - 1), w / 2.0, h / 2.0);
  FillPath(*dc, path);
  GdiPen scratch;
  GdiPen* pen = CurrentPen(*dc, scratch);
  if (pen->log.lopnStyle != PS_NULL) {
    const QPen q = QtPenOf(*pen);
    RenderPath(*dc, path, false, &q, ResolveColor(pen->log.lopnColor), dc->st.rop2, nullptr);
  }
  return 1;
}
// Uses the same pixel-centre box as RoundRect, and fills before it outlines.
BOOL Ellipse(HDC hdc, int l, int t, int r, int b) {
  DC_OR(0);
  QPainterPath path;
  path.addEllipse(QRectF(l + 0.5, t + 0.5, r - l - 1, b - t - 1));
  FillPath(*dc, path);
  GdiPen scratch;
  GdiPen* pen = CurrentPen(*dc, scratch);
  if (pen->log.lopnStyle != PS_NULL) {
    const QPen q = QtPenOf(*pen);
    RenderPath(*dc, path, false, &q, ResolveColor(pen->log.lopnColor), dc->st.rop2, nullptr);
  }
  return 1;
}
static QPainterPath ArcPath(int l, int t, int r, int b, int x1, int y1, int x2, int y2, bool pie) {
  const QRectF box(l + 0.5, t + 0.5, r - l - 1, b - t - 1);
  const QPointF c = box.center();
  // The two points only give directions from the centre; they needn't lie on the ellipse. y is
  // negated because Qt counts angles counter-clockwise while rows grow downwards.
  const double a1 = std::atan2(-(y1 - c.y()), x1 - c.x()) * 180 / M_PI;
  double a2 = std::atan2(-(y2 - c.y()), x2 - c.x()) * 180 / M_PI;
  double span = a2 - a1;
  // From 90 to 0 degrees the difference is -90, which becomes 270. Equal directions give 360, the
  // full ellipse.
  if (span <= 0) span += 360;  // counter-clockwise from the first to the second radial
  QPainterPath p;
  if (pie) p.moveTo(c);
  p.arcMoveTo(box, a1);
  if (pie) {
    p = QPainterPath();
    p.moveTo(c);
    // The path is at the centre, so arcTo first draws the straight side to the start of the arc.
    // Closing the path adds the second side.
    p.arcTo(box, a1, span);
    p.closeSubpath();
  } else {
    p.arcTo(box, a1, span);
  }
  return p;
}
BOOL Arc(HDC hdc, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
  DC_OR(0);
  GdiPen scratch;
  GdiPen* pen = CurrentPen(*dc, scratch);
  // An invisible pen leaves nothing to draw, which counts as success.
  if (pen->log.lopnStyle == PS_NULL) return 1;
  const QPen q = QtPenOf(*pen);
  RenderPath(*dc, ArcPath(l, t, r, b, x1, y1, x2, y2, false), false, &q, ResolveColor(pen->log.lopnColor), dc->st.rop2, nullptr);
  return 1;
}
BOOL Pie(HDC hdc, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
  DC_OR(0);
  const QPainterPath path = ArcPath(l, t, r, b, x1, y1, x2, y2, true);
  // Fill and outline use the same path, with the outline on top.
  FillPath(*dc, path);
  GdiPen scratch;
  GdiPen* pen = CurrentPen(*dc, scratch);
  if (pen->log.lopnStyle != PS_NULL) {
    const QPen q = QtPenOf(*pen);
    RenderPath(*dc, path, false, &q, ResolveColor(pen->log.lopnColor), dc->st.rop2, nullptr);
  }
  return 1;
}

// The two angles are zero because FigurePath reads them for arcs alone.
void AddFigureLine(TFigure& figure, float x1, float y1, float x2, float y2) {
  figure.Parts.push_back(TFigurePart{false, x1, y1, x2, y2, 0, 0});
}
// The last two coordinates of an arc part hold the width and height of its box, not a second
// point.
void AddFigureArc(TFigure& figure, float x, float y, float width, float height, float startAngle, float sweepAngle) {
  figure.Parts.push_back(TFigurePart{true, x, y, width, height, startAngle, sweepAngle});
}

// The figures as one painter path; pixel centres lie on whole logical coordinates. Qt measures
// angles counter-clockwise on the screen, the figures clockwise. An arc with an empty box adds
// nothing.
static QPainterPath FigurePath(const std::vector<TFigure>& figures) {
  QPainterPath path;
  const QPointF half(0.5, 0.5);
  for (const TFigure& f : figures) {
    bool started = false;
    for (const TFigurePart& part : f.Parts) {
      if (part.Arc) {
        // Skipped before started is set, so the next part still begins the figure with a move.
        if (part.X2 <= 0 || part.Y2 <= 0) continue;
        const QRectF box(part.X1 + 0.5, part.Y1 + 0.5, part.X2, part.Y2);
        // The first part moves to its start. Later arcs are joined to the previous end by a
        // straight line, which arcTo adds itself.
        if (!started) path.arcMoveTo(box, -part.StartAngle);
        path.arcTo(box, -part.StartAngle, -part.SweepAngle);
      } else {
        const QPointF from = QPointF(part.X1, part.Y1) + half, to = QPointF(part.X2, part.Y2) + half;
        // Lines follow the same rule: a gap to the previous part is bridged by a line.
        if (!started) path.moveTo(from);
        else path.lineTo(from);
        path.lineTo(to);
      }
      started = true;
    }
    if (started && f.Closed) path.closeSubpath();
  }
  return path;
}

// Draws antialiased whatever the DC's setting, with its own pen instead of the selected one. The
// width is in logical units and grows with the transform. The figures share one mask, so overlaps
// aren't darkened by the alpha.
BOOL StrokeFigures(HDC hdc, const std::vector<TFigure>& figures, COLORREF color, BYTE alpha, float width) {
  DC_OR(0);
  const QPainterPath path = FigurePath(figures);
  // Nothing visible to draw is a success, not an error.
  if (path.isEmpty() || alpha == 0 || width <= 0) return 1;
  QPen pen(Qt::black);
  pen.setWidthF(width);
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  const QTransform xf = dc->DeviceTransform();
  const QRect box = xf.map(QPainterPathStroker(pen).createStroke(path)).boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1) &
                    dc->EffectiveClip().boundingRect();
  if (box.isEmpty()) return 1;
  QImage mask(box.size(), QImage::Format_Alpha8);
  mask.fill(0);
  {
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setTransform(xf * QTransform::fromTranslate(-box.left(), -box.top()));
    p.strokePath(path, pen);
  }
  if (alpha != 255)
    for (int y = 0; y < mask.height(); ++y) {
      uchar* m = mask.scanLine(y);
      // Scales the coverage by the alpha with rounding: coverage 100 at alpha 128 gives (12800 +
      // 127) / 255 = 50.
      for (int x = 0; x < mask.width(); ++x) m[x] = static_cast<uchar>((m[x] * alpha + 127) / 255);
    }
  BlendCoverage(*dc, mask, box.topLeft(), ResolveColor(color), R2_COPYPEN, false);
  return 1;
}

// The surface pixels of a logical rectangle, already clipped. Under rotation or scaling the mapped
// outline is rasterised, because its sides may be slanted.
static QRegion SurfaceRectRegion(DC& dc, const TRect& r) {
  if (dc.IsSimpleTransform()) {
    const QPoint o = dc.ToSurface(r.Left, r.Top);
    return QRegion(QRect(o.x(), o.y(), r.Width(), r.Height())) & dc.EffectiveClip();
  }
  QPainterPath p;
  p.addRect(QRectF(r.Left, r.Top, r.Width(), r.Height()));
  const QPainterPath dp = dc.DeviceTransform().map(p);
  return RegionFromPath(dp, dp.boundingRect().toAlignedRect()) & dc.EffectiveClip();
}

int FillRect(HDC hdc, const TRect& r, HBRUSH brush) {
  DC_OR(0);
  if (r.IsEmpty()) return 1;
  // System colour numbers + 1 stand for their brushes.
  GdiBrush* b = Brush(brush);
  GdiBrush scratch;
  const auto asInt = reinterpret_cast<uintptr_t>(brush);
  // A real brush handle is tried first. Failing that, small numbers stand for system colours, with
  // 1 added so that 0 remains an invalid brush: 6 means colour 5.
  if (!b && asInt > 0 && asInt <= static_cast<uintptr_t>(kSystemColorCount)) {
    scratch.log = TLogBrush{BS_SOLID, GetSysColor(static_cast<int>(asInt - 1)), 0};
    b = &scratch;
  }
  if (!b) return 0;
  FillRegionWithBrush(*dc, SurfaceRectRegion(*dc, r), b, R2_COPYPEN);
  return 1;
}
int FrameRect(HDC hdc, const TRect& r, HBRUSH brush) {
  DC_OR(0);
  if (r.IsEmpty()) return 1;
  GdiBrush* b = Brush(brush);
  if (!b) return 0;
  // The frame is what remains of the rectangle after taking away the same one made smaller by one
  // logical unit on each side.
  QRegion ring = SurfaceRectRegion(*dc, r) - SurfaceRectRegion(*dc, Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1));
  FillRegionWithBrush(*dc, ring, b, R2_COPYPEN);
  return 1;
}
// R2_NOT ignores the brush colour, so the black brush is there only because FillRegionWithBrush
// needs one. On a 32-bit surface a second call brings the old colours back.
BOOL InvertRect(HDC hdc, const TRect& r) {
  DC_OR(0);
  GdiBrush b;
  b.log = TLogBrush{BS_SOLID, 0, 0};
  FillRegionWithBrush(*dc, SurfaceRectRegion(*dc, r), &b, R2_NOT);
  return 1;
}
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  DC_OR(CLR_INVALID);
  GdiBitmap* t = dc->Target();
  const QPoint p = dc->ToSurface(x, y);
  if (!t || !dc->EffectiveClip().contains(p)) return CLR_INVALID;
  TSurface s = t->Surface();
  const COLORREF c = ResolveColor(color);
  Plot(s, p.x(), p.y(), ToPixel(c), R2_COPYPEN);
  // Returns the colour asked for. A one-bit surface may have stored black or white instead.
  return c;
}
COLORREF GetPixel(HDC hdc, int x, int y) {
  DC_OR(CLR_INVALID);
  GdiBitmap* t = dc->Target();
  const QPoint p = dc->ToSurface(x, y);
  // Reading needs the point to be on the surface; the selected clip doesn't limit it.
  if (!t || p.x() < 0 || p.y() < 0 || p.x() >= t->width || p.y() >= t->height) return CLR_INVALID;
  // The surface is shared by the windows of one top level, so a pixel that belongs to another
  // window isn't reported.
  if (dc->kind == DCKind::Window && !dc->visible.contains(p)) return CLR_INVALID;
  return FromPixel(t->ReadSurface().Row(p.y())[p.x()]);
}

// Pixels are combined by exclusive or, so drawing the same rectangle again removes it, provided
// the text and background colours haven't changed.
BOOL DrawFocusRect(HDC hdc, const TRect& r) {
  DC_OR(0);
  GdiBitmap* t = dc->Target();
  if (!t || r.IsEmpty()) return 0;
  TSurface s = t->Surface();
  const QRegion clip = dc->EffectiveClip();
  const uint32_t on = ToPixel(dc->st.bkColor) & 0xFFFFFF, off = ToPixel(dc->st.textColor) & 0xFFFFFF;
  auto dot = [&](int lx, int ly) {
    const QPoint p = dc->ToSurface(lx, ly);
    if (!clip.contains(p)) return;
    uint32_t* px = s.Row(p.y()) + p.x();
    // The pattern alternates with the logical position, so the same rectangle gives the same dots
    // each time. With white and black as the two colours, every other pixel is inverted and the
    // rest stay.
    const uint32_t pat = ((lx + ly) & 1) == 0 ? on : off;
    *px = 0xFF000000u | ((*px ^ pat) & 0xFFFFFF);
  };
  for (int x = r.Left; x < r.Right; ++x) {
    dot(x, r.Top);
    // In a rectangle one pixel high both edges are the same row, and a second exclusive or would
    // erase the first. The right edge below has the same guard.
    if (r.Bottom - 1 > r.Top) dot(x, r.Bottom - 1);
  }
  // The corners were done with the top and bottom rows, so this loop leaves them out.
  for (int y = r.Top + 1; y < r.Bottom - 1; ++y) {
    dot(r.Left, y);
    if (r.Right - 1 > r.Left) dot(r.Right - 1, y);
  }
  return 1;
}

// Builds its brush on the stack, so no handle is created and none needs deleting. The rectangle is
// in logical coordinates.
static void SolidFill(HDC dc, const TRect& r, COLORREF c) {
  GdiBrush b;
  b.log = TLogBrush{BS_SOLID, c, 0};
  if (DC* d = GetDCRecord(dc)) FillRegionWithBrush(*d, SurfaceRectRegion(*d, r), &b, R2_COPYPEN);
}

// Draws up to two rings, the outer one first, and shrinks the rectangle after each so that the
// inner ring lies inside it. BF_MONO takes precedence over BF_FLAT.
BOOL DrawEdge(HDC hdc, TRect& r, UINT edge, UINT flags) {
  DC_OR(0);
  (void)dc;
  const bool soft = flags & BF_SOFT, flat = flags & BF_FLAT, mono = flags & BF_MONO;
  // Right and bottom are painted last, so they own the corner pixels they share with the top and
  // left sides.
  auto side = [&](const TRect& rc, COLORREF tl, COLORREF br) {
    if (flags & BF_LEFT) SolidFill(hdc, Rect(rc.Left, rc.Top, rc.Left + 1, rc.Bottom), tl);
    if (flags & BF_TOP) SolidFill(hdc, Rect(rc.Left, rc.Top, rc.Right, rc.Top + 1), tl);
    if (flags & BF_RIGHT) SolidFill(hdc, Rect(rc.Right - 1, rc.Top, rc.Right, rc.Bottom), br);
    if (flags & BF_BOTTOM) SolidFill(hdc, Rect(rc.Left, rc.Bottom - 1, rc.Right, rc.Bottom), br);
  };
  // Moves in only the sides that were drawn; a side left out keeps its full extent.
  auto inset = [&](TRect& rc) {
    if (flags & BF_LEFT) ++rc.Left;
    if (flags & BF_TOP) ++rc.Top;
    if (flags & BF_RIGHT) --rc.Right;
    if (flags & BF_BOTTOM) --rc.Bottom;
  };
  TRect rc = r;
  const COLORREF light = GetSysColor(COLOR_3DLIGHT), dk = GetSysColor(COLOR_3DDKSHADOW),
                 hi = GetSysColor(COLOR_BTNHIGHLIGHT), sh = GetSysColor(COLOR_BTNSHADOW);
  if (mono) {
    if (edge & BDR_OUTER) { side(rc, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME)); inset(rc); }
    if (edge & BDR_INNER) { side(rc, GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOW)); inset(rc); }
  } else if (flat) {
    if (edge & BDR_OUTER) { side(rc, sh, sh); inset(rc); }
    if (edge & BDR_INNER) { side(rc, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNFACE)); inset(rc); }
  } else {
    // The soft variants exchange the two light shades of a raised edge, or the two dark ones of a
    // sunken edge, between the outer and the inner ring.
    if (edge & BDR_RAISEDOUTER) { side(rc, soft ? hi : light, dk); inset(rc); }
    else if (edge & BDR_SUNKENOUTER) { side(rc, soft ? dk : sh, hi); inset(rc); }
    if (edge & BDR_RAISEDINNER) { side(rc, soft ? light : hi, sh); inset(rc); }
    else if (edge & BDR_SUNKENINNER) { side(rc, soft ? sh : dk, light); inset(rc); }
  }
  if (flags & BF_MIDDLE) SolidFill(hdc, rc, GetSysColor(COLOR_BTNFACE));
  // Hands the caller the space left inside the edge. Without the flag the rectangle stays as it
  // was.
  if (flags & BF_ADJUST) r = rc;
  return 1;
}

// Draws on the copy rc. The caller's rectangle changes only for push buttons with DFCS_ADJUSTRECT.
BOOL DrawFrameControl(HDC hdc, TRect& r, UINT type, UINT state) {
  DC_OR(0);
  (void)dc;
  const COLORREF text = GetSysColor((state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
  TRect rc = r;
  auto arrowOrMark = [&](const std::vector<TPoint>& pts) {
    HBRUSH b = CreateSolidBrush(text);
    HPEN p = CreatePen(PS_SOLID, 1, text);
    HGDIOBJ ob = SelectObject(hdc, b), op = SelectObject(hdc, p);
    Polygon(hdc, pts.data(), static_cast<int>(pts.size()));
    // The old objects are selected again before the new ones are deleted, so the DC isn't left
    // holding dead handles.
    SelectObject(hdc, ob);
    SelectObject(hdc, op);
    DeleteObject(b);
    DeleteObject(p);
  };
  switch (type) {
    case DFC_BUTTON: {
      if (state & DFCS_BUTTONPUSH) {
        if (state & DFCS_FLAT) DrawEdge(hdc, rc, (state & DFCS_PUSHED) ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_ADJUST | BF_MIDDLE);
        else if (state & (DFCS_PUSHED | DFCS_CHECKED)) {
          DrawEdge(hdc, rc, EDGE_SUNKEN, BF_RECT | BF_ADJUST | BF_MIDDLE | BF_SOFT);
        } else {
          DrawEdge(hdc, rc, EDGE_RAISED, BF_RECT | BF_ADJUST | BF_MIDDLE | BF_SOFT);
        }
        if (state & DFCS_ADJUSTRECT) r = rc;
        return 1;
      }
      // Check boxes and radio buttons use the largest centred square: a 20 by 14 area gives a
      // square of 14, moved in by 3.
      const int size = std::min(rc.Width(), rc.Height());
      TRect box = Bounds(rc.Left + (rc.Width() - size) / 2, rc.Top + (rc.Height() - size) / 2, size, size);
      const COLORREF face = GetSysColor((state & (DFCS_INACTIVE | DFCS_PUSHED)) ? COLOR_BTNFACE : COLOR_WINDOW);
      if (state & DFCS_BUTTONRADIO) {
        HBRUSH b = CreateSolidBrush(face);
        HPEN p = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
        HGDIOBJ ob = SelectObject(hdc, b), op = SelectObject(hdc, p);
        Ellipse(hdc, box.Left, box.Top, box.Right, box.Bottom);
        SelectObject(hdc, ob);
        SelectObject(hdc, op);
        DeleteObject(b);
        DeleteObject(p);
        if (state & DFCS_CHECKED) {
          HBRUSH d = CreateSolidBrush(text);
          // The dot is a filled ellipse without an outline, so it takes an invisible pen.
          HPEN dp = CreatePen(PS_NULL, 1, 0);
          ob = SelectObject(hdc, d);
          op = SelectObject(hdc, dp);
          // The dot takes up the middle third: size 13 gives q = 4 and an ellipse box from 4 to
          // 10.
          const int q = size / 3;
          Ellipse(hdc, box.Left + q, box.Top + q, box.Right - q + 1, box.Bottom - q + 1);
          SelectObject(hdc, ob);
          SelectObject(hdc, op);
          DeleteObject(d);
          DeleteObject(dp);
        }
      } else {
        // BF_ADJUST shrinks box to the inside of the edge, and the fill and the tick below are
        // measured from that smaller box.
        DrawEdge(hdc, box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        SolidFill(hdc, box, face);
        if (state & DFCS_CHECKED) {
          // The tick is built from blocks of u pixels. With an inner width of 12, u is 2: a left
          // block 2 wide, then a higher one 4 wide. Three passes, each one row lower, thicken it.
          const int x = box.Left + box.Width() / 5, y = box.Top + box.Height() / 2, u = std::max(1, box.Width() / 6);
          for (int i = 0; i < 3; ++i) {
            SolidFill(hdc, Rect(x, y - 1 + i, x + u, y + u + i), text);
            SolidFill(hdc, Rect(x + u, y + u - 2 * u + i, x + 3 * u, y + u + i), text);
          }
        }
      }
      return 1;
    }
    case DFC_SCROLL: {
      if (state & DFCS_FLAT) DrawEdge(hdc, rc, BDR_RAISEDINNER, BF_RECT | BF_ADJUST | BF_MIDDLE | BF_FLAT);
      else DrawEdge(hdc, rc, (state & DFCS_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST | BF_MIDDLE | BF_SOFT);
      const int cx = (rc.Left + rc.Right) / 2, cy = (rc.Top + rc.Bottom) / 2;
      // Half the arrow's base is a quarter of the shorter side, but at least 2 pixels so that it
      // stays visible.
      const int s = std::max(2, std::min(rc.Width(), rc.Height()) / 4);
      // The low four bits hold the direction; the bits above them are state flags.
      switch (state & 0xF) {
        // Two base points and a tip: with the centre at (10, 10) and s = 4 the corners are (6,
        // 12), (14, 12) and (10, 7). The other directions mirror or turn this.
        case DFCS_SCROLLUP: arrowOrMark({{cx - s, cy + s / 2}, {cx + s, cy + s / 2}, {cx, cy - s / 2 - 1}}); break;
        case DFCS_SCROLLDOWN: arrowOrMark({{cx - s, cy - s / 2}, {cx + s, cy - s / 2}, {cx, cy + s / 2 + 1}}); break;
        case DFCS_SCROLLLEFT: arrowOrMark({{cx + s / 2, cy - s}, {cx + s / 2, cy + s}, {cx - s / 2 - 1, cy}}); break;
        case DFCS_SCROLLRIGHT: arrowOrMark({{cx - s / 2, cy - s}, {cx - s / 2, cy + s}, {cx + s / 2 + 1, cy}}); break;
        default: break;
      }
      return 1;
    }
    case DFC_CAPTION: {
      DrawEdge(hdc, rc, (state & DFCS_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST | BF_MIDDLE | BF_SOFT);
      // At width 2 the lines go through Qt's coverage and not ThinLine, so their ends are round.
      HPEN p = CreatePen(PS_SOLID, 2, text);
      HGDIOBJ op = SelectObject(hdc, p);
      // The cross keeps a margin of a quarter of the width, at least 2 pixels, on all sides.
      const int m = std::max(2, rc.Width() / 4);
      MoveToEx(hdc, rc.Left + m, rc.Top + m, nullptr);
      LineTo(hdc, rc.Right - m, rc.Bottom - m);
      MoveToEx(hdc, rc.Right - m, rc.Top + m, nullptr);
      LineTo(hdc, rc.Left + m, rc.Bottom - m);
      SelectObject(hdc, op);
      DeleteObject(p);
      return 1;
    }
    default: return 0;
  }
}

int GetDeviceCaps(HDC hdc, int index) {
  // The resolution doesn't depend on the DC, so it is answered before the handle is looked up,
  // even for an invalid one.
  if (index == LOGPIXELSX || index == LOGPIXELSY) return ScreenPixelsPerInch();
  if (index != BITSPIXEL && index != HORZRES && index != VERTRES) return 0;
  DC* dc = GetDCRecord(hdc);
  // A screen DC's view is a 32-bit bitmap of the virtual screen: it answers without composing the
  // screen, which happens only when the DC is drawn on or read.
  int width = 0, height = 0;
  if (dc && dc->kind == DCKind::Screen && ScreenViewSize(width, height))
    return index == BITSPIXEL ? 32 : index == HORZRES ? width : height;
  // Without a usable target the answers describe the screen: 32 bits and the system's screen size.
  GdiBitmap* t = dc ? dc->Target() : nullptr;
  switch (index) {
    case BITSPIXEL: return t ? t->bpp : 32;
    case HORZRES: return t ? t->width : GetSystemMetrics(SM_CXSCREEN);
    default: return t ? t->height : GetSystemMetrics(SM_CYSCREEN);
  }
}

}  // namespace gui
