// Group boxes and radio groups: the client area, the access key, the frame of each look, the
// arrangement of the buttons in columns, ItemIndex clamping (also while loading), item deletion and
// the click of a button.
#include <gtest/gtest.h>

#include <string>

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/testing/GuiTesting.h"
#include "tests/support/LookSwitchGuard.h"
#include "xp/XPLookAndFeel.h"
#include "xp/controls/WinXPButtons.h"
#include "xp/controls/XPGroupBoxes.h"

using namespace gui;

namespace {

// Resolves system colours such as clBtnShadow to the RGB value that a pixel read from an image
// has. Plain colours can go through it as well.
TColor GroupRgb(TColor c) { return static_cast<TColor>(ColorToRGBValue(c)); }

struct GroupBoxForm : ::testing::Test {
  // Declared before the form and so destroyed after it, which keeps the guard in force until the
  // form and its controls are gone.
  TLookSwitchGuard guard;
  TForm form{nullptr};

  // The look is fixed before the colours are made from it. The form is shown at the end so that
  // controls added later get their windows and can take focus.
  void SetUp() override {
    SetXPLookSwitch(false);
    InitColorScheme();
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetBounds(0, 0, 400, 300);
    form.SetColor(clWhite);
    form.Font().SetHeight(-11);
    form.Show();
    test::PumpPending();
  }
  // Sets only parent and position, so the size stays the one the class gives itself. The first
  // test relies on that. The form owns the control and frees it if the test does not.
  template <class T>
  T* Add(int left, int top) {
    auto* c = new T(&form);
    c->SetParent(&form);
    c->SetLeft(left);
    c->SetTop(top);
    return c;
  }
  // The items go in one at a time after the columns are set, so the group has to rearrange its
  // buttons with each addition. Messages are pumped so that delayed work is done before a test
  // looks.
  TXPRadioGroup* Group(std::initializer_list<const char*> items, int columns = 1) {
    auto* g = Add<TXPRadioGroup>(10, 10);
    g->SetColumns(columns);
    for (const char* s : items) g->Items().Add(s);
    test::PumpPending();
    return g;
  }
  // Measures the font as installed on the machine, so the expected client area need not assume a
  // fixed text height. The old font goes back into the DC before it is released.
  int ZeroHeight(TControl& c) {
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, c.Font().Handle());
    TSize size;
    GetTextExtentPoint32(screen, "0", size);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    return size.cy;
  }
};

TEST_F(GroupBoxForm, NewBoxSizeAndClientAreaBelowTheCaptionLine) {
  auto* box = Add<TXPGroupBox>(10, 10);
  EXPECT_EQ(box->Width(), 185);
  EXPECT_EQ(box->Height(), 105);
  auto* child = new TPanel(&form);
  child->SetParent(box);
  child->SetAlign(TAlign::alClient);
  const int h = ZeroHeight(*box);
  // Ctl3D (the default) takes one more pixel on every side.
  EXPECT_EQ(child->BoundsRect(), Rect(2, h + 2, 183, 103));
  EXPECT_GT(child->Top(), h / 2);
  box->SetCtl3D(false);
  // Without the 3D edge the inset shrinks from 2 to 1 on each side: right 185 - 1 = 184, bottom
  // 105 - 1 = 104, and the top moves up by one.
  EXPECT_EQ(child->BoundsRect(), Rect(1, h + 1, 184, 104));
}

TEST_F(GroupBoxForm, AccessKeyFocusesTheFirstChild) {
  auto* box = Add<TXPGroupBox>(10, 10);
  box->SetCaption("&Options");
  auto* check = new TXPCheckBox(&form);
  check->SetParent(box);
  check->SetBounds(10, 30, 100, 17);
  test::PumpPending();
  // A letter that is not the access key must be answered with 0, so that the search can go on with
  // other controls, and must leave the focus where it is.
  EXPECT_EQ(box->Perform(CM_DIALOGCHAR, 'x', 0), 0);
  EXPECT_FALSE(check->Focused());
  // The lower case letter matches the "&O" of the caption. The box passes the focus on to its
  // child.
  EXPECT_EQ(box->Perform(CM_DIALOGCHAR, 'o', 0), 1);
  EXPECT_TRUE(check->Focused());
}

TEST_F(GroupBoxForm, ResizeKeepsTheFrameStripInvalid) {
  auto* box = Add<TXPGroupBox>(10, 10);
  test::PumpPending();
  struct Case {
    TRect dest, valid;
  } cases[] = {
      {Rect(0, 0, 185, 105), Rect(0, 0, 180, 100)},  // growing: the old edges move in by 5
      {Rect(0, 0, 220, 130), Rect(0, 0, 195, 115)},  // shrinking: 5 inside the new edges
      {Rect(0, 0, 200, 120), Rect(0, 0, 200, 120)},  // the same edges stay
      {Rect(4, 6, 189, 111), Rect(8, 12, 188, 112)},  // moved by the destination's offset
  };
  // Each side's kept edge is the smaller of the old and new size, less 5 where they differ. In the
  // last case 185 x 105 shrinks to 180 x 100 and is moved by the offset 4, 6 once more, giving
  // left 8, top 12, right 188 and bottom 112.
  for (const Case& c : cases) {
    TNCCalcSizeParams p{};
    p.rgrc[0] = Rect(0, 0, 200, 120);
    p.rgrc[1] = c.dest;
    EXPECT_EQ(box->Perform(WM_NCCALCSIZE, 1, reinterpret_cast<LPARAM>(&p)), 0x0400);
    EXPECT_EQ(p.rgrc[2], c.valid);
  }
}

TEST_F(GroupBoxForm, FrameOfEachLook) {
  struct Case {
    bool ownLook;
    TColor outer, inner;  // the frame's left column at mid height, and the column right of it
  };
  for (const Case& c : {Case{false, clBtnShadow, clBtnHighlight}, Case{true, XPShadowColor, clWhite}}) {
    SetXPLookSwitch(c.ownLook);
    InitColorScheme();
    // The list of cases was evaluated before InitColorScheme ran for this look, so the shadow
    // colour is read again here.
    const TColor outer = c.ownLook ? XPShadowColor : c.outer;
    auto* box = Add<TXPGroupBox>(10, 10);
    box->SetCaption("Frame");
    // Row 50 of 105 is well below the caption and above the bottom edge, so the two columns show
    // nothing but the frame and what lies beside it.
    auto image = test::GetWindowImage(box->Handle());
    SCOPED_TRACE(c.ownLook ? "own look" : "classic");
    EXPECT_EQ(test::PixelAt(*image, 0, 50), GroupRgb(outer));
    EXPECT_EQ(test::PixelAt(*image, 1, 50), GroupRgb(c.inner));
    if (c.ownLook) {
      // The corners are cut: the frame's corner pixel shows the parent's white.
      EXPECT_EQ(test::PixelAt(*image, 0, 104), GroupRgb(clWhite));
      EXPECT_EQ(test::PixelAt(*image, 2, 104), GroupRgb(outer));
    }
    // The next round puts its box at the same place, so this one has to go first.
    delete box;
  }
}

TEST_F(GroupBoxForm, ColumnsAreClamped) {
  auto* g = Group({"a"});
  // The kept value lies between 1 and 16: 0 and -4 give 1, and 20 gives 16.
  for (auto [given, kept] : {std::pair{0, 1}, {20, 16}, {3, 3}, {-4, 1}}) {
    g->SetColumns(given);
    EXPECT_EQ(g->Columns(), kept) << given;
  }
}

TEST_F(GroupBoxForm, ThreeItemsInTwoColumns) {
  // Three items in two columns need two rows, and the columns are filled from top to bottom: "One"
  // and "Two" in the first, "Three" at the top of the second. The second column starts at 8 + 87 =
  // 95.
  auto* g = Group({"One", "Two", "Three"}, 2);
  ASSERT_EQ(g->ButtonCount(), 3);
  TXPGroupButton* b[3] = {g->GetButtons(0), g->GetButtons(1), g->GetButtons(2)};
  EXPECT_EQ(b[0]->Left(), 8);
  EXPECT_EQ(b[1]->Left(), 8);
  EXPECT_EQ(b[2]->Left(), 95);
  EXPECT_EQ(b[2]->Top(), b[0]->Top());
  EXPECT_GT(b[1]->Top(), b[0]->Top());
  EXPECT_EQ(b[0]->Width(), 87);
  EXPECT_TRUE(b[0]->Visible());
  EXPECT_EQ(b[1]->Caption(), "Two");
  // The index equal to the count is the first invalid one and raises instead of returning null.
  EXPECT_THROW(g->GetButtons(3), EListError);
}

TEST_F(GroupBoxForm, RightToLeftMirrorsTheColumns) {
  auto* g = Group({"One", "Two", "Three"}, 2);
  g->SetBiDiMode(TBiDiMode::bdRightToLeft);
  g->ArrangeGroupButtons();
  // The first column now lies at the right: the same margin of 8 and column width of 87 are taken
  // off the client width.
  EXPECT_EQ(g->GetButtons(0)->Left(), g->ClientWidth() - 8 - 87);
  EXPECT_EQ(g->GetButtons(2)->BiDiMode(), TBiDiMode::bdRightToLeft);
}

TEST_F(GroupBoxForm, ItemIndexIsClamped) {
  auto* g = Group({"a", "b", "c"});
  // The index is kept between -1 and the last item: 10 becomes 2, and -5 becomes -1. At -1 no
  // button is checked, otherwise exactly one is.
  for (auto [given, kept] : {std::pair{10, 2}, {-5, -1}, {1, 1}}) {
    g->SetItemIndex(given);
    EXPECT_EQ(g->ItemIndex(), kept) << given;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(g->GetButtons(i)->GetChecked(), i == kept) << given << " " << i;
  }
}

TEST_F(GroupBoxForm, ItemIndexSetWhileLoadingWaitsForTheButtons) {
  auto* g = Add<TXPRadioGroup>(10, 10);
  // While loading, the index can arrive before the items it refers to. Clamping it at once against
  // an empty list would lose it, so it is kept as given until Loaded has made the buttons.
  g->BeginLoading();
  g->SetItemIndex(2);
  g->Items().Add("a");
  g->Items().Add("b");
  g->Items().Add("c");
  EXPECT_EQ(g->ItemIndex(), 2);
  EXPECT_EQ(g->ButtonCount(), 0);
  g->Loaded();
  ASSERT_EQ(g->ButtonCount(), 3);
  EXPECT_EQ(g->ItemIndex(), 2);
  EXPECT_TRUE(g->GetButtons(2)->GetChecked());

  // An index past the items read is brought within them once the buttons exist.
  auto* h = Add<TXPRadioGroup>(10, 150);
  h->BeginLoading();
  h->SetItemIndex(7);
  h->Items().Add("x");
  h->Loaded();
  // With one item the highest index is 0, so the 7 kept during loading is lowered in Loaded and
  // the matching button is checked.
  EXPECT_EQ(h->ItemIndex(), 0);
  EXPECT_TRUE(h->GetButtons(0)->GetChecked());
}

TEST_F(GroupBoxForm, DeletingTheCheckedItemLowersItemIndex) {
  auto* g = Group({"a", "b", "c"});
  g->SetItemIndex(2);
  // Removes the checked item, which is also the last, so the index moves from 2 to 1, the new last
  // item, and that button takes over the check.
  g->Items().Delete(2);
  EXPECT_EQ(g->ItemIndex(), 1);
  ASSERT_EQ(g->ButtonCount(), 2);
  EXPECT_TRUE(g->GetButtons(1)->GetChecked());
  // One item is left after this, so the index 1 no longer exists and becomes 0. Clearing the list
  // then leaves -1, meaning no choice.
  g->Items().Delete(0);
  EXPECT_EQ(g->ItemIndex(), 0);
  g->Items().Clear();
  EXPECT_EQ(g->ItemIndex(), -1);
  EXPECT_EQ(g->ButtonCount(), 0);
}

TEST_F(GroupBoxForm, ClickingAButtonSetsItemIndexAndClicksOnce) {
  auto* g = Group({"a", "b", "c"});
  int clicks = 0;
  g->OnClick = [&](::TObject*) { ++clicks; };
  auto* button = g->GetButtons(1);
  // The point is in the button's own coordinates: 4 pixels from the left and at half height, so it
  // hits whatever height the font gives.
  test::MouseClick(button->Handle(), {4, button->Height() / 2});
  test::PumpPending();
  EXPECT_EQ(g->ItemIndex(), 1);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(button->GetChecked());
  EXPECT_FALSE(g->GetButtons(0)->GetChecked());
  // Updating the buttons checks the current one without another click.
  g->Items().Add("d");
  // Adding an item sets the checks again from ItemIndex. If that counted as a click, handlers
  // would run without the user having done anything.
  EXPECT_EQ(clicks, 1);
}

TEST_F(GroupBoxForm, KeysOnAButtonReachTheGroup) {
  auto* g = Group({"a", "b"});
  std::string seen;
  g->OnKeyPress = [&](::TObject*, char16_t& key) { seen += static_cast<char>(key); };
  // Only F1 is noted, so key-down messages that may come with the typed text do not disturb the
  // expected string.
  g->OnKeyDown = [&](::TObject*, WORD& key, TShiftState) {
    if (key == VK_F1) seen += "[F1]";
  };
  g->GetButtons(0)->SetFocus();
  test::KeyClick(g->GetButtons(0)->Handle(), VK_F1);
  test::TypeText(g->GetButtons(0)->Handle(), "q");
  test::PumpPending();
  // F1 has no character and shows up only through OnKeyDown, while the "q" comes through
  // OnKeyPress, each exactly once and in this order.
  EXPECT_EQ(seen, "[F1]q");
}

TEST_F(GroupBoxForm, ButtonsFollowEnabledAndSmoothDraw) {
  auto* g = Group({"a", "b"});
  g->SetEnabled(false);
  g->SetSmoothDraw(true);
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(g->GetButtons(i)->Enabled());
    EXPECT_TRUE(g->GetButtons(i)->SmoothDraw());
  }
  // A button made after the group was disabled must take over that state too, not only those that
  // existed when it was set.
  g->Items().Add("c");
  EXPECT_FALSE(g->GetButtons(2)->Enabled());
}

}  // namespace
