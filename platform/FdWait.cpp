/*
 * Lets a thread sleep in poll on several descriptors, one of which can be a pipe that other
 * threads write to.
 */
#include "platform/FdWait.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

TWakeUpPipe::TWakeUpPipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    FRead = fds[0];
    FWrite = fds[1];
  }
}

TWakeUpPipe::~TWakeUpPipe() {
  if (FRead >= 0) ::close(FRead);
  if (FWrite >= 0) ::close(FWrite);
}

void TWakeUpPipe::Wake() {
  const char one = 1;
  // The pipe does not block: when it is full the byte is dropped, but the unread ones still wake
  // the waiter.
  if (FWrite >= 0) (void)!::write(FWrite, &one, 1);
}

void TWakeUpPipe::Drain() {
  char buffer[64];
  while (FRead >= 0 && ::read(FRead, buffer, sizeof buffer) > 0) {
  }
}

std::vector<bool> WaitForReadable(const std::vector<int>& handles, int timeoutMs) {
  std::vector<pollfd> fds;
  for (const int h : handles) fds.push_back({h, POLLIN, 0});
  int r;
  do {
    r = ::poll(fds.data(), fds.size(), timeoutMs < 0 ? -1 : timeoutMs);
  } while (r < 0 && errno == EINTR);
  std::vector<bool> ready(handles.size(), false);
  if (r <= 0) return ready;
  // A hang-up or an error also counts as ready, so a closed peer ends the wait.
  for (size_t i = 0; i < fds.size(); ++i) ready[i] = fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR));
  return ready;
}
