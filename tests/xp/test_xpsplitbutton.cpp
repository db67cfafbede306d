// The split button: the arrow part's toggling, the container's width with and without the Close
// button, the popup control winning over the menu, and the ways the container closes.
#include <gtest/gtest.h>

#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "platform/gui/testing/GuiTesting.h"
#include "xp/controls/XPSplitButton.h"
#include "xp/edits/XPFormScaling.h"

using namespace gui;

namespace {

// Drives a split button with simulated clicks and keys on a borderless form and checks what its
// arrow opens and closes. SetUp builds the form, the split button, a plain button far off as the
// target for presses outside, and a 40 x 30 control with no parent. That control plays no part
// until a test passes it to SetPopupControl. From then on PressArrow opens a container, seen
// through PopupHolder, which is the control's parent only while open. The two event handlers count
// how often a popup was shown and hidden.
struct SplitButtonForm : ::testing::Test {
  test::TFakeClock clock;
  TForm form{nullptr};
  TXPSplitButton* button = nullptr;
  TCustomControl* popup = nullptr;
  TXPBitBtn* other = nullptr;
  int hides = 0, shows = 0;

  void SetUp() override {
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetBounds(0, 0, 400, 300);
    button = new TXPSplitButton(&form);
    button->SetParent(&form);
    button->SetBounds(20, 20, 100, 25);
    button->OnAfterHidePopup = [this](::TObject*) { ++hides; };
    button->OnBeforeShowPopup = [this](::TObject*) { ++shows; };
    other = new TXPBitBtn(&form);
    other->SetParent(&form);
    other->SetBounds(250, 200, 80, 25);
    popup = new TCustomControl(&form);
    popup->SetBounds(0, 0, 40, 30);
    popup->TabStop = true;
    form.Show();
    test::PumpPending();
  }
  void PressArrow() {
    // The rectangle is in the button's client coordinates; 12 is the middle of its height of 25.
    const TRect arrow = button->ArrowRect();
    test::MouseClick(button->Handle(), {(arrow.Left + arrow.Right) / 2, 12});
    test::PumpPending();
  }
};

TEST_F(SplitButtonForm, ArrowWithoutMenuOrControlOnlyToggles) {
  PressArrow();
  EXPECT_TRUE(button->ArrowButtonPressed());
  EXPECT_EQ(button->PopupHolder(), nullptr);
  PressArrow();
  EXPECT_FALSE(button->ArrowButtonPressed());
  // Pressing the arrow twice toggled its state, but with nothing to show the before-show event
  // stayed silent.
  EXPECT_EQ(shows, 0);
}

TEST_F(SplitButtonForm, ContainerWidthWithAndWithoutCloseButton) {
  button->SetPopupControl(popup);
  EXPECT_EQ(popup->Parent(), nullptr);
  EXPECT_FALSE(popup->Visible());
  for (const bool withClose : {true, false}) {
    SCOPED_TRACE(withClose ? "with Close" : "without Close");
    button->AutoAddCloseButton = withClose;
    PressArrow();
    TPopupContainer* holder = button->PopupHolder();
    ASSERT_NE(holder, nullptr);
    // Unscaled this is 75 + 2 * 4 = 83, wider than the popup control's 40, so the Close button
    // decides the width. Without it the container is exactly as wide as the control.
    const int expected = withClose ? ScaleToFormFont(&form, 75) + 2 * ScaleToFormFont(&form, 4) : 40;
    EXPECT_EQ(holder->ClientWidth(), expected);
    EXPECT_EQ(popup->Parent(), holder);
    EXPECT_TRUE(GetWindowLong(holder->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(GetWindow(holder->Handle(), GW_OWNER), form.Handle());
    const DWORD style = static_cast<DWORD>(GetWindowLong(holder->Handle(), GWL_STYLE));
    EXPECT_EQ(style & (WS_DLGFRAME | WS_THICKFRAME | WS_CHILD | WS_SYSMENU), 0u);  // a thin border only
    EXPECT_NE(style & WS_BORDER, 0u);
    // The container has to be closed before the next pass, as a further arrow press would close it
    // instead of opening one with the new setting.
    button->HidePopup();
    EXPECT_EQ(button->PopupHolder(), nullptr);
    EXPECT_EQ(popup->Parent(), nullptr);
  }
  EXPECT_EQ(shows, 2);
  EXPECT_EQ(hides, 2);
}

TEST_F(SplitButtonForm, PopupControlWinsOverTheMenu) {
  TPopupMenu menu(&form);
  menu.Items()->Add(new TMenuItem(&menu));
  menu.Items()->Items(0)->SetCaption("Item");
  button->SetDropDownMenu(&menu);
  button->SetPopupControl(popup);
  PressArrow();
  EXPECT_NE(button->PopupHolder(), nullptr);
  EXPECT_FALSE(menu.IsTracking());
  button->HidePopup();
}

TEST_F(SplitButtonForm, ClosesOnAPressOutsideOrASecondArrowPress) {
  button->SetPopupControl(popup);
  PressArrow();
  ASSERT_NE(button->PopupHolder(), nullptr);
  // The other button starts at (250, 200), well away from the split button, so this press lands
  // outside it.
  test::MouseClick(other->Handle(), {10, 10});
  test::PumpPending();
  EXPECT_EQ(button->PopupHolder(), nullptr);
  EXPECT_FALSE(button->ArrowButtonPressed());
  EXPECT_EQ(hides, 1);

  // Opening again after an outside press shows that the arrow was really released. The press after
  // that must close the container and not reopen it at once, hence the null holder.
  PressArrow();
  ASSERT_NE(button->PopupHolder(), nullptr);
  PressArrow();
  EXPECT_EQ(button->PopupHolder(), nullptr);
  EXPECT_EQ(hides, 2);
}

TEST_F(SplitButtonForm, EscapeClosesThroughTheCloseButton) {
  button->SetPopupControl(popup);
  for (const bool withClose : {true, false}) {
    SCOPED_TRACE(withClose ? "visible Close" : "Close outside the client area");
    button->AutoAddCloseButton = withClose;
    PressArrow();
    TPopupContainer* holder = button->PopupHolder();
    ASSERT_NE(holder, nullptr);
    // The key goes to the container's own window. Escape has to work in both passes, even when the
    // Close button is not in view.
    test::KeyClick(holder->Handle(), VK_ESCAPE);
    test::PumpPending();
    EXPECT_EQ(button->PopupHolder(), nullptr);
  }
  EXPECT_EQ(hides, 2);
}

TEST_F(SplitButtonForm, MainPartClicksAsAPushButton) {
  int clicks = 0;
  button->OnClick = [&](::TObject*) { ++clicks; };
  button->SetPopupControl(popup);
  test::MouseClick(button->Handle(), {20, 12});
  test::PumpPending();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(button->PopupHolder(), nullptr);
  PressArrow();
  // The arrow press opens the popup without firing OnClick, so the count stays at 1.
  EXPECT_EQ(clicks, 1);
  button->HidePopup();
}

}  // namespace
