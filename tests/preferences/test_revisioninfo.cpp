// Whether a file carries revision information beside it.
#include <gtest/gtest.h>

#include <filesystem>

#include "preferences/RevisionInfo.h"
#include "tests/support/TestFolders.h"

namespace {

TEST(RevisionInfo, NeedsTheFileAndTheMarkerInItsFolder) {
  TTestFolder folder;
  const std::string board = folder / "Board1.BrdDoc";
  EXPECT_FALSE(FileHasRevisionInfo(board));  // neither
  WriteTestFile(board, "board");
  EXPECT_FALSE(FileHasRevisionInfo(board));  // no marker
  WriteTestFile(folder / "Revision.Info", "rev");
  EXPECT_TRUE(FileHasRevisionInfo(board));
  EXPECT_FALSE(FileHasRevisionInfo(folder / "Missing.BrdDoc"));  // the marker alone
  std::filesystem::create_directory(folder / "Sub.BrdDoc");
  EXPECT_FALSE(FileHasRevisionInfo(folder / "Sub.BrdDoc"));  // a folder is no file
  EXPECT_FALSE(FileHasRevisionInfo(""));
}

}  // namespace
