// Opening a PDF document at a page in the user's viewer. The routine is replaceable: the viewer
// logic installs its own, tests install a recorder. Until one is installed, the file (or, when it
// does not exist, the file of that name in the help folder) is handed to "xdg-open" without waiting;
// the page cannot be passed on that way.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// True when a viewer was started; a file that exists neither as given nor in the help folder gives
// false.
using TOpenPDFAtPageRoutine = std::function<bool(const std::string& fileName, int32_t page)>;

bool OpenPDFAtPage(const std::string& fileName, int32_t page);
// An empty function restores the default.
void SetOpenPDFAtPageRoutine(TOpenPDFAtPageRoutine routine);
