/*
 * Runs the wildcard matcher through tables of masks and names, first by the one-call function
 * MatchesWildCard and then by the stateful class TWildCard. The class takes its mask, name and
 * case rule through separate setters, and CheckAgainstWildCard answers for whatever was set last.
 * Setting a mask splits it at the stars into segments, which the tests read back to check the
 * split apart from the matching.
 */
#include "common/RT_WildCard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/RT_Exceptions.h"

namespace {

// A character of the name is used once: "*ab*b" refuses "ab" because segment "ab" takes the only
// b, while "xabyb" has a second one. A star may stand for nothing, so "a**b" accepts "ab".
TEST(WildCard, MatchesAsTheMaskSays) {
  const std::string longTxt = std::string(1000, 'n') + ".txt";
  const struct {
    std::string mask, name;
    bool matches;
  } cases[] = {
      {"*", "", true},
      {"*", "anything at all", true},
      {"", "", true},
      {"", "abc", true},
      {"a?c", "ABC", true},
      {"a?c", "abcd", false},
      {"a?c", "ac", false},
      {"abc", "abc", true},
      {"abc", "abd", false},
      {"*.TXT", "readme.txt", true},
      {"*.TXT", longTxt, true},
      {"*.TXT", "readme.txt.bak", false},
      {"ab*", "ab", true},
      {"ab*", "abc", true},
      {"ab*", "a", false},
      {"*ab*b", "ab", false},
      {"*ab*b", "xabyb", true},
      {"a**b", "axxb", true},
      {"a**b", "ab", true},
      {"a**b", "axxc", false},
      {"*b?d*", "abcde", true},
      {"*b?d*", "abde", false},
      {"a*?", "a", false},
      {"a*?", "ab", true},
      {"\xC3\xA9*", "\xC3\xA9t\xC3\xA9", true},        // "é*" on "été"
      {"?t?", "\xC3\xA9t\xC3\xA9", true},              // "?" takes one character, not one byte
      {"\xC3\xA9*", "\xC3\x89t\xC3\xA9", false},       // only ASCII letters fold
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesWildCard(c.mask, c.name), c.matches) << c.mask << " / " << c.name;
}

TEST(WildCard, PreparesSegmentsBetweenStars) {
  const struct {
    std::string mask;
    std::vector<std::string> segments;
  } cases[] = {
      {"A*B", {"A", "B"}},
      {"*A*", {"", "A", ""}},
      {"a**b", {"a", "b"}},
      {"x*", {"x", ""}},
      {"***x", {"", "x"}},
  };
  for (const auto& c : cases) {
    TWildCard w;
    w.SetState_Mask(c.mask);
    std::vector<std::string> segments;
    // Segments are numbered from 1, so the loop includes the count itself.
    for (int i = 1; i <= w.StrSegmentCount(); ++i) segments.push_back(w.StrSegments(i));
    EXPECT_EQ(segments, c.segments) << c.mask;
  }
}

TEST(WildCard, MatcherStateAndCaseRule) {
  TWildCard w;
  EXPECT_EQ(w.Mask(), "*");
  EXPECT_EQ(w.Name(), "");
  EXPECT_FALSE(w.CaseSensitive());
  // The default mask "*" has not been split, hence no segments.
  EXPECT_EQ(w.StrSegmentCount(), 0);
  EXPECT_TRUE(w.IsSpecialCase());

  w.SetState_Mask("a*c");
  w.SetState_Mask("a*c");
  EXPECT_EQ(w.StrSegmentCount(), 2) << "the same mask twice keeps its segments";
  EXPECT_THROW(w.StrSegments(3), EListError);
  EXPECT_FALSE(w.IsSpecialCase());
  w.SetState_Name("ABC");
  EXPECT_TRUE(w.CheckAgainstWildCard());
  // The new case rule takes effect on the mask and name already set.
  w.SetState_CaseSensitive(true);
  EXPECT_FALSE(w.CheckAgainstWildCard());
  w.SetState_Name("abc");
  EXPECT_TRUE(w.CheckAgainstWildCard());
}

TEST(WildCard, RestIsCutTo255CharactersAfterEachSegment) {
  // a*b*c: behind "a" only the next 255 characters are searched further.
  const std::string fits = "a" + std::string("b") + std::string(253, 'x') + "c";  // rest: 255 characters
  // The rest behind "a" is 1 + 300 + 1 = 302 characters, so the cut at 255 drops the c.
  const std::string tooLong = "a" + std::string("b") + std::string(300, 'x') + "c";
  EXPECT_TRUE(MatchesWildCard("a*b*c", fits));
  EXPECT_FALSE(MatchesWildCard("a*b*c", tooLong)) << "the final c lies beyond the cut";
}

TEST(WildCard, MaskOfManySegments) {
  std::string mask;
  std::string name;
  for (char c = 'a'; c < 'a' + 25; ++c) {
    mask += c;
    mask += '*';
    name += c;
    name += "--";
  }
  mask.pop_back();                // 25 segments: a*b*...*y
  name.resize(name.size() - 2);  // a--b--...--y
  TWildCard w;
  w.SetState_Mask(mask);
  EXPECT_EQ(w.StrSegmentCount(), 25);
  w.SetState_Name(name);
  EXPECT_TRUE(w.CheckAgainstWildCard());
  std::string swapped = name;
  // Letters stand at every third index, so 3 holds b and 6 holds c. After the swap no c follows
  // the b.
  std::swap(swapped[3], swapped[6]);  // "c" before "b"
  w.SetState_Name(swapped);
  EXPECT_FALSE(w.CheckAgainstWildCard());
  name.pop_back();  // ends before "y"
  w.SetState_Name(name);
  EXPECT_FALSE(w.CheckAgainstWildCard());
}

}  // namespace
