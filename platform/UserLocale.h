// The user's number and time conventions, read once from the process locale (LC_ALL / LC_NUMERIC /
// LC_TIME of the environment). Tests pin them with SetUserLocaleSettings.
#pragma once

#include <string>

struct TUserLocaleSettings {
  char DecimalSeparator = '.';
  char ThousandSeparator = ',';
  char DateSeparator = '/';
  char TimeSeparator = ':';
  // Pattern letters: "d"/"dd" day, "m"/"mm" month, "yy"/"yyyy" year; "/" stands for the date
  // separator above. The order of the three fields is the user's order of writing dates.
  std::string ShortDateFormat = "mm/dd/yyyy";
  // Pattern letters: "h"/"hh" hours, "n"/"nn" minutes, "s"/"ss" seconds, "z"/"zzz" milliseconds,
  // "AMPM" a 12-hour clock with the markers below; the separators above stand for "/" and ":".
  std::string LongTimeFormat = "hh:nn:ss";
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";
};

// The settings in force: the process locale's until SetUserLocaleSettings replaces them.
TUserLocaleSettings GetUserLocaleSettings();
void SetUserLocaleSettings(const TUserLocaleSettings& settings);
// Back to the process locale's settings.
void ResetUserLocaleSettings();
