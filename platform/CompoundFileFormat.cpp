/*
 * Converts the basic values of the format between memory and disk form: the header, element names
 * and timestamps. Header fields are read and written at matching fixed offsets, so a change to one
 * direction needs the same change in the other. Names arrive as UTF-8, are checked and held as
 * UTF-16 units, and are folded to upper case to make the keys by which a directory finds its
 * children.
 */
#include "platform/CompoundFileFormat.h"

#include <chrono>
#include <cstring>
#include <cwctype>

#include <locale.h>
#include <wctype.h>

#include "base/RT_Text.h"
#include "platform/CompoundFileErrors.h"

namespace cfb {

const std::array<uint8_t, 8> kSignature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

THeader DecodeHeader(const uint8_t* b) {
  THeader h;
  // A mismatch is just recorded, and the remaining fields are decoded regardless; judging them is
  // left to the caller.
  h.SignatureMatches = std::memcmp(b, kSignature.data(), kSignature.size()) == 0;
  h.MinorVersion = GetU16(b + 0x18);
  h.MajorVersion = GetU16(b + 0x1A);
  h.ByteOrder = GetU16(b + 0x1C);
  h.SectorShift = GetU16(b + 0x1E);
  h.MiniSectorShift = GetU16(b + 0x20);
  h.NumDirSectors = GetU32(b + 0x28);
  h.NumFatSectors = GetU32(b + 0x2C);
  h.FirstDirSector = GetU32(b + 0x30);
  h.TransactionSignature = GetU32(b + 0x34);
  h.MiniStreamCutoff = GetU32(b + 0x38);
  h.FirstMiniFatSector = GetU32(b + 0x3C);
  h.NumMiniFatSectors = GetU32(b + 0x40);
  h.FirstDifatSector = GetU32(b + 0x44);
  h.NumDifatSectors = GetU32(b + 0x48);
  for (uint32_t i = 0; i < kHeaderDifatEntries; ++i) h.Difat[i] = GetU32(b + 0x4C + 4 * i);
  return h;
}

void EncodeHeader(const THeader& h, uint8_t* b) {
  // Clearing first leaves the bytes that no field below covers, such as 0x08 to 0x17, at zero.
  std::memset(b, 0, kHeaderSize);
  std::memcpy(b, kSignature.data(), kSignature.size());
  PutU16(b + 0x18, h.MinorVersion);
  PutU16(b + 0x1A, h.MajorVersion);
  PutU16(b + 0x1C, h.ByteOrder);
  PutU16(b + 0x1E, h.SectorShift);
  PutU16(b + 0x20, h.MiniSectorShift);
  PutU32(b + 0x28, h.NumDirSectors);
  PutU32(b + 0x2C, h.NumFatSectors);
  PutU32(b + 0x30, h.FirstDirSector);
  PutU32(b + 0x34, h.TransactionSignature);
  PutU32(b + 0x38, h.MiniStreamCutoff);
  PutU32(b + 0x3C, h.FirstMiniFatSector);
  PutU32(b + 0x40, h.NumMiniFatSectors);
  PutU32(b + 0x44, h.FirstDifatSector);
  PutU32(b + 0x48, h.NumDifatSectors);
  for (uint32_t i = 0; i < kHeaderDifatEntries; ++i) PutU32(b + 0x4C + 4 * i, h.Difat[i]);
}

// Strict decoding: the lead byte gives the length, then the continuation bytes add six bits each.
// On false, `units` may already hold the part converted before the bad sequence.
bool Utf8ToUnits(std::string_view text, std::u16string& units) {
  units.clear();
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    uint32_t cp;
    size_t len;
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      len = 4;
    } else {
      return false;
    }
    if (i + len > text.size()) return false;
    for (size_t k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(text[i + k]);
      if (!IsUtf8Continuation(text[i + k])) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Indexed by sequence length, this refuses overlong forms: C0 80 decodes to 0, below the 0x80
    // that two bytes must reach. Surrogate code points and values above 0x10FFFF are refused as
    // well.
    static const uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    // Splits into a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give
    // D83D and whose lower ten bits 0x200 give DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  return true;
}

std::string UnitsToUtf8(std::u16string_view units) {
  std::string out;
  for (size_t i = 0; i < units.size(); ++i) {
    uint32_t cp = units[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      // The low half has been consumed together with the high one.
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      // A surrogate without its partner becomes the replacement character, which keeps the output
      // valid UTF-8. Such a name does not convert back to the same units.
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

namespace {

// The C library's Unicode character tables (the C.UTF-8 locale), made once; null where the system
// has none, and then only ASCII letters change.
locale_t UnicodeLocale() {
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return locale;
}

char16_t UpperUnit(char16_t unit) {
  // ASCII is settled without the locale, so these letters fold the same on every system.
  if (unit < 0x80) return (unit >= 'a' && unit <= 'z') ? static_cast<char16_t>(unit - 'a' + 'A') : unit;
  // Halves of a surrogate pair pass unchanged, so characters outside the basic plane are matched
  // without folding.
  if (unit >= 0xD800 && unit <= 0xDFFF) return unit;
  const locale_t locale = UnicodeLocale();
  if (!locale) return unit;
  const wint_t upper = towupper_l(static_cast<wint_t>(unit), locale);
  // A mapping that leaves the basic plane keeps the unit as it is.
  return upper <= 0xFFFF ? static_cast<char16_t>(upper) : unit;
}

}  // namespace

std::u16string NameKey(std::u16string_view name) {
  std::u16string key(name);
  // Folding goes unit by unit, so the key is as long as the name. "Data" and "DATA" share the key
  // "DATA" and therefore cannot both be children of one storage.
  for (char16_t& unit : key) unit = UpperUnit(unit);
  return key;
}

std::u16string CheckedElementName(const std::string& name) {
  std::u16string units;
  // The conversion must precede the remaining tests, which look at its result. Length is counted
  // in UTF-16 units, so a character outside the basic plane counts as two. The zero unit needs its
  // own search because the literal given to find_first_of ends at its first zero.
  if (name.empty() || !Utf8ToUnits(name, units) || units.size() > kMaxNameUnits ||
      units.find_first_of(u"/\\:!") != std::u16string::npos || units.find(u'\0') != std::u16string::npos)
    ThrowCompoundFileError(STG_E_INVALIDNAME, name);
  return units;
}

uint64_t FileTimeNow() {
  // 1601-01-01 to 1970-01-01 in 100-nanosecond steps.
  constexpr uint64_t kUnixEpoch = 116444736000000000ull;
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  // One second after the 1970 epoch is 1000000000 ns, or 10000000 steps, giving
  // 116444736010000000.
  return kUnixEpoch + static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100);
}

}  // namespace cfb
