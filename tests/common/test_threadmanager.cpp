// Work threads and the thread manager: registration, the statuses, and the shut-down that waits.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "base/RT_Exceptions.h"
#include "common/ThreadManager.h"

namespace {

// What a work thread leaves behind for the test (the objects free themselves).
struct TTrace {
  // Guards the counters, the gate and the status list between the work threads and the test. It is
  // not recursive, so a callback given to Note or WaitUntil must not call either of them on the
  // same trace.
  std::mutex Lock;
  std::condition_variable Changed;
  int Started = 0, Woken = 0, Left = 0, Destroyed = 0;
  bool Gate = false;  // lets a held work leave
  std::vector<TWorkThreadStatus> FinalStatus;

  // Makes the change under the lock but notifies after releasing it, so a woken waiter does not
  // block again at once. All waiters are notified because the test, the held work and the opener
  // wait for different conditions.
  void Note(const std::function<void()>& change) {
    {
      std::lock_guard lock(Lock);
      change();
    }
    Changed.notify_all();
  }
  // Returns the last value of the condition, so false means that 20 seconds went by. The condition
  // is tested before sleeping, and a change noted earlier is not missed.
  bool WaitUntil(const std::function<bool()>& done) {
    std::unique_lock lock(Lock);
    return Changed.wait_for(lock, std::chrono::seconds(20), done);
  }
};

class TTracedWork : public TWorkThread {
 public:
  enum class TKind { WaitsForTerminate, Raises, HeldAfterWakeUp };
  TTracedWork(TTrace& trace, TKind kind) : FTrace(trace), FKind(kind) {}
  // Runs before the base part is destroyed, so Status() can still be read here. Count and status
  // change in one Note: whoever sees Destroyed reach n finds n statuses.
  ~TTracedWork() override {
    FTrace.Note([&] {
      ++FTrace.Destroyed;
      FTrace.FinalStatus.push_back(Status());
    });
  }

 protected:
  void Execute() override {
    FTrace.Note([&] { ++FTrace.Started; });
    if (FKind == TKind::Raises) throw Exception("the work failed");
    // Terminated() is not part of the trace; the notification sent by WakeUp makes this wait test
    // it again.
    FTrace.WaitUntil([&] { return Terminated(); });
    if (FKind == TKind::HeldAfterWakeUp) FTrace.WaitUntil([&] { return FTrace.Gate; });
    FTrace.Note([&] { ++FTrace.Left; });
  }
  void WakeUp() override {
    FTrace.Note([&] { ++FTrace.Woken; });
  }

 private:
  TTrace& FTrace;
  TKind FKind;
};

class ThreadManagerTest : public ::testing::Test {
 protected:
  // The tests reach the manager through static calls, so a shut-down in one test would otherwise
  // cancel the work created in the next.
  void SetUp() override { thread_manager_testing::Reset(); }
  TTrace FTrace;
};

TEST_F(ThreadManagerTest, ShutdownWithNothingRegisteredReturnsAtOnceWithoutAnEvent) {
  TThreadManager::Shutdown();
  EXPECT_TRUE(TThreadManager::IsShutDown());
  EXPECT_FALSE(TThreadManager::EventCreated());
  EXPECT_NO_THROW(TThreadManager::Finalize());
}

TEST_F(ThreadManagerTest, WorkThreadCreatedAfterShutdownIsCancelledNeverRunsAndIsFreedAtOnce) {
  TThreadManager::Shutdown();
  TWorkThread::Create<TTracedWork>(FTrace, TTracedWork::TKind::WaitsForTerminate);
  // Read without waiting: the object must be gone by the time Create returns.
  EXPECT_EQ(FTrace.Destroyed, 1);
  EXPECT_EQ(FTrace.Started, 0);
  ASSERT_EQ(FTrace.FinalStatus.size(), 1u);
  EXPECT_EQ(FTrace.FinalStatus[0], tsCancelled);
  EXPECT_EQ(TThreadManager::ThreadCount(), 0);
}

TEST_F(ThreadManagerTest, RaisingWorkEndsFaultedUnregistersAndLetsShutdownFinish) {
  TWorkThread::Create<TTracedWork>(FTrace, TTracedWork::TKind::Raises);
  ASSERT_TRUE(FTrace.WaitUntil([&] { return FTrace.Destroyed == 1; }));
  EXPECT_EQ(FTrace.FinalStatus[0], tsFaulted);
  EXPECT_EQ(TThreadManager::ThreadCount(), 0);
  TThreadManager::Shutdown();
  EXPECT_FALSE(TThreadManager::EventCreated());
}

TEST_F(ThreadManagerTest, ShutdownWakesEveryWorkAndReturnsOnlyAfterTheLastHasLeft) {
  TWorkThread::Create<TTracedWork>(FTrace, TTracedWork::TKind::WaitsForTerminate);
  TWorkThread::Create<TTracedWork>(FTrace, TTracedWork::TKind::WaitsForTerminate);
  TWorkThread::Create<TTracedWork>(FTrace, TTracedWork::TKind::HeldAfterWakeUp);
  ASSERT_TRUE(FTrace.WaitUntil([&] { return FTrace.Started == 3; }));
  EXPECT_EQ(TThreadManager::ThreadCount(), 3);

  // The held work leaves only once the other two have, while Shutdown must still be waiting.
  std::atomic<bool> shutdownReturned{false};
  // Starts as true, so the check below passes only if the opener really stored false. The join
  // makes that write visible here.
  bool returnedBeforeTheLast = true;
  // Shutdown blocks the test's own thread, so another one must open the gate. It samples the flag
  // before opening, because afterwards Shutdown may rightly return.
  std::thread opener([&] {
    FTrace.WaitUntil([&] { return FTrace.Left == 2; });
    returnedBeforeTheLast = shutdownReturned.load();
    FTrace.Note([&] { FTrace.Gate = true; });
  });
  TThreadManager::Shutdown();
  shutdownReturned = true;
  opener.join();
  EXPECT_FALSE(returnedBeforeTheLast);
  EXPECT_EQ(FTrace.Woken, 3);
  EXPECT_EQ(FTrace.Left, 3);
  EXPECT_EQ(TThreadManager::ThreadCount(), 0);
  EXPECT_TRUE(TThreadManager::EventCreated());
  // Shutdown waits for the works to leave, not for the objects to be freed, so their destruction
  // is awaited separately.
  ASSERT_TRUE(FTrace.WaitUntil([&] { return FTrace.Destroyed == 3; }));
  for (TWorkThreadStatus status : FTrace.FinalStatus) EXPECT_EQ(status, tsRanToCompletion);
}

TEST_F(ThreadManagerTest, RunningWorkCarriesItsThreadIdAndItsClassNameAsThreadName) {
  struct TProbe {
    std::mutex Lock;
    uint32_t Id = 0;
    std::string Comm;
  };
  // Static because a local class cannot use the automatic variables of the function around it.
  static TProbe probe;
  class TNameProbingWork : public TWorkThread {
   protected:
    void Execute() override {
      // This Linux path describes the thread that opens it, so it must be read inside Execute.
      std::ifstream in("/proc/thread-self/comm");
      std::string comm;
      std::getline(in, comm);
      std::lock_guard lock(probe.Lock);
      probe.Id = ThreadId();
      probe.Comm = comm;
    }
    void WakeUp() override {}
  };
  TWorkThread::Create<TNameProbingWork>();
  TThreadManager::Shutdown();  // waits for it when it still runs
  std::lock_guard lock(probe.Lock);
  EXPECT_NE(probe.Id, 0u);
  // Linux keeps 15 characters of a thread name; the class name has 16 and loses its final k.
  EXPECT_EQ(probe.Comm, "TNameProbingWor");
}

TEST_F(ThreadManagerTest, FinalizeWithoutShutdownRaises) {
  try {
    TThreadManager::Finalize();
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_STREQ(error.what(), "TThreadManager.Shutdown did not execute");
  }
}

}  // namespace
