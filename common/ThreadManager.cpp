/*
 * Keeps a process-wide list of running work threads and lets shutdown wait until the last one has
 * left. A work thread enters the list when its construction ends, and an executor then runs it on
 * a thread of its own and takes it off the list afterwards. Shutdown closes the list to newcomers,
 * asks the listed threads to terminate and sleeps on an event that the last one to leave sets. One
 * lock guards the shared state. Shutdown has to run before finalisation, which otherwise reports
 * an error.
 */
#include "common/ThreadManager.h"

#include <algorithm>
#include <iostream>
#include <mutex>
#include <typeinfo>
#include <vector>

#include "base/RT_Exceptions.h"
#include "platform/ProcessControl.h"
#include "platform/Threads.h"
#include "common/RT_ExceptionHooks.h"
#include "platform/WaitEvents.h"

namespace {

struct TManagerState {
  std::mutex Lock;
  std::vector<ComPtr<IWorkThread>> Threads;
  bool ShutDown = false;
  bool ShutdownRan = false;
  bool EverMadeEvent = false;
  // Not zero only while Shutdown is waiting; EverMadeEvent remembers that there was one.
  HANDLE Event = 0;
};

// Made once and never destroyed: executor threads may still unregister while the process ends.
TManagerState& State() {
  static TManagerState* state = new TManagerState;
  return *state;
}

// Runs one work thread on a thread of its own and frees itself when the work has left.
class TWorkThreadExecutor : public TThread {
 public:
  explicit TWorkThreadExecutor(IWorkThread* workThread) : TThread(false), FWorkThread(workThread) {
    SetFreeOnTerminate(true);
    FWorkThread->SetThreadId(ThreadID());
  }

 protected:
  void Execute() override {
    try {
      std::string name;
      FWorkThread->GetName(name);
      NameThreadById(ThreadID(), name);
      FWorkThread->Run();
    } catch (...) {
    }
    try {
      FWorkThread->SetThreadId(0);
    } catch (...) {
    }
    // Reached even when the work or the id reset throws, because each has its own catch; a thread
    // left on the list would keep Shutdown waiting forever.
    TThreadManager::UnregisterThread(FWorkThread.Get());
  }

 private:
  ComPtr<IWorkThread> FWorkThread;
};

// Reports a missing Shutdown when the runtime is finalised (never on the program's normal exit,
// which ends the process without finalisation).
struct TFinalizationCheck {
  // The exception is caught here because one that leaves a destructor ends the process through
  // std::terminate.
  ~TFinalizationCheck() {
    try {
      TThreadManager::Finalize();
    } catch (const std::exception& error) {
      std::cerr << error.what() << std::endl;
    }
  }
} gFinalizationCheck;

}  // namespace

void TWorkThread::AfterConstruction() {
  // Registering comes before starting: a quick thread could otherwise unregister before it was
  // listed and then stay on the list for good. After Shutdown has begun the work is cancelled
  // without running.
  if (!TThreadManager::RegisterThread(this)) {
    FStatus = tsCancelled;
  } else {
    try {
      NewThread<TWorkThreadExecutor>(this);
    } catch (...) {
      // No executor exists to do this, and Shutdown would wait for work that never started.
      TThreadManager::UnregisterThread(this);
      FStatus = tsFaulted;
    }
  }
  // The reference construction held: the list and the executor keep the work thread from now on.
  Release();
}

void TWorkThread::Run() {
  FStatus = tsRunning;
  try {
    Execute();
    FStatus = tsRanToCompletion;
  } catch (...) {
    // The hooks bracket the status change, and the exception goes no further, so the executor sees
    // a normal return.
    NotifyExceptionCaught();
    FStatus = tsFaulted;
    NotifyExceptionFinished();
  }
}

void TWorkThread::Terminate() {
  // Set before the wake-up, so that a woken thread finds the flag already raised.
  FTerminated = true;
  WakeUp();
}

void TWorkThread::GetName(std::string& name) { name = ClassNameOfObject(typeid(*this)); }

bool TThreadManager::RegisterThread(IWorkThread* workThread) {
  TManagerState& state = State();
  std::lock_guard lock(state.Lock);
  if (state.ShutDown) return false;
  state.Threads.emplace_back(workThread);
  return true;
}

void TThreadManager::UnregisterThread(IWorkThread* workThread) {
  TManagerState& state = State();
  // Dropping the reference may destroy the work thread; doing so outside the lock keeps its
  // destructor free to call the manager, as std::mutex is not recursive.
  ComPtr<IWorkThread> leaving;  // released after the lock
  bool wake = false;
  HANDLE event = 0;
  {
    std::lock_guard lock(state.Lock);
    auto found = std::find_if(state.Threads.begin(), state.Threads.end(),
                              [&](const ComPtr<IWorkThread>& t) { return t.Get() == workThread; });
    if (found != state.Threads.end()) {
      leaving = std::move(*found);
      state.Threads.erase(found);
    }
    wake = state.ShutDown && state.Threads.empty();
    event = state.Event;
  }
  if (!wake) return;
  if (!event) throw Exception("Event is not created");
  SetEvent(event);
}

void TThreadManager::Shutdown() {
  TManagerState& state = State();
  std::unique_lock lock(state.Lock);
  state.ShutDown = true;
  state.ShutdownRan = true;
  if (state.Threads.empty()) return;
  // Runs under the lock, so a Terminate or WakeUp override must not call back into the manager.
  for (const ComPtr<IWorkThread>& thread : state.Threads) thread->Terminate();
  const HANDLE event = CreateEvent(false, false);
  if (!event) throw Exception("Cannot create the event that Shutdown waits on");
  // Stored before the lock is released, so the last thread to leave finds the event. If it signals
  // before the wait begins, the event stays set and the wait returns at once.
  state.Event = event;
  state.EverMadeEvent = true;
  // Leaving threads need this lock to unregister, so waiting with it held would never end.
  lock.unlock();
  WaitForSingleObject(event, INFINITE);
  lock.lock();
  state.Event = 0;
  lock.unlock();
  CloseHandle(event);
}

void TThreadManager::Finalize() {
  TManagerState& state = State();
  std::lock_guard lock(state.Lock);
  if (!state.ShutdownRan) throw Exception("TThreadManager.Shutdown did not execute");
}

int TThreadManager::ThreadCount() {
  TManagerState& state = State();
  std::lock_guard lock(state.Lock);
  return static_cast<int>(state.Threads.size());
}

bool TThreadManager::IsShutDown() {
  TManagerState& state = State();
  std::lock_guard lock(state.Lock);
  return state.ShutDown;
}

bool TThreadManager::EventCreated() {
  TManagerState& state = State();
  std::lock_guard lock(state.Lock);
  return state.EverMadeEvent;
}

void thread_manager_testing::Reset() {
  TManagerState& state = State();
  std::lock_guard lock(state.Lock);
  if (!state.Threads.empty()) throw Exception("Work threads are still registered");
  state.ShutDown = state.ShutdownRan = state.EverMadeEvent = false;
}
