// Saves that find their bytes already in the file leave it alone; any difference, or a file that
// the replacement would change in another way (a link, a folder, open permissions of private data),
// is written as before.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/AtomicFile.h"
#include "platform/Registry.h"
#include "platform/SpecialFolders.h"
#include "platform/UnchangedSave.h"
#include "tests/support/TestFolders.h"

namespace {

namespace fs = std::filesystem;

TEST(FileHoldsBytes, OnlyARegularFileOfOursWithExactlyTheBytesHoldsThem) {
  TTestFolder folder;
  WriteTestFile(folder / "text", "twelve bytes");
  WriteTestFile(folder / "empty", "");
  WriteTestFile(folder / "open", "private");
  fs::permissions(folder / "open", fs::perms(0644));
  WriteTestFile(folder / "closed", "private");
  fs::permissions(folder / "closed", fs::perms(0600));
  fs::create_symlink(folder / "text", folder / "link");
  fs::create_directory(folder / "folder");
  const struct {
    std::string path;
    std::string bytes;
    unsigned mode;
    bool holds;
  } cases[] = {
      {folder / "text", "twelve bytes", kSharedFileMode, true},
      {folder / "text", "twelve bytez", kSharedFileMode, false},
      {folder / "text", "twelve byte", kSharedFileMode, false},
      {folder / "text", "twelve bytes!", kSharedFileMode, false},
      {folder / "empty", "", kSharedFileMode, true},
      {folder / "missing", "", kSharedFileMode, false},
      {folder / "link", "twelve bytes", kSharedFileMode, false},
      {folder / "folder", "", kSharedFileMode, false},
      {folder / "open", "private", kSharedFileMode, true},
      {folder / "open", "private", kPrivateFileMode, false},
      {folder / "closed", "private", kPrivateFileMode, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FileHoldsBytes(c.path, c.bytes, c.mode), c.holds) << c.path << " '" << c.bytes << "' " << c.mode;
}

TEST(StagedSave, OnlyAStagedTemporaryWhoseFinalFileHoldsTheBytesIsSkipped) {
  TTestFolder folder;
  const std::string final = folder / "file.txt", temporary = folder / "file._TX";
  WriteTestFile(final, "same");
  EXPECT_FALSE(SkipUnchangedStagedSave(temporary, "same")) << "no stage names it";
  {
    TStagedSave stage(temporary, final);
    EXPECT_FALSE(stage.Unchanged());
    EXPECT_FALSE(SkipUnchangedStagedSave(final, "same")) << "the final name itself is no stage";
    EXPECT_FALSE(SkipUnchangedStagedSave(temporary, "other"));
    EXPECT_FALSE(stage.Unchanged());
    EXPECT_TRUE(SkipUnchangedStagedSave(temporary, "same"));
    EXPECT_TRUE(stage.Unchanged());
    {
      // The inner stage of the same temporary counts while it lives.
      TStagedSave inner(temporary, folder / "missing.txt");
      EXPECT_FALSE(SkipUnchangedStagedSave(temporary, "same"));
      EXPECT_FALSE(inner.Unchanged());
      EXPECT_TRUE(stage.Unchanged());
    }
    // A second save of new bytes under the temporary undoes the mark.
    EXPECT_FALSE(SkipUnchangedStagedSave(temporary, "new"));
    EXPECT_FALSE(stage.Unchanged());
  }
  EXPECT_FALSE(SkipUnchangedStagedSave(temporary, "same")) << "the stage ended";
  EXPECT_FALSE(fs::exists(temporary));
}

// The hive is stored when a change leaves other bytes; a batch of changes that ends with the same
// text (a value changed and changed back) keeps the file, its inode and date, and takes no durable
// step.
TEST(UnchangedHive, ABatchThatEndsWithTheSameTextLeavesTheFileAlone) {
  const TTestUserFolders user;
  const std::string hive = user.UserHive();
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\Prefs", true));
  reg.WriteInteger("Count", 1);
  reg.WriteString("Name", "first");
  const std::string stored = ReadTestFile(hive);
  const auto changeAndChangeBack = [&] {
    TRegistryTransaction transaction;
    reg.WriteInteger("Count", 5);
    reg.WriteString("Name", "second");
    reg.WriteInteger("Count", 1);
    reg.WriteString("Name", "first");
    transaction.Commit();
  };
  struct stat before {};
  ASSERT_EQ(::stat(hive.c_str(), &before), 0);

  const TDurableStepCounts start = DurableStepCounts();
  changeAndChangeBack();
  const TDurableStepCounts same = DurableStepCounts();
  EXPECT_EQ(same.Syncs, start.Syncs);
  EXPECT_EQ(same.Renames, start.Renames);
  struct stat after {};
  ASSERT_EQ(::stat(hive.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(ReadTestFile(hive), stored);

  // Open permissions are closed by the store even when the text is the same.
  fs::permissions(hive, fs::perms(0644));
  changeAndChangeBack();
  EXPECT_EQ(fs::status(hive).permissions(), fs::perms(0600));
  EXPECT_EQ(ReadTestFile(hive), stored);

  // Another writer's text of the same tree is other bytes: the store writes its own.
  WriteTestFile(hive + ".new", stored + "\n");
  fs::permissions(hive + ".new", fs::perms(0600));
  fs::rename(hive + ".new", hive);
  changeAndChangeBack();
  EXPECT_EQ(ReadTestFile(hive), stored);

  // A change is stored as always: a new file through the full replacement.
  ASSERT_EQ(::stat(hive.c_str(), &before), 0);
  const TDurableStepCounts changeStart = DurableStepCounts();
  reg.WriteInteger("Count", 2);
  const TDurableStepCounts changed = DurableStepCounts();
  EXPECT_EQ(changed.Syncs - changeStart.Syncs, 2u);
  EXPECT_EQ(changed.Renames - changeStart.Renames, 1u);
  ASSERT_EQ(::stat(hive.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "the old file is still held open, so its inode is not reused";
  EXPECT_NE(ReadTestFile(hive).find("\"Count\"=dword:00000002"), std::string::npos);
}

}  // namespace
