// The document window's demonstration: two document windows with the close question over them,
// or (--scene=menu) one window with its application menu open. It prints the colours of fixed
// points of the screen as the layer composed them ("check <name> <x> <y> <RRGGBB>"), then "ready",
// and runs until it is ended. With --once it exits after the checks.
#include <cstring>
#include <memory>

#include "bars/manager/XPBarItemLinks.h"
#include "bars/search/ZebMenu.h"
#include "gui/docform/Form_QueryExit.h"
#include "gui/docform/GUIDocForm.h"
#include "gui/panels/VistaControls.h"
#include "tests/support/NullClient.h"
#include "xp/XPExtPanels.h"
#include "tests/xp/demo/DemoSupport.h"

using namespace gui;

namespace {

class TDemoClient : public TNullClient {
 public:
  HRESULT GetProductName(std::string& name) override { return name = "Zeb", S_OK; }
};

TDocumentForm* NewWindow(const TRect& bounds) {
  auto* form = new TDocumentForm(nullptr);
  form->WindowState = TWindowState::wsNormal;
  form->SetBoundsRect(bounds);
  form->Show();
  form->SetBoundsRect(bounds);
  Application->ProcessMessages();
  return form;
}

}  // namespace

int main(int argc, char** argv) {
  const TDemoOptions options = StartDemo(argc, argv);
  bool menuScene = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--scene=menu") == 0) menuScene = true;
  TDemoClient client;
  SetClient(&client);

  std::unique_ptr<TDocumentForm> first(NewWindow(TRect{20, 20, 620, 470}));
  std::unique_ptr<TDocumentForm> second(menuScene ? nullptr : NewWindow(TRect{380, 260, 1000, 740}));
  std::unique_ptr<TQueryExitForm> dialog;
  HDC screen = GetDC(nullptr);
  if (menuScene) {
    xpbars::TxpZebMenu* menu = first->StartMenu();
    auto* control = new xpbars::TZebMenuControl(first->BarManager(), menu->ItemLinks());
    menu->ItemLinks()->AdoptBarControl(control);
    const TPoint at = first->ClientToScreen({4, 4});
    control->SetOwnerPlace(at.X, at.Y, 0, 0);
    control->Show();
    Application->ProcessMessages();
    UpdateWindow(control->Handle());
    Application->ProcessMessages();
    TRect window;
    GetWindowRect(control->Handle(), window);
    // The window beside the menu (the menu itself is looked at in the kept picture).
    PrintCheck(screen, "window-beside-menu", {window.Right + 40, window.Bottom - 20});
  } else {
    dialog.reset(TServerDialog::Create<TQueryExitForm>(nullptr));
    dialog->Show();
    Application->ProcessMessages();
    TRect window;
    GetWindowRect(dialog->Handle(), window);
    PrintCheck(screen, "dialog-face", {(window.Left + window.Right) / 2, window.Top + 60});
  }
  ReleaseDC(nullptr, screen);
  const int result = FinishDemo(options);
  dialog.reset();
  second.reset();
  first.reset();
  SetClient(nullptr);
  return result;
}
