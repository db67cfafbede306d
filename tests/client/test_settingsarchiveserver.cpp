// The settings archive with a real server: the options test server's two pages, declared in its
// installation file, write their values into an archive and bring them back into a fresh store.
#include <gtest/gtest.h>

#include "common/RT_ApiImports.h"
#include "platform/IniFiles.h"
#include "platform/Registry.h"
#include "preferences/OptionsManager.h"
#include "preferences/SettingsArchive.h"
#include "tests/client/RoutingTestSupport.h"

namespace {

// Values make a round trip through the registry and an archive file. Store and StoreNumber put
// them under the server's preferences key, the test saves them to an archive, deletes the key and
// imports the archive, and Value reads them back with a tag for their type. The save also leaves
// an INI file that names the XML files written for each page.
class SettingsArchiveServer : public TRoutingTest {
 protected:
  // The client's options manager comes through the host's export, as in the program.
  SettingsArchiveServer() { BindClientAPI(); }
  ~SettingsArchiveServer() override { UnbindClientAPI(); }
  // The path is joined without adding a separator, so GetPreferencesKeyPath has to end in a
  // backslash.
  static std::string Key(const std::string& page) { return GetPreferencesKeyPath() + "Srv\\" + page; }
  // The tag keeps the registry type in the comparison: the number 6 gives "n:6", the text "6"
  // gives "s:6". A key that cannot be opened gives "?".
  static std::string Value(const std::string& page, const std::string& name) {
    TRegistry reg(HKEY_CURRENT_USER);
    if (!reg.OpenKeyReadOnly(Key(page))) return "?";
    return reg.GetDataType(name) == TRegDataType::rdInteger ? "n:" + std::to_string(reg.ReadInteger(name))
                                                             : "s:" + reg.ReadString(name);
  }
  static void Store(const std::string& page, const std::string& name, const std::string& value) {
    TRegistry reg(HKEY_CURRENT_USER);
    reg.OpenKey(Key(page), true);
    reg.WriteString(name, value);
  }
  static void StoreNumber(const std::string& page, const std::string& name, int32_t value) {
    TRegistry reg(HKEY_CURRENT_USER);
    reg.OpenKey(Key(page), true);
    reg.WriteInteger(name, value);
  }
};

TEST_F(SettingsArchiveServer, ThePagesWriteTheirFilesAndTheValuesComeBack) {
  InstallServer("Srv", "TestServerOptions", "",
                "OptionsPage ServerName = Srv Caption = A FormName = PageA End\n"
                "OptionsPage ServerName = Srv Caption = B FormName = PageB End\n");
  Client();
  Store("PageA", "Title", "Ω board");
  StoreNumber("PageA", "Layers", 6);
  // Stored as text, so it has to come back as "s:1" and not as "n:1".
  Store("PageA", "Snap", "1");

  const std::string first = SystemFolder() + "first.ZEBPrf";
  SavePreferencesToArchiveFile(first);
  const TIniFile included(IncludedFilesIniPath());
  // A section is named server:page, and comparing the whole list also proves that no other page
  // was written.
  EXPECT_EQ(std::vector<std::string>{"Srv:PageA"}, included.ReadSections());  // PageB holds nothing yet
  EXPECT_EQ("a.xml", included.ReadString("Srv:PageA", "FileName0", ""));
  EXPECT_EQ("b.xml", included.ReadString("Srv:PageA", "FileName1", ""));

  StoreNumber("PageB", "Grid", -10);
  Store("PageB", "Visible", "0");
  const std::string archive = SystemFolder() + "prefs.ZEBPrf";
  SavePreferencesToArchiveFile(archive);
  // With the key gone, a value found below can only come from the archive.
  TRegistry(HKEY_CURRENT_USER).DeleteKey(GetPreferencesKeyPath() + "Srv");

  EXPECT_EQ(IncludedFilesIniPath(), ImportPreferencesFromFile(archive));
  EXPECT_EQ("s:Ω board", Value("PageA", "Title"));
  EXPECT_EQ("n:6", Value("PageA", "Layers"));
  EXPECT_EQ("s:1", Value("PageA", "Snap"));
  EXPECT_EQ("n:-10", Value("PageB", "Grid"));
  EXPECT_EQ("s:0", Value("PageB", "Visible"));
}

}  // namespace
