// Watching named files for changes made by any process, over the kernel's inotify: the folders of
// the files are watched, and an event that names one of the files (written, closed after writing,
// replaced by a rename, created, attributes changed) is handed to the main thread, where the
// handler runs with the file's path. Events for other files of those folders are dropped.
//
// A watcher thread waits on the kernel's queue and posts to a message-only window of the main
// thread (platform/MessageWindows.h), so the handler runs between the main thread's other messages.
// Several events for one file before the main thread takes them arrive as one call. Main thread
// only, except where said.
#pragma once

#include <memory>
#include <string>
#include <functional>
#include <vector>

class TFileChangeWatch {
 public:
  // Runs on the main thread with the path as it was given to SetFiles.
  using THandler = std::function<void(const std::string& path)>;

  explicit TFileChangeWatch(THandler handler);
  // Stops the watcher thread; events not yet handed over are dropped.
  ~TFileChangeWatch();
  TFileChangeWatch(const TFileChangeWatch&) = delete;
  TFileChangeWatch& operator=(const TFileChangeWatch&) = delete;

  // Watches exactly these files from now on (absolute paths, "/" separated; others are ignored),
  // replacing the earlier set. False with a text naming the folder and the system's reason when a
  // folder cannot be watched (the per-user watch limit, a folder that went) or when there is no
  // message loop to hand events to; the folders that could be watched stay watched.
  bool SetFiles(const std::vector<std::string>& files, std::string& error);
  // The files watched now.
  std::vector<std::string> Files() const;

 private:
  struct TState;
  std::unique_ptr<TState> FState;
};
