// The host bars' demonstration: a form with a docked bar of the host's class holding two buttons,
// a floating new (panel) bar whose in-place control fills its client area inside the sizing frame,
// and the command dialog open on a command with a shortcut. It prints the colours of fixed points
// of the screen as the layer composed them ("check <name> <x> <y> <RRGGBB>"), then "ready", and
// runs until it is ended. With --once it exits after the checks.
#include <memory>

#include "preferences/BarHideFloating.h"
#include "gui/commands/GUIPanelControls.h"
#include "gui/commands/PLCommandDialogs.h"
#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarItems.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBarsModule.h"
#include "catalog/PLProcessLaunchers.h"
#include "common/RT_ClientServerInterface.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Sizing.h"
#include "tests/support/NullClient.h"
#include "tests/xp/demo/DemoSupport.h"

using namespace gui;
using namespace xpbars;

namespace {

TxpBarButton* AddButton(TxpBarManager* manager, TxpDxBar* bar, const char* caption) {
  auto* button = new TxpBarButton(manager);
  button->SetCaption(caption);
  button->SetPaintStyle(psCaption);
  bar->ItemLinks()->Add()->SetItem(button);
  return button;
}

}  // namespace

int main(int argc, char** argv) {
  const TDemoOptions options = StartDemo(argc, argv);
  TNullClient client;
  SetClient(&client);
  RegisterProcessLauncherClasses();
  SetBarsHideFloatingPanels(false);

  TForm form(nullptr);
  form.SetCaption("Host bars");
  form.SetBounds(40, 30, 560, 380);
  form.SetColor(0xE0E0E0);
  Application->CreateForm(&form);
  form.HandleNeeded();
  auto* manager = new TxpBarManager(&form);

  auto* docked = new TxpDxBar();
  docked->SetCollection(manager->Bars());
  docked->SetCaption("Commands");
  docked->SetDockingStyle(dsTop);
  AddButton(manager, docked, "Compile");
  AddButton(manager, docked, "Run");
  docked->SetVisible(true);
  form.Show();
  Application->ProcessMessages();

  // The panel, made after the form is up so that its window starts above the form's; its track
  // size is the client size with the frame around it.
  const int frame = GetSystemMetrics(SM_CXFRAME);
  auto* panel = new TxpDxBar();
  panel->SetCollection(manager->Bars());
  panel->SetIsNewBar(true);
  panel->SetCaption("Panel");
  panel->SetFloatLeft(640);
  panel->SetFloatTop(80);
  panel->SetFloatClientWidth(160);
  panel->SetFloatClientHeight(120);
  panel->OnGetTrackSize = [frame](::TObject*, TxpBarDockingStyle, int& x, int& y) {
    x = 160 + 2 * frame;
    y = 120 + 2 * frame;
  };
  auto* inPlace = new TPanel(&form);
  inPlace->SetColor(0x80C0F0);
  inPlace->SetBevelOuter(TPanelBevel::bvNone);
  panel->SetInPlaceControl(inPlace);
  panel->SetDockingStyle(dsNone);
  panel->SetVisible(true);
  TxpBarControl* panelWindow = panel->BarControl();
  Application->ProcessMessages();

  auto command = std::make_unique<TProcessLauncher>("DemoCompile", false);
  command->SetCaptionText("&Compile");
  command->SetServerCommand("WorkspaceManager:Compile");
  command->Parameters = "ObjectKind=Project";
  command->ShortCut1().SetText("Ctrl+F9");
  std::unique_ptr<TEditProcessLauncherForm> dialog(TServerDialog::Create<TEditProcessLauncherForm>(nullptr));
  dialog->Setup(command.get(), true, nullptr, nullptr);
  dialog->Position = TPosition::poDesigned;
  dialog->SetLeft(60);
  dialog->SetTop(150);
  dialog->Show();
  Application->ProcessMessages();

  HDC screen = GetDC(nullptr);
  TRect window;
  GetWindowRect(panelWindow->Handle(), window);
  PrintCheck(screen, "panel-client", {window.Left + frame + 80, window.Top + frame + 60});
  PrintCheck(screen, "panel-frame", {window.Left + 1, window.Top + 60});
  GetWindowRect(dialog->Handle(), window);
  PrintCheck(screen, "dialog-face", {window.Left + 8, window.Bottom - 8});
  GetWindowRect(docked->BarControl()->Handle(), window);
  PrintCheck(screen, "docked-bar", {window.Right - 3, window.Top + 3});
  ReleaseDC(nullptr, screen);
  const int result = FinishDemo(options);
  dialog.reset();
  ResetBarsModuleForTests();
  SetClient(nullptr);
  return result;
}
