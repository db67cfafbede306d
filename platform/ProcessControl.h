// The process-level services of the program's entry: thread names, giving freed memory back to
// the system, the library search path of child processes, and the termination signals that ask
// the program to quit.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Names the calling thread for debuggers (at most 15 bytes are kept).
void NameCurrentThread(const std::string& name);
// Names a thread of this process by its kernel identifier (at most 15 bytes are kept); false when
// the process has no such thread or the name cannot be set.
bool NameThreadById(uint32_t threadId, const std::string& name);
// Whether a debugger (a tracer) is attached to the process.
bool IsDebuggerAttached();
// The kernel identifiers of the process's threads now.
std::vector<uint32_t> ListProcessThreads();

// Gives the memory the allocator keeps free back to the system (the working-set trim).
void TrimProcessMemory();

// Appends the folders to the library search path ("LD_LIBRARY_PATH", ":"-separated) of this process
// and its children; folders already there are not added again.
void AppendLibrarySearchPaths(const std::vector<std::string>& folders);

// The termination signals: SIGTERM, SIGINT and SIGHUP (the terminal the program was started from
// has closed) all ask for the same orderly quit. The routine runs on a watcher thread of its own
// (never inside the signal handler); an empty routine restores the default actions.
void SetTerminationSignalRoutine(std::function<void(int signal)> routine);
