/*
 * Keeps the in-memory directory table and converts between its entries and their on-disk bytes.
 * Entries refer to each other by index, so adding and removing must keep three things in step: the
 * entry itself, the parent's child map and the list of free indexes. Encoding runs in passes over
 * that table: number the reachable entries, build one tree per storage, then write the entries
 * with their links translated to the new numbers. Decoding goes one entry at a time and leaves the
 * links as raw numbers.
 */
#include "platform/CompoundFileDirectory.h"

#include <bit>
#include <cstring>

namespace cfb {

uint32_t TDirectory::Find(uint32_t storage, const std::u16string& name) const {
  const auto& children = Entries[storage].Children;
  auto it = children.find(NameKey(name));
  return it == children.end() ? kNoEntry : it->second;
}

uint32_t TDirectory::Add(uint32_t storage, TEntry entry) {
  entry.Parent = storage;
  entry.Serial = NextSerial++;
  // The key is taken now because the entry, name included, is moved away below.
  const std::u16string key = NameKey(entry.Name);
  uint32_t index;
  // A freed index is reused before the table grows. The fresh serial is what distinguishes the new
  // entry from an earlier one at the same index.
  if (!FreeEntries.empty()) {
    index = FreeEntries.back();
    FreeEntries.pop_back();
    Entries[index] = std::move(entry);
  } else {
    index = static_cast<uint32_t>(Entries.size());
    Entries.push_back(std::move(entry));
  }
  // The storage is looked up again by index here, since push_back may have moved the table.
  // emplace keeps an existing key, so a duplicate name would leave the new entry outside its
  // parent's children.
  Entries[storage].Children.emplace(key, index);
  return index;
}

void TDirectory::Remove(uint32_t index) {
  TEntry& entry = Entries[index];
  // This must come before the reset below, which wipes the parent and the name that the erase
  // needs.
  if (entry.Parent != kNoEntry) Entries[entry.Parent].Children.erase(NameKey(entry.Name));
  entry = TEntry{};
  FreeEntries.push_back(index);
}

bool TDirectory::IsWithin(uint32_t index, uint32_t ancestor) const {
  for (uint32_t at = index; at != kNoEntry; at = Entries[at].Parent)
    if (at == ancestor) return true;
  return false;
}

namespace {

struct TLinks {
  uint32_t Left = kNoEntry, Right = kNoEntry, Child = kNoEntry;
  uint8_t Color = kBlack;
};

void EncodeEntry(const TEntry& e, const TLinks& links, uint32_t startSector, uint8_t* b) {
  std::memset(b, 0, kDirEntrySize);
  for (size_t i = 0; i < e.Name.size(); ++i) PutU16(b + 2 * i, e.Name[i]);
  // The length is in bytes and counts the closing zero unit, which the memset has already
  // supplied: "Data" gives (4 + 1) * 2 = 10.
  PutU16(b + 0x40, static_cast<uint16_t>((e.Name.size() + 1) * 2));
  b[0x42] = e.Type;
  b[0x43] = links.Color;
  PutU32(b + 0x44, links.Left);
  PutU32(b + 0x48, links.Right);
  PutU32(b + 0x4C, links.Child);
  std::memcpy(b + 0x50, e.ClassId.data(), e.ClassId.size());
  PutU32(b + 0x60, e.StateBits);
  PutU64(b + 0x64, e.Created);
  PutU64(b + 0x6C, e.Modified);
  PutU32(b + 0x74, startSector);
  PutU64(b + 0x78, e.Size);
}

void EncodeUnused(uint8_t* b) {
  std::memset(b, 0, kDirEntrySize);
  PutU32(b + 0x44, kNoEntry);
  PutU32(b + 0x48, kNoEntry);
  PutU32(b + 0x4C, kNoEntry);
}

// Lays the sorted children [lo, hi) out as a tree: the middle one on top, the halves below it. The
// nodes of the deepest level are red, all others black, so every path holds as many black nodes.
uint32_t BuildTree(const std::vector<uint32_t>& sorted, size_t lo, size_t hi, unsigned depth, unsigned redDepth,
                   std::vector<TLinks>& links) {
  if (lo >= hi) return kNoEntry;
  const size_t mid = lo + (hi - lo) / 2;
  const uint32_t node = sorted[mid];
  links[node].Left = BuildTree(sorted, lo, mid, depth + 1, redDepth, links);
  links[node].Right = BuildTree(sorted, mid + 1, hi, depth + 1, redDepth, links);
  links[node].Color = (depth == redDepth && depth > 0) ? kRed : kBlack;
  return node;
}

}  // namespace

std::vector<uint8_t> EncodeDirectory(const TDirectory& dir, uint32_t sectorSize) {
  // Disk indexes in the order of a walk from the root: each storage's children follow it.
  std::vector<uint32_t> order;
  // Freed entries are not reached by the walk, so they keep kNoEntry here and the written
  // directory has no gaps from them.
  std::vector<uint32_t> diskIndex(dir.Entries.size(), kNoEntry);
  order.push_back(0);
  // The list grows while it is walked, hence the index instead of iterators, which push_back could
  // invalidate.
  for (size_t i = 0; i < order.size(); ++i)
    for (const auto& [key, child] : dir.Entries[order[i]].Children) order.push_back(child);
  for (size_t i = 0; i < order.size(); ++i) diskIndex[order[i]] = static_cast<uint32_t>(i);

  std::vector<TLinks> links(dir.Entries.size());
  for (uint32_t index : order) {
    const TEntry& e = dir.Entries[index];
    if (e.Children.empty()) continue;
    std::vector<uint32_t> sorted;
    sorted.reserve(e.Children.size());
    for (const auto& [key, child] : e.Children) sorted.push_back(child);
    // The deepest level is floor(log2(n)). Five children give bit_width 3, so depth 2: the third
    // child is on top, the second and fifth below it, and the first and fourth are red. A single
    // child gives depth 0 and stays black.
    const unsigned redDepth = static_cast<unsigned>(std::bit_width(sorted.size()) - 1);
    links[index].Child = BuildTree(sorted, 0, sorted.size(), 0, redDepth, links);
  }
  auto toDisk = [&](uint32_t index) { return index == kNoEntry ? kNoEntry : diskIndex[index]; };

  const uint32_t perSector = sectorSize / kDirEntrySize;
  // Rounds up to whole sectors: with 512-byte sectors and 128-byte entries, 5 entries become 8,
  // the last 3 written as unused.
  const size_t count = (order.size() + perSector - 1) / perSector * perSector;
  std::vector<uint8_t> bytes(count * kDirEntrySize);
  for (size_t i = 0; i < count; ++i) {
    uint8_t* b = bytes.data() + i * kDirEntrySize;
    if (i >= order.size()) {
      EncodeUnused(b);
      continue;
    }
    const TEntry& e = dir.Entries[order[i]];
    TLinks disk;
    disk.Left = toDisk(links[order[i]].Left);
    disk.Right = toDisk(links[order[i]].Right);
    disk.Child = toDisk(links[order[i]].Child);
    disk.Color = links[order[i]].Color;
    uint32_t start = kEndOfChain;
    // Storages own no sectors and store 0. The root takes the other branch and stores the first
    // sector of the mini stream; an empty stream keeps the end-of-chain mark.
    if (e.Type == kTypeStorage) start = 0;
    else if (!e.Sectors.empty()) start = e.Sectors[0];
    EncodeEntry(e, disk, start, b);
  }
  return bytes;
}

TRawEntry DecodeEntry(const uint8_t* b, uint16_t majorVersion) {
  TRawEntry r;
  const uint16_t nameBytes = GetU16(b + 0x40);
  r.Type = b[0x42];
  // The bound of 64 is tested before the terminator is read, so that read stays inside the name
  // field. A length of 0 passes and yields an empty name.
  if (nameBytes % 2 != 0 || nameBytes > 64 || (nameBytes > 0 && GetU16(b + nameBytes - 2) != 0)) {
    r.NameTerminated = false;
  } else if (nameBytes >= 2) {
    for (uint16_t i = 0; i + 1 < nameBytes / 2; ++i) {
      const uint16_t unit = GetU16(b + 2 * i);
      // A zero before the counted end marks the name as badly terminated; the units ahead of it
      // are kept.
      if (unit == 0) {
        r.NameTerminated = false;
        break;
      }
      r.Name.push_back(static_cast<char16_t>(unit));
    }
  }
  r.Left = GetU32(b + 0x44);
  r.Right = GetU32(b + 0x48);
  r.Child = GetU32(b + 0x4C);
  std::memcpy(r.ClassId.data(), b + 0x50, r.ClassId.size());
  r.StateBits = GetU32(b + 0x60);
  r.Created = GetU64(b + 0x64);
  r.Modified = GetU64(b + 0x6C);
  r.StartSector = GetU32(b + 0x74);
  r.Size = GetU64(b + 0x78);
  // Version 3 keeps 32-bit sizes; older writers left the upper half undefined.
  if (majorVersion == 3) r.Size &= 0xFFFFFFFFull;
  return r;
}

}  // namespace cfb
