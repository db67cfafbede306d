// The GUI manager's notification operations on a real document window: where ShowNotification
// points, the checks of ShowNotificationEx, and the shut-down that ends every notification.
#include <gtest/gtest.h>

#include "gui/docform/GUIDocForm.h"
#include "gui/notifications/AnimatedNotificationRunner.h"
#include "platform/gui/testing/GuiTesting.h"
#include "tests/gui/GUIManagerTestSupport.h"
#include "xp/XPExtPanels.h"
#include "xp/controls/XPButton.h"

namespace {

using namespace gui;

// Fixture that puts a real TDocumentForm under a freshly made manager. The constructor goes from
// workspace layout to manager to window, as each step uses the one before. The destructor ends the
// notifications before it deletes the form they are anchored to, and drops the manager last but
// for the layout.
class GUINotifications : public TInstallationTest {
 protected:
  GUINotifications() : FScopedClient(&Client) {
    Application->Initialize();
    SetCurrentWorkspaceLayout(std::make_unique<TWorkspaceLayout>());
    Client.Manager = CreateGUIManager();
    Manager = Client.Manager.As<IClientGUIManager>();
    // Must come before CreateDocumentFormForLayout: the window made there comes from this factory,
    // and the static_cast to TDocumentForm below holds only because of it.
    FPrevious = SetDocumentWindowFactory([] { return new TDocumentForm(nullptr); });
    TToolsLayout* layout = CurrentWorkspaceLayout().AddNewLayout(std::make_unique<TToolsLayout>());
    // An 800 by 600 window (840 - 40 by 630 - 30), not maximised, so the tests have a client area
    // of moderate size to measure against.
    layout->FormLayout.NormalRect = TRect{40, 30, 840, 630};
    layout->FormLayout.Maximized = false;
    IDocumentWindow* window = nullptr;
    EXPECT_EQ(Manager->CreateDocumentFormForLayout(layout, 0, window), S_OK);
    Form = static_cast<TDocumentForm*>(window);
    Form->Show();
    Manager->SetCurrentDocumentForm(window);
    test::PumpPending();
  }
  ~GUINotifications() override {
    // A test may end with a runner still alive, as the ShowNotificationEx one does. It is anchored
    // to the form's handle, so it has to go before the form.
    TAnimatedNotificationRunner::FinalizeAll();
    delete Form;
    // Takes WM_QUIT messages out of the thread's queue until none is left. One left behind would
    // end the next message loop run on this thread, in a later test.
    for (TMsg quit; PeekMessage(quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);) {
    }
    SetDocumentWindowFactory(std::move(FPrevious));
    Manager = nullptr;
    Client.Manager = nullptr;
    // Replaces the workspace layout that holds the window's tools layout, so it has to follow the
    // deletion of the form.
    SetCurrentWorkspaceLayout(std::make_unique<TWorkspaceLayout>());
  }

  TGuiTestClient Client;
  ComPtr<IClientGUIManager> Manager;
  TDocumentForm* Form = nullptr;

 private:
  // As the program's start routine has them: the manager is bound to the process-wide hooks.
  TScopedGUIManagerHooks FHooks;
  // Declared after Client, whose address it is given: members are built in order of declaration
  // and destroyed in reverse, so Client outlives it.
  TScopedClient FScopedClient;
  TDocumentWindowFactory FPrevious;
};

TEST_F(GUINotifications, ShowNotificationPointsAtTheCollapseButtonAboveTheStatusBar) {
  ASSERT_TRUE(Form->StatusBar1 && Form->StatusBar1->Visible());
  EXPECT_EQ(Client.Manager->ShowNotification("Saved", 0, 0, nullptr, nullptr), S_OK);
  ASSERT_EQ(TAnimatedNotificationRunner::Runners().size(), 1u);
  // The reference, and the Params taken from it, hold only while the runner lives. ShutdownGUI at
  // the end of the test empties the list, so neither is used after it.
  TAnimatedNotificationRunner& r = *TAnimatedNotificationRunner::Runners().front();
  const TAnimatedNotificationParams& p = r.Params();
  EXPECT_EQ(p.Anchor.Control, Form->Handle());
  EXPECT_EQ(p.Anchor.Origin.X, Form->Button_Collapse->ClientToScreen(TPoint{0, 0}).X);
  TRect formClient;
  GetClientRect(Form->Handle(), formClient);
  // The lower edge of the client area, turned into screen coordinates. Less the height of the
  // status bar it gives the bar's top: an edge at y = 600 and a bar 20 high would give 580.
  TPoint bottom{0, formClient.Bottom};
  ClientToScreen(Form->Handle(), bottom);
  EXPECT_EQ(p.Anchor.Origin.Y, bottom.Y - Form->StatusBar1->Height());
  // None of the values checked from here to the interval is among the arguments of the call; the
  // manager supplies them.
  EXPECT_EQ(p.Transition.Kind, takFade);
  EXPECT_EQ(p.Transition.Duration, 250);
  EXPECT_EQ(p.N_B_Window.BackColor, TColor(0x0099DEFF));
  EXPECT_EQ(p.N_B_Window.Font.Name, "Segoe UI");
  EXPECT_EQ(p.NotaBene.Interval, 5000);

  // The small window stands above the status bar, inside the window's client area.
  ASSERT_TRUE(r.NotaBeneWindow().Visible());
  TRect small;
  GetWindowRect(r.NotaBeneWindow().Handle(), small);
  TRect client;
  GetClientRect(Form->Handle(), client);
  // GetWindowRect answers in screen coordinates and GetClientRect in client ones, so both client
  // corners are converted before they are compared.
  TPoint tl{0, 0}, br{client.Right, client.Bottom};
  ClientToScreen(Form->Handle(), tl);
  ClientToScreen(Form->Handle(), br);
  EXPECT_EQ(small.Bottom, p.Anchor.Origin.Y);
  EXPECT_GE(small.Left, tl.X);
  EXPECT_LE(small.Right, br.X);
  EXPECT_GE(small.Top, tl.Y);

  EXPECT_EQ(Manager->ShutdownGUI(), S_OK);
  EXPECT_TRUE(TAnimatedNotificationRunner::Runners().empty());
}

// The last two numbers of each call are what is tested: 4 with 1 and 0 with -1 are refused, 3 with
// 2 is accepted.
TEST_F(GUINotifications, ShowNotificationExRejectsBadCornersDirectionsAndAnchors) {
  EXPECT_NE(Client.Manager->ShowNotificationEx("x", 0, 0, 0, 0xFFFFFF, Form->Handle(), 10, 10, 4, 1, nullptr, nullptr),
            S_OK);
  EXPECT_NE(Client.Manager->ShowNotificationEx("x", 0, 0, 0, 0xFFFFFF, Form->Handle(), 10, 10, 0, -1, nullptr, nullptr),
            S_OK);
  // A refusal must also leave nothing running, which the result code alone would not show.
  EXPECT_TRUE(TAnimatedNotificationRunner::Runners().empty());
  EXPECT_EQ(Client.Manager->ShowNotificationEx("x", 0, 0, 0, 0x303030, Form->Handle(), 300, 300, 3, 2, nullptr, nullptr),
            S_OK);
  EXPECT_EQ(TAnimatedNotificationRunner::Runners().size(), 1u);
}

using GUIManagerOnRealWindows = GUINotifications;

// Here -8 opens an operation and -9 closes one, and the manager counts the depth: after two
// openings the first -9 still leaves it running (-1), and the second ends it (0). The inner
// opening's text "y" does not replace "x".
TEST_F(GUIManagerOnRealWindows, NestedComplexOperationsAndTheTitleBarMessage) {
  ASSERT_EQ(Client.Manager->SetStatusBarText(-8, "x"), S_OK);
  ASSERT_EQ(Client.Manager->SetStatusBarText(-8, "y"), S_OK);  // nested: the window began once
  EXPECT_EQ(Form->GetStatusBarText(2), "x");
  int32_t running = 0;
  ASSERT_EQ(Client.Manager->SetStatusBarText(-9, ""), S_OK);
  ASSERT_EQ(Manager->IsComplexOperationRunning(running), S_OK);
  EXPECT_EQ(running, -1);
  ASSERT_EQ(Client.Manager->SetStatusBarText(-9, ""), S_OK);
  ASSERT_EQ(Manager->IsComplexOperationRunning(running), S_OK);
  EXPECT_EQ(running, 0);

  IDocumentWindow* second = nullptr;
  // Opens a second window on the same tools layout, so that the title bar message can be seen to
  // reach more than the current window.
  ASSERT_EQ(Manager->CreateDocumentFormForLayout(CurrentWorkspaceLayout().GetToolsLayout(0), 0, second), S_OK);
  auto* other = static_cast<TDocumentForm*>(second);
  ASSERT_EQ(Client.Manager->SetTitleBarErrorMessage("a\r\nb"), S_OK);
  std::string stored;
  ASSERT_EQ(Manager->GetTitleBarErrorMessage(stored), S_OK);
  // The CR LF pair becomes one space, not two, so a message of several lines fits a caption.
  EXPECT_EQ(stored, "a b");
  for (TDocumentForm* form : {Form, other}) EXPECT_TRUE(form->Caption().ends_with(") - a b")) << form->Caption();
  // The same text in other letters updates no caption.
  for (TDocumentForm* form : {Form, other}) form->SetCaption("unchanged");
  // Differs from the stored message in case alone and so counts as the same: the first spelling
  // stays stored, and the captions overwritten above show that no refresh took place.
  ASSERT_EQ(Client.Manager->SetTitleBarErrorMessage("A B"), S_OK);
  ASSERT_EQ(Manager->GetTitleBarErrorMessage(stored), S_OK);
  EXPECT_EQ(stored, "a b");
  for (TDocumentForm* form : {Form, other}) EXPECT_EQ(form->Caption(), "unchanged");
  // The fixture deletes Form alone, so the test has to delete the second window itself.
  delete other;
}

}  // namespace
