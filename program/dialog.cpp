// The dialog program zeb-dialog: questions and a progress form for threads of zeb that cannot use
// its main thread's windows (platform/DialogProgram.h describes the arguments and exit codes). In
// test mode it writes the line of its dialog to standard output and ends with exit code 1.
#include <iostream>
#include <string>
#include <vector>

#include "xp/forms/ClientMessageDialogWindow.h"
#include "common/Rt_RuntimeUtils.h"
#include "platform/DialogProgram.h"
#include "platform/MessageBox.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"
#include "xp/controls/XPProgress.h"
#include "xp/forms/ServerDialog.h"

namespace {

int RunQuestion(const std::string& caption, const std::string& text) {
  TMessageBoxRequest request;
  request.Caption = caption;
  request.Message = text;
  request.Type = TMsgDlgType::Confirmation;
  request.Buttons = TMsgDlgButtons::YesNo;
  request.StayOnTop = true;
  return ShowMessageDialog(request) == gui::mrYes ? kDialogProgramYes : kDialogProgramNo;
}

int RunProgress(const std::string& caption, const std::string& text) {
  using namespace gui;
  // 193 by 38 dialog units with the text at 7,7 and the bar at 6,18 (180 by 14 units).
  TForm* form = TServerDialog::CreateNew<TServerDialog>(nullptr);
  form->SetCaption(caption);
  form->SetBorderStyle(TFormBorderStyle::bsDialog);
  form->SetBorderIcons(0);
  form->SetClientWidth(290);
  form->SetClientHeight(62);
  auto* label = new TLabel(form);
  label->SetParent(form);
  label->SetCaption(text);
  label->SetLeft(10);
  label->SetTop(11);
  auto* bar = new TXPProgressBar(form);
  bar->SetParent(form);
  bar->SetSmooth(true);
  bar->SetBounds(9, 29, 270, 23);
  form->Position = TPosition::poScreenCenter;
  form->Show();
  TDialogInput input;
  TTimer timer(nullptr);
  timer.SetInterval(50);
  timer.SetOnTimer([&](::TObject*) {
    std::vector<std::string> lines;
    const bool open = input.Poll(lines);
    for (const std::string& line : lines) {
      if (line == "end") {
        Application->Terminate();
        return;
      }
      if (line.rfind("range ", 0) == 0) {
        bar->SetPosition(0);
        bar->SetMin(0);
        bar->SetMax(std::atoi(line.c_str() + 6));
      }
      if (line.rfind("position ", 0) == 0) bar->SetPosition(std::atoi(line.c_str() + 9));
    }
    if (!open) Application->Terminate();
  });
  timer.SetEnabled(true);
  Application->Run();
  delete form;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() != 3 || (args[0] != "question" && args[0] != "progress")) {
    std::cerr << "Usage: zeb-dialog question|progress <caption> <text>" << std::endl;
    return 2;
  }
  InitializeRuntimeUtilities();
  if (IsTestMode()) {
    std::cout << (args[0] == "question" ? "ShowDialogWithCaption with" + args[1] + " " + args[2]
                                        : "Running modeless dialog " + args[1] + " " + args[2])
              << std::endl;
    return 1;
  }
  gui::Application->Initialize();
  InstallMessageDialogWindows();
  return args[0] == "question" ? RunQuestion(args[1], args[2]) : RunProgress(args[1], args[2]);
}
