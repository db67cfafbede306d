#pragma once
// Dates and times as one double: the whole part counts days since 30 December 1899 (day 0), the
// fraction is the time of day (0.25 = 06:00). Before the epoch the whole part counts back and the
// fraction still adds time of day in magnitude: -1.25 is 29 December 1899, 06:00.
// Valid dates run from 1 January 0001 to 31 December 9999.

#include <cstdint>
#include <string>

using TDateTime = double;

inline constexpr int32_t kHoursPerDay = 24;
inline constexpr int32_t kMinsPerDay = kHoursPerDay * 60;
inline constexpr int32_t kSecsPerDay = kMinsPerDay * 60;
inline constexpr int32_t kMSecsPerDay = kSecsPerDay * 1000;

bool IsLeapYear(int year);

// False (and `value` untouched) for a date or time that does not exist: month 1-12, day within the
// month, year 1-9999; hour 0-23, minute and second 0-59, millisecond 0-999.
bool TryEncodeDate(int year, int month, int day, TDateTime& value);
bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& value);
bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                       TDateTime& value);

// As the Try... forms; raise EConvertError naming the values for one that does not exist.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond);

// Decoding rounds the value to the nearest millisecond first, so 0.5 ms before midnight or a second
// boundary reads as that boundary (never as 999.5 ms, never as millisecond 1000), and the date and
// the time of one value always agree. Raise EConvertError for a value outside the valid dates
// (and for not-a-number).
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& millisecond);
void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& minute, int& second,
                    int& millisecond);

// The current local date and time, to the millisecond.
TDateTime Now();
// The current local time of day as "hh:nn:ss.zzz" (hours, minutes, seconds, milliseconds, as
// DecodeTime gives them for Now()), appended to `out`. The local conversion is made once per second
// of the clock and kept per thread, so a call costs a clock read and twelve characters.
void AppendCurrentTimeOfDay(std::string& out);

// ---- Clocks --------------------------------------------------------------------------------------

// The date-time of 1970-01-01 00:00, the start of the system clock's count.
inline constexpr TDateTime kUnixEpochDateTime = 25569.0;

// Seconds and nanoseconds since 1970-01-01 as a date-time of the same clock (no zone applied).
TDateTime UnixTimeToDateTime(int64_t seconds, int32_t nanoseconds = 0);
// The reverse, to the nearest microsecond.
void DateTimeToUnixTime(TDateTime value, int64_t& seconds, int32_t& nanoseconds);

// A UTC date-time in the local time zone (the zone's offset at that instant), and back. The way
// back takes the offset that holds at the local time; a local time inside a daylight-saving gap or
// overlap maps to one of its candidates.
TDateTime UtcToLocalDateTime(TDateTime utc);
TDateTime LocalToUtcDateTime(TDateTime local);
