/*
 * Wraps process services of Linux, partly through the thread and status files under /proc/self.
 * Termination signals take a longer path: the handler writes the signal number to a pipe, a
 * detached watcher thread reads it, copies the current routine under the lock and calls it. The
 * pipe and the thread are made once and stay for later routines.
 */
#include "platform/ProcessControl.h"

#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <dirent.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

// The kernel allows 16 bytes with the closing zero; a longer name would be refused, not shortened.
void NameCurrentThread(const std::string& name) { ::pthread_setname_np(::pthread_self(), name.substr(0, 15).c_str()); }

bool NameThreadById(uint32_t threadId, const std::string& name) {
  const std::string path = "/proc/self/task/" + std::to_string(threadId) + "/comm";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const std::string cut = name.substr(0, 15);
  const bool written = ::write(fd, cut.data(), cut.size()) == static_cast<ssize_t>(cut.size());
  ::close(fd);
  return written;
}

bool IsDebuggerAttached() {
  std::ifstream status("/proc/self/status");
  std::string line;
  // "TracerPid:" is 10 characters long, and strtol skips the blank after it; a value of 0 means no
  // tracer.
  while (std::getline(status, line))
    if (line.rfind("TracerPid:", 0) == 0) return std::strtol(line.c_str() + 10, nullptr, 10) != 0;
  return false;
}

std::vector<uint32_t> ListProcessThreads() {
  std::vector<uint32_t> ids;
  DIR* dir = ::opendir("/proc/self/task");
  if (!dir) return ids;
  while (const dirent* entry = ::readdir(dir)) {
    char* end = nullptr;
    const unsigned long id = std::strtoul(entry->d_name, &end, 10);
    // Drops "." and "..", which do not parse as numbers.
    if (end != entry->d_name && *end == 0 && id != 0) ids.push_back(static_cast<uint32_t>(id));
  }
  ::closedir(dir);
  return ids;
}

void TrimProcessMemory() { ::malloc_trim(0); }

void AppendLibrarySearchPaths(const std::vector<std::string>& folders) {
  const char* current = ::getenv("LD_LIBRARY_PATH");
  std::string value = current ? current : "";
  // Captures `value` by reference, so it also sees folders appended earlier in the loop and a
  // folder listed twice is added once.
  auto present = [&](const std::string& folder) {
    std::stringstream parts(value);
    std::string part;
    while (std::getline(parts, part, ':'))
      if (part == folder) return true;
    return false;
  };
  for (const std::string& folder : folders) {
    if (folder.empty() || present(folder)) continue;
    // No separator goes before the first folder: the loader would read the empty entry as the
    // working folder.
    if (!value.empty()) value += ':';
    value += folder;
  }
  ::setenv("LD_LIBRARY_PATH", value.c_str(), 1);
}

namespace {

// The handler only writes the signal number into a pipe; a watcher thread reads it and calls the
// routine outside the signal context.
int gSignalPipe[2] = {-1, -1};
constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};
std::mutex gRoutineLock;
std::function<void(int)> gRoutine;

void OnTerminationSignal(int signal) {
  const unsigned char number = static_cast<unsigned char>(signal);
  // write may be called inside a signal handler; taking the lock or calling the std::function
  // there could deadlock.
  [[maybe_unused]] ssize_t written = ::write(gSignalPipe[1], &number, 1);
}

void WatchSignals() {
  for (;;) {
    unsigned char number = 0;
    const ssize_t got = ::read(gSignalPipe[0], &number, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    std::function<void(int)> routine;
    {
      std::lock_guard<std::mutex> guard(gRoutineLock);
      // Calls a copy with the lock released, so the routine may itself call
      // SetTerminationSignalRoutine without deadlock.
      routine = gRoutine;
    }
    if (routine) routine(number);
  }
}

}  // namespace

void SetTerminationSignalRoutine(std::function<void(int signal)> routine) {
  static std::once_flag started;
  {
    std::lock_guard<std::mutex> guard(gRoutineLock);
    gRoutine = std::move(routine);
  }
  if (!gRoutine) {
    for (const int signal : kTerminationSignals) ::signal(signal, SIG_DFL);
    return;
  }
  // Must come before the handlers are installed, so that they find an open pipe to write to.
  std::call_once(started, [] {
    if (::pipe(gSignalPipe) != 0) return;
    std::thread(WatchSignals).detach();
  });
  // Without a pipe the signals keep the actions they had.
  if (gSignalPipe[1] < 0) return;
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  // Lets many interrupted system calls resume instead of failing with EINTR in unrelated code.
  action.sa_flags = SA_RESTART;
  for (const int signal : kTerminationSignals) ::sigaction(signal, &action, nullptr);
}
