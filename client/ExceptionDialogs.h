// The windows of the error dialog and of bug reports: the error dialog itself, the send dialog
// that shows the report and asks for comments and contact details, and the progress window of
// the upload. Main thread; modal except the progress window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "client/BugReportSender.h"
#include "client/ExceptionHandler.h"

namespace gui {
class TForm;
class TLabel;
}  // namespace gui
class TXPProgressBar;

// The error dialog (caption "Error"): "OK", the hidden "Quit", the information text in a
// read-only memo under "Information", and "&Send Report..." when the program has debug
// information. Answers how it ended.
TErrorDialogResult ShowExceptionIgnoreWindow(TExceptionIgnore& dialog);

// The send dialog: the report in a read-only memo, comments, name and e-mail (stored in the
// client options under "BugReportSettings"), the two inclusion switches (the system
// preferences). OK gives the answers (name and e-mail only from fields the user changed, the
// comments only when changed) and stores them; Cancel, or Escape in either memo, answers false.
bool ShowSendBugReportForm(const std::string& report, TBugReportAnswers& answers);

// The progress window: "Sending error report", a label and a smooth bar, centred on the active
// window's monitor, shown without being modal.
class TBugReportProgressWindow {
 public:
  TBugReportProgressWindow();
  ~TBugReportProgressWindow();
  void Open();
  void SetLabel(const std::string& text);
  // kind 0: bar to 0 with the value as maximum; 1: bar to the value; 2: bar to 0.
  void Progress(int kind, int64_t value);
  void Close();

 private:
  gui::TForm* FForm = nullptr;
  gui::TLabel* FLabel = nullptr;
  TXPProgressBar* FBar = nullptr;
  int64_t FScale = 1;
};
