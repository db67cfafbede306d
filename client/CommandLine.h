// The program's command line as the host reads it: the start mode, the "-R" command arguments and
// the addresses that carry commands. The arguments are the program's (platform/SystemInfo.h), in
// order, without the program itself.
//
// Forms of an argument:
//   "-S" + "Normal" | "NoDocuments" | "EmptyWorkspace"   the start mode ("-S" as written, the word in
//                                                        any case)
//   "-R" + process string [+ "(" + parameter string + ")"]   a command run after every other argument
//   "ZEB://" + process string [+ "?" + parameters]        a command address (only processes ending
//                                                        in "_URL" run)
//   "ZebProcess://" ...                                   an address for the navigation system
//   "INIPATH=" + folder, "ShutdownAfterStart"             read elsewhere
//   anything else                                         a file to open
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The start mode, with its number.
enum class TStartupMode : int32_t { Normal = 0, NoDocuments = 1, EmptyWorkspace = 2 };

// A command kept for later: its process string and parameter string.
class TCommandInfo {
 public:
  std::string Command;
  std::string Parameters;

  bool operator==(const TCommandInfo&) const = default;
};

// The start mode of these arguments: EmptyWorkspace when there is any argument, Normal when there
// is none; every argument beginning with "-S" (case-sensitive) whose rest names a mode without
// regard to case sets that mode, the last one winning; other "-S" texts are ignored.
TStartupMode GetStartupModeOf(const std::vector<std::string>& arguments);
// The start mode of the program's arguments.
TStartupMode GetStartupMode();

// A "-R" command argument: longer than 2 characters, "-" then "R" or "r", and no "INIPATH="
// anywhere (without regard to case).
bool IsCommandArgument(const std::string& argument);
// Splits the text after "-R" at its first "(": the process string before it, the parameter string
// after it without one ")" at the very end. Without "(" all of it is the process string.
TCommandInfo SplitCommandArgumentText(const std::string& text);

// The address begins with "ZebProcess://" (without regard to case).
bool IsZebProcessAddress(const std::string& address);
// A "ZebProcess://" address that may be opened from outside the program (the command line, another
// instance): its text up to the first "?" ends with "_URL" (without regard to case), the rule that
// command addresses ("ZEB://") follow.
bool IsRunnableZebProcessAddress(const std::string& address);
