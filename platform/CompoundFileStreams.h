// Stream contents inside a compound file: reading, writing and resizing a stream's sectors, regular
// ones from the 4096-byte cut-off on and 64-byte mini sectors (inside the root's mini stream) below
// it, moving a stream between the two when its size crosses the cut-off. A write never changes a
// sector of the committed state: such a sector is copied into a free one first. Internal to the
// engine.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/CompoundFileDirectory.h"
#include "platform/CompoundFileSectors.h"

namespace cfb {

class TStreamIo {
 public:
  TStreamIo(TSectorFile& sectors, TDirectory& directory, uint16_t majorVersion)
      : FSectors(sectors), FDir(directory), FMajorVersion(majorVersion) {}

  // Up to `count` bytes from `position`; answers how many.
  uint64_t Read(const TEntry& stream, uint64_t position, void* out, uint64_t count);
  // Writes at `position`, growing the stream first when the bytes reach past its end.
  void Write(TEntry& stream, uint64_t position, const void* in, uint64_t count);
  // Sets the size; new bytes below `zeroTo` read as zeros (the caller writes the rest at once).
  // STG_E_MEDIUMFULL past what the version allows.
  void Resize(TEntry& stream, uint64_t size, uint64_t zeroTo = UINT64_MAX);
  // Gives all the stream's sectors back; the size becomes 0.
  void Free(TEntry& stream);
  // Searches free mini sectors from the first again (after the directory was replaced).
  void ResetSearch() { FMiniSearch = 0; }

  // ---- Regular chains (also the mini stream's) --------------------------------------------------
  void ChainRead(const std::vector<uint32_t>& chain, uint64_t position, uint8_t* out, uint64_t count);
  void ChainWrite(std::vector<uint32_t>& chain, uint64_t position, const uint8_t* in, uint64_t count);
  void ChainResize(std::vector<uint32_t>& chain, size_t sectors);

 private:
  void MiniRead(const TEntry& stream, uint64_t position, uint8_t* out, uint64_t count);
  void MiniWrite(const TEntry& stream, uint64_t position, const uint8_t* in, uint64_t count);
  void MiniResize(TEntry& stream, size_t sectors);
  uint32_t AllocateMini();
  void Zero(TEntry& stream, uint64_t from, uint64_t to);

  TSectorFile& FSectors;
  TDirectory& FDir;
  uint16_t FMajorVersion;
  uint32_t FMiniSearch = 0;
};

}  // namespace cfb
