/*
 * Reads and writes one open file in sectors; sector s begins at (s + 1) << shift, because the
 * header fills the space before sector 0. Changes gather in a memory cache that Dirty fills and
 * FlushDirty writes in sector order, while WriteSectors and WriteHeader go straight to the file.
 * Read prefers a cached sector, so unwritten changes are seen at once. A table with one byte of
 * flags per sector decides what Allocate may hand out. The write steps and Sync first ask a
 * process-wide hook for an error, so a failure can be forced at each step.
 */
#include "platform/CompoundFileSectors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include <sys/uio.h>
#include <unistd.h>

#include "platform/CompoundFileErrors.h"
#include "platform/CompoundFileFormat.h"

namespace {

std::mutex gHookLock;
TCompoundFileFaultHook gHook;

// The cache is written out when it holds this much.
constexpr size_t kCacheBytes = 8u << 20;

}  // namespace

void SetCompoundFileFaultHook(TCompoundFileFaultHook hook) {
  std::lock_guard<std::mutex> guard(gHookLock);
  gHook = std::move(hook);
}

// The hook is copied under the lock and called outside it, so a hook may itself call
// SetCompoundFileFaultHook without a deadlock. Zero means no error, anything else is treated as an
// errno value.
int CompoundFileInjectedError(TCompoundFileStep step) {
  TCompoundFileFaultHook hook;
  {
    std::lock_guard<std::mutex> guard(gHookLock);
    hook = gHook;
  }
  return hook ? hook(step) : 0;
}

namespace cfb {

TSectorFile::TSectorFile(int fd, std::string path, uint16_t sectorShift, uint64_t fileSize)
    : FFd(fd), FPath(std::move(path)), FSectorShift(sectorShift), FSectorSize(1u << sectorShift), FFileSize(fileSize) {
  // Each sector starts without flags; until the used ones are marked through Flags(), Allocate
  // would hand them out.
  FFlags.assign(FileSectors(), 0);
}


uint32_t TSectorFile::FileSectors() const {
  if (FFileSize <= FSectorSize) return 0;
  // Rounds up after taking off the header's sector: with 512-byte sectors, 1300 bytes give (788 +
  // 511) >> 9 = 2, the second one cut short.
  const uint64_t sectors = (FFileSize - FSectorSize + FSectorSize - 1) >> FSectorShift;
  return static_cast<uint32_t>(std::min<uint64_t>(sectors, kMaxRegularSector + 1ull));
}

void TSectorFile::Read(uint32_t sector, uint32_t offset, void* out, uint32_t count) {
  // Only the first sector is looked up here, so a read that runs on into later sectors needs an
  // empty cache.
  auto it = FDirtySlot.find(sector);
  if (it != FDirtySlot.end()) {
    std::memcpy(out, FDirtyData.data() + static_cast<size_t>(it->second) * FSectorSize + offset, count);
    return;
  }
  auto* bytes = static_cast<uint8_t*>(out);
  uint64_t at = ((static_cast<uint64_t>(sector) + 1) << FSectorShift) + offset;
  uint32_t done = 0;
  while (done < count) {
    if (at + done >= FFileSize) break;
    const size_t want = static_cast<size_t>(std::min<uint64_t>(count - done, FFileSize - at - done));
    const ssize_t n = ::pread(FFd, bytes + done, want, static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowCompoundFileErrorText(STG_E_READFAULT, CompoundFileErrorText(STG_E_READFAULT, FPath) + " " + std::strerror(errno) + ".");
    if (n == 0) break;
    done += static_cast<uint32_t>(n);
  }
  if (done < count) std::memset(bytes + done, 0, count - done);
}

uint8_t* TSectorFile::Dirty(uint32_t sector, bool fresh) {
  auto it = FDirtySlot.find(sector);
  if (it != FDirtySlot.end()) {
    uint8_t* bytes = FDirtyData.data() + static_cast<size_t>(it->second) * FSectorSize;
    if (fresh) std::memset(bytes, 0, FSectorSize);
    return bytes;
  }
  // 8 MiB holds 16384 sectors of 512 bytes; asking for one more writes those out first and ends
  // the pointers given for them.
  if ((FDirtySectors.size() + 1) * FSectorSize > kCacheBytes) FlushDirty();
  if (FDirtyData.capacity() < kCacheBytes) FDirtyData.reserve(kCacheBytes);
  const auto slot = static_cast<uint32_t>(FDirtySectors.size());
  FDirtyData.resize(FDirtyData.size() + FSectorSize);
  uint8_t* bytes = FDirtyData.data() + static_cast<size_t>(slot) * FSectorSize;
  if (fresh)
    std::memset(bytes, 0, FSectorSize);
  else
    Read(sector, 0, bytes, FSectorSize);
  // The sector enters the map only after its old content is read; otherwise Read would find the
  // new slot and copy from that.
  FDirtySlot.emplace(sector, slot);
  FDirtySectors.push_back(sector);
  return bytes;
}

void TSectorFile::FlushDirty() {
  if (FDirtySectors.empty()) return;
  std::vector<uint32_t> order(FDirtySectors.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  // Orders the slots by sector number: cached sectors 7, 3, 4 go out as the run 3, 4 and then 7.
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return FDirtySectors[a] < FDirtySectors[b]; });
  Inject(TCompoundFileStep::Data);
  // Neighbouring sectors go out in one gathered write each.
  size_t i = 0;
  while (i < order.size()) {
    size_t j = i + 1;
    while (j < order.size() && j - i < IOV_MAX && FDirtySectors[order[j]] == FDirtySectors[order[j - 1]] + 1) ++j;
    std::vector<iovec> parts(j - i);
    for (size_t k = i; k < j; ++k)
      parts[k - i] = {FDirtyData.data() + static_cast<size_t>(order[k]) * FSectorSize, FSectorSize};
    uint64_t at = (static_cast<uint64_t>(FDirtySectors[order[i]]) + 1) << FSectorShift;
    size_t first = 0;
    while (first < parts.size()) {
      const ssize_t n = ::pwritev(FFd, parts.data() + first, static_cast<int>(parts.size() - first), static_cast<off_t>(at));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) WriteFailed(n < 0 ? errno : EIO);
      at += static_cast<uint64_t>(n);
      size_t left = static_cast<size_t>(n);
      // A short write may end inside a part: 700 bytes of two 512-byte parts finish the first and
      // leave 324 of the second, starting 188 bytes in.
      while (left > 0 && first < parts.size()) {
        if (left >= parts[first].iov_len) {
          left -= parts[first].iov_len;
          ++first;
        } else {
          parts[first].iov_base = static_cast<uint8_t*>(parts[first].iov_base) + left;
          parts[first].iov_len -= left;
          left = 0;
        }
      }
    }
    FFileSize = std::max(FFileSize, at);
    i = j;
  }
  // Reached only when each run is written; a failure raises earlier and keeps the cache.
  DiscardDirty();
}

void TSectorFile::DiscardDirty() {
  FDirtySlot.clear();
  FDirtySectors.clear();
  // The cache's memory goes back as well: an idle file holds none.
  std::vector<uint8_t>().swap(FDirtyData);
}

void TSectorFile::WriteSectors(const std::vector<uint32_t>& sectors, const uint8_t* data, TCompoundFileStep step) {
  if (sectors.empty()) return;
  Inject(step);
  size_t i = 0;
  while (i < sectors.size()) {
    size_t j = i + 1;
    while (j < sectors.size() && sectors[j] == sectors[j - 1] + 1) ++j;
    WriteAt((static_cast<uint64_t>(sectors[i]) + 1) << FSectorShift, data + i * FSectorSize, (j - i) * FSectorSize, step);
    i = j;
  }
}

void TSectorFile::WriteHeader(const uint8_t* bytes, uint32_t size) {
  Inject(TCompoundFileStep::Header);
  WriteAt(0, bytes, size, TCompoundFileStep::Header);
}

void TSectorFile::WriteAt(uint64_t offset, const uint8_t* bytes, size_t size, TCompoundFileStep) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(FFd, bytes + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) WriteFailed(n < 0 ? errno : EIO);
    done += static_cast<size_t>(n);
  }
  FFileSize = std::max<uint64_t>(FFileSize, offset + size);
}

void TSectorFile::Sync() {
  Inject(TCompoundFileStep::Flush);
  // fdatasync gives EINVAL or EROFS for descriptors that cannot be synced, which does not count as
  // a failed write.
  if (::fdatasync(FFd) != 0 && errno != EINVAL && errno != EROFS) WriteFailed(errno);
}

void TSectorFile::Truncate(uint32_t sectors) {
  const uint64_t size = (static_cast<uint64_t>(sectors) + 1) << FSectorShift;
  if (size >= FFileSize) return;
  if (::ftruncate(FFd, static_cast<off_t>(size)) != 0) return;
  FFileSize = size;
  if (FFlags.size() > sectors) FFlags.resize(sectors);
  FSearchFrom = std::min(FSearchFrom, sectors);
}

void TSectorFile::Inject(TCompoundFileStep step) const {
  if (const int error = CompoundFileInjectedError(step)) WriteFailed(error);
}

void TSectorFile::WriteFailed(int error) const {
  const uint32_t code = (error == ENOSPC || error == EFBIG || error == EDQUOT) ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT;
  ThrowCompoundFileErrorText(code, CompoundFileErrorText(code, FPath) + " " + std::strerror(error) + ".");
}

uint32_t TSectorFile::Allocate(uint8_t flag) {
  // Relies on no free sector lying below FSearchFrom; Release lowers the mark and ClearFlag resets
  // it to keep that so.
  for (uint32_t s = FSearchFrom; s < FFlags.size(); ++s) {
    if (FFlags[s] == 0) {
      FFlags[s] = flag;
      FSearchFrom = s + 1;
      return s;
    }
  }
  // The table's size is the number the next sector would get.
  if (FFlags.size() > kMaxRegularSector) ThrowCompoundFileError(STG_E_MEDIUMFULL, FPath);
  FFlags.push_back(flag);
  FSearchFrom = static_cast<uint32_t>(FFlags.size());
  return static_cast<uint32_t>(FFlags.size() - 1);
}

void TSectorFile::Release(uint32_t sector, uint8_t flag) {
  if (sector >= FFlags.size()) return;
  FFlags[sector] = static_cast<uint8_t>(FFlags[sector] & ~flag);
  if (FFlags[sector] == 0 && sector < FSearchFrom) FSearchFrom = sector;
}

void TSectorFile::ClearFlag(uint8_t flag) {
  for (uint8_t& f : FFlags) f = static_cast<uint8_t>(f & ~flag);
  FSearchFrom = 0;
}

}  // namespace cfb
