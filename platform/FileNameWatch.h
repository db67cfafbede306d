// Telling, without a system call per question, whether a path may have stopped naming the file
// that is open under it: for a log that keeps its file open and must notice at once when the file
// is removed, renamed away or renamed over, so that its next line goes to what the path names then.
//
// The kernel's inotify watches the open file (its attributes, which include its link count, and
// its moves) and the path's folder (the folder's entry of the file's name created, removed or
// renamed, and the folder itself moved or removed). The watch's descriptor raises SIGIO at the
// thread that started the watch; the signal's handler only counts. The kernel raises the signal
// inside the system call that causes the event and delivers it before that call returns to a
// thread of this process it was raised at; so when the watching thread itself removes or renames
// the file, the count has moved by the time its call returns, and so it has once any call of that
// thread returns after another thread or process made the change (after a join or a wait, for
// instance). For a change made by another thread or process while the watching thread runs, the
// kernel promises no order against the watching thread's next question: the signal arrives within
// moments, just as a path checked by its own system call may change right after the check.
//
// Not seen: renames of folders above the path's own folder, and changes of what a symbolic link on
// the way to the folder points at. Start tries the watch out on the file itself (its own mode set
// again, which the watch must report before the call returns) and refuses it when the signal does
// not come in time, when SIGIO already has a handler of someone else, when the file or its folder
// is on a file system that can change without this kernel's knowing (a network or user-space file
// system, or one not known to keep its changes here), or when inotify cannot be used; the owner
// then checks the path itself. The watching thread must not block SIGIO while it relies on the
// watch. Each watch uses one inotify instance.
#pragma once

#include <cstdint>
#include <string>

namespace platform_files {

class TFileNameWatch {
 public:
  TFileNameWatch() = default;
  TFileNameWatch(const TFileNameWatch&) = delete;
  TFileNameWatch& operator=(const TFileNameWatch&) = delete;
  ~TFileNameWatch();

  // Starts watching what `path` (absolute or relative to the working folder) names, for the file
  // open at `fd`, which the path named when it was opened; replaces an earlier watch. The thread
  // that calls is the one the signal goes to and the one whose questions the watch answers. The
  // file's own mode is set again once (its change time moves). False with a text naming the
  // reason when the watch cannot be used; then nothing is watched.
  bool Start(const std::string& path, int fd, std::string& error);
  void Stop();
  bool Active() const { return FInotify >= 0; }
  // False only when the watch is active, the question comes from the thread that started it, and
  // nothing happened since the last true answer (or, the first time, since Start) that may have
  // changed what the path names. True otherwise, also for events that turn out not to matter (the
  // file's attributes changed): the caller then looks at the path itself. A watch whose folder was
  // moved or removed, or that cannot tell any more (an unmount, a queue that overflowed), stops
  // and answers true from then on.
  bool MayHaveChanged();

 private:
  // Reads every event waiting; true when one concerns the path or the watch itself.
  bool TakeEvents();

  int FInotify = -1;
  int FFileWatch = -1;
  int FFolderWatch = -1;
  std::string FName;
  uint64_t FOwnerThread = 0;
  uint64_t FSeenSignals = 0;
  bool FFirstQuestion = false;
};

}  // namespace platform_files
