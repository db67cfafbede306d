/*
 * Keeps one descriptor open for appending and remembers the device and inode behind it. Open sets
 * all three together, and IsNamedBy compares them with what the path names now. StillNamedBy asks
 * the optional watch first and falls back to that comparison.
 */
#include "platform/AppendFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <utility>

#include "platform/FileNameWatch.h"
#include "platform/PosixFd.h"

namespace platform_files {

// The source is left with -1, so its destructor does not close the descriptor that moved here.
TAppendFile::TAppendFile(TAppendFile&& other) noexcept
    : FFd(std::exchange(other.FFd, -1)), FDevice(other.FDevice), FInode(other.FInode), FWatch(std::move(other.FWatch)) {}

TAppendFile& TAppendFile::operator=(TAppendFile&& other) noexcept {
  if (this != &other) {
    // The file held so far must be closed before its descriptor is overwritten, or it would leak.
    Close();
    FFd = std::exchange(other.FFd, -1);
    FDevice = other.FDevice;
    FInode = other.FInode;
    FWatch = std::move(other.FWatch);
  }
  return *this;
}

TAppendFile::TAppendFile() = default;

TAppendFile::~TAppendFile() { Close(); }

bool TAppendFile::Open(const std::string& path, std::string& error) {
  Close();
  const int fd = RetryOnEintr([&] { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666); });
  if (fd < 0) {
    error = SystemErrorText("Cannot open \"" + path + "\" for appending");
    return false;
  }
  // Asks the descriptor, not the path, so the identity is that of the file opened even if the path
  // was renamed meanwhile.
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    error = SystemErrorText("Cannot examine \"" + path + "\"");
    ::close(fd);
    return false;
  }
  FFd = fd;
  FDevice = st.st_dev;
  FInode = st.st_ino;
  return true;
}

bool TAppendFile::IsNamedBy(const std::string& path) const {
  if (FFd < 0) return false;
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && st.st_dev == FDevice && st.st_ino == FInode;
}

bool TAppendFile::WatchPath(const std::string& path, std::string& error) {
  if (FFd < 0) {
    error = "No file is open for appending";
    return false;
  }
  if (!FWatch) FWatch = std::make_unique<TFileNameWatch>();
  return FWatch->Start(path, FFd, error);
}

bool TAppendFile::StillNamedBy(const std::string& path) {
  if (FFd < 0) return false;
  if (FWatch && !FWatch->MayHaveChanged()) return true;
  return IsNamedBy(path);
}

bool TAppendFile::Append(std::string_view bytes, std::string& error) {
  if (FFd < 0) {
    error = "No file is open for appending";
    return false;
  }
  while (!bytes.empty()) {
    const ssize_t written = RetryOnEintr([&] { return ::write(FFd, bytes.data(), bytes.size()); });
    // Zero counts as a failure too, since retrying without progress could loop forever.
    if (written <= 0) {
      error = written < 0 ? SystemErrorText("Cannot append to the file") : "Cannot append to the file: nothing was written";
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

void TAppendFile::Close() {
  if (FWatch) FWatch->Stop();
  // The exchange leaves -1 behind, so a second Close does nothing here.
  if (FFd >= 0) ::close(std::exchange(FFd, -1));
}

}  // namespace platform_files
