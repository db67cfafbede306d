#include "platform/CodePages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CodePages, OneCharacterThroughTheOemCodePageAndBack) {
  struct TCase {
    const char* Character;
    bool Kept;
  };
  const TCase cases[] = {
      {"\xC3\xA9", true},      // é: in code page 437
      {"\xCE\xA3", true},      // Σ: one of its Greek letters
      {"\xE2\x95\x94", true},  // ╔: one of its box-drawing characters
      {"\xE2\x82\xAC", false}, // €: not in it
      {"\xC3\xA3", false},     // ã: not in it either
      {"ab", false},           // two characters
      {"\xC3", false},         // a cut sequence
      {"", false},
  };
  for (const TCase& c : cases) {
    std::string back = "stale";
    EXPECT_EQ(platform_text::OemCharacterRoundTrip(c.Character, back), c.Kept) << c.Character;
    EXPECT_EQ(back, c.Kept ? std::string(c.Character) : std::string()) << c.Character;
  }
}

TEST(CodePages, AnsiTextOfEveryByteSurvivesTheRoundTrip) {
  std::string all;
  for (int byte = 1; byte < 256; ++byte) all += static_cast<char>(byte);
  const std::string utf8 = AnsiToUtf8(all);
  EXPECT_EQ(Utf8ToAnsi(utf8), all);
  EXPECT_EQ(AnsiToUtf8("\x80\x81"), "\xE2\x82\xAC\xC2\x81");
  EXPECT_EQ(Utf8ToAnsi("\xE2\x82\xAC\xE4\xB8\x80\xFF"), "\x80??") << "a missing character and an ill-formed byte";
}

}  // namespace
