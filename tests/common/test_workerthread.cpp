// The thread class, named threads and the worker thread with its task queue.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "base/RT_Exceptions.h"
#include "common/RT_NamedThread.h"
#include "common/RT_WorkerThread.h"
#include "platform/SystemInfo.h"

namespace {

// Reads the name the kernel holds for a thread of this process. The result is empty if the thread
// no longer exists.
std::string ThreadComm(uint32_t id) {
  std::ifstream in("/proc/self/task/" + std::to_string(id) + "/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

// Waits (with a generous limit that a passing run never reaches) until the predicate holds.
class TSignal {
 public:
  // The change runs under the lock, so a waiter sees it whole. It must not call Notify or
  // WaitUntil on the same signal, because the mutex is not recursive.
  void Notify(const std::function<void()>& change) {
    {
      std::lock_guard lock(FLock);
      change();
    }
    FChanged.notify_all();
  }
  // The predicate is tested under the lock before the first wait, so a change made earlier is not
  // missed. The result is false if it still does not hold after 20 seconds.
  bool WaitUntil(const std::function<bool()>& done) {
    std::unique_lock lock(FLock);
    return FChanged.wait_for(lock, std::chrono::seconds(20), done);
  }

 private:
  std::mutex FLock;
  std::condition_variable FChanged;
};

class TRecordingThread : public TNamedThread {
 public:
  TRecordingThread(bool suspended, TSignal& signal, bool& ran) : TNamedThread(suspended), FSignal(signal), FRan(ran) {}
  // Waiting here, in the most derived class, keeps Execute from using members that are already
  // destroyed.
  ~TRecordingThread() override { TerminateAndWait(); }
  uint32_t SeenId = 0;

 protected:
  void Execute() override {
    FSignal.Notify([&] {
      SeenId = static_cast<uint32_t>(::gettid());
      FRan = true;
    });
    // WaitFor hands this value to its caller.
    FReturnValue = 7;
  }

 private:
  TSignal& FSignal;
  bool& FRan;
};

// A name longer than the kernel keeps.
class TPreviewRenderingBackgroundThread : public TNamedThread {
 public:
  using TNamedThread::TNamedThread;

 protected:
  // Runs until Terminate is called, so tests can examine a live thread for as long as they need.
  void Execute() override {
    while (!Terminated()) ::usleep(1000);
  }
};

TEST(ThreadTest, SuspendedThreadRunsOnlyAfterStartAndReportsItsKernelId) {
  TSignal signal;
  bool ran = false;
  std::unique_ptr<TRecordingThread> thread(NewThread<TRecordingThread>(true, signal, ran));
  EXPECT_NE(thread->ThreadID(), 0u);
  EXPECT_FALSE(ran);
  thread->Start();
  EXPECT_THROW(thread->Start(), EThread);
  // Once WaitFor has returned, Execute is over, and ran and SeenId can be read without the
  // signal's lock.
  EXPECT_EQ(thread->WaitFor(), 7);
  EXPECT_TRUE(ran);
  EXPECT_TRUE(thread->Finished());
  EXPECT_EQ(thread->SeenId, thread->ThreadID());
}

TEST(ThreadTest, NeverStartedThreadIsReleasedWithoutRunning) {
  TSignal signal;
  bool ran = false;
  // The destructor's TerminateAndWait has to return although Execute was never entered.
  delete NewThread<TRecordingThread>(true, signal, ran);
  EXPECT_FALSE(ran);
}

TEST(ThreadTest, FreeOnTerminateThreadDeletesItselfAndCannotBeWaitedFor) {
  TSignal signal;
  bool ran = false;
  bool destroyed = false;
  class TSelfFreeing : public TNamedThread {
   public:
    TSelfFreeing(TSignal& signal, bool& destroyed) : TNamedThread(true), FSignal(signal), FDestroyed(destroyed) {}
    // Unlike TRecordingThread, this destructor does not wait: a thread that deletes itself would
    // be waiting for its own end.
    ~TSelfFreeing() override {
      FSignal.Notify([&] { FDestroyed = true; });
    }

   protected:
    void Execute() override {}

   private:
    TSignal& FSignal;
    bool& FDestroyed;
  };
  (void)ran;
  TSelfFreeing* thread = NewThread<TSelfFreeing>(signal, destroyed);
  // The flag has to be set before Start, since the empty Execute may finish at once.
  thread->SetFreeOnTerminate(true);
  // Tried before Start, because afterwards the object may be gone at any moment.
  EXPECT_THROW(thread->WaitFor(), EThread);
  thread->Start();
  EXPECT_TRUE(signal.WaitUntil([&] { return destroyed; }));
}

TEST(ThreadTest, LowerPrioritiesRaiseTheNiceValue) {
  std::unique_ptr<TPreviewRenderingBackgroundThread> thread(NewThread<TPreviewRenderingBackgroundThread>(false));
  // On Linux the nice value belongs to the single thread, and getpriority accepts a thread id
  // here. A higher value means a lower priority, hence the "greater than" below.
  const int before = ::getpriority(PRIO_PROCESS, static_cast<id_t>(thread->ThreadID()));
  thread->SetPriority(TThreadPriority::tpLower);
  EXPECT_EQ(thread->Priority(), TThreadPriority::tpLower);
  EXPECT_GT(::getpriority(PRIO_PROCESS, static_cast<id_t>(thread->ThreadID())), before);
  thread->Terminate();
  thread->WaitFor();
}

TEST(ThreadTest, SynchronizeRunsThroughTheInstalledRoutineAndReturnsItsErrors) {
  class TCaller : public TThread {
   public:
    explicit TCaller(std::function<void()> call) : TThread(false), FCall(std::move(call)) {}
    ~TCaller() override { TerminateAndWait(); }
    std::string Error;

   protected:
    // Whatever Synchronize throws is kept as text in Error, which the test reads after WaitFor.
    void Execute() override {
      try {
        Synchronize(FCall);
      } catch (const std::exception& e) {
        Error = e.what();
      }
    }

   private:
    std::function<void()> FCall;
  };

  // Without a routine another thread cannot reach the main thread.
  TThread::SetSynchronizeRoutine(nullptr);
  std::unique_ptr<TCaller> lonely(NewThread<TCaller>([] {}));
  lonely->WaitFor();
  EXPECT_NE(lonely->Error.find("not installed"), std::string::npos) << lonely->Error;

  // The routine stands in for the main-thread queue: it runs the call on the test's thread.
  std::vector<std::function<void()>> queued;
  TSignal signal;
  // Runs on the calling thread: it queues a wrapper and blocks until the test's thread has
  // executed it. The wrapper refers to error and done on this stack, so it has to run before the
  // routine returns.
  TThread::SetSynchronizeRoutine([&](const std::function<void()>& call) {
    std::exception_ptr error;
    bool done = false;
    signal.Notify([&] { queued.push_back([&] {
      try {
        call();
      } catch (...) {
        // The exception must not escape on the thread that runs the queue; it is carried back and
        // thrown again in the caller.
        error = std::current_exception();
      }
      done = true;
    }); });
    signal.WaitUntil([&] { return done; });
    if (error) std::rethrow_exception(error);
  });
  uint32_t ranOn = 0;
  std::unique_ptr<TCaller> caller(NewThread<TCaller>([&] {
    ranOn = GetCurrentThreadId();
    throw std::runtime_error("refused on the main thread");
  }));
  ASSERT_TRUE(signal.WaitUntil([&] { return !queued.empty(); }));
  // Running the wrapper inside Notify sets done under the lock and wakes the waiting caller. The
  // queued call itself must therefore not use this signal.
  signal.Notify([&] { queued.front()(); });
  caller->WaitFor();
  // The routine captures locals of this test by reference, so it is removed before they go out of
  // scope.
  TThread::SetSynchronizeRoutine(nullptr);
  EXPECT_EQ(ranOn, GetCurrentThreadId());
  EXPECT_EQ(caller->Error, "refused on the main thread");
}

TEST(NamedThreadTest, ThreadCarriesItsClassNameCutTo15BytesAndCanBeRenamed) {
  std::unique_ptr<TPreviewRenderingBackgroundThread> thread(NewThread<TPreviewRenderingBackgroundThread>(false));
  // Linux keeps 15 bytes and a terminator: T, Preview and Render make 14, and the i is the
  // fifteenth.
  EXPECT_EQ(ThreadComm(thread->ThreadID()), "TPreviewRenderi");
  thread->Rename("Render 2");
  EXPECT_EQ(ThreadComm(thread->ThreadID()), "Render 2");
  thread->Terminate();
  thread->WaitFor();
}

TEST(NamedThreadTest, SnapshotsWithoutADebuggerDoNothing) {
  EXPECT_EQ(SnapshotProcessThreads(), nullptr);
  const std::string before = ThreadComm(GetCurrentThreadId());
  NameNewThreads("Other", nullptr);
  EXPECT_EQ(ThreadComm(GetCurrentThreadId()), before);

  // With an earlier list, only threads missing from it are named.
  std::unique_ptr<TPreviewRenderingBackgroundThread> thread(NewThread<TPreviewRenderingBackgroundThread>(false));
  // Only the test's own thread is on the list, so the second thread counts as new and gets the
  // name.
  TThreadIdList earlier{GetCurrentThreadId()};
  NameNewThreads("Shell helper", &earlier);
  EXPECT_EQ(ThreadComm(thread->ThreadID()), "Shell helper");
  EXPECT_EQ(ThreadComm(GetCurrentThreadId()), before);
  thread->Terminate();
  thread->WaitFor();
}

class TScriptedTask : public TWorkerTask {
  ZEB_CLASS_DESCRIPTOR(TScriptedTask, TWorkerTask)

 public:
  TScriptedTask(bool raises, bool answer) : FRaises(raises), FAnswer(answer) {}
  bool Perform() override {
    // Raising wins over the answer: a task made with (true, true) throws and never returns true.
    if (FRaises) throw Exception("the task failed");
    return FAnswer;
  }

 private:
  bool FRaises, FAnswer;
};

TEST(WorkerThreadTest, ReportsEachResultInOrderOnTheWorkerThreadAndEndsOnTerminate) {
  struct TReport {
    IWorkerTask* Task;
    bool Result;
    uint32_t Thread;
  };
  TSignal signal;
  std::vector<TReport> reports;
  // Created suspended, so both tasks are in the queue before the first one is taken and the count
  // of 2 does not depend on timing.
  std::unique_ptr<TWorkerThread> worker(NewThread<TWorkerThread>(true, [&](IWorkerTask* task, bool result) {
    signal.Notify([&] { reports.push_back({task, result, GetCurrentThreadId()}); });
    // Only the first report throws; the arrival of the second proves that the worker went on. The
    // size is read without the lock because this thread alone appends.
    if (reports.size() == 1) throw Exception("a failing handler is swallowed");
  }));
  ComPtr<IWorkerTask> raising = NewInstance<TScriptedTask>(true, true);
  ComPtr<IWorkerTask> succeeding = NewInstance<TScriptedTask>(false, true);
  worker->QueueTask(raising.Get());
  worker->QueueTask(succeeding.Get());
  EXPECT_EQ(worker->CountTasks(), 2);
  worker->Start();
  ASSERT_TRUE(signal.WaitUntil([&] { return reports.size() == 2; }));
  EXPECT_EQ(reports[0].Task, raising.Get());
  EXPECT_FALSE(reports[0].Result);
  EXPECT_EQ(reports[1].Task, succeeding.Get());
  EXPECT_TRUE(reports[1].Result);
  EXPECT_EQ(reports[0].Thread, worker->ThreadID());
  EXPECT_EQ(reports[1].Thread, worker->ThreadID());
  // A task has to leave the queue before its result is reported, otherwise this could still read
  // 1.
  EXPECT_EQ(worker->CountTasks(), 0);
  EXPECT_EQ(ThreadComm(worker->ThreadID()), "TWorkerThread");

  worker->Terminate();
  worker->WaitFor();
  EXPECT_TRUE(worker->Finished());
}

TEST(WorkerThreadTest, QueueAnswersTasksFirstInFirstOutAndTheBaseTaskFails) {
  // The worker is never started, so the test's thread takes the tasks out itself. An empty queue
  // gives null instead of blocking.
  std::unique_ptr<TWorkerThread> worker(NewThread<TWorkerThread>(true, nullptr));
  EXPECT_EQ(worker->DequeueTask().Get(), nullptr);
  ComPtr<IWorkerTask> first = NewInstance<TWorkerTask>();
  ComPtr<IWorkerTask> second = NewInstance<TWorkerTask>();
  worker->QueueTask(first.Get());
  worker->QueueTask(second.Get());
  EXPECT_EQ(worker->DequeueTask().Get(), first.Get());
  EXPECT_EQ(worker->DequeueTask().Get(), second.Get());
  EXPECT_FALSE(first->Perform());
}

}  // namespace
