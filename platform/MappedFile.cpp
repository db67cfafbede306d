/*
 * Holds one read-only mapping as a pointer, a length and an open flag that change together.
 * Opening releases the old mapping, checks the new file through its descriptor and then maps it. A
 * move hands the three fields on and leaves the source closed, so a region is unmapped once.
 */
#include "platform/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace platform_files {

TMappedFile::TMappedFile(TMappedFile&& other) noexcept
    : FData(std::exchange(other.FData, nullptr)), FSize(std::exchange(other.FSize, 0)), FOpen(std::exchange(other.FOpen, false)) {}

TMappedFile& TMappedFile::operator=(TMappedFile&& other) noexcept {
  // Moving onto itself would otherwise unmap the region before its fields are read.
  if (this != &other) {
    Close();
    FData = std::exchange(other.FData, nullptr);
    FSize = std::exchange(other.FSize, 0);
    FOpen = std::exchange(other.FOpen, false);
  }
  return *this;
}

TMappedFile::~TMappedFile() { Close(); }

bool TMappedFile::Open(const std::string& path, std::string& error) {
  // Released before anything can fail, so a failed open leaves the object closed.
  Close();
  const auto fail = [&](const std::string& reason) {
    error = "cannot read '" + path + "': " + reason;
    return false;
  };
  // Without waiting: a named pipe opens at once and is then refused as no regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return fail(std::strerror(errno));
  struct stat st;
  std::string reason;
  if (::fstat(fd, &st) != 0) reason = std::strerror(errno);
  else if (S_ISDIR(st.st_mode)) reason = "it is a folder";
  else if (!S_ISREG(st.st_mode)) reason = "it is not a regular file";
  // mmap refuses a length of zero, so an empty file skips it and still counts as open.
  if (reason.empty() && st.st_size > 0) {
    // Populated at once: the reader goes through every page.
    void* at = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (at == MAP_FAILED) reason = std::strerror(errno);
    else {
      FData = static_cast<const uint8_t*>(at);
      FSize = static_cast<size_t>(st.st_size);
    }
  }
  ::close(fd);
  // The mapping outlives its closed descriptor.
  if (!reason.empty()) return fail(reason);
  FOpen = true;
  return true;
}

void TMappedFile::Close() {
  if (FData) ::munmap(const_cast<uint8_t*>(FData), FSize);
  FData = nullptr;
  FSize = 0;
  FOpen = false;
}

}  // namespace platform_files
