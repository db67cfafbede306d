/*
 * Checks how TIniFile reads, edits and rewrites INI files. A test writes exact bytes into a
 * temporary folder, opens them, and compares what the reader answers. Edits stay in memory until
 * UpdateFile writes them, so the tests then compare the raw bytes or open the file afresh to see
 * what really reached the disk. Hand-written cases cover lookup rules, layout, encodings, carriage
 * returns and refused input, and a seeded generator covers mixtures of these.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <utility>

#include "base/RT_Text.h"
#include "common/Rt_Util.h"
#include "platform/IniFiles.h"
#include "tests/support/TestFolders.h"

namespace {

// Holds a repeated name and a repeated section, each in another letter case, to show that the
// first one wins. The other lines cover blanks, quotes, an empty value and a line without an
// equals sign.
const char* const kSample =
    "; leading comment\n"
    "[Preference Location]\n"
    "Application=Korvan2004\n"
    "  Name  =  Korvan Designer  \n"
    "Empty=\n"
    "Quoted=\"  spaced  \"\n"
    "Single='x'\n"
    "Half=\"open\n"
    "name=second spelling\n"
    "NoEquals\n"
    "[preference location]\n"
    "Hidden=in the second copy\n"
    "[Other]\n"
    "Number= $1F \n"
    "Float=1.5\n"
    "Comma=1,5\n";

class IniFileTest : public testing::Test {
 protected:
  // Calls that give no name share test.ini, so in a loop each case replaces the bytes of the one
  // before.
  std::string Write(const std::string& bytes, const std::string& name = "test.ini") {
    std::string path = FFolder / name;
    WriteTestFile(path, bytes);
    return path;
  }
  TTestFolder FFolder;
};

TEST_F(IniFileTest, ProfileRulesForSectionsNamesAndValues) {
  TIniFile ini(Write(kSample));
  struct Case {
    const char *section, *name;
    bool exists;
    const char* value;
  };
  // The default "-" tells a missing name from an empty value: Empty exists and reads as nothing,
  // while NoEquals does not exist and reads as "-". Only a matching pair of quotes is taken off,
  // so Half keeps its opening one. Hidden sits in the second copy of its section and is not found.
  for (const Case& c : {Case{"Preference Location", "Application", true, "Korvan2004"},
                        Case{"PREFERENCE LOCATION", "application", true, "Korvan2004"},
                        Case{"Preference Location", "Name", true, "Korvan Designer"},
                        Case{"Preference Location", "Empty", true, ""},
                        Case{"Preference Location", "Quoted", true, "  spaced  "},
                        Case{"Preference Location", "Single", true, "x"},
                        Case{"Preference Location", "Half", true, "\"open"},
                        Case{"Preference Location", "NoEquals", false, "-"},
                        Case{"Preference Location", "Hidden", false, "-"},
                        Case{"Missing", "Application", false, "-"}}) {
    EXPECT_EQ(ini.ValueExists(c.section, c.name), c.exists) << c.section << "/" << c.name;
    EXPECT_EQ(ini.ReadString(c.section, c.name, "-"), c.value) << c.section << "/" << c.name;
  }
  EXPECT_TRUE(ini.SectionExists("other"));
  EXPECT_FALSE(ini.SectionExists("Missing"));
  // Both copies of a section count as one, listed in the spelling of the first. The same holds for
  // names in the list below, where the second "name" does not appear.
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Preference Location", "Other"}));
  EXPECT_EQ(ini.ReadSection("preference location"),
            (std::vector<std::string>{"Application", "Name", "Empty", "Quoted", "Single", "Half"}));
  EXPECT_TRUE(ini.ReadSection("Missing").empty());

  // The blanks are trimmed and $ marks hexadecimal: 1 * 16 + 15 = 31.
  EXPECT_EQ(ini.ReadInteger("Other", "Number", 0), 31);
  // Text that is not wholly a number gives the default instead of a part: 1.5 does not read as 1,
  // and an empty value gives 7.
  EXPECT_EQ(ini.ReadInteger("Other", "Float", -1), -1);
  EXPECT_EQ(ini.ReadInteger("Preference Location", "Empty", 7), 7);
  EXPECT_EQ(ini.ReadFloat("Other", "Float", 0), 1.5);
  // The decimal sign is a point whatever the locale, so "1,5" gives the default.
  EXPECT_EQ(ini.ReadFloat("Other", "Comma", -1), -1);
  // A number other than zero counts as true, here 31.
  EXPECT_TRUE(ini.ReadBool("Other", "Number", false));
  EXPECT_TRUE(ini.ReadBool("Other", "Missing", true));

  const TIniReader& reader = ini;  // the runtime's float reader works through the interface
  EXPECT_EQ(ReadIniFloat(reader, "Other", "Float", InvariantFormatSettings, 0), 1.5);
}

TEST_F(IniFileTest, RewriteKeepsCommentsOrderAndLineEnds) {
  const std::string path = Write(
      "; settings\r\n"
      "[A]\r\n"
      "One=1\r\n"
      "; about two\r\n"
      "Two=2\r\n"
      "\r\n"
      "; before B\r\n"
      "[B]\r\n"
      "Gone=x\r\n"
      "[a]\r\n"
      "Dup=y\r\n");
  TIniFile ini(path);
  // Found without regard to case; only the value changes, and the line keeps its place and its
  // spelling "Two".
  ini.WriteString("a", "TWO", "zwei");
  // A new name goes behind the last entry of the first copy of the section, before the blank line,
  // so the blank line and comment ahead of [B] stay where they were.
  ini.WriteInteger("A", "Three", 3);
  // Reading trims outer blanks and removes one pair of quotes. The writer therefore adds a pair
  // around a value that begins or ends with a blank, and around one that is itself quoted, so that
  // both come back unchanged.
  ini.WriteString("New", "Padded", " p ");
  ini.WriteString("New", "Quoted", "\"q\"");
  // Removing the only entry leaves the header, so the section still exists, only empty.
  ini.DeleteKey("B", "gone");
  ini.UpdateFile();
  EXPECT_EQ(ReadTestFile(path),
            "; settings\r\n"
            "[A]\r\n"
            "One=1\r\n"
            "; about two\r\n"
            "Two=zwei\r\n"
            "Three=3\r\n"
            "\r\n"
            "; before B\r\n"
            "[B]\r\n"
            "[a]\r\n"
            "Dup=y\r\n"
            "\r\n"
            "[New]\r\n"
            "Padded=\" p \"\r\n"
            "Quoted=\"\"q\"\"\r\n");

  TIniFile again(path);
  EXPECT_EQ(again.ReadString("New", "Padded", ""), " p ");
  EXPECT_EQ(again.ReadString("New", "Quoted", ""), "\"q\"");
  EXPECT_TRUE(again.SectionExists("B"));
  again.EraseSection("A");  // every copy
  EXPECT_FALSE(again.SectionExists("a"));
  EXPECT_EQ(again.ReadSections(), (std::vector<std::string>{"B", "New"}));
  again.UpdateFile();
  // Searching backwards from position 0 is a test for a prefix. Everything from a header to the
  // next one belongs to its section, so "; before B" and the blank line ahead of [New] went with
  // the two copies of A, while the comment above the first header stays.
  EXPECT_EQ(ReadTestFile(path).rfind("; settings\r\n[B]\r\n[New]\r\n", 0), 0u) << ReadTestFile(path);
}

TEST_F(IniFileTest, EncodingsAreDetectedAndKept) {
  struct Case {
    const char* label;
    std::string bytes;     // "[S]", "K=" and "é"
    // Only the start is compared, so the line end after the new entry is left open.
    std::string rewrittenStart;
  };
  // The text contains zero bytes, so its length must be given: 2 for the mark plus 8 characters of
  // 2 bytes make 18. The rewritten form adds three characters, 6 bytes, and comes to 24.
  const std::string utf16le("\xFF\xFE[\0S\0]\0\n\0K\0=\0\xE9\0\n\0", 18);
  const std::string utf16be("\xFE\xFF\0[\0S\0]\0\n\0K\0=\0\xE9\0\n", 18);
  // The added letter is U+03A9: CE A9 in UTF-8, A9 03 or 03 A9 in UTF-16. Windows-1252 has no byte
  // for it, so that file alone changes its encoding, and its old E9 becomes C3 A9.
  for (const Case& c : {Case{"UTF-8 with mark", "\xEF\xBB\xBF[S]\nK=\xC3\xA9\n", "\xEF\xBB\xBF[S]\nK=\xC3\xA9\nL=\xCE\xA9"},
                        Case{"UTF-8", "[S]\nK=\xC3\xA9\n", "[S]\nK=\xC3\xA9\nL=\xCE\xA9"},
                        Case{"Windows-1252", "[S]\nK=\xE9\n", "[S]\nK=\xC3\xA9\nL=\xCE\xA9"},
                        Case{"UTF-16LE", utf16le, std::string("\xFF\xFE[\0S\0]\0\n\0K\0=\0\xE9\0\n\0L\0=\0\xA9\x03", 24)},
                        Case{"UTF-16BE", utf16be, std::string("\xFE\xFF\0[\0S\0]\0\n\0K\0=\0\xE9\0\n\0L\0=\x03\xA9", 24)}}) {
    const std::string path = Write(c.bytes);
    TIniFile ini(path);
    // The reader answers in UTF-8 whatever the file's encoding is.
    EXPECT_EQ(ini.ReadString("S", "K", ""), "\xC3\xA9") << c.label;
    ini.WriteString("S", "L", "\xCE\xA9");  // outside Windows-1252
    ini.UpdateFile();
    EXPECT_EQ(ReadTestFile(path).substr(0, c.rewrittenStart.size()), c.rewrittenStart) << c.label;
    EXPECT_EQ(TIniFile(path).ReadString("S", "L", ""), "\xCE\xA9") << c.label;
  }

  // A Windows-1252 file that stays inside its code page stays Windows-1252.
  const std::string ansi = Write("[S]\nK=\xE9\n");
  TIniFile ini(ansi);
  // U+00FC is C3 BC in UTF-8 but has the single byte FC in Windows-1252, so no change of encoding
  // is needed.
  ini.WriteString("S", "M", "\xC3\xBC");
  ini.UpdateFile();
  EXPECT_EQ(ReadTestFile(ansi), "[S]\nK=\xE9\nM=\xFC\n");

  // A new file is UTF-8 with LF line ends.
  TIniFile fresh(FFolder / "sub/new.ini");
  // A file that does not exist opens as an empty one; reads give their defaults.
  EXPECT_FALSE(fresh.ValueExists("S", "K"));
  EXPECT_EQ(fresh.ReadInteger("S", "K", 5), 5);
  // The folder has to exist by the time UpdateFile runs, not when the object is made.
  std::filesystem::create_directories(FFolder / "sub");
  fresh.WriteString("S", "K", "\xC3\xA9");
  fresh.UpdateFile();
  EXPECT_EQ(ReadTestFile(FFolder / "sub/new.ini"), "[S]\nK=\xC3\xA9\n");
}

// Every value of every section as the reader answers it.
std::map<std::pair<std::string, std::string>, std::string> AllValues(const TIniFile& ini) {
  // Keys use the spelling the reader lists. A listed name that could not be read would show up as
  // "<missing>" in a comparison.
  std::map<std::pair<std::string, std::string>, std::string> values;
  for (const std::string& section : ini.ReadSections())
    for (const std::string& name : ini.ReadSection(section))
      values[{section, name}] = ini.ReadString(section, name, "<missing>");
  return values;
}

TEST_F(IniFileTest, CarriageReturnsThatNoLineFeedFollowsAreKept) {
  struct Case {
    std::string bytes;
    const char* value;  // of [S] A
  } cases[] = {
      {"[S]\nA=x\r\r", "x\r\r"},  // the end of the file without a line break
      {"[S]\nA=x\r", "x\r"},
      {"[S]\nA=x\r\r\n", "x\r"},  // one CR belongs to the line end
      {"[S]\r\nA=x\r\r\n", "x\r"},
      {"[S]\nA=x\ry\n", "x\ry"},
  };
  for (const Case& c : cases) {
    const std::string path = Write(c.bytes);
    EXPECT_EQ(TIniFile(path).ReadString("S", "A", "-"), c.value) << testing::PrintToString(c.bytes);
    TIniFile ini(path);
    // Adding an entry makes the rewrite put a line end after A where the file had none. A bare LF
    // behind "x\r" would swallow the CR into that line end and A would read back as "x", which the
    // second reading would catch.
    ini.WriteString("S", "B", "y");
    ini.UpdateFile();
    TIniFile again(path);
    EXPECT_EQ(again.ReadString("S", "A", "-"), c.value) << testing::PrintToString(ReadTestFile(path));
    EXPECT_EQ(again.ReadString("S", "B", "-"), "y");
  }
}

// Generated files: whatever the reader makes of a file's values survives a rewrite with one more
// value, and every value written reads back as it was written.
TEST_F(IniFileTest, GeneratedValuesSurviveWriteAndReadBack) {
  // The fixed seed repeats the same files on every run of a build, so a failing round can be
  // reproduced.
  std::mt19937 random(20261217);
  // The list must not be empty: the upper bound is its size minus one.
  const auto pick = [&](std::initializer_list<std::string> pieces) {
    return pieces.begin()[std::uniform_int_distribution<size_t>(0, pieces.size() - 1)(random)];
  };
  // Joins from zero up to the given number of pieces. The limit counts pieces, not bytes, as an
  // accent may take two.
  const auto text = [&](std::initializer_list<std::string> pieces, int most) {
    std::string t;
    for (int n = std::uniform_int_distribution<int>(0, most)(random); n > 0; --n) t += pick(pieces);
    return t;
  };
  for (int round = 0; round < 300; ++round) {
    // A file is Windows-1252 or UTF-8 as a whole (a mix is a matter of guessing the encoding).
    const std::string accent = random() % 2 ? "\xE9" : "\xC3\xA9";
    std::string bytes;
    for (int lines = std::uniform_int_distribution<int>(0, 8)(random); lines > 0; --lines) {
      // Listing "entry" three times out of five makes about 60 percent of the lines entries.
      const std::string kind = pick({"section", "entry", "entry", "entry", "other"});
      if (kind == "section")
        bytes += "[" + text({"S", "t", " ", "\r", accent}, 3) + "]" + text({" ", "\r", "x"}, 2);
      else if (kind == "entry")
        bytes += text({" ", "\t"}, 1) + pick({"A", "b", "C d", accent}) + text({" ", "\r"}, 1) + "=" +
                 text({"v", " ", "\t", "\"", "'", "\r", "=", ";", "[", accent}, 6);
      else
        bytes += text({";", " ", "\r", "x", "["}, 3);
      // Lines before the last always get a line end; the last one gets it about half the time, so
      // files without a final line break are covered too.
      bytes += lines > 1 || random() % 2 ? pick({"\n", "\r\n", "\r\r\n"}) : "";
    }
    const std::string section = pick({"S", "New", "t"}), name = pick({"A", "Z", "b"});
    // Values passed in are UTF-8 even for a Windows-1252 file, so the accent here does not depend
    // on the file's. Line breaks are left out, as the writer refuses them.
    const std::string value = text({"v", " ", "\t", "\"", "'", "=", ";", "[", "\xC3\xA9"}, 6);
    SCOPED_TRACE(testing::PrintToString(bytes) + " + [" + section + "] " + name + "=" + testing::PrintToString(value));

    const std::string path = Write(bytes);
    auto expected = AllValues(TIniFile(path));
    TIniFile ini(path);
    ini.WriteString(section, name, value);
    // Taken from memory before the file is written; the rereading below must then give the same
    // map from disk.
    const auto written = AllValues(ini);
    ini.UpdateFile();
    const auto reread = AllValues(TIniFile(path));
    EXPECT_EQ(reread, written);
    EXPECT_EQ(TIniFile(path).ReadString(section, name, "<missing>"), value);
    // The entry just written may differ from before, in whatever case it was spelled, and is
    // skipped. All others must keep their value and also their spelling, as the map lookup is
    // exact.
    for (const auto& [key, old] : expected)
      if (!(SameText(key.first, section) && SameText(key.second, name))) {
        const auto it = reread.find(key);
        EXPECT_TRUE(it != reread.end() && it->second == old) << key.first << "/" << key.second;
      }
  }
}

TEST_F(IniFileTest, BadInputIsRefused) {
  EXPECT_THROW(TIniFile(FFolder.Path()), EIniFileException) << "a folder is not a file";
  TIniFile ini(FFolder / "x.ini");
  struct Case {
    const char *section, *name, *value;
  };
  // Each of these would read back as something else: "a=b" would split at its first equals sign, "
  // a" would lose its blank, "[a" would look like a header and ";a" like a comment, "S]" would
  // close its header early, and a line feed would start a new line. The byte FF is not valid
  // UTF-8.
  for (const Case& c : {Case{"S", "a=b", "v"}, Case{"S", "", "v"}, Case{"S", " a", "v"}, Case{"S", "[a", "v"},
                        Case{"S", ";a", "v"}, Case{"S]", "a", "v"}, Case{"", "a", "v"}, Case{"S", "a", "line\nbreak"},
                        Case{"S", "a", "\xFF"}})
    EXPECT_THROW(ini.WriteString(c.section, c.name, c.value), EIniFileException) << c.section << "/" << c.name;
  // A refused write leaves nothing behind, not even the new section it named.
  EXPECT_TRUE(ini.ReadSections().empty());
  TIniFile missingFolder(FFolder / "no/such/folder.ini");
  // The missing folder goes unnoticed while the change is only in memory; UpdateFile is what
  // fails.
  missingFolder.WriteString("S", "a", "v");
  EXPECT_THROW(missingFolder.UpdateFile(), EIniFileException);
}

}  // namespace
