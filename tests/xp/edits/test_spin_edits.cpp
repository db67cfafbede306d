// The spin edit (bounds, validation on leaving, the editor switch, steps by keys, wheel and
// buttons, the transparent up-down) and the button edit (Ctrl+Enter, the glyph of a pressed
// button in each look).
#include <gtest/gtest.h>

#include "platform/gui/Forms.h"
#include "platform/gui/testing/GuiTesting.h"
#include "tests/support/LookSwitchGuard.h"
#include "xp/XPLookAndFeel.h"
#include "xp/edits/XPSpinEdits.h"

using namespace gui;

namespace {

// The form owns both edits, so the tests need not free them. The second edit gives the focus
// somewhere to go, since the typed text is checked against the bounds on leaving.
struct SpinForm : ::testing::Test {
  test::TFakeClock clock;
  TForm form{nullptr};
  TXPSpinEdit* spin = nullptr;
  TXPEdit* other = nullptr;

  void SetUp() override {
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetBounds(0, 0, 300, 150);
    spin = new TXPSpinEdit(&form);
    spin->SetParent(&form);
    spin->SetBounds(10, 10, 121, 21);
    other = new TXPEdit(&form);
    other->SetParent(&form);
    other->SetBounds(10, 80, 121, 21);
    form.Show();
    test::PumpPending();
  }
  // Types through the window as a user would, then moves the focus away. Delete clears the old
  // text first, so an empty text really leaves the edit empty.
  void TypeAndLeave(const char* text) {
    spin->SetFocus();
    test::PumpPending();
    spin->SelectAll();
    test::KeyClick(spin->Handle(), VK_DELETE);
    test::TypeText(spin->Handle(), text);
    test::PumpPending();
    other->SetFocus();
    test::PumpPending();
  }
};

}  // namespace

TEST_F(SpinForm, BoundsApplyWhenLeavingAndWhenSetByProgram) {
  EXPECT_EQ(spin->Text(), "0");
  spin->SetValue(-5);  // no bounds
  EXPECT_EQ(spin->Text(), "-5");

  spin->SetMinValue(10);
  spin->SetMaxValue(20);
  TypeAndLeave("5");
  EXPECT_EQ(spin->Text(), "10");
  TypeAndLeave("25");
  EXPECT_EQ(spin->Text(), "20");
  TypeAndLeave("");
  EXPECT_EQ(spin->Text(), "");  // an empty text reads as MinValue and stays
  EXPECT_EQ(spin->Value(), 10);
  spin->SetText("99");  // set by program: brought into the bounds at once
  EXPECT_EQ(spin->Text(), "20");
  // A text that is no number reads as MinValue, just as the empty one does.
  spin->SetText("abc");
  EXPECT_EQ(spin->Value(), 10);
}

TEST_F(SpinForm, EditorOffIgnoresTypingButNotTheSteps) {
  spin->SetEditorEnabled(false);
  spin->SetFocus();
  test::PumpPending();
  // With the caret after the "0", Backspace would have a digit to remove if it were let through.
  spin->SetSelStart(1);
  test::TypeText(spin->Handle(), "7");
  test::KeyClick(spin->Handle(), VK_BACK);
  test::PumpPending();
  EXPECT_EQ(spin->Text(), "0");
  test::KeyClick(spin->Handle(), VK_UP);
  test::PumpPending();
  EXPECT_EQ(spin->Value(), 1);
  // One wheel notch backwards steps down, from 1 to 0.
  test::MouseWheel(spin->Handle(), {20, 10}, -WHEEL_DELTA);
  test::PumpPending();
  EXPECT_EQ(spin->Value(), 0);
  spin->Increment = 5;
  spin->Button()->UpStep();
  EXPECT_EQ(spin->Value(), 5);
  spin->SetReadOnly(true);  // a read-only edit does not step
  spin->Button()->UpStep();
  EXPECT_EQ(spin->Value(), 5);
}

TEST_F(SpinForm, TransparentSpinEditShowsItsUpDownOnlyWhenFocusedOrHot) {
  // Parks the pointer clear of both edits, which end at x 131, so the spin edit is not hot when it
  // turns transparent.
  test::MouseMove(form.Handle(), {250, 140});
  test::PumpPending();
  spin->SetTransparent(true);
  test::PumpPending();
  EXPECT_FALSE(spin->Button()->Visible());
  // Taken while the up-down is hidden; the text area's right edge must move left of this once the
  // button shows.
  const int narrowRight = spin->GetEditRect().Right;
  spin->SetFocus();
  test::PumpPending();
  EXPECT_TRUE(spin->Button()->Visible());
  EXPECT_LT(spin->GetEditRect().Right, narrowRight);
  other->SetFocus();
  test::PumpPending();
  EXPECT_FALSE(spin->Button()->Visible());
  // Perform delivers the message at once, so the edit becomes hot without the focus, a pointer
  // move or a pump.
  spin->Perform(CM_MOUSEENTER, 0, 0);
  EXPECT_TRUE(spin->Button()->Visible());
  spin->Perform(CM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(spin->Button()->Visible());
}

TEST_F(SpinForm, CtrlEnterClicksTheButtonAndNeverReachesTheForm) {
  auto* edit = new TXPButtonEdit(&form);
  edit->SetParent(&form);
  edit->SetBounds(150, 10, 140, 21);
  int clicks = 0, formKeys = 0;
  edit->OnButtonClick = [&](::TObject*) { ++clicks; };
  form.KeyPreview = false;
  form.OnKeyDown = [&](::TObject*, WORD&, TShiftState) { ++formKeys; };
  edit->SetFocus();
  test::PumpPending();
  // Starts from mrNone so that a result set by the key would show.
  form.SetModalResult(mrNone);
  test::KeyClick(edit->Handle(), VK_RETURN, {ssCtrl});
  test::PumpPending();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(form.ModalResult(), mrNone);
  EXPECT_EQ(formKeys, 0);
  edit->SetShowButton(false);
  test::KeyClick(edit->Handle(), VK_RETURN, {ssCtrl});
  test::PumpPending();
  EXPECT_EQ(clicks, 1);
}

TEST_F(SpinForm, PressedEllipsisMovesOnlyInTheClassicLook) {
  TLookSwitchGuard guard;
  // Makes a new button edit under the given look and returns where its glyph's first black pixel
  // lies, within the button, before and during a press.
  auto glyphBox = [&](bool look) {
    SetXPLookSwitch(look);
    InitColorScheme();
    auto* edit = new TXPButtonEdit(&form);
    edit->SetParent(&form);
    edit->SetBounds(150, 50, 140, 24);
    test::PumpPending();
    TXPEditButton* button = edit->Button();
    const TPoint at = button->ClientToScreen({0, 0});
    auto blackBox = [&] {
      auto image = test::ComposeScreen(Bounds(at.X, at.Y, button->Width(), button->Height()));
      TPoint first{-1, -1};
      // Scans row by row and stops at the topmost black pixel, the leftmost in its row; {-1, -1}
      // means none was found. The mask drops the top byte, which is not colour.
      for (int y = 0; y < image->Height() && first.X < 0; ++y)
        for (int x = 0; x < image->Width(); ++x)
          if ((test::PixelAt(*image, x, y) & 0xFFFFFF) == 0) {
            first = {x, y};
            break;
          }
      return first;
    };
    const TPoint up = blackBox();
    const TPoint mid = button->ClientToScreen({button->Width() / 2, button->Height() / 2});
    // The mouse messages go to the form's window, so the button's centre is converted to the
    // form's client coordinates.
    const TPoint local = form.ScreenToClient(mid);
    test::MouseMove(form.Handle(), local);
    test::MousePress(form.Handle(), local);
    test::PumpPending();
    const TPoint down = blackBox();
    test::MouseRelease(form.Handle(), local);
    test::PumpPending();
    // The next call puts its own edit in the same place, so this one has to go first.
    delete edit;
    // Keeps this press and the next call's, at the same point, far enough apart not to count as a
    // double click.
    clock.Advance(1000);
    return std::pair<TPoint, TPoint>{up, down};
  };
  const auto [classicUp, classicDown] = glyphBox(false);
  ASSERT_GE(classicUp.X, 0);
  // The pressed glyph moves one pixel right and one down.
  EXPECT_EQ(classicDown.X, classicUp.X + 1);
  EXPECT_EQ(classicDown.Y, classicUp.Y + 1);
  const auto [ownUp, ownDown] = glyphBox(true);
  // Without this check two failed searches would both give {-1, -1} and compare as equal.
  ASSERT_GE(ownUp.X, 0);
  EXPECT_EQ(ownDown, ownUp);
}
