#include "common/RT_Win7TaskbarAPI.h"

#include <mutex>

#include "base/RT_Text.h"
#include "platform/RecentlyUsed.h"

namespace {

std::mutex& TaskbarLock() {
  static std::mutex lock;
  return lock;
}

TWin7Taskbar::TLastCalls& TaskbarLastCalls() {
  static TWin7Taskbar::TLastCalls last;
  return last;
}

std::string& TaskbarRecentError() {
  static std::string error;
  return error;
}

}  // namespace

uint32_t TaskbarProgressStateValue(TtbpFlag State) {
  switch (State) {
    case tbpfNoProgress: return 0;
    case tbpfIndeterminate: return 1;
    case tbpfNormal: return 2;
    case tbpfError: return 4;
    case tbpfPaused: return 8;
  }
  return 0;
}

void TWin7Taskbar::AddRecentItem(const std::string& AFileName, TWin7TaskbarCategory /*ACategory*/) {
  if (AFileName.empty()) return;
  const size_t schemeEnd = AFileName.find("://");
  std::string uri;
  if (schemeEnd != std::string::npos) {
    const std::string scheme = AsciiUpperCase(AFileName.substr(0, schemeEnd));
    if (scheme == "HTTP" || scheme == "HTTPS" || scheme == "FTP") return;
    uri = AFileName;
  } else {
    uri = FilePathToUri(AFileName);
  }
  std::string error;
  const bool added = AddRecentlyUsedEntry(uri, "application/octet-stream", "zeb", error);
  std::lock_guard<std::mutex> guard(TaskbarLock());
  TaskbarRecentError() = added ? std::string() : error;
}

void TWin7Taskbar::InitializeJumpLists(TWin7TaskbarGetTaskCountCallback AGetTaskCountCallback,
                                       TWin7TaskbarGetTaskDetailsCallback AGetTaskDetailsCallback, bool ACustomize) {
  std::lock_guard<std::mutex> guard(TaskbarLock());
  TaskbarLastCalls().JumpListsInitialized = true;
  TaskbarLastCalls().Customize = ACustomize;
  TaskbarLastCalls().HasTaskCallbacks = AGetTaskCountCallback && AGetTaskDetailsCallback;
}

void TWin7Taskbar::SetProgressState(HWND Window, TtbpFlag State) {
  std::lock_guard<std::mutex> guard(TaskbarLock());
  TaskbarLastCalls().StateWindow = Window;
  TaskbarLastCalls().State = TaskbarProgressStateValue(State);
}

void TWin7Taskbar::SetProgressValue(HWND Window, uint64_t Completed, uint64_t Total) {
  std::lock_guard<std::mutex> guard(TaskbarLock());
  TaskbarLastCalls().ValueWindow = Window;
  TaskbarLastCalls().Completed = Completed;
  TaskbarLastCalls().Total = Total;
}

TWin7Taskbar::TLastCalls TWin7Taskbar::Last() {
  std::lock_guard<std::mutex> guard(TaskbarLock());
  return TaskbarLastCalls();
}

std::string TWin7Taskbar::LastRecentItemError() {
  std::lock_guard<std::mutex> guard(TaskbarLock());
  return TaskbarRecentError();
}
