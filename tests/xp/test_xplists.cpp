// The list box: natural sorting, deleting the current last item, the wheel with Ctrl, type-ahead on
// the fake clock, the text messages, Move, column mode, check boxes by mouse, the drawing of an
// empty list and of each item's check cell, and the frame in both looks.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/gui/Forms.h"
#include "platform/gui/Themes.h"
#include "platform/gui/testing/GuiTesting.h"
#include "tests/support/LookSwitchGuard.h"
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
  // Pixels of the two outer rings of the control's window (as painted, or as `printed`) that differ
  // from the list box border element drawn in `state` over the window's rectangle.
  static int FrameMismatches(TWinControl* control, int state, TBitmap* printed = nullptr) {
    auto painted = test::GetWindowImage(control->Handle());
    TBitmap& image = printed ? *printed : *painted;
    const int w = control->Width(), h = control->Height();
    TBitmap reference(w, h, TPixelFormat::pf32bit);
    HTHEME theme = OpenThemeData(nullptr, "LISTBOX");
    if (!theme) return -1;
    DrawThemeBackground(theme, reference.Canvas().Handle(), LBCP_BORDER_HVSCROLL, state, Rect(0, 0, w, h), nullptr);
    CloseThemeData(theme);
    int mismatches = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (std::min({x, y, w - 1 - x, h - 1 - y}) < 2)
          mismatches += (test::PixelAt(image, x, y) & 0xFFFFFF) != (test::PixelAt(reference, x, y) & 0xFFFFFF);
    return mismatches;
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

TEST_F(ListForm, FrameOfTheOwnLookIsTheStyleElementInTheControlsState) {
  ASSERT_EQ(GetLookAndFeelMode(), TLookAndFeelMode::lmOwnLook);
  auto* other = new TXPListBox(&form);  // somewhere for the focus to go
  other->SetParent(&form);
  other->SetBounds(220, 10, 60, 60);
  Fill({"alpha", "beta"});
  // One pixel of its own inside the border line.
  EXPECT_EQ(list->Width() - list->ClientWidth(), 4);
  EXPECT_EQ(list->Height() - list->ClientHeight(), 4);
  list->SetFocus();
  test::PumpPending();
  EXPECT_EQ(FrameMismatches(list, LBPSHV_FOCUSED), 0);
  // Printing the control with its non-client part gives the same frame.
  TBitmap printed(list->Width(), list->Height(), TPixelFormat::pf32bit);
  list->Perform(WM_PRINT, reinterpret_cast<WPARAM>(printed.Canvas().Handle()), PRF_NONCLIENT | PRF_CLIENT);
  EXPECT_EQ(FrameMismatches(list, LBPSHV_FOCUSED, &printed), 0);
  other->SetFocus();
  test::PumpPending();
  EXPECT_EQ(FrameMismatches(list, LBPSHV_NORMAL), 0);
  EXPECT_EQ(FrameMismatches(other, LBPSHV_FOCUSED), 0);
  list->SetEnabled(false);
  test::PumpPending();
  EXPECT_EQ(FrameMismatches(list, LBPSHV_DISABLED), 0);
}

TEST_F(ListForm, FrameOfTheClassicLookIsTheSunkenClientEdge) {
  TLookSwitchGuard guard;
  SetXPLookSwitch(false);
  auto* classic = new TXPListBox(&form);
  classic->SetParent(&form);
  classic->SetBounds(220, 10, 70, 100);
  test::PumpPending();
  const LONG exStyle = GetWindowLong(classic->Handle(), GWL_EXSTYLE), style = GetWindowLong(classic->Handle(), GWL_STYLE);
  EXPECT_NE(exStyle & WS_EX_CLIENTEDGE, 0);
  EXPECT_EQ(style & WS_BORDER, 0);
  EXPECT_EQ(classic->Width() - classic->ClientWidth(), 4);
  auto image = test::GetWindowImage(classic->Handle());
  EXPECT_EQ(test::PixelAt(*image, 0, 50) & 0xFFFFFF, ColorToRGBValue(clBtnShadow) & 0xFFFFFF);
  EXPECT_GT(FrameMismatches(classic, LBPSHV_NORMAL), 0);
}
