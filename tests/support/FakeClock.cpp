/*
 * Drives a simulated clock for message loop tests, stopping at each timer's due time on the way to
 * the target.
 */
#include "tests/support/FakeClock.h"

#include <algorithm>
#include <optional>

namespace fw::test {

TFakeClock::TFakeClock() { InstallLayerClock(this); }

TFakeClock::~TFakeClock() { InstallLayerClock(nullptr); }

void TFakeClock::Advance(uint64_t ms) {
  const uint64_t target = FNow + ms;
  Application->ProcessMessages();
  // The next due time is asked for again after each round, so a timer set by a handler still runs
  // if it falls within the target. An overdue timer doesn't turn the clock back.
  for (std::optional<uint64_t> due = NextTimerDue(); due && *due <= target; due = NextTimerDue()) {
    FNow = std::max(FNow, *due);
    Application->ProcessMessages();
  }
  FNow = target;
  Application->ProcessMessages();
}

}  // namespace fw::test
