// The class library's thread class: an object whose Execute runs on a thread of its own.
//
// A thread object is made with NewThread<T>(...), never with a plain `new`, so that its thread
// starts only after the most derived constructor has finished (the subclass's fields are ready when
// Execute begins). The system thread exists from construction on, waiting at a start gate: a
// thread created suspended waits there until Start, one created running passes the gate as soon as
// NewThread has finished constructing it. ThreadID is the kernel's thread identifier, known from
// construction on.
//
// Ending: Terminate only sets the Terminated mark, which Execute polls; WaitFor waits until Execute
// has returned. A FreeOnTerminate thread deletes its own object when Execute returns; nobody may
// wait for it or delete it. Deleting any other thread object terminates and waits for it first (a
// thread that never started is released from its gate without running Execute); a subclass whose
// Execute reads its own fields calls TerminateAndWait at the start of its destructor, as those
// fields are gone by the time the base destructor runs.
//
// Synchronize hands a call to the main thread and waits until it has run there, through the
// routine the program installs over its main-thread call queue (SetSynchronizeRoutine).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <typeinfo>

// Lower than normal lowers the thread's nice value; higher than normal needs the privilege to raise it.
enum class TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

// Runs the call on the main thread and returns once it has run; exceptions of the call come back.
using TSynchronizeRoutine = std::function<void(const std::function<void()>& call)>;

class TThread {
 public:
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;
  // Terminates and waits for a running thread; releases one that never started. Not on the
  // thread's own Execute (FreeOnTerminate threads delete themselves there).
  virtual ~TThread();

  // Lets a suspended thread run; EThread "Thread already started" when it runs or ran.
  void Start();
  // Sets the Terminated mark (any thread).
  void Terminate() { FTerminated.store(true, std::memory_order_release); }
  bool Terminated() const { return FTerminated.load(std::memory_order_acquire); }
  // Waits until Execute has returned and answers ReturnValue. EThread for a FreeOnTerminate thread,
  // for a call on the thread itself and for a thread never started.
  int32_t WaitFor();
  // Whether Execute has returned.
  bool Finished() const { return FFinished.load(std::memory_order_acquire); }

  bool FreeOnTerminate() const { return FFreeOnTerminate.load(); }
  void SetFreeOnTerminate(bool value) { FFreeOnTerminate.store(value); }
  // The kernel's identifier of the thread (as in /proc/self/task).
  uint32_t ThreadID() const { return FThreadID; }
  TThreadPriority Priority() const { return FPriority; }
  // Sets the thread's nice value; EThread naming the priority when the system refuses.
  void SetPriority(TThreadPriority priority);
  // What Execute left in FReturnValue.
  int32_t ReturnValue() const { return FReturnValue; }
  // An exception that escaped Execute (the thread ends quietly), else nil.
  std::exception_ptr FatalException() const { return FFatalException; }

  // Runs the call on the main thread: at once on the main thread, else through the installed
  // routine. EThread when none is installed and the caller is another thread.
  static void Synchronize(const std::function<void()>& call);
  // The program installs its routine once at start; empty uninstalls it.
  static void SetSynchronizeRoutine(TSynchronizeRoutine routine);
  // The wake-up hook: Synchronize calls it from another thread before handing the call over, so
  // that the main thread's message loop wakes up; nil (the default) does nothing. Any thread.
  using TWakeMainThreadHook = void (*)();
  static void SetWakeMainThreadHook(TWakeMainThreadHook hook);
  static void WakeMainThread();

  template <class T, class... Args>
  friend T* NewThread(Args&&... args);

 protected:
  explicit TThread(bool createSuspended);
  // Run by NewThread once the most derived constructor has finished: lets a running thread start.
  virtual void AfterConstruction();
  // The thread's work; returns when Terminated is set.
  virtual void Execute() = 0;
  // Terminate, then wait until Execute has returned (nothing for a thread that never started or has
  // ended); for subclass destructors.
  void TerminateAndWait();
  // Only NewThread (and the class's own members) may allocate a thread.
  static void* operator new(std::size_t size) { return ::operator new(size); }

  std::atomic<int32_t> FReturnValue{0};

 public:
  static void operator delete(void* p) { ::operator delete(p); }

 private:
  void Body();
  void OpenGate(bool run);

  std::thread FThread;
  uint32_t FThreadID = 0;
  std::mutex FGateLock;
  std::condition_variable FGateSignal;
  bool FGateOpen = false;  // under FGateLock
  bool FRun = false;       // the gate opened to run Execute (false: released unrun)
  bool FStarted = false;
  const bool FCreateSuspended;
  std::atomic<bool> FTerminated{false};
  std::atomic<bool> FFinished{false};
  std::atomic<bool> FFreeOnTerminate{false};
  TThreadPriority FPriority = TThreadPriority::tpNormal;
  std::exception_ptr FFatalException;
};

template <class T, class... Args>
T* NewThread(Args&&... args) {
  static_assert(std::is_base_of_v<TThread, T>, "NewThread creates thread objects");
  T* thread = new T(std::forward<Args>(args)...);
  try {
    static_cast<TThread*>(thread)->AfterConstruction();
  } catch (...) {
    delete thread;
    throw;
  }
  return thread;
}

// The class name of a polymorphic object as written in the source (namespaces dropped).
std::string ClassNameOfObject(const std::type_info& type);
// The type's full name as written in the source, namespaces and template arguments included; the
// compiler's mangled name when it cannot be demangled.
std::string DemangledTypeName(const std::type_info& type);
