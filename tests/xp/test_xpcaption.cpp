// Caption drawing and measuring on both paths, and the glyph and caption placement of buttons.
#include <gtest/gtest.h>

#include "platform/gui/testing/GuiTesting.h"
#include "tests/support/PixelInk.h"
#include "xp/XPCaption.h"
#include "xp/XPSmoothText.h"

using namespace gui;

namespace {

// Renders captions into small 32-bit bitmaps and judges them by their pixels: where the ink lies,
// whether two renderings agree, and what state the device context is left in. The measuring and
// button layout tests compare computed sizes and positions instead. A TTarget owns both the bitmap
// and the font, and its fill colour is what a test later passes to Ink as the background. Drawings
// accumulate on a target, so a test takes a new one for each independent rendering. Looping over
// kPaths holds the plain and the smooth path to the same expectations.
struct TTarget {
  TBitmap bitmap;
  TFont font;
  // A negative height asks GDI for the character height without internal leading, so -16 means 16
  // pixels. The fill has to come before any Draw, because it paints over the whole bitmap.
  explicit TTarget(int w, int h, TColor fill = clWhite, int fontHeight = -16) : bitmap(w, h, TPixelFormat::pf32bit) {
    Canvas().Brush().SetColor(fill);
    Canvas().FillRect(Rect(0, 0, w, h));
    font.SetName("DejaVu Sans");
    font.SetHeight(fontHeight);
    font.SetColor(clBlack);
  }
  TCanvas& Canvas() { return bitmap.Canvas(); }
  // GetPixel returns a colour without alpha, so comparisons made through this see only red, green
  // and blue.
  TColor At(int x, int y) { return static_cast<TColor>(GetPixel(Canvas().Handle(), x, y)); }
  // Does not clear the bitmap first, so two calls layer their text in call order.
  void Draw(const TRect& r, std::string_view text, TXPDrawCaptionFlags flags, TColor color = clDefault,
            TAlignment alignment = TAlignment::taLeftJustify, TTextLayout layout = TTextLayout::tlTop) {
    DrawControlText(Canvas(), r, text, font, color, alignment, layout, flags, TEllipsisPosition::epNone, 100);
  }
  TRect Ink(TColor background) { return InkBounds(bitmap, background); }
};

// The base flag set of each path. Tests add further flags with +, which yields a new set and
// leaves these unchanged.
const TXPDrawCaptionFlags kPaths[] = {{}, {dcfSmoothText}};

}  // namespace

TEST(CaptionDrawing, FlagsFormASet) {
  TXPDrawCaptionFlags f{dcfMultiline, dcfCustomUnderline};
  EXPECT_TRUE(f.Contains(dcfMultiline));
  EXPECT_TRUE(f.Contains(dcfCustomUnderline));
  EXPECT_FALSE(f.Contains(dcfFocusRect));
  // Evaluated left to right: {Multiline, CustomUnderline} loses Multiline, then gains NoPrefix.
  // The expected set lists its flags in another order, which must not matter.
  EXPECT_EQ((f - dcfMultiline + dcfNoPrefix), (TXPDrawCaptionFlags{dcfNoPrefix, dcfCustomUnderline}));
}

// Compares one sunken call with the same look composed from two plain calls, on four targets that
// differ only in what is drawn.
TEST(CaptionDrawing, SunkenDisabledPutsTheHighlightOneDownAndRightUnderTheShadow) {
  const TColor back = RGBColor(40, 90, 160);
  const TRect r = Rect(4, 4, 90, 60);
  TRect moved = r;
  moved.Offset(1, 1);
  for (TXPDrawCaptionFlags path : kPaths) {
    // Large bold letters give thick strokes, so enough of the highlight stays visible beside the
    // shadow to be counted below.
    TTarget sunken(100, 70, back, -40), shadowOnly(100, 70, back, -40), highlightOnly(100, 70, back, -40),
        both(100, 70, back, -40);
    for (TTarget* t : {&sunken, &shadowOnly, &highlightOnly, &both}) t->font.SetStyle(fsBold);
    // Red is passed on purpose: the composed target contains none, so pixel equality also proves
    // that the sunken look ignores the caller's colour.
    sunken.Draw(r, "IL", path + dcfSunkenDisabled, clRed);
    shadowOnly.Draw(r, "IL", path, clBtnShadow);
    highlightOnly.Draw(moved, "IL", path, clBtnHighlight);
    // Highlight first, shadow second: where the two overlap, the later call wins, and the sunken
    // drawing has to show the same.
    both.Draw(moved, "IL", path, clBtnHighlight);
    both.Draw(r, "IL", path, clBtnShadow);
    // The highlight is the text one pixel down and right, and the shadow is drawn over it.
    TRect ink = shadowOnly.Ink(back);
    ASSERT_FALSE(ink.IsEmpty());
    ink.Offset(1, 1);
    EXPECT_EQ(highlightOnly.Ink(back), ink) << path.Bits();
    int highlightShows = 0;
    for (int y = 0; y < 70; ++y)
      for (int x = 0; x < 100; ++x) {
        ASSERT_EQ(sunken.At(x, y), both.At(x, y)) << path.Bits() << " " << x << "," << y;
        // Counts the pixels that the highlight adds to the shadow alone. Without this, a highlight
        // missing from both compared targets would go unnoticed.
        highlightShows += sunken.At(x, y) != shadowOnly.At(x, y);
      }
    EXPECT_GT(highlightShows, 40) << path.Bits();
  }
}

TEST(CaptionDrawing, AlignmentAndLayoutPlaceTheTextOnBothPaths) {
  const struct {
    TAlignment alignment;
    TTextLayout layout;
    int column, row;  // the third of the rectangle that holds the ink's centre
  } cases[] = {
      {TAlignment::taLeftJustify, TTextLayout::tlTop, 0, 0},
      {TAlignment::taCenter, TTextLayout::tlCenter, 1, 1},
      {TAlignment::taRightJustify, TTextLayout::tlBottom, 2, 2},
  };
  for (TXPDrawCaptionFlags path : kPaths)
    for (const auto& c : cases) {
      TTarget t(150, 90);
      t.Draw(Rect(0, 0, 150, 90), "Wxy", path, clBlack, c.alignment, c.layout);
      const TRect ink = t.Ink(clWhite);
      ASSERT_FALSE(ink.IsEmpty());
      // The thirds are 50 pixels wide and 30 high, so integer division gives the index: an ink
      // centre at x = 75 yields 75 / 50 = 1, the middle column.
      EXPECT_EQ((ink.Left + ink.Right) / 2 / 50, c.column) << path.Bits();
      EXPECT_EQ((ink.Top + ink.Bottom) / 2 / 30, c.row) << path.Bits();
    }
}

TEST(CaptionDrawing, VerticalTextStandsInTheRectangleOnBothPaths) {
  for (TXPDrawCaptionFlags path : kPaths)
    for (bool clockwise : {false, true}) {
      TTarget t(60, 160);
      const TRect r = Rect(10, 10, 50, 150);
      TXPDrawCaptionFlags flags = path + dcfVertical;
      // The clockwise flag is added to dcfVertical and does not replace it.
      if (clockwise) flags.Include(dcfVertClockwise);
      t.Draw(r, "Vertical", flags, clBlack);
      const TRect ink = t.Ink(clWhite);
      // Upright text would be wider than high, so this ratio shows that the line was really
      // turned.
      EXPECT_GT(ink.Height(), 2 * ink.Width()) << path.Bits() << clockwise;
      // One pixel of tolerance on each side allows for glyph edges that reach slightly past the
      // rectangle.
      EXPECT_GE(ink.Left, r.Left - 1);
      EXPECT_LE(ink.Right, r.Right + 1);
      EXPECT_GE(ink.Top, r.Top - 1);
      EXPECT_LE(ink.Bottom, r.Bottom + 1);
      // Left alignment starts the line at the bottom counter-clockwise, at the top clockwise.
      if (clockwise) {
        EXPECT_LT(ink.Top, r.Top + 10) << path.Bits();
      } else {
        EXPECT_GT(ink.Bottom, r.Bottom - 10) << path.Bits();
      }
    }
}

TEST(CaptionDrawing, TheDeviceContextIsLeftAsFound) {
  const TXPDrawCaptionFlags cases[] = {
      {},
      {dcfVertical, dcfFocusRect},
      {dcfVertical, dcfVertClockwise, dcfSunkenDisabled},
      {dcfSmoothText, dcfFocusRect},
      {dcfSmoothText, dcfVertical, dcfMultiline},
      {dcfSmoothText, dcfSunkenDisabled, dcfNoClipping},
  };
  for (TXPDrawCaptionFlags flags : cases) {
    TTarget t(80, 80);
    HDC dc = t.Canvas().Handle();
    // Sets a clip region and colours that differ from a new context's defaults, so drawing code
    // that resets to defaults instead of restoring is caught.
    IntersectClipRect(dc, 2, 2, 70, 70);
    SetTextColor(dc, RGB(1, 2, 3));
    SetBkColor(dc, RGB(4, 5, 6));
    SetBkMode(dc, OPAQUE);
    HGDIOBJ font = GetCurrentObject(dc, OBJ_FONT);
    t.Draw(Rect(5, 5, 60, 60), "Ab&c", flags, clBlue);
    HRGN clip = CreateRectRgn(0, 0, 0, 0), expected = CreateRectRgn(2, 2, 70, 70);
    // GetClipRgn copies into an existing region and returns 1 only if the context has a clip
    // region. With 0 the comparison below would mean nothing, hence the ASSERT.
    ASSERT_EQ(GetClipRgn(dc, clip), 1) << flags.Bits();
    EXPECT_TRUE(EqualRgn(clip, expected)) << flags.Bits();
    DeleteObject(clip);
    DeleteObject(expected);
    // World transforms need the advanced graphics mode, so turned text must put back both the mode
    // and the identity matrix.
    EXPECT_EQ(GetGraphicsMode(dc), GM_COMPATIBLE) << flags.Bits();
    TXForm xf;
    GetWorldTransform(dc, xf);
    EXPECT_EQ(xf.eM11, 1.0f);
    EXPECT_EQ(xf.eM12, 0.0f);
    EXPECT_EQ(xf.eDx, 0.0f);
    EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3)) << flags.Bits();
    EXPECT_EQ(GetBkColor(dc), RGB(4, 5, 6)) << flags.Bits();
    EXPECT_EQ(GetBkMode(dc), OPAQUE) << flags.Bits();
    // The selected font is held to this only on the plain path.
    if (!flags.Contains(dcfSmoothText)) {
      EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font) << flags.Bits();
    }
  }
}

TEST(CaptionMeasure, BothPathsMeasureWhatTheyDraw) {
  TTarget t(10, 10);
  const TRect r = Rect(0, 0, 300, 100);
  // The GDI path measures as the system's text drawing does.
  SelectObject(t.Canvas().Handle(), t.font.Handle());
  // DT_CALCRECT writes the measured size into the rectangle it is given, so it works on a copy and
  // r stays usable.
  TRect calc = r;
  DrawText(t.Canvas().Handle(), "&Save as", calc, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(MeasureControlText(t.Canvas(), r, "&Save as", t.font, {}, TEllipsisPosition::epNone, 100),
            (TSize{calc.Width(), calc.Height()}));
  // The smooth path strips the access-key ampersand unless told not to.
  const TSize plain = MeasureControlText(t.Canvas(), r, "Save as", t.font, {dcfSmoothText}, TEllipsisPosition::epNone, 100);
  EXPECT_EQ(MeasureControlText(t.Canvas(), r, "&Save as", t.font, {dcfSmoothText}, TEllipsisPosition::epNone, 100), plain);
  // With dcfNoPrefix the ampersand counts as an ordinary character and widens the text.
  EXPECT_GT(MeasureControlText(t.Canvas(), r, "&Save as", t.font, {dcfSmoothText, dcfNoPrefix}, TEllipsisPosition::epNone, 100).cx,
            plain.cx);
  EXPECT_EQ(plain.cx, TSmoothTextRenderer::SmoothTextWidth(t.Canvas(), "Save as"));
  // Vertical text exchanges width and height.
  for (TXPDrawCaptionFlags path : kPaths) {
    const TSize h = MeasureControlText(t.Canvas(), r, "Save as", t.font, path, TEllipsisPosition::epNone, 100);
    const TSize v = MeasureControlText(t.Canvas(), r, "Save as", t.font, path + dcfVertical, TEllipsisPosition::epNone, 100);
    EXPECT_EQ(v, (TSize{h.cy, h.cx})) << path.Bits();
  }
}

// Checks all four layouts on both paths. The client area leaves room in both directions, and the
// glyph is not square, so exchanged width and height would show.
TEST(ButtonGlyphLayout, MarginAndSpacingMinusOneSpreadGlyphAndCaptionWithEqualGaps) {
  const TRect client = Rect(0, 0, 130, 100);
  const TSize glyph{16, 20};
  const TPoint offset{3, 5};
  const TButtonLayout layouts[] = {TButtonLayout::blGlyphLeft, TButtonLayout::blGlyphRight, TButtonLayout::blGlyphTop,
                                   TButtonLayout::blGlyphBottom};
  for (TXPDrawCaptionFlags path : kPaths)
    for (TButtonLayout layout : layouts) {
      TTarget t(10, 10);
      const TButtonGlyphLayout l = CalcButtonGlyphLayout(t.Canvas(), client, t.font, path, "Caption", glyph, -1, -1, layout, offset);
      // The offset is contained in both results, so it is taken off again to compare in client
      // coordinates.
      TRect g = Bounds(l.GlyphPos.X - offset.X, l.GlyphPos.Y - offset.Y, glyph.cx, glyph.cy);
      TRect c = l.CaptionRect;
      c.Offset(-offset.X, -offset.Y);
      ASSERT_GT(c.Width(), 0);
      // The gaps along the layout's direction: before the first item, between them, after the last.
      int gaps[3];
      // gaps[0] is the one on the glyph's outer side, so right and bottom layouts are read from
      // the far edge and one set of expectations fits all four.
      switch (layout) {
        case TButtonLayout::blGlyphLeft: gaps[0] = g.Left, gaps[1] = c.Left - g.Right, gaps[2] = client.Right - c.Right; break;
        case TButtonLayout::blGlyphRight: gaps[0] = client.Right - g.Right, gaps[1] = g.Left - c.Right, gaps[2] = c.Left; break;
        case TButtonLayout::blGlyphTop: gaps[0] = g.Top, gaps[1] = c.Top - g.Bottom, gaps[2] = client.Bottom - c.Bottom; break;
        case TButtonLayout::blGlyphBottom: gaps[0] = client.Bottom - g.Bottom, gaps[1] = g.Top - c.Bottom, gaps[2] = c.Top; break;
      }
      const int n = static_cast<int>(layout);
      EXPECT_GT(gaps[0], 0) << n;
      EXPECT_EQ(gaps[0], gaps[1]) << n << " " << path.Bits();
      // For a caption 50 wide beside the glyph, 130 - 16 - 50 = 64 is left: gaps of 21, 21 and 22,
      // the last taking the remainder of 0 to 2.
      EXPECT_GE(gaps[2] - gaps[0], 0) << n;  // the rest of the division by three
      EXPECT_LE(gaps[2] - gaps[0], 2) << n;
      // Across the direction both are centred.
      if (layout == TButtonLayout::blGlyphLeft || layout == TButtonLayout::blGlyphRight) {
        EXPECT_EQ(g.Top, (client.Height() - glyph.cy + 1) / 2) << n;
        EXPECT_EQ(c.Top, (client.Height() - c.Height()) / 2) << n;
      } else {
        EXPECT_EQ(g.Left, (client.Width() - glyph.cx + 1) / 2) << n;
        EXPECT_EQ(c.Left, (client.Width() - c.Width()) / 2) << n;
      }
    }
}

TEST(ButtonGlyphLayout, AGivenMarginOrSpacingFixesThatGap) {
  TTarget t(10, 10);
  const TRect client = Rect(0, 0, 130, 40);
  const TSize glyph{16, 16};
  // Margin 4, spacing spread over the rest.
  TButtonGlyphLayout l = CalcButtonGlyphLayout(t.Canvas(), client, t.font, {}, "Caption", glyph, 4, -1,
                                               TButtonLayout::blGlyphLeft, {});
  const int caption = l.CaptionRect.Width();
  EXPECT_EQ(l.GlyphPos.X, 4);
  // With a caption 50 wide, 130 - 4 - 16 - 50 = 60 remains, so 30 goes between glyph and caption
  // and 30 after it.
  EXPECT_EQ(l.CaptionRect.Left - (4 + glyph.cx), (130 - 4 - glyph.cx - caption) / 2);
  // Margin -1 with spacing 6 centres the pair.
  l = CalcButtonGlyphLayout(t.Canvas(), client, t.font, {}, "Caption", glyph, -1, 6, TButtonLayout::blGlyphLeft, {});
  // The + 1 rounds an odd remainder up. With a caption 51 wide, 57 is left, and the glyph starts
  // at 58 / 2 = 29.
  EXPECT_EQ(l.GlyphPos.X, (130 - glyph.cx - 6 - caption + 1) / 2);
  EXPECT_EQ(l.CaptionRect.Left, l.GlyphPos.X + glyph.cx + 6);
  // No caption: no spacing, the glyph alone centred.
  l = CalcButtonGlyphLayout(t.Canvas(), client, t.font, {}, "", glyph, -1, 6, TButtonLayout::blGlyphLeft, {});
  // Gives 115 / 2 = 57. Had the spacing of 6 still been counted, the glyph would sit at 54.
  EXPECT_EQ(l.GlyphPos.X, (130 - glyph.cx + 1) / 2);
  EXPECT_EQ(l.CaptionRect.Width(), 0);
}
