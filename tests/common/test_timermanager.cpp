/*
 * Drives the timer service with a fake clock: handlers are registered with an interval, the clock
 * is moved on, and the identifiers each handler recorded are compared with the ticks that were
 * due. Requests go through the manager's interface, while a second pointer to the same object
 * reads the timers' switches and their count. The expected identifiers hold the timer's number
 * times 65536 plus the handler's number within that timer, so the first handler of the first timer
 * is 65537.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "common/rt_TimerManager.h"
#include "tests/support/FakeClock.h"
#include "tests/support/HostOwned.h"

namespace {

// A handler that records the identifiers it is called with.
class TRecordingHandler : public ITimerHandler {
 public:
  std::vector<int32_t> Calls;
  std::function<void(int32_t)> OnCall;

  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID, ITimerHandler::IID});
  }
  // The handlers are locals of the tests, so the count is a constant and Release never frees one.
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT HandleTimerEvent(int32_t handlerId) override {
    Calls.push_back(handlerId);
    // Runs after the call is recorded, so a callback that changes the manager does not hide the
    // call itself.
    if (OnCall) OnCall(handlerId);
    return E_FAIL;  // the service ignores the status
  }
};

class TimerManager : public ::testing::Test {
 protected:
  int32_t Add(ITimerHandler* handler, int32_t interval, bool enabled) {
    int32_t id = 0;
    EXPECT_EQ(FManager->AddHandler(handler, interval, enabled, id), S_OK);
    return id;
  }
  // The found timer is used unchecked, so pass only an identifier whose timer exists.
  bool TimerRuns(int32_t handlerId) const { return FService->FindTimerObject(handlerId)->GetEnabled(); }

  // Declared before the manager, so the clock exists when the manager is created and outlives it.
  gui::test::TFakeClock FClock;
  ComPtr<ITimerManager> FManager = CreateTimerManager();
  // Borrowed from FManager, which must therefore be declared first. The cast requires that the
  // created object is a TTimerManager.
  TTimerManager* FService = static_cast<TTimerManager*>(FManager.Get());
};

TEST_F(TimerManager, HandlersOfOneIntervalShareATimer) {
  TRecordingHandler a, b, c;
  EXPECT_EQ(Add(&a, 100, true), 65537);
  EXPECT_EQ(Add(&b, 100, true), 65538);
  // Another interval needs a second timer: 2 * 65536 + 1 = 131073.
  const int32_t slow = Add(&c, 250, false);
  EXPECT_EQ(slow, 131073);
  EXPECT_EQ(FService->TimerObjectCount(), 2);
  EXPECT_TRUE(TimerRuns(65537));
  EXPECT_FALSE(TimerRuns(slow));

  FClock.Advance(300);
  EXPECT_EQ(a.Calls, (std::vector<int32_t>{65537, 65537, 65537}));
  EXPECT_EQ(b.Calls.size(), 3u);
  EXPECT_TRUE(c.Calls.empty());  // the 250 ms timer stayed stopped
}

TEST_F(TimerManager, GlobalSwitchStartsATimerWhoseTicksCallNobody) {
  TRecordingHandler fast, slow;
  Add(&fast, 100, true);
  const int32_t slowId = Add(&slow, 250, false);
  // Switches on every timer, even one without an enabled handler; the handlers' own switches still
  // decide who is called.
  EXPECT_EQ(FManager->SetGlobalEnabled(true), S_OK);
  EXPECT_TRUE(TimerRuns(slowId));
  FClock.Advance(500);
  EXPECT_TRUE(slow.Calls.empty());
  EXPECT_EQ(fast.Calls.size(), 5u);

  EXPECT_EQ(FManager->SetGlobalEnabled(false), S_OK);
  FClock.Advance(500);
  EXPECT_EQ(fast.Calls.size(), 5u);
  // The next change to a timer's handlers recomputes its switch.
  EXPECT_EQ(FManager->SetHandlerEnabled(slowId, false), S_OK);
  EXPECT_FALSE(TimerRuns(slowId));
  // This handler was enabled all along, yet setting it again recomputes the switch and restarts
  // the timer, although the global switch was last set to false.
  EXPECT_EQ(FManager->SetHandlerEnabled(65537, true), S_OK);
  EXPECT_TRUE(TimerRuns(65537));
}

TEST_F(TimerManager, RemovingTheOnlyEnabledHandlerStopsItsTimer) {
  TRecordingHandler on, off;
  const int32_t onId = Add(&on, 100, true);
  const int32_t offId = Add(&off, 100, false);
  EXPECT_EQ(FManager->RemoveHandler(onId), S_OK);
  // Asked through the remaining handler, which shares the timer with the removed one.
  EXPECT_FALSE(TimerRuns(offId));
  bool enabled = true;
  EXPECT_EQ(FManager->GetHandlerEnabled(onId, enabled), S_OK);
  EXPECT_FALSE(enabled);
  EXPECT_EQ(FService->TimerObjectCount(), 1);  // the timer object stays
  // Identifiers are never reused.
  EXPECT_EQ(Add(&on, 100, true), 65539);
}

TEST_F(TimerManager, IdentifiersNamingNothingAreIgnored) {
  TRecordingHandler handler;
  const int32_t id = Add(&handler, 100, true);
  // In turn: zero, handler 1 of a timer 3 that does not exist, handler 9 that timer 1 does not
  // have, and all bits set.
  for (int32_t unknown : {0, 0x00030001, 0x00010009, -1}) {
    bool enabled = true;
    EXPECT_EQ(FManager->RemoveHandler(unknown), S_OK) << unknown;
    EXPECT_EQ(FManager->SetHandlerEnabled(unknown, false), S_OK) << unknown;
    EXPECT_EQ(FManager->GetHandlerEnabled(unknown, enabled), S_OK) << unknown;
    EXPECT_FALSE(enabled) << unknown;
  }
  bool enabled = false;
  EXPECT_EQ(FManager->GetHandlerEnabled(id, enabled), S_OK);
  EXPECT_TRUE(enabled);
}

TEST_F(TimerManager, AHandlerRemovedDuringATickIsNotCalled) {
  TRecordingHandler first, second;
  const int32_t firstId = Add(&first, 100, true);
  const int32_t secondId = Add(&second, 100, true);
  // Both handlers are due in the same tick, so the service must notice the removal between the two
  // calls.
  first.OnCall = [&](int32_t) { FManager->RemoveHandler(secondId); };
  FClock.Advance(100);
  EXPECT_EQ(first.Calls, (std::vector<int32_t>{firstId}));
  EXPECT_TRUE(second.Calls.empty());
}

TEST_F(TimerManager, WithoutGroupingEveryHandlerGetsItsOwnTimer) {
  ComPtr<ITimerManager> manager(NewInstance<TTimerManager>(false));
  TRecordingHandler a, b;
  int32_t first = 0, second = 0;
  manager->AddHandler(&a, 100, true, first);
  manager->AddHandler(&b, 100, true, second);
  EXPECT_EQ(first, 65537);
  EXPECT_EQ(second, 131073);
}

TEST_F(TimerManager, BadRequestsAndExhaustedIdentifiersFail) {
  // A value other than zero shows that the failing call itself clears the identifier.
  int32_t id = 7;
  EXPECT_TRUE(Failed(FManager->AddHandler(nullptr, 100, true, id)));
  EXPECT_EQ(id, 0);
  TRecordingHandler handler;
  EXPECT_TRUE(Failed(FManager->AddHandler(&handler, 0, true, id)));
  // A timer gives out 65,535 handler identifiers and then refuses instead of repeating one.
  for (int i = 0; i < 65535; ++i) ASSERT_EQ(FManager->AddHandler(&handler, 100, true, id), S_OK);
  // This is 131071, the last number of timer 1; one more would give 131072 and run into the part
  // that holds the timer's number.
  EXPECT_EQ(id, 65536 + 65535);
  const HRESULT status = FManager->AddHandler(&handler, 100, true, id);
  EXPECT_TRUE(Failed(status));
  EXPECT_THROW(OleCheck(status), EOleError);
}

}  // namespace
