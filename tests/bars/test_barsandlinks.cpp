// Bars and item links: names from captions, user widths, the main menu bar, the bar lock of a
// floating bar, the effective group separator, the group kept when a dragged link goes, recursive
// sub-menus, access keys, and controls made through the register of item classes.
#include "BarTestSupport.h"
#include "bars/manager/XPBarSubItems.h"
#include "bars/manager/XPBarWindowItems.h"

using namespace xpbars;
using namespace bartest;

namespace {

using BarTest = BarsTest;

// A bar takes its name from its first caption, with a number added from the second bar of the same
// caption on: Tools, Tools1, Tools2. Later captions leave the name alone, and the lookup by name
// distinguishes upper and lower case.
TEST_F(BarTest, BarsWithoutNameAreNamedAfterTheirCaptionUniquely) {
  std::vector<TxpBar*> bars;
  for (int i = 0; i < 3; ++i) {
    bars.push_back(Manager->Bars()->Add());
    bars.back()->SetCaption("Tools");
  }
  EXPECT_EQ(bars[0]->Name(), "Tools");
  EXPECT_EQ(bars[1]->Name(), "Tools1");
  EXPECT_EQ(bars[2]->Name(), "Tools2");
  bars[0]->SetCaption("Other");
  EXPECT_EQ(bars[0]->Name(), "Tools") << "a named bar keeps its name";
  EXPECT_EQ(Manager->BarByName("Tools2"), bars[2]);
  EXPECT_EQ(Manager->BarByName("tools2"), nullptr);
}

// User widths are kept between 20 and 600: 5 becomes 20, 1000 becomes 600, and 120 is stored
// unchanged. Each of the three calls announces one change.
TEST_F(BarTest, UserWidthIsClampedAndAnnounced) {
  TxpBar* bar = Manager->Bars()->Add();
  TdxBarItemLink* link = bar->ItemLinks()->Add();
  int changes = 0;
  link->OnChange = [&](::TObject*) { ++changes; };
  const std::pair<int, int> cases[] = {{5, 20}, {1000, 600}, {120, 120}};
  for (const auto& [given, stored] : cases) {
    link->SetUserWidth(given);
    EXPECT_EQ(link->UserWidth(), stored);
    EXPECT_EQ(link->GetWidth(), stored);
  }
  EXPECT_EQ(changes, 3);
  EXPECT_TRUE(link->UserDefine() & udWidth);
  // Clearing the flags drops the stored width too, so the link has none of its own afterwards.
  link->SetUserDefine(0);
  EXPECT_EQ(link->UserWidth(), 0);
}

TEST_F(BarTest, MainMenuBarIsMultiLineAndOnlyOne) {
  TxpBar* first = Manager->Bars()->Add();
  TxpBar* second = Manager->Bars()->Add();
  first->SetIsMainMenu(true);
  EXPECT_EQ(Manager->MainMenuBar(), first);
  EXPECT_TRUE(first->MultiLine());
  first->SetMultiLine(false);
  EXPECT_TRUE(first->MultiLine()) << "refused for the main menu";
  // Only one bar can hold the role, so giving it to the second takes it from the first, and the
  // multi-line state that came with the role goes as well. Deleting the holder must also clear the
  // manager's pointer to it.
  second->SetIsMainMenu(true);
  EXPECT_FALSE(first->IsMainMenu());
  EXPECT_FALSE(first->MultiLine());
  EXPECT_EQ(Manager->MainMenuBar(), second);
  delete second;
  EXPECT_EQ(Manager->MainMenuBar(), nullptr);
}

TEST_F(BarTest, AFloatingBarUnderItsLockTakesTheLastRequestedStateOnce) {
  TxpBar* bar = AddFixedBar(30, 60, 22);
  bar->SetVisible(true);
  int changes = 0;
  bar->OnVisibleChanged = [&](::TObject*) { ++changes; };
  // Under the lock the three requests leave Visible() at true and raise no event. Unlocking
  // applies the last one, false, as a single change, so a flicker of requests reaches the window
  // and the handler once.
  bar->SetLockUpdate(true);
  bar->SetVisible(false);
  bar->SetVisible(true);
  bar->SetVisible(false);
  EXPECT_TRUE(bar->Visible());
  EXPECT_EQ(changes, 0);
  bar->SetLockUpdate(false);
  EXPECT_FALSE(bar->Visible());
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(gui::IsWindowVisible(bar->GetControl()->Handle()));
}

// Links to buttons; `hidden` links are made invisible.
std::vector<TdxBarItemLink*> MakeLinks(TxpBarManager* manager, TdxBarItemLinks* links, int n) {
  // The manager owns the buttons, and the links are appended in the order returned, so callers can
  // address them by index. An entry is stale once its link has been deleted.
  std::vector<TdxBarItemLink*> out;
  for (int i = 0; i < n; ++i) {
    auto* button = new TxpBarButton(manager);
    TdxBarItemLink* link = links->Add();
    link->SetItem(button);
    out.push_back(link);
  }
  return out;
}

// BeginGroup() is the link's own flag, GetBeginGroup() whether a separator shows. Link 1 is
// hidden, so its separator shows on link 2 and goes no further. With link 0 hidden too, link 2
// comes first and shows none, even with its own flag set.
TEST_F(BarTest, SeparatorOfHiddenLinksShowsOnTheNextVisibleButNeverOnTheFirst) {
  TxpBar* bar = Manager->Bars()->Add();
  auto links = MakeLinks(Manager, bar->ItemLinks(), 4);
  links[1]->SetBeginGroup(true);
  links[1]->SetVisible(false);
  EXPECT_TRUE(links[2]->GetBeginGroup()) << "the hidden link's separator";
  EXPECT_FALSE(links[3]->GetBeginGroup());
  links[0]->SetVisible(false);
  EXPECT_FALSE(links[2]->GetBeginGroup()) << "now the first visible one";
  links[2]->SetBeginGroup(true);
  EXPECT_FALSE(links[2]->GetBeginGroup());
}

TEST_F(BarTest, DraggingAwayALinkThatBeginsAGroupKeepsTheGroup) {
  TxpBar* bar = Manager->Bars()->Add();
  auto links = MakeLinks(Manager, bar->ItemLinks(), 3);
  links[1]->SetBeginGroup(true);
  // Deleting the link marked as dragged passes its group flag to the next link and clears the
  // static pointer, which would otherwise point to a freed link.
  TdxBarItemLinks::DraggingLink = links[1];
  delete links[1];
  EXPECT_TRUE(links[2]->BeginGroup());
  EXPECT_TRUE(links[2]->GetBeginGroup());
  EXPECT_EQ(TdxBarItemLinks::DraggingLink, nullptr);
  EXPECT_EQ(bar->ItemLinks()->Count(), 2);

  delete links[2];  // not dragged: nothing moves
  EXPECT_FALSE(links[0]->BeginGroup());
}

TEST_F(BarTest, ASubItemCannotContainItself) {
  auto* outer = new TxpBarSubItem(Manager);
  auto* inner = new TxpBarSubItem(Manager);
  // The inner sub-item holds the outer one from the start, so both refusals can be tried: outer in
  // itself, and inner in outer, which would close a loop over two levels.
  inner->ItemLinks()->Add()->SetItem(outer);
  TdxBarItemLink* self = outer->ItemLinks()->Add();
  // Caught by hand to compare the message. The refused call must leave the link without an item
  // and must not add it to the item's links, so the count stays at 1.
  try {
    self->SetItem(outer);
    FAIL();
  } catch (const gui::EInvalidOperation& e) {
    EXPECT_STREQ(e.what(), "You cannot create recursive subitems");
  }
  EXPECT_EQ(self->Item(), nullptr);
  EXPECT_EQ(outer->GetLinkCount(), 1) << "only its link in the inner sub-item";
  EXPECT_THROW(outer->ItemLinks()->Add()->SetItem(inner), gui::EInvalidOperation) << "inner holds outer";
  auto* button = new TxpBarButton(Manager);
  outer->ItemLinks()->Add()->SetItem(button);
  EXPECT_TRUE(outer->ItemLinks()->HasItem(button));
  EXPECT_TRUE(inner->ItemLinks()->HasItem(button)) << "through the sub-menu";
}

// An upper-case letter in the caption matches with or without Shift, a lower-case one not with
// Shift. Ctrl rules a match out. A doubled ampersand is text: "R&&D" has no key, while "&&x&y" has
// Y. The question mark is matched through the key and Shift that type it.
TEST(AccessKeys, CaptionKeysFollowTheLayoutAndShiftRules) {
  const gui::TShiftState none, shift{gui::ssShift}, ctrl{gui::ssCtrl};
  struct Case {
    const char* caption;
    gui::WORD key;
    gui::TShiftState shift;
    bool match;
  } cases[] = {{"&File", 'F', none, true},        {"&File", 'F', shift, true},   {"&file", 'F', shift, false},
               {"Save &as", 'A', none, true},      {"R&&D", 'D', none, false},    {"&&x&y", 'Y', none, true},
               {"Size &?", gui::VK_OEM_2, shift, true}, {"&File", 'F', ctrl, false}, {"Fil&", 'F', none, false}};
  for (const Case& c : cases) EXPECT_EQ(CaptionHasAccessKey(c.caption, c.key, c.shift), c.match) << c.caption;
}

TEST_F(BarTest, ControlsComeFromTheRegisterForTheExactItemClassOnly) {
  UnregisterBarItemClass(&TxpBarButton::Class);  // the standard controls step aside
  UnregisterBarItemClass(&TxpBarEdit::Class);
  // Registering ties the item class to the probe, which counts the notifications it gets, and also
  // makes the class findable by name. The last line of the test checks that unregistering undoes
  // the latter.
  RegisterBarItemClass(&TxpBarButton::Class, &ProbeControlClass);
  EXPECT_EQ(gui::GetClass("TxpBarButton"), &TxpBarButton::Class);
  TxpBar* bar = AddFixedBar(30, 60, 22);
  bar->SetVisible(true);
  auto* button = new TxpBarButton(Manager);
  TdxBarItemLink* link = bar->ItemLinks()->Add();
  link->SetItem(button);
  auto* probe = dynamic_cast<TProbeControl*>(link->Control());
  ASSERT_NE(probe, nullptr);
  button->SetEnabled(false);
  EXPECT_EQ(probe->Refreshes, 1);
  button->SetCaption("&Go");
  EXPECT_EQ(probe->Captions, 1);
  // A caption set on the link replaces the item's for this link. That is the second caption
  // notification; the later change of the item's caption must not cause a third.
  link->SetUserCaption("Own");
  button->SetCaption("&Went");
  EXPECT_EQ(probe->Captions, 2) << "only its own caption changed it";

  auto* edit = new TxpBarEdit(Manager);  // no entry for edits
  TdxBarItemLink* editLink = bar->ItemLinks()->Add();
  editLink->SetItem(edit);
  EXPECT_EQ(editLink->Control(), nullptr);

  button->SetVisible(ivNever);
  EXPECT_EQ(link->Control(), nullptr);
  // The button is hidden and the edit has no control, yet the count is 1: visibility is judged by
  // the item and does not need a control.
  EXPECT_EQ(bar->ItemLinks()->VisibleItemCount(), 1);
  button->SetVisible(ivAlways);
  EXPECT_NE(link->Control(), nullptr);

  UnregisterBarItemClass(&TxpBarButton::Class);
  UnregisterBarItemClass(&TdxBarContainerItem::Class);  // never registered: nothing
  EXPECT_EQ(gui::GetClass("TxpBarButton"), nullptr);
}

// Left swaps the two values of top: 10 by 4 becomes 4 by 10. Floating adds the small caption to
// the height. Removing the border affects only the docked sizes, so the floating height keeps its
// frame.
TEST_F(BarTest, NonClientSizesFollowTheDockingStyleAndBorder) {
  TxpBar* bar = Manager->Bars()->Add();
  EXPECT_EQ(bar->BarNCSizeX(dsNone), 6);
  EXPECT_EQ(bar->BarNCSizeY(dsNone), 6 + gui::GetSystemMetrics(gui::SM_CYSMCAPTION));
  EXPECT_EQ(bar->BarNCSizeX(dsTop), 10);
  EXPECT_EQ(bar->BarNCSizeY(dsTop), 4);
  EXPECT_EQ(bar->BarNCSizeX(dsLeft), 4);
  EXPECT_EQ(bar->BarNCSizeY(dsLeft), 10);
  bar->SetBorderStyle(TdxBarBorderStyle::bbsNone);
  EXPECT_EQ(bar->BarNCSizeX(dsTop), 0);
  EXPECT_EQ(bar->BarNCSizeY(dsNone), 6 + gui::GetSystemMetrics(gui::SM_CYSMCAPTION));
}

// The reference answers only for the exact type it was made from. Asking for another type gives
// null instead of a reinterpreted pointer, even for another integer type.
TEST_F(BarTest, TypedDataAnswersOnlyForItsKind) {
  TxpBar* bar = Manager->Bars()->Add();
  int value = 3;
  bar->Data = TTypedRef::Of(&value);
  EXPECT_EQ(bar->Data.As<int>(), &value);
  EXPECT_EQ(bar->Data.As<long>(), nullptr);
  EXPECT_EQ(bar->Data.As<TxpBar>(), nullptr);
}

}  // namespace
