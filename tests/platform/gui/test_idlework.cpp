// The message loop's idle rule: an idle pass runs whenever the queue is empty, and while idle work
// is pending the next pass follows without waiting for a message.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/gui/Forms.h"
#include "platform/gui/testing/GuiTesting.h"

using namespace gui;

TEST(IdleWork, PendingWorkRunsPassesWithoutWaitingForMessages) {
  test::PumpPending();
  Application->ResetTerminated();
  constexpr UINT kWatchdogMessage = WM_USER + 77;
  int passes = 0;
  bool watchdogWoke = false;
  const int marker = 0;
  // Two more passes are wanted after the first; the third ends the loop.
  Application->AddIdleWorkQuery([&] { return passes < 3; }, &marker);
  Application->OnIdle = [&](::TObject*, bool&) {
    if (++passes == 3) Application->Terminate();
  };
  Application->OnMessage = [&](TMsg& msg, bool&) {
    if (msg.message == kWatchdogMessage) watchdogWoke = true;
  };
  // Should the loop wait after all, messages wake it after a generous delay, one per pass, so that
  // the test fails instead of hanging.
  std::mutex m;
  std::condition_variable cv;
  bool finished = false;
  std::thread watchdog([&] {
    std::unique_lock lock(m);
    if (cv.wait_for(lock, std::chrono::seconds(10), [&] { return finished; })) return;
    while (!cv.wait_for(lock, std::chrono::milliseconds(50), [&] { return finished; }))
      PostMessage(nullptr, kWatchdogMessage, 0, 0);
  });
  Application->Run();
  {
    std::lock_guard lock(m);
    finished = true;
  }
  cv.notify_all();
  watchdog.join();
  Application->RemoveIdleWorkQuery(&marker);
  Application->OnIdle = nullptr;
  Application->OnMessage = nullptr;
  test::PumpPending();
  Application->ResetTerminated();

  EXPECT_EQ(passes, 3);
  EXPECT_FALSE(watchdogWoke);
  EXPECT_FALSE(Application->IdleWorkPending());
}
