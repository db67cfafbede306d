// Opening a PDF document at a page in the user's viewer.
//
// The viewer: the user's default PDF program (as "xdg-mime query default application/pdf" names it)
// when it is one of the viewers that take a page on their command line (evince, okular, zathura),
// else the first of them found on the PATH; it runs as "evince -i N", "okular -p N" or
// "zathura -P N" with the file last (a page below 1 gives no page argument). Without such a viewer
// the desktop's opener shows the file at its first page, after the warning that the documentation
// needs a viewer that opens pages (TAcrobatReaderWarning, unless switched off) when a page other
// than 1 was asked for. Programs get argument lists, never a command text; a file name beginning with
// "-" goes as "./" + name.
//
// A file that does not exist is looked for, by its name alone, in the program's help folder; a file
// that is in neither place opens nothing (false, no message). With no program to open it at all, the
// error box says so. The routine is replaceable: tests install a recorder. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// True when a viewer was started.
using TOpenPDFAtPageRoutine = std::function<bool(const std::string& fileName, int32_t page)>;

bool OpenPDFAtPage(const std::string& fileName, int32_t page);
// An empty function restores the viewer logic above.
void SetOpenPDFAtPageRoutine(TOpenPDFAtPageRoutine routine);

// The page viewer to use ("evince", "okular" or "zathura", as found on the PATH); empty when none.
std::string FindPDFPageViewer();
// The viewer's arguments (its name first) for the file at the page.
std::vector<std::string> PDFViewerArguments(const std::string& viewer, const std::string& fileName, int32_t page);

// The warning shown before a document opens without its page; the control library installs its
// form (TAcrobatReaderWarning.Run). Nothing is shown while none is installed.
using TPDFPageWarningRoutine = std::function<void()>;
void SetPDFPageWarningRoutine(TPDFPageWarningRoutine routine);
// The user's switch for that warning: "EnableAcrobatVersionPopup" under the client's Forms key;
// absent (or unreadable) means true.
bool IsPDFPageWarningEnabled();
void SetPDFPageWarningEnabled(bool enabled);
