#pragma once
// The system clock read as local wall-clock time. Callers use common/RT_DateTime.h.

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

}  // namespace platform_time
