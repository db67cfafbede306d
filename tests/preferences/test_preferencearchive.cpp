// The preference archive: its entries in order, the portal credentials emptied in the export's copy
// while the registry keeps them, the backup files gone, and the archive without the options key.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/AtomicFile.h"
#include "platform/FileText.h"
#include "platform/IniFiles.h"
#include "preferences/PreferenceArchive.h"
#include "preferences/SettingsArchive.h"
#include "preferences/XCeedZip.h"
#include "tests/preferences/PreferencesTestSupport.h"

namespace fs = std::filesystem;

namespace {

// A hook set by a test captures that test's locals by reference, so the destructor must clear it
// before a later file replacement calls into a frame that has ended. Doing it here also covers a
// test that stops early at a failed ASSERT.
class PreferenceArchiveTest : public TPreferencesTest {
 protected:
  ~PreferenceArchiveTest() override { SetAtomicReplaceFaultHook(nullptr); }

  static std::string A() { return SpecialFolder_KorvanApplicationData(); }
  static void WriteA(const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the semicolon, so the bytes are on disk before the export
    // looks for the file.
    std::ofstream(A() + "/" + name, std::ios::binary) << bytes;
  }
  static std::string Account() { return ServerKey("KorvanPortal") + "\\Account"; }
};

TEST_F(PreferenceArchiveTest, PacksInOrderWithTheCredentialsEmptiedAndTheRegistryKeepingThem) {
  WriteUserString(Account(), "Username", "ann");
  WriteUserString(Account(), "Password", "stored-secret");
  WriteUserString(Account(), "RememberPassword", "1");
  WriteUserString(ServerKey("Sch") + "\\General", "Grid", "Ω 10mil");
  WriteA("ZarnPCB.dft", "pcb");
  WriteA("ZarnSCH.MMsdft", "mm");
  WriteA("ZEB.RAF", "raf");
  WriteA("ZEB.RCS", "rcs");

  const std::string archive = Path("prefs.zip");
  // The target already exists and is no zip; the exact entry list checked below shows that it is
  // replaced, not extended.
  std::ofstream(archive) << "an older archive";
  std::vector<std::string> seenAtWrite;
  // Samples the registry at the moment the archive is put in place. Checking only after the save
  // would miss an export that blanked the stored credentials and then restored them. Returning 0
  // lets the replacement go ahead.
  SetAtomicReplaceFaultHook([&](const std::string& path) {
    if (path == archive) seenAtWrite = {UserValue(Account(), "Username"), UserValue(Account(), "Password")};
    return 0;
  });
  GetSystemPreferences().SavePreferencesToFile(archive);

  EXPECT_EQ((std::vector<std::string>{"s:ann", "s:stored-secret"}), seenAtWrite);
  EXPECT_EQ("s:ann", UserValue(Account(), "Username"));
  EXPECT_EQ("s:stored-secret", UserValue(Account(), "Password"));
  EXPECT_EQ((std::vector<std::string>{"OptionsBackup.Reg", "OptionsBackup.Ini", "ZarnPCB.dft", "ZarnSCH.MMsdft",
                                      "ZEB.RAF", "ZEB.RCS"}),
            ArchiveEntries(archive));
  EXPECT_FALSE(fs::exists(A() + "/OptionsBackup.Reg"));
  EXPECT_FALSE(fs::exists(A() + "/OptionsBackup.Ini"));

  std::string error;
  ASSERT_EQ(xcsSuccess, UnzipArchiveToFolder(archive, Path("out"), error)) << error;
  std::string reg;
  ASSERT_TRUE(ReadWholeFile(Path("out/OptionsBackup.Reg"), reg, error));
  // The export starts with the UTF-16 little-endian byte order mark, which has to be cut off
  // before the rest is converted.
  ASSERT_EQ("\xFF\xFE", reg.substr(0, 2));
  const std::string text = Utf16BytesToUtf8(reg.substr(2), false);
  // The value names stay in the export with empty data, so the credentials are blanked rather than
  // left out.
  EXPECT_NE(std::string::npos, text.find("\"Username\"=\"\"\r\n"));
  EXPECT_NE(std::string::npos, text.find("\"Password\"=\"\"\r\n"));
  // This searches the whole export, so no other key, name or value written by this test may
  // contain the letters "ann".
  EXPECT_EQ(std::string::npos, text.find("ann"));
  EXPECT_EQ(std::string::npos, text.find("stored-secret"));
  EXPECT_NE(std::string::npos, text.find("\"RememberPassword\"=\"1\""));
  EXPECT_NE(std::string::npos, text.find("\"Grid\"=\"Ω 10mil\""));
  TIniFile ini(Path("out/OptionsBackup.Ini"));
  EXPECT_EQ("HKEY_CURRENT_USER\\" + SpecialKey_SoftwareKorvanAppZeb() + "\\Preferences",
            ini.ReadString("Preference Key", "KeyFullPath", ""));
}

TEST_F(PreferenceArchiveTest, WithoutTheOptionsKeyOnlyTheFilesArePacked) {
  UnbindClientAPI();  // the system preferences then store nothing, so the key stays absent
  WriteA("ZEB.RAF", "raf");
  const std::string archive = Path("files.zip");
  GetSystemPreferences().SavePreferencesToFile(archive);
  EXPECT_EQ(std::vector<std::string>{"ZEB.RAF"}, ArchiveEntries(archive));
  EXPECT_FALSE(UserKeyExists(GetPreferencesKey()));
  EXPECT_FALSE(TManageSettings_SaveLoad(true).ImportPreferences_FromFile(archive));  // nothing to import
}

TEST_F(PreferenceArchiveTest, AFailedWriteKeepsTheOldArchiveAndRemovesTheBackups) {
  WriteA("ZEB.RAF", "raf");
  const std::string archive = Path("old.zip");
  std::ofstream(archive) << "old";
  // A nonzero return is taken as the error of the replacement. Only the archive's path gets
  // ENOSPC; other files replaced on the way still succeed, so the failure comes at the last step,
  // when the backup files have already been made.
  SetAtomicReplaceFaultHook([&](const std::string& path) { return path == archive ? ENOSPC : 0; });
  EXPECT_THROW(GetSystemPreferences().SavePreferencesToFile(archive), Exception);
  std::string bytes, error;
  ASSERT_TRUE(ReadWholeFile(archive, bytes, error));
  EXPECT_EQ("old", bytes);
  EXPECT_FALSE(fs::exists(A() + "/OptionsBackup.Reg"));
  EXPECT_FALSE(fs::exists(A() + "/OptionsBackup.Ini"));
}

}  // namespace
