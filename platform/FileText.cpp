/*
 * Cuts a text into lines without copying it, and converts between UTF-8 strings and UTF-16 bytes
 * of either byte order. The conversions only pair and split bytes here; the base text helpers map
 * the characters.
 */
#include "platform/FileText.h"

#include <cstdint>

#include "base/RT_Text.h"

// The views point into the caller's text, which must outlive them.
std::vector<std::string_view> SplitTextLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    if (nl == std::string_view::npos) {
      lines.push_back(text);  // a CR that no LF follows is the line's own
      break;
    }
    std::string_view line = text.substr(0, nl);
    // One CR at most goes with the LF: "a\r\r\n" gives "a\r".
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    text.remove_prefix(nl + 1);
  }
  return lines;
}

std::string Utf16BytesToUtf8(std::string_view bytes, bool bigEndian) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // Without the unsigned cast a byte above 0x7F could turn negative and spoil the other half of
    // the unit. Bytes 34 12 give 0x1234 in little-endian order.
    auto a = static_cast<uint8_t>(bytes[i]), b = static_cast<uint8_t>(bytes[i + 1]);
    units.push_back(static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a)));
  }
  return Utf16ToUtf8(units);
}

std::string Utf8ToUtf16Bytes(std::string_view text, bool bigEndian) {
  std::u16string units = Utf8ToUtf16(text);
  std::string out;
  out.reserve(units.size() * 2);
  for (char16_t u : units) {
    char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  }
  return out;
}
