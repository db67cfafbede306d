// The drawing routines of Rt_Util: hatching, text in a cell, path shortening and blending a bitmap
// with a colour.
#include <gtest/gtest.h>

#include "common/Rt_UtilDraw.h"
#include "platform/gui/testing/GuiTesting.h"

using namespace gui;

namespace {

// A white canvas to draw on, so that a pixel of another colour must come from the routine under
// test.
struct TTarget {
  TBitmap bitmap;
  TTarget(int w, int h) : bitmap(w, h, TPixelFormat::pf32bit) {
    bitmap.Canvas().Brush().SetColor(clWhite);
    bitmap.Canvas().FillRect(Rect(0, 0, w, h));
  }
  TColor At(int x, int y) { return bitmap.Canvas().Pixel(x, y); }
  // The smallest rectangle around all non-white pixels, with Right and Bottom exclusive: a single
  // pixel at (3,4) gives 3,4,4,5. The start values are reversed, so a blank 10 by 10 bitmap gives
  // Left 10 and Right -1, which callers can detect as Left not below Right.
  TRect Ink() {
    TRect r{bitmap.Width(), bitmap.Height(), -1, -1};
    for (int y = 0; y < bitmap.Height(); ++y)
      for (int x = 0; x < bitmap.Width(); ++x)
        if (At(x, y) != clWhite) r = Rect(std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x + 1), std::max(r.Bottom, y + 1));
    return r;
  }
};

}  // namespace

TEST(RtUtilDraw, DiagonalHatchInksDiagonalsEightApartAndNothingOutside) {
  TTarget t(40, 30);
  const TRect r = Rect(5, 4, 35, 24);
  DrawDiagonalHatch(t.bitmap.Canvas(), r, clRed);
  // The whole bitmap is scanned, not just the rectangle, so ink spilled outside it fails too.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool inside = r.Contains({x, y});
      // Rising lines through the bottom-left corner and every 8 pixels from it.
      const int k = (x - r.Left) - (r.Bottom - 1 - y);
      // k is constant along a rising line. The corner pixel (5,23) has k = 0 and (5,15) has k =
      // -8, so both are inked, while (6,23) has k = 1 and is not. Adding 8 brings negative
      // remainders into 0 to 7, as -3 becomes 5.
      const bool onLine = inside && ((k % 8) + 8) % 8 == 0;
      EXPECT_EQ(t.At(x, y) == clRed, onLine) << x << "," << y;
    }
  EXPECT_EQ(t.bitmap.Canvas().Pen().Color(), clBlack);  // the canvas as before
}

TEST(RtUtilDraw, TextInRectStaysInsideTheInsetRectangleAndIsCentredVertically) {
  // As the checks below show, 0 aligns left, 1 right and 2 centres.
  for (int alignment : {0, 1, 2}) {
    TTarget t(120, 30);
    const TRect r = Rect(10, 5, 110, 25);
    DrawTextInRect(t.bitmap.Canvas(), r, clBlack, alignment, "Hello");
    const TRect ink = t.Ink();
    // Stops when nothing was drawn, since the bounds checked below would then mean nothing.
    ASSERT_LT(ink.Left, ink.Right) << alignment;
    // The inset is 2 pixels on each side, so ink must lie between x = 12 and x = 108.
    EXPECT_GE(ink.Left, r.Left + 2);
    EXPECT_LE(ink.Right, r.Right - 2);
    const int text = t.bitmap.Canvas().TextHeight("Hello");
    const int top = r.Top + (r.Height() - text) / 2;  // the line box
    // Glyphs seldom fill the full line height, so the ink is only required to lie within the line
    // box.
    EXPECT_GE(ink.Top, top);
    EXPECT_LE(ink.Bottom, top + text);
    if (alignment == 0) {
      // Two pixels beyond the inset are allowed for the blank margin a glyph may carry at its
      // side.
      EXPECT_LE(ink.Left, r.Left + 4);
    } else if (alignment == 1) {
      EXPECT_GE(ink.Right, r.Right - 4);
    } else {
      EXPECT_LE(std::abs((ink.Left + ink.Right) / 2 - (r.Left + r.Right) / 2), 2);
    }
  }
}

TEST(RtUtilDraw, ShortenPathNarrowsStepByStep) {
  TTarget t(10, 10);
  TCanvas& c = t.bitmap.Canvas();
  // Each width gives the first step of the narrowing that fits into it.
  auto check = [&](const std::string& path, const std::vector<std::string>& steps) {
    for (const std::string& s : steps) {
      const int width = c.TextWidth(s);
      std::string expected = steps.back();
      // Steps are listed from longest form to shortest, and the first that fits wins. With
      // one-letter folders "..." can be as wide as the name it replaces or wider, so the answer
      // for the width of s may be an earlier step than s.
      for (const std::string& candidate : steps)
        if (c.TextWidth(candidate) <= width) {
          expected = candidate;
          break;
        }
      EXPECT_EQ(ShortenPathToWidth(path, c, width), expected) << s;
    }
    // No step fits into one pixel, yet the bare file name is still returned; the result can be
    // wider than asked.
    EXPECT_EQ(ShortenPathToWidth(path, c, 1), steps.back());
  };
  check("C:\\a\\b\\c\\file.txt", {"C:\\a\\b\\c\\file.txt", "C:\\...\\b\\c\\file.txt", "C:\\...\\c\\file.txt",
                                  "C:\\...\\file.txt", "...\\file.txt", "file.txt"});
  // With long folder names every step is narrower than the one before.
  const std::vector<std::string> longSteps = {"C:\\alpha\\beta\\gamma\\file.txt", "C:\\...\\beta\\gamma\\file.txt",
                                              "C:\\...\\gamma\\file.txt", "C:\\...\\file.txt", "...\\file.txt", "file.txt"};
  // A text exactly as wide as the limit counts as fitting.
  for (const std::string& s : longSteps) EXPECT_EQ(ShortenPathToWidth(longSteps[0], c, c.TextWidth(s)), s);
  // Without a separator there is nothing to cut, so the name comes back whole.
  EXPECT_EQ(ShortenPathToWidth("noseparator", c, 1), "noseparator");
  EXPECT_EQ(ShortenPathToWidth("C:\\file.txt", c, 1), "file.txt");  // never the relative "C:file.txt"
  EXPECT_EQ(ShortenPathToWidth("/home/ann/x/board.pcb", c, c.TextWidth(".../board.pcb")), ".../board.pcb");
}

TEST(RtUtilDraw, BlendBitmapKeepsTheFourthByteAndNeeds32Bits) {
  TBitmap b(2, 2, TPixelFormat::pf32bit);
  // Every pixel starts as black with 0x7F in the top byte, written row by row because ScanLine
  // gives the address of one row.
  for (int y = 0; y < 2; ++y) static_cast<uint32_t*>(b.ScanLine(y))[0] = static_cast<uint32_t*>(b.ScanLine(y))[1] = 0x7F000000u;
  BlendBitmapWithColor(b, clWhite, 0.5);
  // Half of 255 is 127.5, rounded up to 0x80 in each colour byte, while 0x7F stays. The last pixel
  // of the last row is read to show that the blend reaches the end.
  EXPECT_EQ(static_cast<uint32_t*>(b.ScanLine(1))[1], 0x7F808080u);
  TBitmap rgb(2, 2, TPixelFormat::pf24bit);
  EXPECT_THROW(BlendBitmapWithColor(rgb, clWhite, 0.5), EInvalidGraphicOperation);
}

TEST(RtUtilDraw, RoutinesLeaveTheLiveObjectCountAlone) {
  TTarget t(60, 30);
  TCanvas& c = t.bitmap.Canvas();
  // A first round lets the canvas create the objects it keeps, so they are not mistaken for leaks
  // in the second.
  DrawDiagonalHatch(c, Rect(0, 0, 60, 30), clRed);
  DrawTextInRect(c, Rect(0, 0, 60, 30), clBlue, 2, "x");
  c.Handle();  // the canvas keeps one pen, brush and font of its own
  c.Refresh();
  const int live = GetLiveGdiObjectCount();
  DrawDiagonalHatch(c, Rect(0, 0, 60, 30), clGreen);
  DrawTextInRect(c, Rect(0, 0, 60, 30), clBlue, 1, "y");
  ShortenPathToWidth("C:\\a\\b.txt", c, 5);
  // Brings the canvas to the same state as when the first count was taken, so the two counts are
  // comparable.
  c.Handle();
  c.Refresh();
  EXPECT_EQ(GetLiveGdiObjectCount(), live);
}
