// The binary resource cache ("resources.cache" in the user's cache folder): the installation
// resources of the servers loaded at start-up, as they are after the system updates and tree copies,
// so that a later start need not parse the servers' resource files. TResStream reads and writes its
// little-endian items; TResourcesList::LoadResourcesCache / SaveResourcesCache (client/
// ServerResources.h) read and write the whole file.
//
// Items:
//   Boolean   1 byte, 0 or 1
//   Integer   4 bytes (also the DWORDs)
//   String    empty: a 4-byte 0; else 2 bytes code page 1200, 2 bytes character size 2, 4 bytes
//             reference count -1, 4 bytes length L in characters, L UTF-16LE characters and a zero
//             character (14 + 2·L bytes)
//   Shortcut  String text, Integer key, 2 bytes modifier set
//
// Reading never trusts the bytes: every item is checked against the bytes left, and anything that
// does not fit raises EResCacheError.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/RT_Exceptions.h"
#include "platform/MappedFile.h"
#include "platform/RT_MemoryStream.h"

class TServerRecord;

// A cache file that does not hold what it should.
class EResCacheError : public Exception {
 public:
  using Exception::Exception;
};

// The first String of every cache file.
inline constexpr std::string_view kResourcesCacheHeader = "ZEB.RCSCache 1.1";
// Trees in a cache nest at most this deep (the resource files allow 256 levels; copies and updates
// may add some); a cache with deeper trees, or with a tree that holds itself, is damaged.
inline constexpr int kMaxCachedTreeNesting = 1024;
// The cache file's name inside the user's cache folder.
inline constexpr std::string_view kResourcesCacheFileName = "resources.cache";

// The cache kinds of resource records, by exact class.
enum TResCacheKind : int32_t {
  rckEnd = 0,  // ends a bucket section
  rckProcessLauncher = 1,
  rckSeparator = 2,
  rckLink = 3,
  rckTree = 4,
  rckOther = 5,  // ID only
};

// A memory stream whose capacity grows in whole multiples of 4,194,304 bytes. A stream loaded from a
// file reads the file's mapping in place until something is written to it, which first copies it
// (the cache file is only ever replaced whole, by renaming a new file over it).
class TResStream : public TStream {
 public:
  static constexpr int64_t kCapacityStep = 4194304;

  TResStream() = default;

  // ---- TStream ----
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t newSize) override;
  int64_t GetSize() override { return Size(); }

  int64_t Size() const { return static_cast<int64_t>(FMapped.IsOpen() ? FMapped.Size() : FData.size()); }
  int64_t Capacity() const { return static_cast<int64_t>(FData.capacity()); }
  int64_t Position() const { return FPosition; }
  int64_t BytesLeft() const { return Size() - FPosition; }
  const uint8_t* Memory() const { return FMapped.IsOpen() ? FMapped.Data() : FData.data(); }

  // The whole file becomes the content (position 0); false when it cannot be read.
  bool LoadFromFile(const std::string& fileName);
  // The bytes become the whole content; position 0.
  void SetBytes(std::string_view bytes);
  // The content as bytes.
  std::string Bytes() const { return std::string(reinterpret_cast<const char*>(Memory()), static_cast<size_t>(Size())); }

  // ---- Items; reading past the end or a malformed item raises EResCacheError ----
  bool ReadBoolean() {
    Need(1);
    const uint8_t value = Memory()[FPosition++];
    if (value > 1) RaiseBadBoolean();
    return value == 1;
  }
  int32_t ReadInteger() { return static_cast<int32_t>(ReadDWord()); }
  uint32_t ReadDWord() {
    Need(4);
    const uint8_t* p = Memory() + FPosition;
    FPosition += 4;
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
  }
  int16_t ReadWord() {
    Need(2);
    const uint8_t* p = Memory() + FPosition;
    FPosition += 2;
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
  }
  // The text in UTF-8, converted once as it is read.
  std::string ReadString();
  // The same into `text`, which it replaces: a member read in place, without a copy of the text.
  void ReadString(std::string& text);
  // A shortcut: its text, key and modifier set.
  void ReadShortcut(std::string& text, int32_t& key, int16_t& shift);

  void WriteBoolean(bool value);
  void WriteInteger(int32_t value);
  void WriteDWord(uint32_t value);
  void WriteWord(int16_t value);
  // From UTF-8.
  void WriteString(std::string_view text);
  void WriteShortcut(std::string_view text, int32_t key, int16_t shift);

 private:
  void Need(int64_t count) const {
    if (count < 0 || count > BytesLeft()) RaiseEndInsideItem();
  }
  [[noreturn]] void RaiseEndInsideItem() const;
  [[noreturn]] static void RaiseBadBoolean();
  // Before a change: a mapped file's bytes become the stream's own.
  void Own();
  void Reserve(int64_t size);
  void Append(const void* data, size_t count);

  std::vector<uint8_t> FData;
  platform_files::TMappedFile FMapped;
  int64_t FPosition = 0;
};

// The file facts a cache entry holds: the last-write time as 100 ns intervals since 1601-01-01 and
// the byte size, each split into its low and high 32 bits; all 0 when the file cannot be examined.
struct TResCacheFileStamp {
  uint32_t TimeLow = 0, TimeHigh = 0, SizeLow = 0, SizeHigh = 0;
  bool operator==(const TResCacheFileStamp&) const = default;
};
TResCacheFileStamp ResCacheFileStamp(const std::string& path);

// The path of "resources.cache" in the user's cache folder of this installation.
std::string ResourcesCachePath();
