// The localisation's demonstration: a server dialog built through its creation routine and
// translated from a small translated-forms file (its caption, a label and two buttons), one button
// that keeps its caption and shows its translation as its visible hint, and a message dialog that
// the system hooks centre on the active monitor over it. It prints the colours of fixed points of
// the screen as the layer composed them ("check <name> <x> <y> <RRGGBB>"), then "ready", and runs
// until it is ended. With --once it exits after the checks.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "api/TranslationManager.h"
#include "common/RT_ApiImports.h"
#include "platform/gui/Hints.h"
#include "platform/gui/MessageDialog.h"
#include "platform/gui/StdCtrls.h"
#include "tests/support/FormsDatabaseWriter.h"
#include "tests/xp/demo/DemoSupport.h"
#include "xp/XPLabels.h"
#include "xp/forms/ServerDialog.h"
#include "xp/hooks/FormLocalisation.h"
#include "xp/hooks/SystemHooks.h"

using namespace gui;

namespace {

bool gLocalizedDialogs = true;
bool LocalizedDialogsAnswer() { return gLocalizedDialogs; }

TButton* AddButton(TWinControl* parent, const char* name, const char* caption, int left) {
  auto* button = new TButton(parent->Owner() ? parent->Owner() : parent);
  button->SetName(name);
  button->SetParent(parent);
  button->SetBounds(left, 120, 110, 28);
  button->SetCaption(caption);
  return button;
}

class TLocalDemoDialog : public TServerDialog {
 public:
  explicit TLocalDemoDialog(TComponent* owner) : TServerDialog(owner) {
    SetCaption("Board options");
    SetBounds(0, 0, 420, 200);
    Font().SetHeight(-12);
    auto* label = new TXPLabel(this);
    label->SetName("LabelName");
    label->SetParent(this);
    label->SetBounds(16, 20, 0, 0);
    label->SetCaption("Name of the board");
    OK = AddButton(this, "ButtonOK", "OK", 16);
    Cancel = AddButton(this, "ButtonCancel", "Cancel", 148);
  }
  std::string ClassName() const override { return "TLocalDemoDialog"; }
  TButton* OK;
  TButton* Cancel;
};

}  // namespace

int main(int argc, char** argv) {
  const TDemoOptions options = StartDemo(argc, argv);
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("zeb-localisation-demo-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string formsFile = (folder / "Forms.fdb").string();
  WriteBytesToFile(formsFile, BuildFormsDatabase({{"LocalDemoDialog",
                                                   {{"LocalDemoDialog", {{"Caption.'Board options'", "Platinenoptionen"}}},
                                                    {"LabelName", {{"Caption.'Name of the board'", "Name der Platine"}}},
                                                    {"ButtonOK", {{"Caption.'OK'", "Gut"}}},
                                                    {"ButtonCancel", {{"Caption.'Cancel'", "Abbrechen"}}},
                                                    {"ButtonApply", {{"Caption.'Apply'", "Übernehmen"}}}}}}));
  ComPtr<TTranslationManager> manager = CreateTranslationManager(formsFile);
  SetClientAPIEntry("ClientAPI_GetUseLocalizedDialogs", reinterpret_cast<void*>(&LocalizedDialogsAnswer));
  InstallSystemHooks();
  InstallFormLocalisationWith(manager.Get());

  TLocalDemoDialog* dialog = TServerDialog::Create<TLocalDemoDialog>(nullptr);
  Application->CreateForm(dialog);
  // A button added afterwards with localized dialogs off keeps its caption; its translation is
  // its hint.
  gLocalizedDialogs = false;
  TButton* apply = AddButton(dialog, "ButtonApply", "Apply", 280);
  manager->SetCurrentForm("LocalDemoDialog");
  LocaliseComponent(*apply);
  manager->SetCurrentForm("");
  dialog->Show();
  Application->ProcessMessages();
  ApplicationHints().ActivateHint(apply->ClientToScreen({20, 14}));

  std::unique_ptr<TMessageForm> message =
      CreateMessageDialog("The board file was saved.", TMsgDlgKind::mtInformation, {TMsgDlgBtn::mbOK});
  message->Show();
  Application->ProcessMessages();

  HDC screen = GetDC(nullptr);
  TRect window;
  GetWindowRect(message->Handle(), window);
  PrintCheck(screen, "message-face", {window.Left + 6, window.Bottom - 6});
  TRect dialogWindow;
  GetWindowRect(dialog->Handle(), dialogWindow);
  PrintCheck(screen, "dialog-face", {dialogWindow.Left + 8, dialogWindow.Bottom - 8});
  ReleaseDC(nullptr, screen);
  const int result = FinishDemo(options);
  message.reset();
  RemoveFormLocalisation();
  RemoveSystemHooks();
  std::filesystem::remove_all(folder);
  return result;
}
