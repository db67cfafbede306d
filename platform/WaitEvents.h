// Event objects that threads wait on, named by handles (platform/Handles.h) so that they can cross
// the host/server contract (IThreadSynchronize::GetSignalHandle). Any thread may call every
// function; a handle stays valid until CloseHandle and is never reused for another event.
#pragma once

#include <cstdint>

#include "platform/Handles.h"

constexpr uint32_t INFINITE = 0xFFFFFFFFu;
constexpr uint32_t WAIT_OBJECT_0 = 0;
constexpr uint32_t WAIT_TIMEOUT = 258;
constexpr uint32_t WAIT_FAILED = 0xFFFFFFFFu;

// A new event: a manual-reset event stays set until ResetEvent, an auto-reset one releases one
// waiter and clears itself.
HANDLE CreateEvent(bool manualReset, bool initiallySet);
// False for a handle that names no event.
bool SetEvent(HANDLE event);
bool ResetEvent(HANDLE event);
bool IsEventHandle(HANDLE event);
// WAIT_OBJECT_0 once the event is set, WAIT_TIMEOUT after `timeoutMs` (INFINITE: no limit),
// WAIT_FAILED for a handle that names no event.
uint32_t WaitForSingleObject(HANDLE event, uint32_t timeoutMs);
// Forgets the event; threads waiting on it keep waiting until it is set through another path or
// their time runs out, so close only events nobody waits on. False for an unknown handle.
bool CloseHandle(HANDLE event);
