/*
 * Reports changes to a set of files through inotify watches on their folders, so a file that is
 * replaced by a rename or created later is still noticed. A watcher thread reads the events, keeps
 * the paths that are in the set and posts one window message for the batch; the window's callback
 * then hands the paths to the handler. The first successful set-up in SetFiles creates the window,
 * the descriptors and the thread, and later calls only change the watches and the set.
 */
#include "platform/FileChangeWatch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "platform/MessageWindows.h"
#include "platform/PosixFd.h"

namespace {

// Posted by the watcher: hand the waiting paths to the handler.
constexpr uint32_t kHandleChangedFiles = 0x0400 + 0x3E1;  // WM_USER + 0x3E1

constexpr uint32_t kWatchedEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_ATTRIB;

// "/a/b.txt" gives "/a" and "/b.txt" gives "/"; a name without a slash gives an empty text, which
// SetFiles skips.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The root is a case of its own: "//b.txt" would not match the entry "/b.txt" in Files.
std::string JoinPath(const std::string& folder, const char* name) {
  return folder == "/" ? "/" + std::string(name) : folder + "/" + name;
}

}  // namespace

struct TFileChangeWatch::TState {
  THandler Handler;
  TUniqueFd Inotify;
  TUniqueFd Stop;
  HWND Window = nullptr;
  std::thread Watcher;

  // Under Lock: read by the watcher thread, changed by the main thread.
  mutable std::mutex Lock;
  std::map<int, std::string> FolderOfWatch;  // watch descriptor -> folder
  std::map<std::string, int> WatchOfFolder;
  std::set<std::string> Files;
  std::vector<std::string> Pending;  // in arrival order, no duplicates
  // True from the post until HandOver takes the batch; paths that arrive meanwhile join Pending
  // without another message.
  bool Posted = false;

  void Watch();
  void TakeEvents();
  void HandOver();
};

void TFileChangeWatch::TState::Watch() {
  for (;;) {
    pollfd waits[2] = {{Stop.Get(), POLLIN, 0}, {Inotify.Get(), POLLIN, 0}};
    if (RetryOnEintr([&] { return ::poll(waits, 2, -1); }) < 0) return;
    // The stop signal is looked at before the events and is never read back, so it stays set until
    // the thread has ended.
    if (waits[0].revents != 0) return;
    if (waits[1].revents & (POLLERR | POLLNVAL)) return;
    if (waits[1].revents & POLLIN) TakeEvents();
  }
}

void TFileChangeWatch::TState::TakeEvents() {
  alignas(inotify_event) char buffer[16 * 1024];
  for (;;) {
    const ssize_t got = RetryOnEintr([&] { return ::read(Inotify.Get(), buffer, sizeof buffer); });
    if (got <= 0) return;  // EAGAIN: the queue is empty
    bool post = false;
    {
      std::lock_guard<std::mutex> hold(Lock);
      for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        // Records vary in length: len counts the name with its padding, so a 16-byte header with
        // len 16 moves on by 32.
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        // Events without a name concern the folder itself or the end of a watch, not a file in it.
        if (event->len == 0) continue;
        const auto folder = FolderOfWatch.find(event->wd);
        // Events still queued for a watch that SetFiles has removed end here.
        if (folder == FolderOfWatch.end()) continue;
        const std::string path = JoinPath(folder->second, event->name);
        if (!Files.count(path)) continue;
        if (std::find(Pending.begin(), Pending.end(), path) == Pending.end()) Pending.push_back(path);
        if (!Posted) post = Posted = true;
      }
    }
    // Posted after the lock is released, so the watcher does not hold it while calling the window
    // system.
    if (post)
      if (IMessageWindows* windows = GetMessageWindows()) windows->Post(Window, kHandleChangedFiles, 0, 0);
  }
}

void TFileChangeWatch::TState::HandOver() {
  std::vector<std::string> paths;
  {
    std::lock_guard<std::mutex> hold(Lock);
    paths.swap(Pending);
    // Cleared under the same lock as the swap: a path added afterwards finds Posted false and
    // causes a new message.
    Posted = false;
  }
  // The handler runs without the lock, so it may call SetFiles or Files, which take it.
  for (const std::string& path : paths)
    if (Handler) Handler(path);
}

TFileChangeWatch::TFileChangeWatch(THandler handler) : FState(std::make_unique<TState>()) {
  FState->Handler = std::move(handler);
}

TFileChangeWatch::~TFileChangeWatch() {
  // The thread must end first: it uses the descriptors and posts to the window that is released
  // below.
  if (FState->Watcher.joinable()) {
    const uint64_t one = 1;
    (void)!::write(FState->Stop.Get(), &one, sizeof one);
    FState->Watcher.join();
  }
  if (FState->Window)
    if (IMessageWindows* windows = GetMessageWindows()) windows->Deallocate(FState->Window);
}

bool TFileChangeWatch::SetFiles(const std::vector<std::string>& files, std::string& error) {
  TState& s = *FState;
  if (!s.Inotify.Valid()) {
    IMessageWindows* windows = GetMessageWindows();
    if (!windows) {
      error = "Files cannot be watched without the application's message loop";
      return false;
    }
    TUniqueFd inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!inotify.Valid()) {
      error = SystemErrorText("Cannot start watching files");
      return false;
    }
    TUniqueFd stop(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!stop.Valid()) {
      error = SystemErrorText("Cannot create the wake-up of the file watch");
      return false;
    }
    s.Window = windows->Allocate([&s](uint32_t msg, uintptr_t, intptr_t) -> intptr_t {
      if (msg == kHandleChangedFiles) s.HandOver();
      return 0;
    });
    // The thread reads Window, Inotify and Stop without the lock, so all three are set before it
    // starts. A valid Inotify also marks the set-up as done; a failure above leaves it invalid,
    // and the next call tries again.
    s.Inotify = std::move(inotify);
    s.Stop = std::move(stop);
    s.Watcher = std::thread([&s] { s.Watch(); });
  }

  std::set<std::string> wantedFiles;
  std::set<std::string> wantedFolders;
  for (const std::string& file : files) {
    const std::string folder = FolderOf(file);
    if (file.empty() || file.front() != '/' || folder.empty()) continue;
    wantedFiles.insert(file);
    wantedFolders.insert(folder);
  }
  // Held while watches are added, so the watcher cannot look up a new descriptor before the maps
  // know it.
  std::lock_guard<std::mutex> hold(s.Lock);
  for (auto it = s.WatchOfFolder.begin(); it != s.WatchOfFolder.end();) {
    if (wantedFolders.count(it->first)) {
      ++it;
      continue;
    }
    ::inotify_rm_watch(s.Inotify.Get(), it->second);
    s.FolderOfWatch.erase(it->second);
    it = s.WatchOfFolder.erase(it);
  }
  bool all = true;
  for (const std::string& folder : wantedFolders) {
    if (s.WatchOfFolder.count(folder)) continue;
    const int wd = ::inotify_add_watch(s.Inotify.Get(), folder.c_str(), kWatchedEvents | IN_ONLYDIR);
    if (wd < 0) {
      // The error keeps the first failure only; the remaining folders are still watched.
      if (all) error = SystemErrorText("Cannot watch the folder " + folder);
      all = false;
      continue;
    }
    s.WatchOfFolder[folder] = wd;
    s.FolderOfWatch[wd] = folder;
  }
  s.Files = std::move(wantedFiles);
  return all;
}

std::vector<std::string> TFileChangeWatch::Files() const {
  std::lock_guard<std::mutex> hold(FState->Lock);
  return {FState->Files.begin(), FState->Files.end()};
}
