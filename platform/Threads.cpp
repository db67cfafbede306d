#include "platform/Threads.h"

#include "platform/CrashCapture.h"

#include <cxxabi.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/RT_Exceptions.h"
#include "platform/SystemInfo.h"

namespace {

std::mutex gRoutineLock;
TSynchronizeRoutine& Routine() {
  static TSynchronizeRoutine routine;
  return routine;
}

int NiceValueOf(TThreadPriority priority) {
  switch (priority) {
    case TThreadPriority::tpIdle: return 19;
    case TThreadPriority::tpLowest: return 10;
    case TThreadPriority::tpLower: return 5;
    case TThreadPriority::tpNormal: return 0;
    case TThreadPriority::tpHigher: return -5;
    case TThreadPriority::tpHighest: return -10;
    case TThreadPriority::tpTimeCritical: return -20;
  }
  return 0;
}

const char* PriorityName(TThreadPriority priority) {
  static const char* const names[] = {"tpIdle", "tpLowest", "tpLower", "tpNormal",
                                      "tpHigher", "tpHighest", "tpTimeCritical"};
  return names[static_cast<int>(priority)];
}

}  // namespace

TThread::TThread(bool createSuspended) : FCreateSuspended(createSuspended) {
  std::atomic<uint32_t> id{0};
  std::mutex idLock;
  std::condition_variable idKnown;
  FThread = std::thread([this, &id, &idLock, &idKnown] {
    {
      // Notified under the lock: once it is released the constructor may return and these go.
      std::lock_guard lock(idLock);
      id.store(static_cast<uint32_t>(::gettid()));
      idKnown.notify_one();
    }
    // A crash on this thread is still reported (an alternate stack for the handlers).
    PrepareThreadForCrashCapture();
    Body();
  });
  std::unique_lock lock(idLock);
  idKnown.wait(lock, [&] { return id.load() != 0; });
  FThreadID = id.load();
}

TThread::~TThread() {
  if (!FThread.joinable()) return;  // a FreeOnTerminate thread deleting itself (detached)
  if (!FStarted) {
    OpenGate(false);
  } else {
    Terminate();
  }
  if (FThread.get_id() == std::this_thread::get_id()) {
    FThread.detach();
    return;
  }
  FThread.join();
}

void TThread::AfterConstruction() {
  if (!FCreateSuspended) Start();
}

void TThread::Start() {
  if (FStarted) throw EThread("Thread already started");
  FStarted = true;
  OpenGate(true);
}

void TThread::OpenGate(bool run) {
  {
    std::lock_guard lock(FGateLock);
    FGateOpen = true;
    FRun = run;
  }
  FGateSignal.notify_one();
}

void TThread::Body() {
  bool run = false;
  {
    std::unique_lock lock(FGateLock);
    FGateSignal.wait(lock, [this] { return FGateOpen; });
    run = FRun;
  }
  if (!run) return;
  try {
    Execute();
  } catch (...) {
    FFatalException = std::current_exception();
  }
  // The object may be gone once FFinished is seen by a waiter; decide about freeing first.
  const bool freeSelf = FFreeOnTerminate.load();
  if (freeSelf) {
    FThread.detach();
    FFinished.store(true, std::memory_order_release);
    delete this;
    return;
  }
  FFinished.store(true, std::memory_order_release);
}

int32_t TThread::WaitFor() {
  if (FFreeOnTerminate.load()) throw EThread("Cannot wait for a thread that frees itself");
  if (FThread.get_id() == std::this_thread::get_id()) throw EThread("A thread cannot wait for itself");
  if (!FStarted) throw EThread("Cannot wait for a thread that was never started");
  if (FThread.joinable()) FThread.join();
  return FReturnValue.load();
}

void TThread::TerminateAndWait() {
  Terminate();
  if (!FStarted || !FThread.joinable() || FThread.get_id() == std::this_thread::get_id()) return;
  FThread.join();
}

void TThread::SetPriority(TThreadPriority priority) {
  if (::setpriority(PRIO_PROCESS, static_cast<id_t>(FThreadID), NiceValueOf(priority)) != 0)
    throw EThread(std::string("Cannot set thread priority ") + PriorityName(priority) + ": " +
                  std::strerror(errno));
  FPriority = priority;
}

void TThread::Synchronize(const std::function<void()>& call) {
  if (IsMainThread()) {
    call();
    return;
  }
  TSynchronizeRoutine routine;
  {
    std::lock_guard lock(gRoutineLock);
    routine = Routine();
  }
  if (!routine) throw EThread("Synchronize needs the main thread's call queue, which is not installed");
  WakeMainThread();
  routine(call);
}

namespace {
std::atomic<TThread::TWakeMainThreadHook> gWakeHook{nullptr};
}  // namespace

void TThread::SetWakeMainThreadHook(TWakeMainThreadHook hook) { gWakeHook.store(hook, std::memory_order_release); }

void TThread::WakeMainThread() {
  if (TWakeMainThreadHook hook = gWakeHook.load(std::memory_order_acquire)) hook();
}

void TThread::SetSynchronizeRoutine(TSynchronizeRoutine routine) {
  std::lock_guard lock(gRoutineLock);
  Routine() = std::move(routine);
}

std::string DemangledTypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                    std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

std::string ClassNameOfObject(const std::type_info& type) {
  std::string name = DemangledTypeName(type);
  // Drop namespaces and template arguments' outer qualification: the last component before any "<".
  const std::size_t angle = name.find('<');
  const std::size_t colons = name.rfind("::", angle);
  if (colons != std::string::npos) name.erase(0, colons + 2);
  return name;
}
