// A real test server asking the host's GUI manager: whether a command launched through its process
// launcher is executing, a notification bubble at the current document window, and a drag of a
// favourites item dropped on a toolbar.
#include <gtest/gtest.h>

#include <optional>

#include "gui/commands/GUIPanelControls.h"
#include "gui/commands/GUIPanelDragDrop.h"
#include "gui/commands/PLCommandDialogs.h"
#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarItems.h"
#include "bars/manager/XPBarManager.h"
#include "catalog/PLProcessLaunchers.h"
#include "gui/GUIManager.h"
#include "gui/docform/GUIDocForm.h"
#include "gui/layout/GUIToolsLayout.h"
#include "gui/notifications/AnimatedNotificationRunner.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Winapi.h"
#include "platform/gui/testing/GuiTesting.h"
#include "tests/client/RoutingTestSupport.h"
#include "tests/support/ModalScript.h"
#include "xp/XPExtPanels.h"
#include "xp/controls/XPButton.h"
#include "xp/edits/XPEdits.h"

namespace {

// Sets up the GUI application, a real server named "Test" and the host's GUI manager. Each test
// sends the server a command, and the server calls back into the GUI manager while handling it.
// The two window tests first call NewCurrentDocumentForm, which replaces the workspace layout and
// the window factory, and end with CloseDocumentForm. The destructor restores those shared
// settings, so the tests do not affect one another.
class ServerGUI : public TRoutingTest {
 protected:
  ServerGUI() {
    gui::Application->Initialize();
    InstallServer("Test");
    Client().CreateGUIManagerObject();
  }
  ~ServerGUI() override {
    gui::Application->OnMessage = nullptr;
    // Restored only if NewCurrentDocumentForm replaced it. The first test opens no window and
    // leaves the optional empty.
    if (FPreviousFactory) SetDocumentWindowFactory(std::move(*FPreviousFactory));
    SetCurrentWorkspaceLayout(std::make_unique<TWorkspaceLayout>());
  }
  // A document window of its own layout, shown and current.
  TDocumentForm* NewCurrentDocumentForm() {
    SetCurrentWorkspaceLayout(std::make_unique<TWorkspaceLayout>());
    FPreviousFactory = SetDocumentWindowFactory([] { return new TDocumentForm(nullptr); });
    // The workspace layout takes ownership, and the returned pointer stays usable as long as that
    // layout is current. The rectangle set below makes a window 800 wide and 600 high.
    TToolsLayout* layout = CurrentWorkspaceLayout().AddNewLayout(std::make_unique<TToolsLayout>());
    layout->FormLayout.NormalRect = TRect{40, 30, 840, 630};
    layout->FormLayout.Maximized = false;
    ComPtr<IClientGUIManager> manager = GetGUIManager();
    IDocumentWindow* window = nullptr;
    EXPECT_EQ(manager->CreateDocumentFormForLayout(layout, 0, window), S_OK);
    // The downcast holds because the factory installed above creates nothing but TDocumentForm.
    auto* form = static_cast<TDocumentForm*>(window);
    form->Show();
    manager->SetCurrentDocumentForm(window);
    // Lets the messages from showing the window run, so that positions and handles are settled
    // before a test measures them.
    gui::test::PumpPending();
    return form;
  }
  // Shuts the GUI down and frees the window (the quit its last window posts is taken back).
  static void CloseDocumentForm(TDocumentForm* form) {
    // The GUI is shut down while the window still exists, and the window is deleted afterwards. A
    // WM_QUIT left in the queue, or a terminated flag still set, would end the message loop of the
    // next test at once.
    EXPECT_EQ(GetGUIManager()->ShutdownGUI(), S_OK);
    delete form;
    for (gui::TMsg quit; gui::PeekMessage(quit, nullptr, gui::WM_QUIT, gui::WM_QUIT, gui::PM_REMOVE);) {
    }
    gui::Application->ResetTerminated();
  }

 private:
  // Optional, so that "nothing was replaced" differs from "the previous factory was empty".
  std::optional<TDocumentWindowFactory> FPreviousFactory;
};

TEST_F(ServerGUI, TheServerSeesItsLauncherExecutingOnlyWhileItRuns) {
  auto* launcher = new TProcessLauncher("AskExecuting", true);
  launcher->AssignServerCommand("Test:AskExecuting");
  launcher->Launch(nullptr, {});
  // Launch runs the command as the launcher's own and gives -1. The same command sent directly has
  // no launcher behind it and gives 0, although the launcher object still exists.
  EXPECT_EQ(Send("Test:AskExecuting"), "Executing=0");  // sent directly, no launcher executes
  // Other trace lines are dropped, so the comparison covers just the two answers and their order.
  std::erase_if(Traces, [](const std::string& line) { return !line.starts_with("Executing="); });
  EXPECT_EQ(Traces, (std::vector<std::string>{"Executing=-1", "Executing=0"}));
}

TEST_F(ServerGUI, TheServersNotificationStandsAboveTheStatusBarAtTheCollapseButton) {
  TDocumentForm* form = NewCurrentDocumentForm();
  ComPtr<IClientGUIManager> manager = GetGUIManager();

  EXPECT_EQ(Send("Test:Notify", "Text=Saved"), "Result=0");
  ASSERT_EQ(gui::TAnimatedNotificationRunner::Runners().size(), 1u);
  gui::TAnimatedNotificationRunner& runner = *gui::TAnimatedNotificationRunner::Runners().front();
  ASSERT_TRUE(runner.NotaBeneWindow().Visible());
  TRect small, client;
  gui::GetWindowRect(runner.NotaBeneWindow().Handle(), small);
  gui::GetClientRect(form->Handle(), client);
  // GetWindowRect gives screen coordinates but GetClientRect gives client ones starting at 0,0.
  // Both corners are therefore converted before they are compared with the bubble.
  TPoint topLeft{0, 0}, bottomRight{client.Right, client.Bottom};
  gui::ClientToScreen(form->Handle(), topLeft);
  gui::ClientToScreen(form->Handle(), bottomRight);
  EXPECT_EQ(small.Bottom, bottomRight.Y - form->StatusBar1->Height());
  EXPECT_EQ(runner.Params().Anchor.Origin.X, form->Button_Collapse->ClientToScreen(TPoint{0, 0}).X);
  EXPECT_GE(small.Left, topLeft.X);
  EXPECT_LE(small.Right, bottomRight.X);
  EXPECT_GE(small.Top, topLeft.Y);

  CloseDocumentForm(form);
  // Shutting the GUI down must also end a notification that is still showing, or its runner would
  // outlive the window.
  EXPECT_TRUE(gui::TAnimatedNotificationRunner::Runners().empty());
}

TEST_F(ServerGUI, AFavouriteTheServerDragsOntoAToolbarOpensTheCommandDialog) {
  TDocumentForm* form = NewCurrentDocumentForm();
  auto* bar = new xpbars::TxpDxBar();
  bar->SetCollection(form->BarManager()->Bars());
  bar->SetName("DropBar");
  bar->ItemLinks()->Add()->SetItem(new xpbars::TxpBarButton(form->BarManager()));
  bar->SetDockingStyle(dsTop);
  bar->SetVisible(true);
  gui::test::PumpPending();
  // The bar gets its control once it is docked, visible and the messages have run; the handle and
  // size used below depend on it.
  ASSERT_NE(bar->BarControl(), nullptr);
  const gui::HWND toolbar = bar->BarControl()->Handle();
  // The centre of the toolbar in its own client coordinates, packed as a mouse message expects
  // them.
  const gui::LPARAM overToolbar = gui::MAKELPARAM(bar->BarControl()->Width() / 2, bar->BarControl()->Height() / 2);
  ComPtr<IGUIManager> manager;
  ASSERT_EQ(Client().GetGUIManager(manager.Put()), S_OK);
  std::string process, parameters;
  // Prepared before the drag, because the dialog is modal and appears inside the later message
  // pump. The texts are copied out while the dialog exists, and cancelling lets the pump return.
  gui::test::WhenModalShown<TEditProcessLauncherForm>([&](TEditProcessLauncherForm& dialog) {
    process = dialog.Edit_Process->Text();
    parameters = dialog.Edit_Parameters->Text();
    dialog.SetModalResult(gui::mrCancel);
  });

  // The drag follows the mouse while its button is held down.
  gui::test::MousePress(form->Handle(), TPoint{400, 500});
  gui::test::PumpPending();
  EXPECT_EQ(Send("Test:DragFavorite", "Address=a"), "Result=0");
  int32_t dragging = 0;
  EXPECT_EQ(manager->IsDragging(dragging), S_OK);
  EXPECT_EQ(dragging, -1);
  // Posted straight to the toolbar, so the move arrives there while the button was pressed over
  // the form. The drag must still be on after it.
  gui::PostMessage(toolbar, gui::WM_MOUSEMOVE, gui::MK_LBUTTON, overToolbar);
  gui::test::PumpPending();
  EXPECT_EQ(manager->IsDragging(dragging), S_OK);
  EXPECT_EQ(dragging, -1);
  EXPECT_TRUE(bar->BarControl()->DragHelper()->InDrag()) << "the toolbar took the favourite as a command";
  gui::test::MouseRelease(form->Handle(), TPoint{400, 500});
  // The release at the form ends the held button; this message makes the drop happen over the
  // toolbar. The pump that follows opens the dialog and returns after the prepared cancel.
  gui::PostMessage(toolbar, gui::WM_LBUTTONUP, 0, overToolbar);
  gui::test::PumpPending();

  EXPECT_EQ(manager->IsDragging(dragging), S_OK);
  EXPECT_EQ(dragging, 0);
  EXPECT_EQ(process, "Client:Favorites");
  EXPECT_EQ(parameters, "Address=a");
  EXPECT_FALSE(bar->BarControl()->DragHelper()->InDrag());
  EXPECT_EQ(TProcessLauncher::ProcessLauncherFromID("PLUser"), nullptr) << "cancelled: no command stays";
  CloseDocumentForm(form);
}

}  // namespace
