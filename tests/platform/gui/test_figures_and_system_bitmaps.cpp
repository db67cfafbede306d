// Antialiased figures, the explicit print target of a window, the predefined check-box bitmap and
// the framework-style query.
#include <gtest/gtest.h>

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
