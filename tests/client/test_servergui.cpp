// A real test server asking the host's GUI manager: whether a command launched through its process
// launcher is executing, and a notification bubble at the current document window.
#include <gtest/gtest.h>

#include "client/PLProcessLaunchers.h"
#include "gui/GUIManager.h"
#include "gui/docform/GUIDocForm.h"
#include "gui/layout/GUIToolsLayout.h"
#include "gui/notifications/AnimatedNotificationRunner.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Winapi.h"
#include "platform/gui/testing/GuiTesting.h"
#include "tests/client/RoutingTestSupport.h"
#include "xp/XPExtPanels.h"
#include "xp/controls/XPButton.h"

namespace {

class ServerGUI : public TRoutingTest {
 protected:
  ServerGUI() {
    gui::Application->Initialize();
    InstallServer("Test");
    Client().CreateGUIManagerObject();
  }
};

TEST_F(ServerGUI, TheServerSeesItsLauncherExecutingOnlyWhileItRuns) {
  auto* launcher = new TProcessLauncher("AskExecuting", true);
  launcher->AssignServerCommand("Test:AskExecuting");
  launcher->Launch(nullptr, {});
  EXPECT_EQ(Send("Test:AskExecuting"), "Executing=0");  // sent directly, no launcher executes
  std::erase_if(Traces, [](const std::string& line) { return !line.starts_with("Executing="); });
  EXPECT_EQ(Traces, (std::vector<std::string>{"Executing=-1", "Executing=0"}));
}

TEST_F(ServerGUI, TheServersNotificationStandsAboveTheStatusBarAtTheCollapseButton) {
  SetCurrentWorkspaceLayout(std::make_unique<TWorkspaceLayout>());
  TDocumentWindowFactory previous = SetDocumentWindowFactory([] { return new TDocumentForm(nullptr); });
  TToolsLayout* layout = CurrentWorkspaceLayout().AddNewLayout(std::make_unique<TToolsLayout>());
  layout->FormLayout.NormalRect = TRect{40, 30, 840, 630};
  layout->FormLayout.Maximized = false;
  ComPtr<IClientGUIManager> manager = GetGUIManager();
  ASSERT_TRUE(manager);
  IDocumentWindow* window = nullptr;
  ASSERT_EQ(manager->CreateDocumentFormForLayout(layout, 0, window), S_OK);
  auto* form = static_cast<TDocumentForm*>(window);
  form->Show();
  manager->SetCurrentDocumentForm(window);
  gui::test::PumpPending();

  EXPECT_EQ(Send("Test:Notify", "Text=Saved"), "Result=0");
  ASSERT_EQ(gui::TAnimatedNotificationRunner::Runners().size(), 1u);
  gui::TAnimatedNotificationRunner& runner = *gui::TAnimatedNotificationRunner::Runners().front();
  ASSERT_TRUE(runner.NotaBeneWindow().Visible());
  TRect small, client;
  gui::GetWindowRect(runner.NotaBeneWindow().Handle(), small);
  gui::GetClientRect(form->Handle(), client);
  TPoint topLeft{0, 0}, bottomRight{client.Right, client.Bottom};
  gui::ClientToScreen(form->Handle(), topLeft);
  gui::ClientToScreen(form->Handle(), bottomRight);
  EXPECT_EQ(small.Bottom, bottomRight.Y - form->StatusBar1->Height());
  EXPECT_EQ(runner.Params().Anchor.Origin.X, form->Button_Collapse->ClientToScreen(TPoint{0, 0}).X);
  EXPECT_GE(small.Left, topLeft.X);
  EXPECT_LE(small.Right, bottomRight.X);
  EXPECT_GE(small.Top, topLeft.Y);

  EXPECT_EQ(manager->ShutdownGUI(), S_OK);
  EXPECT_TRUE(gui::TAnimatedNotificationRunner::Runners().empty());
  delete form;
  for (gui::TMsg quit; gui::PeekMessage(quit, nullptr, gui::WM_QUIT, gui::WM_QUIT, gui::PM_REMOVE);) {
  }
  gui::Application->ResetTerminated();
  SetDocumentWindowFactory(std::move(previous));
  SetCurrentWorkspaceLayout(std::make_unique<TWorkspaceLayout>());
}

}  // namespace
