/*
 * Converts text between UTF-8, UTF-16 and UTF-32, and changes or compares its case. DecodeUtf8 is
 * the one decoder of UTF-8: conversion, validation, counting and cutting by code points rest on it
 * and so agree on where a character ends. Ill-formed input does not stop a conversion but turns
 * into U+FFFD. The case functions test with IsAscii first, treat ASCII byte by byte and leave
 * other text to platform_text, so both routes have to agree on ASCII.
 */
#include "base/RT_Text.h"

#include "base/PlatformText.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Decodes the sequence at `pos` and moves behind it. Returns false for an ill-formed sequence, in
// which case `pos` moves past its longest invalid part (at least one byte) and `codePoint` is U+FFFD.
bool DecodeUtf8(std::string_view text, std::size_t& pos, char32_t& codePoint) {
  // The caller must ensure pos < text.size(). The lead byte gives the number of continuation bytes
  // and the top bits of the value, and each continuation byte adds six more: E2 82 AC starts with
  // 2, becomes 0x82 and ends as U+20AC.
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) {
    ++pos;
    codePoint = lead;
    return true;
  }
  int trailing = 0;
  unsigned char low = 0x80;  // allowed range of the first continuation byte
  unsigned char high = 0xBF;
  char32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    trailing = 1;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    trailing = 2;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    trailing = 3;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // no overlong forms
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    ++pos;
    codePoint = kReplacementCharacter;
    return false;
  }
  std::size_t next = pos + 1;
  for (int i = 0; i < trailing; ++i, ++next) {
    // A sequence cut off by the end of the text counts as one ill-formed part, giving a single
    // U+FFFD for all its bytes.
    if (next >= text.size()) {
      pos = next;
      codePoint = kReplacementCharacter;
      return false;
    }
    const auto byte = static_cast<unsigned char>(text[next]);
    if (byte < low || byte > high) {
      pos = next;  // the offending byte starts the next sequence
      codePoint = kReplacementCharacter;
      return false;
    }
    value = (value << 6) | (byte & 0x3F);
    // Only the first continuation byte can have a narrowed range; the later ones take the full 80
    // to BF.
    low = 0x80;
    high = 0xBF;
  }
  pos = next;
  codePoint = value;
  return true;
}

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }


int Sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

// Byte order of two texts after mapping every byte through `fold`.
template <typename Fold>
int CompareFoldedBytes(std::string_view a, std::string_view b, Fold fold) {
  const std::size_t common = std::min(a.size(), b.size());
  // Bytes that are the same fold the same: a shared start is passed over eight bytes at a time.
  std::size_t i = 0;
  for (; i + 8 <= common; i += 8) {
    std::uint64_t wa, wb;
    std::memcpy(&wa, a.data() + i, 8);
    std::memcpy(&wb, b.data() + i, 8);
    // Words that differ do not settle the result: their bytes may still fold to the same, and the
    // order of a word's value depends on the machine. The loop below looks at them byte by byte.
    if (wa != wb) break;
  }
  for (; i < common; ++i) {
    const auto ca = static_cast<unsigned char>(fold(a[i]));
    const auto cb = static_cast<unsigned char>(fold(b[i]));
    if (ca != cb) {
      return ca < cb ? -1 : 1;
    }
  }
  // With an equal shared part, the shorter text comes first.
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// One byte maps to one byte, so the length never changes; mappings that lengthen a text belong to
// platform_text.
template <typename Fold>
std::string MapBytes(std::string_view text, Fold fold) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), fold);
  return result;
}

}  // namespace

// ---- Encodings -------------------------------------------------------------------------------

char32_t NextUtf8CodePoint(std::string_view text, std::size_t& pos) {
  // The false of an ill-formed sequence is dropped: the caller sees U+FFFD, just as for that
  // character properly encoded. Use IsValidUtf8 to tell them apart. As pos always advances, loops
  // over a text end.
  char32_t codePoint = 0;
  DecodeUtf8(text, pos, codePoint);
  return codePoint;
}

void AppendUtf8(std::string& text, char32_t c) {
  // Surrogates and values above U+10FFFF have no valid UTF-8 form, so replacing them here keeps
  // the appended bytes well-formed.
  if (c > 0x10FFFF || IsSurrogate(c)) {
    c = kReplacementCharacter;
  }
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | (c >> 6));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (c >> 18));
    text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string result;
  // Enough for any input: no sequence gives more UTF-16 units than it has bytes.
  result.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = NextUtf8CodePoint(text, pos);
    if (c < 0x10000) {
      result += static_cast<char16_t>(c);
    } else {
      // The 20 bits left after subtracting 0x10000 are split into two halves of ten. U+1F600
      // leaves 0xF600, which gives D83D and DE00.
      const char32_t offset = c - 0x10000;
      result += static_cast<char16_t>(0xD800 + (offset >> 10));
      result += static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
    }
  }
  return result;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    AppendUtf8(result, c);  // an unpaired surrogate becomes U+FFFD there
  }
  return result;
}

bool IsAscii(std::string_view text) {
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    // The mask picks the top bit of each of the eight bytes, which is set exactly in the non-ASCII
    // ones.
    if (word & 0x8080808080808080ull) return false;
  }
  for (; i < text.size(); ++i)
    if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
  return true;
}

std::string Utf16LeToUtf8(const unsigned char* bytes, std::size_t count) {
  std::string text;
  Utf16LeToUtf8(bytes, count, text);
  return text;
}

// Replaces the content of result, whose capacity can serve again in repeated calls. count is in
// 16-bit units, so 2 * count bytes are read; they must not lie inside result, which is resized
// before the reading. No alignment is needed.
void Utf16LeToUtf8(const unsigned char* bytes, std::size_t count, std::string& result) {
  const auto unit = [bytes](std::size_t i) { return static_cast<char32_t>(bytes[2 * i] | bytes[2 * i + 1] << 8); };
  const auto isHigh = [](char32_t c) { return c >= 0xD800 && c <= 0xDBFF; };
  const auto isLow = [](char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; };
  // Most texts are ASCII: each unit's high byte 0 and its low byte below 0x80. They are narrowed
  // while they are checked, eight units to a step with SSE2, else four where the machine is
  // little-endian; the narrowed part stays as the start of any other text.
  result.resize(count);
  char* out = result.data();
  std::size_t ascii = 0;
#if defined(__SSE2__)
  // A unit is ASCII when none of these bits is set: the whole high byte and the top bit of the low
  // byte.
  const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
  // Eight units at `at` narrowed when they are all ASCII.
  const auto narrowEight = [&](std::size_t at) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 2 * at));
    // The comparison fills both bytes of each ASCII unit with ones, so the mask is 0xFFFF only
    // when all eight pass. Nothing is written otherwise, and ascii still marks the end of the
    // narrowed part.
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, high), _mm_setzero_si128())) != 0xFFFF) return false;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + at), _mm_packus_epi16(units, units));
    return true;
  };
  for (; ascii + 8 <= count; ascii += 8)
    if (!narrowEight(ascii)) break;
  // Fewer than eight left: the last eight units, over some already narrowed, in one more step.
  if (ascii + 8 > count && ascii < count && count >= 8 && narrowEight(count - 8)) return;
#endif
  if constexpr (std::endian::native == std::endian::little) {
    // Four units at `at` narrowed when they are all ASCII.
    const auto narrowFour = [&](std::size_t at) {
      std::uint64_t units;
      std::memcpy(&units, bytes + 2 * at, 8);
      if (units & 0xFF80FF80FF80FF80ull) return false;
      // Closes the gaps between the characters in two steps. "ABCD" is loaded as
      // 0x0044004300420041, becomes 0x0000444300004241 here and 0x44434241 in the next line, which
      // is stored as the four bytes in order.
      units = (units | units >> 8) & 0x0000FFFF0000FFFFull;
      const auto four = static_cast<std::uint32_t>(units | units >> 16);
      std::memcpy(out + at, &four, 4);
      return true;
    };
    for (; ascii + 4 <= count; ascii += 4)
      if (!narrowFour(ascii)) break;
    if (ascii + 4 > count && ascii < count && count >= 4 && narrowFour(count - 4)) return;
  }
  for (; ascii < count && (bytes[2 * ascii] | (bytes[2 * ascii + 1] << 8)) < 0x80; ++ascii)
    out[ascii] = static_cast<char>(bytes[2 * ascii]);
  if (ascii == count) return;
  // Else first the exact size (an unpaired surrogate takes the three bytes of U+FFFD), then the
  // bytes after the narrowed part.
  std::size_t size = ascii;
  // This pass must choose the same lengths as the writing pass below, which does not check the
  // room left. Every unit needs at least one byte and a surrogate pair takes four, so size is
  // never below count and the resize keeps the narrowed start.
  for (std::size_t i = ascii; i < count; ++i) {
    const char32_t c = unit(i);
    if (c < 0x80) {
      size += 1;
    } else if (c < 0x800) {
      size += 2;
    } else if (isHigh(c) && i + 1 < count && isLow(unit(i + 1))) {
      size += 4;
      ++i;
    } else {
      size += 3;
    }
  }
  result.resize(size);
  // Taken again because the resize may have moved the buffer.
  out = result.data() + ascii;
  for (std::size_t i = ascii; i < count; ++i) {
    char32_t c = unit(i);
    if (isHigh(c) && i + 1 < count && isLow(unit(i + 1))) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
      ++i;
    } else if (IsSurrogate(c)) {
      c = kReplacementCharacter;
    }
    if (c < 0x80) {
      *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
      *out++ = static_cast<char>(0xC0 | (c >> 6));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *out++ = static_cast<char>(0xE0 | (c >> 12));
      *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *out++ = static_cast<char>(0xF0 | (c >> 18));
      *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
}

std::u32string Utf8ToUtf32(std::string_view text) {
  std::u32string result;
  result.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    result += NextUtf8CodePoint(text, pos);
  }
  return result;
}

std::string Utf32ToUtf8(std::u32string_view text) {
  std::string result;
  result.reserve(text.size());
  for (const char32_t c : text) {
    AppendUtf8(result, c);
  }
  return result;
}

bool IsValidUtf8(std::string_view text) {
  char32_t codePoint = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    // Runs of ASCII eight bytes at a time.
    while (pos + 8 <= text.size()) {
      uint64_t word = 0;
      std::memcpy(&word, text.data() + pos, 8);
      // Leaves only the fast loop; the non-ASCII byte may be further on in the word, so single
      // ASCII bytes are stepped over below until it is reached.
      if (word & 0x8080808080808080ull) break;
      pos += 8;
    }
    if (pos >= text.size()) break;
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    if (!DecodeUtf8(text, pos, codePoint)) {
      return false;
    }
  }
  return true;
}

bool IsLetterOrDigit(char32_t codePoint) {
  // Setting bit 0x20 turns "A"-"Z" into "a"-"z", so one range covers both cases. The neighbours
  // stay outside: "@" becomes 0x60 and "[" becomes 0x7B.
  if (codePoint < 0x80)
    return (codePoint >= U'0' && codePoint <= U'9') || ((codePoint | 0x20) >= U'a' && (codePoint | 0x20) <= U'z');
  return platform_text::IsAlphanumeric(codePoint);
}

// Counts code points, not bytes or visible characters: a letter followed by a combining accent
// counts as two, and each ill-formed part as one.
std::size_t Utf8Length(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); ++count) {
    NextUtf8CodePoint(text, pos);
  }
  return count;
}

std::size_t Utf8BoundaryBefore(std::string_view text, std::size_t pos) {
  // Positions at or behind the end answer the end, which also keeps text[pos] below within the
  // text.
  if (pos >= text.size()) return text.size();
  while (pos > 0 && IsUtf8Continuation(text[pos])) --pos;
  return pos;
}

std::size_t Utf8BoundaryAfter(std::string_view text, std::size_t pos) {
  while (pos < text.size() && IsUtf8Continuation(text[pos])) ++pos;
  return std::min(pos, text.size());
}

std::size_t CopyUtf8ToBuffer(std::string_view text, char* buffer, std::size_t size) {
  if (!buffer || size == 0) return 0;
  // Cuts before a character that does not fit whole, with one byte kept for the terminator. "aé"
  // has three bytes; with size 3 the cut at 2 falls inside "é" and moves back to 1, so only "a" is
  // copied.
  const std::size_t n = Utf8BoundaryBefore(text, std::min(text.size(), size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return n;
}

// start and count are in code points. A start behind the end gives an empty text, and a count that
// is too large stops at the end.
std::string Utf8Substr(std::string_view text, std::size_t start, std::size_t count) {
  std::size_t pos = 0;
  for (std::size_t skipped = 0; skipped < start && pos < text.size(); ++skipped) {
    NextUtf8CodePoint(text, pos);
  }
  const std::size_t begin = pos;
  for (std::size_t taken = 0; taken < count && pos < text.size(); ++taken) {
    NextUtf8CodePoint(text, pos);
  }
  return std::string(text.substr(begin, pos - begin));
}

// ---- Case ------------------------------------------------------------------------------------

std::string UpperCase(std::string_view text) {
  return IsAscii(text) ? AsciiUpperCase(text) : platform_text::UpperUtf8(text);
}

std::string LowerCase(std::string_view text) {
  return IsAscii(text) ? AsciiLowerCase(text) : platform_text::LowerUtf8(text);
}

int CompareText(std::string_view a, std::string_view b) {
  // Both routes order by the folded, lower-case form, so a list mixing ASCII and other texts sorts
  // consistently.
  if (IsAscii(a) && IsAscii(b)) {
    // Unicode case folding of ASCII is exactly "A"-"Z" to lower case.
    return CompareFoldedBytes(a, b, AsciiToLower);
  }
  return platform_text::CompareFoldedUtf8(a, b);
}

bool SameText(std::string_view a, std::string_view b) {
  // Sizes can be compared first only when both texts are ASCII. Otherwise equal texts may differ
  // in length: "ß" folds to "ss", and the Kelvin sign to a plain "k".
  if (IsAscii(a) && IsAscii(b)) {
    return AsciiSameText(a, b);
  }
  return platform_text::CompareFoldedUtf8(a, b) == 0;
}

std::string FoldCase(std::string_view text) {
  // Unicode case folding of ASCII is exactly "A"-"Z" to lower case.
  return IsAscii(text) ? AsciiLowerCase(text) : platform_text::FoldUtf8(text);
}

std::string AsciiUpperCase(std::string_view text) { return MapBytes(text, AsciiToUpper); }

std::string AsciiLowerCase(std::string_view text) { return MapBytes(text, AsciiToLower); }

// Folds to upper case, so its order differs from CompareText for the characters between "Z" and
// "a": here "a" comes before "_", as 0x41 is below 0x5F, while in CompareText it comes after, as
// 0x61.
int AsciiCompareText(std::string_view a, std::string_view b) { return CompareFoldedBytes(a, b, AsciiToUpper); }

bool AsciiSameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareFoldedBytes(a, b, AsciiToUpper) == 0;
}

// Bytes compare as unsigned, so well-formed UTF-8 comes out in code-point order. Sign reduces the
// result to -1, 0 or 1, as compare promises only its sign.
int CompareStr(std::string_view a, std::string_view b) { return Sign(a.compare(b)); }
