// The GUI manager's demonstration: a document window whose notification's full window stands open
// above the status bar at the collapse button, and a floating toolbar half over the window, faded
// by command transparency to the least transparent level (40 % here). It prints the colours of fixed points of
// the screen as the layer composed them ("check <name> <x> <y> <RRGGBB>"), then "ready", and runs
// until it is ended. With --once it exits after the checks.
#include <chrono>
#include <string>
#include <thread>

#include "preferences/BarHideFloating.h"
#include "gui/commands/GUIPanelControls.h"
#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarItems.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBars.h"
#include "bars/manager/XPBarsModule.h"
#include "gui/GUIManager.h"
#include "gui/GUIManagerHooks.h"
#include "gui/docform/GUIDocForm.h"
#include "gui/layout/GUIToolsLayout.h"
#include "gui/notifications/AnimatedNotificationRunner.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Winapi.h"
#include "tests/support/NullClient.h"
#include "tests/xp/demo/DemoSupport.h"
#include "preferences/SystemPreferences.h"
#include "xp/XPExtPanels.h"

using namespace gui;

namespace {

// The application object as far as the windows ask it: the GUI manager.
class TDemoClient : public TNullClient {
 public:
  ComPtr<IGUIManager> Manager;
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT GetGUIManager(IGUIManager** manager) override {
    Manager.CopyTo(manager);
    return S_OK;
  }
  HRESULT GetProductName(std::string& name) override { return name = "Zeb", S_OK; }
};

// Lets the windows work for a while (the fades run on real timers).
void Run(int milliseconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < end) {
    Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const TDemoOptions options = StartDemo(argc, argv);
  SetBarsHideFloatingPanels(false);
  TDemoClient client;
  TScopedClient scoped(&client);
  SetCurrentWorkspaceLayout(std::make_unique<TWorkspaceLayout>());
  // The manager takes the process-wide hooks, as in the program.
  InstallGUIManagerHooks();
  client.Manager = CreateGUIManager();
  ComPtr<IClientGUIManager> manager = client.Manager.As<IClientGUIManager>();
  SetDocumentWindowFactory([] { return new TDocumentForm(nullptr); });

  TToolsLayout* layout = CurrentWorkspaceLayout().AddNewLayout(std::make_unique<TToolsLayout>());
  layout->FormLayout.NormalRect = TRect{40, 30, 740, 530};
  layout->FormLayout.Maximized = false;
  IDocumentWindow* window = nullptr;
  manager->CreateDocumentFormForLayout(layout, 0, window);
  auto* form = static_cast<TDocumentForm*>(window);
  form->Show();
  manager->SetCurrentDocumentForm(window);
  Run(100);

  // A floating toolbar of three buttons, its right half beyond the window.
  auto* toolbar = new xpbars::TxpDxBar();
  toolbar->SetCollection(form->BarManager()->Bars());
  toolbar->SetCaption("Tools");
  for (const char* caption : {"Place", "Route", "Check"}) {
    auto* button = new xpbars::TxpBarButton(form->BarManager());
    button->SetCaption(caption);
    button->SetPaintStyle(xpbars::psCaption);
    toolbar->ItemLinks()->Add()->SetItem(button);
  }
  toolbar->SetFloatLeft(640);
  toolbar->SetFloatTop(160);
  toolbar->SetDockingStyle(dsNone);
  toolbar->SetVisible(true);
  Run(100);
  // Command transparency at the least transparent level, 40 % here (alpha 153) to be seen well.
  GetSystemPreferences().TransparencyLowest = 40;
  manager->SetTransparentByUser(-1);

  // The notification, its full window opened as the mouse over the small one opens it.
  client.Manager->ShowNotification("Three documents were saved to the project folder", 0, 0, nullptr, nullptr);
  Run(400);
  TAnimatedNotificationRunner* runner =
      TAnimatedNotificationRunner::Runners().empty() ? nullptr : TAnimatedNotificationRunner::Runners().front();
  if (runner) SendMessage(runner->NotaBeneWindow().Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(4, 4));
  Run(500);

  HDC screen = GetDC(nullptr);
  if (runner && runner->FullWindow().Visible()) {
    TRect full;
    GetWindowRect(runner->FullWindow().Handle(), full);
    PrintCheck(screen, "notification-body", {full.Left + full.Width() / 2, full.Top + 4});
  }
  if (xpbars::TxpBarControl* bar = toolbar->BarControl()) {
    TRect r;
    GetWindowRect(bar->Handle(), r);
    PrintCheck(screen, "toolbar-over-window", {r.Left + 20, (r.Top + r.Bottom) / 2});
  }
  TRect client_;
  GetClientRect(form->Handle(), client_);
  const TPoint statusBar = form->ClientToScreen({client_.Right / 3, client_.Bottom - 6});
  PrintCheck(screen, "status-bar", statusBar);
  ReleaseDC(nullptr, screen);
  FinishDemo(options);
  TAnimatedNotificationRunner::FinalizeAll();
  manager->ShutdownGUI();
  delete form;
  xpbars::ResetBarsModuleForTests();
  manager = nullptr;
  client.Manager = nullptr;
  return 0;
}
