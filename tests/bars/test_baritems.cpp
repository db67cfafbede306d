// Bar items: the hint following the caption, button groups, actions both ways, clicks whose
// failures go to the application, best matches in combo lists, item indexes, edit widths, drop-down
// widths and places, and containers spliced into a menu.
#include "BarTestSupport.h"
#include "bars/manager/XPBarSubItems.h"
#include "bars/manager/XPBarWindowItems.h"

using namespace xpbars;
using namespace bartest;

namespace {

using ItemTest = BarsTest;

// The part of a hint before the bar character follows the caption as long as it still equals the
// previous caption without its ampersand and trailing dots: "&Open..." gives "Open".
TEST_F(ItemTest, HintShortPartFollowsTheCaptionUnlessEdited) {
  auto* item = new TxpBarButton(Manager);
  item->SetCaption("&Open...");
  EXPECT_EQ(item->Hint(), "Open") << "an empty hint follows";
  // "Open" still equals the stripped caption, so the next caption change swaps just that part and
  // leaves the text after the bar alone.
  item->SetHint("Open|Opens a document from disk");
  item->SetCaption("&Save...");
  EXPECT_EQ(item->Hint(), "Save|Opens a document from disk");
  // "Store" differs from "Save", the stripped caption, so it counts as edited and "&Close" leaves
  // the whole hint as it is.
  item->SetHint("Store|Writes it");
  item->SetCaption("&Close");
  EXPECT_EQ(item->Hint(), "Store|Writes it");

  auto* sub = new TxpBarSubItem(Manager);
  sub->SetCaption("&File");
  EXPECT_EQ(sub->Hint(), "") << "sub-items keep their hint";
}

TEST_F(ItemTest, CheckedButtonsOfAGroupRaiseEachOther) {
  std::vector<TxpBarButton*> group;
  for (int i = 0; i < 3; ++i) {
    auto* b = new TxpBarButton(Manager);
    b->SetButtonStyle(bsChecked);
    b->SetGroupIndex(4);
    group.push_back(b);
  }
  // Nothing else in group 4 is down and the group does not yet allow all buttons up, so the
  // release on the next line is refused.
  group[0]->SetDown(true);
  group[0]->SetDown(false);
  EXPECT_TRUE(group[0]->Down()) << "the only down button of the group stays down";
  group[1]->SetDown(true);
  EXPECT_TRUE(group[1]->Down());
  EXPECT_FALSE(group[0]->Down());
  // Set on the third button but read back from the first: the setting belongs to the group. It is
  // also what lets the second button be released below with no other one down.
  group[2]->SetAllowAllUp(true);
  EXPECT_TRUE(group[0]->AllowAllUp()) << "the whole group takes it";
  group[1]->SetDown(false);
  EXPECT_FALSE(group[1]->Down());

  auto* plain = new TxpBarButton(Manager);
  plain->SetGroupIndex(4);
  EXPECT_EQ(plain->GroupIndex(), 0) << "only checked buttons keep a group";
  plain->SetDown(true);
  EXPECT_FALSE(plain->Down());
  // All three buttons are up by now, so the toggle puts this one down.
  group[0]->Click();
  EXPECT_TRUE(group[0]->Down()) << "a click toggles a checked button";
}

TEST_F(ItemTest, ActionValuesReachTheItemAndGoBack) {
  gui::TAction action(nullptr);
  action.SetCaption("&Print");
  action.SetHint("Print|Prints it");
  action.SetImageIndex(3);
  action.SetShortCut(0x4000 | 'P');
  action.SetChecked(true);
  int executed = 0;
  action.OnExecute = [&](::TObject*) { ++executed; };
  auto* item = new TxpBarButton(Manager);
  // The style comes before the action because a button that is not checked refuses to go down, and
  // the action's checked state has to show in Down.
  item->SetButtonStyle(bsChecked);
  item->SetAction(&action);
  EXPECT_EQ(item->Caption(), "&Print");
  EXPECT_EQ(item->Hint(), "Print|Prints it");
  EXPECT_EQ(item->ImageIndex(), 3);
  EXPECT_EQ(item->ShortCut(), 0x4000 | 'P');
  EXPECT_TRUE(item->Down());
  // Changes made to the action after it was assigned still reach the item; a boolean false becomes
  // ivNever.
  action.SetVisible(false);
  EXPECT_EQ(item->Visible(), ivNever);
  action.SetEnabled(false);
  EXPECT_FALSE(item->Enabled());
  // A disabled item ignores clicks, so the action is enabled again before the click. Being
  // invisible does not stop Click from executing it.
  action.SetEnabled(true);
  item->Click();
  EXPECT_EQ(executed, 1);

  item->ActionChange(&action, true);  // check defaults: the item's own values stay
  EXPECT_EQ(item->Visible(), ivNever);

  gui::TAction other(nullptr);
  // ivInCustomizing has no counterpart in an action's boolean, so the action keeps the visibility
  // it had.
  item->SetVisible(ivInCustomizing);
  item->AssignToAction(&other);
  EXPECT_EQ(other.Caption(), "&Print");
  EXPECT_TRUE(other.Visible()) << "in customising leaves it";
  {
    // The inner scope destroys the action while the item still refers to it; the item must clear
    // its pointer or it would be left dangling.
    gui::TAction temporary(nullptr);
    item->SetAction(&temporary);
  }
  EXPECT_EQ(item->GetAction(), nullptr) << "a destroyed action is dropped";
}

TEST_F(ItemTest, AFailingClickGoesToTheApplicationAndTheItemStaysUsable) {
  auto* item = new TxpBarButton(Manager);
  int clicks = 0, reported = 0;
  std::vector<TxpBarItem*> heard;
  // The manager's handler has to hear both clicks even though the item's own handler throws each
  // time.
  Manager->OnClickItem = [&](TxpBarManager*, TxpBarItem* i) { heard.push_back(i); };
  item->OnClick = [&](::TObject*) {
    ++clicks;
    throw Exception("broken handler");
  };
  // The application object outlives this test, so its handler is put back afterwards; the
  // replacement captures locals by reference.
  auto saved = gui::Application->OnException;
  gui::Application->OnException = [&](::TObject*, const std::exception& e) {
    EXPECT_STREQ(e.what(), "broken handler");
    ++reported;
  };
  item->Click();
  // The second click shows that the first exception left nothing behind that blocks the item.
  item->Click();
  gui::Application->OnException = saved;
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(reported, 2);
  EXPECT_EQ(heard.size(), 2u);
  item->SetEnabled(false);
  item->Click();
  EXPECT_EQ(clicks, 2);
}

TEST_F(ItemTest, BestMatchPrefersTheWholeTextThenTheEarliestLongestPrefix) {
  auto* combo = new TxpBarCombo(Manager);
  for (const char* s : {"Times", "Arial", "Arial Black"}) combo->Items().Add(s);
  // "Arx" begins no entry; its longest shared prefix "Ar" fits entries 1 and 2, and the earlier
  // wins. "Arial Black Bold" shares 11 characters with entry 2 but 5 with entry 1. "Z" and the
  // empty text share nothing and give -1.
  const std::pair<const char*, int> cases[] = {{"Ar", 1}, {"Arx", 1}, {"Z", -1}, {"", -1},
                                               {"arial b", 2}, {"Tim", 0}, {"Arial Black Bold", 2}};
  for (const auto& [text, index] : cases) EXPECT_EQ(combo->IndexOfBestMatch(text), index) << text;
  combo->Items().SetCaseSensitive(true);
  EXPECT_EQ(combo->IndexOfBestMatch("arial"), -1);
}

TEST_F(ItemTest, ItemIndexSetsTheTextAndAlwaysFiresChange) {
  auto* combo = new TxpBarCombo(Manager);
  for (const char* s : {"One", "Two", "Three"}) combo->Items().Add(s);
  int changes = 0;
  combo->OnChange = [&](::TObject*) { ++changes; };
  combo->SetItemIndex(1);
  EXPECT_EQ(combo->Text(), "Two");
  EXPECT_EQ(changes, 1);
  combo->SetItemIndex(1);
  EXPECT_EQ(changes, 2) << "the entry already shown";
  // Index 7 lies past the three entries, so it clears the selection and the text instead of
  // keeping the old ones.
  combo->SetItemIndex(7);
  EXPECT_EQ(combo->ItemIndex(), -1);
  EXPECT_EQ(combo->Text(), "");
  combo->SetText("Three");
  EXPECT_EQ(combo->ItemIndex(), 2);
  // Inserting at the front moves "Three" from 2 to 3, and the index follows the text, not the old
  // position.
  combo->Items().Insert(0, "Zero");
  EXPECT_EQ(combo->ItemIndex(), 3) << "the list changed: the text is found again";
}

TEST_F(ItemTest, EditWidthIsClampedAndDropDownWidthFollowsTheWidestEntry) {
  // Widths are held between 20 and 600, and a negative maximum length becomes 0.
  auto* edit = new TxpBarEdit(Manager);
  edit->SetWidth(10);
  EXPECT_EQ(edit->Width(), 20);
  edit->SetWidth(900);
  EXPECT_EQ(edit->Width(), 600);
  edit->SetMaxLength(-3);
  EXPECT_EQ(edit->MaxLength(), 0);

  auto* combo = new TxpBarCombo(Manager);
  combo->Items().Add("i");
  combo->Items().Add("A much longer entry of the list");
  int widest = 0;
  combo->MeasureItemWidth(1, widest);
  EXPECT_EQ(combo->GetDropDownWidth(-1, 11, 17), widest + 4);
  // 1000 - 11 - 4 + 4 is 989, wider than the entries need. The last argument, 17, is left out
  // while the list needs no scroll bar.
  EXPECT_EQ(combo->GetDropDownWidth(1000, 11, 17), 1000 - 11 - 4 + 4);
  // Two entries with room for one row need a scroll bar, so 17 is added from here on.
  combo->SetDropDownCount(1);
  EXPECT_EQ(combo->GetDropDownWidth(-1, 11, 17), widest + 4 + 17) << "a list with a scroll bar";
  // A width set explicitly outranks the 1000 passed in: 50 + 4 + 17 gives 71.
  combo->SetDropDownWidth(50);
  EXPECT_EQ(combo->GetDropDownWidth(1000, 11, 17), 50 + 4 + 17);
  EXPECT_TRUE(combo->CheckKeyForDropDownWindow(gui::VK_DOWN, {}));
  EXPECT_FALSE(combo->CheckKeyForDropDownWindow(gui::VK_DOWN, {gui::ssShift}));
  EXPECT_FALSE(combo->CheckKeyForDropDownWindow('A', {}));
}

TEST(DropDownPlacement, StaysInsideTheWorkArea) {
  const gui::TRect work{0, 0, 800, 600};
  // The window is 200 by 200 and the item 20 by 20. A plain drop-down too far right slides back to
  // 800 - 200 = 600, and one too low flips above the item: 550 - 20 - 200 = 330. A menu does the
  // reverse: it flips to the left, 700 - 20 - 200 = 480, and slides up to 600 - 200 = 400.
  // Negative places are raised to 0.
  struct Case {
    gui::TPoint wanted;
    bool menu;
    gui::TPoint placed;
  } cases[] = {{{100, 100}, false, {100, 100}},   {{700, 100}, false, {600, 100}},
               {{100, 550}, false, {100, 330}},   {{700, 100}, true, {480, 100}},
               {{100, 550}, true, {100, 400}},    {{-30, -5}, false, {0, 0}}};
  for (const Case& c : cases) {
    const gui::TPoint p = PlaceDropDown(c.wanted, 200, 200, 20, 20, c.menu, work);
    EXPECT_EQ(p.X, c.placed.X) << c.wanted.X << "," << c.wanted.Y << " menu " << c.menu;
    EXPECT_EQ(p.Y, c.placed.Y) << c.wanted.X << "," << c.wanted.Y << " menu " << c.menu;
  }
}

TEST_F(ItemTest, AContainerInsertsItsVisibleLinksAndRemovesExactlyThatMany) {
  auto* container = new TdxBarContainerItem(Manager);
  std::vector<TxpBarButton*> buttons;
  for (int i = 0; i < 3; ++i) {
    buttons.push_back(new TxpBarButton(Manager));
    container->ItemLinks()->Add()->SetItem(buttons.back());
  }
  // With the middle link hidden, two of three links are inserted. Removal must count the same two,
  // since taking three would also remove the link that follows them.
  container->ItemLinks()->GetItem(1)->SetVisible(false);
  auto* menu = new TxpBarSubItem(Manager);
  auto* before = new TxpBarButton(Manager);
  auto* after = new TxpBarButton(Manager);
  menu->ItemLinks()->Add()->SetItem(before);
  TdxBarItemLink* containerLink = menu->ItemLinks()->Add();
  containerLink->SetItem(container);
  menu->ItemLinks()->Add()->SetItem(after);

  // Index 2 is the place just after the container's own link, giving before, container, first,
  // third, after. The final true starts a group at the first inserted link only.
  container->AddListedItemLinks(menu->ItemLinks(), 2, containerLink, true);
  ASSERT_EQ(menu->ItemLinks()->Count(), 5);
  EXPECT_EQ(menu->ItemLinks()->GetItem(2)->Item(), buttons[0]);
  EXPECT_EQ(menu->ItemLinks()->GetItem(3)->Item(), buttons[2]);
  EXPECT_TRUE(menu->ItemLinks()->GetItem(2)->BeginGroup());
  EXPECT_FALSE(menu->ItemLinks()->GetItem(3)->BeginGroup());
  EXPECT_EQ(menu->ItemLinks()->GetItem(3)->OriginalItemLink(), containerLink);
  EXPECT_EQ(menu->ItemLinks()->GetItem(3)->GetRealItemLink(), containerLink);

  container->DeleteListedItemLinks(menu->ItemLinks(), 2);
  ASSERT_EQ(menu->ItemLinks()->Count(), 3);
  EXPECT_EQ(menu->ItemLinks()->GetItem(2)->Item(), after);

  // Inserting into its own links would make the container grow the very list it copies from, so
  // the call changes nothing.
  container->AddListedItemLinks(container->ItemLinks(), 0, nullptr, false);
  EXPECT_EQ(container->ItemLinks()->Count(), 3) << "never into its own links";
}

TEST_F(ItemTest, EmptySubMenusHideOrDisable) {
  auto* sub = new TxpBarSubItem(Manager);
  auto* hidden = new TxpBarButton(Manager);
  hidden->SetVisible(ivNever);
  sub->ItemLinks()->Add()->SetItem(hidden);
  // The sub-item holds a link, but its item is never visible, so it counts as empty and is hidden
  // by default.
  sub->UpdateEmpty();
  EXPECT_EQ(sub->Visible(), ivNever);
  sub->SetEmptyAction(eDisableOnEmpty);
  // Changing the empty action has to undo the earlier hiding as well as disable the item.
  sub->UpdateEmpty();
  EXPECT_EQ(sub->Visible(), ivAlways);
  EXPECT_FALSE(sub->Enabled());
  hidden->SetVisible(ivAlways);
  sub->UpdateEmpty();
  EXPECT_TRUE(sub->Enabled());
}

TEST_F(ItemTest, ItemsFindTheirManagerAndLeaveIt) {
  auto* onManager = new TxpBarButton(Manager);
  auto* onForm = new TxpBarButton(Form);
  // This owner is neither a manager nor the form that has one, so the item's owner cannot lead to
  // a manager.
  gui::TComponent elsewhere(nullptr);
  auto* fallback = new TxpBarButton(&elsewhere);
  EXPECT_EQ(onManager->BarManager(), Manager);
  EXPECT_EQ(onForm->BarManager(), Manager);
  EXPECT_EQ(fallback->BarManager(), Manager) << "the first live manager";
  // Counted after all three items exist, so the difference below comes from the deletion alone.
  const int count = Manager->GetItemCount();
  delete onForm;
  EXPECT_EQ(Manager->GetItemCount(), count - 1);
  EXPECT_EQ(Manager->GetItem(99), nullptr);
  delete fallback;
}

}  // namespace
