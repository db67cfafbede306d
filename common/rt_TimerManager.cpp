/*
 * Lets many handlers share few timers and names each handler by one 32-bit identifier. The upper
 * half of the identifier selects the timer object and the lower half the handler within it, so the
 * manager finds the timer and passes the lower half on. When grouping is on, handlers with equal
 * intervals share a timer object. Adding, removing or switching a handler recomputes whether its
 * timer has to run. The manager's operations run inside SafeCall and answer a status.
 */
#include "common/rt_TimerManager.h"

#include <algorithm>
#include <string>

#include "platform/SafeCall.h"

namespace {

// The unsigned casts keep the shift from copying the sign bit, as timer numbers from 0x8000 up
// make the identifier negative. 0x00020003 splits into timer 2 and handler 3.
uint16_t UpperHalf(int32_t id) { return static_cast<uint16_t>(static_cast<uint32_t>(id) >> 16); }
uint16_t LowerHalf(int32_t id) { return static_cast<uint16_t>(static_cast<uint32_t>(id) & 0xFFFFu); }

// The next identifier of a 16-bit counter; raises when all are given out.
uint16_t NextID(uint16_t& last, const char* what) {
  if (last == 0xFFFF) throw Exception(std::string("No free ") + what + " identifier is left");
  return ++last;
}

}  // namespace

// ---- TTimerObject ---------------------------------------------------------------------------------

TTimerObject::TTimerObject(uint16_t id, bool enabled, uint32_t interval) : FID(id) {
  // The timer stays off until the interval and callback are set. The callback holds this object's
  // address, so the object must not be moved or copied.
  FTimer.SetEnabled(false);
  FTimer.SetInterval(interval);
  FTimer.SetOnTimer([this](::TObject*) { DoTimer(); });
  FTimer.SetEnabled(enabled);
}

// Timer 2 and handler 3 give 2 * 65536 + 3 = 131075.
int32_t TTimerObject::FullID(uint16_t handlerId) const {
  return static_cast<int32_t>((static_cast<uint32_t>(FID) << 16) | handlerId);
}

// The identifier, handler and enabled flag of one handler sit at the same index in three lists,
// which must grow and shrink together. The number is taken first, so running out of numbers leaves
// the lists untouched.
int32_t TTimerObject::AddHandler(ITimerHandler* handler, bool enabled) {
  const uint16_t id = NextID(FLastID, "timer handler");
  FHandlersID.push_back(id);
  FHandlersIntf.push_back(handler);
  FHandlersFlags.push_back(enabled);
  UpdateEnabled();
  return FullID(id);
}

int TTimerObject::IndexOfHandler(uint16_t handlerId) const {
  auto it = std::find(FHandlersID.begin(), FHandlersID.end(), handlerId);
  return it == FHandlersID.end() ? -1 : static_cast<int>(it - FHandlersID.begin());
}

bool TTimerObject::RemoveHandler(uint16_t handlerId) {
  const int index = IndexOfHandler(handlerId);
  if (index < 0) return false;
  FHandlersID.erase(FHandlersID.begin() + index);
  FHandlersIntf.erase(FHandlersIntf.begin() + index);
  FHandlersFlags.erase(FHandlersFlags.begin() + index);
  UpdateEnabled();
  return true;
}

bool TTimerObject::GetHandlerEnabled(uint16_t handlerId) const {
  const int index = IndexOfHandler(handlerId);
  return index >= 0 && FHandlersFlags[static_cast<size_t>(index)];
}

bool TTimerObject::SetHandlerEnabled(uint16_t handlerId, bool enabled) {
  const int index = IndexOfHandler(handlerId);
  if (index < 0) return false;
  FHandlersFlags[static_cast<size_t>(index)] = enabled;
  UpdateEnabled();
  return true;
}

// The timer runs while at least one handler is enabled, and stops with no handlers or only
// disabled ones. Each change to the flags must be followed by this call.
void TTimerObject::UpdateEnabled() {
  FTimer.SetEnabled(std::find(FHandlersFlags.begin(), FHandlersFlags.end(), true) != FHandlersFlags.end());
}

void TTimerObject::DoTimer() {
  // A handler may remove itself or others while the tick runs: each one is looked up again before
  // it is called, so a removed handler is never called.
  const std::vector<uint16_t> ids = FHandlersID;
  for (uint16_t id : ids) {
    const int index = IndexOfHandler(id);
    if (index < 0 || !FHandlersFlags[static_cast<size_t>(index)]) continue;
    FHandlersIntf[static_cast<size_t>(index)]->HandleTimerEvent(FullID(id));
  }
}

// ---- TTimerManager --------------------------------------------------------------------------------

TTimerManager::TTimerManager(bool groupByInterval) : FGroupByInterval(groupByInterval) {}

TTimerObject* TTimerManager::FindTimerObject(int32_t handlerId) const {
  const uint16_t timerId = UpperHalf(handlerId);
  for (const auto& timer : FTimerObjects)
    if (timer->ID() == timerId) return timer.get();
  return nullptr;
}

HRESULT TTimerManager::AddHandler(ITimerHandler* handler, int32_t intervalMs, bool enabled, int32_t& handlerId) {
  // Set before the checks, so a failed call leaves 0, which is no handler's identifier.
  handlerId = 0;
  return SafeCall([&] {
    if (!handler) throw Exception("AddHandler needs a timer handler");
    if (intervalMs <= 0) throw Exception("Timer interval must be above 0 ms (" + std::to_string(intervalMs) + ")");
    const uint32_t interval = static_cast<uint32_t>(intervalMs);
    TTimerObject* timer = nullptr;
    // With grouping, two handlers at 500 ms share one timer object and a third at 200 ms gets
    // another. A handler that joins a running timer does not restart its interval here, so its
    // first call may come sooner than a full interval.
    if (FGroupByInterval) {
      auto it = std::find_if(FTimerObjects.begin(), FTimerObjects.end(),
                             [&](const auto& t) { return t->GetInterval() == interval; });
      if (it != FTimerObjects.end()) timer = it->get();
    }
    if (!timer) {
      const uint16_t id = NextID(FLastID, "timer");
      // Created switched off; adding the handler turns it on if that handler is enabled.
      FTimerObjects.push_back(std::make_unique<TTimerObject>(id, false, interval));
      timer = FTimerObjects.back().get();
    }
    handlerId = timer->AddHandler(handler, enabled);
  });
}

// An unknown identifier is no error. A timer object that loses its last handler stops but stays in
// the list, where a later handler with the same interval can take it up again.
HRESULT TTimerManager::RemoveHandler(int32_t handlerId) {
  return SafeCall([&] {
    if (TTimerObject* timer = FindTimerObject(handlerId)) timer->RemoveHandler(LowerHalf(handlerId));
  });
}

HRESULT TTimerManager::GetHandlerEnabled(int32_t handlerId, bool& enabled) {
  enabled = false;
  return SafeCall([&] {
    if (TTimerObject* timer = FindTimerObject(handlerId)) enabled = timer->GetHandlerEnabled(LowerHalf(handlerId));
  });
}

HRESULT TTimerManager::SetHandlerEnabled(int32_t handlerId, bool enabled) {
  return SafeCall([&] {
    if (TTimerObject* timer = FindTimerObject(handlerId)) timer->SetHandlerEnabled(LowerHalf(handlerId), enabled);
  });
}

// Acts on the timer objects that exist now and does not keep the value, so a timer created later
// follows its own handlers' flags.
HRESULT TTimerManager::SetGlobalEnabled(bool enabled) {
  return SafeCall([&] {
    for (const auto& timer : FTimerObjects) timer->SetEnabled(enabled);
  });
}

// The manager made here groups handlers by interval.
ComPtr<ITimerManager> CreateTimerManager() { return ComPtr<ITimerManager>(NewInstance<TTimerManager>(true)); }
