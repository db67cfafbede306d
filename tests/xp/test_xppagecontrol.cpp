// The page control: tab measures, visible-tab indexes, the selection protocol with its events,
// removing and moving pages, the scroll buttons, the sheet's container check and the XP look's
// tabs at the bottom.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Forms.h"
#include "platform/gui/testing/GuiTesting.h"
#include "tests/support/LookSwitchGuard.h"
#include "xp/controls/XPUpDown.h"
#include "xp/forms/PageControl.h"

using namespace gui;

namespace {

// Captions measure what the test says: "w<N>" is N pixels wide.
class TMeasuredPageControl : public TWinXPPageControl {
 public:
  using TWinXPPageControl::TWinXPPageControl;

 protected:
  // A caption such as "w31" yields 31, read from the digits after the "w". A lone "w", an empty
  // caption or another first letter falls back to the inherited measure. A caption that starts
  // with "w" must go on with a number, since std::stoi throws on something like "wide".
  int CaptionWidth(int index) override {
    const std::string caption = Pages(index)->Caption();
    return caption.size() > 1 && caption[0] == 'w' ? std::stoi(caption.substr(1)) : TWinXPPageControl::CaptionWidth(index);
  }
};

// Form is the only object TearDown deletes. The page control and the sheets are created with Form
// as their constructor argument, and a test deletes a sheet itself only where the removal is what
// it checks.
struct TPageControlTest : ::testing::Test {
  TForm* Form = nullptr;
  TMeasuredPageControl* Pages = nullptr;
  std::vector<std::string> Events;

  void SetUp() override {
    Form = new TForm(nullptr);
    Form->SetBounds(100, 100, 400, 300);
    Pages = new TMeasuredPageControl(Form);
    Pages->SetParent(Form);
    Pages->SetBounds(10, 10, 300, 200);
    Form->Show();
    // This handler leaves its bool reference untouched, so a selection goes ahead unless a test
    // installs a handler that refuses it.
    Pages->OnChanging = [this](::TObject*, bool&) { Events.push_back("changing"); };
    Pages->OnChange = [this](::TObject*) { Events.push_back("change"); };
  }
  void TearDown() override { delete Form; }

  // The sheet gets its caption before it joins the control, so the page is added with its final
  // text.
  TWinXPTabSheet* AddPage(const std::string& caption) {
    auto* sheet = new TWinXPTabSheet(Form);
    sheet->SetCaption(caption);
    sheet->SetPageControl(Pages);
    return sheet;
  }
};

// The cases sit around the minimum: 10 + 12 = 22 is raised to 42, 30 + 12 = 42 meets it exactly,
// 31 + 12 = 43 is the first to exceed it, and 100 + 12 = 112.
TEST_F(TPageControlTest, TabWidthIsTheCaptionPlusTwelveAndAtLeastFortyTwo) {
  struct {
    const char* caption;
    int width;
  } cases[] = {{"w10", 42}, {"w30", 42}, {"w31", 43}, {"w100", 112}};
  for (const auto& c : cases) {
    TWinXPTabSheet* sheet = AddPage(c.caption);
    // Sheets from earlier rounds stay in the control, so the index is asked of the sheet rather
    // than assumed to be 0.
    EXPECT_EQ(Pages->TabWidth(sheet->PageIndex()), c.width) << c.caption;
  }
}

TEST_F(TPageControlTest, HiddenTabsAreSkippedByTheVisibleIndexes) {
  TWinXPTabSheet* first = AddPage("One");
  TWinXPTabSheet* second = AddPage("Two");
  TWinXPTabSheet* third = AddPage("Three");
  // Hiding the tab keeps the page in the list: page index 1 still answers, with a width of 0.
  second->SetTabVisible(false);
  EXPECT_EQ(Pages->TabWidth(1), 0);
  // SetTabIndex counts visible tabs only. With the second hidden, visible index 1 is the third
  // page, whose page index is 2.
  Pages->SetTabIndex(1);
  EXPECT_EQ(Pages->ActivePage(), third);
  EXPECT_EQ(Pages->TabIndex(), 1);
  EXPECT_EQ(third->TabIndex(), 1);
  EXPECT_EQ(second->TabIndex(), -1);
  EXPECT_EQ(first->TabIndex(), 0);
  EXPECT_TRUE(third->Visible());
  EXPECT_FALSE(first->Visible());
}

TEST_F(TPageControlTest, SelectingFromCodeAsksThenTells_AndARefusalKeepsTheTab) {
  AddPage("One");
  TWinXPTabSheet* second = AddPage("Two");
  // Drops whatever adding the pages may have logged, so the list holds just the events of the next
  // selection.
  Events.clear();
  Pages->SetActivePage(second);
  EXPECT_EQ(Events, (std::vector<std::string>{"changing", "change"}));
  EXPECT_EQ(Pages->TabIndex(), 1);

  Events.clear();
  // Replaces the fixture's handler with one that logs and then refuses. OnChange stays connected,
  // so a change that slipped through would show up as a second entry.
  Pages->OnChanging = [this](::TObject*, bool& allow) {
    Events.push_back("changing");
    allow = false;
  };
  Pages->SetTabIndex(0);
  EXPECT_EQ(Events, (std::vector<std::string>{"changing"}));
  EXPECT_EQ(Pages->TabIndex(), 1);
}

TEST_F(TPageControlTest, ThePageChosenWhileLoadingFiresNeitherEvent) {
  AddPage("One");
  TWinXPTabSheet* second = AddPage("Two");
  Events.clear();
  // BeginLoading and Loaded bracket the loading phase. The events are checked inside it and again
  // after Loaded, because a selection that was only postponed could still fire at that point.
  Pages->BeginLoading();
  Pages->SetTabIndex(1);
  EXPECT_TRUE(Events.empty());
  Pages->Loaded();
  EXPECT_TRUE(Events.empty());
  EXPECT_EQ(Pages->ActivePage(), second);
  EXPECT_EQ(Pages->TabIndex(), 1);
}

TEST_F(TPageControlTest, RemovingTheActivePageActivatesTheNextOneForwardsWrapping) {
  TWinXPTabSheet* a = AddPage("A");
  TWinXPTabSheet* b = AddPage("B");
  TWinXPTabSheet* c = AddPage("C");
  Pages->SetActivePage(b);
  // Deleting a sheet takes its page out of the control. B was at index 1, C moves down into that
  // place, and C becomes active.
  delete b;
  EXPECT_EQ(Pages->ActivePage(), c);
  EXPECT_EQ(Pages->PageCount(), 2);
  delete c;  // the last one: the next forwards wraps to the first
  EXPECT_EQ(Pages->ActivePage(), a);
  EXPECT_EQ(Pages->TabIndex(), 0);
  delete a;
  EXPECT_EQ(Pages->ActivePage(), nullptr);
  EXPECT_EQ(Pages->TabIndex(), -1);
  EXPECT_EQ(Pages->PageCount(), 0);
}

TEST_F(TPageControlTest, PageIndexMovesThePageAndMakesItCurrent) {
  TWinXPTabSheet* a = AddPage("A");
  TWinXPTabSheet* b = AddPage("B");
  TWinXPTabSheet* c = AddPage("C");
  Pages->SetActivePage(b);
  // The order A, B, C becomes B, C, A: the index is the final position, counted after the page has
  // left its old one. B was active before, so the check on ActivePage shows that the moved page
  // takes over.
  a->SetPageIndex(2);
  EXPECT_EQ(Pages->Pages(0), b);
  EXPECT_EQ(Pages->Pages(1), c);
  EXPECT_EQ(Pages->Pages(2), a);
  EXPECT_EQ(Pages->ActivePage(), a);
  EXPECT_EQ(Pages->Tabs().Strings(2), "A");
}

TEST_F(TPageControlTest, ASheetInAnotherContainerIsRefused) {
  auto* sheet = new TWinXPTabSheet(Form);
  // A try block is used so that the message text can be compared too. FAIL leaves the test at once
  // when no exception comes.
  try {
    sheet->SetParent(Form);
    FAIL() << "no error";
  } catch (const EInvalidOperation& e) {
    EXPECT_STREQ(e.what(), "TWinXPTabSheet can be inserted only in TWinXPPageControl.");
  }
  // The refused call leaves the sheet without a parent, so the same object can still be put into
  // the page control.
  EXPECT_EQ(sheet->Parent(), nullptr);
  sheet->SetParent(Pages);  // a page control as parent makes it a page
  EXPECT_EQ(sheet->PageControl(), Pages);
}

TEST_F(TPageControlTest, TheCaptionsListIsAViewOnThePages) {
  Pages->Tabs().Add("First");
  Pages->Tabs().Add("Second");
  ASSERT_EQ(Pages->PageCount(), 2);
  EXPECT_EQ(Pages->Pages(1)->Caption(), "Second");
  Pages->Tabs().SetStrings(0, "Renamed");
  EXPECT_EQ(Pages->Pages(0)->Caption(), "Renamed");
  // Deleting a caption deletes its page, and "Second" moves down to index 0.
  Pages->Tabs().Delete(0);
  ASSERT_EQ(Pages->PageCount(), 1);
  EXPECT_EQ(Pages->Tabs().Strings(0), "Second");
  Pages->Tabs().Clear();
  EXPECT_EQ(Pages->PageCount(), 0);
}

TEST_F(TPageControlTest, ScrollButtonsAppearForTabsWiderThanTheControl_AndScrollingStopsAtTheLastTab) {
  for (int i = 0; i < 6; ++i) AddPage("w80");  // 6 x 92 = 552 > 300 - 6
  TXPUpDown* buttons = Pages->ScrollButtons();
  EXPECT_TRUE(buttons->Visible());
  const int limit = buttons->Left();
  // Ten steps are more than six tabs can need, so the surplus ones must be ignored once the last
  // tab is in view.
  for (int i = 0; i < 10; ++i) Pages->ScrollTabs(1);
  const int start = Pages->StartTab();
  EXPECT_GT(start, 0);
  EXPECT_LE(Pages->TabRect(5).Right, limit);        // the last tab is fully shown
  EXPECT_GT(Pages->TabRect(5).Right + 92, limit);   // and one more step would not be needed
  Pages->ScrollTabs(1);
  EXPECT_EQ(Pages->StartTab(), start);
  Pages->ScrollTabs(-1);
  EXPECT_EQ(Pages->StartTab(), start - 1);

  while (Pages->PageCount() > 2) delete Pages->Pages(Pages->PageCount() - 1);
  // Two tabs take 2 x 92 = 184 pixels and fit again, so the buttons go away and the scroll
  // position returns to the first tab.
  EXPECT_FALSE(buttons->Visible());
  EXPECT_EQ(Pages->StartTab(), 0);
}

// The row of the strip where the tabs are drawn, read back: the XP look's top-tab picture has its
// selected state's accent line at its top edge, so with the strip at the bottom the accent is at
// the bottom of the current tab.
TEST_F(TPageControlTest, InTheOwnLookTabsAtTheBottomShowTheTopTabPictureUpsideDown) {
  TLookSwitchGuard guard;
  SetXPLookSwitch(true);
  InitColorScheme();
  AddPage("w40");
  AddPage("w40");
  // Reads the middle column of the current tab from a picture of the window and returns the
  // offsets of the accent rows from the tab's top, with the tab's height. Offsets keep the two
  // strip positions comparable.
  auto accentRows = [&] {
    std::unique_ptr<TBitmap> image = test::GetWindowImage(Pages->Handle());
    const TRect tab = Pages->TabRect(Pages->CurrentTabIndex());
    std::vector<int> rows;
    for (int y = tab.Top; y < tab.Bottom; ++y) {
      const TColor c = test::PixelAt(*image, tab.Left + tab.Width() / 2, y);
      // A TColor keeps red in its low byte and blue in bits 16 to 23. Asking for low blue as well
      // as high red leaves out white.
      if ((c & 0xFF) > 200 && ((c >> 16) & 0xFF) < 120) rows.push_back(y - tab.Top);  // orange
    }
    return std::make_pair(rows, tab.Height());
  };
  const auto [topRows, topHeight] = accentRows();
  ASSERT_FALSE(topRows.empty());
  EXPECT_LE(topRows.back(), 2);
  Pages->SetTabPosition(TWinXPTabPosition::tpBottom);
  const auto [bottomRows, bottomHeight] = accentRows();
  ASSERT_FALSE(bottomRows.empty());
  // The mirror of the check above: the first accent row must lie in the last three, so a tab 20
  // high allows offsets 17 to 19.
  EXPECT_GE(bottomRows.front(), bottomHeight - 3);
}

}  // namespace
