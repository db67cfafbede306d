/*
 * Models an event as a FIFO in the user's runtime folder: bytes waiting in the pipe mean set, an
 * empty pipe means not set. Create and Open turn the name into a path and keep one descriptor in
 * FFd, which Set writes to, Wait polls and Consume drains. Both call Close first, so an object can
 * be used again for another name.
 */
#include "platform/NamedEvent.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/NamedObjects.h"

namespace {

bool EventPath(const std::string& name, std::string& path, std::string& error) {
  if (!IsValidObjectName(name, error)) return false;
  std::string folder;
  if (!GetRuntimeFolder(folder, error)) return false;
  path = folder + name + ".event";
  return true;
}

}  // namespace

TNamedEvent::~TNamedEvent() { Close(); }

bool TNamedEvent::Create(const std::string& name, std::string& error) {
  Close();
  if (!EventPath(name, FPath, error)) return false;
  ::unlink(FPath.c_str());
  if (::mkfifo(FPath.c_str(), 0600) != 0) {
    error = "The event " + FPath + " cannot be made: " + std::strerror(errno);
    return false;
  }
  // Kept open for reading and writing: a set stays until a waiter takes it.
  FFd = ::open(FPath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (FFd < 0) {
    error = "The event " + FPath + " cannot be opened: " + std::strerror(errno);
    ::unlink(FPath.c_str());
    return false;
  }
  // Set only after mkfifo and open both worked, so Close after a failed Create removes nothing.
  FCreated = true;
  return true;
}

bool TNamedEvent::Open(const std::string& name, std::string& error) {
  Close();
  if (!EventPath(name, FPath, error)) return false;
  struct stat st {};
  if (::lstat(FPath.c_str(), &st) != 0) {
    error = "There is no event " + FPath;
    return false;
  }
  // lstat does not follow links, so a symbolic link is refused here even when it leads to a FIFO.
  if (!S_ISFIFO(st.st_mode) || st.st_uid != ::geteuid()) {
    error = "The event " + FPath + " is refused: it is not a FIFO of this user";
    return false;
  }
  FFd = ::open(FPath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  if (FFd < 0) {
    error = "The event " + FPath + " cannot be opened: " + std::strerror(errno);
    return false;
  }
  // The path may name something else since the lstat, so type and owner are checked again on the
  // open descriptor.
  if (::fstat(FFd, &st) != 0 || !S_ISFIFO(st.st_mode) || st.st_uid != ::geteuid()) {
    error = "The event " + FPath + " is refused: it is not a FIFO of this user";
    Close();
    return false;
  }
  return true;
}

bool TNamedEvent::Set() {
  if (FFd < 0) return false;
  const char one = 1;
  for (;;) {
    const ssize_t n = ::write(FFd, &one, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    return n < 0 && errno == EAGAIN;  // full: it is set already
  }
}

bool TNamedEvent::Consume() {
  if (FFd < 0) return false;
  // Drains the whole pipe, so sets do not add up: after three calls of Set one Consume takes all
  // three bytes and answers true, and the next answers false.
  char buffer[64];
  bool set = false;
  for (;;) {
    const ssize_t n = ::read(FFd, buffer, sizeof buffer);
    if (n > 0) {
      set = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return set;
  }
}

bool TNamedEvent::Wait(int timeoutMs) {
  if (FFd < 0) return false;
  pollfd p{FFd, POLLIN, 0};
  int r;
  do {
    r = ::poll(&p, 1, timeoutMs < 0 ? -1 : timeoutMs);
  } while (r < 0 && errno == EINTR);
  // Poll takes nothing out of the pipe; when another waiter drains it first, Consume finds it
  // empty and the answer is false.
  return r > 0 && Consume();
}

void TNamedEvent::Close() {
  if (FFd >= 0) ::close(FFd);
  FFd = -1;
  if (FCreated) ::unlink(FPath.c_str());
  FCreated = false;
}
