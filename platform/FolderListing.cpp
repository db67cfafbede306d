/*
 * Reads folders and, while a scope lives, keeps their listings in one process-wide store guarded
 * by a mutex. A request first takes the folder's facts; a stored listing is handed out when it was
 * settled and its facts still match, otherwise the folder is read with the lock released and the
 * result stored. Listings are shared as const objects, so a caller's pointer stays good after the
 * store replaces or drops its own.
 */
#include "platform/FolderListing.h"

#include "base/RT_Text.h"
#include "platform/PathParts.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace platform_fs {

namespace {

// A folder changed this shortly before its listing was taken may change again within the same
// tick of the clock that stamps file times: such a listing is not reused. A file system that keeps
// whole seconds only (both times without a fraction) gets two seconds, the coarsest stamps kept.
constexpr int64_t kSettledNanoseconds = 100'000'000;
constexpr int64_t kSettledWholeSecondsNanoseconds = 2'000'000'000;

std::atomic<uint64_t> gListingReads{0};

// Compared as a whole; device and inode reveal another folder that has taken the same path.
struct TFolderFacts {
  dev_t Device = 0;
  ino_t Inode = 0;
  off_t Size = 0;
  int64_t Modified = 0;  // nanoseconds
  int64_t Changed = 0;
  bool operator==(const TFolderFacts&) const = default;
};

int64_t Nanoseconds(const timespec& time) { return int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec; }

bool ReadFolderFacts(const std::string& folder, TFolderFacts& facts) {
  struct stat st;
  // stat follows links, so a link to a folder gives the target's facts; a path that is no folder
  // counts as failure.
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  facts.Device = st.st_dev;
  facts.Inode = st.st_ino;
  facts.Size = st.st_size;
  facts.Modified = Nanoseconds(st.st_mtim);
  facts.Changed = Nanoseconds(st.st_ctim);
  return true;
}

TListedKind KindOfType(unsigned char type) {
  switch (type) {
    case DT_REG: return TListedKind::File;
    case DT_DIR: return TListedKind::Folder;
    case DT_LNK: return TListedKind::Link;
    case DT_UNKNOWN: return TListedKind::Unknown;
    default: return TListedKind::Other;
  }
}

TListedKind KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return TListedKind::File;
  if (S_ISDIR(mode)) return TListedKind::Folder;
  if (S_ISLNK(mode)) return TListedKind::Link;
  return TListedKind::Other;
}

// Lists the folder; nullptr with the error number when it cannot be read.
std::shared_ptr<const TFolderListing> ReadListing(const std::string& folder, int& errorNumber) {
  // Counted before the folder is opened, so failed attempts count too.
  gListingReads.fetch_add(1, std::memory_order_relaxed);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) {
    errorNumber = errno;
    return nullptr;
  }
  std::vector<TListedEntry> entries;
  // readdir returns null both at the end and on an error, and only errno tells them apart. It is
  // zeroed before each call because the work in the loop may set it.
  errno = 0;
  while (dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
      entries.push_back({entry->d_name, KindOfType(entry->d_type)});
    errno = 0;
  }
  // Saved before closedir, which may change errno.
  errorNumber = errno;
  ::closedir(dir);
  // A listing cut short by an error is dropped rather than passed off as complete.
  if (errorNumber != 0) return nullptr;
  return std::make_shared<const TFolderListing>(folder, std::move(entries));
}

// "a/b/" and "a/b" name one folder.
std::string FolderKey(const std::string& folder) {
  // "a//" becomes "a", while "/" stays, since the last character is never removed.
  std::string key = folder;
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

struct TSharedListing {
  TFolderFacts Facts;
  bool Settled = false;  // the folder had not changed shortly before the listing
  std::shared_ptr<const TFolderListing> Listing;
};

// Lock guards both other members. Folders gains entries only while Scopes is above zero.
struct TListingStore {
  std::mutex Lock;
  int Scopes = 0;
  std::unordered_map<std::string, TSharedListing> Folders;
};

TListingStore& Store() {
  static TListingStore store;
  return store;
}

}  // namespace

// ---- TFolderListing ---------------------------------------------------------------------------------

TFolderListing::TFolderListing(std::string folder, std::vector<TListedEntry> entries)
    : FFolder(std::move(folder)), FEntries(std::move(entries)) {}

const TListedEntry* TFolderListing::Find(std::string_view name) const {
  // Several threads may ask a shared listing at once; call_once lets one build the index while the
  // others wait. The keys are views of the names in FEntries, so that vector must not change
  // afterwards.
  std::call_once(FIndexOnce, [this] {
    FIndex.reserve(FEntries.size());
    for (size_t i = 0; i < FEntries.size(); ++i) FIndex.try_emplace(FEntries[i].Name, i);
  });
  const auto found = FIndex.find(name);
  return found == FIndex.end() ? nullptr : &FEntries[found->second];
}

TListedKind TFolderListing::TargetKind(const TListedEntry& entry) const {
  // Only links and entries of unknown kind cost a call to the file system.
  if (entry.Kind != TListedKind::Link && entry.Kind != TListedKind::Unknown) return entry.Kind;
  struct stat st;
  const std::string path = PathJoin(FFolder, entry.Name);
  return ::stat(path.c_str(), &st) == 0 ? KindOfMode(st.st_mode) : TListedKind::Unknown;
}

bool TFolderListing::IsLink(const TListedEntry& entry) const {
  if (entry.Kind != TListedKind::Unknown) return entry.Kind == TListedKind::Link;
  struct stat st;
  const std::string path = PathJoin(FFolder, entry.Name);
  // lstat examines the link itself, where stat would answer for its target.
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// ---- Sharing ----------------------------------------------------------------------------------------

std::vector<std::string> ListedFilesWithExtension(const std::string& folder, std::string_view extension) {
  std::vector<std::string> files;
  const auto listing = ListFolderShared(folder);
  if (!listing) return files;
  // The extension is compared first, so the file system is asked only about entries whose name
  // already fits.
  for (const TListedEntry& entry : listing->Entries())
    if (SameText(PathExtension(entry.Name), extension) && listing->IsRegularFile(entry))
      files.push_back(PathJoin(folder, entry.Name));
  return files;
}

std::shared_ptr<const TFolderListing> ListFolderShared(const std::string& folder, int* errorNumber) {
  int error = 0;
  TListingStore& store = Store();
  std::unique_lock lock(store.Lock);
  // With no scope nothing is stored, and the lock is released before the slow read.
  if (store.Scopes == 0) {
    lock.unlock();
    auto listing = ReadListing(folder, error);
    if (errorNumber) *errorNumber = error;
    return listing;
  }
  const std::string key = FolderKey(folder);
  TFolderFacts facts;
  // The facts are taken before the read. If the folder changes in between, the stored facts are
  // the older ones, and the next call sees the difference and reads again.
  const bool known = ReadFolderFacts(folder, facts);
  if (known) {
    const auto shared = store.Folders.find(key);
    // Reuse leaves errorNumber unwritten; its value has meaning only when the result is nullptr.
    if (shared != store.Folders.end() && shared->second.Settled && shared->second.Facts == facts)
      return shared->second.Listing;
  }
  // Other threads may use the store during the read. Two of them may read the same folder at once;
  // the later one's entry then replaces the earlier.
  lock.unlock();
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  auto listing = ReadListing(folder, error);
  if (errorNumber) *errorNumber = error;
  if (!listing || !known) return listing;
  lock.lock();
  if (store.Scopes == 0) return listing;  // the scope ended meanwhile
  const int64_t lastChange = std::max(facts.Modified, facts.Changed);
  const bool wholeSeconds = facts.Modified % 1'000'000'000 == 0 && facts.Changed % 1'000'000'000 == 0;
  const int64_t settled = wholeSeconds ? kSettledWholeSecondsNanoseconds : kSettledNanoseconds;
  // With fractional stamps, a change 50 ms before the clock was read is within the 100 ms margin:
  // the listing is stored as unsettled and the next call reads again. A change 150 ms before makes
  // it reusable.
  store.Folders[key] = {facts, Nanoseconds(now) - lastChange > settled, listing};
  return listing;
}

TFolderListingScope::TFolderListingScope() {
  TListingStore& store = Store();
  const std::lock_guard lock(store.Lock);
  ++store.Scopes;
}

TFolderListingScope::~TFolderListingScope() {
  TListingStore& store = Store();
  const std::lock_guard lock(store.Lock);
  if (--store.Scopes == 0) store.Folders.clear();
}

uint64_t FolderListingReads() { return gListingReads.load(std::memory_order_relaxed); }

}  // namespace platform_fs
