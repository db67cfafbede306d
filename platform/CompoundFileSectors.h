// The sectors of one open compound file: reading them, writing the sectors of a change (kept in a
// bounded cache and written in runs), the header write, flushing to disk, and which sectors are free
// for allocation. Internal to the engine.
//
// A sector carries flags: kCommitted while the state on disk (the last commit) uses it, kWorking
// while the state being changed uses it for stream data, kPending while a commit writes tables into
// it. Only a sector without flags is handed out, so a change never writes over the committed state.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/CompoundFile.h"

namespace cfb {

class TSectorFile {
 public:
  static constexpr uint8_t kCommitted = 1;
  static constexpr uint8_t kWorking = 2;
  static constexpr uint8_t kPending = 4;

  // Works on the open descriptor (the caller keeps and closes it); `path` names the file in texts.
  TSectorFile(int fd, std::string path, uint16_t sectorShift, uint64_t fileSize);
  TSectorFile(const TSectorFile&) = delete;
  TSectorFile& operator=(const TSectorFile&) = delete;

  int Fd() const { return FFd; }
  const std::string& Path() const { return FPath; }
  uint32_t SectorSize() const { return FSectorSize; }
  uint64_t FileSize() const { return FFileSize; }
  // Sectors that begin inside the file (a cut last sector counts).
  uint32_t FileSectors() const;

  // `count` bytes from `offset` inside the sector (and, with no cached sector, on into the sectors
  // after it); bytes past the end of the file read as zero. Raises STG_E_READFAULT.
  void Read(uint32_t sector, uint32_t offset, void* out, uint32_t count);
  bool HasCached() const { return !FDirtySectors.empty(); }
  // The cached content of a sector that belongs to no committed state, for writing: zeros for a
  // `fresh` sector (one just allocated), else its present content. The pointer holds until the next
  // call of this object.
  uint8_t* Dirty(uint32_t sector, bool fresh);
  // Writes every cached sector (in runs of neighbours) and empties the cache. Step Data.
  void FlushDirty();
  // Forgets the cached sectors without writing them.
  void DiscardDirty();
  // Writes whole sectors: sectors[i] gets the bytes at data + i * SectorSize(), in runs of
  // neighbours, under the step's name.
  void WriteSectors(const std::vector<uint32_t>& sectors, const uint8_t* data, TCompoundFileStep step);
  // Writes the header sector (`size` bytes at offset 0) in one write. Step Header.
  void WriteHeader(const uint8_t* bytes, uint32_t size);
  // Flushes the file's data to disk. Step Flush.
  void Sync();
  // Cuts the file after `sectors` sectors (errors ignored: the file only stays longer).
  void Truncate(uint32_t sectors);

  // ---- Allocation -------------------------------------------------------------------------------
  std::vector<uint8_t>& Flags() { return FFlags; }
  // A sector without flags (the lowest, else one past the end), given `flag`. STG_E_MEDIUMFULL when
  // the sector numbers are used up.
  uint32_t Allocate(uint8_t flag);
  // Takes `flag` from the sector; a sector left without flags becomes free.
  void Release(uint32_t sector, uint8_t flag);
  // Takes `flag` from every sector.
  void ClearFlag(uint8_t flag);

 private:
  [[noreturn]] void WriteFailed(int error) const;
  void Inject(TCompoundFileStep step) const;
  void WriteAt(uint64_t offset, const uint8_t* bytes, size_t size, TCompoundFileStep step);

  int FFd;
  std::string FPath;
  uint32_t FSectorShift;
  uint32_t FSectorSize;
  uint64_t FFileSize;
  std::vector<uint8_t> FFlags;
  uint32_t FSearchFrom = 0;
  // The cache: sector -> slot, slot -> bytes.
  std::unordered_map<uint32_t, uint32_t> FDirtySlot;
  std::vector<uint32_t> FDirtySectors;
  std::vector<uint8_t> FDirtyData;
};

}  // namespace cfb
