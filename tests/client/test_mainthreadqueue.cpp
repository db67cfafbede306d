// The main-thread call queue and the asynchronous-notification list.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "client/AsyncNotifications.h"
#include "gui/MainThreadQueue.h"
#include "base/RT_Exceptions.h"
#include "platform/SystemInfo.h"
#include "platform/Threads.h"
#include "platform/WaitEvents.h"
#include "platform/gui/ExtCtrls.h"
#include "tests/support/FakeClock.h"
#include "tests/support/HostOwned.h"

namespace {

// A call waiting for the main thread, as worker code builds it.
class TTestCall : public IThreadSynchronize {
 public:
  explicit TTestCall(uint32_t sourceThread) : Source(sourceThread) {}
  ~TTestCall() { CloseHandle(Signal); }

  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID, IThreadSynchronize::IID});
  }
  // The count is a constant, so releasing never deletes the call. The test owns it and must keep
  // it alive until it has left the queue.
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT RunSynchronized() override {
    // Thread and Ran are recorded before the throw, so a call that fails still shows that it ran,
    // and where.
    RanOn = GetCurrentThreadId();
    Ran = true;
    if (Throws) throw std::runtime_error("call failed");
    return Status;
  }
  HRESULT AfterRunSynchronized() override {
    After = true;
    return S_OK;
  }
  HRESULT GetSourceThreadID(uint32_t& threadId) override {
    threadId = Source;
    return S_OK;
  }
  HRESULT GetSignalHandle(HANDLE& handle) override {
    handle = Signal;
    return S_OK;
  }

  uint32_t Source;
  HANDLE Signal = CreateEvent(false, false);
  HRESULT Status = S_OK;
  // Plain, not atomic: the tests set it on the main thread, which is also the thread that reads it
  // when it runs the queued call.
  bool Throws = false;
  std::atomic<bool> Ran{false};
  std::atomic<bool> After{false};
  std::atomic<uint32_t> RanOn{0};
};

// Queues the call from a new worker thread (the call names that thread as its source); the
// thread ends when the call has run or has been removed.
class TWorker {
 public:
  // Fills the caller's pointer from inside the thread, because only there does GetCurrentThreadId
  // give the worker's own id. The test owns the call and can inspect it after the join. Declare
  // the pointer before the worker, so that the worker is destroyed, and joined, first.
  explicit TWorker(std::unique_ptr<TTestCall>& call)
      : FThread([&call, this] {
          call = std::make_unique<TTestCall>(GetCurrentThreadId());
          Created = true;
          // Blocks until the main thread has run or removed the call, so Returned stays false for
          // as long as the call is queued.
          SynchronizeWithMainThread(call.get());
          Returned = true;
        }) {}
  // Destroying a std::thread that is still joinable ends the process, hence the join. It waits for
  // as long as the call is queued, so a test must run or remove the call before leaving its scope.
  ~TWorker() { Join(); }
  void Join() {
    if (FThread.joinable()) FThread.join();
  }
  // Until the call is queued.
  static void WaitUntilQueued() {
    while (!HasPendingSynchronizations()) std::this_thread::yield();
  }
  std::atomic<bool> Created{false};
  std::atomic<bool> Returned{false};

 private:
  // Declared last: members are initialised in declaration order, so Created and Returned exist
  // before the thread can write to them.
  std::thread FThread;
};

}  // namespace

TEST(MainThreadQueue, MainThreadCallRunsAtOnceWithoutTheQueue) {
  TTestCall call(GetMainThreadId());
  SynchronizeWithMainThread(&call);
  EXPECT_TRUE(call.Ran);
  EXPECT_FALSE(HasPendingSynchronizations());
  EXPECT_FALSE(RunPendingSynchronizations());
  // Handed over on the main thread, an item naming another source runs at once too (waiting here
  // for the main thread would never end).
  TTestCall foreign(GetMainThreadId() + 1);
  SynchronizeWithMainThread(&foreign);
  EXPECT_TRUE(foreign.Ran);
  EXPECT_FALSE(HasPendingSynchronizations());

  // A failing status, not only an exception, reaches the caller as an exception when the call runs
  // directly.
  TTestCall failing(GetMainThreadId());
  failing.Status = E_FAIL;
  EXPECT_ANY_THROW(SynchronizeWithMainThread(&failing));
  // A null item is accepted without raising; an exception here would fail the test.
  SynchronizeWithMainThread(nullptr);
}

TEST(MainThreadQueue, WorkerCallWakesTheLoopAndRunsOnTheMainThreadIdlePass) {
  std::unique_ptr<TTestCall> call;
  TWorker worker(call);
  TWorker::WaitUntilQueued();
  EXPECT_FALSE(worker.Returned);
  gui::Application->ResetTerminated();
  // Terminates only after a pass that really ran something, so Run returns once the worker's call
  // has been executed. If queuing did not lead to an idle pass, the test would hang here.
  gui::Application->OnIdle = [&](::TObject*, bool&) {
    if (RunPendingSynchronizations()) gui::Application->Terminate();
  };
  gui::Application->Run();
  // The application object outlives this test, so the handler and the terminated state are cleared
  // for the tests that follow.
  gui::Application->OnIdle = nullptr;
  gui::test::PumpPending();
  gui::Application->ResetTerminated();
  worker.Join();
  EXPECT_TRUE(worker.Returned);
  EXPECT_TRUE(call->Ran);
  EXPECT_TRUE(call->After);
  EXPECT_EQ(call->RanOn, GetMainThreadId());
  EXPECT_FALSE(HasPendingSynchronizations());
}

TEST(MainThreadQueue, ExceptionInAQueuedCallIsSwallowedAndItsWorkerReleased) {
  std::unique_ptr<TTestCall> call;
  TWorker worker(call);
  TWorker::WaitUntilQueued();
  // The worker assigns the pointer before it queues the call, so the pointer can be used after the
  // wait. Setting the flag now is early enough, since the call runs only in the drain on the next
  // line.
  call->Throws = true;
  EXPECT_TRUE(RunPendingSynchronizations());
  worker.Join();
  EXPECT_TRUE(worker.Returned);
  // The follow-up step is made even though the call itself threw.
  EXPECT_TRUE(call->After);
}

TEST(MainThreadQueue, ThreadSynchronizeGoesThroughTheQueueAndGetsItsErrorBack) {
  class TSynchronizingThread : public TThread {
   public:
    TSynchronizingThread() : TThread(false) {}
    // Waits here, in the derived class, because Execute uses RanOn and Error, which are destroyed
    // as soon as this destructor ends.
    ~TSynchronizingThread() override { TerminateAndWait(); }
    std::atomic<uint32_t> RanOn{0};
    // Needs no lock: the thread writes it, and the test reads it only after WaitFor.
    std::string Error;

   protected:
    void Execute() override {
      try {
        Synchronize([this] {
          RanOn = GetCurrentThreadId();
          throw std::runtime_error("refused");
        });
      } catch (const std::exception& e) {
        Error = e.what();
      }
    }
  };
  InstallThreadSynchronization();
  std::unique_ptr<TSynchronizingThread> thread(NewThread<TSynchronizingThread>());
  // The main thread has to keep draining: the worker waits inside Synchronize until its call has
  // run, so a plain WaitFor here would never return.
  while (!thread->Finished()) {
    RunPendingSynchronizations();
    std::this_thread::yield();
  }
  thread->WaitFor();
  // The routine is shared by every TThread, so it is taken out again before the next test.
  TThread::SetSynchronizeRoutine(nullptr);
  EXPECT_EQ(thread->RanOn.load(), GetMainThreadId());
  // Unlike an exception in a bare queued call, which is swallowed, this one is carried from the
  // main thread back to the thread that called Synchronize.
  EXPECT_EQ(thread->Error, "refused");
}

TEST(MainThreadQueue, RemovedWorkerCallReturnsWithoutHavingRun) {
  std::unique_ptr<TTestCall> call;
  TWorker worker(call);
  TWorker::WaitUntilQueued();
  RemovePendingSynchronization(call.get());
  worker.Join();
  EXPECT_TRUE(worker.Returned);
  EXPECT_FALSE(call->Ran);
  EXPECT_FALSE(HasPendingSynchronizations());
  EXPECT_FALSE(RunPendingSynchronizations());
  // A call that is not queued still has its event set.
  TTestCall absent(GetMainThreadId());
  RemovePendingSynchronization(&absent);
  // A timeout of zero does not wait, so this passes only if the removal has already set the event.
  EXPECT_EQ(WaitForSingleObject(absent.Signal, 0), WAIT_OBJECT_0);
}

TEST(MainThreadQueue, DrainingOffTheMainThreadRaises) {
  std::string message;
  uint32_t thread = 0;
  std::thread([&] {
    thread = GetCurrentThreadId();
    try {
      RunPendingSynchronizations();
    } catch (const EThread& e) {
      message = e.Message();
    }
  }).join();
  char expected[96];
  // The id is printed in upper-case hexadecimal without padding: thread 4660 appears as "$1234".
  // If nothing was raised, the message stays empty and the comparison fails.
  std::snprintf(expected, sizeof expected, "CheckSynchronize called from thread $%X, which is NOT the main thread",
                thread);
  EXPECT_EQ(message, expected);
}

TEST(MainThreadQueue, WorkerCallWithoutSignalEventIsRefused) {
  std::string message;
  TTestCall call(0);
  std::thread([&] {
    // Names the worker as the source, so that the missing event is the only thing wrong with the
    // item.
    call.Source = GetCurrentThreadId();
    CloseHandle(call.Signal);
    try {
      SynchronizeWithMainThread(&call);
    } catch (const EThread& e) {
      message = e.Message();
    }
  }).join();
  EXPECT_EQ(message, "Synchronize item without a signal event");
  EXPECT_FALSE(HasPendingSynchronizations());
}

namespace {

class TTestNotification : public INotification {
 public:
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID, INotification::IID});
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
};

}  // namespace

TEST(AsyncNotifications, TwoThreadsNotificationsAreBroadcastInOneTickInOrder) {
  // Created before the queue, so that the queue's timer starts under the fake clock and time
  // passes only through Advance.
  gui::test::TFakeClock clock;
  std::vector<INotification*> broadcast;
  TAsyncNotificationQueue queue([&](INotification* n) { broadcast.push_back(n); });
  ASSERT_TRUE(queue.Timer()->Enabled());
  TTestNotification first, second;
  // Each thread is joined before the next starts, which fixes the order of queuing and so the
  // expected order of the broadcast.
  std::thread([&] { EXPECT_EQ(queue.Queue(&first), S_OK); }).join();
  std::thread([&] { EXPECT_EQ(queue.Queue(&second), S_OK); }).join();
  EXPECT_TRUE(broadcast.empty());
  clock.Advance(TAsyncNotificationQueue::kIntervalMs);
  EXPECT_EQ(broadcast, (std::vector<INotification*>{&first, &second}));
  EXPECT_EQ(queue.Count(), 0);
}

TEST(AsyncNotifications, FailingBroadcastEndsTheTickAndKeepsTheRest) {
  std::vector<INotification*> broadcast;
  bool fail = true;
  TAsyncNotificationQueue queue([&](INotification* n) {
    // std::exchange returns the old value and stores false, so only the first broadcast, that of
    // a, throws.
    if (std::exchange(fail, false)) throw std::runtime_error("broadcast failed");
    broadcast.push_back(n);
  });
  TTestNotification a, b, c;
  for (INotification* n : {static_cast<INotification*>(&a), static_cast<INotification*>(&b),
                           static_cast<INotification*>(&c)})
    queue.Queue(n);
  EXPECT_THROW(queue.DeliverQueued(), std::runtime_error);
  // The failed notification has already left the queue: of three, b and c remain, and a is not
  // tried again.
  EXPECT_EQ(queue.Count(), 2);
  queue.DeliverQueued();
  EXPECT_EQ(broadcast, (std::vector<INotification*>{&b, &c}));

  EXPECT_EQ(queue.Queue(nullptr), E_POINTER);
  queue.Close();
  // After Close a notification is still answered with S_OK but dropped, so late senders get no
  // error.
  EXPECT_EQ(queue.Queue(&a), S_OK);
  EXPECT_EQ(queue.Count(), 0);
  EXPECT_FALSE(queue.Timer()->Enabled());
}
