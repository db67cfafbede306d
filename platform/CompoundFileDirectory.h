// The directory of a compound file as the engine holds it while the file is open: one entry per
// storage and stream (the root first), each storage with its children ordered by the format's name
// order, each stream with its sectors; and the directory sectors written from it, with each
// storage's children laid out as a balanced red-black tree. Internal to the engine.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/CompoundFileFormat.h"

namespace cfb {

struct TEntry {
  std::u16string Name;
  uint8_t Type = kTypeUnused;
  TClassId ClassId{};
  uint32_t StateBits = 0;
  uint64_t Created = 0;
  uint64_t Modified = 0;
  // A stream's size; the root's is the size of the mini stream.
  uint64_t Size = 0;
  // A stream's sectors: mini sectors below the cut-off, regular sectors from it on; the root's are
  // the regular sectors of the mini stream.
  std::vector<uint32_t> Sectors;
  uint32_t Parent = kNoEntry;
  // A storage's children: name key -> entry index.
  std::map<std::u16string, uint32_t, TNameOrder> Children;
  // Tells entries apart that reuse one index over time.
  uint64_t Serial = 0;

  bool IsStorage() const { return Type == kTypeStorage || Type == kTypeRoot; }
  bool InMiniStream() const { return Type == kTypeStream && Size < kMiniStreamCutoff; }
};

struct TDirectory {
  std::vector<TEntry> Entries;  // index 0 is the root; unused entries have kTypeUnused
  std::vector<uint32_t> FreeEntries;
  std::vector<bool> MiniUsed;   // mini sectors in use
  uint64_t NextSerial = 1;

  TEntry& Root() { return Entries[0]; }
  // The child of the storage with the name, or kNoEntry.
  uint32_t Find(uint32_t storage, const std::u16string& name) const;
  // Adds an entry below the storage (the name must be free there); answers its index.
  uint32_t Add(uint32_t storage, TEntry entry);
  // Takes the entry out of its storage and frees its index (its own children must be gone).
  void Remove(uint32_t index);
  // Whether `index` is `ancestor` or lies below it.
  bool IsWithin(uint32_t index, uint32_t ancestor) const;
};

// The directory as sectors: entries in tree order from the root, padded to whole sectors.
std::vector<uint8_t> EncodeDirectory(const TDirectory& directory, uint32_t sectorSize);

// One entry's 128 bytes as read, before the tree is checked.
struct TRawEntry {
  std::u16string Name;
  bool NameTerminated = true;  // the name length is even, at most 64 and ends in a zero unit
  uint8_t Type = 0;
  uint32_t Left = kNoEntry, Right = kNoEntry, Child = kNoEntry;
  TClassId ClassId{};
  uint32_t StateBits = 0;
  uint64_t Created = 0, Modified = 0;
  uint32_t StartSector = kEndOfChain;
  uint64_t Size = 0;
};
TRawEntry DecodeEntry(const uint8_t* bytes, uint16_t majorVersion);

}  // namespace cfb
