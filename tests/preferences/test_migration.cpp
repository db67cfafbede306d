// The first run of an installation, the copy of an earlier installation's settings and the rewrite
// of key paths inside a registry export file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/Rt_RuntimeUtils.h"
#include "platform/AtomicFile.h"
#include "platform/FileText.h"
#include "preferences/PreferenceMigration.h"
#include "tests/preferences/PreferencesTestSupport.h"

namespace fs = std::filesystem;

namespace {

class MigrationTest : public TPreferencesTest {
 protected:
  // The answer is kept for the whole process, so it is dropped before and after each test;
  // otherwise one test would decide the result of the next.
  MigrationTest() { ForgetFirstRunAnswer(); }
  ~MigrationTest() override { ForgetFirstRunAnswer(); }

  static void WriteBytes(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string ReadBytes(const std::string& path) {
    std::string bytes, error;
    // A read failure is recorded with its reason but does not stop the test; the comparison that
    // follows then works with whatever was read.
    EXPECT_TRUE(ReadWholeFile(path, bytes, error)) << error;
    return bytes;
  }
  // The leading bytes FF FE are the byte order mark of little-endian UTF-16, the encoding in which
  // registry export files are written.
  static std::string Utf16File(const std::string& text) { return "\xFF\xFE" + Utf8ToUtf16Bytes(text, false); }

  // An earlier installation "Korvan19" with its roaming folder.
  void LayOutEarlierInstallation() {
    // The numbered entries describe one previous location. Application1 ties it to the registry
    // key and to the roaming folder of the same name, so the three have to agree.
    WriteBytes(SystemFolder() + "PrefFolder.ini",
               "[Preference Location]\nName=Bench\nFullBuild=21.0\n[Previous Locations]\n"
               "Name1=Bench 19\nApplication1=Korvan19\nReleaseDate1=43000\nBuild1=19.0\n");
    fs::create_directories(Path("config/Korvan19"));
    ResetLocations(Path("inst/"));
  }
  static void SetTestMode() {
    ApplyInstallationFolder();
    // The mere presence of the key switches test mode on; no value is needed. A failed assertion
    // here leaves only this helper, not the calling test.
    ASSERT_TRUE(TRegistry(HKEY_LOCAL_MACHINE).CreateKey("Software\\Korvan\\TestMode"));
  }
};

TEST_F(MigrationTest, FirstRunCountsOnlyVisibleRegularFilesAndKeepsATrueAnswer) {
  const std::string a = SpecialFolder_KorvanApplicationData();
  // Neither a folder, even one with a file inside, nor a file whose name starts with a dot counts
  // as a sign of an earlier run.
  fs::create_directories(a + "/Sub");
  WriteBytes(a + "/Sub/inside.txt", "x");
  WriteBytes(a + "/.hidden", "x");
  EXPECT_TRUE(IsFirstRun());
  WriteBytes(a + "/ZEB.RAF", "x");
  EXPECT_TRUE(IsFirstRun());  // kept for the process

  ForgetFirstRunAnswer();
  // With the kept answer gone, the file counts. Since false is not kept, removing the file turns
  // the answer back to true without another reset.
  EXPECT_FALSE(IsFirstRun());  // a false answer is worked out again
  fs::remove(a + "/ZEB.RAF");
  EXPECT_TRUE(IsFirstRun());
}

TEST_F(MigrationTest, TestModeIsNeverAFirstRunAndMigratesNothing) {
  LayOutEarlierInstallation();
  // Gives the migration something to copy, so that the missing key below means it did not run.
  WriteUserString("Software\\Korvan19\\BenchPilot\\Forms", "V", "old");
  SetTestMode();
  EXPECT_FALSE(IsFirstRun());
  EXPECT_FALSE(UserKeyExists(SpecialKey_SoftwareKorvanAppZeb() + "\\Forms"));
  // The system preferences run the migration only on a first run outside test mode.
  GetSystemPreferences();
  EXPECT_FALSE(UserKeyExists(SpecialKey_SoftwareKorvanAppZeb() + "\\Forms"));
}

TEST_F(MigrationTest, MigrationCopiesTheResourceFileAndBothSubkeys) {
  LayOutEarlierInstallation();
  const std::string a = SpecialFolder_KorvanApplicationData();
  // The two files differ in content, which shows that the earlier one replaces a file already in
  // place.
  WriteBytes(Path("config/Korvan19/ZEB.RAF"), "earlier allocation");
  WriteBytes(a + "/ZEB.RAF", "current allocation");
  // The value sits one level below Forms, so the copy has to include nested keys.
  WriteUserString("Software\\Korvan19\\BenchPilot\\Forms\\TDialog", "Left", "10");
  WriteUserInteger("Software\\Korvan19\\BenchPilot\\Recent Documents", "Count", 3);
  // A third subkey beside the two that are migrated; it must stay behind.
  WriteUserString("Software\\Korvan19\\BenchPilot\\Other", "V", "not copied");

  MigratePreviousVersionSettings();

  EXPECT_EQ("earlier allocation", ReadBytes(a + "/ZEB.RAF"));
  const std::string k = SpecialKey_SoftwareKorvanAppZeb();
  EXPECT_EQ("s:10", UserValue(k + "\\Forms\\TDialog", "Left"));
  // The prefix shows that the number is still an integer and was not turned into text on its way
  // through the export file.
  EXPECT_EQ("n:3", UserValue(k + "\\Recent Documents", "Count"));
  EXPECT_FALSE(UserKeyExists(k + "\\Other"));
  // The export files that carry the two subkeys are temporary and must be gone after the import.
  EXPECT_FALSE(fs::exists(a + "/OptionsBackup_Forms.Reg"));
  EXPECT_FALSE(fs::exists(a + "/OptionsBackup_RecentDocuments.Reg"));
}

TEST_F(MigrationTest, AMissingSubkeyIsNotCopiedAndAStaleBackupGoes) {
  LayOutEarlierInstallation();
  const std::string a = SpecialFolder_KorvanApplicationData();
  WriteBytes(a + "/OptionsBackup_Forms.Reg", "left behind");
  CopyRegistrySubkey("Software\\Korvan19\\BenchPilot", "Forms", a + "/OptionsBackup_Forms.Reg");
  EXPECT_FALSE(UserKeyExists(SpecialKey_SoftwareKorvanAppZeb() + "\\Forms"));
  EXPECT_TRUE(fs::exists(a + "/OptionsBackup_Forms.Reg"));  // untouched: no copy ran

  WriteUserString("Software\\Korvan19\\BenchPilot\\Forms", "V", "1");
  // With a source key present, the same path is used again: the stale content is replaced by a
  // real export, which is imported and then deleted.
  CopyRegistrySubkey("Software\\Korvan19\\BenchPilot", "Forms", a + "/OptionsBackup_Forms.Reg");
  EXPECT_EQ("s:1", UserValue(SpecialKey_SoftwareKorvanAppZeb() + "\\Forms", "V"));
  EXPECT_FALSE(fs::exists(a + "/OptionsBackup_Forms.Reg"));
}

TEST_F(MigrationTest, KeyLinesAreRewrittenWithoutRegardToCaseAndValueLinesStay) {
  const std::string file = Path("export.reg");
  // The input mixes a key in lower case, a value that contains the searched path and ends in a
  // bare line feed, and a key with a non-ASCII name.
  WriteBytes(file, Utf16File("Windows Registry Editor Version 5.00\r\n\r\n"
                             "[hkey_current_user\\software\\a\\Forms]\r\n"
                             "\"V\"=\"HKEY_CURRENT_USER\\Software\\A\"\n"
                             "[HKEY_CURRENT_USER\\Software\\AB\\Ω]\r\n"));
  // Only the matched part of a key line takes the new spelling, so "\Forms" stays as it was. The
  // bare line feed comes out as a carriage return and line feed.
  ReplaceRegistryKeyInRegFile("HKEY_CURRENT_USER\\Software\\A", "HKEY_CURRENT_USER\\Software\\B", file);
  EXPECT_EQ(Utf16File("Windows Registry Editor Version 5.00\r\n\r\n"
                      "[HKEY_CURRENT_USER\\Software\\B\\Forms]\r\n"
                      "\"V\"=\"HKEY_CURRENT_USER\\Software\\A\"\r\n"
                      "[HKEY_CURRENT_USER\\Software\\BB\\Ω]\r\n"),  // a longer name matches too
            ReadBytes(file));

  const std::string before = ReadBytes(file);
  const auto stamp = fs::last_write_time(file);
  // When old and new are equal the file is not written at all, which the unchanged time stamp
  // shows beyond the equal content.
  ReplaceRegistryKeyInRegFile("X", "X", file);
  EXPECT_EQ(before, ReadBytes(file));
  EXPECT_EQ(stamp, fs::last_write_time(file));

  EXPECT_THROW(ReplaceRegistryKeyInRegFile("A", "B", Path("missing.reg")), Exception);
}

}  // namespace
