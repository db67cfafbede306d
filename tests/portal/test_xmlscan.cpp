// The XML reader's byte scans agree with their one-byte definitions for every byte value at every
// place of a 16-byte block, and across the end of the range.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
