#include "base/RT_Text.h"
#include "platform/CodePages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int Sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

// ---- UTF-8 / UTF-16 / UTF-32 -----------------------------------------------------------------

TEST(Utf, RoundTripsThroughUtf16AndUtf32) {
  const std::vector<std::string> texts = {
      "", "abc", "\xC3\xA9t\xC3\xA9", "\xE2\x82\xAC 5", "\xF0\x9D\x84\x9E", "a\xF0\x9F\x98\x80" "b\xF4\x8F\xBF\xBF",
      std::string("nul\0inside", 10)};
  for (const std::string& text : texts) {
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text) << text;
    EXPECT_EQ(Utf32ToUtf8(Utf8ToUtf32(text)), text) << text;
  }
}

TEST(Utf, AstralCharactersBecomeSurrogatePairs) {
  EXPECT_EQ(Utf8ToUtf16("\xF0\x9D\x84\x9E"), (std::u16string{0xD834, 0xDD1E}));  // U+1D11E
  EXPECT_EQ(Utf8ToUtf16("\xF4\x8F\xBF\xBF"), (std::u16string{0xDBFF, 0xDFFF}));  // U+10FFFF
  EXPECT_EQ(Utf16ToUtf8(std::u16string{0xD83D, 0xDE00}), "\xF0\x9F\x98\x80");     // U+1F600
  EXPECT_EQ(Utf8ToUtf32("a\xF0\x9F\x98\x80"), U"a\U0001F600");
}

TEST(Utf, IllFormedUtf8BecomesReplacementCharacters) {
  struct Case {
    std::string input;
    std::u32string expected;
  };
  const std::vector<Case> cases = {
      {"\xFF", U"\uFFFD"},
      {"a\xE2\x82", U"a\uFFFD"},                   // truncated at the end: one replacement
      {"\xE2\x82x", U"\uFFFDx"},                   // the byte that breaks the sequence is kept
      {"\xC0\xAF", U"\uFFFD\uFFFD"},               // overlong form
      {"\xE0\x80\x80", U"\uFFFD\uFFFD\uFFFD"},     // overlong three-byte form
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},     // encoded surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xF0\x9F\x98", U"\uFFFD"},
      {"\x80\x80", U"\uFFFD\uFFFD"},               // stray continuation bytes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToUtf32(c.input), c.expected) << c.input;
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(c.input)), Utf32ToUtf8(c.expected)) << c.input;
    EXPECT_FALSE(IsValidUtf8(c.input)) << c.input;
    EXPECT_EQ(Utf8Length(c.input), c.expected.size()) << c.input;
  }
}

TEST(Utf, UnpairedSurrogatesAndInvalidCodePointsBecomeReplacementCharacters) {
  EXPECT_EQ(Utf16ToUtf8(std::u16string{0xD800, u'x'}), "\xEF\xBF\xBDx");
  EXPECT_EQ(Utf16ToUtf8(std::u16string{0xDC00}), "\xEF\xBF\xBD");
  EXPECT_EQ(Utf16ToUtf8(std::u16string{0xDC00, 0xD800}), "\xEF\xBF\xBD\xEF\xBF\xBD");  // reversed pair
  EXPECT_EQ(Utf16ToUtf8(std::u16string{u'a', 0xD800}), "a\xEF\xBF\xBD");             // high surrogate at the end
  EXPECT_EQ(Utf32ToUtf8(std::u32string{0x110000, 0xD800, 0x41}), "\xEF\xBF\xBD\xEF\xBF\xBD" "A");
}

// The little-endian byte form decodes exactly as the wide form, surrogate rules included.
TEST(Utf, LittleEndianBytesDecodeAsTheWideForm) {
  const std::vector<std::u16string> cases = {
      u"", u"plain ASCII", std::u16string(3, u'\0'), u"caf\u00E9 \u20AC", {0xD83D, 0xDE00, u'!'},
      {0xD800, u'x'}, {0xDC00}, {0xDC00, 0xD800}, {u'a', 0xD800}, {0xD800, 0xD800, 0xDC00}, {0x7F, 0x80, 0x7FF, 0x800},
      {u'A', 0x0141, u'b'},  // a unit whose low byte alone would pass for ASCII
  };
  for (const std::u16string& text : cases) {
    std::vector<unsigned char> bytes;
    for (const char16_t c : text) {
      bytes.push_back(static_cast<unsigned char>(c & 0xFF));
      bytes.push_back(static_cast<unsigned char>(c >> 8));
    }
    EXPECT_EQ(Utf16LeToUtf8(bytes.data(), text.size()), Utf16ToUtf8(text)) << Utf16ToUtf8(text);
    // Into a text that held something else, longer or shorter.
    for (std::string into : {std::string("a previous text long enough for the heap"), std::string("x")}) {
      Utf16LeToUtf8(bytes.data(), text.size(), into);
      EXPECT_EQ(into, Utf16ToUtf8(text)) << Utf16ToUtf8(text);
    }
  }
}

// ASCII texts are narrowed several units at a time: one unit that is not ASCII, at every place of
// texts long enough for two wide steps and a narrow one, is found wherever it stands.
TEST(Utf, LittleEndianBytesDecodeWithOneOtherUnitAnywhere) {
  for (const char16_t other : {char16_t{0x80}, char16_t{0xE9}, char16_t{0x0141}, char16_t{0x7F00}, char16_t{0xD800}}) {
    for (std::size_t length = 1; length <= 21; ++length) {
      for (std::size_t at = 0; at <= length; ++at) {
        std::u16string text;
        for (std::size_t i = 0; i < length; ++i) text += static_cast<char16_t>(u'a' + i);
        if (at < length) text[at] = other;
        std::vector<unsigned char> bytes;
        for (const char16_t c : text) {
          bytes.push_back(static_cast<unsigned char>(c & 0xFF));
          bytes.push_back(static_cast<unsigned char>(c >> 8));
        }
        EXPECT_EQ(Utf16LeToUtf8(bytes.data(), text.size()), Utf16ToUtf8(text)) << length << " " << at << " " << static_cast<int>(other);
      }
    }
  }
}

TEST(Utf, ValidityLengthAndSubstrings) {
  EXPECT_TRUE(IsValidUtf8(""));
  EXPECT_TRUE(IsValidUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E"));
  EXPECT_TRUE(IsValidUtf8("\xEF\xBF\xBD"));  // U+FFFD itself is a character
  EXPECT_TRUE(IsValidUtf8("\xED\x9F\xBF"));  // U+D7FF, just below the surrogates

  const std::string text = "a\xE2\x82\xAC\xF0\x9D\x84\x9E" "b";  // a € 𝄞 b
  EXPECT_EQ(Utf8Length(text), 4u);
  EXPECT_EQ(Utf8Substr(text, 1, 2), "\xE2\x82\xAC\xF0\x9D\x84\x9E");
  EXPECT_EQ(Utf8Substr(text, 2), "\xF0\x9D\x84\x9E" "b");
  EXPECT_EQ(Utf8Substr(text, 3, 10), "b");
  EXPECT_EQ(Utf8Substr(text, 4), "");
  EXPECT_EQ(Utf8Substr(text, 99, 1), "");
  EXPECT_EQ(Utf8Substr(text, 0, 0), "");
  EXPECT_EQ(Utf8Substr("x\xFFy", 1, 1), "\xFF");  // ill-formed bytes are copied, not replaced
}

// a é € 𝄞 z: characters of 1, 2, 3 and 4 bytes at 0, 1, 3, 6 and 10; 11 bytes in all.
const std::string kMixedWidths = "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E" "z";

TEST(Utf, BoundariesMoveOffEveryContinuationByte) {
  struct Case {
    std::size_t pos, before, after;
  };
  const std::vector<Case> cases = {
      {0, 0, 0},   {1, 1, 1},   {2, 1, 3},    {3, 3, 3},    {4, 3, 6},   {5, 3, 6},   {6, 6, 6},
      {7, 6, 10},  {8, 6, 10},  {9, 6, 10},   {10, 10, 10}, {11, 11, 11}, {50, 11, 11},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8BoundaryBefore(kMixedWidths, c.pos), c.before) << c.pos;
    EXPECT_EQ(Utf8BoundaryAfter(kMixedWidths, c.pos), c.after) << c.pos;
  }
  EXPECT_TRUE(IsUtf8Continuation('\x80'));
  EXPECT_TRUE(IsUtf8Continuation('\xBF'));
  EXPECT_FALSE(IsUtf8Continuation('\xC3'));
  EXPECT_FALSE(IsUtf8Continuation('a'));
  // Stray continuation bytes at the start stop at 0, not before it.
  EXPECT_EQ(Utf8BoundaryBefore("\x82\x82x", 1), 0u);
}

TEST(Utf, CopyToBufferCutsAtACharacterBoundary) {
  struct Case {
    std::size_t size, copied;
  };
  // Buffers that cut the 2-, 3- and 4-byte characters at each of their inner bytes.
  const std::vector<Case> cases = {
      {1, 0}, {2, 1}, {3, 1}, {4, 3}, {5, 3}, {6, 3}, {7, 6}, {8, 6}, {9, 6}, {10, 6}, {11, 10}, {12, 11}, {64, 11},
  };
  for (const Case& c : cases) {
    std::string buffer(c.size, '#');
    EXPECT_EQ(CopyUtf8ToBuffer(kMixedWidths, buffer.data(), c.size), c.copied) << c.size;
    EXPECT_EQ(std::string(buffer.c_str()), kMixedWidths.substr(0, c.copied)) << c.size;
  }
  char untouched = '#';
  EXPECT_EQ(CopyUtf8ToBuffer(kMixedWidths, &untouched, 0), 0u);
  EXPECT_EQ(untouched, '#');
  EXPECT_EQ(CopyUtf8ToBuffer(kMixedWidths, nullptr, 8), 0u);
}

// ---- Windows-1252 ----------------------------------------------------------------------------

TEST(Ansi, ConvertsWindows1252BothWays) {
  struct Case {
    std::string ansi;
    std::string utf8;
  };
  const std::vector<Case> cases = {
      {"plain", "plain"},
      {"\x80", "\xE2\x82\xAC"},            // €
      {"\xC4rger", "\xC3\x84rger"},        // Ärger
      {"\x93q\x94", "\xE2\x80\x9Cq\xE2\x80\x9D"},
      {"\x9F", "\xC5\xB8"},                // Ÿ
      {"\xFF", "\xC3\xBF"},                // ÿ
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnsiToUtf8(c.ansi), c.utf8) << c.ansi;
    EXPECT_EQ(Utf8ToAnsi(c.utf8), c.ansi) << c.ansi;
  }
}

TEST(Ansi, EveryByteSurvivesARoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) {
    all += static_cast<char>(b);
  }
  const std::string utf8 = AnsiToUtf8(all);
  EXPECT_TRUE(IsValidUtf8(utf8));
  EXPECT_EQ(Utf8ToAnsi(utf8), all);
}

TEST(Ansi, UnmappableCharactersBecomeQuestionMarks) {
  EXPECT_EQ(Utf8ToAnsi("\xCE\xA9"), "?");                    // Ω
  EXPECT_EQ(Utf8ToAnsi("a\xF0\x9F\x98\x80z"), "a?z");        // one "?" per character, astral too
  EXPECT_EQ(Utf8ToAnsi("\xE2\x82\xAC\xE4\xB8\xAD\xC3\xA9"), "\x80?\xE9");  // € 中 é
  EXPECT_EQ(Utf8ToAnsi("x\xFFy"), "x?y");                    // ill-formed input
  EXPECT_EQ(Utf8ToAnsi("a\xE2\x82"), "a?");                  // truncated at the end
}

// ---- Case ------------------------------------------------------------------------------------

TEST(Case, UnicodeUpperAndLowerCase) {
  struct Case {
    std::string input;
    std::string upper;
    std::string lower;
  };
  const std::vector<Case> cases = {
      {"", "", ""},
      {"Mixed 123_z", "MIXED 123_Z", "mixed 123_z"},
      {"\xC3\xA9" "cole", "\xC3\x89" "COLE", "\xC3\xA9" "cole"},                    // école
      {"stra\xC3\x9F" "e", "STRASSE", "stra\xC3\x9F" "e"},                          // straße
      {"\xCE\xA9\xCF\x89", "\xCE\xA9\xCE\xA9", "\xCF\x89\xCF\x89"},                 // Ωω
      {"i\xC4\xB0", "I\xC4\xB0", "ii\xCC\x87"},                                     // i İ: root rules, no locale
      {"a\xFF" "b", "A\xFF" "B", "a\xFF" "b"},                                      // ill-formed byte kept
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UpperCase(c.input), c.upper) << c.input;
    EXPECT_EQ(LowerCase(c.input), c.lower) << c.input;
  }
}

TEST(Case, SameTextFoldsUnicodeAndAsciiSameTextOnlyAscii) {
  struct Case {
    std::string a;
    std::string b;
    bool same;
    bool asciiSame;
  };
  const std::vector<Case> cases = {
      {"Abc", "aBC", true, true},
      {"\xC3\x89", "\xC3\xA9", true, false},                          // É é
      {"\xC3\x89" "COLE", "\xC3\xA9" "cole", true, false},
      {"STRASSE", "stra\xC3\x9F" "e", true, false},                   // full folding
      {"abc", "abd", false, false},
      {"abc", "ab", false, false},
      {"", "", true, true},
      {"[", "{", false, false},                                      // not letters: no folding
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SameText(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(AsciiSameText(c.a, c.b), c.asciiSame) << c.a << " / " << c.b;
  }
}

TEST(Case, FoldCaseIsTheKeyOfSameText) {
  // Every pair of texts is SameText exactly when the foldings are equal, also where only one side
  // is ASCII or a non-ASCII letter folds to an ASCII one.
  const std::vector<std::string> texts = {
      "",        "abc",          "ABC",      "aBc",     "abd",      "stra\xC3\x9F" "e", "STRASSE",
      "strasse", "\xC3\x89",     "\xC3\xA9", "\xE2\x84\xAA" "elvin",               "kelvin",
      "KELVIN",  "\xC5\xBF" "et", "set",      "\xFF",    "\xFE",     "a\xEF\xBF\xBD",      "A\xFF",
      "[",       "{",            "/Srv/One.rcs", "/srv/ONE.RCS", "/srv/one.rc"};
  for (const std::string& a : texts) {
    for (const std::string& b : texts) {
      EXPECT_EQ(SameText(a, b), FoldCase(a) == FoldCase(b)) << a << " / " << b;
    }
  }
  EXPECT_EQ(FoldCase("/Srv/One.RCS"), "/srv/one.rcs");
}

TEST(Case, CompareTextOrder) {
  struct Case {
    std::string a;
    std::string b;
    int text;   // CompareText: letters as lower case
    int ascii;  // AsciiCompareText: letters as upper case
    int str;    // CompareStr: bytes
  };
  const std::vector<Case> cases = {
      {"a", "B", -1, -1, 1},
      {"B", "a", 1, 1, -1},
      {"abc", "ABC", 0, 0, 1},
      {"ab", "abc", -1, -1, -1},
      {"_", "a", -1, 1, -1},  // "_" lies between the upper- and lower-case letters
      {"\xC3\x84", "b", 1, 1, 1},                 // Ä after b
      {"\xC3\xA9", "\xC3\x89", 0, 1, 1},          // é É
      {"z", "\xC3\xA9", -1, -1, -1},              // code-point order
      // Longer texts: the same first bytes, then a difference of case or of letters, or an end.
      {"Server_Menu_Item1", "Server_Menu_Item2", -1, -1, -1},
      {"Server_Menu_item1", "Server_Menu_ITEM1", 0, 0, 1},
      {"SERVER_menu_x", "server_MENU_x", 0, 0, -1},
      {"Server_Menu_", "Server_Menu_Item", -1, -1, -1},
      {"Server_Menu_Item_", "Server_Menu_Itema", -1, 1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sign(CompareText(c.a, c.b)), c.text) << c.a << " / " << c.b;
    EXPECT_EQ(Sign(AsciiCompareText(c.a, c.b)), c.ascii) << c.a << " / " << c.b;
    EXPECT_EQ(Sign(CompareStr(c.a, c.b)), c.str) << c.a << " / " << c.b;
  }
}

TEST(Case, CompareTextOrdersAsciiTheSameWithOrWithoutOtherCharacters) {
  // The all-ASCII shortcut must agree with the Unicode comparison: the same suffix after two
  // texts of equal length keeps their order.
  const std::vector<std::string> words = {"a", "A", "_", "[", "z", "Z", "`", "^", "0", "~", "ab", "aB", "a_"};
  for (const std::string& a : words) {
    for (const std::string& b : words) {
      if (a.size() != b.size()) {
        continue;
      }
      EXPECT_EQ(Sign(CompareText(a, b)), Sign(CompareText(a + "\xC3\xA9", b + "\xC3\xA9"))) << a << " / " << b;
    }
  }
}

TEST(Case, AsciiVariantsTouchOnlyTheBasicLetters) {
  EXPECT_EQ(AsciiUpperCase("abz\xC3\xA9[`{"), "ABZ\xC3\xA9[`{");
  EXPECT_EQ(AsciiLowerCase("ABZ\xC3\x89@[\\"), "abz\xC3\x89@[\\");
  EXPECT_EQ(AsciiToUpper('q'), 'Q');
  EXPECT_EQ(AsciiToUpper('{'), '{');
  EXPECT_EQ(AsciiToLower('Q'), 'q');
  EXPECT_EQ(AsciiToLower('@'), '@');
  EXPECT_EQ(AsciiToLower(static_cast<char>(0xC3)), static_cast<char>(0xC3));
}

}  // namespace
