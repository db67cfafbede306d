// The error dialog behind the application object's error-text operation: what went wrong, where,
// and a button that sends a bug report (client/BugReportSender.h).
//
// TExceptionIgnore::Execute builds the information text: the first line (while an exception is
// being handled, its message; the error slot's message by the address rule when the slot holds
// an address), two CR and the message, every CR then made CR LF. It takes the crash report from
// the slot's details (and clears the slot unless an exception is being handled). In test mode the
// report is sent at once without any window, standard output is flushed and the process ends
// with exit code 1. Otherwise the dialog is shown modally; "&Send Report..." shows only when the
// program's file has a symbol table (tests can force either answer).
//
// Address rule: message + " at " + the address as 16 upper-case hexadecimal digits + "."; when the
// address lies in a loaded module whose file name (without folder, any case) is not in that text,
// CR + the module's file name + ", Base Address: " + its base address (16 digits) + ".".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class IInternalClient;

namespace gui {
class TBitmap;
}

// Results of the dialog.
enum class TErrorDialogResult { Ok, Abort, Cancel };

// The address rule (see above).
std::string FormatErrorAddress(const std::string& message, const void* address);

// Whether "&Send Report..." is offered: the program's file has a symbol table. A test may force
// the answer (nullopt-like: -1 asks the file again).
bool ProgramHasDebugInformation();
void ForceProgramDebugInformationForTesting(int answer);

class TExceptionIgnore {
 public:
  TExceptionIgnore();
  ~TExceptionIgnore();

  // Fills and shows the dialog; true unless it ended with the abort result.
  bool Execute(const std::string& message);
  // The same with a crash report given (a pending report of an earlier run): the slot is not read.
  bool ExecuteWithReport(const std::string& message, const std::string& report);

  // Sends the report (the button's action): true when every file was sent.
  bool SendBugReport();

  std::string ExceptionMsg;
  std::string ErrorReport;
  std::string Information;  // the information text, CR LF lines
  std::unique_ptr<gui::TBitmap> FDesktopBitmap;

  // What the windows are, replaceable by tests: the modal dialog (answers its result) and the
  // send dialog of SendBugReport (see TBugReportHooks).
  static std::function<TErrorDialogResult(TExceptionIgnore& dialog)>& ShowDialogRoutine();

 private:
  bool Show();
};

class TExceptionHandler {
 public:
  // Shows the error dialog; re-enables the main window afterwards; the abort result closes the
  // main form.
  void HandleException(const std::string& message);
  // Closes the start-up screen and shows the dialog; true unless it ended with the abort result.
  bool IgnoreException(const std::string& message);
};

// The desktop as a picture (all monitors), or nil where the display gives none.
std::unique_ptr<gui::TBitmap> CaptureDesktopPicture();
