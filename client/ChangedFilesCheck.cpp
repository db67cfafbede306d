/*
 * Keeps one process-wide check function and calls it, when one is set, with the timer that fired.
 */
#include "client/ChangedFilesCheck.h"

#include <utility>

namespace {

TChangedFilesCheck& InstalledCheck() {
  static TChangedFilesCheck check;
  return check;
}

}  // namespace

void RunChangedFilesCheck(TChangedFilesTimer timer) {
  if (InstalledCheck()) InstalledCheck()(timer);
}

void SetChangedFilesCheck(TChangedFilesCheck check) { InstalledCheck() = std::move(check); }
