/*
 * Sorts the program's arguments into typed entries by their text and derives the settings that
 * hold for the whole line. ParseCommandLine classifies each string through
 * ParseCommandLineArgument, then passes over the raw strings again for the start mode and the
 * settings folder, so an argument's form and its effect on the line are decided independently. The
 * form tests overlap, and the first that matches wins. PassedOverReason later works from the
 * stored form, and no state is kept between calls.
 */
#include "client/CommandLine.h"

#include <optional>
#include <string_view>

#include "base/RT_Text.h"
#include "common/Rt_Param.h"

namespace {

bool StartsWithText(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && AsciiSameText(text.substr(0, prefix.size()), prefix);
}

// The size test has to come first: for a text shorter than the suffix the subtraction would wrap
// around and substr would throw.
bool EndsWithText(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && AsciiSameText(text.substr(text.size() - suffix.size()), suffix);
}

// Finds the marker at any position, not just at the start. "-rIniPath=x" holds it too, which is
// why IsCommandArgument rules it out and the argument takes the form IniPath.
bool HoldsIniPath(const std::string& argument) { return AsciiUpperCase(argument).find("INIPATH=") != std::string::npos; }

// Drops at most one lead character, so "-Name", "/Name" and plain "Name" all match, while "--Name"
// is compared as "-Name" and does not.
bool IsSwitch(std::string_view argument, std::string_view name) {
  if (!argument.empty() && (argument[0] == '-' || argument[0] == '/')) argument.remove_prefix(1);
  return SameText(argument, name);
}

// The start mode a "-S" switch's word names (any case); none for any other word.
std::optional<TStartupMode> StartupModeOfWord(std::string_view word) {
  if (AsciiSameText(word, "Normal")) return TStartupMode::Normal;
  if (AsciiSameText(word, "NoDocuments")) return TStartupMode::NoDocuments;
  if (AsciiSameText(word, "EmptyWorkspace")) return TStartupMode::EmptyWorkspace;
  return std::nullopt;
}

std::string IniPathOf(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (!HoldsIniPath(argument)) continue;
    std::string value;
    GetParameterValueFromString(argument, "IniPath", value);
    return value;  // later arguments are not looked at
  }
  return {};
}

}  // namespace

TCommandLineArgument ParseCommandLineArgument(const std::string& argument) {
  // File is the fallback form: it stands when none of the tests below matches.
  TCommandLineArgument parsed{argument, TArgumentForm::File, {}};
  if (StartsWithText(argument, "ZEB://"))
    parsed.Form = TArgumentForm::CommandAddress;
  else if (IsZebProcessAddress(argument))
    parsed.Form = TArgumentForm::ZebProcessAddress;
  else if (IsCommandArgument(argument)) {
    parsed.Form = TArgumentForm::Command;
    // IsCommandArgument has made sure that something follows the two characters cut off here.
    parsed.Command = SplitCommandArgumentText(argument.substr(2));
  } else if (HoldsIniPath(argument))
    parsed.Form = TArgumentForm::IniPath;
  else if (IsSwitch(argument, "ShutdownAfterStart"))
    parsed.Form = TArgumentForm::ShutdownAfterStart;
  else if (argument.compare(0, 2, "-S") == 0)
    parsed.Form = TArgumentForm::StartupSwitch;
  return parsed;
}

TCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  TCommandLine commandLine;
  for (const std::string& argument : arguments) commandLine.Arguments.push_back(ParseCommandLineArgument(argument));
  commandLine.StartupMode = GetStartupModeOf(arguments);
  commandLine.IniPath = IniPathOf(arguments);
  // Searches the entries filled by the loop above, so it cannot move ahead of it.
  commandLine.ShutdownAfterStart = HasCommandLineSwitch(commandLine, "ShutdownAfterStart");
  return commandLine;
}

std::vector<std::string> TCommandLine::Files() const {
  std::vector<std::string> files;
  for (const TCommandLineArgument& argument : Arguments)
    if (argument.Form == TArgumentForm::File) files.push_back(argument.Text);
  return files;
}

std::vector<TCommandInfo> TCommandLine::Commands() const {
  std::vector<TCommandInfo> commands;
  for (const TCommandLineArgument& argument : Arguments)
    if (argument.Form == TArgumentForm::Command) commands.push_back(argument.Command);
  return commands;
}

std::string PassedOverReason(const TCommandLineArgument& argument) {
  switch (argument.Form) {
    case TArgumentForm::File:
      // Comparing at position 0 is valid for an empty text as well, which then counts as a file
      // name.
      return argument.Text.compare(0, 1, "-") == 0 ? kNotASwitch : kNoSuchFile;
    case TArgumentForm::StartupSwitch:
      // The form StartupSwitch is given only to texts beginning with "-S", so cutting two
      // characters stays in range. A known mode word gives an empty reason.
      return StartupModeOfWord(std::string_view(argument.Text).substr(2)) ? std::string() : kNotASwitch;
    default:
      return {};
  }
}

bool HasCommandLineSwitch(const TCommandLine& commandLine, const std::string& name) {
  for (const TCommandLineArgument& argument : commandLine.Arguments)
    if (IsSwitch(argument.Text, name)) return true;
  return false;
}

TStartupMode GetStartupModeOf(const std::vector<std::string>& arguments) {
  // The mere presence of an argument changes the default: "a.txt" alone gives EmptyWorkspace,
  // while "-SNormal" with "a.txt" gives Normal. An unknown word leaves the mode as it was, so
  // "-SNormal" followed by "-Sfoo" stays Normal.
  TStartupMode mode = arguments.empty() ? TStartupMode::Normal : TStartupMode::EmptyWorkspace;
  for (const std::string& argument : arguments) {
    if (argument.compare(0, 2, "-S") != 0) continue;
    if (const std::optional<TStartupMode> named = StartupModeOfWord(std::string_view(argument).substr(2)))
      mode = *named;
  }
  return mode;
}

bool IsCommandArgument(const std::string& argument) {
  // The length test guards both index reads and leaves "-R" alone to the form File, for which
  // PassedOverReason answers kNotASwitch.
  return argument.size() > 2 && argument[0] == '-' && (argument[1] == 'R' || argument[1] == 'r') &&
         !HoldsIniPath(argument);
}

TCommandInfo SplitCommandArgumentText(const std::string& text) {
  const size_t open = text.find('(');
  if (open == std::string::npos) return {text, {}};
  std::string parameters = text.substr(open + 1);
  // Only one closing parenthesis goes, so inner pairs survive: "P(a=(1))" gives "P" and "a=(1)".
  // The emptiness test covers "P(", where back() would have nothing to read.
  if (!parameters.empty() && parameters.back() == ')') parameters.pop_back();
  return {text.substr(0, open), std::move(parameters)};
}

bool IsZebProcessAddress(const std::string& address) { return StartsWithText(address, "ZebProcess://"); }

bool IsRunnableZebProcessAddress(const std::string& address) {
  if (!IsZebProcessAddress(address)) return false;
  const std::string_view beforeQuery = std::string_view(address).substr(0, address.find('?'));
  return beforeQuery.size() > std::string_view("ZebProcess://").size() && EndsWithText(beforeQuery, "_URL");
}
