/*
 * Checks where the program's folders are placed, from environment variables, the user-dirs.dirs
 * file and the installation folder, and which user folders are refused. The fixture points HOME
 * into a temporary folder, and each test sets the XDG variables it depends on for one scope, so
 * the real home is not used for these lookups. The last test builds folders with chosen owners and
 * modes, calls ForceUserFolder on them and compares the exact refusal text. Its cases that hand a
 * folder to another user are skipped where the process may not do that.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iostream>

#include "platform/SpecialFolders.h"
#include "tests/support/TestFolders.h"

namespace {

class SpecialFolderTest : public testing::Test {
 protected:
  // FHome is built from FFolder, so FFolder must stay declared before it. Destruction runs the
  // other way round: FHome goes first, while the folder still exists.
  SpecialFolderTest() : FHome("HOME", FFolder / "home") {}
  // The installation folder is process-wide state that outlives the fixture. The empty name
  // selects the program's own folder again, so a test that changed it does not affect the next
  // one.
  ~SpecialFolderTest() override { SetInstallationFolder(""); }

  std::string Home() const { return FFolder / "home"; }
  TTestFolder FFolder;
  TScopedEnv FHome;
};

TEST_F(SpecialFolderTest, BaseFoldersFollowTheXdgVariables) {
  {
    // With the variables unset, the defaults apply: .config and .local/share below HOME, and /tmp.
    TScopedEnv config("XDG_CONFIG_HOME", std::nullopt), data("XDG_DATA_HOME", std::nullopt), tmp("TMPDIR", std::nullopt);
    EXPECT_EQ(SpecialFolder_ApplicationData(), Home() + "/.config");
    EXPECT_EQ(SpecialFolder_LocalApplicationData(), Home() + "/.local/share");
    EXPECT_EQ(GetSystemTempFolder(), "/tmp");
  }
  {
    // "cfg/" ends in a slash on purpose: the result is expected without it, so callers can append
    // "/name" to either form.
    TScopedEnv config("XDG_CONFIG_HOME", FFolder / "cfg/"), data("XDG_DATA_HOME", FFolder / "data"),
        tmp("TMPDIR", FFolder / "tmp");
    EXPECT_EQ(SpecialFolder_ApplicationData(), FFolder / "cfg");
    EXPECT_EQ(SpecialFolder_LocalApplicationData(), FFolder / "data");
    EXPECT_EQ(GetSystemTempFolder(), FFolder / "tmp");
  }
  {
    TScopedEnv config("XDG_CONFIG_HOME", "relative/cfg"), tmp("TMPDIR", "rel");
    EXPECT_EQ(SpecialFolder_ApplicationData(), Home() + "/.config") << "relative paths are ignored";
    EXPECT_EQ(GetSystemTempFolder(), "/tmp");
  }
  EXPECT_EQ(SpecialFolder_Windows(), "");
}

TEST_F(SpecialFolderTest, UserFoldersComeFromUserDirs) {
  TScopedEnv config("XDG_CONFIG_HOME", FFolder / "cfg");
  // The cfg folder has no user-dirs.dirs yet, so the fixed names below HOME are expected.
  EXPECT_EQ(SpecialFolder_Desktop(), Home() + "/Desktop");
  EXPECT_EQ(SpecialFolder_MyDocuments(), Home() + "/Documents");
  EXPECT_EQ(SpecialFolder_CommonDocumnetTemplates(), Home() + "/Templates");

  // One line for each rule: $HOME is replaced, escaped quotes are unescaped and a final slash
  // dropped, and a relative path is ignored in favour of the default. The file appears after the
  // first queries, so the answers must not be remembered from them.
  WriteTestFile(FFolder / "cfg/user-dirs.dirs",
                "# written by xdg-user-dirs-update\n"
                "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
                "XDG_DOCUMENTS_DIR=\"/srv/docs/My \\\"Papers\\\"/\"\n"
                "XDG_TEMPLATES_DIR=\"relative/not/allowed\"\n");
  EXPECT_EQ(SpecialFolder_Desktop(), Home() + "/Bureau");
  EXPECT_EQ(SpecialFolder_MyDocuments(), "/srv/docs/My \"Papers\"");
  EXPECT_EQ(SpecialFolder_CommonDocumnetTemplates(), Home() + "/Templates");
}

TEST_F(SpecialFolderTest, AllUsersFoldersLieInTheInstallation) {
  SetInstallationFolder(FFolder / "inst");
  // Unlike the other folders, the installation folder is returned with a final slash, whether it
  // was set with one or not.
  EXPECT_EQ(GetInstallationFolder(), FFolder / "inst/");
  EXPECT_EQ(SpecialFolder_AllUserApplicationData(), FFolder / "inst/AllUsers/ApplicationData");
  EXPECT_EQ(SpecialFolder_AllUserDocuments(), FFolder / "inst/AllUsers/Documents");
  EXPECT_EQ(SpecialFolder_TemplatesForAllUsers(), FFolder / "inst/AllUsers/Templates");

  SetInstallationFolder("");  // back to the program's own folder
  std::string folder = GetInstallationFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  // The folder is recognised by the test executable itself, so this name must follow the program's
  // name.
  EXPECT_TRUE(std::filesystem::exists(folder + "test_platform"));
}

// The program's folders below a shared, world-writable configuration folder: every folder it uses
// there is checked for owner and mode, found or made, before anything is made in it.
TEST_F(SpecialFolderTest, UserFoldersAreRefusedUnlessTheUsersOwn) {
  namespace fs = std::filesystem;
  // Not created here: the loop rebuilds it for every case, so no case sees another's folders.
  const std::string base = FFolder / "shared-config";
  TScopedEnv config("XDG_CONFIG_HOME", base);
  // Hands a path to another user (uid 65534); false where this process may not (not root).
  const auto giveAway = [](const std::string& path) { return ::chown(path.c_str(), 65534, 65534) == 0; };
  // Each case prepares the base, then asks for "App/Sub". Where several faults apply, the expected
  // reason fixes the order of the checks: a folder that belongs to another user and is writable by
  // all is refused for its owner, not its mode.
  const struct {
    const char* what;
    std::function<bool()> setUp;  // false: the case cannot be prepared here
    const char* refused;          // the folder named in the refusal, relative to the base; null: accepted
    const char* reason;
  } cases[] = {
      {"nothing there yet", [] { return true; }, nullptr, ""},
      {"the user's own folder, readable by others", [&] { fs::create_directories(base + "/App"); fs::permissions(base + "/App", fs::perms(0755)); return true; }, nullptr, ""},
      {"the user's own folder, writable by all", [&] { fs::create_directories(base + "/App"); fs::permissions(base + "/App", fs::perms(0777)); return true; }, "App", "its group or other users may write to it"},
      {"the user's own folder, writable by its group", [&] { fs::create_directories(base + "/App/Sub"); fs::permissions(base + "/App/Sub", fs::perms(0770)); return true; }, "App/Sub", "its group or other users may write to it"},
      {"a file in its place", [&] { fs::create_directories(base); WriteTestFile(base + "/App", "x"); return true; }, "App", "it is not a folder"},
      {"another user's folder, writable by all", [&] { fs::create_directories(base + "/App"); fs::permissions(base + "/App", fs::perms(0777)); return giveAway(base + "/App"); }, "App", "it belongs to another user"},
      {"another user's folder below the user's", [&] { fs::create_directories(base + "/App/Sub"); return giveAway(base + "/App/Sub"); }, "App/Sub", "it belongs to another user"},
      {"a link to another user's folder", [&] { fs::create_directories(FFolder / "theirs"); fs::create_directories(base); fs::create_directory_symlink(FFolder / "theirs", base + "/App"); return giveAway(FFolder / "theirs"); }, "App", "it belongs to another user"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(base);
    // Removing the base deletes a link inside it but not the link's target, so the target needs
    // its own removal.
    fs::remove_all(FFolder / "theirs");
    fs::create_directories(base);
    // Set explicitly because the process's umask would take write bits away from a newly created
    // folder.
    fs::permissions(base, fs::perms(0777));  // shared by all: the base itself is not checked
    // A case that cannot be prepared is reported and passed over, so the test also runs without
    // root.
    if (!c.setUp()) {
      std::cout << "skipped (needs root to hand a folder to another user): " << c.what << "\n";
      continue;
    }
    std::string folder, error;
    // Two levels are requested so that a refusal can come from the first folder or from the one
    // below it.
    const bool accepted = ForceUserFolder(TUserFolderKind::Configuration, "App/Sub", folder, error);
    if (!c.refused) {
      ASSERT_TRUE(accepted) << error;
      EXPECT_EQ(folder, base + "/App/Sub");
      EXPECT_TRUE(fs::is_directory(folder));
      // Checked on the innermost folder, which ForceUserFolder had to make itself in both accepted
      // cases.
      EXPECT_EQ(fs::status(folder).permissions() & (fs::perms::group_write | fs::perms::others_write), fs::perms::none);
      continue;
    }
    EXPECT_FALSE(accepted);
    // The message names the folder that failed, which may be a parent of the one requested.
    EXPECT_EQ(error, "The folder \"" + base + "/" + c.refused + "\" is refused: " + c.reason);
    // Nothing was made in the refused folder.
    const std::string refused = base + "/" + c.refused;
    // False for the case with a plain file in the folder's place. A link is followed, so there the
    // other user's folder is the one that must be empty.
    if (fs::is_directory(refused)) {
      EXPECT_TRUE(fs::is_empty(refused));
    }
  }

  // Each kind below its own variable; a name that would leave the folder is refused.
  TScopedEnv data("XDG_DATA_HOME", FFolder / "data"), cache("XDG_CACHE_HOME", FFolder / "cache");
  std::string folder, error;
  // The data folder does not exist yet either, so the call has to make the variable's folder as
  // well as "App" in it.
  ASSERT_TRUE(ForceUserFolder(TUserFolderKind::Data, "App", folder, error)) << error;
  EXPECT_EQ(folder, FFolder / "data/App");
  // A folder made by the call is open to its owner alone.
  EXPECT_EQ(fs::status(folder).permissions(), fs::perms(0700));
  ASSERT_TRUE(ForceUserFolder(TUserFolderKind::Cache, "App", folder, error)) << error;
  EXPECT_EQ(folder, FFolder / "cache/App");
  // Joined to the cache folder, this name would climb out to its sibling "elsewhere".
  EXPECT_FALSE(ForceUserFolder(TUserFolderKind::Cache, "App/../../elsewhere", folder, error));
  EXPECT_NE(error.find("must stay below"), std::string::npos) << error;
}

}  // namespace
