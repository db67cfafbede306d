// Work threads and the thread manager: long-lived background work that the program stops at exit.
//
// A work thread is a counted object (TWorkThread) whose work runs on a thread of its own (a
// TWorkThreadExecutor). Every work thread registers with the process-wide TThreadManager when it is
// made; the program's exit calls TThreadManager::Shutdown, which refuses new work threads, asks
// every registered one to terminate and waits, without time limit, until all have left. A work
// thread lives exactly as long as the manager's list and its executor hold it: its creator keeps no
// reference (TWorkThread::Create makes one and lets go), and one refused or failed is freed at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

#include "common/RT_AbstractObject.h"

enum TWorkThreadStatus : int32_t {
  tsCreated = 0,
  tsRunning = 1,
  tsCancelled = 2,
  tsRanToCompletion = 3,
  tsFaulted = 4,
};

// What the manager and the executor call on a work thread. It has no interface identifier and is
// never asked for through QueryInterface.
struct IWorkThread : IInterface {
  // Runs the work: status tsRunning, then tsRanToCompletion, or tsFaulted when the work raised
  // (the error is swallowed).
  virtual void Run() = 0;
  // The identifier of the thread that runs the work; 0 once it has ended.
  virtual void SetThreadId(uint32_t threadId) = 0;
  // Sets the terminated mark and calls the wake-up hook.
  virtual void Terminate() = 0;
  // The object's text form: its class name unless a subclass says otherwise.
  virtual void GetName(std::string& name) = 0;

 protected:
  ~IWorkThread() = default;
};

class TWorkThread : public TReferencedObject, public IWorkThread {
  ZEB_CLASS_DESCRIPTOR(TWorkThread, TReferencedObject)

 public:
  // Makes a work thread of class T and lets go of it: it registers, and its executor starts the
  // work at once; refused (after Shutdown) or failing to start, it is freed right away.
  template <class T, class... Args>
  static void Create(Args&&... args) {
    static_assert(std::is_base_of_v<TWorkThread, T>, "work threads derive from TWorkThread");
    NewInstance<T>(std::forward<Args>(args)...);
  }

  HRESULT QueryInterface(const GUID& iid, void** obj) override { return TReferencedObject::QueryInterface(iid, obj); }
  int32_t AddRef() override { return TReferencedObject::AddRef(); }
  int32_t Release() override { return TReferencedObject::Release(); }

  void Run() override;
  void SetThreadId(uint32_t threadId) override { FThreadId.store(threadId); }
  void Terminate() override;
  void GetName(std::string& name) override;

  TWorkThreadStatus Status() const { return FStatus.load(); }
  uint32_t ThreadId() const { return FThreadId.load(); }
  bool Terminated() const { return FTerminated.load(); }

 protected:
  TWorkThread() = default;
  // Registers, starts the executor, then gives up the reference construction holds.
  void AfterConstruction() override;
  // The work; it must return once Terminated() is set.
  virtual void Execute() = 0;
  // Called by Terminate so that the work can leave a wait; it must not register or unregister
  // work threads (the manager's lock is held).
  virtual void WakeUp() = 0;

  std::atomic<TWorkThreadStatus> FStatus{tsCreated};
  std::atomic<bool> FTerminated{false};
  std::atomic<uint32_t> FThreadId{0};
};

// The process-wide manager; class operations only. Any thread may call them.
class TThreadManager {
 public:
  TThreadManager() = delete;
  // Appends the work thread (a counted reference); false once Shutdown has begun.
  static bool RegisterThread(IWorkThread* workThread);
  // Removes its first occurrence; the last one to leave after Shutdown began wakes Shutdown.
  // Raises "Event is not created" when Shutdown has begun and has no event to wake.
  static void UnregisterThread(IWorkThread* workThread);
  // Refuses registrations from now on, terminates every registered work thread in order and waits
  // without time limit until all have unregistered. Returns at once (creating no event) when none
  // is registered. Raises the system's error when the event cannot be made.
  static void Shutdown();
  // The finalisation check: raises "TThreadManager.Shutdown did not execute" when Shutdown never
  // ran. The module's finaliser runs it and writes that text to standard error instead.
  static void Finalize();

  // What tests look at: the registered work threads, whether Shutdown began, whether it ever made
  // its event.
  static int ThreadCount();
  static bool IsShutDown();
  static bool EventCreated();
};

namespace thread_manager_testing {
// Accepting again, as at process start; only while no work thread is registered.
void Reset();
}  // namespace thread_manager_testing
