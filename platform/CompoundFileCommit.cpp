// Commit and revert of one open compound file.
//
// A commit writes, in this order, the cached stream data, the directory, the mini FAT, the FAT and
// the DIFAT, all into sectors the committed state does not use; flushes; writes the header sector in
// one write; and flushes again. Until that header write the file on disk still is the last commit,
// so a failure at any step leaves it whole. Only then do the old state's sectors become free.
#include <algorithm>
#include <vector>

#include "platform/CompoundFileCore.h"

namespace cfb {

namespace {

void Link(std::vector<uint32_t>& table, const std::vector<uint32_t>& chain) {
  for (size_t i = 0; i < chain.size(); ++i) table[chain[i]] = i + 1 < chain.size() ? chain[i + 1] : kEndOfChain;
}

std::vector<uint8_t> TableBytes(const std::vector<uint32_t>& table, size_t sectors, uint32_t sectorSize) {
  std::vector<uint8_t> bytes(sectors * sectorSize, 0xFF);
  for (size_t i = 0; i < table.size(); ++i) PutU32(bytes.data() + 4 * i, table[i]);
  return bytes;
}

}  // namespace

void TCore::Commit() {
  TSectorFile& sectors = *Sectors;
  const uint32_t sectorSize = sectors.SectorSize();
  TDirectory& dir = Working;

  // The mini stream loses its unused end.
  size_t miniCount = dir.MiniUsed.size();
  while (miniCount > 0 && !dir.MiniUsed[miniCount - 1]) --miniCount;
  dir.MiniUsed.resize(miniCount);
  dir.Root().Size = static_cast<uint64_t>(miniCount) * kMiniSectorSize;
  Io->ChainResize(dir.Root().Sectors, (dir.Root().Size + sectorSize - 1) / sectorSize);
  Io->ResetSearch();

  THeader header = Header;
  try {
    sectors.FlushDirty();

    const std::vector<uint8_t> dirBytes = EncodeDirectory(dir, sectorSize);
    std::vector<uint32_t> miniFat(miniCount, kFreeSector);
    for (const TEntry& e : dir.Entries)
      if (e.InMiniStream()) Link(miniFat, e.Sectors);
    const size_t miniFatSectorCount = (miniCount * 4 + sectorSize - 1) / sectorSize;

    auto allocate = [&] { return sectors.Allocate(TSectorFile::kPending); };
    std::vector<uint32_t> dirSectors(dirBytes.size() / sectorSize), miniFatSectors(miniFatSectorCount);
    std::generate(dirSectors.begin(), dirSectors.end(), allocate);
    std::generate(miniFatSectors.begin(), miniFatSectors.end(), allocate);
    // FAT and DIFAT sectors until they cover every sector of the new state, themselves included
    // (sectors behind it are cut off once the header is written).
    const uint32_t perFat = sectorSize / 4;
    const uint32_t perDifat = perFat - 1;
    uint64_t covered = 0;
    const auto& flags = sectors.Flags();
    for (size_t s = flags.size(); s > 0; --s)
      if (flags[s - 1] & (TSectorFile::kWorking | TSectorFile::kPending)) {
        covered = s;
        break;
      }
    auto allocateTable = [&] {
      const uint32_t s = allocate();
      covered = std::max<uint64_t>(covered, s + 1ull);
      return s;
    };
    std::vector<uint32_t> fatSectors, difatSectors;
    for (;;) {
      if (fatSectors.size() * static_cast<uint64_t>(perFat) < covered) {
        fatSectors.push_back(allocateTable());
        continue;
      }
      const size_t difatNeeded =
          fatSectors.size() > kHeaderDifatEntries ? (fatSectors.size() - kHeaderDifatEntries + perDifat - 1) / perDifat : 0;
      if (difatSectors.size() < difatNeeded) {
        difatSectors.push_back(allocateTable());
        continue;
      }
      break;
    }

    std::vector<uint32_t> fat(fatSectors.size() * static_cast<size_t>(perFat), kFreeSector);
    for (const TEntry& e : dir.Entries)
      if (e.Type == kTypeStream && !e.InMiniStream()) Link(fat, e.Sectors);
    Link(fat, dir.Root().Sectors);
    Link(fat, dirSectors);
    Link(fat, miniFatSectors);
    for (uint32_t s : fatSectors) fat[s] = kFatSector;
    for (uint32_t s : difatSectors) fat[s] = kDifatSector;

    std::vector<uint8_t> difatBytes(difatSectors.size() * static_cast<size_t>(sectorSize), 0xFF);
    for (size_t i = kHeaderDifatEntries; i < fatSectors.size(); ++i) {
      const size_t k = i - kHeaderDifatEntries;
      PutU32(difatBytes.data() + (k / perDifat) * sectorSize + (k % perDifat) * 4, fatSectors[i]);
    }
    for (size_t d = 0; d < difatSectors.size(); ++d)
      PutU32(difatBytes.data() + d * sectorSize + perDifat * 4,
             d + 1 < difatSectors.size() ? difatSectors[d + 1] : kEndOfChain);

    sectors.WriteSectors(dirSectors, dirBytes.data(), TCompoundFileStep::Directory);
    sectors.WriteSectors(miniFatSectors, TableBytes(miniFat, miniFatSectorCount, sectorSize).data(),
                         TCompoundFileStep::Tables);
    sectors.WriteSectors(fatSectors, TableBytes(fat, fatSectors.size(), sectorSize).data(), TCompoundFileStep::Tables);
    sectors.WriteSectors(difatSectors, difatBytes.data(), TCompoundFileStep::Tables);
    sectors.Sync();

    header.NumDirSectors = header.MajorVersion == 4 ? static_cast<uint32_t>(dirSectors.size()) : 0;
    header.NumFatSectors = static_cast<uint32_t>(fatSectors.size());
    header.FirstDirSector = dirSectors.front();
    ++header.TransactionSignature;
    header.FirstMiniFatSector = miniFatSectors.empty() ? kEndOfChain : miniFatSectors.front();
    header.NumMiniFatSectors = static_cast<uint32_t>(miniFatSectors.size());
    header.FirstDifatSector = difatSectors.empty() ? kEndOfChain : difatSectors.front();
    header.NumDifatSectors = static_cast<uint32_t>(difatSectors.size());
    for (uint32_t i = 0; i < kHeaderDifatEntries; ++i) header.Difat[i] = i < fatSectors.size() ? fatSectors[i] : kFreeSector;
    std::vector<uint8_t> headerSector(sectorSize, 0);
    EncodeHeader(header, headerSector.data());
    sectors.WriteHeader(headerSector.data(), sectorSize);
    sectors.Sync();
  } catch (...) {
    sectors.ClearFlag(TSectorFile::kPending);
    throw;
  }

  // The new state is the committed one; the old one's sectors are free from now on.
  Header = header;
  uint32_t used = 0;
  auto& flags = sectors.Flags();
  for (uint32_t s = 0; s < flags.size(); ++s) {
    uint8_t& f = flags[s];
    const bool inUse = (f & (TSectorFile::kWorking | TSectorFile::kPending)) != 0;
    f = static_cast<uint8_t>((f & TSectorFile::kWorking) | (inUse ? TSectorFile::kCommitted : 0));
    if (inUse) used = s + 1;
  }
  sectors.ClearFlag(TSectorFile::kPending);
  Committed = Working;
  Changed = false;
  sectors.Truncate(used);
}

void TCore::Revert() {
  TSectorFile& sectors = *Sectors;
  sectors.DiscardDirty();
  Working = Committed;
  Io->ResetSearch();
  sectors.ClearFlag(TSectorFile::kWorking);
  auto& flags = sectors.Flags();
  for (const TEntry& e : Working.Entries)
    if ((e.Type == kTypeStream && !e.InMiniStream()) || e.Type == kTypeRoot)
      for (uint32_t s : e.Sectors) flags[s] |= TSectorFile::kWorking;
  uint32_t used = 0;
  for (uint32_t s = 0; s < flags.size(); ++s)
    if (flags[s]) used = s + 1;
  Changed = false;
  sectors.Truncate(used);
}

}  // namespace cfb
