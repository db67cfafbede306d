// Taskbar windows: the main-form hand-over, the blocked window under a modal dialog with its
// re-stacking, the application window's minimise, and the hooked messages.
#include <gtest/gtest.h>

#include "gui/docform/taskbarform.h"
#include "platform/gui/OwnFrame.h"
#include "platform/gui/testing/GuiTesting.h"

namespace {

using namespace gui;

class TaskBarForms : public ::testing::Test {
 protected:
  TaskBarForms() {
    Application->Initialize();
    FSavedMain = Application->MainForm();
    First = new TTaskBarForm(nullptr);
    Second = new TTaskBarForm(nullptr);
    First->SetBounds(10, 10, 300, 200);
    Second->SetBounds(50, 50, 300, 200);
    First->Show();
    Second->Show();
    test::PumpPending();
  }
  ~TaskBarForms() override {
    delete First;
    delete Second;
    Application->SetMainForm(FSavedMain);
  }
  // Whether `above` comes before `below` in the layer's z-order of top-level windows.
  static bool IsAbove(HWND above, HWND below) {
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
      if (w == above) return true;
      if (w == below) return false;
    }
    return false;
  }
  TTaskBarForm* First = nullptr;
  TTaskBarForm* Second = nullptr;

 private:
  TCustomForm* FSavedMain = nullptr;
};

TEST_F(TaskBarForms, TheMainFormRoleMovesOnActivationAndClose) {
  EXPECT_TRUE(static_cast<DWORD>(GetWindowLong(First->Handle(), GWL_EXSTYLE)) & WS_EX_APPWINDOW);
  EXPECT_EQ(GetParent(First->Handle()), nullptr);
  SetActiveWindow(First->Handle());
  test::PumpPending();
  EXPECT_EQ(Application->MainForm(), First);
  SetActiveWindow(Second->Handle());
  test::PumpPending();
  EXPECT_EQ(Application->MainForm(), Second);

  // Closing the main form hands the role on; the application keeps running.
  Second->Close();
  TMsg quit;
  EXPECT_FALSE(PeekMessage(quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
  test::PumpPending();
  EXPECT_EQ(Application->MainForm(), First);
  EXPECT_TRUE(First->Visible());
  Second = nullptr;  // released by its close
}

TEST_F(TaskBarForms, ABlockedWindowKeepsItsPlaceAndRestacksUnderTheDialog) {
  TForm dialog(nullptr);
  dialog.SetBounds(100, 100, 200, 100);
  dialog.Show();
  test::PumpPending();
  EXPECT_FALSE(First->IsBlocked());
  EnableWindow(First->Handle(), false);
  EXPECT_TRUE(First->IsBlocked());

  TWindowPos pos{First->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE};
  SendMessage(First->Handle(), WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  EXPECT_TRUE(pos.flags & SWP_NOZORDER);

  // The disabled window ends up in front (as a click through the window manager could do); the
  // click's cursor query re-stacks the program's windows with the dialog in front again.
  EnableWindow(First->Handle(), true);
  SetWindowPos(First->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EnableWindow(First->Handle(), false);
  ASSERT_TRUE(IsAbove(First->Handle(), dialog.Handle()));
  SendMessage(First->Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(First->Handle()),
              MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
  test::PumpPending();
  EXPECT_TRUE(IsAbove(dialog.Handle(), First->Handle()));
  EnableWindow(First->Handle(), true);
}

TEST_F(TaskBarForms, MinimisingTheApplicationWindowMinimisesTheMainForm) {
  Application->SetMainForm(First);
  SendMessage(Application->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  test::PumpPending();
  EXPECT_TRUE(IsIconic(First->Handle()));
  EXPECT_FALSE(IsIconic(Second->Handle()));
  SendMessage(First->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
}

TEST_F(TaskBarForms, AWindowShownWhileBlockedBecomesAControlParent) {
  EnableWindow(First->Handle(), false);
  TForm shown(nullptr);
  shown.SetBounds(0, 0, 100, 100);
  shown.Show();
  test::PumpPending();
  EXPECT_TRUE(static_cast<DWORD>(GetWindowLong(shown.Handle(), GWL_EXSTYLE)) & WS_EX_CONTROLPARENT);
  // The message number sent from elsewhere, with a parameter that is no hooked record: ignored.
  TForm target(nullptr);
  target.SetBounds(0, 0, 50, 50);
  target.HandleNeeded();
  const LONG before = static_cast<LONG>(static_cast<DWORD>(GetWindowLong(target.Handle(), GWL_EXSTYLE)) &
                                        ~WS_EX_CONTROLPARENT);
  SetWindowLong(target.Handle(), GWL_EXSTYLE, before);
  TCwpStruct fake{0, 0, WM_SHOWWINDOW, target.Handle()};
  SendMessage(First->Handle(), kHookedMessage, reinterpret_cast<WPARAM>(&fake), 0);
  EXPECT_EQ(GetWindowLong(target.Handle(), GWL_EXSTYLE), before);
  EnableWindow(First->Handle(), true);
}

}  // namespace
