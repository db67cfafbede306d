// The path parts as plain text against std::filesystem, and the shared folder listings: what a
// listing holds, when a listing is shared and when it is taken again.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/FolderListing.h"
#include "platform/PathParts.h"
#include "tests/support/TestFolders.h"

namespace {

void WriteListedFile(const std::string& path) { std::ofstream(path) << "x"; }

// A listing is shared only for a folder that has not changed for a moment.
void LetFolderSettle() { std::this_thread::sleep_for(std::chrono::milliseconds(150)); }

std::vector<std::string> ListedNames(const platform_fs::TFolderListing& listing) {
  std::vector<std::string> names;
  for (const auto& entry : listing.Entries()) names.push_back(entry.Name);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(PathParts, GiveTheTextsOfStdFilesystem) {
  namespace fs = std::filesystem;
  for (const std::string path :
       {"", "/", "//", "a", "/a", "//a", "a/b", "/a/b/", "a//b", "/x/y/Sch.INS", "/x/y/.profile", "/x/y/a.b.c",
        "/x/y/.", "/x/y/..", "/x/y/..a", "a.", "/x.d/file", "C:\\a\\b.txt", "/x/y/name.RCS"}) {
    SCOPED_TRACE(path);
    const fs::path p(path);
    EXPECT_EQ(platform_fs::PathFileName(path), p.filename().string());
    EXPECT_EQ(platform_fs::PathParent(path), p.parent_path().string());
    EXPECT_EQ(platform_fs::PathExtension(path), p.extension().string());
    for (const std::string extension : {".RCS", "RCS", ""})
      EXPECT_EQ(platform_fs::PathReplaceExtension(path, extension), fs::path(path).replace_extension(extension).string());
    for (const std::string name : {"n.txt", ""})
      EXPECT_EQ(platform_fs::PathJoin(path, name), (p / name).string());
    if (!path.empty()) {
      EXPECT_EQ(platform_fs::PathAbsolute(path), fs::absolute(p).string());
    }
  }
}

TEST(FolderListing, HoldsTheEntriesWithTheirKinds) {
  const TTestFolder folder;
  WriteListedFile(folder / "File.txt");
  std::filesystem::create_directory(folder / "Sub");
  ASSERT_EQ(::symlink("File.txt", (folder / "ToFile").c_str()), 0);
  ASSERT_EQ(::symlink("Sub", (folder / "ToSub").c_str()), 0);
  ASSERT_EQ(::symlink("Missing", (folder / "Dangling").c_str()), 0);

  const auto listing = platform_fs::ListFolderShared(folder.Path());
  ASSERT_TRUE(listing);
  EXPECT_EQ(ListedNames(*listing), (std::vector<std::string>{"Dangling", "File.txt", "Sub", "ToFile", "ToSub"}));
  struct TCase {
    const char* Name;
    bool Regular, Folder, Link;
  };
  for (const TCase& c : {TCase{"File.txt", true, false, false}, TCase{"Sub", false, true, false},
                         TCase{"ToFile", true, false, true}, TCase{"ToSub", false, true, true},
                         TCase{"Dangling", false, false, true}}) {
    SCOPED_TRACE(c.Name);
    const platform_fs::TListedEntry* entry = listing->Find(c.Name);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(listing->IsRegularFile(*entry), c.Regular);
    EXPECT_EQ(listing->IsFolder(*entry), c.Folder);
    EXPECT_EQ(listing->IsLink(*entry), c.Link);
  }
  EXPECT_EQ(listing->Find("file.txt"), nullptr);  // names are found exactly as written

  int error = 0;
  EXPECT_FALSE(platform_fs::ListFolderShared(folder / "Missing", &error));
  EXPECT_EQ(error, ENOENT);
  EXPECT_FALSE(platform_fs::ListFolderShared(folder / "File.txt", &error));
  EXPECT_EQ(error, ENOTDIR);
}

TEST(FolderListing, IsSharedInsideAScopeUntilTheFolderChanges) {
  const TTestFolder folder;
  WriteListedFile(folder / "First");
  LetFolderSettle();

  // Outside a scope every call reads the folder.
  uint64_t reads = platform_fs::FolderListingReads();
  platform_fs::ListFolderShared(folder.Path());
  platform_fs::ListFolderShared(folder.Path());
  EXPECT_EQ(platform_fs::FolderListingReads(), reads + 2);

  {
    const platform_fs::TFolderListingScope scope;
    const platform_fs::TFolderListingScope inner;  // nested: the outer scope keeps the listings
    reads = platform_fs::FolderListingReads();
    const auto first = platform_fs::ListFolderShared(folder.Path());
    EXPECT_EQ(platform_fs::ListFolderShared(folder.Path() + "/"), first);  // one folder, one listing
    EXPECT_EQ(platform_fs::FolderListingReads(), reads + 1);

    // A file that appears is seen at the next call; the folder has just changed, so its listing
    // is taken at every call until it settles.
    WriteListedFile(folder / "Second");
    const auto second = platform_fs::ListFolderShared(folder.Path());
    ASSERT_TRUE(second);
    EXPECT_EQ(ListedNames(*second), (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(ListedNames(*first), (std::vector<std::string>{"First"}));  // a held listing stays as it was
    platform_fs::ListFolderShared(folder.Path());
    EXPECT_EQ(platform_fs::FolderListingReads(), reads + 3);

    LetFolderSettle();
    const auto settled = platform_fs::ListFolderShared(folder.Path());
    EXPECT_EQ(platform_fs::ListFolderShared(folder.Path()), settled);
    EXPECT_EQ(platform_fs::FolderListingReads(), reads + 4);

    // A removed file and a renamed one are seen too.
    std::filesystem::rename(folder / "First", folder / "Renamed");
    std::filesystem::remove(folder / "Second");
    EXPECT_EQ(ListedNames(*platform_fs::ListFolderShared(folder.Path())), (std::vector<std::string>{"Renamed"}));
  }
  // The scope ended: the folder is read again.
  reads = platform_fs::FolderListingReads();
  platform_fs::ListFolderShared(folder.Path());
  EXPECT_EQ(platform_fs::FolderListingReads(), reads + 1);
}
