// The on-disk layout of compound files (versions 3 and 4) as the engine's parts share it: the
// special sector numbers, the header sector, little-endian access, element names (UTF-16 units,
// compared by length and then upper-cased) and file times. Internal to the engine
// (platform/CompoundFile*.cpp); callers use platform/CompoundFile.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace cfb {

// Sector numbers with a meaning of their own.
inline constexpr uint32_t kMaxRegularSector = 0xFFFFFFFAu;
inline constexpr uint32_t kDifatSector = 0xFFFFFFFCu;
inline constexpr uint32_t kFatSector = 0xFFFFFFFDu;
inline constexpr uint32_t kEndOfChain = 0xFFFFFFFEu;
inline constexpr uint32_t kFreeSector = 0xFFFFFFFFu;
// No directory entry.
inline constexpr uint32_t kNoEntry = 0xFFFFFFFFu;

inline constexpr uint32_t kHeaderSize = 512;
inline constexpr uint32_t kHeaderDifatEntries = 109;
inline constexpr uint32_t kMiniSectorSize = 64;
inline constexpr uint32_t kMiniStreamCutoff = 4096;
inline constexpr uint32_t kDirEntrySize = 128;
// Longest element name in UTF-16 units (the terminator makes 32).
inline constexpr uint32_t kMaxNameUnits = 31;
// Version 3 streams stay below this size.
inline constexpr uint64_t kVersion3MaxStreamSize = 0x80000000ull;

inline constexpr uint8_t kTypeUnused = 0;
inline constexpr uint8_t kTypeStorage = 1;
inline constexpr uint8_t kTypeStream = 2;
inline constexpr uint8_t kTypeRoot = 5;

inline constexpr uint8_t kRed = 0;
inline constexpr uint8_t kBlack = 1;

extern const std::array<uint8_t, 8> kSignature;

using TClassId = std::array<uint8_t, 16>;

// The header's fields (the first 512 bytes of the file; in version 4 the rest of its 4096-byte
// sector is zero).
struct THeader {
  uint16_t MinorVersion = 0x003E;
  uint16_t MajorVersion = 3;
  uint16_t ByteOrder = 0xFFFE;
  uint16_t SectorShift = 9;
  uint16_t MiniSectorShift = 6;
  uint32_t NumDirSectors = 0;  // always 0 in version 3
  uint32_t NumFatSectors = 0;
  uint32_t FirstDirSector = kEndOfChain;
  uint32_t TransactionSignature = 0;
  uint32_t MiniStreamCutoff = kMiniStreamCutoff;
  uint32_t FirstMiniFatSector = kEndOfChain;
  uint32_t NumMiniFatSectors = 0;
  uint32_t FirstDifatSector = kEndOfChain;
  uint32_t NumDifatSectors = 0;
  std::array<uint32_t, kHeaderDifatEntries> Difat{};
  bool SignatureMatches = true;

  uint32_t SectorSize() const { return 1u << SectorShift; }
};

// Reads the fields from the first 512 bytes; checks nothing.
THeader DecodeHeader(const uint8_t* bytes);
// Writes the fields into 512 bytes, the signature first.
void EncodeHeader(const THeader& header, uint8_t* bytes);

inline uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t GetU64(const uint8_t* p) { return GetU32(p) | (static_cast<uint64_t>(GetU32(p + 4)) << 32); }
inline void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PutU64(uint8_t* p, uint64_t v) {
  PutU32(p, static_cast<uint32_t>(v));
  PutU32(p + 4, static_cast<uint32_t>(v >> 32));
}

// ---- Names --------------------------------------------------------------------------------------

// UTF-8 to UTF-16 units; false for text that is not UTF-8.
bool Utf8ToUnits(std::string_view text, std::u16string& units);
// UTF-16 units to UTF-8; a lone surrogate becomes U+FFFD.
std::string UnitsToUtf8(std::u16string_view units);
// The name's comparison key: each unit upper-cased by the simple Unicode mapping (units outside the
// basic plane and surrogates unchanged). Two names are the same element when their keys are equal.
std::u16string NameKey(std::u16string_view name);
// The format's order of names: the shorter first, then by the keys' units.
struct TNameOrder {
  bool operator()(const std::u16string& a, const std::u16string& b) const {
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
  }
};
// The units of a name to store: raises ECompoundFileError (STG_E_INVALIDNAME) for an empty name, a
// name longer than 31 units, or one holding "/", "\", ":" or "!".
std::u16string CheckedElementName(const std::string& name);

// ---- Times --------------------------------------------------------------------------------------

// The current time as a file time (100-nanosecond steps since 1601-01-01 UTC).
uint64_t FileTimeNow();

}  // namespace cfb
