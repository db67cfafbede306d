// The program and its servers share one runtime: a server library loaded by the application object
// writes the host's status bar, finds the host's controls and makes its own inside them, and its
// timers fire in the host's message loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "api/Api.h"
#include "base/RT_Numbers.h"
#include "common/RT_SharedAtom.h"
#include "common/Rt_Param.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/testing/GuiTesting.h"
#include "tests/support/FakeDocumentWindow.h"
#include "tests/client/RoutingTestSupport.h"

namespace {

// Command parameters are text, so a handle travels as a decimal number; the test turns such a
// number back into a handle with std::stoull.
std::string HandleText(gui::HWND handle) {
  return std::to_string(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle)));
}

// Each test drives the server "Echo" through Answer and looks at the effect on the host's side:
// its status bar, its controls, its message boxes, or the texts that the "Trace" command collects
// in Traces.
class SharedRuntime : public TRoutingTest {
 protected:
  // The full start-up on an installation with the product server "Prod" and the server "Echo",
  // which then runs.
  SharedRuntime() {
    BindClientAPI_GetOptionsManager(&ClientAPI_GetOptionsManager);
    WriteSystemFile("ZEB.INS", "NewInsFile 1.0\nServer\n  EditorName = 'Client'\n  EditorExePath = ''\nEnd\n"
                               "EditorWindowKind\n  Name = DefaultEditor\n  NewWindowCaption = 'Default'\nEnd\n");
    InstallServer("Prod", "TestServerProduct");
    InstallServer("Echo");
    ResetInstalledServers();
    WriteDescriptor("Prod");
    // The handler captures the fixture, so the client that holds it must be gone before the
    // fixture is; the destructor sees to that.
    StartFullClient().ClientCommandLauncher().RegisterCommand(
        "Trace", [this](IServerDocumentView*, TTextBuffer& parameters) { Traces.push_back(parameters.Text()); }, {});
    EXPECT_TRUE(Start("Echo"));
  }
  // The client goes first, while the options manager export is still bound.
  ~SharedRuntime() override {
    DestroyClient();
    BindClientAPI_GetOptionsManager(nullptr);
  }
  // One buffer carries the parameters in and the answer out. A failed command is reported, but the
  // buffer's text is still returned.
  std::string Answer(const std::string& command, const std::string& parameters) {
    TTextBuffer buffer(4096, parameters);
    EXPECT_EQ(Client().SendCommand("Echo:" + command, buffer, nullptr), S_OK) << command;
    return buffer.Text();
  }
};

TEST_F(SharedRuntime, AServersCommandEmptiesTheHostsStatusBar) {
  TScopedCurrentWindow window;  // the status bar both sides write to
  SetStatusBarText(1, "Host text");
  SetStatusBarText(4, "Description");
  Answer("Answer", "A=1");
  EXPECT_EQ(GetStatusBarText(1), "") << "the server's launcher emptied the host's pane, not a copy of its own";
  // Only pane 1 is emptied; pane 4 shows that the command does not clear the whole bar.
  EXPECT_EQ(GetStatusBarText(4), "Description");
}

TEST_F(SharedRuntime, HostAndServerFindEachOthersControls) {
  gui::TForm form(nullptr);
  form.SetName("HostForm");
  form.SetBounds(0, 0, 200, 100);
  // The form owns the panel, so the test does not delete it; SetParent separately places it inside
  // the form.
  auto* panel = new gui::TPanel(&form);
  panel->SetName("HostPanel");
  panel->SetParent(&form);

  EXPECT_EQ(Answer("FindControl", "Handle=" + HandleText(panel->Handle())), "Control=HostPanel");
  EXPECT_EQ(Answer("FindControl", "Handle=" + HandleText(form.Handle())), "Control=HostForm");

  std::string handle;
  // This must stop the test on failure, because std::stoull throws on a text without a number.
  ASSERT_TRUE(GetParameterValueFromString(Answer("CreatePanel", "Parent=" + HandleText(form.Handle()) + "|Name=ServerPanel"),
                                          "Handle", handle));
  gui::TWinControl* made = gui::FindControl(reinterpret_cast<gui::HWND>(static_cast<uintptr_t>(std::stoull(handle))));
  ASSERT_NE(made, nullptr) << "the host finds the control the server made";
  EXPECT_EQ(made->Name(), "ServerPanel");
  // The same address, not just the same name: the server's panel sits in the host's own form
  // object.
  EXPECT_EQ(made->Parent(), &form);
  // 12345 is not the handle of a control, so no panel is made and the handle comes back as 0.
  EXPECT_EQ(Answer("CreatePanel", "Parent=12345|Name=Lost"), "Handle=0");
}

TEST_F(SharedRuntime, AServersTimerFiresInTheHostsLoop) {
  // The fake clock is in place before the timer starts, so time passes only through Advance.
  gui::test::TFakeClock clock;
  Answer("StartTimer", "Interval=50");
  const auto fired = [&] { return std::count(Traces.begin(), Traces.end(), "Timer=Echo"); };
  // One short of the interval of 50; the next step of 1 reaches it exactly.
  clock.Advance(49);
  gui::test::PumpPending();
  EXPECT_EQ(fired(), 0);
  clock.Advance(1);
  gui::test::PumpPending();
  EXPECT_EQ(fired(), 1);
  // Ten more intervals pass, and the count stays at 1.
  clock.Advance(500);
  gui::test::PumpPending();
  EXPECT_EQ(fired(), 1) << "the timer fires once";
}

TEST_F(SharedRuntime, TheProgramCreatesTheControlAtomAndALibraryFindsIt) {
  // Boxes from the start-up are dropped, so the checks see only what the next command shows.
  Boxes.clear();
  ASSERT_EQ(Answer("SharedAtom", ""), "Atom=0");
  EXPECT_EQ(Boxes, std::vector<std::string>{"Cannot find control ptr atom"});
  Boxes.clear();

  CreateSharedAtom();
  const ATOM atom = SharedControlAtom();
  ASSERT_NE(atom, 0);
  EXPECT_EQ(GlobalGetAtomName(atom), "KorvanControlPtrSharedAtom.21.00");
  // The server finds the atom by itself and answers with the number the host holds.
  EXPECT_EQ(Answer("SharedAtom", ""), "Atom=" + std::to_string(atom));
  EXPECT_TRUE(Boxes.empty());

  Answer("DestroyAtoms", "");
  EXPECT_EQ(Boxes, std::vector<std::string>{"DestroySharedAtoms should be called only from main application module"});
  // The atom is gone for the host too, although the call came from the server and showed the
  // message.
  EXPECT_EQ(SharedControlAtom(), 0);
  Boxes.clear();
  DestroySharedAtoms();
  EXPECT_TRUE(Boxes.empty()) << "the program's own call shows nothing";
}

}  // namespace
