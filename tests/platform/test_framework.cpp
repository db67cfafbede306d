/*
 * Drives the gui message loop, timers, idle events and component ownership through their public
 * calls. The application object and the message queue are shared by all tests in the process, so
 * the Loop fixture empties the queue before and after a test and clears the handlers it left
 * behind. Under the fixture time is fake: advancing the clock also pumps, and timers fire at exact
 * ticks. Two tests outside the fixture wait in real time, for a timer and for a message from
 * another thread. The component tests need no loop at all.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/ActnList.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "tests/support/FakeClock.h"

namespace {

// A loop test: a fake clock, an empty queue and a clean application at both ends.
class Loop : public ::testing::Test {
 protected:
  // Members are built before this body runs, so the fake clock already exists while leftovers of
  // earlier tests are dispatched.
  Loop() { Drain(); }
  // FClock is destroyed after this body, so the last drain still runs with the fake clock in
  // place. The application outlives the test, and its handlers capture locals of the test by
  // reference, so they must not stay set.
  ~Loop() override {
    Drain();
    gui::Application->OnIdle = nullptr;
    gui::Application->OnException = nullptr;
    gui::Application->ResetTerminated();
  }
  // Leftovers are dispatched, not thrown away, so a posted call still runs here. The loop ends
  // only when a peek finds nothing, which also covers messages posted by the ones being drained.
  static void Drain() {
    gui::TMsg msg;
    while (gui::PeekMessage(msg, nullptr, 0, 0, gui::PM_REMOVE)) gui::DispatchMessage(msg);
  }
  // Starts at tick 1000: a 100 ms timer made at once is expected at 1100.
  gui::test::TFakeClock FClock;
};

// The log is captured by reference and must outlive the timer, so tests declare it first; the name
// is copied. An entry joins name and tick, as in "fast@1100".
std::unique_ptr<gui::TTimer> MakeTimer(uint32_t interval, std::vector<std::string>& log, const std::string& name) {
  auto timer = std::make_unique<gui::TTimer>(nullptr);
  timer->SetInterval(interval);
  timer->SetOnTimer([&log, name](::TObject*) { log.push_back(name + "@" + std::to_string(gui::GetTickCount64())); });
  return timer;
}

// From 1000, slow is due at 1250 and 1500, fast at each full hundred. Both are due at 1500, where
// slow, created first and armed for that tick earlier, comes first.
TEST_F(Loop, TimersFireAtTheirIntervalsInDueOrder) {
  std::vector<std::string> log;
  auto slow = MakeTimer(250, log, "slow");
  auto fast = MakeTimer(100, log, "fast");
  FClock.Advance(500);
  EXPECT_EQ(log, (std::vector<std::string>{"fast@1100", "fast@1200", "slow@1250", "fast@1300", "fast@1400",
                                           "slow@1500", "fast@1500"}));
}

TEST_F(Loop, ATimerRunsOnlyWhileEnabledWithAnEventAndAnInterval) {
  std::vector<std::string> log;
  gui::TTimer timer(nullptr);
  timer.SetInterval(100);
  FClock.Advance(300);  // no event: not armed
  timer.SetOnTimer([&](::TObject*) { log.push_back("tick"); });
  // Handler and interval are both there now, so only the disabled state keeps the next 300 ms
  // silent.
  timer.SetEnabled(false);
  FClock.Advance(300);
  EXPECT_TRUE(log.empty());

  timer.SetEnabled(true);  // a new interval starts now
  // One tick short of the interval, then exactly on it: the timer fires at 100 ms, not before.
  FClock.Advance(99);
  EXPECT_TRUE(log.empty());
  FClock.Advance(1);
  EXPECT_EQ(log.size(), 1u);

  // An interval of zero disarms the timer although it is still enabled and has its handler.
  timer.SetInterval(0);
  FClock.Advance(1000);
  EXPECT_EQ(log.size(), 1u);
}

// The due times 1100, 1200 and 1300 all pass during the sleep. They merge into a single tick,
// which is logged with the time it runs, 1350, not the time it was due.
TEST_F(Loop, ATimerDueTwiceBeforeThePumpRunsTicksOnce) {
  std::vector<std::string> log;
  auto timer = MakeTimer(100, log, "t");
  FClock.SleepMs(350);  // time passes without a pump
  gui::Application->ProcessMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"t@1350"}));
}

TEST_F(Loop, PostedCallsRunOnALaterPassInOrder) {
  std::vector<int> ran;
  gui::PostCall([&] {
    ran.push_back(1);
    gui::PostCall([&] { ran.push_back(3); });  // behind what is already queued
  });
  gui::PostCall([&] { ran.push_back(2); });
  EXPECT_TRUE(ran.empty());
  // HandleMessage takes one message, so only the first call runs; ProcessMessages then goes on
  // until the queue is empty, including the call that was posted meanwhile.
  gui::Application->HandleMessage();
  EXPECT_EQ(ran, (std::vector<int>{1}));
  gui::Application->ProcessMessages();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

// The running call must have left the queue before it starts, or the nested pump would run it a
// second time.
TEST_F(Loop, AHandlerPumpsTheQueueInsideItsOwnCall) {
  std::vector<int> ran;
  gui::PostCall([&] {
    ran.push_back(1);
    gui::Application->ProcessMessages();  // what is queued behind runs now, inside this call
    ran.push_back(3);
  });
  gui::PostCall([&] { ran.push_back(2); });
  gui::Application->HandleMessage();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST_F(Loop, IdleEventsRunWhenTheQueueIsEmptyAndOnRequest) {
  std::vector<std::string> idle;
  gui::Application->OnIdle = [&](::TObject*, bool&) { idle.push_back("application"); };
  // Constructing the object is enough to have its OnIdle called; nothing here registers it with
  // the application.
  gui::TApplicationEvents first(nullptr);
  auto second = std::make_unique<gui::TApplicationEvents>(nullptr);
  first.OnIdle = [&](::TObject*, bool&) {
    idle.push_back("first");
    second.reset();  // an event object destroyed by an earlier one is not called
  };
  second->OnIdle = [&](::TObject*, bool&) { idle.push_back("second"); };

  gui::PostCall([&] { idle.push_back("call"); });
  gui::Application->HandleMessage();  // a message: no idle pass
  gui::Application->HandleMessage();  // nothing queued: one idle pass, and no wait on a fake clock
  EXPECT_EQ(idle, (std::vector<std::string>{"call", "application", "first"}));

  bool again = false;
  // The result of an idle pass is the done flag after the handlers. It starts true, so a handler
  // that leaves it alone, like the next one, yields true, while clearing it yields false.
  first.OnIdle = [&](::TObject*, bool& done) { done = false; };
  EXPECT_FALSE(gui::Application->DoApplicationIdle());
  first.OnIdle = [&](::TObject*, bool&) { again = true; };
  EXPECT_TRUE(gui::Application->DoApplicationIdle());
  EXPECT_TRUE(again);
}

TEST_F(Loop, ExceptionsGoToTheApplicationAndTheLoopGoesOn) {
  std::vector<std::string> errors;
  gui::Application->OnException = [&](::TObject*, const std::exception& e) { errors.push_back(e.what()); };
  std::vector<std::string> log;
  gui::TTimer timer(nullptr);
  timer.SetInterval(10);
  timer.SetOnTimer([](::TObject*) { throw std::runtime_error("tick failed"); });
  gui::PostCall([] { throw std::runtime_error("call failed"); });
  gui::PostCall([&] { log.push_back("next call"); });
  // Posted calls run ahead of the timer that falls due at this tick, so "call failed" is recorded
  // first. The second call still runs after the first one threw.
  FClock.Advance(10);
  EXPECT_EQ(errors, (std::vector<std::string>{"call failed", "tick failed"}));
  EXPECT_EQ(log, (std::vector<std::string>{"next call"}));
}

// The quit request is queued before Run starts, so Run finds it and returns. The terminated state
// stays set afterwards, until the fixture resets it.
TEST_F(Loop, TerminateStopsTheLoopWithTheQuitMessage) {
  gui::Application->Terminate();
  gui::Application->Run();
  EXPECT_TRUE(gui::Application->Terminated());
  EXPECT_EQ(gui::Application->ExitCode, 0);
}

TEST(LoopWithSystemClock, HandleMessageWaitsForTheNextTimer) {
  int ticks = 0;
  gui::TTimer timer(nullptr);
  timer.SetInterval(20);
  timer.SetOnTimer([&](::TObject*) { ++ticks; });
  // The limit is checked between calls only: it ends a loop that keeps returning without a tick,
  // not a single wait that hangs.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (ticks == 0 && std::chrono::steady_clock::now() < give_up) gui::Application->HandleMessage();
  EXPECT_EQ(ticks, 1);
}

TEST(Messages, WaitMessageWakesForAMessageFromAnotherThread) {
  HWND wnd = gui::AllocateHWnd(nullptr);
  gui::TMsg msg;
  EXPECT_FALSE(gui::PeekMessage(msg, nullptr, 0, 0, gui::PM_NOREMOVE));
  // The delay makes it likely that this thread is already blocked in WaitMessage when the message
  // is posted.
  std::thread poster([wnd] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    gui::PostMessage(wnd, gui::WM_USER, 0, 0);
  });
  gui::WaitMessage();
  poster.join();
  EXPECT_TRUE(gui::PeekMessage(msg, nullptr, 0, 0, gui::PM_NOREMOVE));  // still waiting: it answers at once
  // The peeks left the message in the queue. Deallocating its window drops it, so the last peek
  // finds nothing.
  gui::DeallocateHWnd(wnd);
  EXPECT_FALSE(gui::PeekMessage(msg, nullptr, 0, 0, gui::PM_NOREMOVE));
}

// ---- Components -------------------------------------------------------------------------------------

class TCounted : public gui::TComponent {
 public:
  // Counts live objects in an integer of the test, which must outlive them all.
  TCounted(gui::TComponent* owner, int& alive) : gui::TComponent(owner), FAlive(alive) { ++FAlive; }
  ~TCounted() override { --FAlive; }

 private:
  int& FAlive;
};

// Names compare without regard to case and may not start with a digit. Deleting b takes it off the
// owner's list, so the later reset frees only a; a second delete of b would drive the count below
// zero.
TEST(Components, OwnersFreeWhatTheyOwnAndNamesAreUniqueAmongSiblings) {
  int alive = 0;
  auto module = std::make_unique<gui::TDataModule>(nullptr);
  auto* a = new TCounted(module.get(), alive);
  auto* b = new TCounted(module.get(), alive);
  a->SetName("Place");
  EXPECT_EQ(module->FindComponent("PLACE"), a);
  EXPECT_THROW(b->SetName("place"), gui::EInvalidOperation);
  EXPECT_THROW(b->SetName("1st"), gui::EInvalidOperation);
  b->SetName("Other_1");
  delete b;  // leaves its owner
  EXPECT_EQ(module->ComponentCount(), 1);
  EXPECT_EQ(alive, 1);
  module.reset();
  EXPECT_EQ(alive, 0);
}

// Nothing is set before the checks, so they pin down the values the constructor gives.
TEST(Components, AnActionStartsEnabledVisibleAndUnchecked) {
  gui::TAction action(nullptr);
  EXPECT_TRUE(action.Enabled());
  EXPECT_TRUE(action.Visible());
  EXPECT_FALSE(action.Checked());
  EXPECT_EQ(action.Caption(), "");
}

}  // namespace
