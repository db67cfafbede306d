/*
 * Queries and changes files and folders by native path through direct system calls, answering
 * plain true or false. No state is kept between calls, and a descriptor opened here is closed
 * before the function returns. Exists rests on GetFileInfo, so both agree on what counts as
 * present.
 */
#include "platform/NativeFiles.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/PosixFd.h"

namespace platform_files {

namespace {

TFileTime FromStatx(const statx_timestamp& t) { return TFileTime{t.tv_sec, static_cast<int32_t>(t.tv_nsec)}; }

}  // namespace

bool GetFileInfo(const std::string& path, TFileInfo& info, bool followLinks) {
  info = TFileInfo{};
  if (path.empty()) return false;
  struct statx sx;
  int flags = followLinks ? 0 : AT_SYMLINK_NOFOLLOW;
  // Any failure answers false, also a parent folder that may not be searched; info then holds its
  // defaults.
  if (::statx(AT_FDCWD, path.c_str(), flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
  info.IsFolder = S_ISDIR(sx.stx_mode);
  info.IsLink = S_ISLNK(sx.stx_mode);
  info.OwnerWritable = (sx.stx_mode & S_IWUSR) != 0;
  info.Permissions = sx.stx_mode & 07777;
  info.Size = static_cast<int64_t>(sx.stx_size);
  info.Modified = FromStatx(sx.stx_mtime);
  info.Accessed = FromStatx(sx.stx_atime);
  // The mask tells which fields the file system really filled in, so the birth time is read only
  // when its bit is set.
  info.Created = (sx.stx_mask & STATX_BTIME) ? FromStatx(sx.stx_btime) : info.Modified;
  return true;
}

bool Exists(const std::string& path) {
  TFileInfo info;
  return GetFileInfo(path, info);
}

// The process's umask lowers the mode: with 022 the folder gets 0755.
bool CreateFolder(const std::string& path) { return !path.empty() && ::mkdir(path.c_str(), 0777) == 0; }

bool RemoveFolder(const std::string& path) { return !path.empty() && ::rmdir(path.c_str()) == 0; }

bool MoveItem(const std::string& source, const std::string& target) {
  if (source.empty() || target.empty()) return false;
  if (CountedRenameNoReplace(source.c_str(), target.c_str()) == 0) return true;
  // Only these two errors lead to the fallback; others, such as an existing target, end the move
  // here.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace flag: check first (a race can still overwrite).
  struct stat st;
  // lstat makes a dangling link at the target count as existing, so it is not overwritten.
  if (::lstat(target.c_str(), &st) == 0) return false;
  return CountedRename(source.c_str(), target.c_str()) == 0;
}

bool CreateOrTruncateFile(const std::string& path) {
  if (path.empty()) return false;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  return ::close(fd) == 0;
}

bool CanOpenForWriting(const std::string& path, bool createWhenMissing) {
  if (path.empty()) return false;
  // Without O_TRUNC the content of an existing file survives the test; a file created by it stays
  // behind, empty.
  int flags = O_WRONLY | O_CLOEXEC | (createWhenMissing ? O_CREAT : 0);
  int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool SetModifiedTime(const std::string& path, const TFileTime& time) {
  timespec times[2];
  times[0].tv_sec = 0;
  // Index 0 is the access time, index 1 the modification time; UTIME_OMIT makes the call skip the
  // first, whatever its seconds.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(time.Seconds);
  times[1].tv_nsec = time.Nanoseconds;
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

}  // namespace platform_files
