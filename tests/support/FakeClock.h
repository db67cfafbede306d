// A clock for tests of the message loop that moves only when told (platform/Framework.h).
#pragma once

#include <cstdint>

#include "platform/Framework.h"

namespace fw::test {

// Installs itself for its lifetime. Advance moves the time forward, firing the calling thread's
// timers that fall due on the way in due order and dispatching everything queued at each step;
// SleepMs moves it without dispatching.
class TFakeClock final : public TLayerClock {
 public:
  TFakeClock();
  ~TFakeClock() override;
  TFakeClock(const TFakeClock&) = delete;
  TFakeClock& operator=(const TFakeClock&) = delete;

  uint64_t NowMs() override { return FNow; }
  void SleepMs(uint32_t ms) override { FNow += ms; }
  bool IsManual() const override { return true; }
  void Advance(uint64_t ms);

 private:
  uint64_t FNow = 1000;
};

}  // namespace fw::test
