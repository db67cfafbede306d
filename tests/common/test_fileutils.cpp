// File and folder utilities: path texts, single-file tests, temporary files, guarded recursive
// deletion, file-open mode and pending I/O code.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <thread>

#include "common/CommonFileUtils.h"
#include "common/rt_FileUtil.h"
#include "platform/FileSystem.h"
#include "tests/common/LocationsTestSupport.h"
#include "tests/support/TestFolders.h"

namespace fs = std::filesystem;

namespace {

// A home, a temporary folder and the user's base folders inside a test folder, so that nothing
// a test deletes or protects is the real one.
class FileUtilsTest : public testing::Test {
 protected:
  // Must stay the first member: the paths and variables below are built from it, and members are
  // destroyed in reverse, so the folder outlives the objects that point into it.
  TTestFolder Root;
  std::string Home = Root / "home/ann";
  std::string TmpDir = Root / "tmp";
  TScopedEnv EnvHome{"HOME", Home};
  TScopedEnv EnvTmp{"TMPDIR", TmpDir};
  // Without the XDG variables the base folders are the defaults below HOME, such as ~/.config and
  // ~/.cache, which the tests name directly.
  TScopedEnv EnvConfig{"XDG_CONFIG_HOME", std::nullopt};
  TScopedEnv EnvData{"XDG_DATA_HOME", std::nullopt};
  TScopedEnv EnvCache{"XDG_CACHE_HOME", std::nullopt};
  TScopedEnv EnvState{"XDG_STATE_HOME", std::nullopt};
  TScopedEnv EnvRuntime{"XDG_RUNTIME_DIR", std::nullopt};

  void SetUp() override {
    fs::create_directories(Home);
    fs::create_directories(TmpDir);
  }

  // For user id 1000 this gives TmpDir + "/zeb-1000/". The closing slash matches what
  // GetTempFolder returns, so file names can be appended directly.
  std::string OwnTempFolder() const {
    return TmpDir + "/zeb-" + std::to_string(platform_fs::GetEffectiveUserId()) + "/";
  }
};

// Follows symbolic links, so for a link it gives the permissions of the target.
fs::perms PermsOf(const std::string& path) { return fs::status(path).permissions(); }

}  // namespace

// Positions count characters from 1, not bytes: in the last case the dot is the sixth character
// but the eighth byte. A dot before the last slash, backslash or colon belongs to a folder or
// drive and is not found.
TEST(FileUtilsPathTest, FindExtensionDot) {
  struct Case {
    const char* Name;
    bool Found;
    int Position;
  } cases[] = {
      {"c:\\dir.x\\file", false, 0}, {"/dir.x/file", false, 0}, {"dir.x:file", false, 0},
      {"file", false, 0},            {"a.txt", true, 2},        {"/d/archive.tar.gz", true, 15},
      {".profile", true, 1},         {"/d/\xC3\xA4\xC3\xB6.c", true, 6},  // two 2-byte letters
  };
  for (const Case& c : cases) {
    // Starts at -1 to show that a failed search still writes 0.
    int position = -1;
    EXPECT_EQ(FindExtensionDot(c.Name, position), c.Found) << c.Name;
    EXPECT_EQ(position, c.Position) << c.Name;
  }
}

TEST(FileUtilsPathTest, PathTexts) {
  EXPECT_EQ(ExtractFileName("/a/b.txt"), "b.txt");
  EXPECT_EQ(ExtractFileName("c:\\a\\b.txt"), "b.txt");
  EXPECT_EQ(ExtractFileName("b.txt"), "b.txt");
  EXPECT_EQ(ExtractFilePath("/a/b.txt"), "/a/");
  EXPECT_EQ(ExtractFilePath("b.txt"), "");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
  EXPECT_EQ(IncludeTrailingPathDelimiter(""), "");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/a/"), "/a");
  // The root keeps its slash, since without it the path would be empty.
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "/");
  EXPECT_EQ(ReplaceSlashes("/c/work/a.txt"), "\\c\\work\\a.txt");
  EXPECT_EQ(ConvertSlashPath("/c/work/a.txt"), "/c/work/a.txt");
}

class FindHelpFileTest : public TInstallationTest {};

TEST_F(FindHelpFileTest, LocalisedHelpFirstThenTheHelpFolder) {
  WriteFile("inst/System/Help/local.chm", "x");
  EXPECT_EQ(FindHelpFile("local.chm"), Path("inst/System/Help/local.chm"));
  // This test never writes other.chm, so the path in the help folder is the fallback and not proof
  // that the file exists.
  EXPECT_EQ(FindHelpFile("other.chm"), Path("inst/Help/other.chm"));
  EXPECT_EQ(FindHelpFile("/docs/own.chm"), "/docs/own.chm");
  // A backslash counts as a folder part too, and such names come back unchanged.
  EXPECT_EQ(FindHelpFile("docs\\own.chm"), "docs\\own.chm");
}

// Offset 1023 is the last byte looked at and 1024 the first one ignored, so a zero byte flips the
// answer between these two cases. Bytes from 0x80 up are no control characters, which lets UTF-8
// text pass.
TEST_F(FileUtilsTest, IsTextFileLooksAtTheFirst1024Bytes) {
  struct Case {
    const char* Name;
    std::string Bytes;
    bool Text;
  } cases[] = {
      {"empty", "", true},
      {"allowed controls", "a\tb\nc\fd\re\x1A", true},
      {"zero early", std::string(100, 'a') + '\0' + "b", false},
      {"zero at 1023", std::string(1023, 'a') + '\0', false},
      {"zero after 1024", std::string(1024, 'a') + '\0', true},
      {"escape", "a\x1B[0m", false},
      {"vertical tab", "a\vb", false},
      {"utf-8", "gr\xC3\xBC\xC3\x9F", true},
  };
  for (const Case& c : cases) {
    const std::string path = Root / "t.txt";
    WriteTestFile(path, c.Bytes);
    EXPECT_EQ(IsTextFile(path), c.Text) << c.Name;
  }
  // A file that can't be read as one is no text, unlike an empty file, which is.
  EXPECT_FALSE(IsTextFile(Root / "missing.txt"));
  EXPECT_FALSE(IsTextFile(Root.Path()));
}

TEST_F(FileUtilsTest, SingleFileTests) {
  const std::string file = Root / "r.txt";
  WriteTestFile(file, "x");
  // Mode 0440: with no write bit for the owner, the file counts as read-only.
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
  const std::string link = Root / "r.link";
  fs::create_symlink(file, link);

  EXPECT_TRUE(IsLocalFileReadOnly(file));
  ClearReadOnlyAttribute(link);  // a link is left alone
  EXPECT_TRUE(IsLocalFileReadOnly(file));
  ClearReadOnlyAttribute(file);
  EXPECT_FALSE(IsLocalFileReadOnly(file));
  // The exact comparison shows that just the owner's write bit is added: 0440 becomes 0640, and
  // the group still can't write.
  EXPECT_EQ(PermsOf(file), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_FALSE(IsLocalFileReadOnly(Root / "missing.txt"));

  EXPECT_TRUE(IsExistingFilePath(file));
  EXPECT_FALSE(IsExistingFilePath("r.txt"));  // no folder part
  EXPECT_FALSE(IsExistingFilePath(Root / "missing.txt"));
  EXPECT_FALSE(IsExistingFilePath(Root.Path()));  // a folder
}

TEST_F(FileUtilsTest, TemporaryFilesLiveInTheProgramsOwnFolder) {
  EXPECT_EQ(GetTempPathText(), TmpDir + "/");
  const std::string folder = GetTempFolder();
  EXPECT_EQ(folder, OwnTempFolder());
  EXPECT_EQ(PermsOf(folder), fs::perms::owner_all);

  // Each call also creates its file, which reserves the name, so the second call has to find
  // another one.
  const std::string a = CreateTempFileName();
  const std::string b = CreateTempFileName();
  ASSERT_FALSE(a.empty());
  EXPECT_NE(a, b);
  EXPECT_EQ(ExtractFilePath(a), folder);
  EXPECT_TRUE(std::regex_match(ExtractFileName(a), std::regex("Pro[0-9A-F]+\\.tmp")));
  EXPECT_TRUE(fs::is_regular_file(a));
  EXPECT_EQ(fs::file_size(a), 0u);
  // Mode 0600 keeps other users from reading what is later written to the file.
  EXPECT_EQ(PermsOf(a), fs::perms::owner_read | fs::perms::owner_write);
}

// A temporary folder that is not private is refused, and never written into: the user's own
// folder in the cache folder takes its place. Only when that one is refused too is there none.
TEST_F(FileUtilsTest, TemporaryFolderThatIsNotPrivateIsRefused) {
  // The slash has to go because the link, file and folder below are made under this name; with a
  // slash, a path to a link would mean its target.
  const std::string own = ExcludeTrailingPathDelimiter(OwnTempFolder());
  const std::string standIn = Home + "/.cache/zeb-" + std::to_string(platform_fs::GetEffectiveUserId()) + "/";
  const std::string elsewhere = Root / "elsewhere";
  fs::create_directories(elsewhere);
  // First refusal: the expected name is a link, which could lead the files to any folder.
  fs::create_directory_symlink(elsewhere, own);
  EXPECT_EQ(GetTempFolder(), standIn);
  // rfind with start 0 matches only at the beginning, so this tests for the prefix.
  EXPECT_EQ(CreateTempFileName().rfind(standIn, 0), 0u);
  EXPECT_TRUE(fs::is_empty(elsewhere));

  fs::remove(own);
  WriteTestFile(own, "not a folder");
  EXPECT_EQ(GetTempFolder(), standIn);

  fs::remove(own);
  fs::create_directory(own);
  // Mode 0750: the folder is real and the user's own, but its group can list and enter it.
  fs::permissions(own, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  EXPECT_EQ(GetTempFolder(), standIn);
  EXPECT_TRUE(fs::is_empty(own));

  // Mode 0701. One execute bit for others is enough for a refusal, and since the first folder is
  // still 0750, no candidate is left: GetTempFolder throws, while CreateTempFileName reports it by
  // an empty name.
  fs::permissions(standIn, fs::perms::owner_all | fs::perms::others_exec);
  EXPECT_THROW(GetTempFolder(), EInOutError);
  EXPECT_EQ(CreateTempFileName(), "");
}

TEST_F(FileUtilsTest, DeleteTempFilesDeletesOnlyOwnProEntries) {
  const std::string folder = GetTempFolder();
  const std::string outside = Root / "outside";
  WriteTestFile(outside + "/kept.txt", "kept");
  WriteTestFile(folder + "Pro1A2B.tmp", "");
  WriteTestFile(folder + "ProDir/sub/file.txt", "x");
  fs::create_directory_symlink(outside, folder + "ProLink");
  WriteTestFile(folder + "other.txt", "x");
  // The name fits the pattern, but the file lies in the shared folder above the program's own one,
  // so it must survive.
  WriteTestFile(TmpDir + "/Pro99.tmp", "another program's");

  DeleteTempFiles();

  EXPECT_FALSE(fs::exists(fs::symlink_status(folder + "Pro1A2B.tmp")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder + "ProDir")));
  // symlink_status looks at the link itself. The target is checked below: kept.txt would be gone
  // if the deletion had gone through the link.
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder + "ProLink")));
  EXPECT_TRUE(fs::exists(folder + "other.txt"));
  EXPECT_TRUE(fs::exists(TmpDir + "/Pro99.tmp"));
  EXPECT_EQ(ReadTestFile(outside + "/kept.txt"), "kept");
}

// The check goes by where a path leads: dots are resolved and links in the middle are followed,
// but a link as the last part stands for itself. Protected folders cover the home folder, those
// above it and the base folders, while folders below them, such as ~/work, may be deleted.
TEST_F(FileUtilsTest, ProtectedFoldersAreNotSafeToDelete) {
  const std::string parent = Root / "home";
  fs::create_directory_symlink(parent, Root / "toParent");
  struct Case {
    std::string Folder;
    bool Safe;
  } cases[] = {
      {"", false},
      {"/", false},
      {"//", false},
      {"/usr/", false},
      {"/tmp", false},
      {"/usr/../etc/", false},
      {Home, false},
      {Home + "/", false},
      {Home + "/./", false},
      {Home + "/work/..", false},
      {parent, false},
      {Home + "/.config", false},
      {Home + "/.local/share/", false},
      {Home + "/.cache", false},
      {TmpDir, false},
      {Root / "toParent/ann", false},  // the home folder reached through a link
      {Home + "/work/", true},
      {Home + "/.config/Korvan2004", true},
      {Root / "toParent", true},  // the link itself, which a deletion only unlinks
  };
  for (const Case& c : cases) EXPECT_EQ(IsSafeToDeleteRecursively(c.Folder), c.Safe) << c.Folder;

  // Moving the base folder by its variable moves the protection with it, even though the folder
  // was never created here.
  const std::string config = Root / "config";
  TScopedEnv envConfig("XDG_CONFIG_HOME", config);
  EXPECT_FALSE(IsSafeToDeleteRecursively(config + "/"));
}

TEST_F(FileUtilsTest, DeleteDirectoryTreeOfRootOrHomeDeletesNothing) {
  WriteTestFile(Home + "/notes.txt", "mine");
  // Must come before the next call: if the check ever let "/" pass, ASSERT ends the test here
  // instead of starting a deletion of the real root.
  ASSERT_FALSE(IsSafeToDeleteRecursively("/"));
  EXPECT_FALSE(DeleteDirectoryTree("/", true));
  EXPECT_FALSE(DeleteDirectoryTree(Home, true));
  // The folder sub doesn't exist, yet the path still counts as the home folder.
  EXPECT_FALSE(DeleteDirectoryTree(Home + "/sub/..", true));
  EXPECT_EQ(ReadTestFile(Home + "/notes.txt"), "mine");
}

TEST_F(FileUtilsTest, DeleteDirectoryTreeRemovesLinksButNotWhatTheyPointTo) {
  const std::string outside = Root / "outside";
  WriteTestFile(outside + "/target.txt", "stays");
  const std::string tree = Home + "/work";
  WriteTestFile(tree + "/a.txt", "a");
  WriteTestFile(tree + "/sub/deeper/b.txt", "b");
  WriteTestFile(tree + "/locked/c.txt", "c");
  // Without write permission on the folder an ordinary user can't remove c.txt from it, so the
  // deletion has to change the mode first.
  fs::permissions(tree + "/locked", fs::perms::owner_read | fs::perms::owner_exec);
  fs::create_directory_symlink(outside, tree + "/sub/folderLink");
  fs::create_symlink(outside + "/target.txt", tree + "/fileLink");
  // The target doesn't exist, so an existence test that follows links would miss this entry and
  // the folder around it could not be removed.
  fs::create_symlink(Root / "nowhere", tree + "/dangling");

  EXPECT_TRUE(DeleteDirectoryTree(tree, false));
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
  EXPECT_EQ(ReadTestFile(outside + "/target.txt"), "stays");

  EXPECT_FALSE(DeleteDirectoryTree(tree, true));  // gone already
}

TEST_F(FileUtilsTest, DeleteDirectoryTreeOfALinkRemovesOnlyTheLink) {
  const std::string outside = Root / "outside";
  WriteTestFile(outside + "/target.txt", "stays");
  const std::string link = Home + "/link";
  fs::create_directory_symlink(outside, link);

  // The closing slash would make the system resolve the link to its target, so it must be dropped
  // before the link is examined.
  EXPECT_TRUE(DeleteDirectoryTree(link + "/", true));
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
  EXPECT_EQ(ReadTestFile(outside + "/target.txt"), "stays");
}

TEST(FileModeTest, SaveSetRestoreAndPendingCode) {
  SetFileMode(fmOpenReadWrite);
  // A pending code from an earlier operation; changing the mode must drop it, or the next IOResult
  // would report an old failure.
  SetIOResult(5);
  SetFileModeReadOnly();
  EXPECT_EQ(GetFileMode(), fmOpenRead);
  EXPECT_EQ(IOResult(), 0);
  RestoreFileMode();
  EXPECT_EQ(GetFileMode(), fmOpenReadWrite);

  SetFileModeWriteOnly();
  EXPECT_EQ(GetFileMode(), fmOpenWrite);
  RestoreFileMode();
  EXPECT_EQ(GetFileMode(), fmOpenReadWrite);

  // An invalid mode is refused before anything is stored, so the previous one stays in force.
  EXPECT_THROW(SetFileMode(3), Exception);
  EXPECT_EQ(GetFileMode(), fmOpenReadWrite);

  SetIOResult(103);
  // Starts at -1, so the 0 expected below must come from the other thread's own pending code.
  int otherThread = -1;
  std::thread([&] { otherThread = IOResult(); }).join();
  EXPECT_EQ(otherThread, 0);
  EXPECT_EQ(IOResult(), 103);
  // Reading the code also clears it, so a second read gives 0.
  EXPECT_EQ(IOResult(), 0);
  SetIOResult(2);
  ClearIOResult();
  EXPECT_EQ(IOResult(), 0);
}
