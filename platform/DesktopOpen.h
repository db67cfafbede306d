// Opening a file or an address with the desktop's default program: "xdg-open" with the target as
// its one argument, never through a shell, without waiting for it. A target that begins with "-"
// goes as "./" + target, so that it never reads as an option. Tests install a recorder in place of
// the program start.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform_desktop {

// Receives the program's arguments (the program's name first); answers whether it started.
using TDesktopOpenRoutine = std::function<bool(const std::vector<std::string>& arguments)>;

// The arguments a desktop open of the target runs: {"xdg-open", target} (with "./" before a target
// beginning with "-").
std::vector<std::string> DesktopOpenArguments(const std::string& target);
// Starts the desktop's opener for the target; false for an empty target or when it cannot start.
bool OpenWithDesktop(const std::string& target);
// Replaces the program start (for tests); an empty routine restores it.
void SetDesktopOpenRoutine(TDesktopOpenRoutine routine);

}  // namespace platform_desktop
