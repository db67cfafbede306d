// The tab set: measuring, tab rectangles and the control's height, the arrow pair's visibility and
// states, selection and its events, deleting and clearing tabs with the ownership of the stored
// objects, the image rectangle and the tab picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/Forms.h"
#include "platform/gui/testing/GuiTesting.h"
#include "xp/controls/XPTabSet.h"

using namespace gui;

namespace {

// Counts its destructions.
struct TTabSetProbe : ::TObject {
  // The counter belongs to the test and is held by reference, so it must outlive each probe.
  explicit TTabSetProbe(int& count) : Count(count) {}
  ~TTabSetProbe() override { ++Count; }
  int& Count;
};

// Puts a tab set 300 pixels wide on a shown form and logs its two selection events as strings in
// one list, so that a test can compare their order, index and reason at once. Tests clear the list
// after their setup steps to leave only the events they are about.
struct TabSetForm : ::testing::Test {
  TForm form{nullptr};
  TXpNiceTabSet* tabs = nullptr;
  std::vector<std::string> events;

  void SetUp() override {
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetBounds(0, 0, 400, 200);
    form.Font().SetHeight(-11);
    form.Show();
    tabs = new TXpNiceTabSet(&form);
    tabs->SetParent(&form);
    tabs->SetBounds(0, 0, 300, 21);
    tabs->OnChange = [this](::TObject*) { events.push_back("change"); };
    tabs->OnChanged = [this](::TObject*, int index, TXpTabChangeReason reason) {
      // Any reason other than tcrUser is logged as "code".
      events.push_back("changed " + std::to_string(index) + (reason == tcrUser ? " user" : " code"));
    };
    test::PumpPending();
  }
  // The width of a tab with an empty caption and no image.
  int BlankTabWidth() {
    // Measures with a temporary tab and then clears the whole strip, so it may only be called
    // while there are no tabs to keep.
    tabs->Tabs().Add("");
    const int w = tabs->Tabs().Data(0)->TabSize.cx;
    tabs->Tabs().Clear();
    return w;
  }
  // Three blank tabs made `widths` wide by their image widths.
  void AddTabsOfWidths(std::vector<int> widths) {
    // Has to run before the image size handler is set, or the blank width would already contain an
    // image.
    const int blank = BlankTabWidth();
    tabs->SetOnCalcImageSize([widths, blank](::TObject*, int i, TSize& size) {
      // An image widens a tab by its own width plus 2. If a blank tab were 14 wide, a wanted width
      // of 40 would give an image of 24, and 14 + 24 + 2 = 40. Each width must therefore exceed
      // the blank one by more than 2. The image height of 1 keeps it from making the tab taller.
      // The handler outlives this call, so it captures copies.
      size = TSize{widths[static_cast<std::size_t>(i)] - blank - 2, 1};
    });
    for (std::size_t i = 0; i < widths.size(); ++i) tabs->Tabs().Add("");
  }
};

TEST_F(TabSetForm, NewTabSet) {
  // A separate instance is used because the fixture has already resized its own and set handlers
  // on it.
  TXpNiceTabSet fresh(nullptr);
  EXPECT_EQ(fresh.Width(), 185);
  EXPECT_EQ(fresh.Height(), 21);
  EXPECT_EQ(fresh.TabIndex(), -1);
  EXPECT_FALSE(fresh.TabStop);
  EXPECT_FALSE(fresh.Transparent());
  EXPECT_EQ(fresh.Options(), tsoDrawBaseLine | tsoOpenActiveTab | tsoDrawPartlyTabs);
}

TEST_F(TabSetForm, ColoursAssignLeavesTheTextColours) {
  TXpNiceTabSet other(nullptr);
  other.Colors().SetColor(0x102030);
  other.Colors().SetTabColor(0x405060);
  other.Colors().SetEndColor(0x708090);
  // Both text colours are set away from their defaults, so that the checks at the end would notice
  // if Assign copied them.
  other.Colors().SetActiveTextColor(0x0000FF);
  other.Colors().SetInactiveTextColor(0x00FF00);
  tabs->Colors().Assign(&other.Colors());
  EXPECT_EQ(tabs->Colors().Color(), static_cast<TColor>(0x102030));
  EXPECT_EQ(tabs->Color(), static_cast<TColor>(0x102030));  // the strip's colour is the control's
  EXPECT_EQ(tabs->Colors().TabColor(), static_cast<TColor>(0x405060));
  EXPECT_EQ(tabs->Colors().EndColor(), static_cast<TColor>(0x708090));
  EXPECT_EQ(tabs->Colors().ActiveTextColor(), clBtnText);
  EXPECT_EQ(tabs->Colors().InactiveTextColor(), clWindowText);
}

TEST_F(TabSetForm, TabsOverlapByOnePixel) {
  AddTabsOfWidths({40, 50, 60});
  for (int i = 0; i < 3; ++i) EXPECT_EQ(tabs->Tabs().Data(i)->TabSize.cx, 40 + 10 * i);
  // The first tab starts one pixel left of the strip and each next one a pixel before the previous
  // end: -1 + 40 - 1 = 38, then 38 + 50 - 1 = 87. The last tab ends at 147.
  EXPECT_EQ(tabs->TabRect(0).Left, -1);
  EXPECT_EQ(tabs->TabRect(1).Left, 38);
  EXPECT_EQ(tabs->TabRect(2).Left, 87);
  EXPECT_EQ(tabs->TabRect(2).Width(), 60);
  // An index past the last tab gives an empty rectangle.
  EXPECT_TRUE(tabs->TabRect(3).IsEmpty());
  // Tab 1 covers 38 to 88, so x = 50 hits it, while 250 is past the end of the last tab at 147 and
  // gives -1.
  EXPECT_EQ(tabs->IndexOfTabAt(50, 5), 1);
  EXPECT_EQ(tabs->IndexOfTabAt(250, 5), -1);
}

TEST_F(TabSetForm, EmptyCaptionMeasuresAsOneBlank) {
  tabs->Tabs().Add("");
  tabs->Tabs().Add(" ");
  tabs->Tabs().Add("Wide caption");
  EXPECT_EQ(tabs->Tabs().Data(0)->TabSize.cx, tabs->Tabs().Data(1)->TabSize.cx);
  // Wider than the two text margins alone, so the empty caption was measured with some text in it.
  EXPECT_GT(tabs->Tabs().Data(0)->TabSize.cx, 2 * tabs->Margins().HorzText);
  EXPECT_GT(tabs->Tabs().Data(2)->TabSize.cx, tabs->Tabs().Data(1)->TabSize.cx);
}

TEST_F(TabSetForm, HeightFollowsTheFirstTabAfterAResize) {
  tabs->Tabs().Add("One");
  // The width is changed only to make the control recompute its height from the first tab.
  tabs->SetWidth(280);
  EXPECT_EQ(tabs->Height(), tabs->Tabs().Data(0)->TabSize.cy + 1);
  EXPECT_EQ(tabs->ScrollButtons().Top(), 1);
}

TEST_F(TabSetForm, ImageIsCentredByItsHeight) {
  TRect drawn;
  tabs->SetOnCalcImageSize([](::TObject*, int, TSize& size) { size = TSize{16, 24}; });
  tabs->OnDrawImage = [&](::TObject*, int, TXPTabData*, const TRect& r, bool) { drawn = r; };
  tabs->Tabs().Add("Tab");
  tabs->SetWidth(290);
  EXPECT_EQ(tabs->Tabs().Data(0)->TabSize.cy, 24 + 2 * 3);
  // The picture itself is not needed; painting is what calls OnDrawImage and fills in the
  // rectangle.
  test::GetWindowImage(tabs->Handle());
  const TRect tab = tabs->TabRect(0);
  // The tab is 30 high and the image 24, which leaves (30 - 24) / 2 = 3 above it.
  EXPECT_EQ(drawn, Bounds(tab.Left + 7, tab.Top + (tab.Height() - 24) / 2, 16, 24));
  EXPECT_EQ(drawn.Top, 3);
}

TEST_F(TabSetForm, ArrowsShowWhenTheLastTabIsCut) {
  AddTabsOfWidths({40, 50, 60});
  EXPECT_FALSE(tabs->ScrollButtons().Visible());
  EXPECT_EQ(tabs->StartTab(), 0);
  EXPECT_EQ(tabs->ScrollButtonsWidth(), 0);
  // The three tabs end at 147: they fit in 300 but not in 120, so the last one is cut and the
  // arrows appear.
  tabs->SetWidth(120);
  ASSERT_TRUE(tabs->ScrollButtons().Visible());
  EXPECT_FALSE(tabs->ScrollButtons().UpEnabled());
  EXPECT_TRUE(tabs->ScrollButtons().DownEnabled());
  const int h = tabs->Tabs().Data(0)->TabSize.cy - 1;
  // Two square arrows side by side, one pixel below the top. A tab height of 21 would give h = 20
  // and a pair of 40 x 20.
  EXPECT_EQ(tabs->ScrollButtons().BoundsRect(), Bounds(0, 1, 2 * h, h));
  // The tabs start right of the arrows.
  EXPECT_EQ(tabs->TabRect(0).Left, 2 * h + 3 - 1);
  // Scrolling by one moves the start; the left arrow is enabled then.
  tabs->ScrollTabs(1);
  EXPECT_EQ(tabs->StartTab(), 1);
  EXPECT_TRUE(tabs->ScrollButtons().UpEnabled());
  // Wide enough again: the arrows hide and the strip goes back to the first tab.
  tabs->SetWidth(300);
  EXPECT_FALSE(tabs->ScrollButtons().Visible());
  EXPECT_EQ(tabs->StartTab(), 0);
}

TEST_F(TabSetForm, ArrowsAtTheRightLeaveTheTabsAtTheStart) {
  AddTabsOfWidths({40, 50, 60});
  tabs->SetScrollbuttonsPos(sbpRight);
  tabs->SetWidth(121);
  ASSERT_TRUE(tabs->ScrollButtons().Visible());
  const int w = tabs->ScrollButtons().Width();
  EXPECT_EQ(tabs->ScrollButtons().Left(), 121 - w);
  // With the pair flush against the right edge the tabs need not make room, so the first keeps its
  // usual start at -1.
  EXPECT_EQ(tabs->TabRect(0).Left, -1);
  EXPECT_EQ(tabs->ScrollButtonsWidth(), w);
}

TEST_F(TabSetForm, HotTrackingFollowsTheMouse) {
  AddTabsOfWidths({40, 50, 60});
  tabs->SetOptions(tabs->Options() | tsoHotTrack);
  TColor hotColor = clNone;
  TFontStyles hotStyle = 0;
  // The handler is asked for the font of each tab; it records only that of the tab under the
  // mouse.
  tabs->OnGetTabFont = [&](::TObject*, int index, TFont& font) {
    if (index == tabs->HighlightedIndex()) {
      hotColor = font.Color();
      hotStyle = font.Style();
    }
  };
  // x = 60 lies in tab 1, which covers 38 to 88; x = 10 further down lies in tab 0.
  test::MouseMove(tabs->Handle(), {60, 5});
  test::PumpPending();
  EXPECT_EQ(tabs->HighlightedIndex(), 1);
  EXPECT_EQ(hotColor, clHotLight);
  EXPECT_TRUE(hotStyle & fsUnderline);
  test::MouseMove(tabs->Handle(), {10, 5});
  test::PumpPending();
  EXPECT_EQ(tabs->HighlightedIndex(), 0);
  // The leave message is sent directly, so the result does not depend on where the real pointer
  // is.
  tabs->Perform(CM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(tabs->HighlightedIndex(), -1);
  EXPECT_TRUE(events.empty());  // hovering selects nothing
}

TEST_F(TabSetForm, StartTabIsNotScrolledFurtherThanNeeded) {
  AddTabsOfWidths({40, 50, 60});
  tabs->SetWidth(120);
  // From tab 1 on, the last tab ends at 49 + 60 - 1 within 120: the start stays 1.
  tabs->SetStartTab(2);
  EXPECT_EQ(tabs->StartTab(), 1);
  // A negative start is raised to the first tab.
  tabs->SetStartTab(-3);
  EXPECT_EQ(tabs->StartTab(), 0);
}

TEST_F(TabSetForm, SelectionFiresChangeThenChanged) {
  AddTabsOfWidths({40, 50, 60});
  tabs->SetTabIndex(0);
  EXPECT_EQ(events, (std::vector<std::string>{"change", "changed 0 code"}));
  events.clear();
  // Selecting the tab that is already selected fires neither event.
  tabs->SetTabIndex(0);
  EXPECT_TRUE(events.empty());
  test::MouseClick(tabs->Handle(), {60, 5});
  test::PumpPending();
  EXPECT_EQ(tabs->TabIndex(), 1);
  EXPECT_EQ(events, (std::vector<std::string>{"change", "changed 1 user"}));
  events.clear();
  // An index past the end selects the last tab, and one below -1 clears the selection. The events
  // carry the corrected index: 2 for 9 and -1 for -7.
  tabs->SetTabIndex(9);
  EXPECT_EQ(tabs->TabIndex(), 2);
  tabs->SetTabIndex(-7);
  EXPECT_EQ(tabs->TabIndex(), -1);
  EXPECT_EQ(events, (std::vector<std::string>{"change", "changed 2 code", "change", "changed -1 code"}));
}

TEST_F(TabSetForm, SelectingScrollsTheTabIntoView) {
  AddTabsOfWidths({40, 50, 60});
  tabs->SetWidth(120);
  tabs->SetTabIndex(2);
  // Counted from tab 0 the last tab would end at 147, beyond the width of 120, so the selection
  // has to move the start.
  EXPECT_LE(tabs->TabRect(2).Right, tabs->Width());
  EXPECT_GT(tabs->StartTab(), 0);
  tabs->SetTabIndex(0);
  EXPECT_EQ(tabs->StartTab(), 0);
}

TEST_F(TabSetForm, ArrowsSwitchTabsWhenAsked) {
  AddTabsOfWidths({40, 50, 60});
  tabs->SetOptions(tabs->Options() | tsoSwitchTabsByArrows);
  tabs->SetWidth(120);
  tabs->SetTabIndex(2);
  events.clear();
  // There is no wrap to the first tab, and a step that changes nothing fires no events.
  tabs->ScrollButtons().DownStep();  // the right arrow on the last tab
  EXPECT_EQ(tabs->TabIndex(), 2);
  EXPECT_TRUE(events.empty());
  // Enabled by hand, so that the step does not depend on the state the earlier calls left the
  // arrow in.
  tabs->ScrollButtons().SetUpEnabled(true);
  tabs->ScrollButtons().UpStep();
  EXPECT_EQ(tabs->TabIndex(), 1);
  EXPECT_EQ(events, (std::vector<std::string>{"change", "changed 1 code"}));
}

TEST_F(TabSetForm, DeletingAndClearingReselect) {
  AddTabsOfWidths({40, 50, 60});
  tabs->SetTabIndex(2);
  events.clear();
  // The selected tab is also the last one, so its index is gone after the delete. The selection
  // falls back to tab 1 and reports it like any other change made in code.
  tabs->Tabs().Delete(2);
  EXPECT_EQ(tabs->TabIndex(), 1);
  EXPECT_EQ(events, (std::vector<std::string>{"change", "changed 1 code"}));
  tabs->Tabs().Clear();
  EXPECT_EQ(tabs->TabIndex(), -1);
}

TEST_F(TabSetForm, DeleteFreesTheStoredObjectClearDoesNot) {
  int freed = 0;
  auto* kept = new TTabSetProbe(freed);
  tabs->Tabs().AddObject("a", new TTabSetProbe(freed));
  tabs->Tabs().AddObject("b", kept);
  EXPECT_EQ(tabs->Tabs().Objects(1), kept);
  // Objects move with their tabs: "b" is now first and "a" second, so the Delete(1) that follows
  // frees the probe of "a".
  tabs->Tabs().Move(1, 0);
  EXPECT_EQ(tabs->Tabs().Objects(0), kept);
  EXPECT_EQ(freed, 0);
  tabs->Tabs().Delete(1);
  EXPECT_EQ(freed, 1);
  tabs->Tabs().Clear();
  EXPECT_EQ(freed, 1);
  // Clear dropped the tab but left its object alive, so the test has to free it.
  delete kept;
}

TEST_F(TabSetForm, SelectedTabShowsThePicture) {
  tabs->Tabs().Add("One");
  tabs->Tabs().Add("Two");
  // A dark strip makes the white selected cell and the see-through one easy to tell apart.
  tabs->Colors().SetColor(0x404040);
  tabs->SetTabIndex(1);
  auto image = test::GetWindowImage(tabs->Handle());
  const TRect selected = tabs->TabRect(1);
  const TRect other = tabs->TabRect(0);
  const int y = selected.Height() / 2;
  // The selected cell is opaque white inside; the other one lets the dark strip show through.
  EXPECT_EQ(test::PixelAt(*image, selected.Left + 3, y), static_cast<TColor>(0xFFFFFF));
  const TColor back = test::PixelAt(*image, other.Left + 3, y);
  EXPECT_NE(back, static_cast<TColor>(0xFFFFFF));
  EXPECT_NE(back, static_cast<TColor>(0x404040));
  // Beyond the tabs the strip's colour, under the base line in the frame colour.
  EXPECT_EQ(test::PixelAt(*image, 290, y), static_cast<TColor>(0x404040));
  ASSERT_NE(xptabset::TabPicture(), nullptr);
  EXPECT_EQ(xptabset::TabPicture()->Width(), 30);
}

}  // namespace
