/*
 * Replaces files in one step, so that a reader of the path finds either the old content or the
 * new, whole. Replace writes a temporary in the target's folder, because rename works only within
 * one file system, then sets its mode, flushes it and renames it over the target. The other
 * functions read whole files up to a limit, write a file directly under its fixed name, remove
 * leftover temporaries and create folders. Flushes and renames go through counting wrappers, whose
 * totals DurableStepCounts reports.
 */
#include "platform/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/PosixFd.h"

namespace {

std::mutex gFaultHookLock;
TAtomicReplaceFaultHook gFaultHook;

// What the installed fault hook answers for the path (0 without a hook).
int InjectedReplaceError(const std::string& path) {
  // The hook runs with this lock held, so it must not install another hook or replace a file
  // itself: the mutex is not recursive.
  std::lock_guard<std::mutex> guard(gFaultHookLock);
  return gFaultHook ? gFaultHook(path) : 0;
}

std::string Reason(int err) { return std::strerror(err); }

// "a.txt" gives ".", "/a.txt" gives "/" and "/x/a.txt" gives "/x".
std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A write may take only part of the bytes, so it goes on with the rest. On failure errno is left
// for the caller's message.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The mark, the length and the characters are shared by CreateTemporaryBeside and
// IsReplacementTemporaryName. After a change to them, temporaries left under the old form are no
// longer recognised.
constexpr std::string_view kTemporaryMark = ".tmp.";
constexpr size_t kTemporarySuffixLength = 6;
constexpr std::string_view kSuffixCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// A new temporary file "<path>.tmp.XXXXXX" under a fresh name, created without following a link.
int CreateTemporaryBeside(const std::string& path, std::string& temporary) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[kTemporarySuffixLength];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return -1;
    temporary = path;
    temporary += kTemporaryMark;
    // Each random byte picks one of 62 characters: 65 % 62 is 3, which is "D".
    for (unsigned char r : random) temporary += kSuffixCharacters[r % kSuffixCharacters.size()];
    // O_EXCL refuses a name already in use. The mode 0600 keeps the content from other users until
    // Replace sets the final mode.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // Only a taken name is worth another try; any other error goes back with its errno.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Flushing the folder makes the rename itself last through a crash. A failure is not reported, as
// the new file is already in place by then.
void SyncFolderOf(const std::string& path) {
  int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    CountedFsync(dir);
    ::close(dir);
  }
}

}  // namespace

// Reads from the descriptor's current position and leaves it open for the caller.
bool ReadWholeFd(int fd, const std::string& path, std::string& bytes, std::string& error, uint64_t maxBytes) {
  bytes.clear();
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    error = "cannot read '" + path + "': " + Reason(errno);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    error = "cannot read '" + path + "': it is a folder";
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = "cannot read '" + path + "': it is not a regular file";
    return false;
  }
  const std::string tooLarge = "cannot read '" + path + "': it is larger than " + std::to_string(maxBytes) + " bytes";
  // Refuses before reading anything. A file of exactly maxBytes passes; the loop checks again.
  if (static_cast<uint64_t>(st.st_size) > maxBytes) {
    error = tooLarge;
    return false;
  }
  // Room for the size seen, and a byte more, so that meeting the end needs no growth.
  bytes.reserve(static_cast<size_t>(st.st_size) + 1);
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = "cannot read '" + path + "': " + Reason(errno);
      return false;
    }
    if (n == 0) return true;
    bytes.append(buf, static_cast<size_t>(n));
    // A file that grows while it is read.
    if (bytes.size() > maxBytes) {
      bytes.clear();
      error = tooLarge;
      return false;
    }
  }
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error, bool* missing,
                   uint64_t maxBytes, bool noFollow) {
  if (missing) *missing = false;
  bytes.clear();
  // Without waiting: a named pipe opens at once and is then refused as no regular file.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (noFollow ? O_NOFOLLOW : 0));
  if (fd < 0) {
    // Saved first, because building the message could change errno.
    int err = errno;
    // ENOTDIR means that a part of the path is a file, so nothing can exist below it. Other
    // failures, such as a lack of permission, do not count as missing.
    if (missing) *missing = err == ENOENT || err == ENOTDIR;
    error = "cannot open '" + path + "': " + (noFollow && err == ELOOP ? "it is a symbolic link, which is not followed" : Reason(err));
    return false;
  }
  bool ok = ReadWholeFd(fd, path, bytes, error, maxBytes);
  ::close(fd);
  return ok;
}

namespace {
// Up to the rename a failure leaves the target as it was and removes the temporary. On success
// keptFd, when given, receives the new file's open write descriptor, which the caller then closes;
// on failure it holds -1.
bool Replace(const std::string& path, std::string_view bytes, unsigned newFileMode, const TReplacementPreparer* prepare,
             std::string& error, int* keptFd, bool flush = true) {
  if (keptFd) *keptFd = -1;
  const bool privateData = (newFileMode & 077) == 0;
  mode_t mode = static_cast<mode_t>(newFileMode & 07777);
  struct stat old;
  // lstat looks at a link itself: a link in the target's place lends no mode, and newFileMode
  // applies.
  if (::lstat(path.c_str(), &old) == 0 && !S_ISLNK(old.st_mode)) {
    if (!S_ISREG(old.st_mode)) {
      error = "cannot write '" + path + "': it is not an ordinary file";
      return false;
    }
    // An existing file keeps its mode, but a private newFileMode strips the rights of group and
    // others: 0644 with 0600 asked becomes 0600, while 0755 with 0644 asked stays 0755.
    mode = old.st_mode & (privateData ? 0700 : 07777);
  }

  std::string temp;
  int fd = CreateTemporaryBeside(path, temp);
  if (fd < 0) {
    error = "cannot create a temporary file beside '" + path + "': " + Reason(errno);
    return false;
  }
  auto fail = [&](const char* what) {
    // Saved before close and unlink, which may overwrite it.
    int err = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    error = std::string("cannot ") + what + " '" + path + "': " + Reason(err);
    return false;
  };
  if (!WriteAll(fd, bytes)) return fail("write");
  if (prepare) {
    std::string reason;
    // Done even when flush is false, so the preparer finds the bytes on the disk under the
    // temporary's path.
    if (CountedFsync(fd) != 0) return fail("flush");
    if (!(*prepare)(temp, reason)) {
      ::close(fd);
      ::unlink(temp.c_str());
      error = "cannot prepare the new '" + path + "': " + reason;
      return false;
    }
  }
  // Follows the preparer, so that the mode and the flush below cover whatever it did to the file.
  // Unlike the mode given to open, fchmod is not reduced by the umask.
  if (::fchmod(fd, mode) != 0) return fail("set the permissions of");
  // Must precede the rename, or a crash could leave the path naming a file whose data never
  // reached the disk.
  if (flush && CountedFsync(fd) != 0) return fail("flush");
  // rename() replaces a link at the target itself; it never writes through it.
  if (const int injected = InjectedReplaceError(path)) {
    // Makes the injected error read like a failed rename in the message.
    errno = injected;
    return fail("replace");
  }
  if (CountedRename(temp.c_str(), path.c_str()) != 0) return fail("replace");
  if (flush) SyncFolderOf(path);
  if (keptFd)
    *keptFd = fd;
  else
    ::close(fd);
  return true;
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, unsigned newFileMode,
                           std::string& error, int* keptFd) {
  return Replace(path, bytes, newFileMode, nullptr, error, keptFd);
}

// Readers still see old or new content whole, but the new content may not survive a power loss.
bool ReplaceFileAtomicallyUnflushed(const std::string& path, std::string_view bytes, unsigned newFileMode,
                                    std::string& error) {
  return Replace(path, bytes, newFileMode, nullptr, error, nullptr, false);
}

bool ReplaceFileAtomicallyPrepared(const std::string& path, std::string_view bytes, unsigned newFileMode,
                                   const TReplacementPreparer& prepare, std::string& error) {
  return Replace(path, bytes, newFileMode, &prepare, error, nullptr);
}

void SetAtomicReplaceFaultHook(TAtomicReplaceFaultHook hook) {
  std::lock_guard<std::mutex> guard(gFaultHookLock);
  gFaultHook = std::move(hook);
}

// Unlike Replace it works under the final name, so the old content is gone before the new is
// written, and a failure after the creation leaves no file.
bool WriteFixedNameFile(const std::string& path, std::string_view bytes, unsigned mode, std::string& error) {
  struct stat old;
  if (::lstat(path.c_str(), &old) == 0) {
    if (S_ISLNK(old.st_mode) || !S_ISREG(old.st_mode) || old.st_uid != ::geteuid()) {
      const char* what = S_ISLNK(old.st_mode) ? "a symbolic link" : !S_ISREG(old.st_mode) ? "not an ordinary file" : "another user's file";
      error = "cannot write '" + path + "': " + what + " is in its place";
      return false;
    }
    // ENOENT means that the file vanished since the lstat, which is the wanted state anyway.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
      error = "cannot remove the old '" + path + "': " + Reason(errno);
      return false;
    }
  }
  // Anything that appeared at the path since the removal makes this fail instead of being written
  // to.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode & 07777));
  if (fd < 0) {
    error = "cannot create '" + path + "': " + Reason(errno);
    return false;
  }
  auto fail = [&](const char* what) {
    int err = errno;
    ::close(fd);
    ::unlink(path.c_str());
    error = std::string("cannot ") + what + " '" + path + "': " + Reason(err);
    return false;
  };
  if (::fchmod(fd, static_cast<mode_t>(mode & 07777)) != 0) return fail("set the permissions of");
  if (!WriteAll(fd, bytes)) return fail("write");
  // Some files and file systems do not support fsync and answer EINVAL, which is let pass.
  if (CountedFsync(fd) != 0 && errno != EINVAL) return fail("flush");
  // Some file systems report a failed write only on close, so its result counts too.
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(path.c_str());
    error = "cannot write '" + path + "': " + Reason(err);
    return false;
  }
  return true;
}

bool IsReplacementTemporaryName(std::string_view fileName) {
  // The name needs something before the mark: ".tmp.Ab12Cd" has 11 characters and is refused,
  // "a.tmp.Ab12Cd" has 12 and passes.
  if (fileName.size() <= kTemporaryMark.size() + kTemporarySuffixLength) return false;
  const size_t mark = fileName.size() - kTemporarySuffixLength - kTemporaryMark.size();
  if (fileName.substr(mark, kTemporaryMark.size()) != kTemporaryMark) return false;
  for (char c : fileName.substr(mark + kTemporaryMark.size()))
    if (kSuffixCharacters.find(c) == std::string_view::npos) return false;
  return true;
}

// Returns how many were removed, 0 when the folder cannot be opened. A temporary still being
// written looks like a leftover, so no replacement should be running for these names.
int RemoveStaleReplacementTemporaries(const std::string& folder, std::string_view baseName) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (!IsReplacementTemporaryName(name)) continue;
    // An empty baseName accepts the temporaries of every file. Otherwise the last 11 characters
    // are cut off, so "a.cfg.tmp.Ab12Cd" belongs to "a.cfg".
    if (!baseName.empty() && name.substr(0, name.size() - kTemporaryMark.size() - kTemporarySuffixLength) != baseName)
      continue;
    struct stat st;
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    if (::unlinkat(::dirfd(dir), entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

// Creates each prefix in turn: "/a/b" gives an empty one, which is skipped, then "/a" and "/a/b".
// The mode applies to folders created here, less the umask.
bool ForceFolders(const std::string& folder, unsigned mode, std::string& error) {
  if (folder.empty()) {
    error = "no folder given";
    return false;
  }
  std::string path;
  size_t pos = 0;
  while (pos <= folder.size()) {
    size_t next = folder.find('/', pos);
    if (next == std::string::npos) next = folder.size();
    path = folder.substr(0, next);
    pos = next + 1;
    if (path.empty() || path == ".") continue;
    if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0) continue;
    int err = errno;
    struct stat st;
    // Checked after mkdir has failed, so a folder that another process creates meanwhile counts as
    // success, as does a link to a folder.
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    error = "cannot create the folder '" + path + "': " + (err == EEXIST ? std::string("a file has that name") : Reason(err));
    return false;
  }
  return true;
}

bool ForcePrivateFolders(const std::string& folder, std::string& error) {
  if (!ForceFolders(folder, 0700, error)) return false;
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) {
    error = "cannot examine the folder '" + folder + "': " + Reason(errno);
    return false;
  }
  // Looks at the last folder of the path, not at its parents.
  if (st.st_uid != ::geteuid()) {
    error = "the folder '" + folder + "' is refused: it belongs to another user";
    return false;
  }
  return true;
}

namespace {
// Relaxed order suffices, since the counters guard no other data; the two values read together
// need not be from the same moment.
std::atomic<uint64_t> gSyncs{0};
std::atomic<uint64_t> gRenames{0};
}  // namespace

TDurableStepCounts DurableStepCounts() {
  return TDurableStepCounts{gSyncs.load(std::memory_order_relaxed), gRenames.load(std::memory_order_relaxed)};
}

void CountDurableSync() { gSyncs.fetch_add(1, std::memory_order_relaxed); }
void CountDurableRename() { gRenames.fetch_add(1, std::memory_order_relaxed); }

int CountedFsync(int fd) {
  // Counted before the call, so failed attempts are included.
  CountDurableSync();
  return ::fsync(fd);
}

int CountedRename(const char* from, const char* to) {
  CountDurableRename();
  return ::rename(from, to);
}

int CountedRenameNoReplace(const char* from, const char* to) {
  CountDurableRename();
  // With RENAME_NOREPLACE the system itself refuses an existing target with EEXIST, leaving no gap
  // between a check and the rename.
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}
