// The document window's demonstration: two document windows with the close question over them,
// or (--scene=menu) one window with its application menu open and three panel categories in its
// panels-holder strip. It prints the colours of fixed
// points of the screen as the layer composed them ("check <name> <x> <y> <RRGGBB>"), then "ready",
// and runs until it is ended. With --once it exits after the checks.
#include <cstring>
#include <memory>

#include "bars/manager/XPBarItemLinks.h"
#include "bars/search/ZebMenu.h"
#include "catalog/ServerRecords.h"
#include "gui/GUIManager.h"
#include "gui/GUIManagerHooks.h"
#include "gui/docform/GUIPanelsHolderButton.h"
#include "gui/docform/Form_QueryExit.h"
#include "gui/docform/GUIDocForm.h"
#include "gui/panels/VistaControls.h"
#include "tests/support/NullClient.h"
#include "tests/support/NullServerView.h"
#include "xp/XPExtPanels.h"
#include "tests/xp/demo/DemoSupport.h"

using namespace gui;

namespace {

class TDemoClient : public TNullClient {
 public:
  ComPtr<IGUIManager> Manager;  // only in the menu scene
  HRESULT GetProductName(std::string& name) override { return name = "Zeb", S_OK; }
  HRESULT GetGUIManager(IGUIManager** manager) override {
    Manager.CopyTo(manager);
    return S_OK;
  }
};

// A panel of a server, named and captioned.
class TDemoPanel : public TNullServerView {
 public:
  TDemoPanel(std::string name, std::string caption) : Name(std::move(name)), Caption(std::move(caption)) {}
  HRESULT GetIsPanel(int32_t& isPanel) override { return isPanel = -1, S_OK; }
  HRESULT GetViewName(std::string& name) override { return name = Name, S_OK; }
  HRESULT GetCaption(std::string& caption) override { return caption = Caption, S_OK; }
  std::string Name, Caption;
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
  // The menu scene's panels: "Files" alone in "Project", two in "Design", one without category.
  std::vector<std::unique_ptr<TDemoPanel>> panels;
  if (menuScene) {
    // The manager takes the process-wide hooks, as in the program.
    InstallGUIManagerHooks();
    client.Manager = CreateGUIManager();
    auto record = std::make_unique<TServerRecord>();
    record->Name = "DemoPanels";
    const char* const described[][3] = {
        {"Files", "Files", "Project"}, {"Layers", "Layers", "Design"}, {"Rules", "Rules", "Design"},
        {"Messages", "Messages", ""}};
    for (const auto& [name, caption, category] : described) {
      record->AddPanelInfo(std::make_unique<TServerPanelInfo>(name, category, "", "", true, true, true, "", ""));
      panels.push_back(std::make_unique<TDemoPanel>(name, caption));
    }
    InstalledServers().AddServer(std::move(record));
    ComPtr<IClientGUIManager> manager = client.Manager.As<IClientGUIManager>();
    for (const auto& panel : panels) manager->AddServerView(panel.get());
  }

  std::unique_ptr<TDocumentForm> first(NewWindow(TRect{20, 20, 620, 470}));
  std::unique_ptr<TDocumentForm> second(menuScene ? nullptr : NewWindow(TRect{380, 260, 1000, 740}));
  std::unique_ptr<TQueryExitForm> dialog;
  HDC screen = GetDC(nullptr);
  if (menuScene) {
    // The client status bar at the window's bottom with the panels-holder strip, shown here whatever
    // the product says.
    first->SetStatusBarVisibleCore(true, true);
    first->Panel_Buttons->SetVisible(true);
    first->UpdatePanelButtonsList();
    Application->ProcessMessages();
    UpdateWindow(first->Handle());
    Application->ProcessMessages();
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
    if (first->Panel_Buttons->ControlCount() > 0) {
      TControl* button = first->Panel_Buttons->Controls(0);
      PrintCheck(screen, "panels-strip", button->ClientToScreen({3, button->Height() / 2}));
    }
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
  // The manager's view components let go of the panels before these go.
  client.Manager = nullptr;
  panels.clear();
  SetClient(nullptr);
  return result;
}
