// Names of system exception codes, for errors that no exception object describes: a crash report
// names the fault it caught with these. On this platform faults arrive as signals; a signal and its
// detail code map to the exception code that names the same fault.
#pragma once

#include <cstdint>
#include <string>

// The name of a system exception code ("Access Violation" for C0000005, "Stack Overflow" for
// C00000FD, ...); any code outside the table gives "Error (" + the code as 8 upper-case hexadecimal
// digits + ")".
std::string GetExceptionCodeName(uint32_t Code);

// The exception code that names a fault signal with its detail code (siginfo_t::si_code):
// SIGSEGV an access violation, SIGBUS an in-page error, SIGILL an illegal (or privileged)
// instruction, SIGFPE the arithmetic fault its detail code tells. 0 for any other signal.
// A segmentation fault on a stack guard page is the caller's to tell apart (C00000FD).
uint32_t GetSignalExceptionCode(int Signal, int SigCode);

// The name of a fault signal: the name of its exception code, or for a signal without one
// "Error (" + the signal number as 8 upper-case hexadecimal digits + ")".
std::string GetSignalName(int Signal, int SigCode);
