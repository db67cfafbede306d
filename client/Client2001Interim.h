// What the application object's start-up calls of the command-line module, which is being built
// at the same time: the start mode, the hand-off to a running instance and the command-line run.
// Each line here is the answer the application object can rely on until that module is there; the
// call sites use these names and stay as they are when the module replaces the lines.
#pragma once

#include <cstdint>

// The start mode: normal for an empty command line (this interim line has no command line yet).
enum class TStartupMode : int32_t { Normal = 0, NoDocuments = 1, EmptyWorkspace = 2 };
TStartupMode GetStartupMode();
// Whether this process must end because a running instance took its argument: never here.
bool HandOverToRunningInstance();
bool IsOtherInstanceRunning();
