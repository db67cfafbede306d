#include <gtest/gtest.h>

#include <string>

#include "common/RT_TextBuffer.h"

namespace {

struct TBufferCase {
  int32_t Capacity;
  std::string Text;
  std::string Kept;
};

// Capacities count characters with the terminator; a cut never splits a character.
const TBufferCase kBufferCases[] = {
    {4, "abc", "abc"},                     // text and terminator just fit
    {4, "abcd", "abc"},                    // one character too many
    {3, "\xC3\xA4\xC3\xB6\xC3\xBC", "\xC3\xA4\xC3\xB6"},  // two of three two-byte characters
    {2, "\xF0\x9F\x98\x80x", "\xF0\x9F\x98\x80"},         // a four-byte character counts once
    {10, std::string("ab\0cd", 5), "ab"},  // a text ends at its first zero
    {1, "a", ""},                          // room for the terminator only
    {0, "a", ""},
    {-5, "a", ""},
};

TEST(TextBuffer, EveryWriteIsCutToTheCapacity) {
  for (const TBufferCase& c : kBufferCases) {
    TTextBuffer built(c.Capacity, c.Text);
    EXPECT_EQ(built.Text(), c.Kept) << c.Capacity << " " << c.Text;
    TTextBuffer written(c.Capacity);
    written.SetText(c.Text);
    EXPECT_EQ(written.Text(), c.Kept) << c.Capacity << " " << c.Text;
    EXPECT_EQ(written.Capacity(), c.Capacity < 0 ? 0 : c.Capacity);
  }
}

}  // namespace
