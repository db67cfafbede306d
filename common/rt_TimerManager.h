// The shared timer service: servers and host objects register an ITimerHandler with an interval and
// get periodic calls on the main thread, without timers of their own. The service keeps one timer
// per distinct interval (with grouping on, as the application object creates it) and calls every
// enabled handler of that timer on each tick, in registration order.
//
// Handler identifiers: the timer's identifier in the upper 16 bits, the handler's within its timer
// in the lower 16. Timer identifiers start at 1 per service, handler identifiers at 1 per timer;
// both only count up and are never reused: an add that would need a 65,536th identifier fails
// instead. Handlers are not counted: a handler removes itself before it is destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/RT_ClientServerInterface.h"
#include "platform/gui/ExtCtrls.h"

class TTimerObject {
 public:
  // The timer starts switched off.
  TTimerObject(uint16_t id, bool enabled, uint32_t interval);
  TTimerObject(const TTimerObject&) = delete;
  TTimerObject& operator=(const TTimerObject&) = delete;

  uint16_t ID() const { return FID; }
  // Appends the handler; answers its full identifier. Raises Exception when the timer has given
  // out its last identifier.
  int32_t AddHandler(ITimerHandler* handler, bool enabled);
  // The handler with that lower half; nothing (false) when there is none.
  bool RemoveHandler(uint16_t handlerId);
  bool GetHandlerEnabled(uint16_t handlerId) const;
  bool SetHandlerEnabled(uint16_t handlerId, bool enabled);
  int HandlerCount() const { return static_cast<int>(FHandlersID.size()); }

  // The timer's own switch.
  bool GetEnabled() const { return FTimer.Enabled(); }
  void SetEnabled(bool enabled) { FTimer.SetEnabled(enabled); }
  uint32_t GetInterval() const { return FTimer.Interval(); }
  void SetInterval(uint32_t interval) { FTimer.SetInterval(interval); }

 private:
  int IndexOfHandler(uint16_t handlerId) const;
  // The timer runs exactly while some handler is enabled.
  void UpdateEnabled();
  void DoTimer();
  int32_t FullID(uint16_t handlerId) const;

  uint16_t FLastID = 0;
  uint16_t FID;
  gui::TTimer FTimer{nullptr};
  std::vector<uint16_t> FHandlersID;
  std::vector<ITimerHandler*> FHandlersIntf;
  std::vector<bool> FHandlersFlags;
};

class TTimerManager : public TDispatchObject, public ITimerManager {
  ZEB_CLASS(TTimerManager, TDispatchObject, ITimerManager)

 public:
  explicit TTimerManager(bool groupByInterval);

  // Every operation answers failures as a status; an identifier that names nothing is ignored
  // (GetHandlerEnabled answers false).
  HRESULT AddHandler(ITimerHandler* handler, int32_t intervalMs, bool enabled, int32_t& handlerId) override;
  HRESULT RemoveHandler(int32_t handlerId) override;
  HRESULT GetHandlerEnabled(int32_t handlerId, bool& enabled) override;
  HRESULT SetHandlerEnabled(int32_t handlerId, bool enabled) override;
  // Switches every timer on or off, whatever its handlers' flags; the next change to a timer's
  // handlers recomputes its switch.
  HRESULT SetGlobalEnabled(bool enabled) override;

  // The timer named by the upper half of a handler identifier; nil when none.
  TTimerObject* FindTimerObject(int32_t handlerId) const;
  int TimerObjectCount() const { return static_cast<int>(FTimerObjects.size()); }
  bool GroupByInterval() const { return FGroupByInterval; }

 private:
  uint16_t FLastID = 0;
  std::vector<std::unique_ptr<TTimerObject>> FTimerObjects;
  bool FGroupByInterval;
};

// A new service with grouping by interval on.
ComPtr<ITimerManager> CreateTimerManager();
