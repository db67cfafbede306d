// Crash capture: when the program dies of a fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL) or an abort
// (SIGABRT), a crash report is written before the process ends, so that the next start can offer
// it; and the call stacks of all threads can be taken as text while the program runs (the forced
// crash report).
//
// The handlers run on an alternate signal stack (the main thread's and that of every thread of the
// runtime's thread class), allocate nothing and call only what is safe in a signal handler:
// open/write of a path prepared at installation, number formatting of their own, libunwind's local
// unwinding and its procedure names, and a fixed table of loaded modules (path, start, end) that
// the library loader refreshes at every load and unload. After writing, the default action is
// restored and the signal raised again, so the process ends as it would have. The first fault
// writes the report; a fault of another thread meanwhile waits until the report's file is closed
// (at most 5 seconds) and the first then ends the process (a second later at most, the waiting
// thread ends it itself).
//
// A report file (mode 0600, "crash-<seconds>-<pid>.txt" in the report folder) holds:
//   <name> at <address>.             name by the system-exception table, address 16 hex digits
//   Thread <number> "<name>"
//   <address> <module>+0x<offset> <symbol>+0x<offset>     one line per frame, symbols mangled
// Names: SIGSEGV "Access Violation" (C0000005), or "Stack Overflow" (C00000FD) for a fault in the
// stack's guard; SIGFPE by its code ("Integer Divide By Zero" C0000094, "Integer Overflow"
// C0000095, "Float Divide By Zero" C000008E, "Float Overflow" C0000091, "Float Underflow"
// C0000093, "Float Inexact Result" C000008F, "Float Invalid Operation" C0000090); SIGILL "Illegal
// Instruction" (C000001D) or "Privileged Instruction" (C0000096); SIGBUS "In Page Error"
// (C0000006); SIGABRT "Error (00000006)".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Prepares the report folder's path (created with mode 0700 when missing) and installs the
// handlers and the calling thread's alternate stack. Once per process; later calls only change
// the folder. False with a text when the folder cannot be made.
bool InstallCrashCapture(const std::string& reportFolder, std::string& error);
bool IsCrashCaptureInstalled();
// Gives the calling thread its alternate signal stack (freed when the thread ends); the runtime's
// thread class calls it for every thread it starts.
void PrepareThreadForCrashCapture();
// Reads the loaded modules into the fixed table the handlers use; the library loader calls it
// after every load and unload.
void RefreshCrashModuleTable();

// The frames of every thread of the process as report text: for each thread (the calling one
// first) a line `Thread <number> "<name>"` and its frame lines as above, symbols demangled. A thread
// that does not answer within `timeoutMs` gets the line "  (no answer)".
std::string CaptureAllThreadStacks(int timeoutMs = 500);

// Replaces every mangled C++ name ("_Z...") in a report text by its demangled form.
std::string DemangleReportSymbols(const std::string& text);

// The base address of the loaded module whose code or data holds the address, and its file's full
// path; false when no module holds it.
bool FindModuleOfAddress(const void* address, std::string& path, uintptr_t& base);

// Whether the running program's file carries a symbol table (a section of the static symbols).
bool ProgramFileHasSymbolTable();

// The name of a signal as the report's first line uses it (see above), from its number and code.
std::string CrashSignalName(int signalNumber, int signalCode, bool stackGuard);
