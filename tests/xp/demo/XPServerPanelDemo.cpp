// A host form holding a server panel form through the external-form host, beside the PDF page
// warning. It prints the colours of fixed points of the screen as the layer composed them
// ("check <name> <x> <y> <RRGGBB>"), then "ready", and runs until it is ended; with --once it exits
// after the checks.
#include <string>

#include "tests/xp/demo/DemoSupport.h"
#include "xp/XPLabels.h"
#include "xp/forms/AcrobatReaderWarning.h"
#include "xp/forms/ExternalFormHost.h"
#include "xp/forms/ServerViews.h"

using namespace gui;

int main(int argc, char** argv) {
  const TDemoOptions options = StartDemo(argc, argv);

  auto* host = new TForm(nullptr);
  host->SetCaption("Host with a panel");
  host->SetBounds(20, 20, 360, 300);
  host->SetColor(0xD8E8F0);
  auto* frame = new TExternalFormComponent(host);
  frame->SetParent(host);
  frame->SetBounds(10, 10, 330, 240);

  auto* panelForm = new TServerPanelForm(nullptr);
  panelForm->SetColor(0xF4F4F4);
  panelForm->SetCaption("Files");
  auto* label = new TXPLabel(panelForm);
  label->SetParent(panelForm);
  label->SetBounds(12, 12, 0, 0);
  label->SetCaption("A server panel form");
  ComPtr<TServerPanelView> view(NewInstance<TServerPanelView>("Files", panelForm));
  host->Show();
  frame->SetExternalForm(static_cast<IExternalForm*>(static_cast<TExternalForm*>(view.Get())));

  TAcrobatReaderWarning* warning = TServerDialog::Create<TAcrobatReaderWarning>(nullptr);
  warning->SetBounds(400, 60, warning->Width(), warning->Height());
  warning->Show();
  Application->ProcessMessages();

  HDC screen = GetDC(nullptr);
  PrintCheck(screen, "host-face", host->ClientToScreen({350, 290}));
  PrintCheck(screen, "panel-form-face", panelForm->ClientToScreen({300, 200}));
  PrintCheck(screen, "warning-sign", warning->Image1->ClientToScreen({20, 30}));
  PrintCheck(screen, "warning-face", warning->ClientToScreen({200, 90}));
  ReleaseDC(nullptr, screen);
  // The windows live until the process ends.
  view.Detach();
  return FinishDemo(options);
}
