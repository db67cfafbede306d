// The list box: natural sorting, deleting the current last item, the wheel with Ctrl, type-ahead on
// the fake clock, the text messages, Move, column mode, check boxes by mouse, and the drawing of an
// empty list and of each item's check cell.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gui/Forms.h"
#include "platform/gui/testing/GuiTesting.h"
#include "xp/XPLookAndFeel.h"
#include "xp/controls/XPLists.h"

using namespace gui;

namespace {

struct ListForm : ::testing::Test {
  test::TFakeClock clock;
  TForm form{nullptr};
  TXPListBox* list = nullptr;
  int clicks = 0;

  void SetUp() override {
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetBounds(0, 0, 300, 220);
    list = new TXPListBox(&form);
    list->SetParent(&form);
    list->SetBounds(10, 10, 200, 160);
    list->OnClick = [this](::TObject*) { ++clicks; };
    form.Show();
    test::PumpPending();
  }
  void Fill(const std::vector<const char*>& items) {
    for (const char* s : items) list->Items().Add(s);
    test::PumpPending();
  }
  std::string TextOf() {
    char buffer[64] = {};
    list->Perform(WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
    return buffer;
  }
};

}  // namespace

TEST_F(ListForm, NaturalSortingAndSwitchingIt) {
  Fill({"Item10", "Item2", "Item1"});
  list->SetSorted(true);
  EXPECT_EQ(list->Items().Strings(0), "Item1");
  EXPECT_EQ(list->Items().Strings(1), "Item2");
  EXPECT_EQ(list->Items().Strings(2), "Item10");
  list->SetAlphaNumericSorting(false);  // sorted again at once, by characters
  EXPECT_EQ(list->Items().Strings(1), "Item10");
  EXPECT_EQ(list->Items().Strings(2), "Item2");
}

TEST_F(ListForm, CurrentItemFollowsDeletionsAndTextMessages) {
  Fill({"alpha", "beta", "gamma"});
  EXPECT_EQ(list->ItemIndex(), 0);  // the first added item became current silently
  EXPECT_EQ(clicks, 0);
  list->SetItemIndex(2);
  clicks = 0;
  list->Items().Delete(2);
  EXPECT_EQ(list->ItemIndex(), 1);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(TextOf(), "beta");  // WM_GETTEXT alone answers the current item
  EXPECT_EQ(list->Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("alpha")), 1);
  EXPECT_EQ(list->ItemIndex(), 0);
  list->Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("missing"));
  EXPECT_EQ(list->ItemIndex(), -1);
  EXPECT_EQ(TextOf(), "");
}

TEST_F(ListForm, MoveDropsCheckStateAndSelection) {
  list->SetUseCheckBoxes(true);
  list->SetMultiSelect(true);
  int object = 7;
  list->Items().AddObject("one", reinterpret_cast<::TObject*>(&object));
  list->Items().Add("two");
  list->SetChecked(0, true);
  list->SetSelected(0, true);
  list->Items().Move(0, 1);
  EXPECT_EQ(list->Items().Strings(1), "one");
  EXPECT_EQ(list->Items().Objects(1), reinterpret_cast<::TObject*>(&object));
  EXPECT_FALSE(list->GetChecked(1));
  EXPECT_FALSE(list->GetSelected(1));
}

TEST_F(ListForm, WheelWithCtrlScrollsAPageLessOneRow) {
  for (int i = 0; i < 60; ++i) list->Items().Add("row " + std::to_string(i));
  test::PumpPending();
  const int page = list->VisibleCount();
  ASSERT_GT(page, 2);
  list->SetTopIndex(40);
  test::MouseWheel(list->Handle(), {20, 20}, WHEEL_DELTA);
  test::PumpPending();
  EXPECT_LT(list->TopIndex(), 40);
  list->SetTopIndex(40);
  list->Perform(WM_MOUSEWHEEL, (static_cast<WPARAM>(WHEEL_DELTA) << 16) | MK_CONTROL, 0);
  EXPECT_EQ(list->TopIndex(), 40 - (page - 1));
}

TEST_F(ListForm, TypeAheadFindsByPrefixWithinTheDelay) {
  Fill({"apple", "Beta", "banana", "bean", "cherry", "bee"});
  list->SetItemIndex(0);
  list->SetFocus();
  test::PumpPending();
  test::TypeText(list->Handle(), "b");
  test::PumpPending();
  EXPECT_EQ(list->ItemIndex(), 1);  // "Beta", either case
  clock.Advance(100);
  test::TypeText(list->Handle(), "e");
  test::PumpPending();
  EXPECT_EQ(list->ItemIndex(), 3);  // "be": the first after the current one is "bean"
  clock.Advance(500);  // a pause of the delay: a new prefix
  test::TypeText(list->Handle(), "b");
  test::PumpPending();
  EXPECT_EQ(list->ItemIndex(), 5);  // "bee", after "bean"
  clock.Advance(500);
  test::TypeText(list->Handle(), "x");  // no item starts with it: nothing changes
  test::PumpPending();
  EXPECT_EQ(list->ItemIndex(), 5);
}

TEST_F(ListForm, ColumnModeHasNoVerticalBarAndMovesByColumns) {
  for (int i = 0; i < 40; ++i) list->Items().Add("c" + std::to_string(i));
  list->SetColumns(2);
  test::PumpPending();
  EXPECT_FALSE(list->VertScrollBar()->Visible());
  const int rows = list->ColumnCount();
  ASSERT_GT(rows, 0);
  list->SetItemIndex(0);
  list->SetFocus();
  test::PumpPending();
  test::KeyClick(list->Handle(), VK_RIGHT);
  test::PumpPending();
  EXPECT_EQ(list->ItemIndex(), rows);
  test::KeyClick(list->Handle(), VK_LEFT);
  test::PumpPending();
  EXPECT_EQ(list->ItemIndex(), 0);
  EXPECT_TRUE(list->HorzScrollBar()->Visible());
  EXPECT_EQ(list->HorzScrollBar()->LargeChange, list->HorzScrollBar()->PageSize() - 1);
}

TEST_F(ListForm, CheckCellClickCyclesAndIsDrawnInItsCell) {
  list->SetUseCheckBoxes(true);
  list->AllowGrayed = true;
  Fill({"first", "second"});
  const TRect second = list->ItemRect(1);
  const TPoint cell{3, second.Top + second.Height() / 2};
  int checks = 0;
  list->OnClickCheck = [&](::TObject*) { ++checks; };
  test::MouseMove(list->Handle(), cell);
  test::MousePress(list->Handle(), cell);
  test::MouseRelease(list->Handle(), cell);
  test::PumpPending();
  EXPECT_EQ(list->GetState(1), cbGrayed);
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(list->ItemIndex(), 0);  // a click in the check column leaves the current item
  // The box of item 1 lies in item 1's row, left of its text.
  list->SetChecked(1, true);
  auto image = test::GetWindowImage(list->Handle());
  const int b = (list->Width() - list->ClientWidth()) / 2;
  int ink = 0;
  for (int y = second.Top; y < second.Bottom; ++y)
    for (int x = 0; x < second.Left; ++x) ink += (test::PixelAt(*image, x + b, y + b) & 0xFFFFFF) != (ColorToRGBValue(XPWindowColor) & 0xFFFFFF);
  EXPECT_GT(ink, 20);
}

TEST_F(ListForm, EmptyListDrawsBackgroundAndFocusRectangle) {
  list->SetFocus();
  test::PumpPending();
  auto image = test::GetWindowImage(list->Handle());
  const int b = (list->Width() - list->ClientWidth()) / 2;
  const COLORREF back = ColorToRGBValue(XPWindowColor) & 0xFFFFFF;
  // The focus rectangle's dots on the first row's top edge; plain background further down.
  int dots = 0;
  for (int x = 0; x < 40; ++x) dots += (test::PixelAt(*image, x + b, b) & 0xFFFFFF) != back;
  EXPECT_GT(dots, 5);
  EXPECT_EQ(test::PixelAt(*image, 50 + b, 80 + b) & 0xFFFFFF, back);
}
