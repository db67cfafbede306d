// What the three timers of the changed-files watch do when they fire: the changed-directories timer
// (300 ms), the re-check timer (30000 ms) and the one-shot file-check timer (300 ms) that the first
// idle pass creates. The watch itself (the worker thread, the reports and the reloads) is not built
// yet: a timer's check runs the routine installed here and otherwise does nothing. The timers
// themselves, and switching them on and off, stay with the application object. Main thread only.
#pragma once

#include <functional>

enum class TChangedFilesTimer { ChangedDirectories, CheckChangedDirectories, FileCheck };

using TChangedFilesCheck = std::function<void(TChangedFilesTimer timer)>;

// Runs the installed check for the timer that fired; nothing without one.
void RunChangedFilesCheck(TChangedFilesTimer timer);
// An empty function restores doing nothing.
void SetChangedFilesCheck(TChangedFilesCheck check);
