/*
 * Maps byte ranges of a stream onto sectors and keeps the sector lists in step with the stream's
 * size. A small stream's bytes go through two translations: its mini sector numbers give an offset
 * in the root's mini stream, and the root's own chain turns that offset into a regular sector. All
 * writes, zero fills included, end in ChainWrite, which may put a new sector number into the chain
 * it is given. Resize has to settle the size and sectors before bytes are written, because the
 * size decides which of the two paths is taken.
 */
#include "platform/CompoundFileStreams.h"

#include <algorithm>
#include <cstring>

#include "platform/CompoundFileErrors.h"

namespace cfb {

// ---- Regular chains -----------------------------------------------------------------------------

void TStreamIo::ChainRead(const std::vector<uint32_t>& chain, uint64_t position, uint8_t* out, uint64_t count) {
  // With 512-byte sectors, chain 5, 6, 9, position 300 and count 900, the first read covers
  // sectors 5 and 6 as one run of 724 bytes, and the second takes 176 bytes from sector 9. The
  // limit of 1024 sectors keeps a run's length within 32 bits.
  const uint32_t size = FSectors.SectorSize();
  while (count > 0) {
    const uint64_t k = position / size;
    const auto offset = static_cast<uint32_t>(position % size);
    // Neighbouring sectors on disk are read at once while no change waits in the cache.
    uint64_t run = 1;
    if (!FSectors.HasCached())
      while (k + run < chain.size() && chain[k + run] == chain[k] + run && run * size - offset < count && run < 1024)
        ++run;
    const auto part = static_cast<uint32_t>(std::min<uint64_t>(count, run * size - offset));
    FSectors.Read(chain.at(k), offset, out, part);
    out += part;
    position += part;
    count -= part;
  }
}

// The chain is changed in place when a committed sector is replaced, so callers must pass the
// stream's own list and not a copy. The range must already lie inside the chain, as nothing grows
// here.
void TStreamIo::ChainWrite(std::vector<uint32_t>& chain, uint64_t position, const uint8_t* in, uint64_t count) {
  const uint32_t size = FSectors.SectorSize();
  while (count > 0) {
    const uint64_t k = position / size;
    const auto offset = static_cast<uint32_t>(position % size);
    const auto part = static_cast<uint32_t>(std::min<uint64_t>(count, size - offset));
    const bool whole = part == size;
    uint32_t& sector = chain.at(k);
    uint8_t* bytes;
    if (FSectors.Flags()[sector] & TSectorFile::kCommitted) {
      // The committed state keeps its sector; the change goes to a copy.
      const uint32_t copy = FSectors.Allocate(TSectorFile::kWorking);
      bytes = FSectors.Dirty(copy, true);
      // A partial write needs the bytes around it, so they are fetched from the old sector before
      // its number is overwritten in the chain. A write of the whole sector skips that read.
      if (!whole) FSectors.Read(sector, 0, bytes, size);
      FSectors.Release(sector, TSectorFile::kWorking);
      sector = copy;
    } else {
      bytes = FSectors.Dirty(sector, whole);
    }
    std::memcpy(bytes + offset, in, part);
    in += part;
    position += part;
    count -= part;
  }
}

// Surplus sectors are released from the end, so the kept part of the chain stays as it was.
void TStreamIo::ChainResize(std::vector<uint32_t>& chain, size_t sectors) {
  while (chain.size() > sectors) {
    FSectors.Release(chain.back(), TSectorFile::kWorking);
    chain.pop_back();
  }
  // Doubling keeps repeated growth by one sector, as AllocateMini causes, from reallocating the
  // list each time. Reserving first also means that push_back cannot fail after a sector has been
  // allocated.
  if (chain.capacity() < sectors) chain.reserve(std::max(sectors, chain.size() * 2));
  while (chain.size() < sectors) {
    const uint32_t sector = FSectors.Allocate(TSectorFile::kWorking);
    chain.push_back(sector);
    FSectors.Dirty(sector, true);
  }
}

// ---- Mini stream --------------------------------------------------------------------------------

namespace {

// The piece of a mini stream's bytes at `position` that lies in one run of neighbouring mini
// sectors: its offset in the mini stream and its length (at most `count`).
std::pair<uint64_t, uint64_t> MiniPiece(const TEntry& stream, uint64_t position, uint64_t count) {
  // For mini sectors 4, 5, 9, position 10 and count 150, the first piece is offset 266 with 118
  // bytes, and the next is offset 576 with the last 32. The position must lie within the stream's
  // mini sectors, since the index is not checked.
  const size_t k = position / kMiniSectorSize;
  const uint64_t offset = position % kMiniSectorSize;
  size_t run = 1;
  while (k + run < stream.Sectors.size() && stream.Sectors[k + run] == stream.Sectors[k] + run &&
         run * kMiniSectorSize - offset < count)
    ++run;
  return {static_cast<uint64_t>(stream.Sectors[k]) * kMiniSectorSize + offset,
          std::min<uint64_t>(count, run * kMiniSectorSize - offset)};
}

}  // namespace

void TStreamIo::MiniRead(const TEntry& stream, uint64_t position, uint8_t* out, uint64_t count) {
  while (count > 0) {
    const auto [at, part] = MiniPiece(stream, position, count);
    ChainRead(FDir.Root().Sectors, at, out, part);
    out += part;
    position += part;
    count -= part;
  }
}

// The stream can be const because its mini sector numbers never change here. If a committed sector
// has to be copied, it is the root's chain that gets the new number.
void TStreamIo::MiniWrite(const TEntry& stream, uint64_t position, const uint8_t* in, uint64_t count) {
  while (count > 0) {
    const auto [at, part] = MiniPiece(stream, position, count);
    ChainWrite(FDir.Root().Sectors, at, in, part);
    in += part;
    position += part;
    count -= part;
  }
}

uint32_t TStreamIo::AllocateMini() {
  auto& used = FDir.MiniUsed;
  // No mini sector below FMiniSearch is free, so the search can start there. MiniResize lowers the
  // mark when it frees an earlier one.
  for (uint32_t m = FMiniSearch; m < used.size(); ++m) {
    if (!used[m]) {
      used[m] = true;
      FMiniSearch = m + 1;
      return m;
    }
  }
  // The mini stream grows by one mini sector, and by a regular sector when it needs one.
  const auto m = static_cast<uint32_t>(used.size());
  used.push_back(true);
  FMiniSearch = m + 1;
  TEntry& root = FDir.Root();
  root.Size = static_cast<uint64_t>(m + 1) * kMiniSectorSize;
  // Rounded up to whole sectors: with 512-byte sectors, taking mini sector 8 makes the size 576
  // and needs 2 sectors.
  const size_t need = (root.Size + FSectors.SectorSize() - 1) / FSectors.SectorSize();
  if (root.Sectors.size() < need) ChainResize(root.Sectors, need);
  return m;
}

// Freeing only clears the marks in MiniUsed; the root's size and chain stay as they are, and the
// freed places are used again later.
void TStreamIo::MiniResize(TEntry& stream, size_t sectors) {
  while (stream.Sectors.size() > sectors) {
    const uint32_t m = stream.Sectors.back();
    FDir.MiniUsed[m] = false;
    FMiniSearch = std::min(FMiniSearch, m);
    stream.Sectors.pop_back();
  }
  while (stream.Sectors.size() < sectors) stream.Sectors.push_back(AllocateMini());
}

// ---- Streams ------------------------------------------------------------------------------------

uint64_t TStreamIo::Read(const TEntry& stream, uint64_t position, void* out, uint64_t count) {
  // This check also keeps the subtraction below from wrapping. With size 100, position 90 and
  // count 50, 10 bytes are read.
  if (position >= stream.Size) return 0;
  count = std::min(count, stream.Size - position);
  if (stream.InMiniStream())
    MiniRead(stream, position, static_cast<uint8_t*>(out), count);
  else
    ChainRead(stream.Sectors, position, static_cast<uint8_t*>(out), count);
  return count;
}

void TStreamIo::Write(TEntry& stream, uint64_t position, const void* in, uint64_t count) {
  if (count == 0) return;
  // Only the gap before the written bytes needs clearing. Writing 20 bytes at 150 into a stream of
  // 100 grows it to 170 and zeroes bytes 100 to 149.
  if (position + count > stream.Size) Resize(stream, position + count, position);
  if (stream.InMiniStream())
    MiniWrite(stream, position, static_cast<const uint8_t*>(in), count);
  else
    ChainWrite(stream.Sectors, position, static_cast<const uint8_t*>(in), count);
}

void TStreamIo::Zero(TEntry& stream, uint64_t from, uint64_t to) {
  static const uint8_t kZeros[4096] = {};
  while (from < to) {
    const uint64_t part = std::min<uint64_t>(to - from, sizeof kZeros);
    if (stream.InMiniStream())
      MiniWrite(stream, from, kZeros, part);
    else
      ChainWrite(stream.Sectors, from, kZeros, part);
    from += part;
  }
}

void TStreamIo::Resize(TEntry& stream, uint64_t size, uint64_t zeroTo) {
  const uint64_t old = stream.Size;
  if (size == old) return;
  const uint64_t limit = FMajorVersion == 3 ? kVersion3MaxStreamSize : (static_cast<uint64_t>(kMaxRegularSector) * FSectors.SectorSize());
  // Checked before anything changes, so a refused size leaves the stream intact.
  if (size > limit) ThrowCompoundFileError(STG_E_MEDIUMFULL, UnitsToUtf8(stream.Name));
  zeroTo = std::min(zeroTo, size);
  const bool wasMini = old < kMiniStreamCutoff;
  const bool nowMini = size < kMiniStreamCutoff;
  const uint32_t sectorSize = FSectors.SectorSize();
  if (wasMini != nowMini) {
    // The kept bytes move between the mini stream and regular sectors (one side is below 4096).
    std::vector<uint8_t> kept(std::min(old, size));
    Read(stream, 0, kept.data(), kept.size());
    // The bytes must be read out before this, and the old size must still stand, since it tells
    // Free which kind of sectors to give back.
    Free(stream);
    stream.Size = size;
    if (nowMini)
      MiniResize(stream, (size + kMiniSectorSize - 1) / kMiniSectorSize);
    else
      ChainResize(stream.Sectors, (size + sectorSize - 1) / sectorSize);
    // The new size is already set, so this Write does not call Resize again.
    if (!kept.empty()) Write(stream, 0, kept.data(), kept.size());
    if (nowMini && zeroTo > kept.size()) Zero(stream, kept.size(), zeroTo);
    return;
  }
  if (nowMini) {
    MiniResize(stream, (size + kMiniSectorSize - 1) / kMiniSectorSize);
    stream.Size = size;
    // Freed mini sectors keep old bytes: new ones are cleared.
    if (zeroTo > old) Zero(stream, old, zeroTo);
    return;
  }
  // Taken before the chain grows. Going from 5000 to 9000 bytes with 512-byte sectors, the old end
  // is 5120 and only bytes 5000 to 5119 are cleared.
  const uint64_t oldEnd = stream.Sectors.size() * static_cast<uint64_t>(sectorSize);
  ChainResize(stream.Sectors, (size + sectorSize - 1) / sectorSize);
  stream.Size = size;
  // New sectors start as zeros; the rest of the old last sector may hold old bytes.
  if (zeroTo > old) Zero(stream, old, std::min(zeroTo, oldEnd));
}

void TStreamIo::Free(TEntry& stream) {
  if (stream.InMiniStream())
    MiniResize(stream, 0);
  else
    ChainResize(stream.Sectors, 0);
  stream.Size = 0;
}

}  // namespace cfb
