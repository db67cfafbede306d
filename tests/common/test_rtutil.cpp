/*
 * Checks free functions for text edits, number parsing, word reading and colour arithmetic, mostly
 * through tables of inputs and wanted results. The word reader exists for streams and for a string
 * with a position, and one test drives both over the same texts to keep them in step. Its line
 * counter is shared by the whole process, so tests reset it before they count. System colours are
 * shared as well, and the colour fixture restores them after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include "base/RT_Exceptions.h"
#include "base/RT_IniReader.h"
#include "common/Rt_Util.h"

namespace {

// ---- Text edits ---------------------------------------------------------------------------------

TEST(RtUtilText, EndEdits) {
  // The results are computed while the table is built, so one loop can compare different
  // functions.
  struct Case {
    std::string got, want;
  };
  // Empty text is treated differently by each helper: IncludeTrailingChar adds its character,
  // while IncludeLeadingChar and IncludeTrailingBackslash leave it empty. The excluding and
  // stripping helpers remove one character at most, so "abc;;" keeps a semicolon. A forward slash
  // does not count as a trailing backslash, which is why "a/" still gains one.
  const Case cases[] = {
      {IncludeTrailingChar("abc", U';'), "abc;"},
      {IncludeTrailingChar("abc;", U';'), "abc;"},
      {IncludeTrailingChar("", U';'), ";"},
      {IncludeTrailingChar("a\u20AC", U'\u20AC'), "a\u20AC"},
      {IncludeTrailingChar("a\u20AC", U'\u00AC'), "a\u20AC\u00AC"},  // same last byte, other character
      {ExcludeTrailingChar("abc;", U';'), "abc"},
      {ExcludeTrailingChar("abc;;", U';'), "abc;"},
      {ExcludeTrailingChar("abc", U';'), "abc"},
      {ExcludeTrailingChar("", U';'), ""},
      {IncludeLeadingChar("abc", U'/'), "/abc"},
      {IncludeLeadingChar("/abc", U'/'), "/abc"},
      {IncludeLeadingChar("", U'/'), ""},
      {StripLeadingSlash("\\a\\b"), "a\\b"},
      {StripLeadingSlash("/a"), "a"},
      {StripLeadingSlash("//a"), "/a"},
      {StripLeadingSlash("a/"), "a/"},
      {StripLeadingSlash(""), ""},
      {IncludeTrailingBackslash("Software\\Korvan"), "Software\\Korvan\\"},
      {IncludeTrailingBackslash("Temp:\\A\\"), "Temp:\\A\\"},
      {IncludeTrailingBackslash("a/"), "a/\\"},
      {IncludeTrailingBackslash(""), ""},
      {PadRight("ab", 4), "ab  "},
      {PadRight("abcd", 2), "abcd"},
      {PadRight("\u00E9", 3), "\u00E9  "},  // counted in characters, not bytes
      {PadRight("a", 3, U'.'), "a.."},
      {PadRight("", 2, U'\u00B7'), "\u00B7\u00B7"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(RtUtilText, AddQuotes) {
  // Text stays as it is only when it both starts and ends with a quote and those are two different
  // characters. A quote on one side does not count, so "a with a leading quote gets a full pair
  // around it, and existing quotes are not doubled.
  const std::pair<std::string, std::string> cases[] = {
      {"\"", "\"\"\""},  // one double quote is enclosed again
      {"", "\"\""},
      {"\"\"", "\"\""},
      {"\"a b\"", "\"a b\""},
      {"a b", "\"a b\""},
      {"\"a", "\"\"a\""},
      {"a\"", "\"a\"\""},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(AddQuotes(in), want) << in;
}

TEST(RtUtilText, SameTextTrimmed) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  // Trimming takes control characters as well as spaces, shown by the 0x01 and 0x1F around x, but
  // only at the ends: "a b" keeps its inner space and differs from "ab".
  const Case cases[] = {
      {"abc", "abc", true},
      {" Abc\t\r\n", "aBC", true},
      {"\x01x\x1F", "X", true},
      {"", " ", true},
      {"a b", "ab", false},
      {"\u00C9", "\u00E9", false},  // only the ASCII letters fold
      {"\u00C9 ", "\u00C9", true},
  };
  for (const Case& c : cases) EXPECT_EQ(SameTextTrimmed(c.a, c.b), c.same) << c.a << " / " << c.b;
}

// ---- Numbers ------------------------------------------------------------------------------------

TEST(RtUtilNumbers, HexToIntDef) {
  struct Case {
    const char* text;
    int32_t def, want;
  };
  // Empty text and a bare "0x" give 0, not the default. Any character that is not a hex digit
  // gives the default, including blanks, signs, "$" and a second "0x". Long input keeps its low 32
  // bits: "100000000" becomes 0, "123456789" drops its leading 1, and "ffffffff" reads as -1.
  const Case cases[] = {
      {"0x1F", -1, 31},     {"0X1f", -1, 31},   {"1F", -1, 31},         {"1G", -1, -1},
      {"", 7, 0},           {"0x", 7, 0},       {"ffffffff", 0, -1},    {"100000000", 5, 0},
      {"123456789", 0, 0x23456789},             {" 1", 7, 7},           {"1 ", 7, 7},
      {"$1F", 7, 7},        {"-1", 7, 7},       {"0x0x1", 7, 7},
  };
  for (const Case& c : cases) EXPECT_EQ(HexToIntDef(c.text, c.def), c.want) << c.text;
}

TEST(RtUtilNumbers, TryParseIntegerReadsEmptyAsZero) {
  // A value that no successful case produces, so an untouched output can be recognised.
  int32_t v = 9;
  EXPECT_TRUE(TryParseInteger("", v));
  EXPECT_EQ(v, 0);
  // A leading blank, a sign and the "$" hex prefix combine: -(16 + 15) = -31.
  EXPECT_TRUE(TryParseInteger(" -$1F", v));
  EXPECT_EQ(v, -31);
  v = 9;
  EXPECT_FALSE(TryParseInteger("12abc", v));
  // A single blank fails although empty text succeeds, so only truly empty text is read as zero.
  EXPECT_FALSE(TryParseInteger(" ", v));
  // One above the largest 32-bit value: it is refused instead of wrapping, and the output keeps
  // its 9.
  EXPECT_FALSE(TryParseInteger("2147483648", v));
  EXPECT_EQ(v, 9);

  int64_t w = 9;
  EXPECT_TRUE(TryParseInt64("", w));
  EXPECT_EQ(w, 0);
  // Too large for 32 bits, so this passes only if the parsing itself works in 64.
  EXPECT_TRUE(TryParseInt64("9999999999", w));
  EXPECT_EQ(w, 9999999999);
  w = 9;
  EXPECT_FALSE(TryParseInt64("1.5", w));
  EXPECT_EQ(w, 9);

  // The smallest value has no positive counterpart in 32 bits, so a conversion that negates first
  // would overflow.
  EXPECT_EQ(IntegerToText(std::numeric_limits<int32_t>::min()), "-2147483648");
}

TEST(RtUtilNumbers, VersionTextToInt64) {
  // Fields that are absent or empty count as zero.
  EXPECT_EQ(VersionTextToInt64("1.2"), VersionTextToInt64("1.2.0.0"));
  // The weights are 2^48 - 1, 2^32 - 1 and 2^16 - 1, not powers of two. Anything that stores or
  // compares these numbers depends on exactly these factors.
  EXPECT_EQ(VersionTextToInt64("1.2.3.4"),
            int64_t{1} * 0xFFFFFFFFFFFF + int64_t{2} * 0xFFFFFFFF + int64_t{3} * 0xFFFF + 4);
  EXPECT_EQ(VersionTextToInt64("1..3"), VersionTextToInt64("1.0.3"));
  EXPECT_EQ(VersionTextToInt64("1.2.3.4.5"), VersionTextToInt64("1.2.3.4"));  // fields after the fourth
  // Fields after the fourth add nothing to the number, but they must still be numeric or the whole
  // text is refused.
  EXPECT_EQ(VersionTextToInt64("1.2.3.4.x"), 0);
  // Refused text gives 0, which is below all the versions in the list that follows.
  for (const char* bad : {"1.2b", "", "-1", "1.2 ", "v1", "1,2"}) EXPECT_EQ(VersionTextToInt64(bad), 0) << bad;

  // Ascending versions give ascending numbers, whatever the lower parts (up to 65535).
  const char* ascending[] = {"0.0.0.1", "0.0.1",   "0.1",       "1",  "1.0.0.1", "1.0.65535.65535",
                             "1.1",     "1.65535", "1.65535.65535.65535", "2", "10.0.0.0", "21.4.1.30"};
  // Neighbours are compared. For example, 1.0.65535.65535 adds 65535 * 65536 = 4294901760 to
  // version 1, just under the 4294967295 that 1.1 adds.
  for (std::size_t i = 1; i < std::size(ascending); ++i)
    EXPECT_LT(VersionTextToInt64(ascending[i - 1]), VersionTextToInt64(ascending[i])) << ascending[i];

  // Huge fields wrap in 64 bits instead of failing.
  EXPECT_EQ(VersionTextToInt64("0.0.0.99999999999999999999"), int64_t{7766279631452241919});  // 10^20 - 1 mod 2^64
}

TEST(RtUtilNumbers, IsReservedDeviceName) {
  // COM and LPT need exactly one digit after them, 0 included for LPT, and letter case is ignored.
  // The second list shows that nothing is trimmed and that an extension makes the name an ordinary
  // one.
  for (const char* yes : {"com1", "LPT0", "clock$", "CON", "prn", "Aux", "nul", "COM9", "lpt5"})
    EXPECT_TRUE(IsReservedDeviceName(yes)) << yes;
  for (const char* no : {"COM10", "CONX", "COM", "LPTA", "", " CON", "CON.txt", "COMx", "NULL"})
    EXPECT_FALSE(IsReservedDeviceName(no)) << no;
  // The explicit length keeps the zero byte in the view. The name then has four characters and
  // must not be compared as if it ended at the zero.
  EXPECT_FALSE(IsReservedDeviceName(std::string_view("CON\0", 4)));
}

TEST(RtUtilNumbers, ChecksumPositionAndMinMax) {
  EXPECT_EQ(StringChecksum(""), 0u);
  // Each character is multiplied by its position, counted from 1: 97 + 2 * 98 = 293.
  EXPECT_EQ(StringChecksum("ab"), 1u * 'a' + 2u * 'b');
  EXPECT_EQ(StringChecksum("x\u00E9"), 1u * 'x' + 2u * 0xE9);  // code points, not bytes
  // The full sum is 311154445000, well beyond 32 bits. The wanted value is computed in 64 bits and
  // then cut, so it matches a sum that wraps along the way.
  EXPECT_EQ(StringChecksum(std::string(70000, '\x7F')),
            static_cast<uint32_t>(127ull * 70000 * 70001 / 2));  // kept to 32 bits

  // The text to find comes first. Positions count from 1, which leaves 0 free to mean not found;
  // an empty search text also gives 0.
  EXPECT_EQ(PosInWideString(u"b", u"abc"), 2u);
  EXPECT_EQ(PosInWideString(u"bc", u"abcbc"), 2u);
  EXPECT_EQ(PosInWideString(u"x", u"abc"), 0u);
  EXPECT_EQ(PosInWideString(u"", u"abc"), 0u);

  EXPECT_EQ(MaxInteger(-3, 2), 2);
  EXPECT_EQ(MinInteger(-3, 2), -3);
  EXPECT_EQ(MakeSize(3, 4), (TSize{3, 4}));
  EXPECT_EQ(GetRectWidth(Rect(10, 20, 15, 60)), 5);
  EXPECT_EQ(GetRectHeight(Rect(10, 20, 15, 60)), 40);
}

TEST(RtUtilNumbers, AllocWideCharBufferIsZeroFilled) {
  char16_t* out = nullptr;
  // The same block is returned and stored in the output argument. There is one allocation, so it
  // must be freed once, with delete[].
  char16_t* buffer = AllocWideCharBuffer(5, out);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer, out);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(buffer[i], u'\0');
  delete[] buffer;
}

// An in-memory reader, so the float test needs no file. Sections and names are matched exactly,
// including letter case.
class FakeIni : public TIniReader {
 public:
  std::map<std::pair<std::string, std::string>, std::string> Values;

  bool ValueExists(std::string_view section, std::string_view name) const override {
    return Values.count({std::string(section), std::string(name)}) != 0;
  }
  std::string ReadString(std::string_view section, std::string_view name,
                         std::string_view defaultValue) const override {
    auto it = Values.find({std::string(section), std::string(name)});
    // A name that is present with empty text returns that empty text, not the default, so
    // ReadIniFloat has to deal with it itself.
    return it == Values.end() ? std::string(defaultValue) : it->second;
  }
};

TEST(RtUtilNumbers, ReadIniFloat) {
  FakeIni ini;
  ini.Values = {{{"S", "Point"}, "1.5"}, {{"S", "Comma"}, "1,5"}, {{"S", "Empty"}, ""},
                {{"S", "Word"}, "abc"},  {{"S", "Exp"}, "-2.5E2"}, {{"S", "Both"}, "1.000,5"}};
  const TFormatSettings comma{','};
  struct Case {
    const char* name;
    // Held by reference, so the settings must outlive the table.
    const TFormatSettings& settings;
    double want;
  };
  // The decimal separator must be the one in the settings: "1,5" is refused with a point and "1.5"
  // with a comma. Thousands separators are not accepted, so "1.000,5" fails even with the comma.
  // Missing, empty and unreadable values all return the default of -1.
  const Case cases[] = {
      {"Point", InvariantFormatSettings, 1.5}, {"Comma", InvariantFormatSettings, -1},
      {"Comma", comma, 1.5},                   {"Point", comma, -1},
      {"Empty", InvariantFormatSettings, -1},  {"Missing", InvariantFormatSettings, -1},
      {"Word", InvariantFormatSettings, -1},   {"Exp", InvariantFormatSettings, -250},
      {"Both", comma, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadIniFloat(ini, "S", c.name, c.settings, -1), c.want) << c.name;
  // The name exists, but in another section, so the default of 7 comes back.
  EXPECT_EQ(ReadIniFloat(ini, "Other", "Point", InvariantFormatSettings, 7), 7);
}

// ---- Word reader --------------------------------------------------------------------------------

std::vector<std::string> AllTokens(const std::string& text) {
  // Peeking before each read is what makes empty text give no words. In "(x,  y)  " the bracket is
  // consumed with y, but blanks remain, so one more read happens and returns an empty word.
  std::istringstream in(text);
  std::vector<std::string> tokens;
  while (in.peek() != std::char_traits<char>::eof()) tokens.push_back(ReadTextToken(in));
  return tokens;
}

TEST(RtUtilTokens, ReadTextToken) {
  using V = std::vector<std::string>;
  // Blanks, tabs, line ends, commas, parentheses and zero bytes separate words, and a run of them
  // counts as one gap. Inside quotes they are ordinary text, as in 'a,(b)'.
  const std::pair<std::string, V> cases[] = {
      {"('a b',12)", V{"a b", "12"}},
      {"one two\tthree", V{"one", "two", "three"}},
      {"  (x,  y)  ", V{"x", "y", ""}},  // trailing delimiters give one last empty word
      {"'a,(b)' c", V{"a,(b)", "c"}},
      {"'',7", V{"", "7"}},
      {"''junk 7", V{"", "7"}},  // the rest of an empty quoted word is dropped
      {"'open", V{"open"}},      // the end of the text ends a quoted word
      {"word", V{"word"}},
      {"", V{}},
      {std::string("a\0b", 3), V{"a", "b"}},
      // A quote that ended the word before still counts as the character before the next one.
      {"a'b c'd", V{"a", "b c", "d"}},
      {"'x y''z w", V{"x y", "", "w"}},  // right after a quoted word, '' is an empty quoted word
      {"''x'y z'", V{"", "y z", ""}},    // the dropped rest of '' ends at a quote
      {"'BarA' Menu\r\n'Bar B' Toolbar", V{"BarA", "Menu", "Bar B", "Toolbar"}},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(AllTokens(text), want) << text;

  std::istringstream in("('a b',12)");
  EXPECT_EQ(ReadTextToken(in), "a b");
  EXPECT_EQ(ReadTextTokenAsInteger(in), 12);
  // Reading 12 has already consumed the bracket that ended it, so this read finds nothing and
  // returns an empty word at the end of the stream.
  EXPECT_EQ(ReadTextToken(in), "");
  EXPECT_TRUE(in.eof());
  std::istringstream words("abc $1F -4");
  // -1 stands both for a word that is not a number and for no word at all, so callers cannot tell
  // these from a real -1.
  EXPECT_EQ(ReadTextTokenAsInteger(words), -1);
  EXPECT_EQ(ReadTextTokenAsInteger(words), 31);
  EXPECT_EQ(ReadTextTokenAsInteger(words), -4);
  EXPECT_EQ(ReadTextTokenAsInteger(words), -1);  // nothing left
}

TEST(RtUtilTokens, LineCounterCountsEveryCR) {
  // CRs as delimiters, ending a word, inside a quoted word, and in the dropped rest of ''.
  const std::pair<std::string, int32_t> cases[] = {
      {"one\r\ntwo 'x\ry' ''z\r\n3\r", 4},
      {"\r\r\r", 3},
      {"'\r\r'", 2},
      {"a\nb\n", 0},
  };
  // In the first text the returns after "one", inside the quotes, after z and after 3 make 4. Line
  // feeds on their own are not counted, so the last row stays at 0.
  for (const auto& [text, crs] : cases) {
    ResetTextTokenLineCounter();
    AllTokens(text);
    EXPECT_EQ(GetTextTokenLineCounter(), crs) << text;
  }

  // Words read one at a time: the counter follows the reading.
  ResetTextTokenLineCounter();
  std::istringstream in("a\r\nb\r\nc");
  EXPECT_EQ(ReadTextToken(in), "a");
  // The return that ends "a" is consumed with it and counted at once; the line feed after it is
  // skipped by the next read.
  EXPECT_EQ(GetTextTokenLineCounter(), 1);
  EXPECT_EQ(ReadTextToken(in), "b");
  EXPECT_EQ(GetTextTokenLineCounter(), 2);
}

TEST(RtUtilTokens, TextReaderTakesWhatTheStreamReaderTakes) {
  // Each text read word by word both ways: the same words, the same rest, the same CRs counted.
  const std::string texts[] = {
      "('a b',12)", "one two\tthree", "  (x,  y)  ", "'a,(b)' c", "'',7", "''junk 7", "'open", "word", "",
      std::string("a\0b", 3), "a'b c'd", "'x y''z w", "''x'y z'", "'BarA' Menu\r\n'Bar B' Toolbar",
      "one\r\ntwo 'x\ry' ''z\r\n3\r", "\r\r\r", "'\r\r'", "''\r\r x", "a\r", "'", "''", "'''", "x''y",
      "Server 'S1'\r\n     StartupMode 1\r\nEndServer\r\n", "-4 $1F abc 12x"};
  for (const std::string& text : texts) {
    std::istringstream in(text);
    size_t pos = 0;
    // Forty reads go past the end of every text in the list, so the two readers are also compared
    // when nothing is left.
    for (int word = 0; word < 40; ++word) {
      ResetTextTokenLineCounter();
      const std::string fromStream = ReadTextToken(in);
      const int32_t streamLines = GetTextTokenLineCounter();
      // Both readers add to the same counter, so it is reset between them to compare their counts
      // separately.
      ResetTextTokenLineCounter();
      EXPECT_EQ(ReadTextToken(text, pos), fromStream) << text << " word " << word;
      EXPECT_EQ(GetTextTokenLineCounter(), streamLines) << text << " word " << word;
      // Reaching the end may have set the stream's error flags, and tellg() returns -1 on a failed
      // stream. Clearing them gives the real position.
      in.clear();
      const std::streamoff taken = in.tellg();
      // This one stops the test, because once the positions differ the later words would no longer
      // be comparable.
      ASSERT_EQ(static_cast<std::streamoff>(pos), taken) << text << " word " << word;
    }
  }
  size_t pos = 0;
  const std::string numbers = "abc $1F -4";
  EXPECT_EQ(ReadTextTokenAsInteger(numbers, pos), -1);
  EXPECT_EQ(ReadTextTokenAsInteger(numbers, pos), 31);
  EXPECT_EQ(ReadTextTokenAsInteger(numbers, pos), -4);
  EXPECT_EQ(ReadTextTokenAsInteger(numbers, pos), -1);
  // Reading past the last word leaves the position at the end of the text, not beyond it.
  EXPECT_EQ(pos, numbers.size());
}

TEST(RtUtilTokens, LineCounterIsSharedAcrossThreads) {
  ResetTextTokenLineCounter();
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "w\r\n";
  std::vector<std::thread> threads;
  // Each thread reads through its own stream and shares only the constant text and the counter. A
  // plain, unsynchronised increment could lose counts here.
  for (int t = 0; t < 4; ++t) threads.emplace_back([&text] { AllTokens(text); });
  for (auto& t : threads) t.join();
  // Checked after the joins, when no thread can still be counting.
  EXPECT_EQ(GetTextTokenLineCounter(), 4 * 2000);
}

// ---- Colours ------------------------------------------------------------------------------------

class RtUtilColors : public ::testing::Test {
 protected:
  // The table outlives a test, so a replaced colour would otherwise leak into the next one.
  void TearDown() override { ResetSystemColors(); }
};

TEST_F(RtUtilColors, ColorToRGBResolvesSystemColors) {
  // A system colour is a marker bit combined with a table index; a plain colour passes through
  // unchanged.
  EXPECT_EQ(ColorToRGB(clSystemColor | COLOR_BTNFACE), RGBColor(240, 240, 240));
  EXPECT_EQ(ColorToRGB(RGBColor(1, 2, 3)), RGBColor(1, 2, 3));
  EXPECT_EQ(ColorToRGB(clSystemColor | 200), 0);  // index outside the table
  ASSERT_TRUE(SetSystemColor(COLOR_BTNFACE, RGBColor(10, 20, 30)));
  EXPECT_EQ(ColorToRGB(clSystemColor | COLOR_BTNFACE), RGBColor(10, 20, 30));
  // The count is the first index past the table, so it must be refused.
  EXPECT_FALSE(SetSystemColor(kSystemColorCount, 0));
  ResetSystemColors();
  EXPECT_EQ(ColorToRGB(clSystemColor | COLOR_BTNFACE), RGBColor(240, 240, 240));
}

TEST_F(RtUtilColors, ChannelArithmetic) {
  struct Case {
    TColor got, want;
  };
  // Channels are computed separately and held to 0..255: scaling 200 by 1.5 gives 300 and ends at
  // 255. A half rounds to the even number, so 200.5 becomes 200 while 1.5 becomes 2. A mix of 0
  // keeps the first colour, 1 gives the second, and 3 is treated as 1. System colours are resolved
  // before scaling: 240 * 0.95 = 228.
  const Case cases[] = {
      {LightenColor(RGBColor(250, 250, 250), 10), RGBColor(255, 255, 255)},
      {LightenColor(RGBColor(10, 244, 245), 10), RGBColor(20, 254, 255)},
      {LightenColor(RGBColor(0, 100, 255), 0), RGBColor(0, 100, 255)},
      {DarkenColor(RGBColor(5, 5, 5), 10), RGBColor(0, 0, 0)},
      {DarkenColor(RGBColor(10, 11, 200), 10), RGBColor(0, 1, 190)},
      // Amounts outside 0..255 never spill into the next channel.
      {LightenColor(RGBColor(5, 100, 250), -10), RGBColor(0, 90, 240)},
      {DarkenColor(RGBColor(5, 100, 250), -10), RGBColor(15, 110, 255)},
      {LightenColor(RGBColor(1, 2, 3), 1000), RGBColor(255, 255, 255)},
      // Halves go to the even neighbour.
      {MixColors(RGBColor(0, 100, 200), RGBColor(100, 0, 201), 0.5), RGBColor(50, 50, 200)},
      {MixColors(RGBColor(0, 0, 3), RGBColor(0, 0, 0), 0.5), RGBColor(0, 0, 2)},
      {MixColors(RGBColor(10, 20, 30), RGBColor(40, 50, 60), 0), RGBColor(10, 20, 30)},
      {MixColors(RGBColor(10, 20, 30), RGBColor(40, 50, 60), 1), RGBColor(40, 50, 60)},
      {MixColors(RGBColor(0, 0, 0), RGBColor(255, 255, 255), 3), RGBColor(255, 255, 255)},
      {ScaleColor(RGBColor(100, 200, 3), 1.5), RGBColor(150, 255, 4)},
      {ScaleColor(RGBColor(100, 200, 5), -1), RGBColor(0, 0, 0)},
      {ScaleColor(clSystemColor | COLOR_BTNFACE, 0.95), RGBColor(228, 228, 228)},
      {ScaleColor(RGBColor(1, 2, 3), 1e300), RGBColor(255, 255, 255)},
      {GetWarningTextColor(), RGBColor(255, 64, 64)},
      {GetPreviewTitleColor(), 0x9DB7C4},
      {GetPreviewTitleTextColor(), 0x515151},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
  // Infinite-looking factors such as 1e300 saturate, but NaN has no nearest channel value and must
  // raise.
  EXPECT_THROW(ScaleColor(RGBColor(1, 2, 3), std::nan("")), EConvertError);
}

// Two rows of two pixels, each row followed by four padding bytes.
struct Bitmap2x2 {
  // Each pixel is blue, green, red and a fourth byte that blending must keep. The nines are
  // padding, so a row takes 12 bytes although its pixels fill only 8.
  uint8_t Bytes[24] = {0, 100, 50, 77, 255, 255, 255, 1, 9, 9, 9, 9,  //
                       10, 20, 30, 40, 200, 0, 0, 2, 9, 9, 9, 9};
};

TEST_F(RtUtilColors, BlendBitmapWithColor) {
  Bitmap2x2 bmp;
  BlendBitmapWithColor({bmp.Bytes, 2, 2, 12}, RGBColor(255, 0, 0), 0.5);
  // In the first pixel green is 100 / 2 = 50 and red is (50 + 255) / 2 = 152.5, rounded to the
  // even 152. In the second, 255 / 2 = 127.5 rounds to 128. The fourth bytes and the padding stay
  // as they were.
  const uint8_t want[24] = {0, 50, 152, 77, 128, 128, 255, 1, 9, 9, 9, 9,  //
                            5, 10, 142, 40, 100, 0, 128, 2, 9, 9, 9, 9};
  for (int i = 0; i < 24; ++i) EXPECT_EQ(bmp.Bytes[i], want[i]) << "byte " << i;

  // Bottom-up: the view starts at the last row and steps back.
  Bitmap2x2 up;
  // The negative step walks from the second row to the first, and the same bytes must result.
  BlendBitmapWithColor({up.Bytes + 12, 2, 2, -12}, RGBColor(255, 0, 0), 0.5);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(up.Bytes[i], want[i]) << "byte " << i;

  Bitmap2x2 same;
  // An amount of 0 must reproduce the input exactly, whatever the colour is.
  BlendBitmapWithColor({same.Bytes, 2, 2, 12}, clSystemColor | COLOR_WINDOW, 0);
  EXPECT_EQ(std::memcmp(same.Bytes, Bitmap2x2{}.Bytes, 24), 0);
  // A null pointer is accepted here because the width is 0; with real dimensions it is refused, as
  // the next test shows.
  BlendBitmapWithColor({nullptr, 0, 5, 0}, 0, 0.5);  // nothing to do
}

TEST_F(RtUtilColors, BlendBitmapWithColorRejectsBadViews) {
  Bitmap2x2 bmp;
  // In order: a negative width, no pixels behind a 2 by 2 size, and two row steps too short for
  // two pixels, which need 8 bytes in either direction.
  const TPixelView32 bad[] = {{bmp.Bytes, -1, 2, 12}, {nullptr, 2, 2, 12}, {bmp.Bytes, 2, 2, 4}, {bmp.Bytes, 2, 2, -7}};
  for (const TPixelView32& v : bad) EXPECT_THROW(BlendBitmapWithColor(v, 0, 0.5), Exception);
  // The amount is checked before the first pixel is written, which the comparison below depends
  // on.
  EXPECT_THROW(BlendBitmapWithColor({bmp.Bytes, 2, 2, 12}, 0, std::nan("")), EConvertError);
  EXPECT_EQ(std::memcmp(bmp.Bytes, Bitmap2x2{}.Bytes, 24), 0);  // nothing half-written
}

}  // namespace
