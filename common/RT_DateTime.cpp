/*
 * Converts between calendar fields, the day-count double and Unix time. Encoding validates the
 * fields, counts days from 1970 and shifts the count to the 1899 epoch; decoding sends the value
 * through one split into whole day and millisecond, then reverses the day count. The clock and
 * time zone functions rest on platform_time. Nothing is shared between calls except a per-thread
 * text cache for the current second.
 */
#include "common/RT_DateTime.h"

#include "base/RT_Exceptions.h"
#include "base/RT_Numbers.h"
#include "platform/PlatformTime.h"

#include <cmath>
#include <string>

namespace {

constexpr int64_t kDaysFrom1970To1899Epoch = 25569;
constexpr int64_t kMinDay = -693593;   // 1 January 0001
constexpr int64_t kMaxDay = 2958465;   // 31 December 9999

// Days since 1 January 1970 in the proleptic Gregorian calendar, and back.
int64_t DaysFromCivil(int64_t year, int month, int day) {
  // Years are counted from March, so a leap day falls at the end of its year and shifts no later
  // month. 1 March 1970 gives era 4, year of era 370, day of year 0 and day of era 135139, hence
  // 584388 + 135139 - 719468 = 59.
  year -= month <= 2 ? 1 : 0;
  // Integer division truncates toward zero; taking off 399 first makes negative years round down
  // to their own 400-year era.
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(int64_t days, int& year, int& month, int& day) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  // Takes out the leap days before dividing by 365. The last term matters on day 146096, the final
  // day of an era, which would otherwise come out as year 400 instead of 399.
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Inverts the (153 * m + 2) / 5 month starts (0, 31, 61, 92...), with March as month 0; January
  // and February are 10 and 11 and belong to the next calendar year.
  const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be 1-12, as it indexes the table; IsValidDate tests it before calling here.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

bool IsValidTime(int hour, int minute, int second, int millisecond) {
  return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 && millisecond >= 0 &&
         millisecond < 1000;
}

// The calendar day (days since the epoch) and the millisecond of the day, rounded to the nearest
// millisecond. The fraction is rounded on its own, so that a carry moves to the next calendar day
// on both sides of the epoch.
[[noreturn]] void RaiseInvalidDateTime(TDateTime value) {
  throw EConvertError("'" + FloatToStr(value) + "' is not a valid date and time");
}

void Split(TDateTime value, int64_t& dayNumber, int32_t& millisecondOfDay) {
  const double whole = std::trunc(value);
  const double fraction = std::fabs(value - whole);
  // Written as a negated range test so that not-a-number, which fails both comparisons, is
  // rejected before the integer cast.
  if (!(whole >= static_cast<double>(kMinDay) && whole <= static_cast<double>(kMaxDay))) {
    RaiseInvalidDateTime(value);
  }
  dayNumber = static_cast<int64_t>(whole);
  auto milliseconds = static_cast<int32_t>(std::lround(fraction * kMSecsPerDay));
  // The fraction can round up to a full day: -1.9999999999 truncates to day -1, rounds to 86400000
  // ms and becomes day 0 at 00:00.
  if (milliseconds >= kMSecsPerDay) {
    milliseconds -= kMSecsPerDay;
    ++dayNumber;
    // The range test above saw the day before the carry, so the last valid day needs a second
    // check: 2958465.999999999 would round into year 10000.
    if (dayNumber > kMaxDay) {
      RaiseInvalidDateTime(value);
    }
  }
  millisecondOfDay = milliseconds;
}

void DecodeDayNumber(int64_t dayNumber, int& year, int& month, int& day) {
  // Day 0 becomes -25569 days from 1970, which is 30 December 1899.
  CivilFromDays(dayNumber - kDaysFrom1970To1899Epoch, year, month, day);
}

void DecodeMilliseconds(int32_t milliseconds, int& hour, int& minute, int& second, int& millisecond) {
  millisecond = milliseconds % 1000;
  milliseconds /= 1000;
  second = milliseconds % 60;
  milliseconds /= 60;
  minute = milliseconds % 60;
  // Stays below 24 because Split keeps the milliseconds under one full day.
  hour = milliseconds / 60;
}

std::string DateText(int year, int month, int day) {
  return std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day);
}

std::string TimeText(int hour, int minute, int second, int millisecond) {
  return std::to_string(hour) + ":" + std::to_string(minute) + ":" + std::to_string(second) + "." +
         std::to_string(millisecond);
}

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

bool TryEncodeDate(int year, int month, int day, TDateTime& value) {
  if (!IsValidDate(year, month, day)) {
    return false;
  }
  value = static_cast<double>(DaysFromCivil(year, month, day) + kDaysFrom1970To1899Epoch);
  return true;
}

bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& value) {
  if (!IsValidTime(hour, minute, second, millisecond)) {
    return false;
  }
  const int32_t milliseconds = ((hour * 60 + minute) * 60 + second) * 1000 + millisecond;
  // 06:00 is 21600000 / 86400000 = 0.25.
  value = static_cast<double>(milliseconds) / kMSecsPerDay;
  return true;
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                       TDateTime& value) {
  // Both parts go into locals first, so a valid date with an invalid time leaves the caller's
  // value unchanged.
  TDateTime date = 0;
  TDateTime time = 0;
  if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, minute, second, millisecond, time)) {
    return false;
  }
  // Before day 0 the time is subtracted to grow the magnitude: 29 December 1899, 06:00 is -1 -
  // 0.25 = -1.25. Adding would give -0.75, which decodes as 30 December, 18:00.
  value = date >= 0 ? date + time : date - time;
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime value = 0;
  if (!TryEncodeDate(year, month, day, value)) {
    throw EConvertError("Invalid argument to date encode: " + DateText(year, month, day));
  }
  return value;
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
  TDateTime value = 0;
  if (!TryEncodeTime(hour, minute, second, millisecond, value)) {
    throw EConvertError("Invalid argument to time encode: " + TimeText(hour, minute, second, millisecond));
  }
  return value;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  TDateTime value = 0;
  if (!TryEncodeDateTime(year, month, day, hour, minute, second, millisecond, value)) {
    throw EConvertError("Invalid argument to date and time encode: " + DateText(year, month, day) + " " +
                        TimeText(hour, minute, second, millisecond));
  }
  return value;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  int64_t dayNumber = 0;
  int32_t milliseconds = 0;
  // The milliseconds are dropped, but their rounding may already have moved the day, which keeps
  // this date in step with DecodeTime.
  Split(value, dayNumber, milliseconds);
  DecodeDayNumber(dayNumber, year, month, day);
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& millisecond) {
  int64_t dayNumber = 0;
  int32_t milliseconds = 0;
  Split(value, dayNumber, milliseconds);
  DecodeMilliseconds(milliseconds, hour, minute, second, millisecond);
}

void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& minute, int& second,
                    int& millisecond) {
  int64_t dayNumber = 0;
  int32_t milliseconds = 0;
  Split(value, dayNumber, milliseconds);
  DecodeDayNumber(dayNumber, year, month, day);
  DecodeMilliseconds(milliseconds, hour, minute, second, millisecond);
}

TDateTime Now() {
  const platform_time::LocalTime now = platform_time::LocalNow();
  return EncodeDateTime(now.year, now.month, now.day, now.hour, now.minute, now.second, now.millisecond);
}

void AppendCurrentTimeOfDay(std::string& out) {
  // "hh:nn:ss." of the second the clock read last, and that second.
  struct TSecondText {
    int64_t Second = -1;
    bool Valid = false;
    // Exactly nine characters with no terminator, so it must be appended with an explicit length.
    char Text[9] = {};
  };
  thread_local TSecondText cached;
  // Seconds and milliseconds come from one clock reading; two readings could pair an old second
  // with new milliseconds.
  const platform_time::WallClock now = platform_time::WallClockNow();
  if (!cached.Valid || cached.Second != now.seconds) {
    const platform_time::LocalTime local = platform_time::LocalTimeOf(now);
    const int fields[3] = {local.hour, local.minute, local.second};
    for (int i = 0; i < 3; ++i) {
      cached.Text[i * 3] = static_cast<char>('0' + fields[i] / 10);
      cached.Text[i * 3 + 1] = static_cast<char>('0' + fields[i] % 10);
      cached.Text[i * 3 + 2] = i < 2 ? ':' : '.';
    }
    cached.Second = now.seconds;
    cached.Valid = true;
  }
  const int ms = now.millisecond;
  const char millis[3] = {static_cast<char>('0' + ms / 100), static_cast<char>('0' + ms / 10 % 10),
                          static_cast<char>('0' + ms % 10)};
  out.append(cached.Text, sizeof cached.Text);
  out.append(millis, sizeof millis);
}

TDateTime UnixTimeToDateTime(int64_t seconds, int32_t nanoseconds) {
  // 21600 seconds give 25569 + 0.25.
  return kUnixEpochDateTime + (static_cast<double>(seconds) + nanoseconds / 1e9) / kSecsPerDay;
}

void DateTimeToUnixTime(TDateTime value, int64_t& seconds, int32_t& nanoseconds) {
  // A present-day value has a step of about 0.6 microseconds, so finer digits would be noise.
  double micro = std::round((value - kUnixEpochDateTime) * kSecsPerDay * 1e6);
  int64_t total = static_cast<int64_t>(micro);
  seconds = total / 1000000;
  int64_t rest = total % 1000000;
  // Keeps the nanoseconds non-negative before 1970: half a second before the epoch is -500000
  // microseconds, which becomes second -1 and 500000000 nanoseconds.
  if (rest < 0) {
    rest += 1000000;
    --seconds;
  }
  nanoseconds = static_cast<int32_t>(rest * 1000);
}

namespace {
int64_t WholeUnixSeconds(TDateTime value) {
  // Rounds down, not toward zero, so an instant half a second before 1970 belongs to second -1.
  return static_cast<int64_t>(std::floor((value - kUnixEpochDateTime) * kSecsPerDay));
}
}  // namespace

TDateTime UtcToLocalDateTime(TDateTime utc) {
  // The divisor is a double because whole-number division would lose an offset shorter than a day.
  return utc + platform_time::LocalOffsetSeconds(WholeUnixSeconds(utc)) / static_cast<double>(kSecsPerDay);
}

TDateTime LocalToUtcDateTime(TDateTime local) {
  // First guess with the offset at the local reading taken as UTC, then correct with the offset at
  // the guessed instant.
  int32_t offset = platform_time::LocalOffsetSeconds(WholeUnixSeconds(local));
  TDateTime guess = local - offset / static_cast<double>(kSecsPerDay);
  // Matters near an offset change. If the offset drops from 2 h to 1 h at 01:00 UTC, local 01:30
  // first finds 1 h and guesses 00:30 UTC; there the offset is 2 h, giving 23:30 UTC the day
  // before.
  offset = platform_time::LocalOffsetSeconds(WholeUnixSeconds(guess));
  return local - offset / static_cast<double>(kSecsPerDay);
}
