/*
 * Exercises the file-backed registry end to end: values written through one view are read through
 * another, found as text in the hive file, exported, imported, and written by competing processes
 * and threads. The fixture sends both hives to a temporary folder and collects damage reports, so
 * a test can replace or damage a hive file between two calls and watch the next call pick it up.
 * Views share the stored tree, so a change made through one is visible to the others. The last
 * test leaves the registry and checks the file replacement functions on their own.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "base/RT_Text.h"
#include "platform/AtomicFile.h"
#include "platform/Registry.h"
#include "platform/SpecialFolders.h"
#include "tests/support/TestFolders.h"

namespace {

// Points both hives at a fresh folder: the user hive through XDG_CONFIG_HOME, the machine hive
// through the installation folder.
class RegistryTest : public testing::Test {
 protected:
  RegistryTest()
      : FHome("HOME", FFolder / "home"), FConfig("XDG_CONFIG_HOME", FFolder / "config") {
    SetInstallationFolder(FFolder / "install");
    // The handler captures the fixture, so the destructor has to clear it before the damage list
    // is gone.
    SetRegistryDamageHandler([this](const TRegistryDamage& d) { FDamage.push_back(d); });
  }
  ~RegistryTest() override {
    SetRegistryDamageHandler(nullptr);
    SetInstallationFolder("");
  }

  std::string UserHive() const { return FFolder / "config/Korvan/registry/user.reg"; }

  // Declared before the environment members because their initializers build paths from it;
  // members are constructed in declaration order and destroyed in reverse.
  TTestFolder FFolder;
  TScopedEnv FHome, FConfig;
  std::vector<TRegistryDamage> FDamage;
};

// Everything below a key as text, for comparing trees.
std::string Dump(TRegistry& reg, const std::string& path) {
  std::string out;
  // The leading backslash makes the path absolute. Without it, each recursive call would look
  // below the key the previous call opened. The view passed in ends up read-only on the last key
  // visited.
  EXPECT_TRUE(reg.OpenKeyReadOnly("\\" + path)) << path;
  for (const auto& name : reg.GetValueNames()) {
    TRegDataInfo info;
    reg.GetDataInfo(name, info);
    // The kind is part of the line, so a string "1" and an integer 1 do not compare equal.
    out += path + "|" + name + "|" + std::to_string(info.Kind) + "|";
    // Each kind goes through its own reader, as a mismatched one throws. Strings of a list are
    // bracketed so that {"a", ""} gives <a><> and differs from {"a"}.
    if (info.RegData == TRegDataType::rdString || info.RegData == TRegDataType::rdExpandString)
      out += reg.ReadString(name);
    else if (info.RegData == TRegDataType::rdInteger)
      out += std::to_string(reg.ReadInteger(name));
    else if (info.RegData == TRegDataType::rdInt64)
      out += std::to_string(reg.ReadInt64(name));
    else if (info.RegData == TRegDataType::rdMultiString)
      for (const auto& s : reg.ReadMultiString(name)) out += "<" + s + ">";
    else
      for (uint8_t b : reg.ReadBinaryData(name)) out += std::to_string(b) + ",";
    out += "\n";
  }
  // Subkeys come back sorted, so two dumps of equal trees list them in the same order.
  for (const auto& sub : reg.GetKeyNames()) out += Dump(reg, path + "\\" + sub);
  return out;
}

// Writes a value of each kind through one view, then checks kind, size and data through a second
// one, using other letter cases for the path and for a name.
TEST_F(RegistryTest, TypedValuesKeepKindSizeAndData) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\Test", true));
  reg.WriteString("Text", "h\xC3\xA9llo");
  reg.WriteExpandString("Path", "%HOME%/x");
  reg.WriteInteger("Int", -42);
  reg.WriteInt64("Big", 0x123456789ABCDEF0LL);
  // Empty strings in the middle and at the end must survive, although an empty string could be
  // mistaken for the end of a zero-terminated list.
  reg.WriteMultiString("Lines", {"a", "", "b", ""});
  reg.WriteMultiString("NoLines", {});
  reg.WriteBinaryData("Bytes", std::vector<uint8_t>{0, 1, 255});
  reg.WriteFloat("Float", 2.5);

  TRegistry other;  // another view reads what was stored
  ASSERT_TRUE(other.OpenKeyReadOnly("SOFTWARE\\test"));
  EXPECT_EQ(other.ReadString("text"), "h\xC3\xA9llo");
  // Sizes are those of UTF-16 text, not of the UTF-8 passed in: the accented letter is two bytes
  // here but one unit there, so (5 + 1) * 2 = 12.
  EXPECT_EQ(other.GetDataSize("Text"), 12) << "five UTF-16 units and the terminating zero";
  EXPECT_EQ(other.GetDataType("Text"), TRegDataType::rdString);
  EXPECT_EQ(other.ReadString("Path"), "%HOME%/x");
  EXPECT_EQ(other.GetDataType("Path"), TRegDataType::rdExpandString);
  EXPECT_EQ(other.ReadInteger("Int"), -42);
  EXPECT_EQ(other.GetDataSize("Int"), 4);
  EXPECT_EQ(other.ReadInt64("Big"), 0x123456789ABCDEF0LL);
  EXPECT_EQ(other.GetDataType("Big"), TRegDataType::rdInt64);
  EXPECT_EQ(other.ReadMultiString("Lines"), (std::vector<std::string>{"a", "", "b", ""}));
  EXPECT_TRUE(other.ReadMultiString("NoLines").empty());
  EXPECT_EQ(other.ReadBinaryData("Bytes"), (std::vector<uint8_t>{0, 1, 255}));
  EXPECT_EQ(other.ReadFloat("Float"), 2.5);
  // A float shares the binary kind with plain bytes, yet ReadFloat refuses the three bytes of
  // "Bytes" further down because they cannot form a double.
  EXPECT_EQ(other.GetDataType("Float"), TRegDataType::rdBinary);
  // Values keep the order in which they were first written; unlike keys, they are not sorted.
  EXPECT_EQ(other.GetValueNames(),
            (std::vector<std::string>{"Text", "Path", "Int", "Big", "Lines", "NoLines", "Bytes", "Float"}));

  // Missing values and other kinds.
  EXPECT_EQ(other.ReadString("Missing"), "");
  // A missing value has size -1 and an unknown kind, and reads as empty text, but ReadInteger
  // throws for it.
  EXPECT_EQ(other.GetDataSize("Missing"), -1);
  EXPECT_EQ(other.GetDataType("Missing"), TRegDataType::rdUnknown);
  EXPECT_THROW(other.ReadInteger("Missing"), ERegistryException);
  EXPECT_THROW(other.ReadInteger("Text"), ERegistryException);
  EXPECT_THROW(other.ReadString("Int"), ERegistryException);
  EXPECT_THROW(other.ReadFloat("Bytes"), ERegistryException);
  EXPECT_THROW(other.WriteString("X", "y"), ERegistryException) << "opened read-only";

  // Rewriting a value under another spelling keeps its name and place, and replaces its kind.
  reg.WriteString("INT", "now text");
  EXPECT_EQ(reg.GetDataType("Int"), TRegDataType::rdString);
  EXPECT_EQ(reg.GetValueNames()[2], "Int");
  EXPECT_TRUE(reg.DeleteValue("int"));
  // Deleting a value that is already gone returns false and does not throw.
  EXPECT_FALSE(reg.DeleteValue("int"));
  EXPECT_FALSE(reg.ValueExists("Int"));
}

TEST_F(RegistryTest, KeysArePathsWithoutCaseAndDeleteWithSubkeys) {
  TRegistry reg;
  // A leading backslash starts at the root of the hive and a trailing one is dropped, so
  // CurrentPath shows neither.
  ASSERT_TRUE(reg.OpenKey("\\Software\\Korvan\\", true));
  EXPECT_EQ(reg.CurrentPath(), "Software\\Korvan");
  ASSERT_TRUE(reg.OpenKey("Zeb\\Forms", true)) << "relative to the open key";
  EXPECT_EQ(reg.CurrentPath(), "Software\\Korvan\\Zeb\\Forms");
  // Parents that exist are matched without case and keep their stored spelling; only the new last
  // name is stored as given. The view's open key does not move.
  EXPECT_TRUE(reg.CreateKey("\\software\\KORVAN\\alpha"));
  EXPECT_TRUE(reg.CreateKey("\\Software\\Korvan\\Beta\\Deep\\Deeper"));

  TRegistry view;
  ASSERT_TRUE(view.OpenKeyReadOnly("software\\korvan"));
  // The order ignores case as well: by byte values, "alpha" would come after "Beta" and "Zeb".
  EXPECT_EQ(view.GetKeyNames(), (std::vector<std::string>{"alpha", "Beta", "Zeb"})) << "sorted, spelling kept";
  EXPECT_TRUE(view.HasSubKeys());
  EXPECT_TRUE(view.KeyExists("BETA\\deep"));
  EXPECT_FALSE(view.OpenKeyReadOnly("\\Software\\Nothing"));
  TRegistry plain;
  EXPECT_FALSE(plain.OpenKey("Software\\Nothing", false));
  // An empty name between two backslashes or a line break inside a name makes the path invalid.
  // OpenKey answers false even when it may create the key.
  for (const char* bad : {"a\\\\b", "a\nb"}) EXPECT_FALSE(plain.OpenKey(bad, true)) << bad;

  EXPECT_TRUE(plain.DeleteKey("Software\\Korvan\\Beta"));
  EXPECT_FALSE(plain.KeyExists("Software\\Korvan\\Beta\\Deep"));
  EXPECT_FALSE(plain.DeleteKey("Software\\Korvan\\Beta"));
  EXPECT_FALSE(plain.DeleteKey("\\")) << "the root stays";

  // A view on a key that was deleted meanwhile fails to write and reads nothing.
  EXPECT_TRUE(plain.DeleteKey("Software\\Korvan\\Zeb"));
  // This view still stands on Zeb\Forms, which went away together with its parent. Writing does
  // not bring the key back.
  EXPECT_THROW(reg.WriteInteger("Left", 1), ERegistryException);
  TRegKeyInfo info;
  EXPECT_FALSE(reg.GetKeyInfo(info));
}

TEST_F(RegistryTest, HivesLiveInTheirFilesAndSeeOtherWriters) {
  TRegistry user;
  ASSERT_TRUE(user.OpenKey("Software\\Korvan2004", true));
  user.WriteString("Application", "Korvan2004");
  TRegistry machine(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(machine.OpenKey("Software\\Korvan\\TestMode", true));

  EXPECT_EQ(RegistryHivePath(HKEY_CURRENT_USER), UserHive());
  EXPECT_EQ(RegistryHivePath(HKEY_LOCAL_MACHINE), FFolder / "install/System/registry/machine.reg");
  // Compares the raw file text, which fixes the layout: a key line, then its values, with plain
  // line feeds where exports use CR LF.
  EXPECT_NE(ReadTestFile(UserHive()).find("[HKEY_CURRENT_USER\\Software\\Korvan2004]\n\"Application\"=\"Korvan2004\""),
            std::string::npos);
  EXPECT_NE(ReadTestFile(RegistryHivePath(HKEY_LOCAL_MACHINE)).find("[HKEY_LOCAL_MACHINE\\Software\\Korvan\\TestMode]"),
            std::string::npos);
  // A view constructed without arguments uses the user hive, so it must not find the key just
  // created in the machine hive.
  EXPECT_FALSE(TRegistry().KeyExists("Software\\Korvan\\TestMode")) << "the hives are apart";
  namespace fs = std::filesystem;
  EXPECT_EQ(fs::status(UserHive()).permissions(), fs::perms::owner_read | fs::perms::owner_write) << "private to the user";

  // Another program replaces the hive: the next call reads the new file.
  WriteTestFile(UserHive() + ".new",
                "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Other]\n\"n\"=dword:00000007\n");
  // Written beside the hive and renamed over it, the new file appears under the hive's name in one
  // step.
  std::filesystem::rename(UserHive() + ".new", UserHive());
  TRegistry again;
  EXPECT_FALSE(again.KeyExists("Software\\Korvan2004"));
  ASSERT_TRUE(again.OpenKeyReadOnly("Software\\Other"));
  EXPECT_EQ(again.ReadInteger("n"), 7);
}

// Two child processes each add 200 values to the same key at once. The parent then counts them, so
// a write based on an outdated copy of the hive would show up as missing values.
TEST_F(RegistryTest, TwoProcessesWritingOneHiveLoseNothing) {
  TRegistry(HKEY_CURRENT_USER).CreateKey("Software\\Race");  // both start from the same cached hive
  pid_t children[2];
  for (int p = 0; p < 2; ++p) {
    children[p] = ::fork();
    ASSERT_GE(children[p], 0);
    if (children[p] == 0) {
      // The child can report only through its exit code: 2 for a key that did not open, 3 for an
      // exception. It leaves with _exit, so its copies of the fixture and the test runner are not
      // torn down.
      int code = 0;
      try {
        TRegistry reg;
        if (!reg.OpenKey("Software\\Race", true)) code = 2;
        // Names carry the process number, such as P0_17 and P1_17, so the children never overwrite
        // each other's values on purpose.
        for (int i = 0; i < 200 && code == 0; ++i) reg.WriteInteger("P" + std::to_string(p) + "_" + std::to_string(i), i);
      } catch (...) {
        code = 3;
      }
      ::_exit(code);
    }
  }
  for (pid_t child : children) {
    // Waiting for both children comes before any reading, and a nonzero code or a signal ends the
    // test with the raw status.
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\Race"));
  EXPECT_EQ(reg.GetValueNames().size(), 400u);
  for (int p = 0; p < 2; ++p)
    for (int i = 0; i < 200; ++i) EXPECT_EQ(reg.ReadInteger("P" + std::to_string(p) + "_" + std::to_string(i)), i);
}

// Builds a key with awkward names and data, exports it, deletes it, imports the file and compares
// text dumps from before and after. A second export must then match the first byte for byte.
TEST_F(RegistryTest, ExportedKeyReimportsIdentically) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\Korvan2004\\BenchPilot\\Forms", true));
  // The empty name stands for the key's default value, which the export writes as @.
  reg.WriteString("", "default");
  reg.WriteString("Quote \"and\" back\\slash", "C:\\dir \"x\"");
  // A quoted string in the file has to fit on one line, so this text takes the hexadecimal form
  // instead.
  reg.WriteString("Two lines", "one\r\ntwo");
  reg.WriteString("Unicode", "\xCE\xA9 \xF0\x9F\x98\x80");
  reg.WriteInteger("Int", 0x7FFFFFFF);
  reg.WriteInt64("Big", -1);
  reg.WriteExpandString("Exp", "%TEMP%");
  reg.WriteMultiString("Multi", {"x", "y"});
  std::vector<uint8_t> longData(100);
  // The cast keeps the low eight bits, so i = 37 stores 259 - 256 = 3. A hundred bytes are enough
  // to make the export wrap its lines.
  for (size_t i = 0; i < longData.size(); ++i) longData[i] = static_cast<uint8_t>(i * 7);
  reg.WriteBinaryData("Long", longData);
  // A key without values has to survive the round trip too. The path is relative, so this also
  // moves the view down to it.
  ASSERT_TRUE(reg.OpenKey("Sub\\Empty", true));
  const std::string key = "Software\\Korvan2004\\BenchPilot\\Forms";
  const std::string before = Dump(reg, key);

  const std::string file = FFolder / "forms.reg";
  RegExportKey("HKEY_CURRENT_USER\\" + key, file);
  std::string bytes = ReadTestFile(file);
  ASSERT_GE(bytes.size(), 2u);
  // Exports are UTF-16 with the low byte first, announced by this mark, while hive files are
  // searched as plain bytes elsewhere in these tests.
  EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE", 2));
  std::u16string units;
  // Joins two bytes into a unit, low byte first: 57 00 gives 0x0057, the letter W. The casts to
  // uint8_t keep bytes above 7F from being sign-extended, which would spoil the high half.
  for (size_t i = 2; i + 1 < bytes.size(); i += 2)
    units.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8));
  std::string text = Utf16ToUtf8(units);
  // Searching backwards from position 0 can match only at the start, so this tests how the file
  // begins.
  EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\" + key + "]\r\n@=\"default\"\r\n", 0), 0u)
      << text;
  EXPECT_NE(text.find("\"Int\"=dword:7fffffff\r\n"), std::string::npos);
  EXPECT_NE(text.find("\"Quote \\\"and\\\" back\\\\slash\"=\"C:\\\\dir \\\"x\\\"\"\r\n"), std::string::npos);
  EXPECT_NE(text.find("\"Two lines\"=hex(1):"), std::string::npos) << "line breaks travel as hexadecimal";
  EXPECT_NE(text.find("\r\n[HKEY_CURRENT_USER\\" + key + "\\Sub\\Empty]\r\n"), std::string::npos);
  EXPECT_NE(text.find(",\\\r\n  "), std::string::npos) << "long data wrapped";

  // The short root name works like the long one. With the whole tree deleted, what the later dump
  // shows can only come from the import.
  EXPECT_TRUE(RegDeleteKeyTree("HKCU\\" + key));
  EXPECT_FALSE(reg.KeyExists("\\" + key));
  RegImportFile(file);
  EXPECT_EQ(Dump(reg, key), before);

  // The export of the imported tree is the same file again.
  const std::string second = FFolder / "again.reg";
  RegExportKey("HKEY_CURRENT_USER\\" + key, second);
  // Equal bytes mean that the order of values and keys came back as well as their contents.
  EXPECT_EQ(ReadTestFile(second), bytes);
  // The last argument forbids replacing an existing file; when it is left out, an export
  // overwrites.
  EXPECT_THROW(RegExportKey("HKEY_CURRENT_USER\\" + key, second, false), ERegistryException) << "file exists";
  // A key that does not exist is an error, not an empty export.
  EXPECT_THROW(RegExportKey("HKEY_CURRENT_USER\\Software\\None", FFolder / "none.reg"), ERegistryException);
}

TEST_F(RegistryTest, ExportsOfTheUsersHiveAreReadableByTheUserOnly) {
  namespace fs = std::filesystem;
  TRegistry user;
  ASSERT_TRUE(user.OpenKey("Software\\Private", true));
  user.WriteString("Account", "ann");
  TRegistry machine(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(machine.OpenKey("Software\\Shared", true));
  machine.WriteString("Edition", "demo");
  // A new export, one over a file that others could read, and the machine's (shared as before).
  const std::string fresh = FFolder / "fresh.reg";
  const std::string opened = FFolder / "opened.reg";
  WriteTestFile(opened, "older export");
  // Set explicitly, so that the wide mode does not depend on the process's file mode mask.
  fs::permissions(opened, fs::perms(0666));
  // The mode follows the hive the key comes from: 0600 for the user's under either root name, even
  // over a file that was 0666, and 0644 for the machine's.
  const struct {
    const char* key;
    std::string file;
    fs::perms mode;
  } cases[] = {
      {"HKEY_CURRENT_USER\\Software\\Private", fresh, fs::perms(0600)},
      {"HKCU\\Software\\Private", opened, fs::perms(0600)},
      {"HKEY_LOCAL_MACHINE\\Software\\Shared", FFolder / "machine.reg", fs::perms(0644)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    RegExportKey(c.key, c.file);
    EXPECT_EQ(fs::status(c.file).permissions(), c.mode);
    EXPECT_NE(ReadTestFile(c.file).size(), 0u);
  }
}

// Imports one valid file that adds and deletes in both hives, then a series of faulty ones, each
// of which must name its line and leave the tree as it was.
TEST_F(RegistryTest, ImportAppliesDeletionsAndRejectsBadFilesWhole) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\Imp\\Gone", true));
  // The absolute path takes the view from Gone up to its parent. It stays there, so the checks
  // after each import read through it.
  ASSERT_TRUE(reg.OpenKey("\\Software\\Imp", false));
  reg.WriteString("Drop", "x");
  reg.WriteString("Keep", "x");

  const std::string file = FFolder / "in.reg";
  // The mark in front announces UTF-8, which an import takes besides the UTF-16 of exports. A
  // minus before the root deletes a key, a minus as data deletes a value, and a backslash at the
  // end continues the bytes on the next line.
  WriteTestFile(file,
                "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
                "\r\n"
                "; comment\r\n"
                "[-HKEY_CURRENT_USER\\Software\\Imp\\Gone]\r\n"
                "\r\n"
                "[HKEY_CURRENT_USER\\Software\\Imp]\r\n"
                "\"Drop\"=-\r\n"
                "\"Num\"=dword:0000002A\r\n"
                "\"Bin\"=hex:01,02,\\\r\n"
                "  03\r\n"
                "\"Q\"=hex(b):01,00,00,00,00,00,00,00\r\n"
                "[HKEY_LOCAL_MACHINE\\Software\\Korvan\\Builds\\B1]\r\n"
                "\"Name\"=\"Korvan Designer\"\r\n");
  RegImportFile(file);
  EXPECT_FALSE(reg.KeyExists("\\Software\\Imp\\Gone"));
  EXPECT_FALSE(reg.ValueExists("Drop"));
  EXPECT_EQ(reg.ReadString("Keep"), "x");
  // Hexadecimal digits may be upper case, though exports write them in lower case: 2A is 2 * 16 +
  // 10 = 42.
  EXPECT_EQ(reg.ReadInteger("Num"), 42);
  EXPECT_EQ(reg.ReadBinaryData("Bin"), (std::vector<uint8_t>{1, 2, 3}));
  // The eight bytes come lowest first, so a leading 01 gives 1.
  EXPECT_EQ(reg.ReadInt64("Q"), 1);
  // One import file may change both hives.
  TRegistry machine(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(machine.OpenKeyReadOnly("Software\\Korvan\\Builds\\B1"));
  EXPECT_EQ(machine.ReadString("Name"), "Korvan Designer");

  struct Bad {
    const char* body;
    int line;
  };
  for (const Bad& bad : {Bad{"REGEDIT4\n", 1}, Bad{"[HKEY_CURRENT_USER\\Software\\Imp]\n\"Keep\"=dword:xyz\n", 4},
                         Bad{"\"Orphan\"=\"x\"\n", 3}, Bad{"[HKEY_CLASSES_ROOT\\x]\n", 3},
                         Bad{"[HKEY_CURRENT_USER\\Software\\Imp]\n\"Keep\"=\"changed\"\n\"Bin\"=hex:01,\\\n", 5},
                         Bad{"[-HKEY_CURRENT_USER\\Software\\Imp]\n\"Keep\"=\"x\"\n", 4}}) {
    std::string body = bad.body;
    if (body.rfind("REGEDIT4", 0) != 0) body = "Windows Registry Editor Version 5.00\n\n" + body;
    WriteTestFile(file, body);
    try {
      RegImportFile(file);
      // Unlike FAIL, this does not leave the test, so the remaining cases still run.
      ADD_FAILURE() << "accepted: " << bad.body;
    } catch (const ERegistryException& e) {
      EXPECT_NE(e.Message().find("line " + std::to_string(bad.line)), std::string::npos) << e.Message();
    }
  }
  EXPECT_EQ(reg.ReadString("Keep"), "x") << "a rejected file changes nothing";
  // The last case began by deleting this key, so its survival shows that deletions are held back
  // too.
  EXPECT_TRUE(reg.KeyExists("\\Software\\Imp"));
}

// Plants an unparsable hive twice. Each time the first access reports it and renames it, and the
// registry carries on with an empty hive.
TEST_F(RegistryTest, DamagedHiveIsReportedAndMovedAside) {
  const std::string garbage = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n\"a\"=dword:zz\n";
  WriteTestFile(UserHive(), garbage);
  TRegistry reg;
  EXPECT_FALSE(reg.KeyExists("Software")) << "a damaged hive reads as empty";
  ASSERT_EQ(FDamage.size(), 1u);
  EXPECT_EQ(FDamage[0].HivePath, UserHive());
  EXPECT_EQ(FDamage[0].Line, 4);
  EXPECT_EQ(FDamage[0].MovedTo, UserHive() + ".damaged");
  EXPECT_EQ(ReadTestFile(UserHive() + ".damaged"), garbage);

  ASSERT_TRUE(reg.OpenKey("Software\\Fresh", true));
  reg.WriteInteger("n", 1);
  EXPECT_EQ(reg.ReadInteger("n"), 1);

  // A second damaged hive does not replace the first one's copy.
  WriteTestFile(UserHive(), std::string("\xFF\xFE", 2) + "x");
  // The view is still on the new key, but this call meets the replaced file, so the value stored a
  // moment ago is gone.
  EXPECT_FALSE(reg.ValueExists("n"));
  ASSERT_EQ(FDamage.size(), 2u);
  // A UTF-16 mark followed by a single byte holds no complete unit, so there is no line to blame
  // and 0 is reported.
  EXPECT_EQ(FDamage[1].Line, 0);
  EXPECT_EQ(FDamage[1].MovedTo, UserHive() + ".damaged.1");
  EXPECT_EQ(ReadTestFile(UserHive() + ".damaged"), garbage);
}

// A hive file that cannot be read at all (here a folder in its place) is reported once, reads as
// empty and keeps changes for this process only; it is never written nor moved.
TEST_F(RegistryTest, UnreadableHiveIsReportedOnceAndTheProcessGoesOnWithoutIt) {
  std::filesystem::create_directories(UserHive());
  TRegistry reg;
  EXPECT_FALSE(reg.KeyExists("Software"));
  ASSERT_TRUE(reg.OpenKey("Software\\Session", true));
  reg.WriteInteger("n", 7);
  EXPECT_EQ(reg.ReadInteger("n"), 7);
  // Four calls have used the hive by now, and only the first one led to a report.
  ASSERT_EQ(FDamage.size(), 1u);
  EXPECT_TRUE(FDamage[0].Unreadable);
  EXPECT_EQ(FDamage[0].HivePath, UserHive());
  EXPECT_NE(FDamage[0].Reason.find(UserHive()), std::string::npos) << FDamage[0].Reason;
  EXPECT_TRUE(std::filesystem::is_directory(UserHive()));
  EXPECT_FALSE(std::filesystem::exists(UserHive() + ".damaged"));

  // Once a readable hive takes its place, that one counts.
  std::filesystem::remove(UserHive());
  WriteTestFile(UserHive(), "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Back]\n\n");
  EXPECT_TRUE(reg.KeyExists("\\Software\\Back"));
  // The session's key existed in memory only; it is dropped, not merged, when a real file can be
  // read.
  EXPECT_FALSE(reg.KeyExists("\\Software\\Session"));
  EXPECT_EQ(FDamage.size(), 1u);
}

// Each refused write must leave nothing behind, and deleting a tree needs a known root and a key
// below it.
TEST_F(RegistryTest, InvalidNamesAndTextAreRefused) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\Names", true));
  EXPECT_THROW(reg.WriteString("a\nb", "x"), ERegistryException);
  // The explicit length keeps the zero character inside the string; without it the text would end
  // after "x".
  EXPECT_THROW(reg.WriteString("a", std::string("x\0y", 3)), ERegistryException);
  // The byte FF never occurs in valid UTF-8.
  EXPECT_THROW(reg.WriteString("a", "\xFF"), ERegistryException);
  EXPECT_THROW(reg.WriteMultiString("a", {std::string("x\0y", 3)}), ERegistryException);
  EXPECT_TRUE(reg.GetValueNames().empty());
  // A root alone would mean the entire hive and is refused. A key that is merely missing gives
  // false, as the last check shows.
  EXPECT_THROW(RegDeleteKeyTree("HKEY_CURRENT_USER"), ERegistryException);
  EXPECT_THROW(RegDeleteKeyTree("HKEY_USERS\\x"), ERegistryException);
  EXPECT_FALSE(RegDeleteKeyTree("HKEY_CURRENT_USER\\Software\\Nothing"));
}

// A key path of the given depth: "L1\L2\...".
std::string Chain(int depth) {
  std::string path;
  for (int i = 1; i <= depth; ++i) path += (i > 1 ? "\\L" : "L") + std::to_string(i);
  return path;
}

// Checks both limits at their last allowed value and one beyond, first through the calls and then
// through a hive and an import file.
TEST_F(RegistryTest, KeysBeyondTheDepthAndLengthLimitsAreRefused) {
  TRegistry reg;
  EXPECT_TRUE(reg.CreateKey(Chain(256)));
  EXPECT_TRUE(reg.KeyExists(Chain(256)));
  EXPECT_THROW(reg.CreateKey(Chain(257)), ERegistryException);
  EXPECT_THROW(reg.OpenKey(Chain(257), true), ERegistryException);
  // Asking about a key that is too deep simply gives false; only creating one throws.
  EXPECT_FALSE(reg.OpenKey(Chain(257), false));
  EXPECT_FALSE(reg.KeyExists(Chain(257)));
  // Relative to an open key, the whole path counts.
  ASSERT_TRUE(reg.OpenKey(Chain(200), false));
  // The path has 26 + 26 + 5 = 57 names, so below a key at depth 200 it reaches 257, one more than
  // allowed.
  EXPECT_THROW(reg.OpenKey("a\\b\\c\\d\\e\\f\\g\\h\\i\\j\\k\\l\\m\\n\\o\\p\\q\\r\\s\\t\\u\\v\\w\\x\\y\\z\\"
                           "A\\B\\C\\D\\E\\F\\G\\H\\I\\J\\K\\L\\M\\N\\O\\P\\Q\\R\\S\\T\\U\\V\\W\\X\\Y\\Z\\0\\1\\2\\3\\4",
                           true),
               ERegistryException);
  // Without this, the long path would be counted below the key at depth 200 and be refused for the
  // wrong reason.
  reg.CloseKey();
  // 16,383 characters (these are two bytes each) are the longest path.
  const std::string longest = "A\\" + [] { std::string s; for (int i = 0; i < 16381; ++i) s += "\xC3\xA9"; return s; }();
  // The two characters "A\" and 16,381 letters make 16,383. In UTF-8 that is 32,764 bytes, so the
  // limit counts characters and not bytes.
  EXPECT_TRUE(reg.CreateKey(longest));
  try {
    reg.CreateKey(longest + "x");
    ADD_FAILURE() << "a path of 16,384 characters was stored";
  } catch (const ERegistryException& e) {
    EXPECT_NE(std::string(e.what()).find("16384 characters"), std::string::npos) << e.what();
  }

  // A hive or an import file that names a deeper key is not read; nothing crashes.
  const std::string header = "Windows Registry Editor Version 5.00\n\n";
  std::string deep = "[HKEY_CURRENT_USER";
  // At this depth, code that recursed once per level could run out of stack, so the path has to be
  // refused before a tree is built from it.
  for (int i = 0; i < 100000; ++i) deep += "\\k";
  WriteTestFile(UserHive(), header + "[HKEY_CURRENT_USER\\Software]\n\n" + deep + "]\n\"v\"=dword:00000001\n");
  TRegistry fresh;
  // The shallow key above the bad line is valid, but one fault makes the whole hive read as empty.
  EXPECT_FALSE(fresh.KeyExists("Software"));
  ASSERT_EQ(FDamage.size(), 1u);
  EXPECT_EQ(FDamage[0].Line, 5);
  EXPECT_NE(FDamage[0].Reason.find("100000 levels deep"), std::string::npos) << FDamage[0].Reason;
  const std::string import = FFolder / "deep.reg";
  WriteTestFile(import, header + "[HKEY_CURRENT_USER\\" + Chain(257) + "]\n");
  try {
    RegImportFile(import);
    ADD_FAILURE() << "a key 257 levels deep was imported";
  } catch (const ERegistryException& e) {
    EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
  }
}

// Builds a chain of 256 nested keys and checks the compact form the hive file uses for them,
// reading that form back, and the full paths of an export.
TEST_F(RegistryTest, DeepKeysAreStoredOnceEachAndReadBack) {
  TRegistry reg;
  {
    // Grouping the steps means the growing hive is stored once, at the commit, and not after each
    // of the 256 keys and values.
    TRegistryTransaction transaction;
    for (int depth = 1; depth <= 256; ++depth) {
      ASSERT_TRUE(reg.OpenKey("\\" + Chain(depth), true));
      reg.WriteInteger("Depth", depth);
    }
    transaction.Commit();
  }
  const std::string before = Dump(reg, "L1");
  const std::string text = ReadTestFile(UserHive());
  // Each key's line holds its name once: the file grows with the number of keys, not their depth.
  EXPECT_LT(text.size(), 20000u) << "a full path on every line would need some 220,000 bytes";
  // Down to depth 16 a key line has its full path. From 17 on it holds only depth and name, so
  // [17\L17] belongs to the nearest key of depth 16 above it. The values are hexadecimal: 00000010
  // is 16.
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\" + Chain(16) + "]\n\"Depth\"=dword:00000010\n"), std::string::npos);
  EXPECT_NE(text.find("\n[17\\L17]\n\"Depth\"=dword:00000011\n"), std::string::npos);
  EXPECT_NE(text.find("\n[256\\L256]\n"), std::string::npos);

  // Read back by a process that never saw the tree: the same keys and values.
  const std::string copy = FFolder / "copy.reg";
  std::filesystem::copy_file(UserHive(), copy);
  // The hive's name now refers to another file with the same text, so the next call parses that
  // file and does not answer from memory.
  std::filesystem::rename(copy, UserHive());
  EXPECT_EQ(Dump(reg, "L1"), before);
  EXPECT_TRUE(FDamage.empty());

  // The export keeps the format of the registry editor: a full path on every key line.
  const std::string exported = FFolder / "deep.reg";
  RegExportKey("HKEY_CURRENT_USER\\L1", exported);
  // Skips the two bytes of the mark and copies the units. The string returned by ReadTestFile
  // lives until the end of this declaration, so the pointer into it stays valid during the copy.
  const std::u16string units(reinterpret_cast<const char16_t*>(ReadTestFile(exported).data() + 2),
                             (ReadTestFile(exported).size() - 2) / 2);
  EXPECT_NE(Utf16ToUtf8(units).find("\r\n[HKEY_CURRENT_USER\\" + Chain(256) + "]\r\n"), std::string::npos);
}

// Feeds hand-written hives to the reader: full paths at every depth, malformed nested lines, and a
// nested chain one level too deep.
TEST_F(RegistryTest, HivesWithFullPathsAtAnyDepthStillReadAndNestedLinesAreChecked) {
  const std::string header = "Windows Registry Editor Version 5.00\n\n";
  // The form earlier versions wrote: full paths only. Read as it is; the next write nests the deep keys.
  std::string old = header;
  // Only the last digit of the depth is stored, which keeps the number at eight digits; depth 20
  // therefore holds 0.
  for (int depth = 1; depth <= 20; ++depth)
    old += "[HKEY_CURRENT_USER\\" + Chain(depth) + "]\n\"n\"=dword:0000000" + std::to_string(depth % 10) + "\n\n";
  WriteTestFile(UserHive(), old);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(Chain(20)));
  EXPECT_EQ(reg.ReadInteger("n"), 0);
  // Opened again because the first view is read-only. The new value then forces the whole hive to
  // be rewritten.
  ASSERT_TRUE(reg.OpenKey("\\" + Chain(20), true));
  reg.WriteInteger("m", 1);
  const std::string rewritten = ReadTestFile(UserHive());
  // The old value is kept and the new one follows it, now under a nested key line.
  EXPECT_NE(rewritten.find("\n[20\\L20]\n\"n\"=dword:00000000\n\"m\"=dword:00000001\n"), std::string::npos) << rewritten;
  EXPECT_EQ(rewritten.find("[HKEY_CURRENT_USER\\" + Chain(17) + "]"), std::string::npos);

  // Nested lines need their parent above them, a depth from 1 to 256 and one name.
  const struct {
    const char* Lines;
    int Line;
  } bad[] = {
      {"[1\\A]\n", 3},
      {"[HKEY_CURRENT_USER\\A]\n[3\\C]\n", 4},
      {"[HKEY_CURRENT_USER\\A]\n[2\\B\\C]\n", 4},
      {"[HKEY_CURRENT_USER\\A]\n[0\\B]\n", 4},
      {"[HKEY_CURRENT_USER\\A]\n[2x\\B]\n", 4},
      {"[HKEY_CURRENT_USER\\A]\n[2\\]\n", 4},
  };
  for (const auto& c : bad) {
    // Emptied for each case, so that exactly one report can be expected every time.
    FDamage.clear();
    WriteTestFile(UserHive(), header + c.Lines);
    EXPECT_FALSE(TRegistry().KeyExists("A")) << c.Lines;
    ASSERT_EQ(FDamage.size(), 1u) << c.Lines;
    EXPECT_EQ(FDamage[0].Line, c.Line) << c.Lines << FDamage[0].Reason;
  }
  // A deep chain from the hive's own form (the depth limit applies to it too).
  std::string nested = header + "[HKEY_CURRENT_USER\\L1]\n";
  for (int depth = 2; depth <= 257; ++depth) nested += "[" + std::to_string(depth) + "\\L" + std::to_string(depth) + "]\n";
  FDamage.clear();
  WriteTestFile(UserHive(), nested);
  EXPECT_FALSE(TRegistry().KeyExists("L1"));
  ASSERT_EQ(FDamage.size(), 1u);
  EXPECT_EQ(FDamage[0].Line, 259);
  // The import format has no nested lines.
  const std::string import = FFolder / "nested.reg";
  WriteTestFile(import, header + "[HKEY_CURRENT_USER\\A]\n[2\\B]\n");
  // Depth numbers belong to hive files alone; here the second key line has no root name and is
  // rejected.
  EXPECT_THROW(RegImportFile(import), ERegistryException);
}

// Compares the hive file before, during and after a transaction, then lets transactions end
// without a commit, alone and nested.
TEST_F(RegistryTest, ATransactionStoresAllItsChangesInOneStepOrNone) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\Prefs", true));
  reg.WriteInteger("Old", 1);
  const std::string stored = ReadTestFile(UserHive());
  struct stat before;
  ASSERT_EQ(::stat(UserHive().c_str(), &before), 0);
  {
    TRegistryTransaction transaction;
    // Deleting and rebuilding the key in one transaction means the file never shows a state in
    // which the settings are missing.
    ASSERT_TRUE(reg.DeleteKey("\\Software\\Prefs"));
    ASSERT_TRUE(reg.OpenKey("\\Software\\Prefs\\Section", true));
    for (int i = 0; i < 50; ++i) reg.WriteInteger("V" + std::to_string(i), i);
    EXPECT_EQ(reg.ReadInteger("V49"), 49) << "the transaction's own reads see its changes";
    // A second view on the same thread also sees the changes that are not stored yet.
    TRegistry view;
    ASSERT_TRUE(view.OpenKeyReadOnly("Software\\Prefs"));
    EXPECT_FALSE(view.ValueExists("Old"));
    EXPECT_EQ(ReadTestFile(UserHive()), stored) << "nothing is stored before the commit";
    transaction.Commit();
  }
  struct stat after;
  ASSERT_EQ(::stat(UserHive().c_str(), &after), 0);
  // A new inode shows that the file was replaced as a whole and not rewritten in place.
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_TRUE(TRegistry().KeyExists("Software\\Prefs\\Section"));
  EXPECT_NE(ReadTestFile(UserHive()).find("\"V49\"=dword:00000031"), std::string::npos);

  // Without a commit, nothing changes; a nested transaction that gives up fails the outer one.
  const std::string committed = ReadTestFile(UserHive());
  {
    TRegistryTransaction transaction;
    reg.WriteInteger("V0", 100);
  }
  // Leaving the block without a commit took the 100 back, so the value from the committed loop is
  // read again.
  EXPECT_EQ(reg.ReadInteger("V0"), 0);
  {
    TRegistryTransaction outer;
    reg.WriteInteger("V1", 100);
    { TRegistryTransaction inner; }
    EXPECT_THROW(outer.Commit(), ERegistryException);
  }
  // The outer transaction's own write is lost too, since its commit was refused.
  EXPECT_EQ(reg.ReadInteger("V1"), 1);
  {
    TRegistryTransaction outer;
    {
      TRegistryTransaction inner;
      reg.WriteInteger("V2", 200);
      // This commit only lets the outer transaction succeed; the file stays as it was until that
      // one commits.
      inner.Commit();
    }
    EXPECT_EQ(ReadTestFile(UserHive()), committed) << "only the outermost transaction stores";
    outer.Commit();
  }
  EXPECT_EQ(reg.ReadInteger("V2"), 200);
}

// A child process and a thread both try to write while a transaction is open. Neither may get
// through before the commit, and afterwards all three changes must be there.
TEST_F(RegistryTest, ATransactionKeepsOtherWritersWaitingUntilItEnds) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\Shared", true));
  // The other process starts before the transaction and writes once told to.
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  // Forking first keeps the child from starting with a copy of the open transaction.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    char byte;
    // Blocks until the parent sends a byte. Exit code 4 means the pipe failed, 2 that the key did
    // not open and 3 that the write threw.
    int code = ::read(go[0], &byte, 1) == 1 ? 0 : 4;
    try {
      TRegistry other;
      if (code == 0 && !other.OpenKey("\\Software\\Shared", true)) code = 2;
      if (code == 0) other.WriteInteger("Theirs", 2);
    } catch (...) {
      code = 3;
    }
    ::_exit(code);
  }
  ::close(go[0]);
  {
    TRegistryTransaction transaction;
    reg.WriteInteger("Mine", 1);
    // Sent only after the transaction has begun and made a change, so the child's write is sure to
    // fall inside it.
    ASSERT_EQ(::write(go[1], "x", 1), 1);
    // Another thread of this process waits as well.
    std::thread thread([] { TRegistry(HKEY_CURRENT_USER).CreateKey("\\Software\\FromThread"); });
    // Gives both writers time to reach their wait. A pause that is too short could hide a failure
    // but not cause one.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child is still running.
    EXPECT_EQ(::waitpid(child, &status, WNOHANG), 0) << "the other process wrote during the transaction";
    EXPECT_FALSE(reg.KeyExists("\\Software\\FromThread"));
    transaction.Commit();
    // Joining before the commit would hang, as the thread waits for the transaction. That it ends
    // inside this block shows that Commit itself lets the others go on.
    thread.join();
  }
  ::close(go[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(reg.ReadInteger("Mine"), 1);
  // Both values are present, so the waiting child added its own to the committed hive and not to
  // an older copy.
  EXPECT_EQ(reg.ReadInteger("Theirs"), 2);
  EXPECT_TRUE(reg.KeyExists("\\Software\\FromThread"));
}

// Links planted at the hive's name, and folders and files of another user.
TEST_F(RegistryTest, TheUserHiveIsNeverReadOrWrittenThroughALink) {
  namespace fs = std::filesystem;
  const std::string planted = FFolder / "other/user.reg";
  const std::string plantedText =
      "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Planted]\n\"Value\"=dword:00000001\n";
  WriteTestFile(planted, plantedText);
  // Anyone may read and write the target, so file permissions cannot be what keeps the registry
  // away from it.
  fs::permissions(planted, fs::perms(0666));
  // The folder has to exist before the link can be placed in it, since the registry has not stored
  // anything yet.
  fs::create_directories(fs::path(UserHive()).parent_path());
  fs::create_symlink(planted, UserHive());

  TRegistry reg;
  EXPECT_FALSE(reg.KeyExists("Software\\Planted")) << "a planted hive was read";
  ASSERT_EQ(FDamage.size(), 1u);
  EXPECT_NE(FDamage[0].Reason.find("symbolic link"), std::string::npos) << FDamage[0].Reason;
  ASSERT_TRUE(reg.OpenKey("Software\\Mine", true));
  reg.WriteInteger("n", 1);
  EXPECT_EQ(ReadTestFile(planted), plantedText) << "the link's target was written";
  // The write put a regular file at the link's name, so the link is gone and its target untouched.
  EXPECT_FALSE(fs::is_symlink(UserHive()));
  EXPECT_EQ(fs::status(UserHive()).permissions(), fs::perms(0600));

  // The lock beside the hive is not opened through a link either.
  fs::remove(UserHive() + ".lock");
  // The target does not exist, so opening the lock through the link would create it. Its absence
  // below shows that the link was not followed.
  fs::create_symlink(FFolder / "other/lock", UserHive() + ".lock");
  // Without its lock the hive is not written at all.
  EXPECT_THROW(reg.WriteInteger("n", 2), ERegistryException);
  EXPECT_FALSE(fs::exists(FFolder / "other/lock"));
  fs::remove(UserHive() + ".lock");

  // Another user's hive file or folder (as root, the test can hand them over).
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
  FDamage.clear();
  WriteTestFile(UserHive() + ".new", plantedText);
  ASSERT_EQ(::chown((UserHive() + ".new").c_str(), 65534, 65534), 0);
  fs::rename(UserHive() + ".new", UserHive());
  // A hive owned by someone else is treated like a damaged one: it is reported and reads as empty.
  EXPECT_FALSE(reg.KeyExists("Software\\Planted"));
  ASSERT_EQ(FDamage.size(), 1u);
  EXPECT_NE(FDamage[0].Reason.find("another user"), std::string::npos);
  // A foreign file alone only made the hive read as empty; when the folder is foreign as well,
  // writing throws.
  ASSERT_EQ(::chown(fs::path(UserHive()).parent_path().c_str(), 65534, 65534), 0);
  try {
    reg.WriteInteger("n", 3);
    ADD_FAILURE() << "the hive was written into another user's folder";
  } catch (const ERegistryException& e) {
    EXPECT_NE(std::string(e.what()).find("belongs to another user"), std::string::npos) << e.what();
  }
}

// Compares two ways to write a file: one replaces whatever name it is given, the other insists on
// a fixed name and refuses what it did not expect there.
TEST_F(RegistryTest, ReplacedFilesNeverFollowLinksAndPrivateOnesStayPrivate) {
  namespace fs = std::filesystem;
  const std::string target = FFolder / "target.txt";
  const std::string link = FFolder / "link.txt";
  WriteTestFile(target, "theirs");
  fs::permissions(target, fs::perms(0666));
  fs::create_symlink(target, link);
  std::string error;
  // The target keeps its text because the new file takes over the link's name instead of being
  // written through it.
  ASSERT_TRUE(ReplaceFileAtomically(link, "mine", kPrivateFileMode, error)) << error;
  EXPECT_EQ(ReadTestFile(target), "theirs");
  EXPECT_FALSE(fs::is_symlink(link)) << "the link itself is replaced";
  EXPECT_EQ(ReadTestFile(link), "mine");
  EXPECT_EQ(fs::status(link).permissions(), fs::perms(0600));

  // An existing file keeps its mode, but private data never stays readable by others.
  const std::string shared = FFolder / "shared.txt";
  WriteTestFile(shared, "a");
  fs::permissions(shared, fs::perms(0664));
  // The wider mode of the existing file wins over the 0644 a new shared file gets, but private
  // mode narrows it to 0600 on the next call.
  ASSERT_TRUE(ReplaceFileAtomically(shared, "b", kSharedFileMode, error)) << error;
  EXPECT_EQ(fs::status(shared).permissions(), fs::perms(0664));
  ASSERT_TRUE(ReplaceFileAtomically(shared, "c", kPrivateFileMode, error)) << error;
  EXPECT_EQ(fs::status(shared).permissions(), fs::perms(0600));
  // After three successful replacements, no temporary file may be left in the folder.
  for (const auto& entry : fs::directory_iterator(FFolder.Path()))
    EXPECT_FALSE(IsReplacementTemporaryName(entry.path().filename().string())) << entry.path();

  // A fixed name: a stale file of ours is replaced, a link or a folder in its place is refused.
  const std::string fixed = FFolder / "ZEB.$$$";
  WriteTestFile(fixed, "stale");
  ASSERT_TRUE(WriteFixedNameFile(fixed, "new", kSharedFileMode, error)) << error;
  EXPECT_EQ(ReadTestFile(fixed), "new");
  EXPECT_EQ(fs::status(fixed).permissions(), fs::perms(0644));
  fs::remove(fixed);
  fs::create_symlink(target, fixed);
  // Unlike the replacement above, this function refuses a link and leaves it in place.
  EXPECT_FALSE(WriteFixedNameFile(fixed, "new", kSharedFileMode, error));
  EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
  EXPECT_EQ(ReadTestFile(target), "theirs");
  fs::remove(fixed);
  fs::create_directory(fixed);
  EXPECT_FALSE(WriteFixedNameFile(fixed, "new", kSharedFileMode, error));

  EXPECT_TRUE(IsReplacementTemporaryName("user.reg.tmp.a1B2c3"));
  // A temporary name needs a base name, then ".tmp." and six letters or digits. "a1B2c" is one
  // short, "a1B2c$" ends in a sign, and ".tmp.abcdef" has nothing in front.
  for (const char* name : {"user.reg", "user.reg.tmp.", "user.reg.tmp.a1B2c", "user.reg.tmp.a1B2c$", ".tmp.abcdef"})
    EXPECT_FALSE(IsReplacementTemporaryName(name)) << name;
}

}  // namespace
