/*
 * Checks how folder paths, registry key texts, build details and the list of earlier installations
 * are derived from the settings file PrefFolder.ini, the registry, program arguments and
 * extensions. The usual order is to write the settings, call ResetLocations or UseProgramFolder,
 * and then query, because an answer such as the constraint-file folder is kept until the next
 * reset. TInstallationTest supplies the folders and the writing helpers, and PrevSettings extends
 * it with registered builds. Expected paths are compared as exact text, so a trailing separator is
 * part of the result.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "common/RT_Exceptions.h"
#include "common/Rt_Locations.h"
#include "tests/common/LocationsTestSupport.h"

namespace fs = std::filesystem;

namespace {

using Locations = TInstallationTest;

// With no name configured, the default one goes into both the registry keys and the data folders.
// Folders inside the installation such as System and Help end with a slash, whereas those built
// from the application name do not; code that appends a file name has to allow for both.
TEST_F(Locations, DefaultApplicationFolderNameAndKeys) {
  EXPECT_EQ(GetApplicationFolderName(), "Korvan2004");
  EXPECT_EQ(SpecialKey_SoftwareKorvanApp(), "Software\\Korvan2004");
  EXPECT_EQ(SpecialKey_SoftwareKorvanAppZeb(), "Software\\Korvan2004\\BenchPilot");
  EXPECT_EQ(SpecialFolder_KorvanApplicationData(), Config() + "/Korvan2004");
  // The folder must exist on disk after the query, not just be named by it.
  EXPECT_TRUE(fs::is_directory(Config() + "/Korvan2004"));
  EXPECT_EQ(GetProgramFolder(), Path("inst/"));
  EXPECT_EQ(SpecialFolder_KorvanSystem(), Path("inst/System/"));
  EXPECT_EQ(SpecialFolder_KorvanAllUserApplicationData(), Path("inst/AllUsers/ApplicationData/Korvan2004"));
  EXPECT_EQ(SpecialFolder_KorvanQuilletApplicationData(), Config() + "/Korvan2004/Quillet");
  EXPECT_EQ(SpecialFolder_SmallButtons(), Path("inst/System/Graphics/SmallButtons/"));
  EXPECT_EQ(SpecialFolder_KorvanHelp(), Path("inst/Help/"));
}

TEST_F(Locations, ApplicationFolderNameComesFromRegistryThenFile) {
  WriteFile("inst/System/PrefFolder.ini", "[Preference Location]\nApplication=FromFile\n");
  ResetLocations(Path("inst"));
  EXPECT_EQ(SpecialKey_SoftwareKorvanApp(), "Software\\FromFile");

  // The overriding value sits under the default name's key, so it can be found before the real
  // name is known. The settings file still says FromFile here, which shows that the registry wins.
  WriteUserValue("Software\\Korvan2004\\Preference Location", "Application", "FromRegistry");
  ResetLocations(Path("inst"));
  EXPECT_EQ(SpecialKey_SoftwareKorvanAppZeb(), "Software\\FromRegistry\\BenchPilot");
  EXPECT_EQ(SpecialFolder_KorvanLocalApplicationData(), Path("data/FromRegistry"));

  // A name that would leave its folder or key does not count.
  WriteUserValue("Software\\Korvan2004\\Preference Location", "Application", "..");
  ResetLocations(Path("inst"));
  EXPECT_EQ(GetApplicationFolderName(), "FromFile");
}

TEST_F(Locations, SharedDocumentsFolder) {
  // Without either path the folder lies in the installation. CommonDocumentsPath gets the
  // application name appended with a single slash between, whether or not it ends in one.
  // DocumentsInstallPath takes precedence and is used without the name, only losing its trailing
  // separator.
  struct Case {
    const char* Ini;
    std::string Expected;
  } cases[] = {
      {"", Path("inst/AllUsers/Documents/Korvan2004")},
      {"CommonDocumentsPath=/srv/docs/\n", "/srv/docs/Korvan2004"},
      {"DocumentsInstallPath=/srv/install/\nCommonDocumentsPath=/srv/docs\n", "/srv/install"},
      {"DocumentsInstallPath=\\\\server\\share\\\n", "\\\\server\\share"},
  };
  for (const Case& c : cases) {
    WriteFile("inst/System/PrefFolder.ini", std::string("[Preference Location]\n") + c.Ini);
    ResetLocations(Path("inst"));
    EXPECT_EQ(SpecialFolder_KorvanAllUserDocuments(), c.Expected) << c.Ini;
  }
  // The settings of the last case still apply. The share keeps its backslashes, and the library
  // part is joined on with forward slashes.
  EXPECT_EQ(SpecialFolder_KorvanLibraryEDIF(), "\\\\server\\share/Library/EDIF/");
}

TEST_F(Locations, PreferenceLocationFileBesideTheProgramWhenTheSystemFolderHasNone) {
  // Only inst itself holds the file here, so the name proves that this second place is searched.
  WriteFile("inst/PrefFolder.ini", "[Preference Location]\nApplication=Beside\n");
  ResetLocations(Path("inst"));
  EXPECT_EQ(GetApplicationFolderName(), "Beside");
  EXPECT_EQ(GetFullBuild(), "");  // the build values come from the System folder's file only
}

TEST_F(Locations, PrefFolderLayout) {
  // An empty FullBuild counts as missing, so GetFullBuild falls back to Build and returns 20.1.
  // The blank and tab after ABC have to be trimmed from the unique ID.
  WriteFile("inst/System/PrefFolder.ini",
            "[Preference Location]\nApplication=Layout\nFullBuild=\nBuild=20.1\nUniqueID=ABC \t\nName=Korvan Bench\n");
  // Here the program runs from the System folder itself, so that folder serves as the system
  // folder and its parent becomes the installation folder.
  UseProgramFolder("inst/System/");
  EXPECT_TRUE(IsPrefFolderLayout());
  EXPECT_EQ(SpecialFolder_KorvanSystem(), Path("inst/System/"));
  EXPECT_EQ(GetInstallationFolder(), Path("inst/"));
  EXPECT_EQ(GetApplicationFolderName(), "Layout");
  EXPECT_EQ(GetFullBuild(), "20.1");
  EXPECT_EQ(GetInstallationUniqueID(), "ABC");
  EXPECT_EQ(GetInstallationName(), "Korvan Bench");

  // A program folder without "/system/" gets a System folder of its own.
  UseProgramFolder("inst/bin/");
  EXPECT_TRUE(IsPrefFolderLayout());
  EXPECT_EQ(SpecialFolder_KorvanSystem(), Path("inst/bin/System/"));
  EXPECT_EQ(GetApplicationFolderName(), "Layout");  // still the file beside the program's folder
}

TEST_F(Locations, IniPathArgument) {
  // The argument's name matches in any letter case, and a trailing slash is cut from its value.
  // When no value results, the answer is the application data folder.
  struct Case {
    std::vector<std::string> Arguments;
    std::string Expected;
  } cases[] = {
      {{"board.BrdDoc", "inipath=/x/y/"}, "/x/y"},
      {{"IniPath=/x/y"}, "/x/y"},
      {{"-INIPATH=/x/y"}, Config() + "/Korvan2004"},  // something before the name: no value
      {{"INIPATH=", "INIPATH=/later"}, Config() + "/Korvan2004"},  // only the first one is read
      {{}, Config() + "/Korvan2004"},
  };
  for (const Case& c : cases) {
    SetProgramArguments(c.Arguments);
    EXPECT_EQ(GetIniPath(), c.Expected) << ::testing::PrintToString(c.Arguments);
  }
}

TEST_F(Locations, ClientVersion) {
  // This has to come before a query is installed: without one the version is empty.
  EXPECT_EQ(GetClientVersion(), "");
  // Four parts or a single number pass unchanged, while a fifth part turns the whole answer into
  // INVALID.
  struct Case {
    const char* Version;
    const char* Expected;
  } cases[] = {{"1.2.3.4", "1.2.3.4"}, {"1.2.3.4.5", "INVALID"}, {"20", "20"}};
  for (const Case& c : cases) {
    // The lambda refers to the case instead of copying it, so it must not be called once the array
    // is gone. A new query changes the next answer without a call to ResetLocations.
    SetClientVersionQuery([&c](std::string& v) {
      v = c.Version;
      return true;
    });
    EXPECT_EQ(GetClientVersion(), c.Expected);
  }
}

TEST(LocationTexts, ReleaseSuffixAndLastVersionPart) {
  // The suffix is removed with or without its comma, but its capital R is required. Removal does
  // not repeat until nothing is left: of the three suffixes in the last text, one stays.
  EXPECT_EQ(RemoveReleaseSuffix("X, Release 10"), "X");
  EXPECT_EQ(RemoveReleaseSuffix("X Release 10"), "X");
  EXPECT_EQ(RemoveReleaseSuffix("X, release 10"), "X, release 10");
  EXPECT_EQ(RemoveReleaseSuffix("X, Release 10 Release 10, Release 10"), "X, Release 10");

  // A blank separates parts just as a dot does, and blanks around a dot add no parts. Quotes
  // protect a dot, so 2.3 stays whole, and a final dot opens an empty last part.
  struct Case {
    const char* Text;
    const char* Last;
  } cases[] = {{"1.2.3.4", "4"}, {"7", "7"}, {"1.2.", ""}, {"1.2 beta", "beta"}, {"1.\"2.3\"", "2.3"}, {" 1 . 2 ", "2"}};
  for (const Case& c : cases) EXPECT_EQ(GetLastVersionPart(c.Text), c.Last) << c.Text;
  // Text without a single part raises, unlike "1.2.", whose last part exists but is empty.
  EXPECT_THROW(GetLastVersionPart(""), EConvertError);
  EXPECT_THROW(GetLastVersionPart("   "), EConvertError);
}

TEST_F(Locations, EnvironmentPaths) {
  TScopedEnv set("ZEB_TEST_FOLDER", "/opt/zeb");
  TScopedEnv unset("ZEB_TEST_UNSET", std::nullopt);
  EXPECT_EQ(GetExpandedEnvironmentPath("%ZEB_TEST_FOLDER%/lib"), "/opt/zeb/lib");
  // Once the text starts with a variable that is set, later ones are replaced too and unset ones
  // stay as written. The double slash is the separator followed by the value's own leading slash.
  EXPECT_EQ(GetExpandedEnvironmentPath("%ZEB_TEST_FOLDER%/%ZEB_TEST_UNSET%/%ZEB_TEST_FOLDER%"),
            "/opt/zeb/%ZEB_TEST_UNSET%//opt/zeb");
  // An unset variable at the start leaves the whole text alone, even though a later one is set.
  // The same goes for text that starts with something else or lacks the closing percent sign.
  EXPECT_EQ(GetExpandedEnvironmentPath("%ZEB_TEST_UNSET%/%ZEB_TEST_FOLDER%"), "%ZEB_TEST_UNSET%/%ZEB_TEST_FOLDER%");
  EXPECT_EQ(GetExpandedEnvironmentPath("/x/%ZEB_TEST_FOLDER%"), "/x/%ZEB_TEST_FOLDER%");
  EXPECT_EQ(GetExpandedEnvironmentPath("%ZEB_TEST_FOLDER"), "%ZEB_TEST_FOLDER");
  // Only the trailing slash goes; the path is not turned back into the variable whose value it
  // equals.
  EXPECT_EQ(GetContractedEnvironmentPath("/opt/zeb/"), "/opt/zeb");
  EXPECT_EQ(GetContractedEnvironmentPath("%ZEB_TEST_FOLDER%"), "%ZEB_TEST_FOLDER%");
}

// ---- Earlier installations ------------------------------------------------------------------------

std::string DateHex(double date) {
  // Writes the double's raw bytes in memory order, two digits a byte with the high half first. On
  // a little-endian machine 44000 is 0x40E57C0000000000 and becomes "00000000007CE540".
  unsigned char bytes[8];
  std::memcpy(bytes, &date, 8);
  std::string hex;
  for (unsigned char b : bytes) {
    const char* digits = "0123456789ABCDEF";
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

// Adds registered builds to the installation fixture; tests write the other source, the [Previous
// Locations] section, through WriteFile.
class PrevSettings : public TInstallationTest {
 protected:
  // The subkey matters beyond being unique, because builds of equal date are listed in key-name
  // order. The date is stored as given, either DateHex output or plain text such as "0". FullBuild
  // is left out, so a test that needs it writes it separately.
  void Registered(const std::string& subkey, const std::string& name, const std::string& application,
                  const std::string& releaseDate, const std::string& build) {
    const std::string key = "Software\\Korvan\\Builds\\" + subkey;
    WriteMachineValue(key, "Name", name);
    WriteMachineValue(key, "Application", application);
    WriteMachineValue(key, "ReleaseDate", releaseDate);
    WriteMachineValue(key, "Build", build);
  }
};

TEST_F(PrevSettings, FileEntriesAndRegisteredBuilds) {
  // Entries are read from number 1 up to the first gap: with no Name4, the fifth is not reached
  // although its folder exists.
  WriteFile("inst/System/PrefFolder.ini",
            "[Preference Location]\nName=Korvan Bench\nFullBuild=21.0.0\n"
            "[Previous Locations]\n"
            "Name1=Bench 19\nApplication1=Korvan19\nReleaseDate1=43000.5\nBuild1=19.0\n"
            "Name2=Gone\nApplication2=KorvanGone\nReleaseDate2=43500\nBuild2=19.5\n"
            "Name3=Bench 20\nApplication3=Korvan20\nReleaseDate3=44000\nBuild3=20.0\n"
            "Name5=Never read\nApplication5=Korvan19\nReleaseDate5=1\nBuild5=1\n");
  fs::create_directories(Config() + "/Korvan19");
  fs::create_directories(Config() + "/Korvan20");  // no folder for "KorvanGone": dropped
  fs::create_directories(Config() + "/Korvan21");
  ResetLocations(Path("inst"));
  // These builds are written after the reset but before the first query, so the list must not be
  // built earlier than that query. The name matches the installation's despite its lower case.
  Registered("A21", "korvan bench", "Korvan21", DateHex(44000), "21.0.0");  // the current build
  Registered("B20b", "Korvan Bench", "Korvan20b", DateHex(44000), "20.1");
  Registered("Zero", "Korvan Bench", "KorvanZero", "0", "18");
  // This has the newest date of all, so it would become the latest if product names were not
  // compared.
  Registered("Other", "Other Product", "KorvanOther", DateHex(45000), "30");
  WriteMachineValue("Software\\Korvan\\Builds\\B20b", "FullBuild", "20.1.7");

  // Two file entries and two registered builds remain. Zero falls out for its date and Other for
  // its name. Korvan20b counts although no folder was made for it, so only file entries need one.
  ASSERT_EQ(GetPrevSettings_Count(), 4);
  EXPECT_EQ(GetPrevSettings_Name(0), "Bench 19");
  // Equal dates keep file entries before registered builds, which come in key-name order.
  EXPECT_EQ(GetPrevSettings_Name(1), "Bench 20");
  EXPECT_EQ(GetPrevSettings_Name(2), "korvan bench");
  EXPECT_EQ(GetPrevSettings_Name(3), "Korvan Bench");
  EXPECT_EQ(GetPrevSettings_FullBuild(3), "20.1.7");
  // Of the three entries of the newest date the current build does not count; the later one wins.
  EXPECT_EQ(GetPrevSettings_LatestIndex(), 3);
  EXPECT_EQ(GetPrevSettings_SpecialKey_SoftwareKorvanApp(0), "Software\\Korvan19");
  EXPECT_EQ(GetPrevSettings_SpecialKey_SoftwareKorvanAppZeb(1), "Software\\Korvan20\\BenchPilot");
  EXPECT_EQ(GetPrevSettings_SpecialFolder_KorvanApplicationData(3), Config() + "/Korvan20b");
  // An index outside the list gives an empty text instead of raising, which also covers the -1
  // that GetPrevSettings_LatestIndex returns when nothing qualifies.
  EXPECT_EQ(GetPrevSettings_Name(4), "");
  EXPECT_EQ(GetPrevSettings_Name(-1), "");
  EXPECT_EQ(GetPrevSettings_SpecialKey_SoftwareKorvanAppZeb(4), "");
}

TEST_F(PrevSettings, NoneQualifies) {
  WriteFile("inst/System/PrefFolder.ini", "[Preference Location]\nName=Korvan Bench\nBuild=21\n");
  ResetLocations(Path("inst"));
  Registered("Same", "Korvan Bench", "Korvan21", DateHex(44000), "21");
  // The only entry has the installation's own build, 21, so it is listed but cannot be the latest.
  EXPECT_EQ(GetPrevSettings_Count(), 1);
  EXPECT_EQ(GetPrevSettings_LatestIndex(), -1);
}

// ---- Extensions -----------------------------------------------------------------------------------

TEST_F(Locations, ActiveExtensionsInRegistryOrder) {
  std::vector<std::string> seen;
  ForEachActiveExtension([&](const std::string& f, bool&) { seen.push_back(f); });
  EXPECT_TRUE(seen.empty());  // no application object

  TProductClient client;
  // Folders reach the callback with exactly one trailing slash, whether registered with it or not,
  // and the inactive one is skipped.
  client.Extensions.AddExtension("/ext/a", psActive);
  client.Extensions.AddExtension("/ext/off", psInactive);
  client.Extensions.AddExtension("/ext/b/", psActive);
  client.Extensions.AddExtension("/ext/c", psActive);
  // Declared after the client, so it is destroyed first and does not outlast the object it points
  // to.
  TScopedClient scoped(&client);
  ForEachActiveExtension([&](const std::string& folder, bool& stop) {
    seen.push_back(folder);
    // Setting stop ends the walk after the current folder, so /ext/c is not visited.
    stop = folder == "/ext/b/";
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"/ext/a/", "/ext/b/"}));
}

TEST_F(Locations, EmbeddedConstraintFilesFollowTheToolChain) {
  WriteFile("inst/System/PrefFolder.ini", "[Preference Location]\nDocumentsInstallPath=/srv/docs\n");
  TProductClient client;
  // Of the three, only the last is both active and equipped with the tool chain: the first has no
  // such file, and the second has one but awaits removal.
  client.Extensions.AddExtension(Path("ext/plain"), psActive);
  client.Extensions.AddExtension(Path("ext/off"), psNeedsRemoval);
  client.Extensions.AddExtension(Path("ext/tools"), psActive);
  WriteFile("ext/off/ToolchainManager.so", "");
  WriteFile("ext/tools/libToolchainManager.so", "");
  TScopedClient scoped(&client);

  ResetLocations(Path("inst"));
  EXPECT_EQ(SpecialFolder_KorvanEmbeddedConstraintFiles(), Path("ext/tools/Library/Embedded/"));

  WriteFile("inst/System/ToolchainManager.so", "");
  fs::remove(Path("ext/tools/libToolchainManager.so"));
  EXPECT_EQ(SpecialFolder_KorvanEmbeddedConstraintFiles(), Path("ext/tools/Library/Embedded/"));  // kept
  // After the reset the tool chain is found in the System folder, under its name without "lib",
  // and the library then lies below the documents folder instead of the extension.
  ResetLocations(Path("inst"));
  EXPECT_EQ(SpecialFolder_KorvanEmbeddedConstraintFiles(), "/srv/docs/Library/Embedded/");

  fs::remove(Path("inst/System/ToolchainManager.so"));
  ResetLocations(Path("inst"));
  // The extension awaiting removal still holds its file, so the empty answer shows again that it
  // does not count.
  EXPECT_EQ(SpecialFolder_KorvanEmbeddedConstraintFiles(), "");
}

}  // namespace
