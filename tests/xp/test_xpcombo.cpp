// The combo box: completion while typing, the first item, the pick-only text rules, the wheel,
// Enter and Escape in the open list, the list's size and place, closing by the drop-down button,
// by a press elsewhere and by the application's deactivation, and the case rule of lookups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/DetachedWindows.h"
#include "platform/gui/Forms.h"
#include "platform/gui/testing/GuiTesting.h"
#include "tests/support/LookSwitchGuard.h"
#include "xp/XPLookAndFeel.h"
#include "xp/controls/WinXPButtons.h"
#include "xp/controls/XPCombo.h"

using namespace gui;

namespace {

// Exposes the item width the list's width rule uses.
class TComboUnderTest : public TXPComboBox {
 public:
  using TXPComboBox::TXPComboBox;
  using TXPCustomComboBox::GetItemWidth;
};

// The clock is declared before the form, so it is built first and destroyed after the form and its
// controls. The controls are owned by the form and need no delete.
struct ComboForm : ::testing::Test {
  test::TFakeClock clock;
  TForm form{nullptr};
  TComboUnderTest* combo = nullptr;
  TXPBitBtn* other = nullptr;
  int changes = 0, otherClicks = 0;

  void SetUp() override {
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetBounds(0, 0, 400, 300);
    combo = new TComboUnderTest(&form);
    combo->SetParent(&form);
    combo->SetBounds(10, 10, 150, 21);
    combo->OnChange = [this](::TObject*) { ++changes; };
    other = new TXPBitBtn(&form);
    other->SetParent(&form);
    other->SetBounds(250, 200, 80, 25);
    other->OnClick = [this](::TObject*) { ++otherClicks; };
    form.Show();
    test::PumpPending();
  }
  // The queue is pumped after the last Add, so tests look at the combo box only when the messages
  // posted by the change have been handled.
  void Fill(const std::vector<std::string>& items) {
    for (const auto& s : items) combo->Items().Add(s);
    test::PumpPending();
  }
  void FocusCombo() {
    combo->SetFocus();
    test::PumpPending();
  }
  // The button's bounds are relative to the combo box, so the result suits mouse calls that take
  // the combo's handle.
  TPoint ButtonCentre() {
    const TRect b = combo->Button()->BoundsRect();
    return {(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2};
  }
  // The list object exists before the first drop-down, so its style can be read while it is
  // closed.
  TXPPopupListBox* List() { return combo->PopupListBox(); }
};

TEST_F(ComboForm, FirstItemBecomesCurrentWithoutChange) {
  Fill({"x", "abc", "abd"});
  EXPECT_EQ(combo->ItemIndex(), 0);
  EXPECT_EQ(combo->Text(), "x");
  // Taking the first item is the control's own doing and not a choice by the user, so OnChange
  // stays silent.
  EXPECT_EQ(changes, 0);
}

TEST_F(ComboForm, TypingCompletesFromTheItemAfterTheCurrentOne) {
  Fill({"x", "abc", "abd"});
  FocusCombo();
  combo->SelectAll();  // typing replaces the whole text
  // The search starts after the current item 0 and finds "abc". The typed "a" stays unselected and
  // the added "bc" is selected, which gives start 1 and length 2.
  test::TypeText(combo->Handle(), "a");
  test::PumpPending();
  EXPECT_EQ(combo->Text(), "abc");
  EXPECT_EQ(combo->SelStart(), 1);
  EXPECT_EQ(combo->SelLength(), 2);
  // The new character replaces the selected "bc", so the prefix becomes "ab". The search again
  // starts after the current item, now 1, which is why it gives "abd" although "abc" fits as well.
  test::TypeText(combo->Handle(), "b");
  test::PumpPending();
  EXPECT_EQ(combo->Text(), "abd");
  EXPECT_EQ(combo->SelStart(), 2);
  EXPECT_EQ(combo->SelLength(), 1);
  EXPECT_EQ(combo->ItemIndex(), 2);
  // A character no item continues is typed as in an edit and leaves no current item.
  test::TypeText(combo->Handle(), "q");
  test::PumpPending();
  EXPECT_EQ(combo->Text(), "abq");
  EXPECT_EQ(combo->ItemIndex(), -1);
}

TEST_F(ComboForm, PickOnlyTextMustBeAnItem) {
  Fill({"x", "abc", "abd"});
  combo->SetStyle(csDropDownList);
  combo->SetText("abd");
  EXPECT_EQ(combo->ItemIndex(), 2);
  // Setting an unknown text from code is not ignored: it empties the edit and drops the current
  // item. The WM_SETTEXT case below behaves differently.
  combo->SetText("none of them");
  EXPECT_EQ(combo->Text(), "");
  EXPECT_EQ(combo->ItemIndex(), -1);
  combo->SetItemIndex(1);
  const std::string refused = "not an item";
  // Through the message an unknown text is refused and the old item stays. The result is 1 for
  // both the refused and the accepted text, so a sender must read the text back to know what
  // happened.
  EXPECT_EQ(combo->Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(refused.c_str())), 1);
  EXPECT_EQ(combo->Text(), "abc");
  EXPECT_EQ(combo->ItemIndex(), 1);
  const std::string accepted = "x";
  EXPECT_EQ(combo->Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(accepted.c_str())), 1);
  EXPECT_EQ(combo->ItemIndex(), 0);
}

TEST_F(ComboForm, WheelStepsUnlessReadOnly) {
  Fill({"x", "abc", "abd"});
  FocusCombo();
  combo->SetReadOnly(true);
  // A negative delta turns the wheel towards the user and moves to the next item; a positive one
  // moves back.
  test::MouseWheel(combo->Handle(), {20, 10}, -WHEEL_DELTA);
  test::PumpPending();
  EXPECT_EQ(combo->ItemIndex(), 0);
  EXPECT_EQ(combo->Text(), "x");
  combo->SetReadOnly(false);
  test::MouseWheel(combo->Handle(), {20, 10}, -WHEEL_DELTA);
  test::PumpPending();
  EXPECT_EQ(combo->ItemIndex(), 1);
  EXPECT_EQ(combo->Text(), "abc");
  test::MouseWheel(combo->Handle(), {20, 10}, WHEEL_DELTA);
  test::PumpPending();
  EXPECT_EQ(combo->ItemIndex(), 0);
}

TEST_F(ComboForm, EnterTakesTheItemAndEscapeRealigns) {
  Fill({"x", "abc", "abd"});
  FocusCombo();
  // Both passes start from item 0 and do the same up to the key, so only the key can explain the
  // different outcome.
  for (const bool enter : {false, true}) {
    SCOPED_TRACE(enter ? "Enter" : "Escape");
    combo->SetItemIndex(0);
    combo->SetDroppedDown(true);
    test::PumpPending();
    ASSERT_TRUE(combo->DroppedDown());
    // The pointer over the third row makes it current without touching the edit.
    const TRect second = List()->ItemRect(1), row = List()->ItemRect(2);
    test::MouseMove(List()->Handle(), {second.Left + 5, (second.Top + second.Bottom) / 2});
    test::PumpPending();
    test::MouseMove(List()->Handle(), {row.Left + 5, (row.Top + row.Bottom) / 2});
    test::PumpPending();
    EXPECT_EQ(List()->ItemIndex(), 2);
    EXPECT_EQ(combo->Text(), "x");
    // The key goes to the combo box, which handles it on behalf of the open list.
    test::KeyClick(combo->Handle(), enter ? VK_RETURN : VK_ESCAPE);
    test::PumpPending();
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->Text(), enter ? "abd" : "x");
    // Enter brings the edit to the list's row 2, while Escape brings the list back to the combo's
    // item 0. Either way the two agree once the list is closed.
    EXPECT_EQ(List()->ItemIndex(), enter ? 2 : 0);
  }
}

TEST_F(ComboForm, KeysInTheOpenListMoveTheItem) {
  Fill({"x", "abc", "abd"});
  FocusCombo();
  combo->SetDroppedDown(true);
  test::PumpPending();
  test::KeyClick(combo->Handle(), VK_DOWN);
  test::PumpPending();
  EXPECT_TRUE(combo->DroppedDown());
  EXPECT_EQ(List()->ItemIndex(), 1);
  // Unlike the pointer, an arrow key changes the edit at once, so closing with Alt+Up has nothing
  // left to take over.
  EXPECT_EQ(combo->Text(), "abc");
  test::KeyClick(combo->Handle(), VK_UP, TShiftState{ssAlt});
  test::PumpPending();
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(combo->Text(), "abc");
}

TEST_F(ComboForm, ListIsATopLevelWindowOfTheCombo) {
  Fill({"x", "abc"});
  combo->SetDroppedDown(true);
  test::PumpPending();
  TXPPopupListBox* list = List();
  // The combo box is the list's parent as a control, but the window itself is top level. This lets
  // the list reach beyond the form's edges, and it is why the bounds and the origin are checked
  // against the screen below.
  EXPECT_EQ(list->Parent(), combo);
  EXPECT_TRUE(IsWindowDetached(list));
  EXPECT_EQ(GetAncestorRoot(list->Handle()), list->Handle());
  EXPECT_TRUE(GetWindowLong(list->Handle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  // The list holds the mouse capture while open, so it hears of presses outside itself, but it
  // must not become the active window.
  EXPECT_EQ(GetCapture(), list->Handle());
  EXPECT_NE(GetActiveWindow(), list->Handle());
  TRect window, comboWindow;
  GetWindowRect(list->Handle(), window);
  GetWindowRect(combo->Handle(), comboWindow);
  EXPECT_EQ(window.Top, comboWindow.Bottom);
  EXPECT_EQ(list->BoundsRect(), window);  // the control's bounds are the screen's
  TPoint origin{0, 0};
  ClientToScreen(list->Handle(), origin);
  EXPECT_EQ(list->ClientOrigin(), origin);
  combo->SetDroppedDown(false);
  EXPECT_EQ(GetCapture(), nullptr);
  // Closing hides the window but keeps its handle.
  EXPECT_FALSE(IsWindowVisible(list->Handle()));
}

TEST_F(ComboForm, ListSizeInTheOwnLook) {
  TLookSwitchGuard guard;
  SetXPLookSwitch(true);
  // The colours are filled in for the current mode, so this has to come after the switch is set.
  InitColorScheme();
  std::vector<std::string> items;
  for (int i = 0; i < 20; ++i) items.push_back("Item " + std::to_string(i));
  items[7] = "A rather longer item than the combo box is wide";
  Fill(items);
  combo->SetDropDownCount(8);
  combo->SetDroppedDown(true);
  test::PumpPending();
  TXPPopupListBox* list = List();
  // Eight full rows plus an edge of the system border and one more pixel at top and bottom; with a
  // border of 1 that adds 4 pixels.
  EXPECT_EQ(list->Height(), (GetSystemMetrics(SM_CYBORDER) + 1) * 2 + 8 * list->RowHeight());
  int widest = 0;
  for (int i = 0; i < 20; ++i) widest = std::max(widest, combo->GetItemWidth(i));
  // Twenty items do not fit in eight rows, so the width leaves room for a scroll bar beside the
  // widest item, plus an edge of the border and 3 pixels on each side.
  const int expected = widest + GetScrollBarSize() + (GetSystemMetrics(SM_CXBORDER) + 3) * 2;
  // If the items were narrower than the combo box, the next check would test the lower limit
  // instead of the widening.
  ASSERT_GT(expected, combo->Width());
  EXPECT_EQ(list->Width(), std::min(expected, 400));
  combo->SetDroppedDown(false);

  // Never over 400 unless the combo box is; never narrower than it.
  combo->Items().Add(std::string(120, 'W'));
  combo->SetDroppedDown(true);
  test::PumpPending();
  EXPECT_EQ(list->Width(), 400);
  combo->SetDroppedDown(false);
  combo->SetWidth(420);
  combo->SetDroppedDown(true);
  test::PumpPending();
  EXPECT_EQ(list->Width(), 420);
  combo->SetDroppedDown(false);
  // Without the automatic width the list simply takes the combo's 150 pixels, however wide the
  // items are.
  combo->AutoDropWidth = false;
  combo->SetWidth(150);
  combo->SetDroppedDown(true);
  test::PumpPending();
  EXPECT_EQ(list->Width(), 150);
}

TEST_F(ComboForm, ListNearTheBottomMovesUp) {
  std::vector<std::string> items;
  for (int i = 0; i < 10; ++i) items.push_back("Item " + std::to_string(i));
  Fill(items);
  // The test counts on a screen 768 pixels high. The form's top is at 708 and the combo box ends
  // 31 pixels below it, at 739, which leaves 29 pixels for ten rows.
  form.SetTop(768 - 60);
  test::PumpPending();
  combo->SetDroppedDown(true);
  test::PumpPending();
  TRect window, comboWindow;
  GetWindowRect(List()->Handle(), window);
  GetWindowRect(combo->Handle(), comboWindow);
  EXPECT_EQ(window.Bottom, 768);
  EXPECT_LT(window.Top, comboWindow.Bottom);  // moved up, not flipped above the combo box
  // A flipped list would start at the combo's top less the list's own height.
  EXPECT_GT(window.Top, comboWindow.Top - window.Height());
  EXPECT_EQ(window.Left, comboWindow.Left);
}

TEST_F(ComboForm, DropDownButtonTogglesTheList) {
  Fill({"x", "abc"});
  int drops = 0, closes = 0;
  combo->OnDropDown = [&](::TObject*) { ++drops; };
  combo->OnCloseUp = [&](::TObject*) { ++closes; };
  test::MouseClick(combo->Handle(), ButtonCentre());
  test::PumpPending();
  EXPECT_TRUE(combo->DroppedDown());
  // This one press both closes the list and lands on the button. The counts of one drop and one
  // close show that it does not open the list again.
  test::MouseClick(combo->Handle(), ButtonCentre());
  test::PumpPending();
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(drops, 1);
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(combo->Flag1);
  EXPECT_FALSE(combo->Flag2);
  // The next click opens it again.
  test::MouseClick(combo->Handle(), ButtonCentre());
  test::PumpPending();
  EXPECT_TRUE(combo->DroppedDown());
}

TEST_F(ComboForm, PressElsewhereClosesAndReachesItsTarget) {
  Fill({"x", "abc"});
  combo->SetDroppedDown(true);
  test::PumpPending();
  test::MouseClick(other->Handle(), {40, 12});
  test::PumpPending();
  EXPECT_FALSE(combo->DroppedDown());
  // The press that closes the list is not swallowed: the other button still gets its click,
  // although the list held the capture.
  EXPECT_EQ(otherClicks, 1);
  EXPECT_EQ(combo->Text(), "x");
  // Moves outside the open list are ignored.
  combo->SetDroppedDown(true);
  test::PumpPending();
  test::MouseMove(other->Handle(), {40, 12});
  test::PumpPending();
  EXPECT_TRUE(combo->DroppedDown());
}

TEST_F(ComboForm, DeactivatingTheApplicationCloses) {
  Fill({"x", "abc"});
  combo->SetDroppedDown(true);
  test::PumpPending();
  // A wParam of 0 means that the application is losing activation. SendMessage returns after the
  // message is handled, so no pumping is needed.
  SendMessage(Application->Handle(), WM_ACTIVATEAPP, 0, 0);
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ComboForm, LookupsIgnoreCaseUntilCaseSensitiveIsSetAgain) {
  Fill({"abc"});
  EXPECT_TRUE(combo->CaseSensitive());
  EXPECT_EQ(combo->IndexOfItem("ABC"), 0);
  combo->SetCaseSensitive(false);
  combo->SetCaseSensitive(true);
  EXPECT_EQ(combo->IndexOfItem("ABC"), -1);
  EXPECT_EQ(combo->IndexOfItem("abc"), 0);
}

TEST_F(ComboForm, DropDownCountAndStyleRules) {
  // At least one row is shown, so 0 is raised to 1.
  combo->SetDropDownCount(0);
  EXPECT_EQ(combo->DropDownCount(), 1);
  // The simple style is not kept; the control falls back to csDropDown.
  combo->SetStyle(csSimple);
  EXPECT_EQ(combo->Style(), csDropDown);
  combo->SetStyle(csOwnerDrawFixed);
  // An owner-drawn style set on the combo box is passed on to its list.
  EXPECT_EQ(List()->Style(), lbOwnerDrawFixed);
}

}  // namespace
