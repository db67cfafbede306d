/*
 * Accepts the taskbar calls with empty bodies: arguments are ignored and the callbacks are not
 * called.
 */
#include "common/RT_Win7TaskbarAPI.h"

void TWin7Taskbar::AddRecentItem(const std::string&, TWin7TaskbarCategory) {}

void TWin7Taskbar::InitializeJumpLists(TWin7TaskbarGetTaskCountCallback, TWin7TaskbarGetTaskDetailsCallback, bool) {}

void TWin7Taskbar::SetProgressState(HWND, TtbpFlag) {}

void TWin7Taskbar::SetProgressValue(HWND, uint64_t, uint64_t) {}
