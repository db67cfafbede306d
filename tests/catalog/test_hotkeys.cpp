/*
 * Checks how shortcut texts such as "Ctrl+F5" become a key code with modifier flags and back, and
 * how the name tables behind this are ordered and searched. A fixed set of cases pins the parsing,
 * then the whole choice table is sent through both directions. The last test checks the list of
 * choices, which is the table repeated for each modifier combination.
 */
#include "catalog/HotKeyStrings.h"

#include <gtest/gtest.h>

#include <set>

#include "base/RT_Classes.h"
#include "base/RT_Exceptions.h"

namespace {

TEST(HotKeyNames, ShortcutTextToKey) {
  const struct {
    const char* text;
    int key, modifiers;
  } cases[] = {
      {"ctrl+shift+f5", 116, hkCtrl | hkShift},
      {"Shift+Ctrl+F5", 116, hkCtrl | hkShift},
      {"CtrlShiftF5", 116, hkCtrl | hkShift},  // modifier words need no "+"
      {"Ctrl+Num1", 97, hkCtrl},
      {"Ctrl+1", 49, hkCtrl},
      {"Ctrl+", -1, hkCtrl},
      {"Alt+Print_Screen", 44, hkAlt},
      {"'", 222, 0},
      {"Ctrl+ F1 ", 112, hkCtrl},  // the key name is trimmed
      {"", -1, 0},
      {"Ctrl+Foo", -1, hkCtrl},
      {"F25", -1, 0},
  };
  for (const auto& c : cases) {
    // Both start at 0, so an expected -1 shows that the call wrote the key even when it found no
    // name.
    int key = 0, modifiers = 0;
    ShortcutTextToKey(c.text, key, modifiers);
    EXPECT_EQ(key, c.key) << c.text;
    EXPECT_EQ(modifiers, c.modifiers) << c.text;
  }
}

TEST(HotKeyNames, KeyToShortcutText) {
  EXPECT_EQ(KeyToShortcutText(116, hkShift | hkAlt | hkCtrl), "Alt+Shift+Ctrl+F5");
  EXPECT_EQ(KeyToShortcutText(97, hkCtrl), "Ctrl+Num1");
  EXPECT_EQ(KeyToShortcutText(-1, hkCtrl), "Ctrl+");
  EXPECT_EQ(KeyToShortcutText(999, 0), "");
  EXPECT_EQ(KeyToShortcutText(9, 0), "TAB");
}

TEST(HotKeyNames, EveryNameRoundTrips) {
  const THotKeyStrings& choices = HotKeyChoiceTable();
  ASSERT_EQ(choices.Count(), 104);
  std::set<int> codes;
  for (int i = 0; i < choices.Count(); ++i) {
    const std::string& name = choices.Names(i);
    const int code = choices.Codes(i);
    // The set refuses a second insert of the same code; a shared code could not give back both
    // names.
    EXPECT_TRUE(codes.insert(code).second) << "code " << code << " occurs twice";
    int key = 0, modifiers = 0;
    ShortcutTextToKey("Alt+" + name, key, modifiers);
    EXPECT_EQ(key, code) << name;
    EXPECT_EQ(KeyToShortcutText(code, hkAlt), "Alt+" + name);
  }
  EXPECT_EQ(HotKeyLookupTable().Count(), 104);
}

TEST(HotKeyNames, TablesAndLookups) {
  THotKeyStrings sorted(true);
  sorted.Add(" b ", 2);
  sorted.Add("A", 1);
  sorted.Add("B", 3);  // ignored: "b" is there
  ASSERT_EQ(sorted.Count(), 2);
  EXPECT_EQ(sorted.Names(0), "A");
  EXPECT_EQ(sorted.Names(1), "b");
  EXPECT_EQ(sorted.CodeOfName("  B"), 2);
  EXPECT_EQ(sorted.CodeOfName(""), -1);
  // Code 3 came with the ignored "B", so it must not have slipped in without its name.
  EXPECT_EQ(sorted.NameOfCode(3), "");
  EXPECT_EQ(sorted.NameOfCode(-1), "");
  EXPECT_THROW(sorted.Names(2), EListError);

  const THotKeyStrings& choices = HotKeyChoiceTable();
  EXPECT_EQ(choices.Names(0), "0");
  EXPECT_EQ(choices.Names(36), "Escape");
  EXPECT_EQ(choices.Names(103), "Num9");
  EXPECT_EQ(choices.CodeOfName("pgdn"), 34);
}

TEST(HotKeyNames, ShortcutChoices) {
  TStringList list;
  list.Add("stale");
  FillShortcutChoices(list);
  // One "<None>" plus 104 names under 8 modifier combinations gives 1 + 8 * 104 = 833; "stale" is
  // gone because filling replaces the old contents.
  ASSERT_EQ(list.Count(), 833);
  EXPECT_EQ(list.Strings(0), "<None>");
  EXPECT_EQ(list.Strings(1), "0");
  EXPECT_EQ(list.Strings(104), "Num9");
  EXPECT_EQ(list.Strings(105), "Alt+0");
  EXPECT_EQ(list.Strings(832), "Alt+Shift+Ctrl+Num9");
}

}  // namespace
