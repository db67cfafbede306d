/*
 * Builds the opener's argument list and hands it to the installed routine, or else to
 * StartDetached.
 */
#include "platform/DesktopOpen.h"

#include <mutex>

#include "platform/ChildProcess.h"

namespace platform_desktop {

namespace {

std::mutex gLock;
TDesktopOpenRoutine gRoutine;

}  // namespace

std::vector<std::string> DesktopOpenArguments(const std::string& target) {
  return {"xdg-open", !target.empty() && target.front() == '-' ? "./" + target : target};
}

bool OpenWithDesktop(const std::string& target) {
  if (target.empty()) return false;
  TDesktopOpenRoutine routine;
  {
    // The routine is copied out and called after the lock is released, so a slow one blocks nobody
    // and it may itself call SetDesktopOpenRoutine.
    std::lock_guard<std::mutex> guard(gLock);
    routine = gRoutine;
  }
  const std::vector<std::string> arguments = DesktopOpenArguments(target);
  return routine ? routine(arguments) : StartDetached(arguments);
}

void SetDesktopOpenRoutine(TDesktopOpenRoutine routine) {
  std::lock_guard<std::mutex> guard(gLock);
  gRoutine = std::move(routine);
}

}  // namespace platform_desktop
