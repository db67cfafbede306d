// Helpers of the compound-file tests: content of known bytes, a tree of storages and streams written
// into a file and read back as a listing, the independent reader (python3-olefile) run on a file,
// and raw access to a file's header, FAT and directory entries for making damaged copies.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/CompoundFile.h"

namespace cfb_test {

// The opening modes the tests use: a root or child opened for writing by this opener alone.
inline constexpr uint32_t kChild = STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
inline constexpr uint32_t kExclusive = STGM_SHARE_EXCLUSIVE | STGM_READWRITE;

// ASCII letters upper-cased.
inline std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// `size` bytes that depend on the seed and the position.
std::string Content(size_t size, uint32_t seed);

// One element of a tree: "A\B\Name"; a storage's path ends with "\".
struct TItem {
  std::string Path;
  std::string Content;  // streams only
  bool IsStorage() const { return !Path.empty() && Path.back() == '\\'; }
};

// Writes the items (storages before what they hold) below the storage.
void WriteTree(TCompoundStorage& root, const std::vector<TItem>& items);
// Everything below the storage: path -> content ("" for storages, whose paths end with "\").
std::map<std::string, std::string> ReadTree(TCompoundStorage& root);
std::map<std::string, std::string> Expected(const std::vector<TItem>& items);

// Below the storage, the storage `name` with `depth` storages nested in it one inside the other
// (each named "s"), the innermost holding the stream "leaf" ("bottom"). Nothing is committed.
void WriteNestedStorages(TCompoundStorage& storage, const std::string& name, int depth);
// How many storages nest one inside the other from the storage `name` down, walked without
// recursion; -1 when the innermost one lacks the stream "leaf" with "bottom".
int NestedDepth(TCompoundStorage& storage, const std::string& name);

// Runs a shell command; answers its exit code and puts what it printed into `output`.
int Run(const std::string& command, std::string* output = nullptr);
// The python3 interpreter that has olefile.
std::string Python();
// The tree as olefile reads it from the file: path -> content, storages with a trailing "\".
// Fails the test when olefile cannot read the file.
std::map<std::string, std::string> OlefileTree(const std::string& file);

// ---- Raw file access ----------------------------------------------------------------------------

class TRawFile {
 public:
  explicit TRawFile(const std::string& path);
  void Save() const;

  uint32_t SectorSize() const { return 1u << U16(0x1E); }
  uint64_t SectorOffset(uint32_t sector) const { return (static_cast<uint64_t>(sector) + 1) * SectorSize(); }
  uint16_t U16(uint64_t at) const;
  uint32_t U32(uint64_t at) const;
  void SetU16(uint64_t at, uint16_t value);
  void SetU32(uint64_t at, uint32_t value);
  void SetU64(uint64_t at, uint64_t value);

  // The FAT as the header and DIFAT list it.
  uint32_t Fat(uint32_t sector) const;
  void SetFat(uint32_t sector, uint32_t next);
  // The byte offset of the FAT entry of a sector.
  uint64_t FatEntryOffset(uint32_t sector) const;
  // The byte offset of the directory entry with the name (the root: "Root Entry").
  uint64_t EntryOffset(const std::string& name) const;
  uint32_t StartSector(const std::string& name) const { return U32(EntryOffset(name) + 0x74); }
  // The byte offset of the directory entry with the index.
  uint64_t EntryAt(uint32_t index) const;

  std::string Bytes;

 private:
  std::string FPath;
};

}  // namespace cfb_test
