// The options storage: locations, the choice of reader, the value forms, the registry and INI back
// ends, and failures inside operations coming back as failing statuses.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "api/Api.h"
#include "platform/IniFiles.h"
#include "tests/preferences/PreferencesTestSupport.h"

namespace {

// Manager() builds a new object on each call, and Reader and Writer go through it, so nothing a
// test writes can reach a later reader through a shared manager. What carries over is the registry
// or the INI file, which makes a write followed by a read a real check of storage.
class OptionsManagerTest : public TPreferencesTest {
 protected:
  ComPtr<IOptionsManager> Manager() { return ComPtr<IOptionsManager>(NewInstance<TOptionsManager>()); }

  // ASSERT macros need a function returning void, so a failed request is only recorded here and
  // the pointer still comes back, possibly empty. A test that is about the request itself checks
  // the pointer before using it.
  ComPtr<IOptionsReader> Reader(const std::string& server, const std::string& file = "") {
    ComPtr<IOptionsReader> reader;
    EXPECT_EQ(S_OK, Manager()->GetOptionsReader(server, file, reader.Put()));
    return reader;
  }
  ComPtr<IOptionsWriter> Writer(const std::string& server) {
    ComPtr<IOptionsWriter> writer;
    EXPECT_EQ(S_OK, Manager()->GetOptionsWriter(server, writer.Put()));
    return writer;
  }
  static std::string Text(IOptionsReader& reader, const std::string& section, const std::string& name,
                          const std::string& def = "default") {
    std::string value;
    EXPECT_EQ(S_OK, reader.ReadString(section, name, def, value));
    return value;
  }
  static bool Exist(IOptionsManager& manager, const std::string& server, const std::string& file) {
    // Starts at 1 so that a call returning S_OK without setting the out-parameter reads as true
    // and trips the EXPECT_FALSE checks.
    int32_t exist = 1;
    EXPECT_EQ(S_OK, manager.OptionsExist(server, file, exist));
    return exist != 0;
  }
};

TEST_F(OptionsManagerTest, LocationsFollowTheClientSettingsKey) {
  const std::string k = SpecialKey_SoftwareKorvanAppZeb();
  EXPECT_EQ("Software\\Korvan2004\\BenchPilot", k);
  // The three forms are not interchangeable: the key ends in a backslash, the key path has one at
  // both ends, and the full path starts with the root's name and ends without one.
  EXPECT_EQ(k + "\\Preferences\\", GetPreferencesKey());
  EXPECT_EQ("\\" + k + "\\Preferences\\", GetPreferencesKeyPath());
  EXPECT_EQ("HKEY_CURRENT_USER\\" + k + "\\Preferences", GetPreferencesKeyFullPath());
  EXPECT_EQ("", GetPrevSettingsPreferencesKey(0));  // no earlier installation
  EXPECT_EQ("OptionsBackup.Reg", OptionsBackupRegFileName());
  EXPECT_EQ("OptionsBackup.Ini", OptionsBackupIniFileName());
  EXPECT_EQ(SpecialFolder_KorvanApplicationData() + "/OptionsBackup.Reg", OptionsBackupRegFilePath());
  EXPECT_EQ(SpecialFolder_KorvanApplicationData() + "/OptionsBackup.Ini", OptionsBackupIniFilePath());
}

TEST_F(OptionsManagerTest, ExportHandsOutANewManagerPerCall) {
  IOptionsManager* first = nullptr;
  IOptionsManager* second = nullptr;
  ClientAPI_GetOptionsManager(&first);
  ClientAPI_GetOptionsManager(&second);
  ASSERT_NE(nullptr, first);
  EXPECT_NE(first, second);
  // Release reports the references left, so 0 shows that the export passed on exactly one
  // reference. Had the API kept another for itself, this would give 1.
  EXPECT_EQ(0, first->Release());
  EXPECT_EQ(0, second->Release());
  EXPECT_TRUE(CallClientAPI_GetOptionsManager());
  // The same wrapper call is made on both sides of the unbinding, so the change from true to false
  // comes from UnbindClientAPI.
  UnbindClientAPI();
  EXPECT_FALSE(CallClientAPI_GetOptionsManager());
}

TEST_F(OptionsManagerTest, ReaderOfANewServerGivesDefaultsAndCreatesItsKey) {
  ComPtr<IOptionsReader> reader = Reader("NewServer");
  ASSERT_TRUE(reader);
  EXPECT_EQ("default", Text(*reader, "S", "V"));
  int32_t number = 0;
  EXPECT_EQ(S_OK, reader->ReadInteger("S", "N", 42, number));
  EXPECT_EQ(42, number);
  double real = 0;
  EXPECT_EQ(S_OK, reader->ReadFloat("S", "F", 1.5, real));
  EXPECT_EQ(1.5, real);
  // Asking for a reader is enough to create the server key, but the reads above, which fell back
  // to their defaults, must not have created the section S below it.
  EXPECT_TRUE(UserKeyExists(ServerKey("NewServer")));
  EXPECT_FALSE(UserKeyExists(ServerKey("NewServer") + "\\S"));
}

// A server key that holds anything wins over the file name; "#" names a registry fallback.
TEST_F(OptionsManagerTest, ReaderChoice) {
  const std::string iniFile = Path("server.ini");
  WriteTestFile(iniFile, "[S]\nV=from ini\n");
  WriteUserString("\\Software\\Old\\S", "V", "from fallback");

  // The server key holds nothing yet, so the file argument decides in these three requests. The
  // backslash after "#" is optional: both spellings reach the same fallback key.
  EXPECT_EQ("from fallback", Text(*Reader("Srv", "#\\Software\\Old"), "S", "V"));
  EXPECT_EQ("from fallback", Text(*Reader("Srv", "#Software\\Old"), "S", "V"));
  EXPECT_EQ("from ini", Text(*Reader("Srv", iniFile), "S", "V"));

  // One value in one section is enough to make the server key count as filled. The fallback and
  // the INI file are still in place, so the answers below show precedence and not a missing
  // alternative.
  WriteUserString(ServerKey("Srv") + "\\S", "V", "from server key");
  EXPECT_EQ("from server key", Text(*Reader("Srv", "#\\Software\\Old"), "S", "V"));
  EXPECT_EQ("from server key", Text(*Reader("Srv", iniFile), "S", "V"));
  EXPECT_EQ("from server key", Text(*Reader("Srv"), "S", "V"));
}

TEST_F(OptionsManagerTest, OptionsExist) {
  ComPtr<IOptionsManager> manager = Manager();
  const std::string iniFile = Path("exists.ini");
  EXPECT_FALSE(Exist(*manager, "S", "#x"));
  EXPECT_FALSE(Exist(*manager, "S", ""));
  EXPECT_FALSE(Exist(*manager, "S", iniFile));
  WriteTestFile(iniFile, "[A]\nB=1\n");
  EXPECT_TRUE(Exist(*manager, "S", iniFile));

  // The reader is dropped at once and only its side effect matters. An empty server key does not
  // count as existing options, otherwise merely opening a reader would change the answer.
  Reader("S");  // creates the key, still empty
  EXPECT_FALSE(Exist(*manager, "S", "#x"));
  WriteUserString(ServerKey("S") + "\\Sec", "V", "1");
  EXPECT_TRUE(Exist(*manager, "S", "#x"));
  EXPECT_TRUE(Exist(*manager, "S", ""));
}

TEST_F(OptionsManagerTest, BooleanForms) {
  const std::string section = ServerKey("B") + "\\S";
  WriteUserString(section, "upper", "TRUE");
  WriteUserString(section, "one", "1");
  WriteUserString(section, "lower", "false");
  WriteUserInteger(section, "zero", 0);
  WriteUserInteger(section, "seven", 7);
  WriteUserString(section, "word", "abc");
  WriteUserString(section, "naught", "0");
  // True is -1 in this interface, whatever form was stored: a stored 7 reads as -1, not 7. Text
  // that is neither a number nor a truth word falls back to the default, which is why "word" and
  // "missing" appear with both defaults, while "naught" and "lower" must override a default of -1.
  struct {
    const char* name;
    int32_t defaultValue;
    int32_t expected;
  } cases[] = {
      {"upper", -1, -1}, {"one", -1, -1},    {"lower", -1, 0},   {"zero", -1, 0},     {"word", -1, -1},
      {"word", 0, 0},    {"seven", 0, -1},   {"naught", -1, 0},  {"missing", -1, -1}, {"missing", 0, 0},
  };
  ComPtr<IOptionsReader> reader = Reader("B");
  for (const auto& c : cases) {
    // 99 is neither 0 nor -1, so an out-parameter left untouched cannot pass for an answer.
    int32_t value = 99;
    EXPECT_EQ(S_OK, reader->ReadBoolean("S", c.name, c.defaultValue, value));
    EXPECT_EQ(c.expected, value) << c.name << " with default " << c.defaultValue;
  }
}

TEST_F(OptionsManagerTest, RegistryValueKinds) {
  const std::string section = ServerKey("K") + "\\S";
  WriteUserInteger(section, "number", -5);
  WriteUserString(section, "digits", "12");
  WriteUserString(section, "text", "abc");
  {
    TRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey(section, true));
    // A 64-bit value is a kind the reader takes neither as text nor as an Integer. Both reads
    // below give the default with S_OK rather than failing.
    reg.WriteInt64("wide", 7);
  }
  ComPtr<IOptionsReader> reader = Reader("K");
  EXPECT_EQ("-5", Text(*reader, "S", "number"));
  EXPECT_EQ("default", Text(*reader, "S", "wide"));
  struct {
    const char* name;
    // The default passed in is 3, which no stored value equals, so a 3 in this column means the
    // default came back. Text made of digits is converted, giving 12 for "digits", while "abc" is
    // not.
    int32_t expected;
  } integers[] = {{"number", -5}, {"digits", 12}, {"text", 3}, {"wide", 3}, {"missing", 3}};
  for (const auto& c : integers) {
    int32_t value = 0;
    EXPECT_EQ(S_OK, reader->ReadInteger("S", c.name, 3, value));
    EXPECT_EQ(c.expected, value) << c.name;
  }
}

TEST_F(OptionsManagerTest, RegistryWriterForms) {
  ComPtr<IOptionsWriter> writer = Writer("W");
  ASSERT_TRUE(writer);
  const std::string section = ServerKey("W") + "\\S";
  EXPECT_EQ(S_OK, writer->WriteBoolean("S", "on", -1));
  EXPECT_EQ(S_OK, writer->WriteBoolean("S", "off", 0));
  EXPECT_EQ(S_OK, writer->WriteInteger("S", "n", 17));
  EXPECT_EQ(S_OK, writer->WriteString("S", "s", "text"));
  EXPECT_EQ(S_OK, writer->WriteFloat("S", "f", 2.25));
  // The prefix tells the stored kind: "s:" for text and "n:" for a number. Booleans are stored as
  // the text 1 or 0, so -1 never reaches the registry, whereas a new Integer is stored as a
  // number.
  EXPECT_EQ("s:1", UserValue(section, "on"));
  EXPECT_EQ("s:0", UserValue(section, "off"));
  EXPECT_EQ("n:17", UserValue(section, "n"));
  EXPECT_EQ("s:text", UserValue(section, "s"));

  // An Integer over a string value stays text.
  EXPECT_EQ(S_OK, writer->WriteInteger("S", "s", 5));
  EXPECT_EQ("s:5", UserValue(section, "s"));

  ComPtr<IOptionsReader> reader = Reader("W");
  double real = 0;
  // The stored form of a Float is not pinned, only that it survives the round trip. 2.25 has an
  // exact binary form, so plain equality is enough.
  EXPECT_EQ(S_OK, reader->ReadFloat("S", "f", 0, real));
  EXPECT_EQ(2.25, real);
  std::string names;
  EXPECT_EQ(S_OK, reader->ReadSectionText("S", names));
  // Names come in the order of first writing, each followed by a line break, the last one too.
  // Overwriting "s" with 5 did not move it behind "f".
  EXPECT_EQ("on\r\noff\r\nn\r\ns\r\nf\r\n", names);
}

TEST_F(OptionsManagerTest, SectionsExistEraseAndList) {
  const std::string serverKey = ServerKey("E");
  WriteUserString(serverKey + "\\Full", "A", "1");
  WriteUserString(serverKey + "\\Full", "B", "2");
  WriteUserString(serverKey + "\\Full\\Sub\\Deep", "C", "3");
  TRegistry(HKEY_CURRENT_USER).CreateKey(serverKey + "\\Empty");

  ComPtr<IOptionsReader> reader = Reader("E");
  int32_t exists = 0;
  EXPECT_EQ(S_OK, reader->SectionExists("Full", exists));
  EXPECT_EQ(-1, exists);
  // The key is there but holds nothing, and that counts as no section. The variable still held -1
  // from the call before, so the 0 must have been written by this one.
  EXPECT_EQ(S_OK, reader->SectionExists("Empty", exists));
  EXPECT_EQ(0, exists);
  EXPECT_EQ(S_OK, reader->ValueExists("Full", "B", exists));
  EXPECT_EQ(-1, exists);
  std::string names;
  EXPECT_EQ(S_OK, reader->ReadSectionText("Full", names));
  // Only the section's own values are listed; the nested key Sub does not show up among them.
  EXPECT_EQ("A\r\nB\r\n", names);
  EXPECT_EQ(S_OK, reader->ReadSectionText("Missing", names));
  EXPECT_EQ("", names);

  // Erasing must take the nested keys along, even two levels down, and leave the sibling section
  // alone.
  EXPECT_EQ(S_OK, Writer("E")->EraseSection("Full"));
  EXPECT_FALSE(UserKeyExists(serverKey + "\\Full"));
  EXPECT_FALSE(UserKeyExists(serverKey + "\\Full\\Sub\\Deep"));
  EXPECT_TRUE(UserKeyExists(serverKey + "\\Empty"));
}

TEST_F(OptionsManagerTest, IniFileWriterWritesThroughAndReaderReadsIt) {
  const std::string file = Path("opts/server.ini");
  std::filesystem::create_directories(Path("opts"));
  ComPtr<IOptionsWriter> writer;
  ASSERT_EQ(S_OK, Manager()->GetOptionsWriter_ForIniFile(file, writer.Put()));
  EXPECT_EQ(S_OK, writer->WriteString("Sec", "Name", "Value"));
  EXPECT_EQ(S_OK, writer->WriteBoolean("Sec", "Flag", -1));
  EXPECT_EQ(S_OK, writer->WriteInteger("Sec", "Count", 3));
  // In the file while the writer is still held.
  EXPECT_EQ("[Sec]\nName=Value\nFlag=1\nCount=3\n", ReadTestFile(file));

  // The server key of IniServer holds nothing, so the file argument selects the INI reader. It is
  // opened while the writer is still alive, which works because each write has already reached the
  // file.
  ComPtr<IOptionsReader> reader = Reader("IniServer", file);
  EXPECT_EQ("Value", Text(*reader, "Sec", "Name"));
  int32_t flag = 0, count = 0, exists = 0;
  EXPECT_EQ(S_OK, reader->ReadBoolean("Sec", "Flag", 0, flag));
  EXPECT_EQ(S_OK, reader->ReadInteger("Sec", "Count", 0, count));
  EXPECT_EQ(S_OK, reader->SectionExists("Sec", exists));
  EXPECT_EQ(-1, flag);
  EXPECT_EQ(3, count);
  EXPECT_EQ(-1, exists);

  // With its only section gone the file is left empty, not with a bare [Sec] header, and this too
  // is written through while the writer is held.
  EXPECT_EQ(S_OK, writer->EraseSection("Sec"));
  EXPECT_EQ("", ReadTestFile(file));
}

TEST_F(OptionsManagerTest, BadRequestsFailWithNothingHandedOut) {
  ComPtr<IOptionsManager> manager = Manager();
  ComPtr<IOptionsReader> reader;
  ComPtr<IOptionsWriter> writer;
  EXPECT_TRUE(Failed(manager->GetOptionsReader("", "", reader.Put())));
  EXPECT_FALSE(reader);
  // A "#" with no key after it names no fallback and is refused, even though the server name is
  // valid.
  EXPECT_TRUE(Failed(manager->GetOptionsReader("S", "#", reader.Put())));
  EXPECT_FALSE(reader);
  EXPECT_TRUE(Failed(manager->GetOptionsWriter("", writer.Put())));
  EXPECT_FALSE(writer);
  EXPECT_TRUE(Failed(manager->GetOptionsWriter_ForIniFile("", writer.Put())));
  EXPECT_FALSE(writer);
  // A name the registry cannot hold is refused by the store's write.
  EXPECT_TRUE(Failed(Writer("S")->WriteString("Sec", "line\nbreak", "x")));
  // The Writer helper itself expects S_OK, so an empty section name is accepted when the writer is
  // made and refused only by the write.
  EXPECT_TRUE(Failed(Writer("S")->WriteString("", "name", "x")));
}

// A storage whose every operation raises, to see each interface operation turn it into a status.
class TRaisingStorage : public TOptionsStorage {
 public:
  bool SectionExists(const std::string&) const override { throw Exception("raised"); }
  bool ValueExists(const std::string&, const std::string&) const override { throw Exception("raised"); }
  std::vector<std::string> ReadSection(const std::string&) const override { throw std::runtime_error("raised"); }
  std::string ReadString(const std::string&, const std::string&, const std::string&) const override {
    throw Exception("raised");
  }
  // The operations raise different things on purpose: the library's Exception, two standard
  // exceptions and here a plain int. The int has no base class to catch it by, so only a catch-all
  // handler can turn it into a status.
  int32_t ReadInteger(const std::string&, const std::string&, int32_t) const override { throw 1; }
  double ReadFloat(const std::string&, const std::string&, double) const override { throw Exception("raised"); }
  void WriteString(const std::string&, const std::string&, const std::string&) override { throw Exception("raised"); }
  void WriteInteger(const std::string&, const std::string&, int32_t) override { throw std::bad_alloc(); }
  void WriteFloat(const std::string&, const std::string&, double) override { throw Exception("raised"); }
  void EraseSection(const std::string&) override { throw Exception("raised"); }
};

// A reader or writer over the raising storage.
template <class Base>
class TRaising : public Base {
 public:
  // Inside this constructor the object already has the type TRaising, so a virtual call to
  // CreateIniFile reaches the override below. The name passed is arbitrary because that override
  // ignores it and opens no file.
  TRaising() { this->OpenStorage("anything"); }

 protected:
  std::unique_ptr<TOptionsStorage> CreateIniFile(const std::string&) override {
    return std::make_unique<TRaisingStorage>();
  }
};

TEST(OptionsOperations, AnExceptionInsideEveryOperationBecomesAFailingStatus) {
  ComPtr<IOptionsReader> reader(NewInstance<TRaising<TCustomIniFileReader>>());
  ComPtr<IOptionsWriter> writer(NewInstance<TRaising<TCustomIniFileWriter>>());
  // The out-parameters start with values that are neither zero nor empty, otherwise the checks
  // after the loop would prove nothing. Several calls share flag and text, so those checks see
  // their combined effect.
  int32_t flag = 7;
  double real = 7;
  std::string text = "left over";
  const std::vector<std::pair<const char*, std::function<HRESULT()>>> operations = {
      {"ReadBoolean", [&] { return reader->ReadBoolean("S", "N", 0, flag); }},
      {"ReadFloat", [&] { return reader->ReadFloat("S", "N", 0, real); }},
      {"ReadInteger", [&] { return reader->ReadInteger("S", "N", 0, flag); }},
      {"ReadString", [&] { return reader->ReadString("S", "N", "", text); }},
      {"ReadSectionText", [&] { return reader->ReadSectionText("S", text); }},
      {"SectionExists", [&] { return reader->SectionExists("S", flag); }},
      {"ValueExists", [&] { return reader->ValueExists("S", "N", flag); }},
      {"EraseSection", [&] { return writer->EraseSection("S"); }},
      {"WriteBoolean", [&] { return writer->WriteBoolean("S", "N", -1); }},
      {"WriteFloat", [&] { return writer->WriteFloat("S", "N", 1); }},
      {"WriteInteger", [&] { return writer->WriteInteger("S", "N", 1); }},
      {"WriteString", [&] { return writer->WriteString("S", "N", "v"); }},
  };
  // The raising storage has no boolean operations, so ReadBoolean and WriteBoolean fail through
  // the string or integer ones they rest on. The name is streamed to tell which operation let an
  // exception through or reported success.
  for (const auto& [name, call] : operations) EXPECT_TRUE(Failed(call())) << name;
  // Out-parameters are cleared before the failure.
  EXPECT_EQ(0, flag);
  EXPECT_EQ(0, real);
  EXPECT_EQ("", text);
}

}  // namespace
