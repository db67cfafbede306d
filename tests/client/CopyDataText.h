// Copy-data bytes of a text as instances send them to each other: UTF-16, little-endian, without a
// terminator.
#pragma once

#include <string>

#include "base/RT_Text.h"

inline std::string Utf16Bytes(const std::string& text) {
  std::string bytes;
  for (char16_t unit : Utf8ToUtf16(text)) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}
