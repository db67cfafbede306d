// Antialiased figures, the explicit print target of a window, the predefined check-box bitmap, the
// framework-style query and the visual-style element of the list box border.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Themes.h"
#include "platform/gui/testing/GuiTesting.h"

using namespace gui;

namespace {

struct TCanvasDC {
  TBitmap bitmap;
  HDC dc;
  TCanvasDC(int w, int h) : bitmap(w, h, TPixelFormat::pf32bit) {
    bitmap.Canvas().Brush().SetColor(clWhite);
    bitmap.Canvas().FillRect(Rect(0, 0, w, h));
    dc = bitmap.Canvas().Handle();
  }
  TColor At(int x, int y) { return static_cast<TColor>(GetPixel(dc, x, y)); }
};

}  // namespace

TEST(Figures, LinesCoverWholePixelsAndFiguresJoinOnlyWithinThemselves) {
  TCanvasDC c(30, 20);
  TFigure open;  // two sides of a frame, left open
  AddFigureLine(open, 2, 2, 27, 2);
  AddFigureLine(open, 27, 2, 27, 17);
  TFigure closed;  // a closed triangle's outline in a corner
  AddFigureLine(closed, 5, 10, 10, 10);
  AddFigureLine(closed, 10, 10, 10, 15);
  closed.Closed = true;
  TFigure degenerate;
  AddFigureArc(degenerate, 20, 10, 0, 0, 0, 90);  // an empty box adds nothing
  EXPECT_TRUE(StrokeFigures(c.dc, {open, closed, degenerate}, RGB(0, 0, 0), 255, 1));
  EXPECT_EQ(c.At(15, 2), clBlack);
  EXPECT_EQ(c.At(15, 1), clWhite);
  EXPECT_EQ(c.At(15, 3), clWhite);
  EXPECT_EQ(c.At(27, 10), clBlack);
  EXPECT_EQ(c.At(2, 10), clWhite);    // the open figure is not closed
  EXPECT_EQ(c.At(15, 17), clWhite);
  EXPECT_NE(c.At(7, 12), clWhite);    // the closing diagonal of the triangle
  EXPECT_EQ(c.At(15, 13), clWhite);   // no join between the figures
  EXPECT_FALSE(StrokeFigures(nullptr, {open}, 0, 255, 1));
}

TEST(Figures, ArcsRunClockwiseAndAlphaBlends) {
  TCanvasDC c(40, 40);
  TFigure arc;  // the quarter from the left point to the top point of a circle round (20, 20)
  AddFigureArc(arc, 4, 4, 32, 32, 180, 90);
  StrokeFigures(c.dc, {arc}, RGB(0, 0, 0), 255, 2);
  EXPECT_NE(c.At(4, 20), clWhite);
  EXPECT_NE(c.At(20, 4), clWhite);
  EXPECT_NE(c.At(9, 9), clWhite);
  EXPECT_EQ(c.At(31, 31), clWhite);  // the opposite quarter stays empty
  EXPECT_EQ(c.At(36, 20), clWhite);

  TCanvasDC half(10, 10);
  TFigure line;
  AddFigureLine(line, 0, 5, 9, 5);
  StrokeFigures(half.dc, {line}, RGB(0, 0, 0), 128, 1);
  EXPECT_NEAR(half.At(5, 5) & 0xFF, 127, 1);
}

TEST(WindowPrintTarget, GetWindowDCAnswersThePrintDCForThatWindowAlone) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 60, 40);
  auto* a = new TPanel(&form);
  a->SetParent(&form);
  auto* b = new TPanel(&form);
  b->SetParent(&form);
  TCanvasDC first(10, 10), second(10, 10);
  HWND ha = a->Handle(), hb = b->Handle();
  BeginWindowPrint(ha, first.dc);
  BeginWindowPrint(ha, second.dc);
  EXPECT_EQ(GetWindowDC(ha), second.dc);
  HDC other = GetWindowDC(hb);
  EXPECT_NE(other, first.dc);
  EXPECT_NE(other, second.dc);
  ReleaseDC(hb, other);
  EXPECT_EQ(ReleaseDC(ha, second.dc), 1);  // the print DC stays the caller's
  EndWindowPrint(ha);
  EXPECT_EQ(GetWindowDC(ha), first.dc);
  EndWindowPrint(ha);
  HDC own = GetWindowDC(ha);
  EXPECT_NE(own, first.dc);
  ReleaseDC(ha, own);
  EXPECT_EQ(first.At(1, 1), clWhite);  // both print DCs still work
  EXPECT_EQ(second.At(1, 1), clWhite);
}

TEST(SystemBitmaps, CheckBoxesAreFourByThreeCellsOfThirteen) {
  const int live = GetLiveGdiObjectCount();
  HBITMAP bitmap = LoadBitmap(nullptr, OBM_CHECKBOXES);
  ASSERT_NE(bitmap, nullptr);
  TBitmapData data;
  ASSERT_NE(GetObject(bitmap, data), 0);
  EXPECT_EQ(data.bmWidth, 52);
  EXPECT_EQ(data.bmHeight, 39);
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  GetBitmapBits32(bitmap, pixels, w, h);
  auto cell = [&](int column, int row) {
    std::vector<uint32_t> out;
    for (int y = 0; y < 13; ++y)
      for (int x = 0; x < 13; ++x) out.push_back(pixels[static_cast<std::size_t>((row * 13 + y) * w + column * 13 + x)] & 0xFFFFFF);
    return out;
  };
  EXPECT_NE(cell(0, 0), cell(1, 0));  // unchecked and checked
  EXPECT_NE(cell(0, 0), cell(2, 0));  // unchecked and pushed
  EXPECT_NE(cell(1, 0), cell(3, 0));  // checked and disabled
  EXPECT_NE(cell(0, 0), cell(0, 1));  // check box and radio button
  DeleteObject(bitmap);
  EXPECT_EQ(GetLiveGdiObjectCount(), live);
  EXPECT_EQ(LoadBitmap(nullptr, 1), nullptr);
  EXPECT_EQ(LoadBitmap(reinterpret_cast<HINSTANCE>(uintptr_t{1}), OBM_CHECKBOXES), nullptr);  // a module's own
}

TEST(Styles, NoFrameworkStyleIsActive) {
  EXPECT_FALSE(IsStyleActive());
  TCanvasDC c(10, 10);
  EXPECT_FALSE(DrawStyleElement(c.dc, TStyleElement::sePanel, Rect(0, 0, 10, 10)));
  EXPECT_EQ(c.At(5, 5), clWhite);
}

namespace {

// A canvas in a colour no element uses, so that every pixel drawn shows.
struct TStyleElementCanvas : TCanvasDC {
  static constexpr TColor kUntouched = 0x123456;
  TStyleElementCanvas() : TCanvasDC(40, 30) {
    bitmap.Canvas().Brush().SetColor(kUntouched);
    bitmap.Canvas().FillRect(Rect(0, 0, 40, 30));
  }
};

}  // namespace

TEST(VisualStyleElements, ListBoxBorderInEachStateOverAnyRectangle) {
  HTHEME theme = OpenThemeData(nullptr, "EDIT; ListBox");  // the first class the layer has
  ASSERT_NE(theme, nullptr);
  const int states[] = {LBPSHV_NORMAL, LBPSHV_FOCUSED, LBPSHV_DISABLED};
  std::vector<TColor> lines, fills;
  for (int state : states) {
    TStyleElementCanvas c;
    ASSERT_EQ(DrawThemeBackground(theme, c.dc, LBCP_BORDER_HVSCROLL, state, Rect(5, 4, 35, 26), nullptr), S_OK);
    const TColor line = c.At(5, 4), fill = c.At(20, 15);
    EXPECT_NE(line, fill) << state;
    // A one-pixel line on every side, corners included; the fill right up to it; nothing outside.
    for (TPoint p : {TPoint{20, 4}, TPoint{34, 4}, TPoint{34, 15}, TPoint{34, 25}, TPoint{20, 25}, TPoint{5, 25},
                     TPoint{5, 15}})
      EXPECT_EQ(c.At(p.X, p.Y), line) << state << " at " << p.X << "," << p.Y;
    for (TPoint p : {TPoint{6, 5}, TPoint{33, 5}, TPoint{33, 24}, TPoint{6, 24}, TPoint{20, 5}})
      EXPECT_EQ(c.At(p.X, p.Y), fill) << state << " at " << p.X << "," << p.Y;
    for (TPoint p : {TPoint{4, 4}, TPoint{35, 15}, TPoint{20, 3}, TPoint{20, 26}})
      EXPECT_EQ(c.At(p.X, p.Y), TStyleElementCanvas::kUntouched) << state << " at " << p.X << "," << p.Y;
    lines.push_back(line);
    fills.push_back(fill);
  }
  EXPECT_NE(lines[0], lines[1]);  // focus shows
  EXPECT_NE(lines[0], lines[2]);
  EXPECT_NE(fills[0], fills[2]);  // so does a disabled list's background

  // The clip rectangle limits the drawing; a two-pixel-wide rectangle is all border.
  TStyleElementCanvas clipped;
  const TRect clip = Rect(0, 0, 20, 30);
  EXPECT_EQ(DrawThemeBackground(theme, clipped.dc, LBCP_BORDER_HVSCROLL, LBPSHV_NORMAL, Rect(5, 4, 35, 26), &clip), S_OK);
  EXPECT_EQ(clipped.At(5, 4), lines[0]);
  EXPECT_EQ(clipped.At(34, 4), TStyleElementCanvas::kUntouched);
  EXPECT_EQ(DrawThemeBackground(theme, clipped.dc, LBCP_BORDER_HVSCROLL, LBPSHV_NORMAL, Rect(30, 4, 32, 8), nullptr), S_OK);
  EXPECT_EQ(clipped.At(31, 6), lines[0]);
  EXPECT_EQ(DrawThemeBackground(theme, clipped.dc, LBCP_BORDER_HVSCROLL, LBPSHV_NORMAL, Rect(30, 20, 30, 28), nullptr), S_OK);
  EXPECT_EQ(clipped.At(30, 22), TStyleElementCanvas::kUntouched);  // empty: nothing drawn
  EXPECT_EQ(CloseThemeData(theme), S_OK);
}

TEST(VisualStyleElements, WhatTheLayerHasNoImageForIsRefused) {
  EXPECT_EQ(OpenThemeData(nullptr, "BUTTON"), nullptr);
  EXPECT_EQ(OpenThemeData(nullptr, ""), nullptr);
  EXPECT_EQ(OpenThemeData(nullptr, "LISTBOXES;"), nullptr);
  HTHEME theme = OpenThemeData(nullptr, " listbox ");
  ASSERT_NE(theme, nullptr);
  TStyleElementCanvas c;
  struct TRefusedCase {
    int part, state;
  };
  for (TRefusedCase r : {TRefusedCase{LBCP_BORDER_HVSCROLL, LBPSHV_HOT}, TRefusedCase{LBCP_BORDER_HVSCROLL, 0},
                         TRefusedCase{LBCP_BORDER_HVSCROLL, 5}, TRefusedCase{1, LBPSHV_NORMAL}})
    EXPECT_EQ(DrawThemeBackground(theme, c.dc, r.part, r.state, Rect(0, 0, 40, 30), nullptr), E_INVALIDARG);
  EXPECT_EQ(c.At(0, 0), TStyleElementCanvas::kUntouched);
  EXPECT_EQ(c.At(20, 15), TStyleElementCanvas::kUntouched);
  EXPECT_EQ(CloseThemeData(theme), S_OK);
  EXPECT_EQ(DrawThemeBackground(nullptr, c.dc, LBCP_BORDER_HVSCROLL, LBPSHV_NORMAL, Rect(0, 0, 4, 4), nullptr), E_POINTER);
  EXPECT_EQ(CloseThemeData(nullptr), E_POINTER);
}

TEST(QuarterTurn, ACopyTurnedClockwiseReadsTopToBottomAndTheOtherWayBottomToTop) {
  // 3 x 2 with a distinct colour per pixel, drawn through the canvas.
  TBitmap source(3, 2, TPixelFormat::pf32bit);
  const TColor colours[2][3] = {{0x000001, 0x000002, 0x000003}, {0x000004, 0x000005, 0x000006}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) source.Canvas().SetPixel(x, y, colours[y][x]);
  const int live = GetLiveGdiObjectCount();
  for (const bool clockwise : {true, false}) {
    TBitmap turned;
    turned.SetHandle(CreateQuarterTurnBitmap(source.Handle(), clockwise));
    ASSERT_EQ(turned.Width(), 2);
    ASSERT_EQ(turned.Height(), 3);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        // Clockwise the top row becomes the right column, read downwards.
        const TPoint at = clockwise ? TPoint{1 - y, x} : TPoint{y, 2 - x};
        EXPECT_EQ(test::PixelAt(turned, at.X, at.Y), colours[y][x]) << clockwise << " " << x << "," << y;
      }
    // Drawn onto another canvas it shows the same.
    TBitmap target(2, 3, TPixelFormat::pf32bit);
    target.Canvas().Draw(0, 0, &turned);
    EXPECT_EQ(target.Canvas().Pixel(1, 0), clockwise ? colours[0][0] : colours[1][2]) << clockwise;
  }
  EXPECT_EQ(GetLiveGdiObjectCount(), live);
  EXPECT_EQ(CreateQuarterTurnBitmap(nullptr, true), nullptr);
}
