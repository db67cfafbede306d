#include "platform/PlatformTime.h"

#include <time.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace platform_time {

LocalTime LocalNow() {
  timespec now{};
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) {
    throw std::runtime_error(std::string("Cannot read the system clock: ") + std::strerror(errno));
  }
  tm parts{};
  if (localtime_r(&now.tv_sec, &parts) == nullptr) {
    throw std::runtime_error("Cannot convert the system clock to local time");
  }
  return LocalTime{parts.tm_year + 1900,
                   parts.tm_mon + 1,
                   parts.tm_mday,
                   parts.tm_hour,
                   parts.tm_min,
                   parts.tm_sec > 59 ? 59 : parts.tm_sec,
                   static_cast<int>(now.tv_nsec / 1000000)};
}

int32_t LocalOffsetSeconds(int64_t utcSeconds) {
  tzset();
  time_t t = static_cast<time_t>(utcSeconds);
  tm parts{};
  if (localtime_r(&t, &parts) == nullptr) return 0;
  return static_cast<int32_t>(parts.tm_gmtoff);
}

}  // namespace platform_time
