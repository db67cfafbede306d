#include "client/CommandLine.h"

#include <string_view>

#include "base/RT_Text.h"
#include "platform/SystemInfo.h"

namespace {

bool StartsWithText(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && AsciiSameText(text.substr(0, prefix.size()), prefix);
}

bool EndsWithText(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && AsciiSameText(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace

TStartupMode GetStartupModeOf(const std::vector<std::string>& arguments) {
  TStartupMode mode = arguments.empty() ? TStartupMode::Normal : TStartupMode::EmptyWorkspace;
  for (const std::string& argument : arguments) {
    if (argument.compare(0, 2, "-S") != 0) continue;
    const std::string_view word = std::string_view(argument).substr(2);
    if (AsciiSameText(word, "Normal"))
      mode = TStartupMode::Normal;
    else if (AsciiSameText(word, "NoDocuments"))
      mode = TStartupMode::NoDocuments;
    else if (AsciiSameText(word, "EmptyWorkspace"))
      mode = TStartupMode::EmptyWorkspace;
  }
  return mode;
}

TStartupMode GetStartupMode() { return GetStartupModeOf(GetProgramArguments()); }

bool IsCommandArgument(const std::string& argument) {
  return argument.size() > 2 && argument[0] == '-' && (argument[1] == 'R' || argument[1] == 'r') &&
         AsciiUpperCase(argument).find("INIPATH=") == std::string::npos;
}

TCommandInfo SplitCommandArgumentText(const std::string& text) {
  const size_t open = text.find('(');
  if (open == std::string::npos) return {text, {}};
  std::string parameters = text.substr(open + 1);
  if (!parameters.empty() && parameters.back() == ')') parameters.pop_back();
  return {text.substr(0, open), std::move(parameters)};
}

bool IsZebProcessAddress(const std::string& address) { return StartsWithText(address, "ZebProcess://"); }

bool IsRunnableZebProcessAddress(const std::string& address) {
  if (!IsZebProcessAddress(address)) return false;
  const std::string_view beforeQuery = std::string_view(address).substr(0, address.find('?'));
  return beforeQuery.size() > std::string_view("ZebProcess://").size() && EndsWithText(beforeQuery, "_URL");
}
