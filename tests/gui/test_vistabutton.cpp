// The Vista speed button: its custom image frames, keys, the modal result, the focus rule of a
// press, the hint caption's half and the hint font.
#include <gtest/gtest.h>

#include "gui/panels/VistaControls.h"
#include "platform/gui/testing/GuiTesting.h"

namespace {

using namespace gui;

// Drives a speed button on a real form with simulated mouse and keyboard input and checks its
// clicks, drawing and layout. The fixture counts clicks through OnClick, and the tests pump
// pending messages after each input so that its effects have arrived before they look. Each test
// shows the form itself, since one of them has to run it modally.
class VistaButton : public ::testing::Test {
 protected:
  VistaButton() {
    Application->Initialize();
    Form.SetBounds(0, 0, 300, 200);
    Button = new TVistaSpeedButton(&Form);
    Button->SetParent(&Form);
    Button->SetBounds(10, 10, 200, 60);
    Button->SetCaption("Close");
    Button->OnClick = [this](::TObject*) { ++Clicks; };
  }
  TForm Form{nullptr};
  TVistaSpeedButton* Button = nullptr;
  int Clicks = 0;
};

TEST_F(VistaButton, APressedButtonDrawsTheThirdFrameOfItsCustomImage) {
  // Each frame has its own colour, so a single pixel tells which one was drawn. The strip is 120
  // wide for 6 frames, 20 each, which puts frame 2 at 40 to 60.
  const TColor frameColors[6] = {0x000001, 0x00FF00, 0x0000FF, 0xFF0000, 0x00FFFF, 0xFF00FF};
  TBitmap strip;
  strip.SetPixelFormat(TPixelFormat::pf32bit);
  strip.SetSize(120, 23);
  for (int f = 0; f < 6; ++f) {
    strip.Canvas().Brush().SetColor(frameColors[f]);
    strip.Canvas().FillRect(TRect{f * 20, 0, f * 20 + 20, 23});
  }
  Button->SetCustomImage(&strip);
  Button->SetLookAndFeel(xlfCustom);
  EXPECT_EQ(Button->CustomFrameRect(2), (TRect{40, 0, 60, 23}));
  Form.Show();
  test::PumpPending();
  // The button is held down while its image is taken, because the pressed state lasts until the
  // release, and the release is what counts the click.
  test::MousePress(Button->Handle(), TPoint{100, 30});
  test::PumpPending();
  ASSERT_EQ(Button->GetDrawState(), 2);
  std::unique_ptr<TBitmap> image = test::GetWindowImage(Button->Handle());
  ASSERT_TRUE(image);
  EXPECT_EQ(test::PixelAt(*image, 100, 30), frameColors[2]);
  test::MouseRelease(Button->Handle(), TPoint{100, 30});
  test::PumpPending();
  EXPECT_EQ(Clicks, 1);
}

TEST_F(VistaButton, SpaceAndEnterClickTheFocusedButton) {
  Form.Show();
  test::PumpPending();
  Button->SetFocus();
  test::KeyClick(Button->Handle(), VK_SPACE);
  test::PumpPending();
  test::KeyClick(Button->Handle(), VK_RETURN);
  test::PumpPending();
  EXPECT_EQ(Clicks, 2);
}

TEST_F(VistaButton, AClickClosesItsModalDialogWithItsResult) {
  Button->SetModalResult(mrYes);
  // ShowModal does not return until the dialog closes, so the key press is queued beforehand and
  // runs inside the modal loop.
  PostCall([this] {
    Button->SetFocus();
    test::KeyClick(Button->Handle(), VK_SPACE);
  });
  EXPECT_EQ(Form.ShowModal(), mrYes);
}

TEST_F(VistaButton, APressOnAButtonThatCannotTakeTheFocusDoesNothing) {
  auto* other = new TVistaSpeedButton(&Form);
  other->SetParent(&Form);
  other->SetBounds(10, 100, 200, 60);
  int otherClicks = 0;
  other->OnClick = [&](::TObject*) { ++otherClicks; };
  Form.Show();
  test::PumpPending();
  // The other button cannot keep the focus: entering it hands the focus straight back.
  Button->SetFocus();
  // Set after Button has the focus. The press on the other button then loses the focus at once and
  // must not become a click.
  other->OnEnter = [this](::TObject*) { Button->SetFocus(); };
  test::MouseClick(other->Handle(), TPoint{50, 30});
  test::PumpPending();
  EXPECT_EQ(otherClicks, 0);
  test::MouseClick(Button->Handle(), TPoint{50, 30});
  test::PumpPending();
  EXPECT_EQ(Clicks, 1);
}

TEST_F(VistaButton, TheHintCaptionTakesTheLowerHalfInAFontOfThreeQuarters) {
  Button->Font().SetSize(12);
  // The notification makes the button derive its hint font anew: three quarters of 12 is 9.
  Button->Perform(CM_FONTCHANGED, 0, 0);
  EXPECT_EQ(Button->HintFont().Size(), 9);
  Button->SetOptions(Button->Options() | vsbDrawHintCaption);
  Button->SetHintCaption("This will exit the application");
  Button->SetHintCaptionRows(1);
  Form.Show();
  test::PumpPending();
  (void)test::GetWindowImage(Button->Handle());
  // These rectangles come from the last drawing, which taking the window image above brings about.
  const TRect caption = Button->LastCaptionRect();
  const TRect hint = Button->LastHintRect();
  // With a height of 60 this is 30, the line that the caption's centre may not pass and the hint
  // must reach.
  const int middle = (1 + Button->Height() - 1) / 2;
  EXPECT_LE(caption.Bottom, hint.Top);
  EXPECT_LE(caption.Top + caption.Height() / 2, middle);
  EXPECT_GE(hint.Top, caption.Top + 1);
  EXPECT_GE(hint.Bottom, middle);
}

}  // namespace
