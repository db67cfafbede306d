/*
 * Decides whether a file is a .NET image by following its headers with small reads: the DOS header
 * gives the place of the PE header, whose optional header holds the data directories. HasCliHeader
 * stops with false at the first read or test that fails, so the file is never loaded whole.
 */
#include "platform/dotnet/AssemblyFiles.h"

#include <cstdint>
#include <fstream>

namespace {

constexpr uint32_t kCliHeaderEntry = 14;

bool ReadAt(std::ifstream& in, uint64_t offset, void* into, std::size_t size) {
  // Seeking beyond the end may succeed; it is the read or its count that then fails. The callers
  // give up at once, so the stream's error state need not be cleared.
  in.seekg(static_cast<std::streamoff>(offset));
  return in && in.read(static_cast<char*>(into), static_cast<std::streamsize>(size)) &&
         in.gcount() == static_cast<std::streamsize>(size);
}

uint32_t Little(const uint8_t* bytes, int count) {
  uint32_t value = 0;
  // Runs from the last byte to the first, so the result does not depend on the machine's byte
  // order: 80 00 00 00 gives 0x80. `count` may be at most 4.
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

}  // namespace

bool HasCliHeader(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  uint8_t dos[64];
  if (!ReadAt(in, 0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') return false;
  const uint32_t peOffset = Little(dos + 0x3C, 4);
  // The signature and the file header (20 bytes), then the optional header.
  uint8_t header[24];
  if (!ReadAt(in, peOffset, header, sizeof header) || header[0] != 'P' || header[1] != 'E' || header[2] || header[3])
    return false;
  const uint32_t optionalSize = Little(header + 20, 2);
  // Widened to 64 bits, since an offset near 0xFFFFFFFF taken from the file would wrap when 24 is
  // added.
  const uint64_t optional = uint64_t{peOffset} + 24;
  uint8_t magic[2];
  if (!ReadAt(in, optional, magic, 2)) return false;
  // PE32 keeps its directory count at 92 and directories from 96; PE32+ at 108 and 112.
  const uint32_t kind = Little(magic, 2);
  if (kind != 0x10B && kind != 0x20B) return false;
  const uint32_t countAt = kind == 0x10B ? 92 : 108;
  uint8_t count[4];
  // The field must lie within the size the file states for its optional header, or bytes of the
  // section table could be taken for it.
  if (countAt + 4 > optionalSize || !ReadAt(in, optional + countAt, count, 4)) return false;
  if (Little(count, 4) <= kCliHeaderEntry) return false;
  // Gives 92 + 4 + 8 * 14 = 208 for PE32 and 224 for PE32+.
  const uint32_t entryAt = countAt + 4 + 8 * kCliHeaderEntry;
  uint8_t entry[8];
  if (entryAt + 8 > optionalSize || !ReadAt(in, optional + entryAt, entry, 8)) return false;
  return Little(entry, 4) != 0 && Little(entry + 4, 4) != 0;
}
