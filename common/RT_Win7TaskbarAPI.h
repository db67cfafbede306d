// The shell taskbar services of the document windows: recent documents, jump lists and the
// progress shown on a window's taskbar button.
//
// Interim: the calls do nothing yet; the desktop's taskbar support replaces the bodies.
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

class TWin7Taskbar {
 public:
  // Adds the file to the desktop's recent documents; addresses are skipped.
  static void AddRecentItem(const std::string& AFileName, TWin7TaskbarCategory ACategory);
  static void InitializeJumpLists(TWin7TaskbarGetTaskCountCallback AGetTaskCountCallback,
                                  TWin7TaskbarGetTaskDetailsCallback AGetTaskDetailsCallback, bool ACustomize);
  static void SetProgressState(HWND Window, TtbpFlag State);
  static void SetProgressValue(HWND Window, uint64_t Completed, uint64_t Total);
};
