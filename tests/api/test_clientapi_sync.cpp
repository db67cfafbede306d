// The client API's way to the main thread: the synchronisation exports and the object's twins, and
// the wake-up switch.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "api/Api.h"
#include "api/ClientAPIImpl.h"
#include "api/ClientAPIObject.h"
#include "base/RT_Exceptions.h"
#include "gui/MainThreadQueue.h"
#include "platform/SystemInfo.h"
#include "platform/WaitEvents.h"
#include "tests/support/HostOwned.h"

namespace clientapi_sync_test {

// A call for the main thread that records its run in a shared log.
class TApiSyncItem : public IThreadSynchronize {
 public:
  // The log is borrowed and may be null, in which case nothing is recorded.
  TApiSyncItem(uint32_t source, std::string name, std::vector<std::string>* log)
      : Source(source), Name(std::move(name)), Log(log) {}
  // Closes the event, so an item must outlive whoever waits on it; the tests join their threads
  // before the items go out of scope.
  ~TApiSyncItem() { CloseHandle(Signal); }

  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID, IThreadSynchronize::IID});
  }
  // The queue takes its reference when it appends the item.
  int32_t AddRef() override {
    // Set on the handing-over thread and read by the test's thread, hence atomic. The count itself
    // is constant because the items live on the stack.
    Queued = true;
    return 1;
  }
  int32_t Release() override { return 1; }
  HRESULT RunSynchronized() override {
    // Recorded before the throw, so a failing call still shows that it ran.
    if (Log) Log->push_back(Name);
    if (Throws) throw std::runtime_error("the call failed");
    return S_OK;
  }
  HRESULT AfterRunSynchronized() override {
    if (Log) Log->push_back(Name + " after");
    return S_OK;
  }
  HRESULT GetSourceThreadID(uint32_t& threadId) override {
    // Zero is resolved when the question is asked, to the thread that asks.
    threadId = Source ? Source : GetCurrentThreadId();
    return S_OK;
  }
  HRESULT GetSignalHandle(HANDLE& handle) override {
    handle = Signal;
    return S_OK;
  }

  uint32_t Source;
  std::string Name;
  std::vector<std::string>* Log;
  // A manual-reset event, initially not signalled: it stays signalled after releasing a waiter, so
  // the tests can check it again afterwards.
  HANDLE Signal = CreateEvent(true, false);
  bool Throws = false;
  std::atomic<bool> Queued{false};
};

// Upper-case hexadecimal without padding, as in the exception's message: 255 gives "FF".
std::string HexThreadId(uint32_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", id);
  return text;
}

TEST(ClientAPISync, CheckingOffTheMainThreadFailsAndRunsNothing) {
  ComPtr<IClientAPI_Interface> api(static_cast<IClientAPI_Interface*>(NewInstance<TClientAPI>()));
  std::string message;
  uint32_t worker = 0;
  HRESULT status = S_OK;
  std::thread thread([&] {
    worker = GetCurrentThreadId();
    // Caught inside the thread, because an exception leaving a thread function ends the process.
    // The object's form reports the same refusal as a failed status.
    try {
      ClientAPI_CheckSynchronize();
    } catch (const EThread& e) {
      message = e.Message();
    }
    status = api->CheckSynchronize();
  });
  // The plain variables above are written by the thread and may be read only after this join.
  thread.join();
  EXPECT_EQ(message, "CheckSynchronize called from thread $" + HexThreadId(worker) + ", which is NOT the main thread");
  EXPECT_TRUE(Failed(status));
  EXPECT_FALSE(ClientAPI_CheckSynchronize()) << "nothing was queued";
}

TEST(ClientAPISync, QueuedItemsRunInOrderEvenWhenOneFails) {
  std::vector<std::string> log;
  // Source 0: the thread that hands the item over.
  TApiSyncItem first(0, "first", &log), second(0, "second", &log);
  first.Throws = true;
  // Synchronize blocks until the main thread has run the item, so each call needs its own thread.
  // Waiting for Queued before starting the second thread fixes the order in the queue.
  std::thread a([&] { ClientAPI_Synchronize(&first); });
  while (!first.Queued) std::this_thread::yield();
  std::thread b([&] { ClientAPI_Synchronize(&second); });
  while (!second.Queued) std::this_thread::yield();
  EXPECT_TRUE(ClientAPI_CheckSynchronize());
  a.join();
  b.join();
  // The first call throws, yet its follow-up and the second item still run.
  EXPECT_EQ(log, (std::vector<std::string>{"first", "first after", "second", "second after"}));
  EXPECT_EQ(WaitForSingleObject(first.Signal, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(second.Signal, 0), WAIT_OBJECT_0);
  EXPECT_FALSE(ClientAPI_CheckSynchronize());
}

TEST(ClientAPISync, MainThreadItemsRunAtOnceAndRemovalReleasesAWaiter) {
  std::vector<std::string> log;
  // With the main thread as its source the item runs inside the Synchronize call, with no queue
  // and no CheckSynchronize.
  TApiSyncItem own(GetMainThreadId(), "own", &log);
  ClientAPI_Synchronize(&own);
  EXPECT_EQ(log, (std::vector<std::string>{"own"})) << "no AfterRunSynchronized on the main thread";
  ClientAPI_Synchronize(nullptr);

  TApiSyncItem unqueued(12345, "unqueued", &log);
  // The item was never queued, but its event is signalled all the same, so a waiter is let go
  // without the call being run.
  ClientAPI_RemoveSynchronize(&unqueued);
  EXPECT_EQ(WaitForSingleObject(unqueued.Signal, 0), WAIT_OBJECT_0);
  EXPECT_EQ(log.size(), 1u);
}

TEST(ClientAPISync, WakeupDisablesNest) {
  ASSERT_EQ(client_api::MainThreadWakeupDisableCount(), 0);
  ClientAPI_DisableMainThreadWakeup();
  ClientAPI_DisableMainThreadWakeup();
  ClientAPI_EnableMainThreadWakeup();
  // The switch is a counter: two disables and one enable leave 1, and the wake-up returns only at
  // 0.
  EXPECT_EQ(client_api::MainThreadWakeupDisableCount(), 1) << "still disabled after one enable";
  ClientAPI_EnableMainThreadWakeup();
  EXPECT_EQ(client_api::MainThreadWakeupDisableCount(), 0);
}

}  // namespace clientapi_sync_test
