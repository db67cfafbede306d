// A read snapshot reads the hive's file once: later reads see that content and this thread's own
// changes; a change inside it is still made on the file's newest content, so another writer's
// values are never lost. Value names are found as SameText compares them, ASCII or not.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/RT_Text.h"
#include "platform/Registry.h"
#include "platform/RegistryText.h"
#include "tests/support/TestFolders.h"

namespace {

TEST(RegistryReadSnapshot, ReadsOneStateOfTheFileAndLosesNoOtherWritersValue) {
  const TTestUserFolders user;
  const std::string hive = user.UserHive();
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\Snap", true));
  reg.WriteInteger("A", 1);
  const auto otherProcessStores = [&](int value) {
    WriteTestFile(hive + ".new", "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Snap]\n\"A\"=dword:0000000" +
                                     std::to_string(value) + "\n");
    std::filesystem::rename(hive + ".new", hive);
  };
  {
    const TRegistryReadSnapshot snapshot;
    TRegistry reader;
    ASSERT_TRUE(reader.OpenKeyReadOnly("Software\\Snap"));
    EXPECT_EQ(reader.ReadInteger("A"), 1);
    otherProcessStores(2);
    EXPECT_EQ(reader.ReadInteger("A"), 1) << "the snapshot's state";
    {
      const TRegistryReadSnapshot inner;
      EXPECT_EQ(reader.ReadInteger("A"), 1);
    }
    EXPECT_EQ(reader.ReadInteger("A"), 1) << "an inner snapshot's end keeps the outer one";
    // A change looks at the file under its lock: the other writer's value stays beside it.
    reg.WriteInteger("B", 5);
    EXPECT_EQ(reader.ReadInteger("A"), 2);
    EXPECT_EQ(reader.ReadInteger("B"), 5);
    otherProcessStores(3);
    EXPECT_EQ(reader.ReadInteger("A"), 2);
  }
  TRegistry after;
  ASSERT_TRUE(after.OpenKeyReadOnly("Software\\Snap"));
  EXPECT_EQ(after.ReadInteger("A"), 3) << "after the snapshot every read looks at the file again";
  EXPECT_FALSE(after.ValueExists("B"));
}

TEST(RegistryValueNames, AreFoundAsSameTextComparesThem) {
  const char* const names[] = {"Name", "nAME", "Names", "Nam", "\xC3\x84rger", "\xC3\xA4RGER", "k", "K",
                               "\xE2\x84\xAA", "stra\xC3\x9F" "e", "STRASSE", "", "x"};
  for (const char* stored : names) {
    registry_text::TKeyNode node;
    node.SetValue("first", REG_SZ, {});
    node.SetValue(stored, REG_DWORD, {1});
    node.SetValue("last", REG_SZ, {});
    for (const char* asked : names) {
      const registry_text::TRegValue* found = node.FindValue(asked);
      const bool same = SameText(stored, asked) || SameText("first", asked) || SameText("last", asked);
      EXPECT_EQ(found != nullptr, same) << "'" << stored << "' asked as '" << asked << "'";
      if (found && SameText(stored, asked)) {
        EXPECT_EQ(found->Name, stored);
      }
    }
    EXPECT_FALSE(node.SetValue(stored, REG_DWORD, {1})) << "the same value again changes nothing";
    EXPECT_TRUE(node.RemoveValue(stored));
    EXPECT_EQ(node.Values.size(), 2u);
  }
}

}  // namespace
