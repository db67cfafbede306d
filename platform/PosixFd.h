// Small helpers for the platform layer's own sources: an owned file descriptor, EINTR-safe calls and
// error texts. Included only by platform/*.cpp, never by other folders.
#pragma once

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include <unistd.h>

class TUniqueFd {
 public:
  TUniqueFd() = default;
  explicit TUniqueFd(int fd) : fd_(fd) {}
  TUniqueFd(const TUniqueFd&) = delete;
  TUniqueFd& operator=(const TUniqueFd&) = delete;
  TUniqueFd(TUniqueFd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  TUniqueFd& operator=(TUniqueFd&& o) noexcept {
    if (this != &o) Reset(std::exchange(o.fd_, -1));
    return *this;
  }
  ~TUniqueFd() { Reset(); }

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  int Release() { return std::exchange(fd_, -1); }
  void Reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

// Repeats a system call while it is interrupted by a signal.
template <class Fn>
auto RetryOnEintr(Fn fn) {
  for (;;) {
    auto r = fn();
    if (!(r == -1 && errno == EINTR)) return r;
  }
}

// "what: system message" for the current errno (or the given code).
inline std::string SystemErrorText(const std::string& what, int code = errno) {
  return what + ": " + std::strerror(code);
}

// fsync and rename, counted for DurableStepCounts (platform/AtomicFile.h).
int CountedFsync(int fd);
int CountedRename(const char* from, const char* to);
int CountedRenameNoReplace(const char* from, const char* to);

// Opens (creating when needed, mode 0600) a lock file in one of our private folders, refusing links and
// files of other users. -1 with a message when it cannot.
int OpenLockFile(const std::string& path, std::string& error);
