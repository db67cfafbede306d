/*
 * Checks translations that come from two files in one folder: a binary forms database and a text
 * file of constants. The manager keeps a stack of forms; SetCurrentForm pushes a name, an empty
 * name pops, and a property is looked up in the form on top. The tests write their files with the
 * database's own append helpers, so damaged ones can be put together piece by piece. Further tests
 * parse constants in several encodings, ask for the shared manager, and run the fuzz corpora
 * through the readers.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "api/FormsDatabase.h"
#include "api/LocalisationConstants.h"
#include "api/TranslationExports.h"
#include "api/TranslationManager.h"
#include "tests/support/FormsDatabaseWriter.h"

namespace translation_tests {

namespace fs = std::filesystem;

class TranslationManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Folder = fs::temp_directory_path() / ("zeb-translations-" + std::to_string(::getpid()));
    // Clears what an interrupted run with the same process id may have left.
    fs::remove_all(Folder);
    fs::create_directories(Folder);
    // The reset names no manager, so the constants are shared state; without it a test could be
    // answered from an earlier test's file.
    ResetTranslationConstants();
  }
  void TearDown() override {
    ResetTranslationConstants();
    fs::remove_all(Folder);
  }
  std::string FormsFile() const { return (Folder / "Forms.fdb").string(); }
  void WriteForms(const std::vector<TFormsDatabaseForm>& forms) { WriteBytesToFile(FormsFile(), BuildFormsDatabase(forms)); }
  // The manager is given the path of the forms file alone and finds the constants beside it under
  // this name.
  void WriteConstants(const std::string& bytes) { WriteBytesToFile((Folder / "constants.loc").string(), bytes); }

  // The translation of the key for the component in the form on top of the stack; "-" when not found.
  static std::string Lookup(TTranslationManager& m, const std::string& component, const std::string& key) {
    std::string value;
    // Starts non-zero, so a lookup that fails to write the flag returns its empty value instead of
    // "-" and the test notices.
    int32_t found = 7;
    // A key that is not found is still a success; the flag alone tells the difference.
    EXPECT_EQ(m.GetTranslatedProperty(component, key, value, found), S_OK);
    return found ? value : "-";
  }

  fs::path Folder;
};

// A key is the property name, a dot and the original text in quotes, with a quote inside it
// doubled. When the original text changes, the key no longer matches and the old translation is
// not used.
const std::vector<TFormsDatabaseForm> kSampleForms = {
    {"SettingsBase", {{"ButtonOK", {{"Caption.'OK'", "Gut"}, {"Hint.''", "Nimmt an"}}}}},
    {"About", {{"LabelName", {{"Caption.'It''s here'", "Hier"}}}}},
};

TEST_F(TranslationManagerTest, StringLengthsSwitchToTheLongFormAt255) {
  // The lengths lie on both sides of the switch. 254 characters take 1 + 508 = 509 bytes, and 255
  // take 5 + 510 = 515.
  for (std::size_t length : {0u, 1u, 254u, 255u, 300u}) {
    const std::string text(length, 'x');
    std::string bytes;
    AppendFormsDatabaseString(bytes, text);
    const std::size_t header = length < 255 ? 1 : 5;
    ASSERT_EQ(bytes.size(), header + 2 * length) << length;
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), length < 255 ? length : 255u) << length;
    // The byte 255 is no length here but a mark that a four-byte length follows, which is why 255
    // itself already needs the long form.
    if (length >= 255) {
      std::string expected;
      AppendFormsDatabaseInt32(expected, static_cast<int32_t>(length));
      EXPECT_EQ(bytes.substr(1, 4), expected) << length;
    }
    // The cursor fetches its bytes through a callback, so the test can serve them from memory
    // instead of a file.
    TFormsDatabaseCursor cursor("mem", bytes.size(), [&](uint64_t offset, void* buffer, std::size_t count) {
      bytes.copy(static_cast<char*>(buffer), count, offset);
      return true;
    });
    EXPECT_EQ(cursor.ReadString(), text) << length;
    // Nothing left over means that reading consumed the header and the characters exactly.
    EXPECT_EQ(cursor.Remaining(), 0u);
  }
}

TEST_F(TranslationManagerTest, LooksUpThePushedFormAndBalancesItsStack) {
  WriteForms(kSampleForms);
  auto m = CreateTranslationManager(FormsFile());
  EXPECT_EQ(Lookup(*m, "ButtonOK", "Caption.'OK'"), "-");  // empty stack

  int32_t known = 0;
  EXPECT_EQ(m->IsFormTranslated("settingsbase", known), S_OK);
  EXPECT_TRUE(known);
  // The beginning of a name is not enough; the whole name must match, though not its case.
  EXPECT_EQ(m->IsFormTranslated("Settings", known), S_OK);
  EXPECT_FALSE(known);

  EXPECT_EQ(m->SetCurrentForm("SettingsBase"), S_OK);
  EXPECT_EQ(Lookup(*m, "buttonok", "caption.'OK'"), "Gut");
  EXPECT_EQ(Lookup(*m, "ButtonOK", "Hint.''"), "Nimmt an");
  // Same component and property, but other original text.
  EXPECT_EQ(Lookup(*m, "ButtonOK", "Caption.'Cancel'"), "-");
  // LabelName belongs to the form About, which is not on the stack.
  EXPECT_EQ(Lookup(*m, "LabelName", "Caption.'OK'"), "-");

  // A form the directory does not hold pushes an empty entry that finds nothing.
  EXPECT_EQ(m->SetCurrentForm("Unknown"), S_OK);
  // The unknown form takes a place on the stack like any other, so a caller can pop after each
  // push without asking whether the form was known.
  EXPECT_EQ(m->FormStackDepth(), 2u);
  EXPECT_EQ(Lookup(*m, "ButtonOK", "Caption.'OK'"), "-");
  EXPECT_EQ(m->SetCurrentForm("About"), S_OK);
  EXPECT_EQ(Lookup(*m, "LabelName", "Caption.'It''s here'"), "Hier");
  EXPECT_EQ(m->SetCurrentForm(""), S_OK);
  // Two pops take off About and Unknown, which brings SettingsBase back to the top.
  EXPECT_EQ(m->SetCurrentForm(""), S_OK);
  EXPECT_EQ(Lookup(*m, "ButtonOK", "Caption.'OK'"), "Gut");
  EXPECT_EQ(m->SetCurrentForm(""), S_OK);
  EXPECT_EQ(m->FormStackDepth(), 0u);
  // A pop on the empty stack does nothing.
  EXPECT_EQ(m->SetCurrentForm(""), S_OK);
  EXPECT_EQ(m->FormStackDepth(), 0u);
}

TEST_F(TranslationManagerTest, ADamagedFormFailsItsLookupOnly) {
  std::string record;  // one sound form
  // A form record is a component count, then for each component its name, a property count and the
  // pairs of key and translation.
  AppendFormsDatabaseInt32(record, 1);
  AppendFormsDatabaseString(record, "ButtonOK");
  AppendFormsDatabaseInt32(record, 1);
  AppendFormsDatabaseString(record, "Caption.'OK'");
  AppendFormsDatabaseString(record, "Gut");
  std::string bigCount;  // a component count its bytes cannot hold
  // The record ends after this count and is the last in the file, so the count must be refused
  // instead of being read or reserved for.
  AppendFormsDatabaseInt32(bigCount, 0x10000000);
  // Builds the directory: a count of four, then a name and a four-byte offset from the start of
  // the file for each form.
  const auto directory = [](int32_t sound, int32_t big) {
    std::string d;
    AppendFormsDatabaseInt32(d, 4);
    for (auto [name, offset] : {std::pair<const char*, int32_t>{"SettingsBase", sound}, {"Beyond", 1 << 30},
                                {"Negative", -5}, {"BigCount", big}}) {
      AppendFormsDatabaseString(d, name);
      AppendFormsDatabaseInt32(d, offset);
    }
    return d;
  };
  // Offsets have a fixed width, so a directory built with zeros has the same size as the final
  // one. The sound record starts right after it, and the big count follows that record.
  const auto size = static_cast<int32_t>(directory(0, 0).size());
  WriteBytesToFile(FormsFile(), directory(size, size + static_cast<int32_t>(record.size())) + record + bigCount);

  auto m = CreateTranslationManager(FormsFile());
  for (const char* damaged : {"Beyond", "Negative", "BigCount"}) {
    // The push reports the damage but still takes its place on the stack, so the pop below is
    // needed and brings the depth back to 0.
    EXPECT_EQ(m->SetCurrentForm(damaged), E_UNEXPECTED) << damaged;
    EXPECT_EQ(Lookup(*m, "ButtonOK", "Caption.'OK'"), "-");
    EXPECT_EQ(m->SetCurrentForm(""), S_OK);
    EXPECT_EQ(m->FormStackDepth(), 0u) << damaged;
  }
  // The same manager still reads the sound form after three failures.
  EXPECT_EQ(m->SetCurrentForm("SettingsBase"), S_OK);
  EXPECT_EQ(Lookup(*m, "ButtonOK", "Caption.'OK'"), "Gut");
}

TEST_F(TranslationManagerTest, ADamagedDirectoryFailsWithTheFileName) {
  std::string bytes;
  AppendFormsDatabaseInt32(bytes, 2);
  AppendFormsDatabaseString(bytes, "Only");  // its offset and the second entry are missing
  WriteBytesToFile(FormsFile(), bytes);
  // Creating the manager succeeds with a damaged file; the error comes with the first question
  // that needs the directory.
  auto m = CreateTranslationManager(FormsFile());
  int32_t found = 5;
  EXPECT_EQ(m->IsFormTranslated("Only", found), E_UNEXPECTED);
  // The flag started at 5, so a failed call must clear it.
  EXPECT_FALSE(found);
  try {
    // OleCheck turns the failed status into an exception, whose text must lead the user to the
    // damaged file.
    OleCheck(m->SetCurrentForm("Only"));
    ADD_FAILURE() << "no error";
  } catch (const EOleError& e) {
    EXPECT_NE(e.Message().find(FormsFile()), std::string::npos) << e.Message();
  }
  // The failed push counts here too.
  EXPECT_EQ(m->FormStackDepth(), 1u);
}

TEST_F(TranslationManagerTest, WithoutTheFormsFileConstantsStillAnswer) {
  // Mixes both kinds of line end with lines that lack a key or a value, two keys that differ in
  // case and one key given twice.
  WriteConstants("COMMON.Error=Fehler\r\ncommon.error=klein\r\n=leer\r\nLeer=\r\nCOMMON.Warning=Alt\nCOMMON.Warning=Neu\n");
  auto m = CreateTranslationManager(FormsFile());
  int32_t exists = 9, found = 9;
  EXPECT_EQ(m->FormsDatabaseExists(exists), S_OK);
  EXPECT_FALSE(exists);
  EXPECT_EQ(m->IsFormTranslated("SettingsBase", found), S_OK);
  EXPECT_FALSE(found);
  EXPECT_EQ(m->SetCurrentForm("SettingsBase"), S_OK);
  EXPECT_EQ(Lookup(*m, "ButtonOK", "Caption.'OK'"), "-");

  const struct {
    const char* Key;
    const char* Value;
  } cases[] = {{"COMMON.Error", "Fehler"}, {"common.error", "klein"}, {"Common.Error", "default"},
               {"COMMON.Warning", "Neu"},  {"Leer", "default"},     {"", "default"}};
  // Keys are compared with their case, so "Common.Error" matches neither spelling in the file. An
  // empty value counts as no entry, and of two lines with the same key the later one wins.
  for (const auto& c : cases) {
    std::string value;
    EXPECT_EQ(m->GetTranslatedConstant(c.Key, "default", value), S_OK);
    EXPECT_EQ(value, c.Value) << c.Key;
  }
  // A later file appears: now it exists (asked afresh).
  WriteForms(kSampleForms);
  EXPECT_EQ(m->FormsDatabaseExists(exists), S_OK);
  EXPECT_TRUE(exists);
}

TEST(LocalisationConstants, EncodingsByByteOrderMark) {
  // The UTF-16 texts pass their length because they contain zero bytes, at which a plain literal
  // would end: a mark of 2 bytes and 13 units of 2 make 28. The last text also ends without a line
  // break.
  const struct {
    const char* Name;
    std::string Bytes;
  } cases[] = {
      {"Windows-1252", "Gr\xFC\xDF=M\xFCller\r\n"},
      {"UTF-8 mark", "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F=M\xC3\xBCller\r\n"},
      {"UTF-16LE mark", std::string("\xFF\xFEG\0r\0\xFC\0\xDF\0=\0M\0\xFC\0l\0l\0e\0r\0\r\0\n\0", 28)},
      {"UTF-16BE mark", std::string("\xFE\xFF\0G\0r\0\xFC\0\xDF\0=\0M\0\xFC\0l\0l\0e\0r", 24)},
  };
  // Each encoding must give the same UTF-8 text, so the single byte FC and its UTF-16 unit both
  // come out as C3 BC.
  for (const auto& c : cases) {
    const TLocalisationConstants constants = ParseLocalisationConstants(c.Bytes);
    ASSERT_EQ(constants.size(), 1u) << c.Name;
    EXPECT_EQ(constants.begin()->first, "Gr\xC3\xBC\xC3\x9F") << c.Name;
    EXPECT_EQ(constants.begin()->second, "M\xC3\xBCller") << c.Name;
  }
  // The first "=" splits: the value keeps the others.
  EXPECT_EQ(ParseLocalisationConstants("A=b=c").at("A"), "b=c");
}

TEST(LocalisationConstants, IllFormedBytesAfterAUtf8MarkBecomeReplacementCharacters) {
  // EF BF BD is the replacement character in UTF-8. A cut sequence gives one for all its bytes, so
  // E2 82 becomes a single one, and the "=" after C3 still splits the line. The overlong C0 AF
  // gives one for each byte.
  const struct {
    const char* Name;
    std::string Bytes, Key, Value;
  } cases[] = {
      {"a lone byte", "\xEF\xBB\xBFK\xFC=v\xFF", "K\xEF\xBF\xBD", "v\xEF\xBF\xBD"},
      {"a cut sequence", "\xEF\xBB\xBFK\xC3=\xE2\x82", "K\xEF\xBF\xBD", "\xEF\xBF\xBD"},
      {"an overlong form", "\xEF\xBB\xBFK=\xC0\xAF", "K", "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    const TLocalisationConstants constants = ParseLocalisationConstants(c.Bytes);
    ASSERT_EQ(constants.size(), 1u) << c.Name;
    EXPECT_EQ(constants.begin()->first, c.Key) << c.Name;
    EXPECT_EQ(constants.begin()->second, c.Value) << c.Name;
  }
}

TEST(TranslationExports, OneManagerForTheProcess) {
  ComPtr<ITranslationManager> first, second;
  ClientAPI_GetTranslationManager(first.Put());
  ClientAPI_GetTranslationManager(second.Put());
  ASSERT_TRUE(first);
  EXPECT_EQ(first.Get(), second.Get());
  // Asking without a place for the answer must be harmless.
  ClientAPI_GetTranslationManager(nullptr);
}

}  // namespace translation_tests

#include <fstream>
#include <iterator>
#include <map>

#include "tests/fuzz/LocalisationFilesWalk.h"

namespace translation_corpus_tests {

std::string ReadCorpusFile(const std::filesystem::path& file) {
  // Binary mode hands over the bytes as they are, without any conversion of line ends.
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every input of the fuzz targets' corpus reads without an error escaping; the sound ones read
// whole, the damaged ones are refused.
TEST(LocalisationCorpus, EveryInputReadsOrIsRefused) {
  const std::filesystem::path root = ZEB_LOCALISATION_CORPUS;
  int forms = 0, constants = 0;
  for (const auto& entry : std::filesystem::directory_iterator(root / "corpus-formsdatabase")) {
    const std::string bytes = ReadCorpusFile(entry.path());
    const int read = WalkFormsDatabase(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    const std::string name = entry.path().filename().string();
    // The number of forms the walk should read from the inputs known by name; 0 stands for a
    // refused file.
    const std::map<std::string, int> expected = {{"sound-two-forms.fdb", 2}, {"long-strings.fdb", 1},
                                                 {"offset-beyond.fdb", 0},   {"count-too-big.fdb", 0},
                                                 {"cut-short.fdb", 0}};
    // An input without an expected number is still walked, so new corpus files need no entry here.
    if (auto it = expected.find(name); it != expected.end()) {
      EXPECT_EQ(read, it->second) << name;
    }
    ++forms;
  }
  for (const auto& entry : std::filesystem::directory_iterator(root / "corpus-localisationconstants")) {
    const std::string bytes = ReadCorpusFile(entry.path());
    EXPECT_GE(WalkLocalisationConstants(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 1u)
        << entry.path();
    ++constants;
  }
  // An empty folder would run no check at all and still pass, so each loop must have seen a file.
  EXPECT_GT(forms, 0);
  EXPECT_GT(constants, 0);
}

}  // namespace translation_corpus_tests
