// The process's .NET runtime host and its memory watch, and the exports that hand them to plug-ins.
//
// The runtime starts at most once per process, on the first GetDotNetHost (directly or through
// CreateDotNetPluginObject), under a lock; a start that fails is tried again on the next call. Once
// started, a timer thread of its own checks the process's address space 1000 ms after the start
// and then every 1000 ms, and asks the collector for a collection when memory grows scarce.
//
// Memory policy: load = used share of the address space (the process's RLIMIT_AS when set, else
// the 47-bit user space; the used part is its virtual size). load > 0.65 asks for generation 2,
// > 0.52 for 1, > 0.15 for 0, else nothing. A generation above the last collected one is collected
// at once; otherwise only when at least 30000 ms (generation 0), 15000 ms (1) or 8000 ms (2) have
// passed since the last collection, on the 32-bit millisecond tick of the monotonic clock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/RT_ClientServerInterface.h"
#include "platform/dotnet/DotNetRuntime.h"

// The memory status: the address space's total and available bytes; false when unreadable.
struct TAddressSpaceStatus {
  uint64_t TotalVirtual = 0;
  uint64_t AvailableVirtual = 0;
};
using TMemoryStatusSource = std::function<bool(TAddressSpaceStatus& status)>;
using TTickSource = std::function<uint32_t()>;
using TCollector = std::function<void(int32_t generation)>;

// Starts the runtime when not yet started (steps: load the runtime library, bind the host, take
// its collector control, start it, start the memory-watch timer, mask floating-point exceptions).
// Raises with the failing step's text.
void StartDotNetHost(const std::string& version);

// The timer's callback: runs CheckMemoryPressure unless a check already runs (an atomic entry
// counter); swallows every error.
void MemoryPressureTimerCallback();
// One check: reads the memory status (skips the tick when it cannot) and calls CollectIfDue with
// the generation the load asks for.
void CheckMemoryPressure();
void CollectIfDue(int32_t generation);

// For tests: the memory status, the clock and the collector the policy uses (empty: the real
// ones), and the policy's state back to the start.
void SetMemoryPolicySources(TMemoryStatusSource status, TTickSource tick, TCollector collector);
void ResetMemoryPolicy();
// Whether the runtime has started in this process.
bool DotNetHostStarted();

extern "C" {
// Starts the runtime when needed and answers its host; later versions are ignored. 0, or
// E_UNEXPECTED for any failure (nil host).
ZEB_EXPORT HRESULT GetDotNetHost(const char* version, ICorRuntimeHost** host);
// Collects every generation when the runtime runs; never starts it. Always 0.
ZEB_EXPORT HRESULT ForceGarbageCollect();
// Creates the plug-in's factory object from the assembly, calls the factory method late-bound
// with the client's dispatch interface and answers the module it gives, made an IServerModule
// through the late-bound adapters. 0, or E_UNEXPECTED with a nil module.
ZEB_EXPORT HRESULT LoadDotNetPlugin(const char* assemblyFile, const char* typeName, const char* factoryMethod,
                                    IServerModule** module);
}
