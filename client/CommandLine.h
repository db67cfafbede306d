// The program's command line as the host reads it. The program's entry parses its arguments once
// (ParseCommandLine) into a TCommandLine and hands that value to whoever needs it: the application
// object (start mode, files, addresses and commands), the single-instance hand-off (the one
// argument), the locations (the settings folder) and the entry itself ("ShutdownAfterStart").
// Nothing else reads the process's arguments.
//
// Forms of an argument:
//   "-S" + "Normal" | "NoDocuments" | "EmptyWorkspace"   the start mode ("-S" as written, the word in
//                                                        any case)
//   "-R" + process string [+ "(" + parameter string + ")"]   a command run after every other argument
//   "ZEB://" + process string [+ "?" + parameters]        a command address (only processes ending
//                                                        in "_URL" run)
//   "ZebProcess://" ...                                   an address for the navigation system
//   "INIPATH=" + folder                                   the folder of the client's settings files
//   "ShutdownAfterStart" (one leading "-" or "/")         end the process once it has started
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

// The form of one argument, told by its text alone; whether a file exists is seen when the argument
// is handled (an existing item is opened whatever its form).
enum class TArgumentForm {
  File,                // none of the forms below
  StartupSwitch,       // begins with "-S" (case-sensitive); only the mode words set a mode
  Command,             // a "-R" command argument (IsCommandArgument)
  CommandAddress,      // begins with "ZEB://" (any case)
  ZebProcessAddress,   // begins with "ZebProcess://" (any case)
  IniPath,             // holds "INIPATH=" (any case) and is none of the above
  ShutdownAfterStart,  // "ShutdownAfterStart" (any case) after one leading "-" or "/"
};

// One argument as given, with its form; for a command, its process and parameter strings.
class TCommandLineArgument {
 public:
  std::string Text;
  TArgumentForm Form = TArgumentForm::File;
  TCommandInfo Command;

  bool operator==(const TCommandLineArgument&) const = default;
};

// The parsed command line: every argument in order, and what the whole line sets.
class TCommandLine {
 public:
  std::vector<TCommandLineArgument> Arguments;
  TStartupMode StartupMode = TStartupMode::Normal;
  // The "IniPath" value of the first argument whose upper-case form holds "INIPATH=", read as a
  // parameter string (so anything before the name gives no value); later ones are not looked at.
  // Empty when there is none or it has no value.
  std::string IniPath;
  bool ShutdownAfterStart = false;

  // The texts of the arguments of the form File, in order.
  std::vector<std::string> Files() const;
  // The commands of the "-R" arguments, in order.
  std::vector<TCommandInfo> Commands() const;
};

// Parses the program's arguments (without the program itself), in order.
TCommandLine ParseCommandLine(const std::vector<std::string>& arguments);
// The form of one argument (a command split into its strings); also the reading of a text that a
// later start hands over.
TCommandLineArgument ParseCommandLineArgument(const std::string& argument);

// The start mode of these arguments: EmptyWorkspace when there is any argument, Normal when there
// is none; every argument beginning with "-S" (case-sensitive) whose rest names a mode without
// regard to case sets that mode, the last one winning; other "-S" texts are ignored.
TStartupMode GetStartupModeOf(const std::vector<std::string>& arguments);

// Why an argument that names no existing item is passed over, for the line the user is told:
// kNoSuchFile for a file name (the form File, not beginning with "-"), kNotASwitch for a text
// beginning with "-" that is no form of this program ("--help", "-x", "-R" alone) or a "-S" without
// a mode word. Empty for the other forms: they are handled, or read at the start.
inline constexpr char kNoSuchFile[] = "no such file";
inline constexpr char kNotASwitch[] = "not a switch of this program";
std::string PassedOverReason(const TCommandLineArgument& argument);

// Any argument, after one leading "-" or "/" is dropped, equals the name without regard to case.
bool HasCommandLineSwitch(const TCommandLine& commandLine, const std::string& name);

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
