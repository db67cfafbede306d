// Caption drawing and measuring on the system's text drawing or the smooth text renderer, and the
// glyph and caption placement of buttons.
#include "xp/XPCaption.h"

#include <algorithm>

#include "xp/XPSmoothText.h"
#include "xp/XPUtils.h"

using namespace gui;

namespace {

TRect Grown(const TRect& r, int by) { return Rect(r.Left - by, r.Top - by, r.Right + by, r.Bottom + by); }

// The system's text flags of the caption flags (alignment and layout are not among them).
UINT GdiTextFlags(TXPDrawCaptionFlags flags, TEllipsisPosition ellipsis, bool withNoClip) {
  UINT f = flags.Contains(dcfMultiline) ? DT_WORDBREAK : DT_SINGLELINE;
  switch (ellipsis) {
    case TEllipsisPosition::epPathEllipsis: f |= DT_PATH_ELLIPSIS; break;
    case TEllipsisPosition::epEndEllipsis: f |= DT_END_ELLIPSIS; break;
    case TEllipsisPosition::epWordEllipsis: f |= DT_WORD_ELLIPSIS; break;
    case TEllipsisPosition::epNone: break;
  }
  if (flags.Contains(dcfNoPrefix)) f |= DT_NOPREFIX;
  // DrawGdiText asks for DT_NOCLIP; MeasureControlText does not, as it only calculates a size.
  if (withNoClip && flags.Contains(dcfNoClipping)) f |= DT_NOCLIP;
  return f;
}

// The world transform that turns text laid out in `r` (the target rectangle with width and height
// exchanged, same top left) by 90 degrees into the target rectangle.
TXForm VerticalTransform(const TRect& r, bool clockwise) {
  // For a target at 10, 20 that is 30 wide and 100 high, r is 10, 20, 110, 50 and the offsets are
  // 60 and 10. The top left of r lands on 40, 20, the target's top right corner, and its bottom
  // right on 10, 120, the target's bottom left.
  if (clockwise) return TXForm{0, 1, -1, 0, static_cast<float>(r.Left + r.Bottom), static_cast<float>(r.Top - r.Left)};
  // With the same numbers, the top left of r lands on 10, 120, the target's bottom left corner, so
  // the text reads upwards.
  return TXForm{0, -1, 1, 0, static_cast<float>(r.Left - r.Top), static_cast<float>(r.Top + r.Right)};
}

// Two opposite corners are enough because a quarter turn keeps them opposite, but it changes which
// one is left or top; the minimum and maximum put the edges in order again. This holds for turns
// by multiples of 90 degrees only.
TRect MapRect(const TXForm& xf, const TRect& r) {
  auto mapX = [&](int x, int y) { return static_cast<int>(x * xf.eM11 + y * xf.eM21 + xf.eDx); };
  auto mapY = [&](int x, int y) { return static_cast<int>(x * xf.eM12 + y * xf.eM22 + xf.eDy); };
  const int x1 = mapX(r.Left, r.Top), y1 = mapY(r.Left, r.Top), x2 = mapX(r.Right, r.Bottom), y2 = mapY(r.Right, r.Bottom);
  return Rect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

void DrawGdiText(TCanvas& canvas, const TRect& rect, std::string_view text, TFont& font, TColor color,
                 TAlignment alignment, TTextLayout layout, TXPDrawCaptionFlags flags, TEllipsisPosition ellipsis) {
  HDC dc = canvas.Handle();
  // The font, colours and background mode set below are undone by the matching RestoreDC at the
  // end, so no path may return between the two.
  const int saved = SaveDC(dc);
  SelectObject(dc, font.Handle());
  HRGN clip = nullptr;
  const bool clipping = !flags.Contains(dcfNoClipping);
  // The extra pixel on each side leaves room for the focus rectangle, which can reach one pixel
  // beyond the target. The clip is set before the world transform, while the DC still uses the
  // coordinates of `rect`.
  if (clipping) BeginClipRect(dc, Grown(rect, 1), clip, false);
  SetBkMode(dc, TRANSPARENT);
  const bool vertical = flags.Contains(dcfVertical);
  const TRect r = vertical ? Bounds(rect.Left, rect.Top, rect.Height(), rect.Width()) : rect;
  const UINT format = GdiTextFlags(flags, ellipsis, true);
  TXForm xf;
  if (vertical) {
    xf = VerticalTransform(r, flags.Contains(dcfVertClockwise));
    // SetWorldTransform works only in the advanced graphics mode, so the mode is switched first.
    SetGraphicsMode(dc, GM_ADVANCED);
    SetWorldTransform(dc, xf);
  }

  TRect calc = r;
  // DT_CALCRECT draws nothing and only resizes `calc`. It starts as `r` because wrapped text needs
  // the available width.
  DrawText(dc, text, calc, format | DT_CALCRECT);
  TRect textRect = Bounds(r.Left, r.Top, calc.Width(), calc.Height());
  // Text wider than the rectangle makes dx negative: right-aligned text then sticks out on the
  // left, and centred text on both sides.
  const int dx = r.Width() - textRect.Width();
  if (alignment == TAlignment::taRightJustify) textRect.Offset(dx, 0);
  else if (alignment == TAlignment::taCenter) textRect.Offset(dx / 2, 0);
  int dy = 0;
  if (layout == TTextLayout::tlBottom) dy = r.Height() - textRect.Height();
  else if (layout == TTextLayout::tlCenter) dy = (r.Height() - textRect.Height()) / 2;
  // Text higher than the rectangle is not moved up, so its first line stays in view and the excess
  // is at the bottom.
  if (dy > 0) textRect.Offset(0, dy);

  // The rectangle already fits the text closely and sits in its place, so these flags matter for
  // the shorter lines of a wrapped text.
  const UINT align = alignment == TAlignment::taRightJustify ? DT_RIGHT
                     : alignment == TAlignment::taCenter     ? DT_CENTER
                                                             : DT_LEFT;
  // The shadow copy comes second so that it covers the highlight where the two overlap; `color`
  // plays no part here.
  if (flags.Contains(dcfSunkenDisabled)) {
    TRect shifted = textRect;
    shifted.Offset(1, 1);
    SetTextColor(dc, ColorToRGBValue(clBtnHighlight));
    DrawText(dc, text, shifted, format | align);
    TRect inPlace = textRect;
    SetTextColor(dc, ColorToRGBValue(clBtnShadow));
    DrawText(dc, text, inPlace, format | align);
  } else {
    TRect inPlace = textRect;
    SetTextColor(dc, ColorToRGBValue(color));
    DrawText(dc, text, inPlace, format | align);
  }
  if (vertical) {
    // The transform must be the identity again before the DC can go back to the compatible mode.
    // From here on coordinates are unrotated.
    ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
    SetGraphicsMode(dc, GM_COMPATIBLE);
  }

  TRect focus;
  // The focus rectangle is limited to the part of the text inside `r`, and is left out when there
  // is none. Both rectangles are still in layout coordinates, hence the mapping for vertical text.
  if (flags.Contains(dcfFocusRect) && !text.empty() && IntersectRect(focus, textRect, r)) {
    focus = Grown(focus, 1);
    if (vertical) focus = MapRect(xf, focus);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    DrawFocusRect(dc, focus);
  }
  if (clipping) EndClipRect(dc, clip);
  RestoreDC(dc, saved);
}

}  // namespace

void DrawControlText(TCanvas& canvas, const TRect& rect, std::string_view text, TFont& font, TColor color,
                     TAlignment alignment, TTextLayout layout, TXPDrawCaptionFlags flags, TEllipsisPosition ellipsis,
                     int lineSpacing) {
  // The default is resolved here so that both ways of drawing receive the font's colour.
  if (color == clDefault) color = font.Color();
  if (flags.Contains(dcfSmoothText))
    TSmoothTextRenderer::SmoothTextOut(canvas, rect, text, font, color, alignment, layout, flags, ellipsis, lineSpacing);
  else
    DrawGdiText(canvas, rect, text, font, color, alignment, layout, flags, ellipsis);
}

TSize MeasureControlText(TCanvas& canvas, const TRect& rect, std::string_view text, TFont& font,
                         TXPDrawCaptionFlags flags, TEllipsisPosition ellipsis, int lineSpacing) {
  canvas.Font().Assign(&font);
  TSize size;
  if (flags.Contains(dcfSmoothText)) {
    const std::string plain = flags.Contains(dcfNoPrefix) ? std::string(text) : StripAmpersands(text);
    // The vertical flags are taken out so that the exchange at the end is the only one; 60 by 13
    // is reported as 13 by 60.
    const TXPDrawCaptionFlags horizontal = flags - dcfVertical - dcfVertClockwise;
    size.cx = TSmoothTextRenderer::SmoothTextWidth(canvas, plain, rect, horizontal);
    size.cy = TSmoothTextRenderer::SmoothTextHeight(canvas, plain, rect, horizontal, lineSpacing);
  } else {
    TRect calc = rect;
    DrawText(canvas.Handle(), text, calc, GdiTextFlags(flags, ellipsis, false) | DT_CALCRECT);
    size = TSize{calc.Width(), calc.Height()};
  }
  if (flags.Contains(dcfVertical)) std::swap(size.cx, size.cy);
  return size;
}

TButtonGlyphLayout CalcButtonGlyphLayout(TCanvas& canvas, const TRect& client, TFont& font, TXPDrawCaptionFlags flags,
                                         std::string_view caption, TSize glyphSize, int margin, int spacing,
                                         TButtonLayout layout, TPoint offset) {
  const bool horizontal = layout == TButtonLayout::blGlyphLeft || layout == TButtonLayout::blGlyphRight;
  TRect available = client;
  const bool hasGlyph = glyphSize.cx > 0 && glyphSize.cy > 0;
  // `available` serves only to measure the caption, so the room for the glyph comes off the right
  // or bottom whichever side the glyph is on. A margin of -1 takes nothing off.
  if (horizontal) {
    if (hasGlyph) available.Right -= glyphSize.cx;
    if (margin > 0) available.Right -= margin;
  } else {
    if (hasGlyph) available.Bottom -= glyphSize.cy;
    if (margin > 0) available.Bottom -= margin;
  }
  TSize captionSize;
  if (!caption.empty())
    captionSize = MeasureControlText(canvas, available, caption, font, flags, TEllipsisPosition::epNone, 100);

  const int w = client.Width(), h = client.Height();
  TButtonGlyphLayout out;
  TPoint captionPos;
  if (horizontal) {
    // An odd remainder is rounded up for the glyph and down for the caption: in a height of 21, a
    // glyph 16 high starts at 3 and a caption 16 high at 2.
    out.GlyphPos.Y = (h - glyphSize.cy + 1) / 2;
    captionPos.Y = (h - captionSize.cy) / 2;
  } else {
    out.GlyphPos.X = (w - glyphSize.cx + 1) / 2;
    captionPos.X = (w - captionSize.cx) / 2;
  }
  // Without a caption or a glyph there is nothing to separate. This also replaces a spacing of -1,
  // so a lone item with margin -1 is centred and not placed at a third.
  if (captionSize.cx == 0 || glyphSize.cx == 0) spacing = 0;
  const int extent = horizontal ? w : h;
  const int glyph = horizontal ? glyphSize.cx : glyphSize.cy;
  const int text = horizontal ? captionSize.cx : captionSize.cy;
  // With an extent of 100, a glyph of 16 and a text of 40: margin and spacing both -1 give 44 / 3
  // = 14 for each; margin -1 with spacing 4 gives a margin of 41 / 2 = 20; margin 4 with spacing
  // -1 gives a spacing of 40 / 2 = 20.
  if (margin == -1) {
    if (spacing == -1) {
      margin = (extent - glyph - text) / 3;
      spacing = margin;
    } else {
      margin = (extent - glyph - spacing - text + 1) / 2;
    }
  } else if (spacing == -1) {
    spacing = (extent - margin - glyph - text) / 2;
  }
  // Along the layout's direction: the glyph first (left, top) or last (right, bottom).
  const bool glyphFirst = layout == TButtonLayout::blGlyphLeft || layout == TButtonLayout::blGlyphTop;
  // When the glyph is last, the margin counts from the far edge: extent 100, margin 20, glyph 16,
  // spacing 4 and text 40 put the glyph at 64 and the caption at 20.
  const int glyphAt = glyphFirst ? margin : extent - margin - glyph;
  const int captionAt = glyphFirst ? glyphAt + glyph + spacing : glyphAt - spacing - text;
  if (horizontal) {
    out.GlyphPos.X = glyphAt;
    captionPos.X = captionAt;
  } else {
    out.GlyphPos.Y = glyphAt;
    captionPos.Y = captionAt;
  }
  // Up to here positions count from 0, 0. The client rectangle gave only its width and height, so
  // its Left and Top are not included and only `offset` moves the results.
  out.GlyphPos.X += offset.X;
  out.GlyphPos.Y += offset.Y;
  out.CaptionRect = Bounds(captionPos.X + offset.X, captionPos.Y + offset.Y, captionSize.cx, captionSize.cy);
  return out;
}
