/*
 * Binds and starts the .NET runtime for the process, keeps its host and collector in one shared
 * state record, and drives garbage collections from a watch thread. Control runs from that thread
 * through MemoryPressureTimerCallback to CheckMemoryPressure, which turns address-space use into a
 * generation, and on to CollectIfDue, which decides by time whether to act. The exported functions
 * sit on top and turn exceptions into result codes. Host and collector must be stored before the
 * watch thread starts, because its checks read the collector without the lock.
 */
#include "api/DotNetSupport.h"

#include <algorithm>
#include <atomic>
#include <ctime>
#include <fstream>
#include <mutex>

#include "api/DispAdaptersManager.h"
#include "base/RT_Exceptions.h"
#include "common/RT_DotNet.h"
#include "platform/SafeCall.h"
#include "common/RT_NamedThread.h"
#include "platform/SystemInfo.h"
#include "platform/WaitEvents.h"

namespace {

// Indexed by generation, so the heavier the shortage, the sooner a collection may be repeated.
constexpr uint32_t kCollectInterval[] = {30000, 15000, 8000};

struct THostState {
  std::mutex Lock;  // the start
  // Atomic because DotNetHostStarted reads it without taking Lock.
  std::atomic<bool> Started{false};
  ComPtr<ICorRuntimeHost> Host;
  ComPtr<IGCHost> Collector;
  // The memory policy's state; written only by the check.
  int32_t LastGeneration = 0;
  uint32_t LastCollectionTick = 0;
  // The number of callbacks currently inside MemoryPressureTimerCallback, not a running total.
  std::atomic<int32_t> EntryCounter{0};
  TMemoryStatusSource StatusSource;
  TTickSource TickSource;
  TCollector CollectorCall;
};

// Never destroyed: the timer thread may tick while the process ends.
THostState& State() {
  static THostState* state = new THostState;
  return *state;
}

// The address space: the process's limit when set, else the 47-bit user space; used is the
// process's virtual size.
bool ReadAddressSpace(TAddressSpaceStatus& status) {
  uint64_t total = uint64_t{1} << 47;
  if (const uint64_t limit = GetAddressSpaceLimit()) total = limit;
  std::ifstream file("/proc/self/status");
  std::string line;
  while (std::getline(file, line)) {
    if (line.rfind("VmSize:", 0) != 0) continue;
    // The kernel gives the figure in kB and strtoull skips the blanks before it: "VmSize:   2048
    // kB" gives 2048 * 1024 = 2097152 bytes.
    const uint64_t used = std::strtoull(line.c_str() + 7, nullptr, 10) * 1024;
    status.TotalVirtual = total;
    // Clamped at 0, since the unsigned subtraction would wrap to a huge free size if use exceeded
    // the total.
    status.AvailableVirtual = used >= total ? 0 : total - used;
    return total > 0;
  }
  return false;
}

// Milliseconds cut to 32 bits, so the value wraps to 0 after about 49.7 days; CollectIfDue allows
// for that. 5 s and 250000000 ns give 5250.
uint32_t MonotonicTick() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000);
}

void Collect(int32_t generation) {
  THostState& state = State();
  if (state.CollectorCall) {
    state.CollectorCall(generation);
    return;
  }
  if (state.Collector) state.Collector->Collect(generation);
}

// The memory watch: due 1000 ms after the start, then every 1000 ms, until the process ends.
class TMemoryWatchThread : public TNamedThread {
 public:
  TMemoryWatchThread() : TNamedThread(false), FNever(CreateEvent(true, false)) {}

 protected:
  void Execute() override {
    while (!Terminated()) {
      // Nothing in this class signals the event, so the wait serves as a 1000 ms sleep. A
      // termination request is noticed only once the current wait and check are over.
      WaitForSingleObject(FNever, 1000);
      MemoryPressureTimerCallback();
    }
  }

 private:
  HANDLE FNever;
};

// Works in three steps: create the factory object, call its method by name with the client as the
// one argument, and convert the returned object to IServerModule. A missing object or a failed
// call raises at once, so the caller gets either a usable module or an exception.
ComPtr<IServerModule> LoadPlugin(const std::string& assemblyFile, const std::string& typeName,
                                 const std::string& factoryMethod) {
  Variant factory;
  CreateDotNetPluginObject(assemblyFile, typeName, factory);
  ComPtr<IDispatch> factoryObject = factory.AsDispatch();
  if (!factoryObject) throw Exception("The .NET factory object " + typeName + " is no dispatch object");
  ComPtr<IClient> client = GetClient();
  ComPtr<IDispatch> clientDispatch = client ? client.As<IDispatch>() : nullptr;
  if (!clientDispatch) throw Exception("The client offers no dispatch interface");
  Variant result;
  std::string errorText;
  const HRESULT status = DispatchCallByName(factoryObject.Get(), factoryMethod, DISPATCH_METHOD,
                                            {Variant(clientDispatch.Get())}, &result, &errorText);
  if (Failed(status)) throw EOleError(status, "The .NET factory method " + factoryMethod + " failed: " + errorText);
  ComPtr<IDispatch> plugin = result.AsDispatch();
  if (!plugin) throw Exception("The .NET factory method " + factoryMethod + " gave no object");
  ComPtr<IServerModule> module = HardInterface<IServerModule>(plugin.Get());
  if (!module) throw Exception("The .NET plug-in object is no server module");
  return module;
}

}  // namespace

void StartDotNetHost(const std::string& version) {
  THostState& state = State();
  // Held through the whole start, so a second caller waits here and then finds Started set instead
  // of binding a second host.
  std::lock_guard lock(state.Lock);
  if (state.Started) return;
  UseInstalledDotNetBridge();
  LoadDotNetRuntime();
  ComPtr<ICorRuntimeHost> host;
  OleCheck(CorBindToRuntimeEx(version, "wks", 4, CLSID_CorRuntimeHost, ICorRuntimeHost::IID, host.PutVoid()));
  if (!host) throw Exception("Unable to bind to CLR");
  ComPtr<IGCHost> collector = host.As<IGCHost>();
  if (!collector) throw Exception("The .NET runtime host has no collector control");
  const HRESULT started = host->Start();
  if (Failed(started)) throw EOleError(started, RuntimeErrorText(started));
  // Stored before the thread is created: the watch thread reads Collector without the lock.
  state.Host = host;
  state.Collector = collector;
  try {
    NewThread<TMemoryWatchThread>();  // runs until the process ends
  } catch (const std::exception&) {
    throw Exception("Cannot create timer to monitor CLR");
  }
  MaskFPUExceptions();
  // Set last, so that a throw in an earlier step leaves it false and the next call runs the steps
  // again.
  state.Started = true;
}

void MemoryPressureTimerCallback() {
  THostState& state = State();
  // Only the caller that raises the counter from 0 to 1 runs the check. An overlapping caller sees
  // 2 or more, skips the check and just takes its own count back.
  if (state.EntryCounter.fetch_add(1) + 1 == 1) {
    // An escaping exception would end the watch loop and skip the decrement below, which would
    // block later checks for good.
    try {
      CheckMemoryPressure();
    } catch (...) {
    }
  }
  state.EntryCounter.fetch_sub(1);
}

void CheckMemoryPressure() {
  THostState& state = State();
  TAddressSpaceStatus status;
  // A zero total is refused as well, because it is the divisor below.
  if (!(state.StatusSource ? state.StatusSource(status) : ReadAddressSpace(status)) || status.TotalVirtual == 0) return;
  // The min keeps the subtraction from wrapping when a source reports more free than total. With
  // total 1000 and available 400 the load is 0.6, which asks for generation 1.
  const double load = static_cast<double>(status.TotalVirtual - std::min(status.AvailableVirtual, status.TotalVirtual)) /
                      static_cast<double>(status.TotalVirtual);
  int32_t generation = -1;
  // Tested from the highest threshold down, with strict comparisons: a load of exactly 0.65 falls
  // to generation 1.
  if (load > 0.65)
    generation = 2;
  else if (load > 0.52)
    generation = 1;
  else if (load > 0.15)
    generation = 0;
  if (generation >= 0) CollectIfDue(generation);
}

void CollectIfDue(int32_t generation) {
  THostState& state = State();
  const uint32_t now = state.TickSource ? state.TickSource() : MonotonicTick();
  // A higher generation than the last skips the wait. After a generation 2 collection, a request
  // for 1 waits 15000 ms; once it has run, LastGeneration is 1 again and the next request for 2 is
  // served at once.
  if (generation <= state.LastGeneration) {
    // Subtracting in 32 bits and reading the result as signed keeps the distance right across a
    // tick wrap: last 0xFFFFFF00 and now 0x00000100 give -512, hence 512 ms elapsed. The negation
    // is done in 64 bits because -2^31 has no positive 32-bit counterpart.
    const int32_t difference = static_cast<int32_t>(state.LastCollectionTick - now);
    const uint32_t elapsed = difference < 0 ? static_cast<uint32_t>(-static_cast<int64_t>(difference))
                                            : static_cast<uint32_t>(difference);
    if (elapsed < kCollectInterval[std::clamp(generation, 0, 2)]) return;
  }
  // Recorded before the call, so a collection that throws still counts and is not retried on the
  // very next tick.
  state.LastGeneration = generation;
  state.LastCollectionTick = now;
  Collect(generation);
}

// Takes no lock, so it must not run while a check may be reading these sources.
void SetMemoryPolicySources(TMemoryStatusSource status, TTickSource tick, TCollector collector) {
  THostState& state = State();
  state.StatusSource = std::move(status);
  state.TickSource = std::move(tick);
  state.CollectorCall = std::move(collector);
}

// From this state generation 0 still has to wait, measured from tick 0: at tick 10000 it is
// refused, at 30000 it runs. Generations 1 and 2 run at once.
void ResetMemoryPolicy() {
  THostState& state = State();
  state.LastGeneration = 0;
  state.LastCollectionTick = 0;
}

bool DotNetHostStarted() { return State().Started; }

extern "C" ZEB_EXPORT HRESULT GetDotNetHost(const char* version, ICorRuntimeHost** host) {
  if (!host) return E_UNEXPECTED;
  *host = nullptr;
  return SafeCall([&] {
    StartDotNetHost(version ? version : "");
    THostState& state = State();
    // Taken only after StartDotNetHost has returned and released it; the mutex is not recursive.
    std::lock_guard lock(state.Lock);
    state.Host.CopyTo(host);
  }, Answer<E_UNEXPECTED>);
}

extern "C" ZEB_EXPORT HRESULT ForceGarbageCollect() {
  try {
    THostState& state = State();
    ComPtr<IGCHost> collector;
    {
      std::lock_guard lock(state.Lock);  // the start writes the reference
      collector = state.Collector;
    }
    // Runs outside the lock on a reference of its own, so a long collection does not hold up
    // callers that need the lock.
    if (collector) collector->Collect(-1);
  } catch (...) {
  }
  return S_OK;
}

extern "C" ZEB_EXPORT HRESULT LoadDotNetPlugin(const char* assemblyFile, const char* typeName,
                                               const char* factoryMethod, IServerModule** module) {
  if (!module) return E_UNEXPECTED;
  *module = nullptr;
  return SafeCall([&] {
    LoadPlugin(assemblyFile ? assemblyFile : "", typeName ? typeName : "", factoryMethod ? factoryMethod : "")
        .CopyTo(module);
  }, Answer<E_UNEXPECTED>);
}
