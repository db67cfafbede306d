// Facts about the running process and its user that the runtime asks the system for: the computer
// and user names, the program's main module, the user's locale as a Windows locale identifier,
// and the current date and time written in the user's formats.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Handles.h"

// The computer's host name, whole; empty when the system cannot tell.
std::string GetHostComputerName();
// The name of the account the process runs as (its login name); empty when the system cannot tell.
std::string GetLoginUserName();

// A handle of the program's own module (never 0).
HMODULE GetProgramModuleHandle();

// The process's limit on its address space (the soft limit, in bytes); 0 when it has none or the
// system cannot tell.
uint64_t GetAddressSpaceLimit();

// True on the process's first thread (the one that ran the program's entry).
bool IsMainThread();
// The system's number of the calling thread, and that of the process's first thread.
uint32_t GetCurrentThreadId();
uint32_t GetMainThreadId();

// The user's locale (LC_ALL, else LC_MESSAGES, else LANG: "language[_TERRITORY][.codeset][@modifier]")
// as a Windows locale identifier: the language and territory when the table knows them, else the
// language's default; 1033 (English, United States) for "C", "POSIX", an unset locale or an unknown
// language.
uint32_t GetSystemDefaultLCID();
// The same mapping for a given locale name; for tests and callers that know the name.
uint32_t LocaleNameToLCID(std::string_view localeName);

// Today's date in the short date form (strftime "%x") and the time of day in the long time form
// ("%X") of the user's time locale (LC_ALL, else LC_TIME, else LANG), as UTF-8.
std::string FormatCurrentDateText();
std::string FormatCurrentTimeText();
