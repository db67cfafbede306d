#pragma once
// The system clock read as local wall-clock time. Callers use common/RT_DateTime.h.

#include <cstdint>

namespace platform_time {

struct LocalTime {
  int year;         // e.g. 2024
  int month;        // 1-12
  int day;          // 1-31
  int hour;         // 0-23
  int minute;       // 0-59
  int second;       // 0-59 (a leap second reads as 59)
  int millisecond;  // 0-999
};

// The current time in the local time zone of the process.
LocalTime LocalNow();

// The system clock: whole seconds since 1970-01-01 UTC and the millisecond within that second.
struct WallClock {
  int64_t seconds;
  int millisecond;  // 0-999
};
WallClock WallClockNow();
// The local time of that instant, as LocalNow answers it when the clock reads that instant.
LocalTime LocalTimeOf(const WallClock& instant);

// The local time zone's offset from UTC, in seconds east of Greenwich, at an instant given as
// seconds since 1970-01-01 UTC. The zone is read from the environment (TZ) at each call.
int32_t LocalOffsetSeconds(int64_t utcSeconds);

}  // namespace platform_time
