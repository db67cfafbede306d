// The program's ties to the desktop's task bar and its lists of recent files.
//
// AddRecentItem adds an opened file (as a "file://" address) or an address to the desktop's list
// of recently used files (platform/RecentlyUsed.h), for the application "zeb"; addresses of the
// schemes HTTP, HTTPS and FTP (the text before "://", compared in upper case) are not added, and
// the category is not used. The desktop has no jump lists or task-bar progress for a program:
// InitializeJumpLists, SetProgressState and SetProgressValue do nothing but keep their last
// arguments, which TWin7Taskbar::Last() shows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Handles.h"

enum TtbpFlag { tbpfNoProgress, tbpfIndeterminate, tbpfNormal, tbpfError, tbpfPaused };
enum TWin7TaskbarCategory { tbcRecentDocuments, tbcRecentProjects, tbcRecentWorkspaces };

using TWin7TaskbarGetTaskCountCallback = std::function<int32_t()>;
using TWin7TaskbarGetTaskDetailsCallback =
    std::function<void(int32_t Index, std::string& Title, std::string& Description, std::string& Command,
                       std::string& Arguments, std::string& IconLocation, int32_t& IconIndex)>;

// The system's progress state of a flag: 0, 1, 2, 4 and 8.
uint32_t TaskbarProgressStateValue(TtbpFlag State);

class TWin7Taskbar {
 public:
  TWin7Taskbar() = delete;
  static void AddRecentItem(const std::string& AFileName, TWin7TaskbarCategory ACategory);
  static void InitializeJumpLists(TWin7TaskbarGetTaskCountCallback AGetTaskCountCallback,
                                  TWin7TaskbarGetTaskDetailsCallback AGetTaskDetailsCallback, bool ACustomize);
  static void SetProgressState(HWND Window, TtbpFlag State);
  static void SetProgressValue(HWND Window, uint64_t Completed, uint64_t Total);

  // The last arguments of the three operations that do nothing on the desktop.
  struct TLastCalls {
    bool JumpListsInitialized = false;
    bool Customize = false;
    bool HasTaskCallbacks = false;
    HWND StateWindow = nullptr;
    uint32_t State = 0;  // the system's value of the flag
    HWND ValueWindow = nullptr;
    uint64_t Completed = 0;
    uint64_t Total = 0;
  };
  static TLastCalls Last();
  // The error of the last AddRecentItem that could not update the list; empty after one that did.
  static std::string LastRecentItemError();
};
