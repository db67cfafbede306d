// One drawing pass of the smooth text renderer over a text block: the clip, the measure and the
// ellipsis, the placement (rotated blocks included), the coverage of the lines from the glyph cache,
// the antialiased underline, the composition over the canvas and the focus rectangle.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "base/RT_Text.h"
#include "xp/XPBitmapEffects.h"
#include "xp/XPFastBMP.h"
#include "xp/XPGlyphCache.h"
#include "xp/XPSmoothTextPrivate.h"
#include "xp/XPUtils.h"

using namespace gui;

namespace smooth_text_detail {
namespace {

constexpr std::string_view kEllipsis = "...";
constexpr int kPixel = TFastBMP::kBytesPerPixel;

// The work bitmaps every call shares: the coverage of the block, the background under it, and for
// rotated text the block as it stands on the canvas. They only grow.
struct TWorkBitmaps {
  TFastBMP Coverage, Background, Screen;
};
TWorkBitmaps& Work() {
  static TWorkBitmaps* const work = new TWorkBitmaps;  // lives as long as the program
  return *work;
}

// False when the bitmap cannot hold w x h pixels (its section could not be made).
bool Grow(TFastBMP& b, int w, int h) {
  if (b.Width() < w || b.Height() < h) b.SetSize(std::max(b.Width(), w), std::max(b.Height(), h));
  return b.HasPixels() && b.Width() >= w && b.Height() >= h;
}

TRect Grown(const TRect& r, int by) { return Rect(r.Left - by, r.Top - by, r.Right + by, r.Bottom + by); }

// The clip to the target rectangle grown by 1, undone when the pass ends (also by an exception).
class TClipGuard {
 public:
  TClipGuard(HDC dc, const TRect& rect, bool on) : FDC(dc), FOn(on) {
    if (FOn) BeginClipRect(dc, Grown(rect, 1), FSaved, false);
  }
  ~TClipGuard() {
    if (FOn) EndClipRect(FDC, FSaved);
  }
  TClipGuard(const TClipGuard&) = delete;
  TClipGuard& operator=(const TClipGuard&) = delete;

 private:
  HDC FDC;
  bool FOn;
  HRGN FSaved = nullptr;
};

// ---- Rotated blocks -----------------------------------------------------------------------------

// Where pixel (u, v) of a block bw x bh stands on the canvas, relative to the rotated block's top
// left: counter-clockwise the lines run upwards with the glyphs' tops to the left, clockwise
// downwards with their tops to the right.
TPoint ScreenPixel(int u, int v, int bw, int bh, bool clockwise) {
  return clockwise ? TPoint{bh - 1 - v, u} : TPoint{v, bw - 1 - u};
}
TRect ScreenRect(const TRect& r, int bw, int bh, bool clockwise) {
  return clockwise ? Rect(bh - r.Bottom, r.Left, bh - r.Top, r.Right) : Rect(r.Top, bw - r.Right, r.Bottom, bw - r.Left);
}

// Copies the block between its own orientation and the rotated one on the canvas.
void RotateCopy(TFastBMP& block, TFastBMP& screen, int bw, int bh, bool clockwise, bool toScreen) {
  for (int v = 0; v < bh; ++v) {
    uint8_t* row = block.Row(v);
    for (int u = 0; u < bw; ++u) {
      const TPoint s = ScreenPixel(u, v, bw, bh, clockwise);
      uint8_t* at = screen.Row(s.Y) + static_cast<std::ptrdiff_t>(s.X) * kPixel;
      if (toScreen) std::memcpy(at, row + static_cast<std::ptrdiff_t>(u) * kPixel, kPixel);
      else std::memcpy(row + static_cast<std::ptrdiff_t>(u) * kPixel, at, kPixel);
    }
  }
}

// A 32-bit bitmap turned the way a block of its size is turned on the canvas.
std::unique_ptr<TBitmap> Rotated(TBitmap& source, bool clockwise) {
  const int w = source.Width(), h = source.Height();
  auto out = std::make_unique<TBitmap>(h, w, TPixelFormat::pf32bit);
  out->AlphaFormat = source.AlphaFormat;
  for (int v = 0; v < h; ++v) {
    const auto* src = static_cast<const uint32_t*>(source.ScanLine(v));
    for (int u = 0; u < w; ++u) {
      const TPoint s = ScreenPixel(u, v, w, h, clockwise);
      static_cast<uint32_t*>(out->ScanLine(s.Y))[s.X] = src[u];
    }
  }
  return out;
}

// The block's alignment and layout on the canvas for rotated text.
void RotatePlacement(TAlignment& alignment, TTextLayout& layout, bool clockwise) {
  const TAlignment a = alignment;
  const TTextLayout l = layout;
  const bool left = a == TAlignment::taLeftJustify, right = a == TAlignment::taRightJustify;
  if (clockwise) {
    layout = left ? TTextLayout::tlTop : right ? TTextLayout::tlBottom : TTextLayout::tlCenter;
    alignment = l == TTextLayout::tlTop      ? TAlignment::taRightJustify
                : l == TTextLayout::tlBottom ? TAlignment::taLeftJustify
                                             : TAlignment::taCenter;
  } else {
    layout = left ? TTextLayout::tlBottom : right ? TTextLayout::tlTop : TTextLayout::tlCenter;
    alignment = l == TTextLayout::tlTop      ? TAlignment::taLeftJustify
                : l == TTextLayout::tlBottom ? TAlignment::taRightJustify
                                             : TAlignment::taCenter;
  }
}

// ---- Text -----------------------------------------------------------------------------------------

void DropLastCharacter(std::string& text) {
  if (text.empty()) return;
  text.erase(Utf8BoundaryBefore(text, text.size() - 1));
}

// Shortens the text until it fits the extent: a path keeps the part from its last "\" and loses
// characters before it; otherwise characters are dropped from the end; "..." marks the cut.
std::string Shorten(TCanvas& canvas, std::string text, const TRect& rect, TXPDrawCaptionFlags flags,
                    TEllipsisPosition ellipsis, int extent) {
  auto fits = [&](const std::string& t) { return TSmoothTextRenderer::SmoothTextWidth(canvas, t, rect, flags) <= extent; };
  const std::size_t slash = ellipsis == TEllipsisPosition::epPathEllipsis ? text.rfind('\\') : std::string::npos;
  std::string candidate;
  if (slash != std::string::npos) {
    const std::string tail = text.substr(slash);
    std::string head = text.substr(0, slash);
    do {
      DropLastCharacter(head);
      candidate = head + std::string(kEllipsis) + tail;
    } while (!head.empty() && !fits(candidate));
    return candidate;
  }
  do {
    DropLastCharacter(text);
    candidate = text + std::string(kEllipsis);
  } while (!text.empty() && !fits(candidate));
  return candidate;
}

// Copies of a font in other styles, made when first asked for.
class TFontVariants {
 public:
  explicit TFontVariants(const TFont& base) : FBase(base) {}
  const TFont& With(TFontStyles style) {
    if (style == FBase.Style()) return FBase;
    auto& font = FFonts[style];
    if (!font) {
      font = std::make_unique<TFont>();
      font->SetPixelsPerInch(FBase.PixelsPerInch());
      font->Assign(&FBase);
      font->SetStyle(style);
    }
    return *font;
  }

 private:
  const TFont& FBase;
  std::map<TFontStyles, std::unique_ptr<TFont>> FFonts;
};

// ---- Coverage and composition ---------------------------------------------------------------------

// The glyph's coverage into the block at (x, y); background bytes (255) are skipped so that
// overlapping glyphs keep each other's ink.
void CopyCoverage(TFastBMP& coverage, int bw, int bh, const TSmoothGlyph& glyph, int x, int y) {
  for (int gy = 0; gy < glyph.Height; ++gy) {
    const int ty = y + gy;
    if (ty < 0 || ty >= bh) continue;
    const uint8_t* src = glyph.Coverage.data() + static_cast<std::ptrdiff_t>(gy) * glyph.Width;
    uint8_t* row = coverage.Row(ty);
    for (int gx = 0; gx < glyph.Width; ++gx) {
      const int tx = x + gx;
      const uint8_t f = src[gx];
      if (f == 255 || tx < 0 || tx >= bw) continue;
      uint8_t* p = row + static_cast<std::ptrdiff_t>(tx) * kPixel;
      p[0] = p[1] = p[2] = f;
    }
  }
}

// Each background pixel under coverage f becomes (background * f + (255 - f) * colour) shr 8.
void Compose(const TFastBMP& coverage, TFastBMP& background, int bw, int bh, COLORREF color) {
  const uint8_t ink[3] = {static_cast<uint8_t>(GetBValue(color)), static_cast<uint8_t>(GetGValue(color)),
                          static_cast<uint8_t>(GetRValue(color))};
  for (int v = 0; v < bh; ++v) {
    const uint8_t* cov = coverage.Row(v);
    uint8_t* bg = background.Row(v);
    for (int u = 0; u < bw; ++u, cov += kPixel, bg += kPixel) {
      const unsigned f = cov[0];
      if (f == 255) continue;
      for (int k = 0; k < 3; ++k)
        bg[k] = f == 0 ? ink[k] : static_cast<uint8_t>((bg[k] * f + (255 - f) * ink[k]) >> 8);
    }
  }
}

// Where the pass draws on the canvas: the block's size in its own orientation and its rectangle on
// the canvas.
struct TBlockGeometry {
  int Width = 0, Height = 0;
  TRect OnCanvas;
  bool Vertical = false, Clockwise = false;
  // A rectangle in block coordinates as it stands on the canvas.
  TRect ToCanvas(const TRect& r) const {
    TRect out = Vertical ? ScreenRect(r, Width, Height, Clockwise) : r;
    out.Offset(OnCanvas.Left, OnCanvas.Top);
    return out;
  }
};

// The antialiased underline of one line: a line p pixels wide across a bitmap 3p high, blurred,
// made transparent against its fill and blended onto the canvas at the line's baseline.
// `at` is the line's left end on its baseline, in block coordinates.
void DrawCustomUnderline(TCanvas& canvas, const TBlockGeometry& block, TPoint at, int width, COLORREF color) {
  const int p = std::max(1, (std::abs(canvas.Font().Size()) + 10) / 20 + 1);
  const int w = width, h = 3 * p;
  if (w <= 0) return;
  const TColor fill = (color & 0xFFFFFF) == 0xFFFFFF ? clBlack : clWhite;
  TBitmap line(w, h, TPixelFormat::pf32bit);
  TCanvas& lc = line.Canvas();
  lc.Brush().SetColor(fill);
  lc.FillRect(Rect(0, 0, w, h));
  lc.Pen().SetColor(static_cast<TColor>(color));
  lc.Pen().SetWidth(p);
  lc.MoveTo(0, (h + 1) / 2);
  lc.LineTo(w, (h + 1) / 2);
  GaussianBlur(&line, 1);
  ColorKeyToAlpha(&line, fill);
  std::unique_ptr<TBitmap> turned;
  TBitmap* shown = &line;
  if (block.Vertical) {
    turned = Rotated(line, block.Clockwise);
    shown = turned.get();
  }
  const TRect target = block.ToCanvas(Bounds(at.X, at.Y, w, h));
  TBlendFunction blend;
  blend.AlphaFormat = AC_SRC_ALPHA;
  AlphaBlend(canvas.Handle(), target.Left, target.Top, target.Width(), target.Height(), shown->Canvas().Handle(), 0, 0,
             shown->Width(), shown->Height(), blend);
}

}  // namespace

void DrawTextBlock(const TBlockRequest& q) {
  TCanvas& canvas = *q.Canvas;
  const TXPDrawCaptionFlags flags = q.Flags;
  const bool strikePass = q.StrikeOutStart > 0;
  HDC dc = canvas.Handle();
  TClipGuard clip(dc, q.Rect, !flags.Contains(dcfNoClipping));
  canvas.Font().Assign(q.Font);

  TBlockGeometry block;
  block.Vertical = flags.Contains(dcfVertical);
  block.Clockwise = block.Vertical && flags.Contains(dcfVertClockwise);
  TAlignment blockAlignment = q.Alignment;
  TTextLayout blockLayout = q.Layout;
  if (block.Vertical) RotatePlacement(blockAlignment, blockLayout, block.Clockwise);

  // The text with its access key taken out, measured and shortened.
  std::string text(q.Text);
  int accessKey = 0;
  if (!strikePass && !flags.Contains(dcfNoPrefix)) accessKey = StripAmpersandsInPlace(text);
  int bw = TSmoothTextRenderer::SmoothTextWidth(canvas, text, q.Rect, flags);
  const int extent = block.Vertical ? q.Rect.Height() : q.Rect.Width();
  if (!strikePass && q.Ellipsis != TEllipsisPosition::epNone && bw > extent) {
    text = Shorten(canvas, std::move(text), q.Rect, flags, q.Ellipsis, extent);
    accessKey = 0;
    bw = TSmoothTextRenderer::SmoothTextWidth(canvas, text, q.Rect, flags);
  }
  const int bh = text.empty() ? 0 : TSmoothTextRenderer::SmoothTextHeight(canvas, text, q.Rect, flags, q.LineSpacing);
  block.Width = bw;
  block.Height = bh;

  // The block's place on the canvas.
  const int sw = block.Vertical ? bh : bw, sh = block.Vertical ? bw : bh;
  const TRect& r = q.Rect;
  const int x = blockAlignment == TAlignment::taLeftJustify    ? r.Left
                : blockAlignment == TAlignment::taRightJustify ? r.Right - sw
                                                               : (r.Left + r.Right - sw) / 2;
  const int y = blockLayout == TTextLayout::tlTop      ? r.Top
                : blockLayout == TTextLayout::tlBottom ? r.Bottom - sh
                                                       : (r.Top + r.Bottom - sh) / 2;
  block.OnCanvas = Bounds(x, y, sw, sh);
  const COLORREF color = ColorToRGBValue(q.Color);

  TWorkBitmaps& work = Work();
  if (bw > 0 && bh > 0 && Grow(work.Coverage, bw, bh) && Grow(work.Background, bw, bh) &&
      (!block.Vertical || Grow(work.Screen, sw, sh))) {
    // The coverage of the lines.
    work.Coverage.FillColorBytes(bw, bh, 255);
    const int lineHeight = TSmoothTextRenderer::SmoothTextHeight(canvas, "X", q.Rect, flags - dcfMultiline, q.LineSpacing);
    const TRect wrap = block.Vertical ? Bounds(r.Left, r.Top, r.Height(), r.Width()) : r;
    TSmoothGlyphCache& cache = TSmoothGlyphCache::Instance();
    const TFont& font = canvas.Font();
    TFontVariants variants(font);
    // With dcfCustomUnderline the glyphs come without the font's underline and the pass draws its own.
    const bool ownUnderline = !strikePass && flags.Contains(dcfCustomUnderline);
    const bool customUnderline = ownUnderline && (font.Style() & fsUnderline);
    const TFontStyles baseStyle = ownUnderline ? static_cast<TFontStyles>(font.Style() & ~fsUnderline) : font.Style();
    int ascent = 0;
    if (customUnderline) {
      TTextMetric tm{};
      GetTextMetrics(canvas.Handle(), tm);
      ascent = tm.tmAscent;
    }
    std::string rest = text, line;
    bool endedAtBreak = false;
    int consumed = 0;  // characters before the line, a line break counting two
    for (int index = 0;; ++index) {
      if (flags.Contains(dcfMultiline)) {
        if (rest.empty()) break;
        WrapNextLine(canvas, wrap, line, endedAtBreak, rest);
      } else {
        if (index > 0) break;
        line = rest;
      }
      const int lineWidth = LineWidth(font, TrimRight(line));
      const int lineX = q.Alignment == TAlignment::taRightJustify ? bw - lineWidth
                        : q.Alignment == TAlignment::taCenter     ? (bw - lineWidth) / 2
                                                                  : 0;
      const int lineY = index * lineHeight;
      int penX = lineX, position = consumed;
      for (std::size_t i = 0; i < line.size();) {
        const char32_t c = NextUtf8CodePoint(line, i);
        ++position;
        TFontStyles style = baseStyle;
        if (position == accessKey) style |= fsUnderline;
        if (strikePass && position >= q.StrikeOutStart) style |= fsStrikeOut;
        const TSmoothGlyph& glyph = cache.Glyph(cache.SymbolSet(variants.With(style)), c);
        CopyCoverage(work.Coverage, bw, bh, glyph, penX, lineY);
        penX += glyph.Advance;
      }
      if (customUnderline) DrawCustomUnderline(canvas, block, TPoint{lineX, lineY + ascent}, lineWidth, color);
      consumed = position + (endedAtBreak ? 2 : 0);
    }

    // The canvas under the block, the text composed over it, and back.
    if (block.Vertical) {
      BitBlt(work.Screen.DC(), 0, 0, sw, sh, dc, x, y, SRCCOPY);
      RotateCopy(work.Background, work.Screen, bw, bh, block.Clockwise, false);
    } else {
      BitBlt(work.Background.DC(), 0, 0, bw, bh, dc, x, y, SRCCOPY);
    }
    Compose(work.Coverage, work.Background, bw, bh, color);
    if (block.Vertical) {
      RotateCopy(work.Background, work.Screen, bw, bh, block.Clockwise, true);
      BitBlt(dc, x, y, sw, sh, work.Screen.DC(), 0, 0, SRCCOPY);
    } else {
      BitBlt(dc, x, y, bw, bh, work.Background.DC(), 0, 0, SRCCOPY);
    }
  }

  TRect focus;
  if (!strikePass && flags.Contains(dcfFocusRect) && IntersectRect(focus, block.OnCanvas, q.Rect)) {
    const COLORREF oldText = SetTextColor(dc, ColorToRGBValue(clWindowFrame));
    const COLORREF oldBack = SetBkColor(dc, ColorToRGBValue(clBtnFace));
    DrawFocusRect(dc, Grown(focus, 1));
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
  }
}

}  // namespace smooth_text_detail
