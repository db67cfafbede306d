// Command bar items: the kinds by editor-kind name, values and lists both ways through the extra
// state, the drop-down button's menu from "_ListItems_" and the dynamic sub-menu.
#include "tests/gui/commands/CommandBarsTestSupport.h"

#include "platform/gui/ColorNames.h"
#include "platform/gui/Forms.h"
#include "xp/controls/XPColorTables.h"

namespace cmdbars {
namespace {

using Strings = std::vector<std::string>;
using namespace plbars;

class CommandItems : public CommandBarsTest {
 protected:
  // The item made for a launcher of that editor kind, bound to the form's action.
  template <class T>
  T* Item(const std::string& kind, const std::string& command = "Cmd") {
    // The counter gives every launcher its own id, PL1, PL2 and so on, so two items in one test do
    // not share an action even when both run the same command.
    TProcessLauncher* launcher = Launcher("PL" + std::to_string(++FCount), command, {{"EditorKind", kind.c_str()}});
    TCustomServerAction* action = FindOrCreateServerAction(launcher, Form);
    auto* item = dynamic_cast<T*>(CreatePLBarItem(launcher, action, Form));
    // EXPECT is used because the ASSERT macros return without a value and so work only in void
    // functions. A wrong class makes the cast null, fails here and hands null to the caller.
    EXPECT_NE(item, nullptr) << kind;
    if (item) item->SetAction(action);
    return item;
  }
  int FCount = 0;
};

TEST_F(CommandItems, EveryKindMakesItsClass) {
  struct TCase {
    const char* Kind;
    // The names are matched in any letter case: "colorcombo" here and "ColorCombo" in a later test
    // give the same class. An empty kind gives the plain button.
    const char* ClassName;
  } cases[] = {{"", "TPLBarButton"},          {"colorcombo", "TPLBarColorCombo"},
               {"FontNameCombo", "TPLBarFontNameCombo"}, {"FontSizeCombo", "TPLBarFontSizeCombo"},
               {"Combo", "TPLBarCombo"},      {"HistoryCombo", "TPLBarHistoryCombo"},
               {"DropDown", "TPLBarDropDownButton"}};
  for (const TCase& c : cases) {
    TProcessLauncher* launcher = Launcher(std::string("K") + c.Kind, "Cmd", {{"EditorKind", c.Kind}});
    TCustomServerAction* action = FindOrCreateServerAction(launcher, Form);
    gui::TComponent* item = CreatePLBarItem(launcher, action, Form);
    ASSERT_NE(item, nullptr) << c.Kind;
    EXPECT_EQ(item->ClassName(), c.ClassName);
    ASSERT_NE(PLBarItemOf(item), nullptr) << c.Kind;
    // The count is already 1 without a SetAction call, so making the item also binds it to the
    // action it was given.
    EXPECT_EQ(action->ExtraStateClientCount(), 1) << "bound and registered: " << c.Kind;
    // The action outlives the item, so the item has to sign off as it is destroyed, or the action
    // would keep a pointer to freed memory.
    delete item;
    EXPECT_EQ(action->ExtraStateClientCount(), 0) << "a freed item leaves its action: " << c.Kind;
  }
  // An unknown kind gives null and not a default button, so callers of CreatePLBarItem must check
  // its result.
  TProcessLauncher* other = Launcher("Other", "Cmd", {{"EditorKind", "Slider"}});
  EXPECT_EQ(CreatePLBarItem(other, nullptr, Form), nullptr);
}

TEST_F(CommandItems, TheFontSizeComboHoldsTheSixteenSizes) {
  auto* combo = Item<TPLBarFontSizeCombo>("FontSizeCombo");
  Strings sizes;
  for (int i = 0; i < combo->Items().Count(); ++i) sizes.push_back(combo->Items().Strings(i));
  EXPECT_EQ(sizes, (Strings{"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48",
                            "72"}));
}

TEST_F(CommandItems, ValuesGoToTheCommandWithTheBarEscaped) {
  Command("Cmd");
  auto* combo = Item<TPLBarCombo>("Combo");
  // Setting the text sends it at once. The bar separates parameters, as in "A=1|_Path_=2", so one
  // inside a value travels as the character \x02.
  combo->SetText("a|b");
  auto* size = Item<TPLBarFontSizeCombo>("FontSizeCombo");
  size->SetText("12");
  size->DoClick();
  // The literal is split after \x02 because a hex escape takes in every hex digit that follows:
  // "\x02b" would be the single character 0x2B. DoClick adds the third launch, which carries
  // _Edit_ and no value.
  EXPECT_EQ(Launched, (Strings{std::string("Cmd _Value_=a\x02") + "b", "Cmd _Value_=12", "Cmd _Edit_=True"}));
}

TEST_F(CommandItems, AnExtraStateValueIsShownAndNotSentBack) {
  std::string extra = "_Value_=14";
  // The lambda holds extra by reference, so assigning to it later changes what the next
  // UpdateState receives.
  Command("Cmd", [&](const std::string&) { return WithExtra(extra); });
  auto* size = Item<TPLBarFontSizeCombo>("FontSizeCombo");
  auto* combo = Item<TPLBarCombo>("Combo");
  size->ServerAction()->UpdateState();
  combo->ServerAction()->UpdateState();
  EXPECT_EQ(size->Text(), "14");
  EXPECT_EQ(combo->Text(), "14");
  // The list is comma separated, and quotes keep "two words" together as one entry. There is no
  // _Value_ in this answer, which is different from an empty one.
  extra = "_ListItems_=one,\"two words\",three";
  combo->ServerAction()->UpdateState();
  EXPECT_EQ(combo->Text(), "14") << "no value leaves the text";
  ASSERT_EQ(combo->Items().Count(), 3);
  EXPECT_EQ(combo->Items().Strings(1), "two words");
  // Text that comes from the command must not be sent back to it, or each state update would run
  // the command again.
  EXPECT_TRUE(Launched.empty());
}

TEST_F(CommandItems, ALongListFillsTheComboWhole) {
  std::string list;
  int entries = 0;
  // The list is made longer than 65,535 characters, the largest length that fits in 16 bits. The
  // entries are counted while building, so the expected number follows from the loop.
  while (list.size() < 70000) {
    if (!list.empty()) list += ",";
    list += "entry" + std::to_string(entries++);
  }
  Command("Cmd");
  auto* combo = Item<TPLBarCombo>("Combo");
  // The state goes straight to the item here, without passing through its action.
  combo->ExtraStateChanged("_ListItems_=" + list);
  EXPECT_EQ(combo->Items().Count(), entries);
  // Before its list drops down the combo asks for the list.
  combo->DropDown(0, 0);
  combo->CloseUp();
  // Only the latest request is looked at, as earlier steps may have asked for other things.
  EXPECT_EQ(Asked.back(), "Cmd _GetList_=True");
}

TEST_F(CommandItems, AColourComboTakesColoursAndAnEmptyValueClearsOnlyItsText) {
  std::string extra = "_Value_=" + gui::ColorToString(GetClientGridColor(5));
  Command("Cmd", [&](const std::string&) { return WithExtra(extra); });
  auto* combo = Item<TPLBarColorCombo>("ColorCombo");
  EXPECT_EQ(combo->Items().Count(), 256);
  combo->ServerAction()->UpdateState();
  EXPECT_EQ(combo->Color(), GetClientGridColor(5));
  EXPECT_EQ(combo->ItemIndex(), combo->IndexOfColor(GetClientGridColor(5)));
  ASSERT_FALSE(combo->Text().empty());
  // The value is present but empty, so the text is cleared while the colour stays. An answer with
  // no _Value_ at all would leave the text too.
  extra = "_Value_=";
  combo->ServerAction()->UpdateState();
  EXPECT_EQ(combo->Text(), "");
  EXPECT_EQ(combo->Color(), GetClientGridColor(5));
  EXPECT_TRUE(Launched.empty()) << "nothing was sent back";

  // A colour the user picks is sent as its text.
  combo->SetItemIndex(7);
  // The size is asserted first because the next line indexes the list. Setting the item index
  // counts as a pick and sends one command, unlike the colour that came through the state.
  ASSERT_EQ(Launched.size(), 1u);
  EXPECT_EQ(Launched[0], "Cmd _Value_=" + gui::ColorToString(GetClientGridColor(7)));
}

TEST_F(CommandItems, ColourTextsGoBothWays) {
  for (gui::TColor color : {gui::TColor(0x0000FF), gui::TColor(0x123456), gui::clBtnFace}) {
    // The start value -1 is none of the three colours, so a conversion that reported success
    // without writing would be caught.
    gui::TColor back = -1;
    EXPECT_TRUE(gui::TryStringToColor(gui::ColorToString(color), back));
    EXPECT_EQ(back, color);
  }
  gui::TColor untouched = 7;
  // A failed try leaves the out parameter as it was, so a caller may put a default in it
  // beforehand. StringToColor throws for the same text.
  EXPECT_FALSE(gui::TryStringToColor("no colour", untouched));
  EXPECT_EQ(untouched, 7);
  EXPECT_THROW(gui::StringToColor("no colour"), EConvertError);
}

TEST_F(CommandItems, AHistoryComboMovesWhatItSendsToTheTop) {
  Command("Cmd");
  auto* combo = Item<TPLBarHistoryCombo>("HistoryCombo");
  for (const char* entry : {"a", "b", "c"}) combo->Items().Add(entry);
  // An entry that exists is moved, not added twice: a, b, c becomes c, a, b. The unknown "new"
  // then goes in front, giving new, c, a, b. Filling the items sent nothing, so just these two
  // values are launched.
  combo->SetText("c");
  combo->SetText("new");
  Strings items;
  for (int i = 0; i < combo->Items().Count(); ++i) items.push_back(combo->Items().Strings(i));
  EXPECT_EQ(items, (Strings{"new", "c", "a", "b"}));
  EXPECT_EQ(Launched, (Strings{"Cmd _Value_=c", "Cmd _Value_=new"}));
}

// ---- The drop-down button ----

std::string Line(const std::string& caption, const std::string& hint = "", const std::string& parameters = "") {
  // Each field ends with \x02, the last one included, so empty fields keep their place: Line("B")
  // is "B" followed by three \x02 characters.
  return caption + '\x02' + hint + '\x02' + parameters + '\x02';
}

TEST_F(CommandItems, ADropDownListBuildsSubMenusGroupsAndPaths) {
  // A caption starting with \x01 opens a sub-menu, a line of just \x01 closes it, and "-" starts a
  // new group at the next entry, which Captions shows as "|B". Lines are parted by \r\n.
  const std::string list = Line("\x01Sub") + "\r\n" + Line("A", "hint A", "p=1") + "\r\n\x01\r\n-\r\n" + Line("B");
  std::string answer = list;
  Command("Cmd", [&](const std::string&) { return WithExtra("_ListItems_=" + answer); });
  TProcessLauncher* launcher = Launcher("Drop", "Cmd", {{"EditorKind", "DropDown"}, {"Params", "A=1"}});
  TCustomServerAction* action = FindOrCreateServerAction(launcher, Form);
  auto* button = dynamic_cast<TPLBarDropDownButton*>(CreatePLBarItem(launcher, action, Form));
  ASSERT_NE(button, nullptr);
  // The menu is built from the answer to this update, so it has to come before the menu is
  // examined.
  action->UpdateState();
  ASSERT_NE(button->DropDownMenu(), nullptr);
  xpbars::TdxBarItemLinks* top = button->DropDownMenu()->ItemLinks();
  EXPECT_EQ(Captions(top), (Strings{"Sub", "|B"}));
  auto* sub = dynamic_cast<xpbars::TxpBarSubItem*>(top->GetItem(0)->Item());
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->EmptyAction(), xpbars::eNoActionOnEmpty);
  ASSERT_EQ(sub->ItemLinks()->Count(), 1);
  auto* a = dynamic_cast<TPLBarDynamicButton*>(sub->ItemLinks()->GetItem(0)->Item());
  auto* b = dynamic_cast<TPLBarDynamicButton*>(top->GetItem(1)->Item());
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->Caption(), "A");
  EXPECT_EQ(a->Hint(), "hint A");
  // The parts are joined in a fixed order: the launcher's own parameters, the path, then those of
  // the line. A is entry 0 within entry 0, hence 0-0. B has path 2 although it is the second item
  // shown, so a path is not an index into the links.
  EXPECT_EQ(a->ProcessLauncher()->Parameters, "A=1|_Path_=0-0|p=1");
  EXPECT_EQ(b->ProcessLauncher()->Parameters, "A=1|_Path_=2");
  EXPECT_TRUE(a->ProcessLauncher()->IsDynamicResource);

  a->Click();
  EXPECT_EQ(Launched, (Strings{"Cmd A=1|_Path_=0-0|p=1"}));

  // The same list in other letter case builds nothing new.
  answer = Line("\x01SUB") + "\r\n" + Line("a", "HINT A", "P=1") + "\r\n\x01\r\n-\r\n" + Line("b");
  // Only a difference from this count matters. Line C below does differ from the kept list, so it
  // replaces the whole menu.
  const int rebuilds = button->MenuRebuilds();
  action->UpdateState();
  EXPECT_EQ(button->MenuRebuilds(), rebuilds);
  answer = Line("C");
  action->UpdateState();
  EXPECT_EQ(Captions(button->DropDownMenu()->ItemLinks()), (Strings{"C"}));
}

TEST_F(CommandItems, ADropDownButtonKeepsAnActionOfTheSameLauncher) {
  Command("Cmd", [](const std::string&) { return WithExtra("_ListItems_=" + Line("X")); });
  TProcessLauncher* launcher = Launcher("Drop", "Cmd", {{"EditorKind", "DropDown"}});
  TCustomServerAction* action = FindOrCreateServerAction(launcher, Form);
  // The action is updated before the button exists, so it could have a state to hand over when the
  // button is bound. The button must still start with an empty state string.
  action->UpdateState();
  auto* button = dynamic_cast<TPLBarDropDownButton*>(CreatePLBarItem(launcher, action, Form));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->StateString(), "") << "binding passes no state";
  gui::TForm other(nullptr);
  // This is requested for the same launcher but for a second form. Setting it must leave the
  // button with the action it already has.
  TCustomServerAction* sameLauncher = FindOrCreateServerAction(launcher, &other);
  button->SetServerAction(sameLauncher);
  EXPECT_EQ(button->ServerAction(), action);
  TCustomServerAction* another = FindOrCreateServerAction(Launcher("Else", "Cmd"), Form);
  button->SetServerAction(another);
  EXPECT_EQ(button->ServerAction(), another);
  // Taking the action of a different launcher moves the registration: the old action drops to 0
  // clients and the new one has 1, so updates of the old one no longer reach this button.
  EXPECT_EQ(action->ExtraStateClientCount(), 0);
  EXPECT_EQ(another->ExtraStateClientCount(), 1);
}

// ---- The dynamic sub-menu ----

class DynamicMenus : public CommandItems {
 protected:
  // A dynamic sub-menu of a command whose counts and entries come from the functions of the path.
  TZebDynamicSubItem* Menu(std::function<int(const std::string&)> count) {
    // count is captured by value because the answers are given after Menu has returned. The
    // command tells queries apart by which parameter is present, and the path names the entry
    // asked about, with an empty path for the top level.
    Command("Dyn", [count](const std::string& p) {
      std::string path, ignored;
      GetParameterValueFromString(p, "_Path_", path);
      // Only the presence of the parameter counts here. Its value is empty in the query and goes
      // into a variable nobody reads.
      if (GetParameterValueFromString(p, "_GetCount_", ignored))
        return WithExtra("_GetCount_=" + std::to_string(count(path)));
      if (GetParameterValueFromString(p, "_GetItem_", ignored))
        return WithExtra("_GetItem_=" + Line("E" + path, "", "q=" + path));
      return TCommandState{};
    });
    TProcessLauncher* launcher = Launcher("Dyn", "Dyn", {{"Dynamic", "True"}});
    auto* menu = new TZebDynamicSubItem(Form);
    menu->SetAction(FindOrCreateServerAction(launcher, Form));
    return menu;
  }
  // The walk follows the first link of each level, which is enough when each level has one entry.
  // It starts at 1 for the given links, so a sub-menu holding only a leaf gives 2. An empty level
  // is counted and ends the walk.
  static int Depth(const xpbars::TdxBarItemLinks* links) {
    int depth = 1;
    while (links->Count() > 0) {
      auto* sub = dynamic_cast<xpbars::TxpBarSubItem*>(links->GetItem(0)->Item());
      if (!sub) break;
      links = sub->ItemLinks();
      ++depth;
    }
    return depth;
  }
};

TEST_F(DynamicMenus, ACountOfZeroOpensEmpty) {
  TZebDynamicSubItem* menu = Menu([](const std::string&) { return 0; });
  menu->Popup();
  EXPECT_EQ(menu->ItemLinks()->Count(), 0);
  // With a count of zero no _GetItem_ query may follow, so the single count query is the whole
  // exchange.
  EXPECT_EQ(Asked, (Strings{"Dyn _GetCount_=|_Path_="}));
}

TEST_F(DynamicMenus, AnEntryWithACountNestsItsChildren) {
  // The top level has two entries and entry 1 has three children. All other paths answer 0, which
  // makes them plain buttons, so E0 is a leaf while E1 becomes a sub-menu.
  TZebDynamicSubItem* menu = Menu([](const std::string& path) {
    if (path.empty()) return 2;
    return path == "1" ? 3 : 0;
  });
  menu->Popup();
  EXPECT_EQ(Captions(menu->ItemLinks()), (Strings{"E0", "E1"}));
  auto* sub = dynamic_cast<xpbars::TxpBarSubItem*>(menu->ItemLinks()->GetItem(1)->Item());
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(Captions(sub->ItemLinks()), (Strings{"E1-0", "E1-1", "E1-2"}));
  auto* leaf = dynamic_cast<TPLBarDynamicButton*>(sub->ItemLinks()->GetItem(2)->Item());
  ASSERT_NE(leaf, nullptr);
  // The path goes in front of the parameters the entry itself supplied. It holds one number per
  // level: child 2 of entry 1 is 1-2.
  EXPECT_EQ(leaf->ProcessLauncher()->Parameters, "_Path_=1-2|q=1-2");

  // Opening again asks again and builds anew.
  menu->Popup();
  // Two and not four entries, so the earlier ones are removed before the menu is filled again.
  EXPECT_EQ(menu->ItemLinks()->Count(), 2);
}

TEST_F(DynamicMenus, NestingStopsAtSixteenLevelsWithOneError) {
  Strings errors;
  // The error arrives at the application's handler and does not leave Popup as an exception. The
  // lambda refers to a local vector, so the handler is reset as soon as the menu has opened.
  gui::Application->OnException = [&](::TObject*, const std::exception& e) { errors.push_back(e.what()); };
  // Every entry claims one child, so only the level limit can end the nesting.
  TZebDynamicSubItem* menu = Menu([](const std::string&) { return 1; });
  menu->Popup();
  gui::Application->OnException = nullptr;
  EXPECT_EQ(Depth(menu->ItemLinks()), TZebDynamicSubItem::kMaxLevels);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Client:Dyn"), std::string::npos) << errors[0];
  // The path in the message has sixteen numbers, one for each level allowed, and the process name
  // is there as well, so the command at fault can be found.
  EXPECT_NE(errors[0].find("0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace cmdbars
