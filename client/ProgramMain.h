// The program's entry: prepares the process, lets instances start one after another, hands a single
// argument to a running instance, builds the application object (which runs the start-up), runs
// the message loop, then the shut-down, and ends the process itself (the application object is
// never destroyed, servers are never unloaded).
#pragma once

#include <string>
#include <vector>

// Everything the modules set up before the entry runs, in one explicit order: the bindings of the
// program's own exports, the process-wide registries and preferences, and the process-wide hooks
// the GUI manager takes when it is made. Safe to call again.
void InitializeProgramModules();

// Runs the program with its arguments (without the program's own name); never returns.
[[noreturn]] void ProgramMain(const std::vector<std::string>& arguments);

// In the preference-folder layout, the sibling folders of the program's folder that hold a shared
// library join the library search path of child processes ("Extending DLL search paths" logged).
void AddDllSearchPaths();
// The subfolders of the folder, by name without regard to case, that hold at least one "*.so" (one
// level), the folder skipped is left out (compared without regard to case).
std::vector<std::string> FoldersWithLibraries(const std::string& parent, const std::string& skipped);
// The shared data folder exists afterwards (no access rights are changed).
void EnsureSharedDataFolder();
