#include "platform/SystemInfo.h"

#include <dlfcn.h>
#include <limits.h>
#include <locale.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <optional>

namespace {

std::string EnvironmentValue(const char* name) {
  const char* v = ::getenv(name);
  return v ? std::string(v) : std::string();
}

struct TLocaleEntry {
  const char* Name;  // "ll" or "ll_TT"
  uint32_t Lcid;
};

// Windows locale identifiers of the locales the program meets; a language alone stands for its
// default territory.
constexpr TLocaleEntry kLocales[] = {
    {"af", 1078},     {"ar", 1025},     {"ar_AE", 14337}, {"ar_EG", 3073},  {"ar_SA", 1025},
    {"az", 1068},     {"be", 1059},     {"bg", 1026},     {"bn", 1093},     {"ca", 1027},
    {"cs", 1029},     {"cy", 1106},     {"da", 1030},     {"de", 1031},     {"de_AT", 3079},
    {"de_CH", 2055},  {"de_DE", 1031},  {"de_LI", 5127},  {"de_LU", 4103},  {"el", 1032},
    {"en", 1033},     {"en_AU", 3081},  {"en_CA", 4105},  {"en_GB", 2057},  {"en_IE", 6153},
    {"en_IN", 16393}, {"en_NZ", 5129},  {"en_SG", 18441}, {"en_US", 1033},  {"en_ZA", 7177},
    {"es", 3082},     {"es_AR", 11274}, {"es_CL", 13322}, {"es_CO", 9226},  {"es_ES", 3082},
    {"es_MX", 2058},  {"es_US", 21514}, {"et", 1061},     {"eu", 1069},     {"fa", 1065},
    {"fi", 1035},     {"fo", 1080},     {"fr", 1036},     {"fr_BE", 2060},  {"fr_CA", 3084},
    {"fr_CH", 4108},  {"fr_FR", 1036},  {"fr_LU", 5132},  {"ga", 2108},     {"gl", 1110},
    {"gu", 1095},     {"he", 1037},     {"hi", 1081},     {"hr", 1050},     {"hu", 1038},
    {"hy", 1067},     {"id", 1057},     {"is", 1039},     {"it", 1040},     {"it_CH", 2064},
    {"it_IT", 1040},  {"ja", 1041},     {"ka", 1079},     {"kk", 1087},     {"kn", 1099},
    {"ko", 1042},     {"lt", 1063},     {"lv", 1062},     {"mk", 1071},     {"ml", 1100},
    {"mr", 1102},     {"ms", 1086},     {"nb", 1044},     {"nl", 1043},     {"nl_BE", 2067},
    {"nl_NL", 1043},  {"nn", 2068},     {"no", 1044},     {"pa", 1094},     {"pl", 1045},
    {"pt", 1046},     {"pt_BR", 1046},  {"pt_PT", 2070},  {"ro", 1048},     {"ru", 1049},
    {"sk", 1051},     {"sl", 1060},     {"sq", 1052},     {"sr", 10266},    {"sv", 1053},
    {"sv_FI", 2077},  {"sv_SE", 1053},  {"sw", 1089},     {"ta", 1097},     {"te", 1098},
    {"th", 1054},     {"tr", 1055},     {"uk", 1058},     {"ur", 1056},     {"uz", 1091},
    {"vi", 1066},     {"zh", 2052},     {"zh_CN", 2052},  {"zh_HK", 3076},  {"zh_MO", 5124},
    {"zh_SG", 4100},  {"zh_TW", 1028},
};
constexpr uint32_t kEnglishUnitedStates = 1033;

std::optional<uint32_t> FindLocale(const std::string& name) {
  for (const TLocaleEntry& e : kLocales)
    if (name == e.Name) return e.Lcid;
  return std::nullopt;
}

std::string FirstLocaleVariable(const char* category) {
  for (const char* name : {"LC_ALL", category, "LANG"}) {
    std::string v = EnvironmentValue(name);
    if (!v.empty()) return v;
  }
  return {};
}

std::string FormatNow(const char* format) {
  std::string name = FirstLocaleVariable("LC_TIME");
  locale_t loc = ::newlocale(LC_TIME_MASK, name.c_str(), nullptr);
  if (!loc) loc = ::newlocale(LC_TIME_MASK, "C", nullptr);
  time_t now = ::time(nullptr);
  struct tm local{};
  ::localtime_r(&now, &local);
  std::string out(256, '\0');
  size_t n = loc ? ::strftime_l(out.data(), out.size(), format, &local, loc)
                 : ::strftime(out.data(), out.size(), format, &local);
  if (loc) ::freelocale(loc);
  out.resize(n);
  return out;
}

}  // namespace

std::string GetHostComputerName() {
  struct utsname u{};
  if (::uname(&u) != 0) return {};
  return u.nodename;
}

std::string GetLoginUserName() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  struct passwd pw{};
  struct passwd* found = nullptr;
  while (::getpwuid_r(::geteuid(), &pw, buffer.data(), buffer.size(), &found) == ERANGE)
    buffer.resize(buffer.size() * 2);
  if (found && found->pw_name && found->pw_name[0]) return found->pw_name;
  std::vector<char> login(LOGIN_NAME_MAX + 1);
  if (::getlogin_r(login.data(), login.size()) == 0 && login[0]) return login.data();
  return EnvironmentValue("USER");
}

HMODULE GetProgramModuleHandle() {
  static void* const program = ::dlopen(nullptr, RTLD_NOW);
  return reinterpret_cast<HMODULE>(program);
}

uint32_t LocaleNameToLCID(std::string_view localeName) {
  std::string name(localeName.substr(0, localeName.find_first_of(".@")));
  size_t sep = name.find_first_of("_-");
  std::string language = name.substr(0, sep);
  std::transform(language.begin(), language.end(), language.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (language.empty() || language == "c" || language == "posix") return kEnglishUnitedStates;
  if (sep != std::string::npos) {
    std::string territory = name.substr(sep + 1);
    std::transform(territory.begin(), territory.end(), territory.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (auto lcid = FindLocale(language + "_" + territory)) return *lcid;
  }
  return FindLocale(language).value_or(kEnglishUnitedStates);
}

uint32_t GetSystemDefaultLCID() { return LocaleNameToLCID(FirstLocaleVariable("LC_MESSAGES")); }

std::string FormatCurrentDateText() { return FormatNow("%x"); }
std::string FormatCurrentTimeText() { return FormatNow("%X"); }

bool IsMainThread() { return ::gettid() == ::getpid(); }
uint32_t GetCurrentThreadId() { return static_cast<uint32_t>(::gettid()); }
uint32_t GetMainThreadId() { return static_cast<uint32_t>(::getpid()); }

uint64_t GetAddressSpaceLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
  return static_cast<uint64_t>(limit.rlim_cur);
}
