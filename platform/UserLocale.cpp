#include "platform/UserLocale.h"

#include <langinfo.h>
#include <locale.h>

#include <mutex>
#include <optional>
#include <string_view>

namespace {

std::mutex gLock;
std::optional<TUserLocaleSettings> gOverride;
std::optional<TUserLocaleSettings> gProcess;

char FirstByteOr(const char* text, char fallback) {
  return (text && text[0] && static_cast<unsigned char>(text[0]) < 0x80) ? text[0] : fallback;
}

// The first literal character between the fields of a strftime pattern ("%d.%m.%Y" gives '.').
char SeparatorOf(std::string_view pattern, char fallback) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%') {
      ++i;
      continue;
    }
    if (static_cast<unsigned char>(pattern[i]) < 0x80 && pattern[i] != ' ') return pattern[i];
  }
  return fallback;
}

// strftime time pattern to ours: %H/%k hh, %I/%l h with AMPM, %M nn, %S ss, %p AMPM, %T and %r whole.
std::string TimePatternOf(std::string_view pattern, char timeSeparator) {
  std::string out;
  bool twelveHour = false;
  bool marker = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c != '%' || i + 1 >= pattern.size()) {
      out += (c == timeSeparator) ? ':' : c;
      continue;
    }
    switch (pattern[++i]) {
      case 'H': case 'k': out += "hh"; break;
      case 'I': case 'l': out += "h"; twelveHour = true; break;
      case 'M': out += "nn"; break;
      case 'S': out += "ss"; break;
      case 'p': case 'P': out += "AMPM"; marker = true; break;
      case 'T': out += "hh:nn:ss"; break;
      case 'r': out += "h:nn:ss AMPM"; marker = true; twelveHour = true; break;
      case 'R': out += "hh:nn"; break;
      default: break;  // other fields have no place in a time pattern
    }
  }
  if (twelveHour && !marker) out += " AMPM";
  if (out.find('h') == std::string::npos) return "hh:nn:ss";
  return out;
}

// strftime date pattern to ours: %d/%e dd, %m mm, %Y yyyy, %y yy, %D and %F whole; literal
// characters between the fields become "/".
std::string DatePatternOf(std::string_view pattern) {
  std::string out;
  auto field = [&out](const char* text) {
    if (!out.empty() && out.back() != '/') out += '/';
    out += text;
  };
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%' || i + 1 >= pattern.size()) continue;
    switch (pattern[++i]) {
      case 'd': case 'e': field("dd"); break;
      case 'm': field("mm"); break;
      case 'Y': field("yyyy"); break;
      case 'y': field("yy"); break;
      case 'D': field("mm/dd/yy"); break;
      case 'F': field("yyyy/mm/dd"); break;
      default: break;  // other fields have no place in a short date
    }
  }
  const bool complete = out.find('d') != std::string::npos && out.find('m') != std::string::npos &&
                        out.find('y') != std::string::npos;
  return complete ? out : "mm/dd/yyyy";
}

TUserLocaleSettings ReadProcessLocale() {
  TUserLocaleSettings s;
  locale_t loc = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return s;
  s.DecimalSeparator = FirstByteOr(nl_langinfo_l(RADIXCHAR, loc), '.');
  s.ThousandSeparator = FirstByteOr(nl_langinfo_l(THOUSEP, loc), s.DecimalSeparator == ',' ? '.' : ',');
  const char* dateFormat = nl_langinfo_l(D_FMT, loc);
  s.DateSeparator = SeparatorOf(dateFormat ? dateFormat : "", '/');
  s.ShortDateFormat = DatePatternOf(dateFormat ? dateFormat : "");
  const char* timeFormat = nl_langinfo_l(T_FMT, loc);
  s.TimeSeparator = SeparatorOf(timeFormat ? timeFormat : "", ':');
  s.LongTimeFormat = TimePatternOf(timeFormat ? timeFormat : "", s.TimeSeparator);
  const char* am = nl_langinfo_l(AM_STR, loc);
  const char* pm = nl_langinfo_l(PM_STR, loc);
  if (am && *am) s.TimeAMString = am;
  if (pm && *pm) s.TimePMString = pm;
  freelocale(loc);
  return s;
}

}  // namespace

TUserLocaleSettings GetUserLocaleSettings() {
  std::lock_guard<std::mutex> guard(gLock);
  if (gOverride) return *gOverride;
  if (!gProcess) gProcess = ReadProcessLocale();
  return *gProcess;
}

void SetUserLocaleSettings(const TUserLocaleSettings& settings) {
  std::lock_guard<std::mutex> guard(gLock);
  gOverride = settings;
}

void ResetUserLocaleSettings() {
  std::lock_guard<std::mutex> guard(gLock);
  gOverride.reset();
}
