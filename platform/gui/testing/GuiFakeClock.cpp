// The fake clock and the pump of pending messages, apart from the test environment so that tests
// of the message loop alone do not start the application.
#include "platform/gui/GuiPrivate.h"
#include "platform/gui/testing/GuiTesting.h"

namespace gui::test {

TFakeClock::TFakeClock() { InstallLayerClock(this); }
TFakeClock::~TFakeClock() { InstallLayerClock(nullptr); }

void TFakeClock::Advance(uint64_t ms) {
  const uint64_t target = FNow + ms;
  PumpPending();  // what is queued now runs at the present time
  for (;;) {
    std::optional<uint64_t> due = detail::NextTimerDue();
    if (!due || *due > target) break;
    if (*due > FNow) FNow = *due;
    PumpPending();
  }
  FNow = target;
  PumpPending();
}

void PumpPending() { detail::DrainQueue(); }

}  // namespace gui::test
