// Whole-file reads: only regular files are read, and only up to the reader's limit. The durable
// steps of a replacement are counted.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/AtomicFile.h"
#include "tests/support/TestFolders.h"

namespace {

TEST(ReadWholeFile, ReadsRegularFilesWithinTheLimitAndRefusesEverythingElseAtOnce) {
  TTestFolder folder;
  const std::string pipe = folder / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);  // no writer: a blocking open would wait for ever
  std::ofstream(folder / "text") << "twelve bytes";
  const struct {
    std::string path;
    uint64_t limit;
    const char* reason;  // null: read
  } cases[] = {
      {folder / "text", kNoReadLimit, nullptr},
      {folder / "text", 12, nullptr},
      {folder / "text", 11, "it is larger than 11 bytes"},
      {pipe, kNoReadLimit, "it is not a regular file"},
      {"/dev/zero", kNoReadLimit, "it is not a regular file"},
      {folder.Path(), kNoReadLimit, "it is a folder"},
  };
  for (const auto& c : cases) {
    std::string bytes = "old", error;
    const bool read = ReadWholeFile(c.path, bytes, error, nullptr, c.limit);
    EXPECT_EQ(read, c.reason == nullptr) << c.path << " " << c.limit << ": " << error;
    if (c.reason) {
      EXPECT_TRUE(bytes.empty()) << c.path;
      EXPECT_NE(error.find(c.reason), std::string::npos) << error;
      EXPECT_NE(error.find(c.path), std::string::npos) << error;
    } else {
      EXPECT_EQ(bytes, "twelve bytes");
    }
  }
}

// A replacement flushes the new file and its folder and renames once; a failed one before the
// flush counts nothing; an unflushed one only renames, and its file holds the bytes.
TEST(DurableStepCounts, AReplacementCountsItsFlushesAndItsRename) {
  TTestFolder folder;
  const TDurableStepCounts before = DurableStepCounts();
  std::string error;
  ASSERT_TRUE(ReplaceFileAtomically(folder / "file", "bytes", kSharedFileMode, error)) << error;
  const TDurableStepCounts after = DurableStepCounts();
  EXPECT_EQ(after.Syncs - before.Syncs, 2u);
  EXPECT_EQ(after.Renames - before.Renames, 1u);
  EXPECT_FALSE(ReplaceFileAtomically(folder / "missing/file", "bytes", kSharedFileMode, error));
  EXPECT_EQ(DurableStepCounts().Syncs, after.Syncs);
  EXPECT_EQ(DurableStepCounts().Renames, after.Renames);
  ASSERT_TRUE(ReplaceFileAtomicallyUnflushed(folder / "file", "new bytes", kSharedFileMode, error)) << error;
  EXPECT_EQ(DurableStepCounts().Syncs, after.Syncs);
  EXPECT_EQ(DurableStepCounts().Renames, after.Renames + 1);
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(folder / "file", bytes, error)) << error;
  EXPECT_EQ(bytes, "new bytes");
  EXPECT_EQ(RemoveStaleReplacementTemporaries(folder.Path()), 0);
}

}  // namespace
