/*
 * Reads the realtime clock and splits an instant into local calendar fields. The millisecond
 * bypasses the zone conversion, which works on whole seconds.
 */
#include "platform/PlatformTime.h"

#include <time.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace platform_time {

WallClock WallClockNow() {
  timespec now{};
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) {
    throw std::runtime_error(std::string("Cannot read the system clock: ") + std::strerror(errno));
  }
  // Division cuts rather than rounds, so 999999999 ns gives 999 and never 1000.
  return WallClock{static_cast<int64_t>(now.tv_sec), static_cast<int>(now.tv_nsec / 1000000)};
}

LocalTime LocalTimeOf(const WallClock& instant) {
  const time_t seconds = static_cast<time_t>(instant.seconds);
  tm parts{};
  if (localtime_r(&seconds, &parts) == nullptr) {
    throw std::runtime_error("Cannot convert the system clock to local time");
  }
  // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
  return LocalTime{parts.tm_year + 1900,
                   parts.tm_mon + 1,
                   parts.tm_mday,
                   parts.tm_hour,
                   parts.tm_min,
                   parts.tm_sec > 59 ? 59 : parts.tm_sec,
                   instant.millisecond};
}

LocalTime LocalNow() { return LocalTimeOf(WallClockNow()); }

int32_t LocalOffsetSeconds(int64_t utcSeconds) {
  // localtime_r is not required to read TZ again itself.
  tzset();
  time_t t = static_cast<time_t>(utcSeconds);
  tm parts{};
  // An instant that cannot be converted reads as offset 0, the same as UTC.
  if (localtime_r(&t, &parts) == nullptr) return 0;
  return static_cast<int32_t>(parts.tm_gmtoff);
}

}  // namespace platform_time
