// The transparent window: the picture converted with the per-pixel opacity and the key colour,
// shown as a layered window at once or when the window is made, moved without repainting, and the
// do-nothing stand-in when the layer has no layered update.
#include <gtest/gtest.h>

#include <memory>

#include "platform/gui/testing/GuiTesting.h"
#include "xp/controls/TransparentWindow.h"

using namespace gui;

namespace {

// Left half white, right half red ($0000FF); opacity 200 everywhere.
class TTestWindow : public TTransparentWindow {
 public:
  using TTransparentWindow::TTransparentWindow;
  bool KeyTransparent = true;
  int Paints = 0;

 protected:
  void PaintContent() override {
    ++Paints;
    Bitmap().SetSize(40, 20);
    TCanvas& c = Bitmap().Canvas();
    c.Brush().SetColor(clWhite);
    c.FillRect(Rect(0, 0, 20, 20));
    c.Brush().SetColor(clRed);
    c.FillRect(Rect(20, 0, 40, 20));
  }
  int GetPixelAlpha(int, int) override { return 200; }
  bool UsesTransparentColor() override { return KeyTransparent; }
};

// Red over black at opacity 200: 255 * 200 / 255 = 200.
constexpr TColor kRedAt200 = 200;

struct TTransparentWindowTest : ::testing::Test {
  std::unique_ptr<TTestWindow> Window = std::make_unique<TTestWindow>(nullptr);
  TForm Backdrop{nullptr};

  void SetUp() override {
    Backdrop.SetBorderStyle(TFormBorderStyle::bsNone);
    Backdrop.SetColor(clBlack);
    Backdrop.SetBounds(0, 0, 400, 300);
    Backdrop.Show();
    test::PumpPending();
  }
  TColor ScreenAt(int x, int y) {
    std::unique_ptr<TBitmap> screen = test::ComposeScreen(Rect(0, 0, 400, 300));
    return test::PixelAt(*screen, x, y) & 0xFFFFFF;
  }
};

TEST_F(TTransparentWindowTest, TheKeyColourIsFullyTransparentAndTheRestAtThePixelOpacity) {
  Window->SetBounds(100, 100, 40, 20);
  Window->Setup();
  Window->HandleNeeded();  // made after Setup: layered at once
  ShowWindow(Window->Handle(), SW_SHOWNOACTIVATE);
  test::PumpPending();
  EXPECT_NE(GetWindowLong(Window->Handle(), GWL_EXSTYLE) & WS_EX_LAYERED, 0);
  EXPECT_NE(GetWindowLong(Window->Handle(), GWL_EXSTYLE) & WS_EX_TRANSPARENT, 0);
  EXPECT_EQ(ScreenAt(105, 105), 0u);          // white: the black backdrop shows
  EXPECT_EQ(ScreenAt(130, 105), kRedAt200);  // red at about 78 %
  const uint32_t* row = static_cast<const uint32_t*>(Window->Bitmap().ScanLine(0));
  EXPECT_EQ(row[0], 0u);
  EXPECT_EQ(row[30], 0xC8C80000u);  // alpha 200, red 200 (premultiplied)
}

TEST_F(TTransparentWindowTest, WithoutTheKeyWhiteKeepsItsColourAtThePixelOpacity) {
  Window->KeyTransparent = false;
  Window->SetBounds(100, 100, 40, 20);
  Window->Setup();
  Window->HandleNeeded();
  ShowWindow(Window->Handle(), SW_SHOWNOACTIVATE);
  test::PumpPending();
  EXPECT_EQ(ScreenAt(105, 105), 0xC8C8C8u);
}

TEST_F(TTransparentWindowTest, MoveToMovesWithoutPaintingAgain) {
  Window->SetBounds(100, 100, 40, 20);
  Window->MoveTo(150, 120);  // no window yet: only the place is kept
  EXPECT_EQ(Window->Left(), 150);
  Window->Setup();
  Window->HandleNeeded();
  ShowWindow(Window->Handle(), SW_SHOWNOACTIVATE);
  test::PumpPending();
  EXPECT_EQ(ScreenAt(180, 125), kRedAt200);
  Window->MoveTo(200, 200);
  test::PumpPending();
  EXPECT_EQ(Window->Paints, 1);
  EXPECT_EQ(ScreenAt(230, 205), kRedAt200);
  EXPECT_EQ(ScreenAt(180, 125), 0u);
}

TEST_F(TTransparentWindowTest, WithoutTheLayeredUpdateTheCallsSucceedAndShowNothing) {
  SetSystemProcAbsent("UpdateLayeredWindow", true);
  BindLayeredWindowFunctions();
  Window->SetBounds(100, 100, 40, 20);
  EXPECT_NO_THROW(Window->Setup());
  Window->HandleNeeded();
  ShowWindow(Window->Handle(), SW_SHOWNOACTIVATE);
  EXPECT_NO_THROW(Window->MoveTo(120, 100));
  test::PumpPending();
  EXPECT_EQ(ScreenAt(140, 105), 0u);
  SetSystemProcAbsent("UpdateLayeredWindow", false);
  BindLayeredWindowFunctions();
}

}  // namespace
