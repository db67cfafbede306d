// Blits, alpha blending, transparent blits, gradients and icons: our own loops over the pixels
// with the system's saturating arithmetic. Every blit clips to both bitmaps and to the
// destination's clip region.
#include "platform/gui/qt/QtPrivate.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace gui {
namespace detail {
namespace {

// Moves pixels between device contexts in software, one 32-bit pixel at a time. Plan resolves the
// contexts into target bitmaps and surface rectangles; the blit then walks the destination's
// effective clip within its rectangle, reads source pixels through SourceReader and combines them
// with what is there. BitBlt, StretchBlt, PatBlt and MaskBlt share RasterBlit, while AlphaBlend,
// TransparentBlt and GradientFill have their own loops. Icons are kept as a colour and a mask
// bitmap and drawn through these same blits. Pixels are 0xAARRGGBB but a COLORREF has red in its
// low byte, so colours are swapped on the way in.
inline uint32_t ToPixel(COLORREF c) {
  return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
// Bit i of the code is the result for one combination of inputs, with i = 4*P + 2*S + D. The cases
// are shortcuts for common codes; the loop ORs together the combinations whose bit is set. For
// 0x5A these are 1, 3, 4 and 6, which comes to P ^ D.
inline uint32_t Rop3(uint32_t P, uint32_t S, uint32_t D, uint32_t rop3) {
  switch (rop3) {
    case 0xCC: return S;
    case 0xAA: return D;
    case 0xF0: return P;
    case 0x66: return 0xFF000000u | ((S ^ D) & 0xFFFFFF);
    case 0x88: return 0xFF000000u | ((S & D) & 0xFFFFFF);
    case 0xEE: return 0xFF000000u | ((S | D) & 0xFFFFFF);
    default: break;
  }
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i) {
    if (!((rop3 >> i) & 1)) continue;
    r |= ((i & 4) ? P : ~P) & ((i & 2) ? S : ~S) & ((i & 1) ? D : ~D);
  }
  return 0xFF000000u | (r & 0xFFFFFF);
}
// The source matters if the result differs between S = 1 (bits 2, 3, 6, 7) and S = 0 (bits 0, 1,
// 4, 5). For 0xF0 both sides are 0x30, so no source is needed; for 0xCC they are 0x33 and 0.
inline bool UsesSource(uint32_t rop3) { return ((rop3 >> 2) & 0x33) != (rop3 & 0x33); }
// The high nibble holds the results for P = 1 and the low one those for P = 0; equal nibbles, as
// in 0xCC, mean the pattern has no effect.
inline bool UsesPattern(uint32_t rop3) { return ((rop3 >> 4) & 0x0F) != (rop3 & 0x0F); }
// The threshold is half of the range of the channel sum, 0 to 765: 0x808080 sums to 384 and turns
// white, while pure green sums to 255 and turns black.
inline uint32_t SnapMono(uint32_t p) {
  const int sum = static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF));
  return sum >= 384 ? 0xFFFFFFFFu : 0xFF000000u;
}
// a * b / 255 rounded to the nearest, for operands from 0 to 255; 255 leaves the other operand
// unchanged. Mul255(200, 128) is 25727 / 255 = 100.
inline uint8_t Mul255(uint32_t a, uint32_t b) { return static_cast<uint8_t>((a * b + 127) / 255); }

// The source pixel as the destination sees it: monochrome sources take the destination's text
// (0) and background (1) colours; colour sources into a monochrome destination become white where
// they equal the source's background colour.
struct SourceReader {
  TSurface s;
  bool srcMono;
  bool dstMono;
  uint32_t mono0, mono1, srcBk;
  // Coordinates are not checked here, so callers must keep them inside the source bitmap. Pixels
  // pass unchanged when both sides are monochrome or both are colour.
  uint32_t At(int x, int y) const {
    const uint32_t p = s.Row(y)[x];
    if (srcMono && !dstMono) return (p & 0xFFFFFF) ? mono1 : mono0;
    if (!srcMono && dstMono) return ((p & 0xFFFFFF) == (srcBk & 0xFFFFFF)) ? 0xFFFFFFFFu : 0xFF000000u;
    return p;
  }
};

// What Plan works out for one blit. The pointers are borrowed, and src, srcBmp and srcRect keep
// their defaults when the blit needs no source, so they may be used only when it does.
struct BlitPlan {
  DC* dst = nullptr;
  DC* src = nullptr;
  GdiBitmap* dstBmp = nullptr;
  GdiBitmap* srcBmp = nullptr;
  QRect dstRect;   // surface coordinates, may have been flipped to positive size
  QRectF srcRect;  // source surface coordinates
  bool flipX = false, flipY = false;
};

// Fails for a context without a record or target bitmap and for zero extents. The mapping
// functions divide by the destination's width and height and rely on that.
bool Plan(HDC hdst, int x, int y, int w, int h, HDC hsrc, int sx, int sy, int sw, int sh, BlitPlan& p, bool needSource) {
  p.dst = GetDCRecord(hdst);
  if (!p.dst || !(p.dstBmp = p.dst->Target())) return false;
  if (needSource) {
    p.src = GetDCRecord(hsrc);
    if (!p.src || !(p.srcBmp = p.src->Target())) return false;
  }
  // A negative extent runs leftwards or upwards from the origin, so the origin moves to the other
  // edge and the flip is toggled: x = 50, w = -10 becomes x = 40, w = 10, mirrored. Negative
  // extents on both source and destination cancel out.
  if (w < 0) { x += w; w = -w; p.flipX = !p.flipX; }
  if (h < 0) { y += h; h = -h; p.flipY = !p.flipY; }
  if (sw < 0) { sx += sw; sw = -sw; p.flipX = !p.flipX; }
  if (sh < 0) { sy += sh; sh = -sh; p.flipY = !p.flipY; }
  if (w == 0 || h == 0) return false;
  // Only the origin goes through ToSurface; the extents are used as they are.
  const QPoint d = p.dst->ToSurface(x, y);
  p.dstRect = QRect(d.x(), d.y(), w, h);
  if (needSource) {
    if (sw == 0 || sh == 0) return false;
    const QPoint s = p.src->ToSurface(sx, sy);
    p.srcRect = QRectF(s.x(), s.y(), sw, sh);
  }
  return true;
}

// Maps a destination pixel to its source pixel (nearest); false outside the source bitmap.
inline bool MapToSource(const BlitPlan& p, int dx, int dy, int& sx, int& sy) {
  // The centre of the destination pixel as a fraction of the rectangle, which the flip mirrors.
  // Stretching 2 source columns to 4 gives 0.125, 0.375, 0.625 and 0.875, and so the source
  // columns 0, 0, 1, 1.
  const double fx = (dx - p.dstRect.left() + 0.5) / p.dstRect.width();
  const double fy = (dy - p.dstRect.top() + 0.5) / p.dstRect.height();
  const double ux = p.flipX ? 1 - fx : fx, uy = p.flipY ? 1 - fy : fy;
  sx = static_cast<int>(std::floor(p.srcRect.left() + ux * p.srcRect.width()));
  sy = static_cast<int>(std::floor(p.srcRect.top() + uy * p.srcRect.height()));
  return sx >= 0 && sy >= 0 && sx < p.srcBmp->width && sy < p.srcBmp->height;
}

// The source footprints of a halftone blit: for every destination column the source columns
// [first, second) its pixels average, and likewise for every row. A footprint depends on its column
// or its row alone, so the bounds are worked out once per column and per row, not per pixel.
struct THalftoneSpans {
  std::vector<std::pair<int, int>> Columns;  // from the destination rectangle's left
  std::vector<std::pair<int, int>> Rows;     // from its top
};

// Each destination position's source span along one axis: the source pixels the destination pixel
// covers (at least one), mirrored when the axis is flipped, clipped to the source bitmap's extent.
std::vector<std::pair<int, int>> HalftoneAxisSpans(int dstFirst, int dstLast, int dstLength, double srcStart,
                                                   double srcLength, bool flip, int srcExtent) {
  std::vector<std::pair<int, int>> spans;
  spans.reserve(static_cast<std::size_t>(dstLength));
  // dstLast is inclusive, as QRect::right() and bottom() are, so this makes one span for each of
  // the dstLength positions.
  for (int d = dstFirst; d <= dstLast; ++d) {
    // Shrinking 10 pixels to 4, position 1 covers 2.5 to 5.0 and gets the span [2, 5): a partly
    // covered pixel counts in full. Enlarging 4 to 8, position 1 covers 0.5 to 1.0 and gets [0,
    // 1).
    const double s0 = srcStart + (d - dstFirst) * srcLength / dstLength;
    const double s1 = s0 + srcLength / dstLength;
    int a0 = static_cast<int>(std::floor(s0));
    int a1 = std::max(a0 + 1, static_cast<int>(std::ceil(s1)));
    // Mirrors the span inside the source rectangle and keeps its length: with start 0 and length
    // 10, [0, 3) becomes [7, 10).
    if (flip) { const int a = static_cast<int>(2 * srcStart + srcLength) - a1; a1 = a + (a1 - a0); a0 = a; }
    // A span wholly outside the bitmap ends up with first >= second, which AverageSource takes as
    // empty.
    spans.emplace_back(std::max(a0, 0), std::min(a1, srcExtent));
  }
  return spans;
}

// The spans cover the whole destination rectangle, not just its visible part, because
// AverageSource finds them by distance from the rectangle's left and top.
THalftoneSpans HalftoneSpans(const BlitPlan& p) {
  THalftoneSpans spans;
  spans.Columns = HalftoneAxisSpans(p.dstRect.left(), p.dstRect.right(), p.dstRect.width(), p.srcRect.left(),
                                    p.srcRect.width(), p.flipX, p.srcBmp->width);
  spans.Rows = HalftoneAxisSpans(p.dstRect.top(), p.dstRect.bottom(), p.dstRect.height(), p.srcRect.top(),
                                 p.srcRect.height(), p.flipY, p.srcBmp->height);
  return spans;
}

// The halftone average of the source footprint of a destination pixel; false when the footprint
// lies outside the source bitmap.
bool AverageSource(const BlitPlan& p, const THalftoneSpans& spans, const SourceReader& r, int dx, int dy,
                   uint32_t& out) {
  // The indexes are not checked: dx and dy must lie inside the destination rectangle, which the
  // callers ensure by cutting the clip to it.
  const auto [x0, x1] = spans.Columns[static_cast<std::size_t>(dx - p.dstRect.left())];
  const auto [y0, y1] = spans.Rows[static_cast<std::size_t>(dy - p.dstRect.top())];
  if (x0 >= x1 || y0 >= y1) return false;
  uint32_t sum[4] = {0, 0, 0, 0};
  const uint32_t n = static_cast<uint32_t>((x1 - x0) * (y1 - y0));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint32_t v = r.At(x, y);
      for (int c = 0; c < 4; ++c) sum[c] += (v >> (8 * c)) & 0xFF;
    }
  out = 0;
  // Adding n / 2 rounds to the nearest: a sum of 11 over 4 pixels gives 13 / 4 = 3. The fourth
  // byte is averaged like the colours, so AlphaBlend gets a matching alpha.
  for (int c = 0; c < 4; ++c) out |= ((sum[c] + n / 2) / n) << (8 * c);
  return true;
}

// The pattern colour at one surface position. A missing or null brush counts as black, and a solid
// one needs no painting.
uint32_t PatternAt(DC& dc, GdiBrush* brush, int x, int y) {
  if (!brush || brush->log.lbStyle == BS_NULL) return 0xFF000000u;
  if (brush->log.lbStyle == BS_SOLID) return ToPixel(ResolveColor(brush->log.lbColor));
  // Hatched and pattern brushes: paint one pixel into a scratch through the fill routine.
  QRegion one(x, y, 1, 1);
  GdiBitmap* t = dc.Target();
  TSurface s = t->Surface();
  // The destination's own pixel serves as the scratch. It must be put back, because RasterBlit
  // reads it as D after this call.
  const uint32_t keep = s.Row(y)[x];
  s.Row(y)[x] = 0xFF000000u | (dc.st.bkColor & 0xFFFFFF);
  FillRegionWithBrush(dc, one, brush, R2_COPYPEN);
  const uint32_t v = s.Row(y)[x];
  s.Row(y)[x] = keep;
  return v;
}

// The shared path of the raster blits. Bits 16 to 23 of rop hold the ternary code, so SRCCOPY
// (0x00CC0020) gives 0xCC. With a mask, bits 24 to 31 hold a second code for the places where the
// mask is not white.
BOOL RasterBlit(HDC hdst, int x, int y, int w, int h, HDC hsrc, int sx, int sy, int sw, int sh, DWORD rop,
                GdiBitmap* mask, int mx, int my) {
  const uint32_t fore = (rop >> 16) & 0xFF, back = mask ? (rop >> 24) & 0xFF : fore;
  // Both codes are tested, since either may apply at a given pixel. When neither reads a source,
  // hsrc is not looked at and may be null, as PatBlt passes it.
  const bool needSource = UsesSource(fore) || UsesSource(back);
  BlitPlan p;
  // A fill without a source that has nothing to draw, such as one of zero width, counts as done; a
  // blit that needs a source reports failure.
  if (!Plan(hdst, x, y, w, h, hsrc, sx, sy, sw, sh, p, needSource)) return needSource ? 0 : 1;
  DC& dc = *p.dst;
  GdiBrush* brush = Brush(dc.st.brush);
  TSurface dst = p.dstBmp->Surface();
  SourceReader reader{};
  if (needSource) {
    reader = SourceReader{p.srcBmp == p.dstBmp ? p.srcBmp->ReadSurface() : p.srcBmp->ReadSurface(), p.srcBmp->bpp == 1,
                          p.dstBmp->bpp == 1, ToPixel(dc.st.textColor), ToPixel(dc.st.bkColor), ToPixel(p.src->st.bkColor)};
  }
  // Overlapping copies within one bitmap read from a snapshot.
  std::vector<uint8_t> snapshot;
  // Without the copy, shifting pixels one column to the right would read columns already
  // overwritten. It is taken whenever both sides are the same bitmap, overlapping or not, and
  // holds the whole surface in rows without padding, hence the new stride.
  if (needSource && p.srcBmp == p.dstBmp) {
    snapshot.resize(static_cast<std::size_t>(reader.s.width) * reader.s.height * 4);
    for (int yy = 0; yy < reader.s.height; ++yy)
      std::memcpy(&snapshot[static_cast<std::size_t>(yy) * reader.s.width * 4], reader.s.Row(yy), static_cast<std::size_t>(reader.s.width) * 4);
    reader.s.bits = snapshot.data();
    reader.s.stride = reader.s.width * 4;
  }
  TSurface maskS = mask ? mask->ReadSurface() : TSurface{};
  const bool stretch = needSource && (p.srcRect.width() != p.dstRect.width() || p.srcRect.height() != p.dstRect.height());
  const bool halftone = stretch && dc.st.stretchMode == HALFTONE;
  const THalftoneSpans spans = halftone ? HalftoneSpans(p) : THalftoneSpans{};
  const QRegion area = dc.EffectiveClip() & p.dstRect;
  const bool patterned = UsesPattern(fore) || UsesPattern(back);
  // A solid brush is resolved once for the whole blit, while other styles go through PatternAt for
  // each pixel. With no brush selected the pattern is black.
  const uint32_t solidP = brush && brush->log.lbStyle == BS_SOLID ? ToPixel(ResolveColor(brush->log.lbColor)) : 0xFF000000u;
  for (const QRect& rc : area) {
    for (int dy = rc.top(); dy <= rc.bottom(); ++dy) {
      uint32_t* row = dst.Row(dy);
      for (int dx = rc.left(); dx <= rc.right(); ++dx) {
        uint32_t S = 0;
        if (needSource) {
          if (halftone) {
            // Destination pixels whose source lies outside the source bitmap are left as they
            // were, in all three ways of reading.
            if (!AverageSource(p, spans, reader, dx, dy, S)) continue;
          } else if (stretch || p.flipX || p.flipY) {
            int ssx, ssy;
            if (!MapToSource(p, dx, dy, ssx, ssy)) continue;
            S = reader.At(ssx, ssy);
          } else {
            const int ssx = static_cast<int>(p.srcRect.left()) + dx - p.dstRect.left();
            const int ssy = static_cast<int>(p.srcRect.top()) + dy - p.dstRect.top();
            if (ssx < 0 || ssy < 0 || ssx >= p.srcBmp->width || ssy >= p.srcBmp->height) continue;
            S = reader.At(ssx, ssy);
          }
        }
        uint32_t rop3 = fore;
        if (mask) {
          // The mask lies unscaled over the destination rectangle, starting at (mx, my). Places
          // beyond its edges count as black and take the background code.
          const int mxx = mx + dx - p.dstRect.left(), myy = my + dy - p.dstRect.top();
          const bool white = mxx >= 0 && myy >= 0 && mxx < maskS.width && myy < maskS.height && (maskS.Row(myy)[mxx] & 0xFFFFFF);
          rop3 = white ? fore : back;
        }
        const uint32_t P = patterned ? (brush && brush->log.lbStyle != BS_SOLID ? PatternAt(dc, brush, dx, dy) : solidP) : 0;
        uint32_t v = Rop3(P, S, row[dx], rop3);
        // A straight copy keeps the source's fourth byte (alpha images copied between bitmaps).
        if (rop3 == 0xCC && !reader.srcMono && !reader.dstMono) v = S;
        // Monochrome surfaces use 32-bit pixels as well, so the result has to be forced to pure
        // black or white.
        row[dx] = dst.mono ? SnapMono(v) : v;
      }
    }
  }
  return 1;
}

}  // namespace
}  // namespace detail

using namespace detail;

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
  return RasterBlit(dst, x, y, w, h, src, sx, sy, w, h, rop, nullptr, 0, 0);
}
BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop) {
  return RasterBlit(dst, x, y, w, h, src, sx, sy, sw, sh, rop, nullptr, 0, 0);
}
BOOL PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop) {
  // Keeps the ternary code alone: PATCOPY, 0x00F00021, becomes 0x00F00000.
  return RasterBlit(dc, x, y, w, h, nullptr, 0, 0, w, h, rop & 0x00FF0000u, nullptr, 0, 0);
}
BOOL MaskBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, HBITMAP mask, int mx, int my, DWORD rop) {
  GdiBitmap* m = Bitmap(mask);
  // With no mask the foreground code applies everywhere, so the background code in the top byte is
  // dropped.
  if (!m) return BitBlt(dst, x, y, w, h, src, sx, sy, rop & 0x00FFFFFFu);
  if (m->bpp != 1) return 0;
  return RasterBlit(dst, x, y, w, h, src, sx, sy, w, h, rop, m, mx, my);
}

// Source over destination, with source colours already multiplied by their own alpha. Mirroring is
// refused, unlike in StretchBlt, and so is a source rectangle reaching outside the bitmap.
BOOL AlphaBlend(HDC hdst, int x, int y, int w, int h, HDC hsrc, int sx, int sy, int sw, int sh, TBlendFunction blend) {
  if (blend.BlendOp != AC_SRC_OVER || w < 0 || h < 0 || sw < 0 || sh < 0) return 0;
  BlitPlan p;
  if (!Plan(hdst, x, y, w, h, hsrc, sx, sy, sw, sh, p, true)) return 0;
  if (p.srcRect.left() < 0 || p.srcRect.top() < 0 || p.srcRect.right() > p.srcBmp->width || p.srcRect.bottom() > p.srcBmp->height)
    return 0;  // the system refuses a source rectangle outside the source
  // Per-pixel alpha needs both the flag and a 32-bit source; otherwise the constant alpha alone
  // decides.
  const bool perPixel = (blend.AlphaFormat & AC_SRC_ALPHA) && p.srcBmp->bpp == 32;
  const uint32_t sca = blend.SourceConstantAlpha;
  TSurface dst = p.dstBmp->Surface();
  SourceReader reader{p.srcBmp->ReadSurface(), false, false, 0, 0, 0};
  const bool stretch = p.srcRect.width() != p.dstRect.width() || p.srcRect.height() != p.dstRect.height();
  const bool halftone = stretch && p.dst->st.stretchMode == HALFTONE;
  const THalftoneSpans spans = halftone ? HalftoneSpans(p) : THalftoneSpans{};
  for (const QRect& rc : p.dst->EffectiveClip() & p.dstRect) {
    for (int dy = rc.top(); dy <= rc.bottom(); ++dy) {
      uint32_t* row = dst.Row(dy);
      for (int dx = rc.left(); dx <= rc.right(); ++dx) {
        uint32_t s;
        if (halftone) {
          if (!AverageSource(p, spans, reader, dx, dy, s)) continue;
        } else {
          int ssx, ssy;
          if (!MapToSource(p, dx, dy, ssx, ssy)) continue;
          s = reader.At(ssx, ssy);
        }
        const uint32_t d = row[dx];
        const uint32_t sa = perPixel ? Mul255(s >> 24, sca) : sca;
        uint32_t out = 0;
        for (int c = 0; c < 4; ++c) {
          // A source without per-pixel alpha counts as opaque whatever its fourth byte holds, so
          // an opaque destination stays opaque.
          const uint32_t sc = (c == 3 && !perPixel) ? 255 : (s >> (8 * c)) & 0xFF;
          const uint32_t dc = (d >> (8 * c)) & 0xFF;
          // With sca 255, a source pixel of alpha 128 and premultiplied red 100 over red 200 gives
          // 100 + Mul255(200, 127) = 200. The clamp below stops a source that is not premultiplied
          // from spilling into the next channel.
          const uint32_t v = Mul255(sc, sca) + Mul255(dc, 255 - sa);
          out |= std::min<uint32_t>(v, 255) << (8 * c);
        }
        row[dx] = out;
      }
    }
  }
  return 1;
}

BOOL TransparentBlt(HDC hdst, int x, int y, int w, int h, HDC hsrc, int sx, int sy, int sw, int sh, UINT transparent) {
  if (w < 0 || h < 0 || sw < 0 || sh < 0) return 0;
  BlitPlan p;
  if (!Plan(hdst, x, y, w, h, hsrc, sx, sy, sw, sh, p, true)) return 0;
  // The key is compared without the fourth byte. A monochrome source is translated first, so its
  // key is matched against the destination's text and background colours.
  const uint32_t key = ToPixel(ResolveColor(transparent)) & 0xFFFFFF;
  TSurface dst = p.dstBmp->Surface();
  SourceReader reader{p.srcBmp->ReadSurface(), p.srcBmp->bpp == 1, false, ToPixel(p.dst->st.textColor),
                      ToPixel(p.dst->st.bkColor), 0};
  for (const QRect& rc : p.dst->EffectiveClip() & p.dstRect) {
    for (int dy = rc.top(); dy <= rc.bottom(); ++dy) {
      uint32_t* row = dst.Row(dy);
      for (int dx = rc.left(); dx <= rc.right(); ++dx) {
        int ssx, ssy;
        // The nearest pixel is taken whatever the stretch mode: an average would mix the key
        // colour with its neighbours and no longer match it.
        if (!MapToSource(p, dx, dy, ssx, ssy)) continue;
        const uint32_t s = reader.At(ssx, ssy);
        if ((s & 0xFFFFFF) == key) continue;
        row[dx] = 0xFF000000u | (s & 0xFFFFFF);
      }
    }
  }
  return 1;
}

// The mode decides whether mesh is read as rectangles or triangles, each naming its corners by
// index into v. An index out of range ends the call with 0, but shapes before it are already
// drawn.
BOOL GradientFill(HDC hdc, const TTriVertex* v, UINT count, const void* mesh, UINT meshCount, UINT mode) {
  DC* dc = GetDCRecord(hdc);
  GdiBitmap* t = dc ? dc->Target() : nullptr;
  if (!t || !v || !mesh) return 0;
  TSurface s = t->Surface();
  const QRegion clip = dc->EffectiveClip();
  // Vertex channels have 16 bits and the high byte is the 8-bit value: 0xFF00 gives 255.
  auto channel = [](WORD c) { return static_cast<int>(c >> 8); };
  if (mode == GRADIENT_FILL_RECT_H || mode == GRADIENT_FILL_RECT_V) {
    const auto* rects = static_cast<const TGradientRectIdx*>(mesh);
    for (UINT i = 0; i < meshCount; ++i) {
      if (rects[i].UpperLeft >= count || rects[i].LowerRight >= count) return 0;
      TTriVertex a = v[rects[i].UpperLeft], b = v[rects[i].LowerRight];
      const QPoint pa = dc->ToSurface(a.x, a.y), pb = dc->ToSurface(b.x, b.y);
      // The corners may come in any order. The right and bottom edges are exclusive, so corners at
      // 0 and 10 cover columns 0 to 9.
      QRect box = QRect(QPoint(std::min(pa.x(), pb.x()), std::min(pa.y(), pb.y())),
                        QPoint(std::max(pa.x(), pb.x()) - 1, std::max(pa.y(), pb.y()) - 1));
      if (box.isEmpty()) continue;
      const bool horizontal = mode == GRADIENT_FILL_RECT_H;
      const bool reversed = horizontal ? pa.x() > pb.x() : pa.y() > pb.y();
      // From here a is the left or top end, so the colours run in the same direction as the box.
      if (reversed) std::swap(a, b);
      const int n = (horizontal ? box.width() : box.height()) - 1;
      const int ca[3] = {channel(a.Red), channel(a.Green), channel(a.Blue)};
      const int cb[3] = {channel(b.Red), channel(b.Green), channel(b.Blue)};
      std::vector<uint32_t> line(static_cast<std::size_t>(n + 1));
      for (int k = 0; k <= n; ++k) {
        uint32_t px = 0xFF000000u;
        for (int c = 0; c < 3; ++c) {
          // Dividing by the last index gives both ends their exact vertex colour: from 0 to 255
          // over 10 pixels, k = 1 gives 255 / 9, rounded to 28. A run of one pixel has n = 0 and
          // takes the first colour instead of dividing by zero.
          const int val = n == 0 ? ca[c] : ca[c] + static_cast<int>(std::lround(static_cast<double>(k) * (cb[c] - ca[c]) / n));
          px |= static_cast<uint32_t>(std::clamp(val, 0, 255)) << (c == 0 ? 16 : c == 1 ? 8 : 0);
        }
        line[static_cast<std::size_t>(k)] = px;
      }
      // The line is indexed from the unclipped box, so clipping hides part of the gradient without
      // shifting it.
      for (const QRect& rc : clip & box)
        for (int y = rc.top(); y <= rc.bottom(); ++y) {
          uint32_t* row = s.Row(y);
          for (int x = rc.left(); x <= rc.right(); ++x)
            row[x] = line[static_cast<std::size_t>(horizontal ? x - box.left() : y - box.top())];
        }
    }
    return 1;
  }
  if (mode != GRADIENT_FILL_TRIANGLE) return 0;
  const auto* tris = static_cast<const TGradientTriangle*>(mesh);
  for (UINT i = 0; i < meshCount; ++i) {
    const UINT idx[3] = {tris[i].Vertex1, tris[i].Vertex2, tris[i].Vertex3};
    if (idx[0] >= count || idx[1] >= count || idx[2] >= count) return 0;
    QPointF p[3];
    double col[3][3];
    for (int k = 0; k < 3; ++k) {
      p[k] = dc->DeviceTransform().map(QPointF(v[idx[k]].x, v[idx[k]].y));
      col[k][0] = channel(v[idx[k]].Red);
      col[k][1] = channel(v[idx[k]].Green);
      col[k][2] = channel(v[idx[k]].Blue);
    }
    // Twice the signed area, whose sign depends on the order of the vertices. The weights below
    // divide by it, so the sign cancels and either order works; a triangle with almost no area is
    // skipped.
    const double area = (p[1].x() - p[0].x()) * (p[2].y() - p[0].y()) - (p[2].x() - p[0].x()) * (p[1].y() - p[0].y());
    if (std::abs(area) < 1e-9) continue;
    QRect box = QRectF(QPointF(std::min({p[0].x(), p[1].x(), p[2].x()}), std::min({p[0].y(), p[1].y(), p[2].y()})),
                       QPointF(std::max({p[0].x(), p[1].x(), p[2].x()}), std::max({p[0].y(), p[1].y(), p[2].y()})))
                    .toAlignedRect();
    for (const QRect& rc : clip & box)
      for (int y = rc.top(); y <= rc.bottom(); ++y) {
        uint32_t* row = s.Row(y);
        for (int x = rc.left(); x <= rc.right(); ++x) {
          const double px = x + 0.5, py = y + 0.5;
          // Each weight is 1 at its own vertex and 0 on the opposite edge, and a negative one puts
          // the pixel centre outside. The small tolerance keeps centres that lie on an edge
          // despite rounding.
          const double w0 = ((p[1].x() - px) * (p[2].y() - py) - (p[2].x() - px) * (p[1].y() - py)) / area;
          const double w1 = ((p[2].x() - px) * (p[0].y() - py) - (p[0].x() - px) * (p[2].y() - py)) / area;
          const double w2 = 1 - w0 - w1;
          if (w0 < -1e-9 || w1 < -1e-9 || w2 < -1e-9) continue;
          uint32_t out = 0xFF000000u;
          for (int c = 0; c < 3; ++c) {
            // At the centroid each weight is a third, so reds of 255, 0 and 0 give 85.
            const int val = static_cast<int>(std::lround(w0 * col[0][c] + w1 * col[1][c] + w2 * col[2][c]));
            out |= static_cast<uint32_t>(std::clamp(val, 0, 255)) << (c == 0 ? 16 : c == 1 ? 8 : 0);
          }
          row[x] = out;
        }
      }
  }
  return 1;
}

// ---- Icons ----

HICON CreateIconIndirect(const TIconInfo& info) {
  // The icon gets its own copies of the pixels, so the caller keeps the bitmaps in info. One of
  // them may be missing; the size comes from the colour bitmap if there is one.
  GdiBitmap* color = Bitmap(info.hbmColor);
  GdiBitmap* mask = Bitmap(info.hbmMask);
  if (!color && !mask) return nullptr;
  auto icon = std::make_unique<GdiIcon>();
  const int w = color ? color->width : mask->width, h = color ? color->height : mask->height;
  icon->color = std::make_unique<GdiBitmap>(w, h, 32, false);
  TSurface d = icon->color->Surface();
  if (color) {
    TSurface s = color->ReadSurface();
    for (int y = 0; y < h; ++y) std::memcpy(d.Row(y), s.Row(y), static_cast<std::size_t>(w) * 4);
    // A single non-zero fourth byte marks the image as carrying alpha. A 32-bit image with zeros
    // throughout would otherwise be invisible, so it takes its opacity from the mask.
    if (color->bpp == 32)
      for (int y = 0; y < h && !icon->hasAlpha; ++y)
        for (int x = 0; x < w; ++x)
          if (d.Row(y)[x] >> 24) { icon->hasAlpha = true; break; }
  }
  icon->mask = std::make_unique<GdiBitmap>(w, h, 1, false);
  TSurface m = icon->mask->Surface();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      bool transparent = false;
      // White in the mask means transparent, and pixels beyond the mask's edges count as opaque.
      if (mask && x < mask->width && y < mask->height) transparent = (mask->ReadSurface().Row(y)[x] & 0xFFFFFF) != 0;
      m.Row(y)[x] = transparent ? 0xFFFFFFFFu : 0xFF000000u;
      // Transparent pixels lose their colour as well as their alpha, because AlphaBlend adds the
      // source colour even where alpha is 0.
      if (!icon->hasAlpha) d.Row(y)[x] = transparent ? 0 : (0xFF000000u | (d.Row(y)[x] & 0xFFFFFF));
    }
  }
  icon->hotspot = TPoint{static_cast<int32_t>(info.xHotspot), static_cast<int32_t>(info.yHotspot)};
  return AddIcon(std::move(icon));
}

BOOL GetIconInfo(HICON h, TIconInfo& info) {
  GdiIcon* icon = Icon(h);
  if (!icon) return 0;
  info.fIcon = 1;
  info.xHotspot = static_cast<DWORD>(icon->hotspot.X);
  info.yHotspot = static_cast<DWORD>(icon->hotspot.Y);
  // The caller receives new bitmaps, not the icon's own, and has to delete them.
  info.hbmColor = AddBitmap(CopyBitmap(*icon->color));
  info.hbmMask = AddBitmap(CopyBitmap(*icon->mask));
  return 1;
}
BOOL DestroyIcon(HICON h) {
  GdiIcon* icon = Icon(h);
  if (!icon) return 0;
  // Stock icons stay in place and the call still reports success, so callers need not tell them
  // apart.
  if (icon->stock) return 1;
  return RemoveIcon(h) ? 1 : 0;
}

HICON CopyIcon(HICON h) {
  GdiIcon* icon = Icon(h);
  if (!icon) return nullptr;
  auto copy = std::make_unique<GdiIcon>();
  copy->color = CopyBitmap(*icon->color);
  copy->mask = CopyBitmap(*icon->mask);
  // The alpha mark must go along with the pixels. The stock mark is not carried over.
  copy->hasAlpha = icon->hasAlpha;
  copy->hotspot = icon->hotspot;
  return AddIcon(std::move(copy));
}

TSize GetIconSize(HICON h) {
  GdiIcon* icon = Icon(h);
  return icon ? TSize{icon->color->width, icon->color->height} : TSize{};
}

BOOL DrawIconEx(HDC hdc, int x, int y, HICON h, int w, int hgt, UINT, HBRUSH, UINT flags) {
  GdiIcon* icon = Icon(h);
  DC* dc = GetDCRecord(hdc);
  if (!icon || !dc) return 0;
  // A size of zero or less means the icon's own size, which is what DrawIcon relies on.
  if (w <= 0) w = icon->color->width;
  if (hgt <= 0) hgt = icon->color->height;
  // Draw through memory DCs so that clipping and stretching follow the blits.
  HBITMAP color = AddBitmap(CopyBitmap(*icon->color));
  HBITMAP mask = AddBitmap(CopyBitmap(*icon->mask));
  HDC src = CreateCompatibleDC(nullptr);
  BOOL ok = 1;
  // Only a value exactly equal to DI_MASK draws the mask; other flags draw the blended image.
  if (flags == DI_MASK) {
    SelectObject(src, mask);
    ok = StretchBlt(hdc, x, y, w, hgt, src, 0, 0, icon->mask->width, icon->mask->height, SRCCOPY);
  } else {
    // Opaque pixels carry alpha 255 and transparent ones 0, so every icon blends per pixel.
    SelectObject(src, color);
    ok = AlphaBlend(hdc, x, y, w, hgt, src, 0, 0, icon->color->width, icon->color->height, TBlendFunction{0, 0, 255, AC_SRC_ALPHA});
  }
  // GDI does not allow a bitmap to be deleted while a context has it selected, so the context goes
  // first.
  DeleteDC(src);
  DeleteObject(color);
  DeleteObject(mask);
  return ok;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) { return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL); }

}  // namespace gui
