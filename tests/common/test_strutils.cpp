/*
 * Checks text splitting, line break escaping, text search, the CRC step, the hashed and sorted
 * string lists and the file readers, largely from tables of input and expected result. The hash
 * list tests build on the CRC tests: ExpectedBucket works out a bucket number with the same step
 * function, which is first compared with a bit by bit calculation. Tagged objects serve as map
 * values and can count their destruction, while TempFile puts exact bytes on disk for the readers.
 */
#include "common/RT_StrUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// An empty text gives no items at all, but a delimiter at the end gives one more empty item.
// Spaces separate items whatever the delimiter is, so "4.0 Beta." split at dots gives 4, 0, Beta
// and an empty item. A doubled quote inside quotes stands for one quote, and an unclosed quote
// runs to the end of the text.
TEST(DelimitedText, CommaAndDotTexts) {
  const struct {
    const char* text;
    char delimiter;
    std::vector<std::string> items;
  } cases[] = {
      {"", ',', {}},
      {"SCH, PCB", ',', {"SCH", "PCB"}},
      {"a b,c", ',', {"a", "b", "c"}},
      {"a,,b", ',', {"a", "", "b"}},
      {"a,", ',', {"a", ""}},
      {"\"x y\", \"q\"\"q\"", ',', {"x y", "q\"q"}},
      {"  lead ", ',', {"lead"}},
      {"\"open", ',', {"open"}},
      {"1.2.3", '.', {"1", "2", "3"}},
      {"1,2.3", '.', {"1,2", "3"}},
      {"4.0 Beta.", '.', {"4", "0", "Beta", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitDelimitedText(c.text, c.delimiter), c.items) << c.text;
  EXPECT_EQ(ParseCommaText("SCH, \"P C B\""), (std::vector<std::string>{"SCH", "P C B"}));
}

// "~" becomes "~~", CR LF becomes "~1" and "|" becomes "~2". The tilde has to be doubled, or a
// literal "~1" in the text would come back as a line break.
TEST(LineBreakEscape, EscapesAndRoundTrips) {
  const struct {
    std::string text, escaped;
  } cases[] = {
      {"a~1|b\r\nc", "a~~1~2b~1c"},
      {"a\rb\nc\n\r", "a\rb\nc\n\r"},  // lone CR and LF stay
      {"~", "~~"},
      {"\r\n\r\n||", "~1~1~2~2"},
      {"", ""},
      {"~2~~1", "~~2~~~~1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeLineBreaks(c.text), c.escaped) << c.text;
    EXPECT_EQ(UnescapeLineBreaks(c.escaped), c.text) << c.escaped;
  }
}

TEST(LineBreakEscape, UnescapeOfForeignMarkers) {
  // In "~~~" the first two characters form one escaped tilde and the third is a final one that
  // stays, which gives "~~". The literal with the two-byte character is split before "b" because
  // "b" would otherwise be read as another hex digit.
  const struct {
    std::string text, result;
  } cases[] = {
      {"a~xb", "ab"},                   // "~" + other character: both dropped
      {"a~\xC3\xA9" "b", "ab"},         // ... also a character of several bytes
      {"ab~", "ab~"},                   // a final "~" stays
      {"~~~", "~~"},
  };
  for (const auto& c : cases) EXPECT_EQ(UnescapeLineBreaks(c.text), c.result) << c.text;
}

TEST(TextSearch, StartsWithTextAndPosOfAny) {
  // The text must be longer than the prefix, so equal strings do not count, and neither do two
  // empty ones.
  EXPECT_FALSE(StartsWithText("ab", "ab"));
  EXPECT_TRUE(StartsWithText("ab", "a"));
  EXPECT_TRUE(StartsWithText("ab", ""));
  EXPECT_FALSE(StartsWithText("", ""));
  EXPECT_FALSE(StartsWithText("Ab", "a"));

  // Positions start at 1, and 0 means that nothing was found; an empty substring never counts as
  // found.
  EXPECT_EQ(PosOfAny({"x", "b"}, "abc"), 2);
  EXPECT_EQ(PosOfAny({"c", "a"}, "abc"), 3) << "substrings are tried in the given order";
  EXPECT_EQ(PosOfAny({}, "abc"), 0);
  EXPECT_EQ(PosOfAny({"", "z"}, "abc"), 0);
  // Two characters of two bytes each come before "b", so it is character 3 although it is byte 5.
  EXPECT_EQ(PosOfAny({"b"}, "\xC3\xA9\xC3\xA9" "b"), 3) << "positions count characters";
}

TEST(Crc16, StepReproducesTheCcittFalseCheckValue) {
  // The step function only carries the state on; the start value 0xFFFF has to come from the
  // caller.
  uint16_t crc = 0xFFFF;
  for (char c : std::string("123456789")) crc = Crc16CcittUpdate(crc, static_cast<uint8_t>(c));
  EXPECT_EQ(crc, 0x29B1);
}

TEST(Crc16, StepMatchesTheBitwiseDefinitionForEveryStateAndByte) {
  const auto bitwise = [](uint16_t crc, uint8_t byte) {
    // The shift binds tighter than the exclusive or, so the byte is moved into the upper half of
    // the state before it is mixed in.
    crc = static_cast<uint16_t>(crc ^ byte << 8);
    // A set top bit is shifted out and the polynomial 0x1021 is mixed in. The cast drops the bit
    // that the shift moved above bit 15.
    for (int bit = 0; bit < 8; ++bit) crc = static_cast<uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    return crc;
  };
  // Mismatches are counted and asserted once, since the loops go through 65536 * 256 = 16777216
  // combinations.
  int wrong = 0;
  for (uint32_t crc = 0; crc <= 0xFFFF; ++crc)
    for (uint32_t byte = 0; byte <= 0xFF; ++byte)
      wrong += Crc16CcittUpdate(static_cast<uint16_t>(crc), static_cast<uint8_t>(byte)) !=
               bitwise(static_cast<uint16_t>(crc), static_cast<uint8_t>(byte));
  EXPECT_EQ(wrong, 0);
}

// Bucket number computed straight from the rule: CRC over the length's low byte and each
// character's low byte.
int ExpectedBucket(const std::u32string& key, bool caseSensitive) {
  // The length counts characters, not UTF-8 bytes, and is cut to its low byte: 300 characters
  // enter the hash as 300 - 256 = 44.
  uint16_t crc = Crc16CcittUpdate(0xFFFF, static_cast<uint8_t>(key.size()));
  for (char32_t c : key) {
    // Folds by subtracting 32, so "a" (97) becomes "A" (65). Characters outside a to z stay as
    // they are.
    if (!caseSensitive && c >= U'a' && c <= U'z') c -= 32;
    // The cast keeps the low byte alone, so U+20AC enters the hash as 0xAC.
    crc = Crc16CcittUpdate(crc, static_cast<uint8_t>(c));
  }
  // The mask keeps the low ten bits, which gives a bucket from 0 to 1023 for the 1024 lists.
  return crc & 1023;
}

// A map value that adds to a counter when it is destroyed. Without a counter it is a plain value,
// as for the locals that a map must not delete.
class Tagged : public TObject {
 public:
  explicit Tagged(int* destroyed = nullptr) : destroyed_(destroyed) {}
  ~Tagged() override {
    if (destroyed_) ++*destroyed_;
  }

 private:
  int* destroyed_;
};

TEST(HashStringList, CaseRuleDecidesWhatIsFound) {
  Tagged a;
  THashStringList insensitive(false);
  THashStringList sensitive(true);
  insensitive.AddValue("abc", &a);
  sensitive.AddValue("abc", &a);
  TObject* found = nullptr;
  EXPECT_TRUE(insensitive.GetValue("ABC", found));
  EXPECT_EQ(found, &a);
  EXPECT_FALSE(sensitive.GetValue("ABC", found));
  // The failed lookup has to reset the variable, which still held the object from the lookup
  // before.
  EXPECT_EQ(found, nullptr);
  EXPECT_TRUE(sensitive.KeyExists("abc"));
  EXPECT_FALSE(insensitive.KeyExists("\xC3\xA1" "bc")) << "only ASCII letters fold";
  EXPECT_EQ(insensitive.GetHashStringsCount(), 1024);
}

TEST(HashStringList, BucketsFollowTheHashOfCharacters) {
  THashStringList map(false);
  Tagged a;
  const struct {
    std::string key;
    std::u32string chars;
  } keys[] = {{"Place", U"Place"}, {"place", U"place"}, {"\xC3\xA9t\xC3\xA9", U"\u00E9t\u00E9"},
              {"\xE2\x82\xAC", U"\u20AC"}, {"", U""}, {"abcdefghi\xC3\xA9", U"abcdefghi\u00E9"}};
  for (const auto& k : keys) {
    map.AddValue(k.key, &a);
    int bucket = -1;
    // Starts at -2 because -1 is the answer for a missing key; an index that was never written
    // stays distinguishable.
    int index = -2;
    map.GetKeyIndex(k.key, bucket, index);
    EXPECT_EQ(bucket, ExpectedBucket(k.chars, false)) << k.key;
    ASSERT_GE(index, 0);
    EXPECT_EQ(map.GetValueFromIndex(bucket, index), &a);
    EXPECT_EQ(map.GetHashStrings(bucket).Strings(index).size(), k.key.size());
  }
  EXPECT_EQ(map.Count(), 5) << "Place and place are one key";
  int bucket = -1;
  int index = 0;
  map.GetKeyIndex("absent", bucket, index);
  EXPECT_EQ(index, -1);
  // Buckets run from 0 to 1023, so 1024 is the first number out of range.
  EXPECT_THROW(map.GetHashStrings(1024), EListError);
  EXPECT_THROW(map.GetValueFromIndex(0, 99), EListError);
}

TEST(HashStringList, AsciiKeysHashAsTheirCharacters) {
  // Case kept or folded, and a key longer than 255 characters (only the length's low byte counts).
  const std::string longKey(300, 'q');
  // The last key holds the neighbours of both letter ranges: "`" and "{" around a to z, "@" and
  // "[" around A to Z. A folding range that is one too wide would change its bucket.
  const std::string keys[] = {"Place", "place", "Z_9 {}~", longKey, "a", "Ab", "Srv12_Menu_3", "`az{AZ@["};
  for (const bool caseSensitive : {false, true}) {
    THashStringList map(caseSensitive);
    for (const std::string& key : keys) {
      // Copies byte by byte, which matches the characters only because these keys are plain ASCII.
      const std::u32string chars(key.begin(), key.end());
      EXPECT_EQ(map.KeyBucket(key), ExpectedBucket(chars, caseSensitive)) << key << " " << caseSensitive;
    }
  }
}

TEST(HashStringList, DuplicatesExtractAndRemove) {
  Tagged first, second;
  THashStringList map(false);
  map.AddValue("Key", &first);
  map.AddValue("KEY", &second);
  map.AddValue("Other", &second);
  map.AddValue("Third", &second);
  TObject* found = nullptr;
  ASSERT_TRUE(map.GetValue("key", found));
  EXPECT_EQ(found, &first) << "a duplicate key keeps the first object";
  EXPECT_TRUE(map.ExtractValue("key", found));
  EXPECT_EQ(found, &first);
  EXPECT_FALSE(map.ExtractValue("key", found));
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(map.Count(), 2);
  // Removes by object, not by key: "Other" and "Third" both hold this one, so the count drops from
  // 2 to 0. "KEY" was never stored.
  map.RemoveValues(&second);
  EXPECT_EQ(map.Count(), 0);
  map.AddValue("A", &first);
  // The objects are locals, so Clear has to drop the entries without deleting what they point to.
  map.Clear();
  EXPECT_EQ(map.Count(), 0);
}

TEST(HashStringList, DestroyAllObjectsFreesEachObjectOnce) {
  int destroyed = 0;
  THashStringList map(true);
  auto* shared = new Tagged(&destroyed);
  map.AddValue("one", shared);
  map.AddValue("two", shared);
  map.AddValue("three", new Tagged(&destroyed));
  map.AddValue("none", nullptr);
  map.DestroyAllObjects();
  // The object stored under two keys counts once and "three" adds the second; the null value is
  // passed over.
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(map.Count(), 0);
}

TEST(HashStringList, ChangingTheCaseRuleLeavesEntriesWhereTheyAre) {
  Tagged a, b;
  THashStringList map(false);
  map.AddValue("KEY_1", &a);  // no small letters: the same bucket under both rules
  map.AddValue("abc", &b);    // hashed as "ABC"
  // Entries are not hashed again, so a key with small letters may from now on be looked for in a
  // bucket other than the one that holds it. It still counts and can still be reached through its
  // old bucket.
  map.SetCaseSensitive(true);
  EXPECT_TRUE(map.CaseSensitive());
  EXPECT_TRUE(map.KeyExists("KEY_1"));
  EXPECT_FALSE(map.KeyExists("key_1")) << "the buckets now compare with case";
  EXPECT_EQ(map.Count(), 2);
  int bucket = -1;
  int index = -1;
  map.GetKeyIndex("abc", bucket, index);
  EXPECT_EQ(bucket, ExpectedBucket(U"abc", true)) << "new keys hash with case";
  EXPECT_EQ(map.GetHashStrings(ExpectedBucket(U"abc", false)).IndexOf("abc"), 0) << "old entry stays";
}

class CountingMap : public THashStringList {
 public:
  CountingMap() : THashStringList(false) {}
  int made = 0;

 protected:
  // A base class constructor cannot reach this override, so the 1024 calls the test expects must
  // come after construction.
  std::unique_ptr<TFastStringList> CreateBucketList(bool caseSensitive) override {
    ++made;
    return THashStringList::CreateBucketList(caseSensitive);
  }
};

TEST(HashStringList, BucketListsComeFromTheVirtualFactory) {
  CountingMap map;
  Tagged a;
  map.AddValue("x", &a);
  EXPECT_EQ(map.made, 1024);
  EXPECT_TRUE(map.GetHashStrings(0).Sorted());
}

TEST(FastStringList, AsciiOnlyCaseInsensitiveOrder) {
  auto list = CreateFastStringList();
  EXPECT_FALSE(list->Sorted());
  EXPECT_FALSE(list->CaseSensitive());
  // The list is still unsorted, so "Alpha" and "alpha" are both taken; the duplicate rule applies
  // only once it is sorted. Sorting keeps these two equal strings in the order they were added.
  for (const char* s : {"beta", "Alpha", "_x", "\xC3\xA9", "alpha", "Gamma"}) list->Add(s);
  list->SetSorted(true);
  std::vector<std::string> order;
  for (int i = 0; i < list->Count(); ++i) order.push_back(list->Strings(i));
  // Ordinal after folding a-z: "_" (0x5F) sorts after the capitals, bytes above 127 last.
  EXPECT_EQ(order, (std::vector<std::string>{"Alpha", "alpha", "beta", "Gamma", "_x", "\xC3\xA9"}));
  EXPECT_EQ(list->IndexOf("ALPHA"), 0);
  EXPECT_EQ(list->Add("GAMMA"), 3) << "dupIgnore answers the present index";
  EXPECT_EQ(list->Count(), 6);
  list->SetDuplicates(dupError);
  EXPECT_THROW(list->Add("BETA"), EListError);
  EXPECT_THROW(list->Strings(6), EListError);
}

// Filling a sorted list in order: only a string after the last one (under the list's own
// comparison) is appended; anything else leaves the list as it was.
TEST(FastStringList, AppendAfterLastTakesOnlyStringsAfterTheLastOne) {
  auto list = CreateFastStringList();
  EXPECT_FALSE(list->AppendAfterLast("a", nullptr)) << "unsorted";
  list->SetSorted(true);
  const struct {
    const char* text;
    bool appended;
  } steps[] = {{"beta", true}, {"BETA", false}, {"alpha", false}, {"Gamma", true}, {"_x", true}, {"delta", false}};
  // "BETA" compares equal to "beta" and is refused because equal is not after. "delta" would have
  // been in order before "_x", but it sorts before that last entry.
  for (const auto& step : steps) EXPECT_EQ(list->AppendAfterLast(step.text, nullptr), step.appended) << step.text;
  std::vector<std::string> order;
  for (int i = 0; i < list->Count(); ++i) order.push_back(list->Strings(i));
  EXPECT_EQ(order, (std::vector<std::string>{"beta", "Gamma", "_x"}));
}

class TempFile {
 public:
  explicit TempFile(const std::string& bytes) {
    static int counter = 0;
    // The counter tells apart the files of one run, and the random number those of test programs
    // running at the same time.
    path_ = (std::filesystem::temp_directory_path() /
             ("zeb_strutils_" + std::to_string(std::random_device()()) + "_" + std::to_string(++counter)))
                .string();
    // The stream is a temporary that closes at the end of this statement, so the bytes are on file
    // before a reader opens it. Binary mode keeps line breaks as given.
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  ~TempFile() { std::filesystem::remove(path_); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

TEST(FileReaders, BytesAndTextDecodings) {
  // The length is given because the text contains a zero byte, where a plain literal would end.
  const std::string raw("A\xE9\0Z", 4);
  TempFile ansi(raw);
  EXPECT_EQ(LoadAnsiStringFromFile(ansi.Path()), raw);
  // Files larger than the first block the reader takes, one of exactly that size among them.
  for (const size_t size : {16383u, 16384u, 16385u, 100000u}) {
    std::string large(size, '\0');
    // The pattern repeats every 251 bytes, which does not divide the block size. Index 0 holds 0
    // while index 16384 holds 114688 % 251 = 232, so a block read twice or left out shows up.
    for (size_t i = 0; i < size; ++i) large[i] = static_cast<char>(i * 7 % 251);
    TempFile file(large);
    EXPECT_EQ(LoadAnsiStringFromFile(file.Path()), large) << size;
  }
  // The lone 0xE9 is not valid UTF-8 and turns into "?", while the zero byte is kept and does not
  // end the text.
  EXPECT_EQ(LoadTextFromFile(ansi.Path()), std::string("A?\0Z", 4));

  // A byte order mark selects the decoding and is not part of the result: AC 20 after FF FE and 20
  // AC after FE FF both give the euro sign.
  const struct {
    std::string bytes, text;
  } cases[] = {
      {"plain\r\nascii", "plain\r\nascii"},
      {"\xC3\xA9t\xC3\xA9 \x80", "\xC3\xA9t\xC3\xA9 ?"},  // valid UTF-8 kept, a stray byte "?"
      {"\xEF\xBB\xBF\xE2\x82\xAC", "\xE2\x82\xAC"},
      {std::string("\xFF\xFE\xAC\x20" "a\0", 6), "\xE2\x82\xAC" "a"},
      {std::string("\xFE\xFF\x20\xAC\0a", 6), "\xE2\x82\xAC" "a"},
      {"", ""},
  };
  for (const auto& c : cases) {
    TempFile file(c.bytes);
    EXPECT_EQ(LoadTextFromFile(file.Path()), c.text) << c.bytes;
  }
}

TEST(FileReaders, MissingFileRaises) {
  EXPECT_THROW(LoadAnsiStringFromFile("/nonexistent/zeb/file.txt"), EFOpenError);
  EXPECT_THROW(LoadTextFromFile("/nonexistent/zeb/file.txt"), EFOpenError);
  // On Linux a plain open for reading can succeed on a folder, so this case does not follow from
  // the missing file above.
  EXPECT_THROW(LoadAnsiStringFromFile("/tmp"), EFOpenError) << "a folder is not a file";
}

}  // namespace
