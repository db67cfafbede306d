#include <gtest/gtest.h>

#include "platform/SpecialFolders.h"
#include "tests/support/TestFolders.h"

namespace {

class SpecialFolderTest : public testing::Test {
 protected:
  SpecialFolderTest() : FHome("HOME", FFolder / "home") {}
  ~SpecialFolderTest() override { SetInstallationFolder(""); }

  std::string Home() const { return FFolder / "home"; }
  TTestFolder FFolder;
  TScopedEnv FHome;
};

TEST_F(SpecialFolderTest, BaseFoldersFollowTheXdgVariables) {
  {
    TScopedEnv config("XDG_CONFIG_HOME", std::nullopt), data("XDG_DATA_HOME", std::nullopt), tmp("TMPDIR", std::nullopt);
    EXPECT_EQ(SpecialFolder_ApplicationData(), Home() + "/.config");
    EXPECT_EQ(SpecialFolder_LocalApplicationData(), Home() + "/.local/share");
    EXPECT_EQ(GetSystemTempFolder(), "/tmp");
  }
  {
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
  EXPECT_EQ(SpecialFolder_Desktop(), Home() + "/Desktop");
  EXPECT_EQ(SpecialFolder_MyDocuments(), Home() + "/Documents");
  EXPECT_EQ(SpecialFolder_CommonDocumnetTemplates(), Home() + "/Templates");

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
  EXPECT_EQ(GetInstallationFolder(), FFolder / "inst/");
  EXPECT_EQ(SpecialFolder_AllUserApplicationData(), FFolder / "inst/AllUsers/ApplicationData");
  EXPECT_EQ(SpecialFolder_AllUserDocuments(), FFolder / "inst/AllUsers/Documents");
  EXPECT_EQ(SpecialFolder_TemplatesForAllUsers(), FFolder / "inst/AllUsers/Templates");

  SetInstallationFolder("");  // back to the program's own folder
  std::string folder = GetInstallationFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_TRUE(std::filesystem::exists(folder + "test_platform"));
}

}  // namespace
