// The draw grid (rows, the current row, keys, the wheel, the scroll bar in its non-client area)
// and the sliding window animation.
#include <gtest/gtest.h>

#include "platform/gui/Grids.h"
#include "platform/gui/WindowAnimation.h"
#include "platform/gui/testing/GuiTesting.h"

using namespace gui;

namespace {

struct TDrawGridForm : ::testing::Test {
  test::TFakeClock clock;
  TForm form{nullptr};
  TDrawGrid* grid = nullptr;
  int clicks = 0;
  TDrawGridForm() {
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetBounds(0, 0, 300, 300);
    grid = new TDrawGrid(&form);
    grid->SetParent(&form);
    grid->SetBounds(10, 10, 200, 104);  // 100 inside the edge: six rows of 16 + 1
    grid->SetColCount(2);
    grid->SetRowCount(50);
    grid->SetDefaultRowHeight(16);
    grid->Options |= goRowSelect;
    grid->OnClick = [this](::TObject*) { ++clicks; };
    form.Show();
    test::PumpPending();
    grid->SetFocus();
    test::PumpPending();
  }
  void Key(int vk) {
    test::KeyClick(grid->Handle(), vk);
    test::PumpPending();
  }
};

TEST_F(TDrawGridForm, KeysMoveTheRowAndScrollItIntoView) {
  EXPECT_EQ(grid->VisibleRowCount(), 5);
  EXPECT_TRUE(grid->ScrollBarShown());
  EXPECT_EQ(grid->ClientWidth(), 200 - 4 - GetSystemMetrics(SM_CXVSCROLL));
  const struct {
    int vk, row, top;
  } steps[] = {{VK_DOWN, 1, 0}, {VK_NEXT, 6, 2}, {VK_END, 49, 45}, {VK_UP, 48, 45}, {VK_HOME, 0, 0}, {VK_UP, 0, 0}};
  for (const auto& s : steps) {
    Key(s.vk);
    EXPECT_EQ(grid->Row(), s.row) << s.vk;
    EXPECT_EQ(grid->TopRow(), s.top) << s.vk;
  }
  EXPECT_EQ(clicks, 5);  // the last Up moved nothing
}

TEST_F(TDrawGridForm, ClicksWheelAndScrollBar) {
  const TRect cell = grid->CellRect(1, 2);
  test::MouseClick(grid->Handle(), {cell.Left + 3, cell.Top + 3});
  test::PumpPending();
  EXPECT_EQ(grid->Row(), 2);
  EXPECT_EQ(clicks, 1);
  test::MouseWheel(grid->Handle(), {20, 20}, -WHEEL_DELTA);
  test::PumpPending();
  EXPECT_EQ(grid->TopRow(), 3);
  EXPECT_EQ(grid->Row(), 2);  // the wheel scrolls, the row stays

  // The scroll bar's down arrow and the track below the thumb.
  const int bar = grid->ClientWidth() + 3;
  test::MouseClick(grid->Handle(), {bar, grid->ClientHeight() - 3});
  test::PumpPending();
  EXPECT_EQ(grid->TopRow(), 4);
  clock.Advance(1000);
  test::MouseClick(grid->Handle(), {bar, grid->ClientHeight() - 30});
  test::PumpPending();
  EXPECT_EQ(grid->TopRow(), 9);
  grid->SetTopRow(1000);
  EXPECT_EQ(grid->TopRow(), 45);
  EXPECT_EQ(grid->CellRect(0, 2), TRect());  // above the shown rows
}

TEST_F(TDrawGridForm, CellsAreDrawnByTheOwner) {
  grid->OnDrawCell = [this](::TObject*, int col, int row, const TRect& r, TGridDrawState state) {
    grid->Canvas().Brush().SetColor((state & gdSelected) ? clRed : (col == 0 ? clBlue : TColor(row)));
    grid->Canvas().FillRect(r);
  };
  grid->SetRow(1);
  grid->Invalidate();
  auto image = test::GetWindowImage(grid->Handle());
  // The window image starts at the client edge of two pixels.
  EXPECT_EQ(test::PixelAt(*image, 2 + 5, 2 + 5), clBlue);
  EXPECT_EQ(test::PixelAt(*image, 2 + 5, 2 + 17 + 5), clRed);
  EXPECT_EQ(test::PixelAt(*image, 2 + 64 + 1 + 5, 2 + 2 * 17 + 5), 2);
}

TEST(TWindowAnimation, SlidesOverItsTimeAndEndsInTheAskedState) {
  test::TFakeClock clock;
  TForm form(nullptr);
  form.SetBorderStyle(TFormBorderStyle::bsNone);
  form.SetBounds(0, 0, 200, 200);
  auto* child = new TCustomControl(&form);
  child->SetParent(&form);
  child->SetBounds(10, 10, 100, 80);
  form.Show();
  test::PumpPending();
  HWND h = child->Handle();
  EXPECT_FALSE(AnimateWindow(h, 100, AW_HIDE | AW_VER_NEGATIVE));  // no slide
  EXPECT_FALSE(AnimateWindow(h, 100, AW_SLIDE | AW_HIDE));         // no direction
  EXPECT_FALSE(AnimateWindow(form.Handle(), 100, AW_SLIDE | AW_HIDE | AW_VER_NEGATIVE));  // not a child
  EXPECT_FALSE(AnimateWindow(h, 100, AW_SLIDE | AW_VER_POSITIVE));  // already shown
  const uint64_t start = clock.NowMs();
  EXPECT_TRUE(AnimateWindow(h, 100, AW_SLIDE | AW_HIDE | AW_VER_NEGATIVE));
  EXPECT_EQ(clock.NowMs() - start, 100u);
  EXPECT_FALSE(IsWindowVisible(h));
  EXPECT_TRUE(AnimateWindow(h, 50, AW_SLIDE | AW_HOR_POSITIVE));
  EXPECT_EQ(clock.NowMs() - start, 150u);
  EXPECT_TRUE(IsWindowVisible(h));
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(h, rgn), ERROR_REGION);  // no region of its own, none left behind
  DeleteObject(rgn);
}

}  // namespace
