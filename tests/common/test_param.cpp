/*
 * Checks parameter lists written as "Name=Value|Name=Value" and the free functions that read and
 * change such text in strings and fixed buffers. The list tests parse a text into a list, then
 * compare its pairs, its typed getters or the text it writes back. The string tests work on the
 * text itself; their lookups go through a cache of parsed text kept for each thread, and its parse
 * counter shows whether a lookup parsed again. Much of the checking is about failures: which
 * getters leave the caller's variable alone, which clear it, and that bounded writes never leave a
 * partial text.
 */
#include "common/Rt_Param.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/RT_Exceptions.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// A vector of pairs keeps the order and the repeated names, which a map would lose.
Pairs PairsOf(const TParameterList& list) {
  Pairs pairs;
  for (int i = 0; i < list.Count(); ++i) pairs.emplace_back(list.Items(i)->Name(), list.Items(i)->Value());
  return pairs;
}

std::string Written(const TParameterList& list) {
  std::string text;
  list.GetState_ToString(text);
  return text;
}

TParameterList Parsed(const std::string& text) {
  TParameterList list;
  list.SetState_FromString(text);
  return list;
}

TEST(ParameterList, ParsesPairsAndDropsMalformedSegments) {
  // Segments are cut at the bars and split at their first equals sign, so "B=x=y" gives the value
  // "x=y". Those without an equals sign or without a name are dropped, and blanks and control
  // characters around names and values are trimmed. The last text needs its explicit length of 8,
  // or the std::string itself would already end at the zero.
  const struct {
    std::string text;
    Pairs pairs;
  } cases[] = {
      {"A=1|B=x=y|C|=1||D= ", {{"A", "1"}, {"B", "x=y"}, {"D", ""}}},
      {"  A  =  1 \t|B=\r\n2\x01", {{"A", "1"}, {"B", "2"}}},
      {"A=1|A=2", {{"A", "1"}, {"A", "2"}}},
      {"=x|x", {}},
      {"|||", {}},
      {"", {}},
      {"A=", {{"A", ""}}},
      {"A=   ", {{"A", ""}}},
      {std::string("A=1\0|B=2", 8), {{"A", "1"}}},  // the text ends at its first zero
  };
  for (const auto& c : cases) EXPECT_EQ(PairsOf(Parsed(c.text)), c.pairs) << c.text;

  TParameterList list;
  list.SetState(nullptr);
  EXPECT_EQ(list.Count(), 0);
}

TEST(ParameterList, WritesPairsWithEmptyValueAsOneBlankAndReadsThemBack) {
  const TParameterList list = Parsed("A=1|B=x=y|C|=1||D= ");
  EXPECT_EQ(Written(list), "A=1|B=x=y|D= ");
  // Reading trims the blank after "D=" away again, so the empty value survives the round trip.
  EXPECT_EQ(PairsOf(Parsed(Written(list))), PairsOf(list));
  EXPECT_EQ(Written(TParameterList()), "");
}

TEST(ParameterList, WrittenPairsCannotBeSplitByTheirOwnText) {
  TParameterList list;
  // Written as it stands, this value would read back as a further parameter, Quit=True, and the
  // list would count 3. So a bar comes out as "[]" and an equals sign in a name as "{}", while one
  // in a value may stay, because reading splits at the first.
  list.SetState_AddParameter("File", "a|Quit=True");
  list.SetState_AddParameter("X=Y", "1");
  EXPECT_EQ(Written(list), "File=a[]Quit=True|X{}Y=1");
  EXPECT_EQ(Parsed(Written(list)).Count(), 2);
}

TEST(ParameterList, NamesFoldOnlyAsciiLetters) {
  const TParameterList list = Parsed("A=1|b=2|\xC3\x89t\xC3\xA9=3");  // "Été"
  std::string value;
  EXPECT_TRUE(list.GetState_ParameterAsString("B", value));
  EXPECT_EQ(value, "2");
  EXPECT_TRUE(list.GetState_ParameterAsString(" b ", value));
  EXPECT_EQ(value, "2");
  // Here the ASCII letter t alone differs, so the name is found. In the next lookup the bytes of
  // the first accented letter differ; it fails and clears the value.
  EXPECT_TRUE(list.GetState_ParameterAsString("\xC3\x89T\xC3\xA9", value));
  EXPECT_FALSE(list.GetState_ParameterAsString("\xC3\xA9t\xC3\xA9", value)) << "accented capital vs small";
  EXPECT_EQ(value, "");
  EXPECT_EQ(list.GetState_ParameterByName("C"), nullptr);
}

TEST(ParameterList, RepeatedNamesFindTheFirst) {
  TParameterList list = Parsed("A=1|A=2");
  std::string value;
  EXPECT_TRUE(list.GetState_ParameterAsString("A", value));
  EXPECT_EQ(value, "1");
  // Takes out the first match alone, so two entries need two calls and a third finds nothing.
  EXPECT_TRUE(list.SetState_RemoveByName("a"));
  EXPECT_EQ(Written(list), "A=2");
  EXPECT_TRUE(list.SetState_RemoveByName("A"));
  EXPECT_FALSE(list.SetState_RemoveByName("A"));
}

TEST(ParameterList, AddAndAddOrReplace) {
  TParameterList list;
  list.SetState_AddParameter("  ", "x");
  list.SetState_AddParameter(" A ", " 1 ");
  list.SetState_AddParameter("A", "2");  // no check for an existing name
  // "a" matches "A" and the flag forbids replacing, so nothing changes. With true, the first match
  // gets the new value but keeps its place and its spelling. B does not exist yet and is appended
  // in spite of the false, and a blank name is ignored.
  list.SetState_AddOrReplaceParameter("a", "3", false);
  EXPECT_EQ(Written(list), "A=1|A=2");
  list.SetState_AddOrReplaceParameter("a", " 3 ", true);
  list.SetState_AddOrReplaceParameter("B", "4", false);
  list.SetState_AddOrReplaceParameter(" ", "5", true);
  EXPECT_EQ(Written(list), "A=3|A=2|B=4");

  TParameterList typed;
  typed.SetState_AddParameterAsString("S", std::string("ab\0cd", 5));
  typed.SetState_AddParameterAsBoolean("T", true);
  typed.SetState_AddParameterAsBoolean("F", false);
  // Written as a difference because 2147483648 on its own does not fit an int.
  typed.SetState_AddParameterAsInteger("I", -2147483647 - 1);
  // This is 2^53 + 1, which a detour through double would round to its neighbour.
  typed.SetState_AddParameterAsInt64("L", 9007199254740993LL);
  typed.SetState_AddParameterAsDouble("H", 0.5);
  typed.SetState_AddParameterAsDouble("R", 1.0 / 3.0);
  EXPECT_EQ(Written(typed), "S=ab|T=True|F=False|I=-2147483648|L=9007199254740993|H=0.5|R=0.333333333333333");
}

TEST(ParameterList, BooleanGetters) {
  const TParameterList list = Parsed("A= true |B=1|C=TRUE|D=Yes|E=");
  const struct {
    const char* name;
    bool value;
  } cases[] = {{"A", true}, {"B", false}, {"C", true}, {"D", false}, {"E", false}};
  for (const auto& c : cases) {
    // Starting from the opposite value proves that the getter wrote it. The result tells that the
    // parameter exists, not that its text is a Boolean: "1", "Yes" and the empty value succeed and
    // give false.
    bool value = !c.value;
    EXPECT_TRUE(list.GetState_ParameterAsBoolean(c.name, value)) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
    int16_t word = 7;
    EXPECT_TRUE(list.GetState_ParameterAsWordBool(c.name, word));
    EXPECT_EQ(word, c.value ? -1 : 0);
  }
  bool untouched = true;
  EXPECT_FALSE(list.GetState_ParameterAsBoolean("Z", untouched));
  EXPECT_TRUE(untouched);
}

TEST(ParameterList, WholeNumberGetters) {
  // "$" marks hexadecimal, so "$1F" is 31. "12abc" is refused as a whole, and 4294967295 lies
  // above the int32_t range. After a failure the variable still holds its 4242.
  const TParameterList list = Parsed("H=$1F|X=12abc|E=|N=-5|B=70000|W=4294967295|G=9223372036854775807");
  const struct {
    const char* name;
    bool ok;
    int32_t value;
  } cases[] = {{"H", true, 31},  {"X", false, 0}, {"E", false, 0},      {"N", true, -5},
               {"B", true, 70000}, {"W", false, 0}, {"Missing", false, 0}};
  for (const auto& c : cases) {
    int32_t value = 4242;
    EXPECT_EQ(list.GetState_ParameterAsLongInt(c.name, value), c.ok) << c.name;
    EXPECT_EQ(value, c.ok ? c.value : 4242) << c.name;
    int32_t same = 4242;
    EXPECT_EQ(list.GetState_ParameterAsInteger(c.name, same), c.ok);
    EXPECT_EQ(same, value);
  }
  uint16_t word = 0;
  int16_t small = 0;
  // 70000 is 65536 + 4464, so both 16-bit getters give 4464.
  EXPECT_TRUE(list.GetState_ParameterAsWord("B", word));
  EXPECT_EQ(word, 70000 & 0xFFFF);  // low 16 bits, no range check
  EXPECT_TRUE(list.GetState_ParameterAsSmallInt("N", small));
  EXPECT_EQ(small, -5);
  EXPECT_TRUE(list.GetState_ParameterAsSmallInt("B", small));
  EXPECT_EQ(small, static_cast<int16_t>(70000 & 0xFFFF));
  int64_t big = 0;
  EXPECT_TRUE(list.GetState_ParameterAsInt64("G", big));
  EXPECT_EQ(big, INT64_MAX);
  big = 1;
  EXPECT_FALSE(list.GetState_ParameterAsInt64("X", big));
  EXPECT_EQ(big, 1);
}

TEST(ParameterList, FloatGetters) {
  const TParameterList list = Parsed("C=1,5|D=2.5e3|O=1e300");
  double d = 0;
  // The comma is no decimal separator. The double getter throws on such text and returns false
  // just for a missing name, whereas the float getter below returns false and leaves its variable
  // alone.
  EXPECT_THROW(list.GetState_ParameterAsDouble("C", d), EConvertError);
  EXPECT_TRUE(list.GetState_ParameterAsDouble("D", d));
  EXPECT_EQ(d, 2500.0);
  EXPECT_FALSE(list.GetState_ParameterAsDouble("Missing", d));

  float f = 9.0f;
  EXPECT_FALSE(list.GetState_ParameterAsReal("C", f));
  EXPECT_FALSE(list.GetState_ParameterAsReal("O", f)) << "outside the float range";
  EXPECT_EQ(f, 9.0f);
  EXPECT_TRUE(list.GetState_ParameterAsReal("D", f));
  EXPECT_EQ(f, 2500.0f);
}

TEST(ParameterList, PCharCopiesAndSharedEmptyText) {
  const TParameterList list = Parsed("A=hello");
  char* text = nullptr;
  ASSERT_TRUE(list.GetState_ParameterAsPChar("a", text));
  EXPECT_STREQ(text, "hello");
  StrDispose(text);
  char* empty = nullptr;
  // A missing name returns false but still sets the pointer, to one shared empty text. A found
  // value, as above, is a copy that the caller releases with StrDispose.
  EXPECT_FALSE(list.GetState_ParameterAsPChar("B", empty));
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty, "");
  char* again = nullptr;
  list.GetState_ParameterAsPChar("B", again);
  EXPECT_EQ(again, empty) << "one shared constant";
  StrDispose(empty);  // ignored
}

TEST(ParameterList, GetStateIntoBufferNeverPassesItsCapacity) {
  const TParameterList list = Parsed("A=1|B=2");  // writes "A=1|B=2", 7 bytes + zero
  char buffer[16];
  std::memset(buffer, 'Z', sizeof buffer);
  // The capacity includes the ending zero, so 8 is the smallest that holds these 7 characters.
  // With 7, the buffer gets an empty text and the bytes after it keep their fill.
  EXPECT_TRUE(list.GetState(buffer, 8));
  EXPECT_STREQ(buffer, "A=1|B=2");

  std::memset(buffer, 'Z', sizeof buffer);
  EXPECT_FALSE(list.GetState(buffer, 7));
  EXPECT_EQ(buffer[0], '\0') << "not written in part";
  EXPECT_EQ(buffer[1], 'Z');
  EXPECT_EQ(buffer[7], 'Z');
  EXPECT_FALSE(list.GetState(nullptr, 100));
  EXPECT_FALSE(list.GetState(buffer, 0));
}

TEST(ParameterStrings, SetParameterValueInString) {
  // The first match is changed and later ones stay. A blank name adds nothing, and names and
  // values are trimmed. In the last case the malformed segments disappear, because the text is
  // written anew from its valid pairs.
  const struct {
    std::string text, name, value, result;
  } cases[] = {
      {"A=1|A=2", "A", "3", "A=3|A=2"},
      {"", "X", "5", "X=5"},
      {"", " ", "5", ""},
      {"A=1", " b ", " 2 ", "A=1|b=2"},
      {"A=1|junk||=z", "A", "", "A= "},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    SetParameterValueInString(text, c.name, c.value);
    EXPECT_EQ(text, c.result) << c.text << " / " << c.name;
  }
}

TEST(ParameterStrings, SetParameterValueInBufferIsBounded) {
  char buffer[12] = "A=1";
  EXPECT_TRUE(SetParameterValueInBuffer(buffer, sizeof buffer, "B", "22"));
  EXPECT_STREQ(buffer, "A=1|B=22");  // 8 bytes + zero
  // "A=1|B=22|C=3" has 12 characters and would need 13 bytes with its zero.
  EXPECT_FALSE(SetParameterValueInBuffer(buffer, sizeof buffer, "C", "3"));
  EXPECT_STREQ(buffer, "A=1|B=22") << "left unchanged";
  EXPECT_TRUE(SetParameterValueInBuffer(buffer, sizeof buffer, "b", "3"));
  EXPECT_STREQ(buffer, "A=1|B=3");

  // No zero within the capacity: the function has to stop at the fourth byte and refuse the buffer
  // without changing it.
  char unterminated[4] = {'A', '=', '1', '2'};
  EXPECT_FALSE(SetParameterValueInBuffer(unterminated, sizeof unterminated, "A", "1"));
  EXPECT_EQ(std::string(unterminated, 4), "A=12");
  EXPECT_FALSE(SetParameterValueInBuffer(nullptr, 10, "A", "1"));
}

TEST(ParameterStrings, CachedLookupsParseOnceAndFollowTheContent) {
  char buffer[64] = "Kind=All|Quit=True";
  std::string value;
  // Other tests on this thread may have parsed already, so differences from this count are
  // compared and not the count itself.
  const uint64_t before = ParameterCacheParseCount();
  EXPECT_TRUE(GetParameterValue(buffer, "kind", value));
  EXPECT_EQ(value, "All");
  EXPECT_TRUE(GetParameterValue(buffer, "Quit", value));
  EXPECT_EQ(value, "True");
  EXPECT_EQ(ParameterCacheParseCount(), before + 1);

  // The buffer keeps its address while its content changes, so a cache that compared pointers
  // would still answer "All". The write and the lookup after it cost one parse together.
  ASSERT_TRUE(SetParameterValueInBuffer(buffer, sizeof buffer, "Kind", "None"));
  EXPECT_TRUE(GetParameterValue(buffer, "Kind", value));
  EXPECT_EQ(value, "None") << "a buffer rewritten in place is parsed again";
  EXPECT_EQ(ParameterCacheParseCount(), before + 2);

  value = "stale";
  EXPECT_FALSE(GetParameterValue(buffer, "Missing", value));
  EXPECT_EQ(value, "");
  EXPECT_FALSE(GetParameterValue(nullptr, "Kind", value));
  EXPECT_FALSE(GetParameterValue("", "Kind", value));
  EXPECT_TRUE(GetParameterValueFromString("quit=true", "QUIT", value));
  EXPECT_EQ(value, "true");

  // Each thread has its own cache: a worker's lookups leave this thread's cache alone.
  const uint64_t mine = ParameterCacheParseCount();
  std::thread([] {
    std::string v;
    GetParameterValueFromString("W=1", "W", v);
  }).join();
  EXPECT_EQ(ParameterCacheParseCount(), mine);
}

TEST(ParameterStrings, GetParameterValueToBufferIsBounded) {
  char destination[8];
  std::memset(destination, 'Z', sizeof destination);
  // Seven digits and the zero fill the 8 bytes exactly; the eight digits of B would need 9.
  EXPECT_TRUE(GetParameterValueToBuffer("A=1234567|B=12345678", "A", destination, sizeof destination));
  EXPECT_STREQ(destination, "1234567");

  std::memset(destination, 'Z', sizeof destination);
  EXPECT_FALSE(GetParameterValueToBuffer("A=1234567|B=12345678", "B", destination, sizeof destination));
  EXPECT_EQ(destination[0], '\0');
  EXPECT_EQ(destination[1], 'Z') << "a value one byte too long is not written in part";

  std::memset(destination, 'Z', sizeof destination);
  EXPECT_FALSE(GetParameterValueToBuffer("A=1", "C", destination, sizeof destination));
  EXPECT_EQ(destination[0], '\0');
  EXPECT_FALSE(GetParameterValueToBuffer(nullptr, "A", destination, sizeof destination));
  EXPECT_FALSE(GetParameterValueToBuffer("A=1", "A", nullptr, 8));
}

TEST(ParameterStrings, EscapeParameterValue) {
  EXPECT_EQ(EscapeParameterValue("a|b=c"), "a[]b{}c");
  EXPECT_EQ(EscapeParameterValue("||=="), "[][]{}{}");
  EXPECT_EQ(EscapeParameterValue(""), "");
  std::string text;
  SetParameterValueInString(text, "Document1", EscapeParameterValue("/tmp/a=b|c.txt"));
  std::string value;
  // The lookup returns the value still escaped, so a caller that wants the original path has to
  // unescape it.
  EXPECT_TRUE(GetParameterValueFromString(text, "Document1", value));
  EXPECT_EQ(value, "/tmp/a{}b[]c.txt");
  EXPECT_EQ(UnescapeParameterValue(value), "/tmp/a=b|c.txt");
}

TEST(ParameterStrings, UnescapeReversesTheEscape) {
  // Single braces and brackets pass unchanged, and just the adjacent pairs are turned back: "{|}"
  // becomes "{[]}" and then "{|}" again.
  for (const char* text : {"", "a|b=c", "||==", "{|}", "[=]", "}{", "][", "/a b/{x}.txt"}) {
    EXPECT_EQ(UnescapeParameterValue(EscapeParameterValue(text)), text) << text;
  }
  // A pair that was in the text before escaping cannot be told apart.
  EXPECT_EQ(UnescapeParameterValue(EscapeParameterValue("a{}b")), "a=b");
}

}  // namespace
