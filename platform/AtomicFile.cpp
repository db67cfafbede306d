#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::string Reason(int err) { return std::strerror(err); }

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Follows links to the file that is really replaced; a dangling link or a plain path stays as it is.
std::string WriteTarget(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return path;
  std::string target = real;
  std::free(real);
  return target;
}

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

}  // namespace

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
  if (static_cast<uint64_t>(st.st_size) > maxBytes) {
    error = tooLarge;
    return false;
  }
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
                   uint64_t maxBytes) {
  if (missing) *missing = false;
  bytes.clear();
  // Without waiting: a named pipe opens at once and is then refused as no regular file.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    int err = errno;
    if (missing) *missing = err == ENOENT || err == ENOTDIR;
    error = "cannot open '" + path + "': " + Reason(err);
    return false;
  }
  bool ok = ReadWholeFd(fd, path, bytes, error, maxBytes);
  ::close(fd);
  return ok;
}

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, unsigned newFileMode,
                           std::string& error, int* keptFd) {
  if (keptFd) *keptFd = -1;
  const std::string target = WriteTarget(path);
  const std::string folder = FolderOf(target);
  mode_t mode = static_cast<mode_t>(newFileMode);
  struct stat old;
  if (::stat(target.c_str(), &old) == 0) {
    if (!S_ISREG(old.st_mode)) {
      error = "cannot write '" + path + "': it is not an ordinary file";
      return false;
    }
    mode = old.st_mode & 07777;
  }

  std::string temp = target + ".tmp.XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    error = "cannot create a temporary file beside '" + path + "': " + Reason(errno);
    return false;
  }
  auto fail = [&](const char* what) {
    int err = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    error = std::string("cannot ") + what + " '" + path + "': " + Reason(err);
    return false;
  };
  if (!WriteAll(fd, bytes)) return fail("write");
  if (::fchmod(fd, mode) != 0) return fail("set the permissions of");
  if (::fsync(fd) != 0) return fail("flush");
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail("replace");

  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  if (keptFd)
    *keptFd = fd;
  else
    ::close(fd);
  return true;
}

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
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    error = "cannot create the folder '" + path + "': " + (err == EEXIST ? std::string("a file has that name") : Reason(err));
    return false;
  }
  return true;
}
