// Shows the error dialog (with "&Send Report...") or the send dialog with a crash log, for the
// screenshots under Xvfb. Prints "ready" once the dialog is shown; ends when killed or closed.
// Usage: error_dialogs_demo error|send
#include <cstdio>
#include <iostream>
#include <string>

#include "client/ExceptionDialogs.h"
#include "platform/gui/Forms.h"
#include "xp/XPModule.h"

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "error";
  gui::Application->Initialize();
  StartControlLibrary();
  gui::PostCall([] {
    std::cout << "ready" << std::endl;
    std::fflush(stdout);
  });
  const std::string crashLog =
      "Access Violation at 00007F55682FD1C0.\r\nThread 13901 \"Main Thread\"\r\n"
      "  00007F55682FD1C0 Board.so+0x51C0 (anonymous namespace)::RouteTrack()+0x0\r\n"
      "  00007F557083143B libzebrt.so+0x23143B TClient::RouteCommand()+0x3CB";
  if (mode == "send") {
    TBugReportAnswers answers;
    ShowSendBugReportForm(crashLog, answers);
    return 0;
  }
  ForceProgramDebugInformationForTesting(1);
  TExceptionIgnore dialog;
  dialog.ErrorReport = crashLog;
  dialog.Information = "Access Violation at 00007F55682FD1C0.\r\nBoard.so, Base Address: 00007F55682F8000.\r\n\r\n"
                       "The command could not be completed.";
  ShowExceptionIgnoreWindow(dialog);
  return 0;
}
