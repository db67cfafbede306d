// The wait for a console program with the process-messages flag: the windowing layer's queue runs
// while the program runs, so a window repaints, and a quit request ends the wait first.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "common/Rt_ConsoleApplication.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/testing/GuiTesting.h"

using namespace gui;

namespace console_wait_test {

using Clock = std::chrono::steady_clock;

long MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

struct TWatchedWindow {
  TForm form{nullptr};
  TTimer exposer{nullptr};
  int paints = 0;
  TWatchedWindow() {
    form.SetBounds(40, 40, 200, 120);
    form.OnPaint = [this](::TObject*) { ++paints; };
    form.Show();
    test::PumpPending();
    paints = 0;
    // Every 200 ms the window is exposed again, as another window moving off it would.
    exposer.SetInterval(200);
    exposer.SetOnTimer([this](::TObject*) { InvalidateRect(form.Handle(), nullptr, true); });
  }
};

TEST(ConsoleWait, TheWindowRepaintsWhileTheProgramRunsOnlyWithTheFlag) {
  for (const bool processMessages : {true, false}) {
    SCOPED_TRACE(processMessages ? "with the flag" : "without it");
    TWatchedWindow window;
    TConsoleAppWrapper wrapper("/bin/sleep", processMessages, nullptr, true, {}, {}, "", "", "1");
    const auto start = Clock::now();
    EXPECT_EQ(wrapper.Execute(30, false, TEncodingType::OSDefault, 0, 0), 0u);
    EXPECT_GE(MillisecondsSince(start), 900);
    if (processMessages) {
      EXPECT_GE(window.paints, 3) << "the exposed window was painted while the program ran";
    } else {
      EXPECT_EQ(window.paints, 0);
    }
    window.exposer.SetEnabled(false);
    test::PumpPending();
  }
}

TEST(ConsoleWait, AQuitRequestDuringTheWaitEndsItFirst) {
  const struct {
    const char* what;
    std::function<void()> request;
  } cases[] = {
      {"a quit", [] { PostQuitMessage(3); }},
      {"the end of the modal loops", [] { Application->EndModalLoops(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TWatchedWindow window;
    TTimer request(nullptr);
    request.SetInterval(500);
    request.SetOnTimer([&](::TObject*) {
      request.SetEnabled(false);
      c.request();
    });
    TConsoleAppWrapper wrapper("/bin/sleep", true, nullptr, true, {}, {}, "", "", "3");
    const auto start = Clock::now();
    EXPECT_EQ(wrapper.Execute(30, false, TEncodingType::OSDefault, 0, 0), STATUS_CONTROL_C_EXIT);
    EXPECT_LT(MillisecondsSince(start), 2000) << "the program was ended, not waited for";
    EXPECT_FALSE(wrapper.Executing());
    // The quit stays posted for the loop around the wait.
    TMsg msg;
    const bool quitPosted = PeekMessage(msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    EXPECT_EQ(quitPosted, std::string(c.what) == "a quit");
    if (quitPosted) {
      EXPECT_EQ(msg.wParam, 3u);
    }
    // Back to the state of the next test: no quit met, no modal loops ending.
    Application->ResetTerminated();
    PostQuitMessage(0);
    Application->Run();
    Application->ResetTerminated();
    window.exposer.SetEnabled(false);
  }
}

}  // namespace console_wait_test
