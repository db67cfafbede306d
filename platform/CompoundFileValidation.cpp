/*
 * Reads the tables of a compound file, refuses the file by throwing at the first inconsistency,
 * and builds the directory and sector flags that the engine works on. The steps depend on each
 * other: the header gives the sector size and counts, the DIFAT lists the FAT sectors, the FAT
 * links the chains of the directory and mini FAT, and only then can the entry tree be followed.
 * Along the way each chain claims its sectors in a shared owner table, which exposes both loops
 * and sectors used twice. Stream contents are not read, only their chains are followed.
 */
#include "platform/CompoundFileValidation.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <unistd.h>

#include "platform/CompoundFileErrors.h"

namespace cfb {

namespace {

// Holds the state of one load. It serves a single call of Load, which moves the result out at the
// end.
class TLoader {
 public:
  TLoader(int fd, const std::string& path, uint64_t fileSize) : FFd(fd), FPath(path), FFileSize(fileSize) {}

  TLoadedFile Load();

 private:
  // Used once the header's format is accepted and its contents contradict the file; BadHeader
  // reports a header that cannot be accepted at all. Neither returns, so code after a check may
  // rely on what was checked.
  [[noreturn]] void Damaged(const std::string& what) const {
    ThrowCompoundFileErrorText(STG_E_DOCFILECORRUPT, "The compound file \"" + FPath + "\" is damaged: " + what + ".");
  }
  [[noreturn]] void BadHeader(const std::string& what) const {
    ThrowCompoundFileErrorText(STG_E_INVALIDHEADER,
                               "The compound file \"" + FPath + "\" has no valid header: " + what + ".");
  }

  void CheckHeader();
  void ReadDifat();
  void ReadFat();
  std::vector<uint32_t> WalkChain(uint32_t start, uint64_t expected, bool sized, const std::string& what, bool data);
  std::vector<uint32_t> WalkMiniChain(uint32_t start, uint64_t expected, const std::string& what);
  std::vector<uint8_t> ReadChain(const std::vector<uint32_t>& chain);
  void ReadTree();

  // The ids in FOwner and FMiniOwner are indexes into FChainNames, so a conflict can be reported
  // with the name of the other chain.
  std::string OwnerName(uint32_t id) const { return FChainNames[id]; }

  int FFd;
  std::string FPath;
  uint64_t FFileSize;
  TLoadedFile FResult;
  uint32_t FSectorCount = 0;
  uint32_t FSectorSize = 0;
  std::vector<uint32_t> FFatSectors;
  std::vector<uint32_t> FFat;
  std::vector<uint32_t> FMiniFat;
  // Which chain holds each sector (0: none) and the chains' names.
  std::vector<uint32_t> FOwner;
  std::vector<uint32_t> FMiniOwner;
  std::vector<std::string> FChainNames{""};
  // Number of mini sectors covered by the root's size. It stays 0 until ReadTree has read the
  // root.
  uint64_t FMiniCapacity = 0;
  std::vector<TRawEntry> FRaw;
};

// These ids must match the places of the two names that CheckHeader puts into FChainNames.
// WalkChain gives later chains the ids from 3 on.
constexpr uint32_t kOwnerDifat = 1;
constexpr uint32_t kOwnerFat = 2;

void TLoader::CheckHeader() {
  if (FFileSize < kHeaderSize) BadHeader("the file is shorter than a header (" + std::to_string(FFileSize) + " bytes)");
  uint8_t bytes[kHeaderSize];
  size_t done = 0;
  // pread may deliver fewer bytes than asked or be interrupted by a signal, so it is repeated
  // until the header is complete. A result of 0 means the file ended early.
  while (done < kHeaderSize) {
    const ssize_t n = ::pread(FFd, bytes + done, kHeaderSize - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowCompoundFileErrorText(STG_E_READFAULT, CompoundFileErrorText(STG_E_READFAULT, FPath) + " " + std::strerror(errno) + ".");
    if (n == 0) BadHeader("the header is cut short");
    done += static_cast<size_t>(n);
  }
  THeader& h = FResult.Header;
  h = DecodeHeader(bytes);
  if (!h.SignatureMatches) BadHeader("the signature is missing");
  if (h.ByteOrder != 0xFFFE) BadHeader("the byte order mark is not FFFE");
  // The version and the sector size have to agree: shift 9 gives 512-byte sectors for version 3,
  // shift 12 gives 4096 for version 4.
  if (!((h.MajorVersion == 3 && h.SectorShift == 9) || (h.MajorVersion == 4 && h.SectorShift == 12)))
    BadHeader("version " + std::to_string(h.MajorVersion) + " with sector shift " + std::to_string(h.SectorShift) +
              " is not a known format");
  if (h.MiniSectorShift != 6) BadHeader("the mini sector shift is not 6");
  if (h.MiniStreamCutoff != kMiniStreamCutoff) BadHeader("the mini stream cut-off is not 4096");
  FSectorSize = h.SectorSize();
  if (FFileSize < FSectorSize) BadHeader("the header sector is cut short");
  FResult.Sectors = std::make_unique<TSectorFile>(FFd, FPath, h.SectorShift, FFileSize);
  FSectorCount = FResult.Sectors->FileSectors();
  // The counts are compared with the real number of sectors before any table is sized from them,
  // so a damaged count cannot cause a huge allocation.
  if (h.NumFatSectors == 0 || h.NumFatSectors > FSectorCount)
    Damaged("the header counts " + std::to_string(h.NumFatSectors) + " FAT sectors in a file of " +
            std::to_string(FSectorCount) + " sectors");
  if (h.NumDifatSectors > FSectorCount) Damaged("the header counts more DIFAT sectors than the file holds");
  if (h.NumMiniFatSectors > FSectorCount) Damaged("the header counts more mini FAT sectors than the file holds");
  // The last 4 bytes of a DIFAT sector link to the next one, which leaves 127 entries in a
  // 512-byte sector and 1023 in a 4096-byte one.
  const uint64_t perDifat = FSectorSize / 4 - 1;
  if (h.NumFatSectors > kHeaderDifatEntries + static_cast<uint64_t>(h.NumDifatSectors) * perDifat)
    Damaged("the DIFAT cannot list the " + std::to_string(h.NumFatSectors) + " FAT sectors the header counts");
  FOwner.assign(FSectorCount, 0);
  FChainNames = {"", "the DIFAT", "the FAT"};
}

// Collects the FAT sectors in the order the DIFAT lists them, which ReadFat depends on. The DIFAT
// sectors are claimed in a first pass, so that a FAT sector overlapping any of them is noticed in
// the second.
void TLoader::ReadDifat() {
  const THeader& h = FResult.Header;
  // The DIFAT chain itself first: in the file, without loops.
  const uint32_t perDifat = FSectorSize / 4 - 1;
  std::vector<uint32_t> difatChain;
  std::vector<uint8_t> bytes(FSectorSize);
  uint32_t s = h.FirstDifatSector;
  for (uint32_t n = 0; n < h.NumDifatSectors; ++n) {
    // An end mark that comes before the counted number of sectors is caught here too, as it is
    // larger than any sector number in the file.
    if (s >= FSectorCount) Damaged("the DIFAT chain reaches sector " + std::to_string(s) + ", beyond the end of the file");
    if (FOwner[s] == kOwnerDifat) Damaged("the DIFAT chain loops at sector " + std::to_string(s));
    FOwner[s] = kOwnerDifat;
    difatChain.push_back(s);
    // Only the link at the end of the sector is needed in this pass, at offset 508 with 512-byte
    // sectors.
    FResult.Sectors->Read(s, perDifat * 4, bytes.data(), 4);
    s = GetU32(bytes.data());
  }
  auto addFatSector = [&](uint32_t sector) {
    if (sector >= FSectorCount) Damaged("FAT sector " + std::to_string(sector) + " lies beyond the end of the file");
    if (FOwner[sector] == kOwnerFat) Damaged("sector " + std::to_string(sector) + " is listed twice as a FAT sector");
    if (FOwner[sector] != 0) Damaged("sector " + std::to_string(sector) + " is both a FAT and a DIFAT sector");
    FOwner[sector] = kOwnerFat;
    FFatSectors.push_back(sector);
  };
  // Reading stops at the count in the header, so unused entries after the last FAT sector are not
  // examined.
  for (uint32_t i = 0; i < kHeaderDifatEntries && FFatSectors.size() < h.NumFatSectors; ++i) addFatSector(h.Difat[i]);
  for (uint32_t difat : difatChain) {
    if (FFatSectors.size() >= h.NumFatSectors) break;
    FResult.Sectors->Read(difat, 0, bytes.data(), FSectorSize);
    for (uint32_t i = 0; i < perDifat && FFatSectors.size() < h.NumFatSectors; ++i) addFatSector(GetU32(bytes.data() + 4 * i));
  }
  if (FFatSectors.size() < h.NumFatSectors)
    Damaged("the DIFAT lists " + std::to_string(FFatSectors.size()) + " of " + std::to_string(h.NumFatSectors) + " FAT sectors");
}

void TLoader::ReadFat() {
  const uint32_t perSector = FSectorSize / 4;
  // The FAT sectors form one flat table indexed by sector number. With 128 entries per sector, the
  // entry of sector 300 is number 44 in the third FAT sector.
  FFat.resize(static_cast<size_t>(FFatSectors.size()) * perSector);
  std::vector<uint8_t> bytes(FSectorSize);
  for (size_t i = 0; i < FFatSectors.size(); ++i) {
    FResult.Sectors->Read(FFatSectors[i], 0, bytes.data(), FSectorSize);
    for (uint32_t k = 0; k < perSector; ++k) FFat[i * perSector + k] = GetU32(bytes.data() + 4 * k);
  }
}

// Follows a chain through the FAT and claims its sectors under a new id. With `sized` the length
// must equal `expected`; without it any length but zero is accepted and `expected` is ignored.
// Each step claims a sector that was free until then, so the walk ends even in a damaged FAT.
std::vector<uint32_t> TLoader::WalkChain(uint32_t start, uint64_t expected, bool sized, const std::string& what, bool data) {
  const auto id = static_cast<uint32_t>(FChainNames.size());
  FChainNames.push_back(what);
  std::vector<uint32_t> chain;
  for (uint32_t s = start; s != kEndOfChain;) {
    if (sized && chain.size() == expected) Damaged("the chain of " + what + " is longer than its size");
    // Both limits are needed: the FAT may have entries past the end of the file, or too few for
    // all the file's sectors.
    if (s >= FSectorCount || s >= FFat.size())
      Damaged("the chain of " + what + " reaches sector " + std::to_string(s) + ", beyond the end of the file");
    if (FOwner[s] == id) Damaged("the chain of " + what + " loops at sector " + std::to_string(s));
    if (FOwner[s] != 0)
      Damaged("sector " + std::to_string(s) + " is in the chain of " + what + " and in " + OwnerName(FOwner[s]));
    FOwner[s] = id;
    chain.push_back(s);
    auto& flags = FResult.Sectors->Flags()[s];
    // Stream data belongs to the committed and the working state at once, so ChainWrite copies
    // such a sector before changing it and then gives up the working mark. The directory and mini
    // FAT get the committed mark alone.
    flags = static_cast<uint8_t>(flags | TSectorFile::kCommitted | (data ? TSectorFile::kWorking : 0));
    s = FFat[s];
  }
  if (sized && chain.size() != expected) Damaged("the chain of " + what + " is shorter than its size");
  if (!sized && chain.empty()) Damaged(what + " has no sectors");
  return chain;
}

// Does for mini sectors what WalkChain does for regular ones, with its own owner table and without
// touching sector flags. The mini FAT, FMiniCapacity and FMiniOwner must be ready before the first
// call. In a file without a mini FAT, any stream that needs mini sectors is refused at its first
// one.
std::vector<uint32_t> TLoader::WalkMiniChain(uint32_t start, uint64_t expected, const std::string& what) {
  const auto id = static_cast<uint32_t>(FChainNames.size());
  FChainNames.push_back(what);
  std::vector<uint32_t> chain;
  for (uint32_t m = start; m != kEndOfChain;) {
    if (chain.size() == expected) Damaged("the mini chain of " + what + " is longer than its size");
    if (m >= FMiniCapacity || m >= FMiniFat.size())
      Damaged("mini sector " + std::to_string(m) + " of " + what + " lies beyond the mini stream");
    if (FMiniOwner[m] == id) Damaged("the mini chain of " + what + " loops at mini sector " + std::to_string(m));
    if (FMiniOwner[m] != 0)
      Damaged("mini sector " + std::to_string(m) + " is in " + what + " and in " + OwnerName(FMiniOwner[m]));
    FMiniOwner[m] = id;
    chain.push_back(m);
    m = FMiniFat[m];
  }
  if (chain.size() != expected) Damaged("the mini chain of " + what + " is shorter than its size");
  return chain;
}

std::vector<uint8_t> TLoader::ReadChain(const std::vector<uint32_t>& chain) {
  std::vector<uint8_t> bytes(chain.size() * static_cast<size_t>(FSectorSize));
  for (size_t i = 0; i < chain.size(); ++i) FResult.Sectors->Read(chain[i], 0, bytes.data() + i * FSectorSize, FSectorSize);
  return bytes;
}

// Walks the entries from the root with an explicit stack, so a long or deep tree cannot exhaust
// the call stack. Left and Right lead to elements of the same storage, while Child leads into the
// storage itself.
void TLoader::ReadTree() {
  const THeader& h = FResult.Header;
  TDirectory& dir = FResult.Directory;
  const size_t count = FRaw.size();
  dir.Entries.assign(count, TEntry{});
  std::vector<bool> reached(count, false);

  // Copies what all entry types share. Size and sectors are left to the caller, since they are
  // taken only for the root and for streams, after checks of their own. Serials follow the order
  // of the visits.
  auto take = [&](uint32_t index, uint32_t parent) {
    const TRawEntry& raw = FRaw[index];
    TEntry& e = dir.Entries[index];
    e.Name = raw.Name;
    e.Type = raw.Type;
    e.ClassId = raw.ClassId;
    e.StateBits = raw.StateBits;
    e.Created = raw.Created;
    e.Modified = raw.Modified;
    e.Parent = parent;
    e.Serial = dir.NextSerial++;
  };

  // The root and its mini stream.
  const TRawEntry& root = FRaw[0];
  // Entry 0 exists, because a directory without sectors has been refused before.
  if (root.Type != kTypeRoot) Damaged("the first directory entry is not the root");
  take(0, kNoEntry);
  reached[0] = true;
  TEntry& rootEntry = dir.Entries[0];
  rootEntry.Size = root.Size;
  if (root.Size > 0) {
    const uint64_t sectors = (root.Size + FSectorSize - 1) / FSectorSize;
    if (sectors > FSectorCount) Damaged("the mini stream is larger than the file");
    rootEntry.Sectors = WalkChain(root.StartSector, sectors, true, "the mini stream", true);
  }
  // A partly used last mini sector counts too: a root size of 1000 gives 16 mini sectors. The
  // tables sized from this must exist before the first mini chain is walked.
  FMiniCapacity = (root.Size + kMiniSectorSize - 1) / kMiniSectorSize;
  FMiniOwner.assign(static_cast<size_t>(FMiniCapacity), 0);
  dir.MiniUsed.assign(static_cast<size_t>(FMiniCapacity), false);

  struct TVisit {
    uint32_t Node;
    uint32_t Storage;
  };
  std::vector<TVisit> pending{{root.Child, 0}};
  while (!pending.empty()) {
    const TVisit visit = pending.back();
    pending.pop_back();
    const uint32_t n = visit.Node;
    if (n == kNoEntry) continue;
    if (n >= count) Damaged("the directory refers to entry " + std::to_string(n) + " of " + std::to_string(count));
    // Catches loops as well as entries shared by two parents. The root is marked from the start,
    // so a link back to it fails here too.
    if (reached[n]) Damaged("the directory tree reaches entry " + std::to_string(n) + " twice");
    reached[n] = true;
    const TRawEntry& raw = FRaw[n];
    if (raw.Type != kTypeStorage && raw.Type != kTypeStream)
      Damaged("directory entry " + std::to_string(n) + " has the invalid type " + std::to_string(raw.Type));
    if (!raw.NameTerminated) Damaged("the name of directory entry " + std::to_string(n) + " has no terminator");
    if (raw.Name.empty()) Damaged("directory entry " + std::to_string(n) + " has no name");
    const std::string name = UnitsToUtf8(raw.Name);
    take(n, visit.Storage);
    // Names count as equal when their keys are, even if their spelling differs.
    if (!dir.Entries[visit.Storage].Children.emplace(NameKey(raw.Name), n).second)
      Damaged("two elements are named \"" + name + "\" in one storage");
    pending.push_back({raw.Left, visit.Storage});
    pending.push_back({raw.Right, visit.Storage});
    if (raw.Type == kTypeStorage) {
      pending.push_back({raw.Child, n});
      continue;
    }
    TEntry& e = dir.Entries[n];
    e.Size = raw.Size;
    // An empty stream owns no sectors, so its start sector is not looked at.
    if (raw.Size == 0) continue;
    if (raw.Size < kMiniStreamCutoff) {
      e.Sectors = WalkMiniChain(raw.StartSector, (raw.Size + kMiniSectorSize - 1) / kMiniSectorSize, "stream \"" + name + "\"");
      // Without these marks AllocateMini would hand out mini sectors that already hold a stream's
      // bytes.
      for (uint32_t m : e.Sectors) dir.MiniUsed[m] = true;
    } else {
      const uint64_t sectors = (raw.Size + FSectorSize - 1) / FSectorSize;
      if (sectors > FSectorCount) Damaged("stream \"" + name + "\" is larger than the file");
      e.Sectors = WalkChain(raw.StartSector, sectors, true, "stream \"" + name + "\"", true);
    }
  }
  // Entries that no link reaches become free, whatever they contain. The root at index 0 is never
  // among them.
  for (uint32_t i = 1; i < count; ++i)
    if (!reached[i]) {
      dir.Entries[i] = TEntry{};
      dir.FreeEntries.push_back(i);
    }
  // Free indexes are handed out lowest first.
  std::reverse(dir.FreeEntries.begin(), dir.FreeEntries.end());
  (void)h;
}

TLoadedFile TLoader::Load() {
  CheckHeader();
  ReadDifat();
  ReadFat();
  // WalkChain never visits the FAT and DIFAT sectors, so they get their committed mark here.
  for (uint32_t s : FFatSectors) FResult.Sectors->Flags()[s] |= TSectorFile::kCommitted;
  for (uint32_t s = 0; s < FSectorCount; ++s)
    if (FOwner[s] == kOwnerDifat) FResult.Sectors->Flags()[s] |= TSectorFile::kCommitted;
  const THeader& h = FResult.Header;

  // The length is not known in advance, so the chain's own end decides it. A 512-byte sector holds
  // four entries of 128 bytes.
  const std::vector<uint32_t> dirChain = WalkChain(h.FirstDirSector, 0, false, "the directory", false);
  const std::vector<uint8_t> dirBytes = ReadChain(dirChain);
  const size_t entries = dirBytes.size() / kDirEntrySize;
  FRaw.reserve(entries);
  for (size_t i = 0; i < entries; ++i) FRaw.push_back(DecodeEntry(dirBytes.data() + i * kDirEntrySize, h.MajorVersion));

  // With a count of 0 the start sector is ignored and the mini FAT stays empty.
  if (h.NumMiniFatSectors > 0) {
    const std::vector<uint32_t> miniChain = WalkChain(h.FirstMiniFatSector, h.NumMiniFatSectors, true, "the mini FAT", false);
    const std::vector<uint8_t> bytes = ReadChain(miniChain);
    FMiniFat.resize(bytes.size() / 4);
    for (size_t i = 0; i < FMiniFat.size(); ++i) FMiniFat[i] = GetU32(bytes.data() + 4 * i);
  }
  ReadTree();
  // A member is not moved implicitly on return, so the move is written out. It leaves the loader
  // without its result.
  return std::move(FResult);
}

}  // namespace

// The caller states the file's size, and the sector limits used in the checks come from it. Any
// failure leaves as an exception, so a returned result has passed all the steps.
TLoadedFile LoadCompoundFile(int fd, const std::string& path, uint64_t fileSize) {
  TLoader loader(fd, path, fileSize);
  return loader.Load();
}

}  // namespace cfb
