// The application's hints on the layer's fake clock: the pause, the hide pause, the short pause
// from one control to the next, cancelling by a press; the hint window is never activated.
#include <gtest/gtest.h>

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Hints.h"
#include "platform/gui/testing/GuiTesting.h"

using namespace gui;

namespace {

bool HintShowing() {
  THintWindow* w = ApplicationHints().HintWindow();
  return w && w->IsHintShowing() && IsWindowVisible(w->Handle());
}

struct THintFixture : ::testing::Test {
  TForm form{nullptr};
  TPanel* left = new TPanel(&form);
  TPanel* right = new TPanel(&form);
  TPanel* silent = new TPanel(&form);
  void SetUp() override {
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetBounds(100, 100, 400, 200);
    int x = 10;
    for (TPanel* p : {left, right, silent}) {
      p->SetParent(&form);
      p->SetBounds(x, 10, 100, 50);
      x += 120;
    }
    left->Hint = "Left hint|The longer text for the status bar";
    left->ShowHint = true;
    right->Hint = "Right hint";
    right->ShowHint = true;
    silent->Hint = "Never shown";  // ShowHint off
    form.Show();
  }
  void TearDown() override { ApplicationHints().CancelHint(); }
};

}  // namespace

TEST_F(THintFixture, ShowsAfterThePauseAndHidesAfterTheHidePause) {
  test::TFakeClock clock;
  TCustomForm* active = Screen->ActiveForm();
  test::MouseMove(left->Handle(), {20, 20});
  test::PumpPending();
  clock.Advance(499);
  EXPECT_FALSE(HintShowing());
  clock.Advance(1);
  ASSERT_TRUE(HintShowing());
  const HWND hint = ApplicationHints().HintWindow()->Handle();
  EXPECT_EQ(GetWindowTextString(hint), "Left hint");
  EXPECT_TRUE(GetWindowLong(hint, GWL_EXSTYLE) & WS_EX_NOACTIVATE);
  EXPECT_EQ(Screen->ActiveForm(), active);  // never activated
  TRect r;
  GetWindowRect(hint, r);
  EXPECT_EQ(r.Left, 100 + 10 + 20);
  EXPECT_GT(r.Top, 100 + 10 + 20);  // below the cursor
  EXPECT_LT(r.Width(), 200);         // as wide as its text
  auto image = test::GetWindowImage(hint);
  EXPECT_EQ(static_cast<COLORREF>(test::PixelAt(*image, 2, r.Height() - 2)), ColorToRGBValue(clInfoBk));
  clock.Advance(2499);
  EXPECT_TRUE(HintShowing());
  clock.Advance(1);
  EXPECT_FALSE(HintShowing());
  // Resting on the same control shows nothing again.
  test::MouseMove(left->Handle(), {21, 20});
  test::PumpPending();
  clock.Advance(1000);
  EXPECT_FALSE(HintShowing());
}

TEST_F(THintFixture, TheNextControlTakesTheShortPauseAndAPressCancels) {
  test::TFakeClock clock;
  test::MouseMove(left->Handle(), {20, 20});
  test::PumpPending();
  clock.Advance(500);
  ASSERT_TRUE(HintShowing());
  test::MouseMove(right->Handle(), {20, 20});
  test::PumpPending();
  EXPECT_FALSE(HintShowing());
  clock.Advance(50);
  ASSERT_TRUE(HintShowing());
  EXPECT_EQ(GetWindowTextString(ApplicationHints().HintWindow()->Handle()), "Right hint");

  test::MousePress(right->Handle(), {20, 20});
  test::MouseRelease(right->Handle(), {20, 20});
  test::PumpPending();
  EXPECT_FALSE(HintShowing());
  clock.Advance(3000);
  EXPECT_FALSE(HintShowing());

  // A control whose ShowHint is off shows none; from it, the next hint takes the full pause.
  test::MouseMove(silent->Handle(), {20, 20});
  test::PumpPending();
  clock.Advance(1000);
  EXPECT_FALSE(HintShowing());
  test::MouseMove(left->Handle(), {20, 20});
  test::PumpPending();
  clock.Advance(50);
  EXPECT_FALSE(HintShowing());
  clock.Advance(450);
  EXPECT_TRUE(HintShowing());
}
