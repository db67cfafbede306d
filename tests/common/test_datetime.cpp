/*
 * Checks the conversions between calendar dates, times of day and TDateTime, a floating-point
 * count of days in which day 0 is 1899-12-30. The whole part picks the day and the size of the
 * fraction gives the time, for negative values too, so -1.25 is 06:00 on 1899-12-29. The tests
 * encode parts, decode values and compare the results, often gathered in a DateParts, and they
 * also probe rounding, range limits and refused input. The clock tests can't expect exact values,
 * so they bracket one reading between others or allow a tolerance.
 */
#include "common/RT_DateTime.h"
#include "base/RT_Exceptions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

struct DateParts {
  int year, month, day, hour, minute, second, millisecond;
  bool operator==(const DateParts&) const = default;
};

// GoogleTest prints a failed comparison through this operator. The numbers are not padded, so 1
// January shows as 1-1.
std::ostream& operator<<(std::ostream& out, const DateParts& p) {
  return out << p.year << '-' << p.month << '-' << p.day << ' ' << p.hour << ':' << p.minute << ':' << p.second
             << '.' << p.millisecond;
}

// Gathers the seven output arguments in one value, so that a test can compare a whole date and
// time in one expectation.
DateParts Decode(TDateTime value) {
  DateParts p{};
  DecodeDateTime(value, p.year, p.month, p.day, p.hour, p.minute, p.second, p.millisecond);
  return p;
}

TEST(DateTime, DaysCountFromTheEpoch) {
  struct Case {
    int year, month, day;
    double value;
  };
  // The table fixes the count at both ends of the calendar and around day 0. 1900-01-01 is 2, so 1
  // February is 33 and 1 March is 33 + 28 = 61, which holds only if 1900 has no 29 February.
  const std::vector<Case> cases = {
      {1899, 12, 30, 0},    {1899, 12, 31, 1},      {1900, 1, 1, 2},      {1900, 3, 1, 61},
      {2000, 1, 1, 36526},  {2024, 2, 29, 45351},   {1899, 12, 29, -1},   {1, 1, 1, -693593},
      {9999, 12, 31, 2958465},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeDate(c.year, c.month, c.day), c.value) << c.year << '-' << c.month << '-' << c.day;
    int y = 0, m = 0, d = 0;
    DecodeDate(c.value, y, m, d);
    EXPECT_EQ((DateParts{y, m, d, 0, 0, 0, 0}), (DateParts{c.year, c.month, c.day, 0, 0, 0, 0}));
  }
}

TEST(DateTime, EveryDayRoundTrips) {
  int previousYear = 0;
  // The bounds are 0001-01-01 and 9999-12-31, which makes 3652059 days. The assertions stop at the
  // first bad day instead of reporting each one after it.
  for (int dayNumber = -693593; dayNumber <= 2958465; ++dayNumber) {
    int y = 0, m = 0, d = 0;
    DecodeDate(dayNumber, y, m, d);
    ASSERT_EQ(EncodeDate(y, m, d), dayNumber) << y << '-' << m << '-' << d;
    // A round trip alone would accept two days that are swapped both ways; the year must also
    // never fall as the days go up.
    ASSERT_GE(y, previousYear);
    previousYear = y;
  }
}

TEST(DateTime, TimesOfDayRoundTripToTheMillisecond) {
  // The first entry comes to -693593, the first day of the calendar. Together with the last day it
  // tests the largest magnitudes, where a double has the fewest bits left for the time.
  for (const int day : {-700000 + 6407, -1, 0, 45351, 2958465}) {
    for (int hour = 0; hour < 24; ++hour) {
      for (int minute = 0; minute < 60; ++minute) {
        for (int second = 0; second < 60; ++second) {
          for (const int ms : {0, 1, 499, 500, 999}) {
            const double time = EncodeTime(hour, minute, second, ms);
            // Below zero the time is taken away from the day number: 06:00 on day -1 is -1 - 0.25
            // = -1.25. Adding it would give -0.75, which belongs to day 0.
            const double value = day >= 0 ? day + time : day - time;
            int h = 0, n = 0, s = 0, z = 0;
            DecodeTime(value, h, n, s, z);
            // The day number stands on both sides just so that a failure message shows it.
            ASSERT_EQ((DateParts{0, 0, day, h, n, s, z}), (DateParts{0, 0, day, hour, minute, second, ms}));
          }
        }
      }
    }
  }
}

TEST(DateTime, FractionsOfAMillisecondRoundToTheNearest) {
  const double day = EncodeDate(2024, 1, 1);
  const auto at = [](double milliseconds) { return milliseconds / kMSecsPerDay; };
  // 999.6 ms rounds to 1000, which must carry into the seconds and not appear as a millisecond
  // field of 1000.
  EXPECT_EQ(Decode(day + at(12 * 3600000.0 + 999.6)), (DateParts{2024, 1, 1, 12, 0, 1, 0}));
  EXPECT_EQ(Decode(day + at(12 * 3600000.0 + 999.4)), (DateParts{2024, 1, 1, 12, 0, 0, 999}));
  EXPECT_EQ(Decode(day + at(59999.7)), (DateParts{2024, 1, 1, 0, 1, 0, 0}));
  // Half a millisecond before midnight belongs to the next day, on both sides of the epoch.
  EXPECT_EQ(Decode(day + at(kMSecsPerDay - 0.4)), (DateParts{2024, 1, 2, 0, 0, 0, 0}));
  // The value lies just above -2, so it is the end of day -1, and rounding up leads to day 0. In
  // the next check the end of day 0 is written as a negative value and has to carry over to day
  // +1.
  EXPECT_EQ(Decode(-1 - at(kMSecsPerDay - 0.4)), (DateParts{1899, 12, 30, 0, 0, 0, 0}));
  EXPECT_EQ(Decode(-at(kMSecsPerDay - 0.4)), (DateParts{1899, 12, 31, 0, 0, 0, 0}));
}

TEST(DateTime, DatesBeforeTheEpochAddTheTimeInMagnitude) {
  EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
  EXPECT_EQ(EncodeDateTime(1899, 12, 30, 6, 0, 0, 0), 0.25);
  EXPECT_EQ(EncodeDateTime(1900, 1, 1, 18, 0, 0, 0), 2.75);
  EXPECT_EQ(Decode(-1.25), (DateParts{1899, 12, 29, 6, 0, 0, 0}));
  // The whole part is zero here, so the minus sign does not change the day: this is noon on day 0.
  EXPECT_EQ(Decode(-0.5), (DateParts{1899, 12, 30, 12, 0, 0, 0}));
  EXPECT_EQ(Decode(EncodeDateTime(1066, 10, 14, 9, 30, 15, 250)), (DateParts{1066, 10, 14, 9, 30, 15, 250}));
}

TEST(DateTime, InvalidValuesAreRefused) {
  struct DateCase {
    int year, month, day;
    bool ok;
  };
  const std::vector<DateCase> dates = {
      {2024, 2, 29, true},  {2023, 2, 29, false}, {1900, 2, 29, false}, {2000, 2, 29, true},
      {2024, 4, 31, false}, {2024, 13, 1, false}, {2024, 0, 1, false},  {2024, 1, 0, false},
      {0, 1, 1, false},     {10000, 1, 1, false}, {-5, 1, 1, false},    {2024, 12, 31, true},
  };
  for (const DateCase& c : dates) {
    // 42 is a marker: a refused call must leave the output as it was.
    double value = 42;
    EXPECT_EQ(TryEncodeDate(c.year, c.month, c.day, value), c.ok) << c.year << '-' << c.month << '-' << c.day;
    if (!c.ok) {
      EXPECT_EQ(value, 42);
      EXPECT_THROW(EncodeDate(c.year, c.month, c.day), EConvertError);
    }
  }
  struct TimeCase {
    int hour, minute, second, millisecond;
    bool ok;
  };
  const std::vector<TimeCase> times = {
      {23, 59, 59, 999, true}, {24, 0, 0, 0, false}, {0, 60, 0, 0, false},
      {0, 0, 60, 0, false},    {0, 0, 0, 1000, false}, {-1, 0, 0, 0, false}, {0, 0, 0, -1, false},
  };
  for (const TimeCase& c : times) {
    double value = 42;
    EXPECT_EQ(TryEncodeTime(c.hour, c.minute, c.second, c.millisecond, value), c.ok) << c.hour << ':' << c.minute;
    if (!c.ok) {
      EXPECT_EQ(value, 42);
      EXPECT_THROW(EncodeTime(c.hour, c.minute, c.second, c.millisecond), EConvertError);
    }
  }
  double value = 42;
  // One bad half is enough to refuse the whole: first the date is wrong, then the hour, and
  // neither call may store the half that is valid.
  EXPECT_FALSE(TryEncodeDateTime(2023, 2, 29, 0, 0, 0, 0, value));
  EXPECT_FALSE(TryEncodeDateTime(2023, 2, 28, 24, 0, 0, 0, value));
  EXPECT_EQ(value, 42);

  // A plain try block is used because the message has to be read from the caught exception.
  try {
    EncodeDate(2023, 2, 29);
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_NE(e.Message().find("2023-2-29"), std::string::npos) << e.Message();
  }
}

TEST(DateTime, DecodingAValueOutsideTheCalendarRaises) {
  // NaN compares false with any bound, so a range check must be written to catch it. -693594 is
  // one day before the calendar starts. Near the last literal doubles are about 4.7e-10 apart, so
  // it is stored as 2958466, one day after the end.
  for (const double value : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             1e7, -693594.0, 2958465.9999999999}) {
    int y = 0, m = 0, d = 0;
    EXPECT_THROW(DecodeDate(value, y, m, d), EConvertError) << value;
  }
}

TEST(DateTime, LeapYears) {
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_FALSE(IsLeapYear(2023));
}

TEST(DateTime, NowIsTheSystemClockInLocalTime) {
  const auto utcMilliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count();
  // 25569 is the day number of 1970-01-01, where system_clock starts counting.
  const double utcNow = 25569.0 + static_cast<double>(utcMilliseconds) / kMSecsPerDay;
  const double now = Now();
  // Local time lies within the world's time-zone offsets of UTC.
  EXPECT_LT(std::fabs(now - utcNow), 14.5 / 24) << now << " vs " << utcNow;
  int h = 0, n = 0, s = 0, z = 0;
  DecodeTime(now, h, n, s, z);
  // The distance to the nearest multiple of 15 minutes must be small: 330.02 is compared with 22 *
  // 15 = 330 and leaves 0.02. The 0.1 allows six seconds between the two clock readings.
  const double offsetMinutes = (now - utcNow) * kMinsPerDay;
  EXPECT_LT(std::fabs(offsetMinutes - std::round(offsetMinutes / 15) * 15), 0.1);  // offsets are whole quarters
}

// The kept text of the second and the fresh milliseconds give the time of day that Now() decodes
// to, read between two calls of Now(); the text is appended.
TEST(DateTime, TheCurrentTimeOfDayIsNowsTimeOfDay) {
  auto millisecondOfDay = [](double value) {
    int h = 0, n = 0, s = 0, z = 0;
    DecodeTime(value, h, n, s, z);
    return ((h * 60 + n) * 60 + s) * 1000 + z;
  };
  for (int i = 0; i < 2000; ++i) {
    const int before = millisecondOfDay(Now());
    std::string text = "at ";
    AppendCurrentTimeOfDay(text);
    const int after = millisecondOfDay(Now());
    // Three characters of prefix and twelve of "hh:mm:ss.zzz". The checks come before the fields
    // are cut out, as substr and stoi would throw on a shorter or different text.
    ASSERT_EQ(text.size(), 15u) << text;
    ASSERT_EQ(text.substr(0, 3), "at ");
    ASSERT_EQ(text[5], ':');
    ASSERT_EQ(text[8], ':');
    ASSERT_EQ(text[11], '.');
    auto field = [&](size_t at, size_t length) { return std::stoi(text.substr(at, length)); };
    // "at 09:05:07.042" gives ((9 * 60 + 5) * 60 + 7) * 1000 + 42 = 32707042.
    const int read = ((field(3, 2) * 60 + field(6, 2)) * 60 + field(9, 2)) * 1000 + field(12, 3);
    if (after < before) continue;  // midnight passed
    EXPECT_LE(before, read) << text;
    EXPECT_LE(read, after) << text;
  }
}

}  // namespace
