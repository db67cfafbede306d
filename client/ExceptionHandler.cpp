/*
 * Builds the text a user sees for an error, shows it and passes it with the crash report to the
 * bug report sender. Both entry points of the handler make a dialog object and call Execute, which
 * fills Information and ErrorReport and then goes to Show. Show takes the desktop picture first
 * and then runs the replaceable dialog routine, or in test mode sends the report and ends the
 * process. SendBugReport works from the fields filled by these steps, so it belongs after Execute
 * or ExecuteWithReport.
 */
#include "client/ExceptionHandler.h"

#include <cstdio>
#include <exception>
#include <iostream>

#include "api/ApiErrorInfo.h"
#include "base/RT_Text.h"
#include "client/BugReportSender.h"
#include "client/Client2001.h"
#include "client/ExceptionDialogs.h"
#include "gui/startup/StartupScreen.h"
#include "common/Rt_RuntimeUtils.h"
#include "platform/CrashCapture.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ScreenCapture.h"
#include "platform/gui/Winapi.h"

namespace {

// Below zero nothing is forced; 0 forces "no" and a positive value forces "yes".
int gForcedDebugInformation = -1;

std::string FileNameOnly(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Hex16(uintptr_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(value));
  return text;
}

// The message of the exception being handled, when there is one.
bool CurrentExceptionMessage(std::string& message) {
  // The message can only be reached by throwing the exception again and catching it by type.
  // Something not derived from std::exception still answers true, with an empty message; without a
  // current exception the caller's text stays untouched.
  const std::exception_ptr current = std::current_exception();
  if (!current) return false;
  try {
    std::rethrow_exception(current);
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
    message.clear();
  }
  return true;
}

}  // namespace

std::string FormatErrorAddress(const std::string& message, const void* address) {
  std::string text = message + " at " + Hex16(reinterpret_cast<uintptr_t>(address)) + ".";
  std::string path;
  uintptr_t base = 0;
  if (FindModuleOfAddress(address, path, base)) {
    const std::string module = FileNameOnly(path);
    // Compared in lower case, so a message that already names "FOO.DLL" gets no second line for
    // "foo.dll". The path's file name is empty when it ends in a slash, and then nothing is added.
    if (!module.empty() && LowerCase(text).find(LowerCase(module)) == std::string::npos)
      text += "\r" + module + ", Base Address: " + Hex16(base) + ".";
  }
  return text;
}

bool ProgramHasDebugInformation() {
  // Tested before the static below, so a forced answer works even after the file was examined.
  // Going back to -1 returns the kept answer, as the file is read once per run.
  if (gForcedDebugInformation >= 0) return gForcedDebugInformation != 0;
  static const bool hasSymbols = ProgramFileHasSymbolTable();
  return hasSymbols;
}

void ForceProgramDebugInformationForTesting(int answer) { gForcedDebugInformation = answer; }

std::unique_ptr<gui::TBitmap> CaptureDesktopPicture() {
  auto picture = std::make_unique<gui::TBitmap>();
  if (!gui::CaptureDesktop(*picture)) return nullptr;
  return picture;
}

// The reference is to one static object, so assigning to it changes the dialog for each later
// Show.
std::function<TErrorDialogResult(TExceptionIgnore& dialog)>& TExceptionIgnore::ShowDialogRoutine() {
  static std::function<TErrorDialogResult(TExceptionIgnore&)> routine = ShowExceptionIgnoreWindow;
  return routine;
}

// Both are defined here and not in the header because the unique_ptr member needs the complete
// bitmap type, which the header only declares.
TExceptionIgnore::TExceptionIgnore() = default;
TExceptionIgnore::~TExceptionIgnore() = default;

bool TExceptionIgnore::Execute(const std::string& message) {
  ExceptionMsg = message;
  std::string firstLine;
  const bool handling = CurrentExceptionMessage(firstLine);
  std::string slotMessage;
  void* address = nullptr;
  ClientAPI_GetLastErrorInfo(slotMessage, ErrorReport, address);
  // Cleared only after it was read, so that a later error does not pick up these details again.
  if (!handling) ClientAPI_ClearErrorInfo();
  // An address in the slot replaces the exception's own message as first line. With neither an
  // exception nor an address the first line stays empty.
  if (address) firstLine = FormatErrorAddress(slotMessage, address);
  std::string text = firstLine + "\r\r" + ExceptionMsg;
  Information.clear();
  // LF characters are copied as they are, so the incoming text is expected to break its lines with
  // CR alone.
  for (const char c : text) {
    if (c == '\r') Information += "\r\n";
    else Information += c;
  }
  return Show();
}

bool TExceptionIgnore::ExecuteWithReport(const std::string& message, const std::string& report) {
  ExceptionMsg = message;
  ErrorReport = report;
  Information.clear();
  for (const char c : "\r\r" + message) {
    if (c == '\r') Information += "\r\n";
    else Information += c;
  }
  return Show();
}

bool TExceptionIgnore::Show() {
  // Taken before the dialog opens, so the picture shows the screen without it.
  FDesktopBitmap = CaptureDesktopPicture();
  if (IsTestMode()) {
    SendBugReport();
    std::cout.flush();
    TerminateCurrentProcess(1);
  }
  // Ok and Cancel both mean that the program goes on.
  return ShowDialogRoutine()(*this) != TErrorDialogResult::Abort;
}

bool TExceptionIgnore::SendBugReport() {
  TBugReportHooks hooks;
  hooks.AskUser = [](const std::string& report, TBugReportAnswers& answers) { return ShowSendBugReportForm(report, answers); };
  if (FDesktopBitmap) {
    // Set only when there is a picture, so the sender can tell by the empty hook. It captures this
    // object, which must outlive the hooks; a failed save becomes false with its text.
    hooks.SaveDesktopPicture = [this](const std::string& path, std::string& error) {
      try {
        FDesktopBitmap->SaveToFile(path);
        return true;
      } catch (const std::exception& e) {
        error = e.what();
        return false;
      }
    };
  }
  hooks.Retry = ConfirmNoYes;
  // Shared by the four hooks, because std::function copies its callables; the window goes with the
  // last copy.
  auto progress = std::make_shared<TBugReportProgressWindow>();
  hooks.OpenProgress = [progress] { progress->Open(); };
  hooks.SetProgressLabel = [progress](const std::string& label) { progress->SetLabel(label); };
  hooks.Progress = [progress](int kind, int64_t value) { progress->Progress(kind, value); };
  hooks.CloseProgress = [progress] { progress->Close(); };
  const bool testMode = IsTestMode();
  // The leading "::" picks the free function; without it the name would mean this method.
  const bool sent = ::SendBugReport(Information, ErrorReport, GetInternalClient(), testMode, hooks);
  if (testMode && !sent) std::cout << "The report could not be sent" << std::endl;
  return sent;
}

void TExceptionHandler::HandleException(const std::string& message) {
  TExceptionIgnore dialog;
  const bool ok = dialog.Execute(message);
  gui::TCustomForm* mainForm = gui::Application ? gui::Application->MainForm() : nullptr;
  if (mainForm && mainForm->HandleAllocated()) gui::EnableWindow(mainForm->Handle(), 1);
  if (!ok && mainForm) mainForm->Close();
}

bool TExceptionHandler::IgnoreException(const std::string& message) {
  CloseStartupWindow();
  TExceptionIgnore dialog;
  return dialog.Execute(message);
}
