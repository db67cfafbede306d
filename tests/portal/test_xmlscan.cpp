// The XML reader's byte scans agree with their one-byte definitions for every byte value at every
// place of a 16-byte block, and across the end of the range.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "portal/XMLScan.h"

namespace {

constexpr size_t kXmlScanLength = 80;  // whole blocks of 16 and of 64, and a tail

// A run of `fill` with `byte` at `at`.
struct TXmlScanRun {
  std::string text;
  const char* begin() const { return text.data(); }
  const char* end() const { return text.data() + text.size(); }
};

TXmlScanRun XmlScanRun(char fill, int byte, size_t at) {
  TXmlScanRun run{std::string(kXmlScanLength, fill)};
  run.text[at] = static_cast<char>(byte);
  return run;
}

TEST(XMLScan, EveryByteAtEveryPlaceStopsTheScansAsOneByteAtATime) {
  namespace scan = portal::xmlscan;
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    for (size_t at = 0; at < kXmlScanLength; ++at) {
      const TXmlScanRun blanks = XmlScanRun(' ', byte, at);
      EXPECT_EQ(scan::SkipBlanks(blanks.begin(), blanks.end()) - blanks.begin(),
                scan::IsBlank(c) ? static_cast<ptrdiff_t>(kXmlScanLength) : static_cast<ptrdiff_t>(at))
          << byte << " at " << at;

      const TXmlScanRun name = XmlScanRun('n', byte, at);
      EXPECT_EQ(scan::NameEnd(name.begin(), name.end()) - name.begin(),
                scan::IsNameChar(c) ? static_cast<ptrdiff_t>(kXmlScanLength) : static_cast<ptrdiff_t>(at))
          << byte << " at " << at;

      const TXmlScanRun text = XmlScanRun('t', byte, at);
      const bool stops = c == '<' || c == '\r' || c == '&';
      EXPECT_EQ(scan::FindAny(text.begin(), text.end(), '<', '\r', '&') - text.begin(),
                stops ? static_cast<ptrdiff_t>(at) : static_cast<ptrdiff_t>(kXmlScanLength))
          << byte << " at " << at;
      EXPECT_EQ(scan::IsAscii(text.begin(), text.end()), byte < 0x80) << byte << " at " << at;
    }
  }
  EXPECT_TRUE(scan::IsNameChar('\x80') && scan::IsNameChar(':') && !scan::IsNameChar('/'));
}

TEST(XMLScan, CountsLineFeedsOfLongAndShortRanges) {
  std::string text;
  size_t expected = 0;
  for (size_t i = 0; i < 10000; ++i) {
    const bool lineFeed = i % 7 == 0 || (i > 2000 && i < 7000);  // more than 255 in every byte lane
    text += lineFeed ? '\n' : 'x';
    expected += lineFeed;
  }
  EXPECT_EQ(portal::xmlscan::Count(text.data(), text.data() + text.size(), '\n'), expected);
  EXPECT_EQ(portal::xmlscan::Count(text.data() + 1, text.data() + 7, '\n'), 0u);
  EXPECT_EQ(portal::xmlscan::Count(text.data(), text.data(), '\n'), 0u);
}

// One pass finds what the three scans find, and its counts give the line feeds of every range.
TEST(XMLScan, SurveyAgreesWithTheScansAndCountsAnyRange) {
  namespace scan = portal::xmlscan;
  const size_t size = 5 * scan::kSurveyBlock + 123;
  std::string base;
  for (size_t i = 0; i < size; ++i) base += i % 13 == 0 || (i > 3000 && i < 6000 && i % 2) ? '\n' : 'x';
  struct Case {
    size_t at;  // where `byte` goes; size for none
    char byte;
  } cases[] = {{size, 'x'}, {7, '\x1A'}, {2 * scan::kSurveyBlock + 5, '\x1A'}, {size - 1, '\x1A'},
               {scan::kSurveyBlock - 1, '\x80'}, {size - 2, '\xFF'}};
  for (const Case& c : cases) {
    std::string text = base;
    if (c.at < size) text[c.at] = c.byte;
    if (c.byte == '\x1A') text[c.at + (c.at + 1 < size ? 1 : -1)] = '\x1A';  // only the first one counts
    std::vector<size_t> counts;
    const scan::TSurvey survey = scan::Survey(text.data(), text.size(), '\x1A', counts);
    EXPECT_EQ(survey.Ascii, scan::IsAscii(text.data(), text.data() + text.size())) << c.at;
    EXPECT_EQ(survey.FirstStop, std::min(text.find('\x1A'), text.size())) << c.at;
    for (size_t from : {size_t{0}, size_t{1}, scan::kSurveyBlock, scan::kSurveyBlock + 1, size_t{5000}})
      for (size_t to : {from, from + 9, 2 * scan::kSurveyBlock + 7, 3 * scan::kSurveyBlock, size - 1, size}) {
        if (to < from) continue;
        EXPECT_EQ(scan::LineFeeds(text.data(), from, to, counts),
                  scan::Count(text.data() + from, text.data() + to, '\n'))
            << from << " to " << to;
      }
  }
  std::vector<size_t> counts;
  const scan::TSurvey empty = scan::Survey("", 0, '\x1A', counts);
  EXPECT_TRUE(empty.Ascii);
  EXPECT_EQ(empty.FirstStop, 0u);
  EXPECT_EQ(scan::LineFeeds("", 0, 0, counts), 0u);
}

}  // namespace
