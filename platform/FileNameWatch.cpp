#include "platform/FileNameWatch.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/PosixFd.h"

namespace platform_files {

namespace {

constexpr uint32_t kFileEvents = IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF;
constexpr uint32_t kFolderEntryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr uint32_t kFolderEvents = kFolderEntryEvents | IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR;

// Every SIGIO that reached one of the watching threads. SIGIO is not queued: signals raised while
// one is pending arrive as one, so a watch never waits for a signal of its own; it reads its queue
// whenever the count moved.
std::atomic<uint64_t> gSignals{0};
static_assert(std::atomic<uint64_t>::is_always_lock_free, "the signal handler counts without a lock");

void CountSignal(int, siginfo_t*, void*) { gSignals.fetch_add(1, std::memory_order_relaxed); }

// Installs the counting handler for SIGIO once; refuses when SIGIO already has another handler.
bool InstallSignalHandler(std::string& error) {
  static std::mutex lock;
  static bool installed = false;
  std::lock_guard<std::mutex> hold(lock);
  if (installed) return true;
  struct sigaction current {};
  if (::sigaction(SIGIO, nullptr, &current) != 0) {
    error = SystemErrorText("Cannot ask for the handler of SIGIO");
    return false;
  }
  if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL) {
    error = "SIGIO is handled elsewhere in this process";
    return false;
  }
  struct sigaction action {};
  action.sa_sigaction = CountSignal;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  if (::sigaction(SIGIO, &action, nullptr) != 0) {
    error = SystemErrorText("Cannot handle SIGIO");
    return false;
  }
  installed = true;
  return true;
}

// Whether the file system keeps its changes on this machine, where every change passes through this
// kernel and so reaches its watches. Network and user-space file systems (and any not known here)
// can change without an event: their paths are looked at instead.
bool IsLocalFileSystem(const struct statfs& fs) {
  constexpr unsigned long kZfsMagic = 0x2FC12FC1, kBcachefsMagic = 0xCA451A4E;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:  // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
    case kZfsMagic:
    case kBcachefsMagic:
      return true;
    default:
      return false;
  }
}

// A number of the calling thread, unique for the process's life (thread ids are used again).
uint64_t ThisThreadSerial() {
  static std::atomic<uint64_t> next{1};
  thread_local const uint64_t serial = next.fetch_add(1, std::memory_order_relaxed);
  return serial;
}

}  // namespace

TFileNameWatch::~TFileNameWatch() { Stop(); }

bool TFileNameWatch::Start(const std::string& path, int fd, std::string& error) {
  Stop();
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || fd < 0) {
    error = "Cannot watch \"" + path + "\": no file name";
    return false;
  }
  struct statfs fileSystem, folderSystem;
  if (::fstatfs(fd, &fileSystem) != 0 || ::statfs(folder.c_str(), &folderSystem) != 0) {
    error = SystemErrorText("Cannot examine the file system of \"" + path + "\"");
    return false;
  }
  if (!IsLocalFileSystem(fileSystem) || !IsLocalFileSystem(folderSystem)) {
    error = "\"" + path + "\" is on a file system that can change without telling this machine";
    return false;
  }
  if (!InstallSignalHandler(error)) return false;
  TUniqueFd inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (!inotify.Valid()) {
    error = SystemErrorText("Cannot watch \"" + path + "\"");
    return false;
  }
  // The folder first: from here on every change of the folder's entry of that name is seen.
  const int folderWatch = ::inotify_add_watch(inotify.Get(), folder.c_str(), kFolderEvents);
  if (folderWatch < 0) {
    error = SystemErrorText("Cannot watch the folder " + folder);
    return false;
  }
  // The open file itself, through its descriptor's link (not what the path names by now).
  const std::string openFile = "/proc/self/fd/" + std::to_string(fd);
  const int fileWatch = ::inotify_add_watch(inotify.Get(), openFile.c_str(), kFileEvents);
  if (fileWatch < 0) {
    error = SystemErrorText("Cannot watch the open file \"" + path + "\"");
    return false;
  }
  f_owner_ex owner{F_OWNER_TID, ::gettid()};
  const int flags = ::fcntl(inotify.Get(), F_GETFL);
  if (::fcntl(inotify.Get(), F_SETSIG, SIGIO) != 0 || ::fcntl(inotify.Get(), F_SETOWN_EX, &owner) != 0 || flags < 0 ||
      ::fcntl(inotify.Get(), F_SETFL, flags | O_ASYNC) != 0) {
    error = SystemErrorText("Cannot have the watch of \"" + path + "\" signal its events");
    return false;
  }
  // The try: the file's mode set again is an attribute event, whose signal must have been handled
  // when the call returns.
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    error = SystemErrorText("Cannot examine \"" + path + "\"");
    return false;
  }
  const uint64_t before = gSignals.load(std::memory_order_relaxed);
  if (::fchmod(fd, st.st_mode & 07777) != 0) {
    error = SystemErrorText("Cannot try the watch of \"" + path + "\" out");
    return false;
  }
  if (gSignals.load(std::memory_order_relaxed) == before) {
    error = "The watch of \"" + path + "\" does not signal its events in time";
    return false;
  }
  FInotify = inotify.Release();
  FFolderWatch = folderWatch;
  FFileWatch = fileWatch;
  FName = std::move(name);
  FOwnerThread = ThisThreadSerial();
  FSeenSignals = gSignals.load(std::memory_order_relaxed);
  // The path may have changed between the opening and the folder's watch: the first question is
  // answered by the path itself.
  FFirstQuestion = true;
  return true;
}

void TFileNameWatch::Stop() {
  if (FInotify >= 0) ::close(std::exchange(FInotify, -1));
  FFileWatch = FFolderWatch = -1;
  FName.clear();
  FFirstQuestion = false;
}

bool TFileNameWatch::MayHaveChanged() {
  if (FInotify < 0 || ThisThreadSerial() != FOwnerThread) return true;
  const uint64_t signals = gSignals.load(std::memory_order_relaxed);
  if (signals == FSeenSignals && !FFirstQuestion) return false;
  // Taken before the queue is read: an event after the read raises the count again.
  FSeenSignals = signals;
  const bool first = std::exchange(FFirstQuestion, false);
  const bool changed = TakeEvents();
  return first || changed;
}

bool TFileNameWatch::TakeEvents() {
  alignas(inotify_event) char buffer[4096];
  bool concerned = false;
  for (;;) {
    const ssize_t got = RetryOnEintr([&] { return ::read(FInotify, buffer, sizeof buffer); });
    if (got < 0 && errno == EAGAIN) return concerned;
    if (got <= 0) {
      // The queue cannot be read: the watch can tell nothing any more.
      Stop();
      return true;
    }
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      const bool folderMoved = event->wd == FFolderWatch && (event->mask & (IN_MOVE_SELF | IN_DELETE_SELF));
      if (folderMoved || (event->mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_UNMOUNT))) {
        // Events were lost, a watch went with its file or folder, or the folder watched is no
        // longer the path's folder.
        Stop();
        return true;
      }
      if (event->wd == FFileWatch) {
        concerned = true;
      } else if (event->wd == FFolderWatch && event->len != 0 && std::strcmp(event->name, FName.c_str()) == 0) {
        concerned = true;
      }
    }
  }
}

}  // namespace platform_files
