#include "platform/NativeFiles.h"

#include "platform/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

namespace platform_files {

namespace {

TFileTime FromStatx(const statx_timestamp& t) { return TFileTime{t.tv_sec, static_cast<int32_t>(t.tv_nsec)}; }

std::string ErrorText() { return std::strerror(errno); }

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// The permission bits of an existing regular file, or -1.
int ExistingPermissions(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int>(st.st_mode & 07777);
}

}  // namespace

bool GetFileInfo(const std::string& path, TFileInfo& info, bool followLinks) {
  info = TFileInfo{};
  if (path.empty()) return false;
  struct statx sx;
  int flags = followLinks ? 0 : AT_SYMLINK_NOFOLLOW;
  if (::statx(AT_FDCWD, path.c_str(), flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
  info.IsFolder = S_ISDIR(sx.stx_mode);
  info.IsLink = S_ISLNK(sx.stx_mode);
  info.OwnerWritable = (sx.stx_mode & S_IWUSR) != 0;
  info.Permissions = sx.stx_mode & 07777;
  info.Size = static_cast<int64_t>(sx.stx_size);
  info.Modified = FromStatx(sx.stx_mtime);
  info.Accessed = FromStatx(sx.stx_atime);
  info.Created = (sx.stx_mask & STATX_BTIME) ? FromStatx(sx.stx_btime) : info.Modified;
  return true;
}

bool Exists(const std::string& path) {
  TFileInfo info;
  return GetFileInfo(path, info);
}

bool FileExists(const std::string& path) {
  TFileInfo info;
  return GetFileInfo(path, info) && !info.IsFolder;
}

bool FolderExists(const std::string& path) {
  TFileInfo info;
  return GetFileInfo(path, info) && info.IsFolder;
}

bool ListFolder(const std::string& folder, std::vector<std::string>& names) {
  names.clear();
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return false;
  while (dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  return true;
}

bool CreateFolder(const std::string& path) { return !path.empty() && ::mkdir(path.c_str(), 0777) == 0; }

bool RemoveFolder(const std::string& path) { return !path.empty() && ::rmdir(path.c_str()) == 0; }

bool DeleteFile(const std::string& path) { return !path.empty() && ::unlink(path.c_str()) == 0; }

bool MoveItem(const std::string& source, const std::string& target) {
  if (source.empty() || target.empty()) return false;
  if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace flag: check first (a race can still overwrite).
  struct stat st;
  if (::lstat(target.c_str(), &st) == 0) return false;
  return ::rename(source.c_str(), target.c_str()) == 0;
}

bool RenameReplacing(const std::string& source, const std::string& target) {
  return !source.empty() && !target.empty() && ::rename(source.c_str(), target.c_str()) == 0;
}

bool CreateOrTruncateFile(const std::string& path) {
  if (path.empty()) return false;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  return ::close(fd) == 0;
}

bool CanOpenForWriting(const std::string& path, bool createWhenMissing) {
  if (path.empty()) return false;
  int flags = O_WRONLY | O_CLOEXEC | (createWhenMissing ? O_CREAT : 0);
  int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool SetModifiedTime(const std::string& path, const TFileTime& time) {
  timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(time.Seconds);
  times[1].tv_nsec = time.Nanoseconds;
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

std::string ResolveLinks(const std::string& path) {
  if (path.empty()) return path;
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return path;
  std::string result = real;
  std::free(real);
  return result;
}

std::string CreateUniqueFile(const std::string& folder, const std::string& prefix, const std::string& extension,
                             uint32_t permissions) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  std::string base = folder.empty() ? std::string("./") : folder;
  if (base.back() != '/') base += '/';
  for (int attempt = 0; attempt < 100; ++attempt) {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(random()));
    std::string candidate = base + prefix + hex + extension;
    int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, permissions);
    if (fd >= 0) {
      ::close(fd);
      return candidate;
    }
    if (errno != EEXIST) return {};
  }
  return {};
}

bool ReplaceFileWith(const std::string& temporaryFile, const std::string& target, std::string& error) {
  error.clear();
  std::string resolved = ResolveLinks(target);
  int permissions = ExistingPermissions(resolved);
  if (permissions >= 0) ::chmod(temporaryFile.c_str(), static_cast<mode_t>(permissions));
  {
    int fd = ::open(temporaryFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      error = "Cannot open " + temporaryFile + ": " + ErrorText();
      return false;
    }
    ::fsync(fd);
    ::close(fd);
  }
  if (::rename(temporaryFile.c_str(), resolved.c_str()) == 0) {
    SyncFolder(FolderOf(resolved));
    return true;
  }
  if (errno != EXDEV) {
    error = "Cannot replace " + resolved + " with " + temporaryFile + ": " + ErrorText();
    return false;
  }
  // Another file system: the content is written beside the target, which it then replaces.
  std::string bytes;
  if (!ReadWholeFile(temporaryFile, bytes, error)) return false;
  if (!ReplaceFileAtomically(resolved, bytes, kNewFileMode, error)) return false;
  ::unlink(temporaryFile.c_str());
  return true;
}

bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace platform_files
