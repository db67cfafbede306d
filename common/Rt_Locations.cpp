/*
 * Works out where the running program is installed and derives from that its folders, registry
 * keys, version texts and the list of earlier installations. The chain starts at the program
 * folder, which decides the layout; the layout gives the System folder and its "PrefFolder.ini",
 * and the registry and that file give the application folder name on which the user and shared
 * folders are built. Costly answers are kept in one process-wide record behind a mutex until
 * ResetLocations clears them. The mutex is not recursive and the functions call one another
 * freely, so a value is computed with the lock released and stored afterwards.
 */
#include "common/Rt_Locations.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include "common/RT_ClientServerInterface.h"
#include "base/RT_Numbers.h"
#include "common/RT_StrUtils.h"
#include "base/RT_Text.h"
#include "platform/DynamicLibrary.h"
#include "platform/ExportBinding.h"
#include "platform/IniFiles.h"
#include "platform/Registry.h"
#include "platform/SpecialFolders.h"
#include "platform/SystemInfo.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPreferenceLocation = "Preference Location";
constexpr const char* kPreviousLocations = "Previous Locations";
constexpr const char* kDefaultApplication = "Korvan2004";
// Starts with its own separator because it is appended directly to a key path.
constexpr const char* kClientKeyName = "\\BenchPilot";
constexpr const char* kToolchainLibrary = "ToolchainManager.dll";

// Everything kept for the process, with the program folder given by ResetLocations.
struct TKept {
  // Empty when none was given, otherwise ends in a slash. It stands in for both the program's
  // folder and the module's.
  std::string ProgramFolderOverride;
  // In the optional members no value means "not worked out yet", which differs from an empty text
  // that was worked out and kept.
  std::optional<bool> PrefFolderLayout;
  std::optional<std::string> SystemFolder;
  std::optional<std::string> ApplicationFolderName;
  std::optional<std::string> CommonDocumentsPath;
  std::optional<std::string> DocumentsInstallPath;
  // An empty text is kept too and means that no folder holds the library, so the extensions are
  // not walked again.
  std::optional<std::string> ToolchainRoot;
  std::optional<std::string> EmbeddedConstraintFiles;
  std::optional<std::vector<TPrevSettings>> PrevSettings;
  // Separate from the table below, because a missing file leaves the table without a value and
  // must still count as read.
  bool LanguageMappingsRead = false;
  std::optional<std::vector<std::pair<int32_t, int32_t>>> LanguageMappings;
  bool InstallationFolderApplied = false;
  // This and the given ini path are set by the host rather than worked out, so ResetLocations
  // carries them over.
  TClientVersionQuery ClientVersionQuery;
  std::string IniPathGiven;
};

// A function-local static is built on first use, so the lock also works when another static's
// initialiser asks for a folder.
std::mutex& KeptLock() {
  static std::mutex m;
  return m;
}
// The caller must hold KeptLock for as long as it uses the reference.
TKept& Kept() {
  static TKept kept;
  return kept;
}

// Reads a kept value under the lock, or computes it without the lock and keeps it.
template <class T, class Compute>
T KeptValue(std::optional<T> TKept::*member, Compute compute) {
  {
    std::lock_guard lock(KeptLock());
    if ((Kept().*member)) return *(Kept().*member);
  }
  // The computation may itself ask for other kept values, which would deadlock if the lock were
  // still held here.
  T value = compute();
  std::lock_guard lock(KeptLock());
  // Two threads may compute the same value at once; the first one stored wins and both return it.
  if (!(Kept().*member)) Kept().*member = value;
  return *(Kept().*member);
}

std::string ProgramFolderOverride() {
  std::lock_guard lock(KeptLock());
  return Kept().ProgramFolderOverride;
}

// An empty path becomes "/", so callers that must tell "unknown" apart test for it beforehand.
std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

bool EndsWithSeparator(std::string_view path) { return !path.empty() && (path.back() == '/' || path.back() == '\\'); }

// Takes off one separator at most: "/opt/k/" gives "/opt/k", "/opt/k//" gives "/opt/k/", and "/"
// gives an empty text.
std::string WithoutTrailingSeparator(std::string_view path) {
  if (EndsWithSeparator(path)) path.remove_suffix(1);
  return std::string(path);
}

// The slash stays on the result: "/opt/k/app" gives "/opt/k/". A name without a slash gives an
// empty text.
std::string FolderOfFile(const std::string& file) {
  size_t slash = file.rfind('/');
  return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

// The folder that holds this module's code (the program, or the library this runtime is linked into).
std::string ModuleFolder() {
  std::string given = ProgramFolderOverride();
  if (!given.empty()) return given;
  // Only the address matters: it lies inside this module, so looking up its owner finds this
  // module's file even when the host program is a different file.
  static const int anchor = 0;
  return FolderOfFile(GetModuleFilePathOf(&anchor));
}

// The trailing separator has to go first, or the last slash found would be the folder's own:
// "/opt/k/System/" gives "/opt/k/", and "/" gives an empty text.
std::string ParentFolder(const std::string& folder) {
  std::string f = WithoutTrailingSeparator(folder);
  return FolderOfFile(f);
}

// With an error code instead of an exception, a path that cannot be examined simply counts as
// absent.
bool FileExists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool FolderExists(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

// base + "/" + name, created with its parents; empty when the base is unknown.
std::string CreatedFolder(const std::string& base, const std::string& name) {
  if (base.empty()) return {};
  std::string folder = WithoutTrailingSeparator(base) + "/" + name;
  std::error_code ec;
  // The outcome is not looked at: the path is returned whether or not the folder could be made, so
  // a caller finds out when it uses it.
  fs::create_directories(folder, ec);
  return folder;
}

// base + "/" + name below the user's folder of that kind, made and checked as the user's own
// (ForceUserFolder) before anything is written in it; empty when that folder is unknown. A folder
// that is refused or cannot be made raises an Exception naming it.
std::string CreatedUserFolder(TUserFolderKind kind, const std::string& base, const std::string& name) {
  if (base.empty()) return {};
  std::string folder, error;
  if (!ForceUserFolder(kind, name, folder, error)) throw Exception(error);
  return folder;
}

// An application folder name must stay one folder below its base and one key below "Software".
bool IsPlainFolderName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos;
}

std::string ComputeSystemFolder() {
  if (IsPrefFolderLayout()) {
    std::string folder = WithSlash(ModuleFolder());
    // The search ignores case and accepts a match at any depth: "/opt/k/system/" and
    // "/opt/k/System/x/" stay as they are, while "/opt/k/bin/" becomes "/opt/k/bin/System/".
    if (AsciiLowerCase(folder).find("/system/") == std::string::npos) folder += "System/";
    return folder;
  }
  return GetProgramFolder() + "System/";
}

// The preference-location file of step B: beside the System folder in the PrefFolder layout, else
// the System folder's, else the program folder's.
std::string PreferenceLocationFile() {
  // For a program in "/opt/k/bin/" this is "/opt/k/System/PrefFolder.ini", the same file whose
  // presence decided the layout.
  if (IsPrefFolderLayout()) return ParentFolder(GetProgramFolder()) + "System/PrefFolder.ini";
  // Asks for the computed folder rather than SpecialFolder_KorvanSystem, so reading a preference
  // does not depend on the installation folder having been applied.
  std::string inSystem = ComputeSystemFolder() + "PrefFolder.ini";
  if (FileExists(inSystem)) return inSystem;
  return GetProgramFolder() + "PrefFolder.ini";
}

// A value of "Preference Location" when the file, the section and the name all exist.
std::optional<std::string> PreferenceLocationValue(const std::string& name) {
  std::string file = PreferenceLocationFile();
  if (!FileExists(file)) return std::nullopt;
  try {
    TIniFile ini(file);
    if (!ini.ValueExists(kPreferenceLocation, name)) return std::nullopt;
    return ini.ReadString(kPreferenceLocation, name, "");
  } catch (const EIniFileException&) {
    // A file that cannot be read as an ini file is treated like one without the value, so callers
    // go on to their next source.
    return std::nullopt;
  }
}

// A value kept once found; a missing one is looked up again next time.
std::string FoundOnceValue(std::optional<std::string> TKept::*member, const std::string& name) {
  {
    std::lock_guard lock(KeptLock());
    if (Kept().*member) return *(Kept().*member);
  }
  std::optional<std::string> value = PreferenceLocationValue(name);
  // Nothing is stored for a missing value, which is what makes the next call look again. A name
  // that is present with an empty value counts as found and is kept.
  if (!value) return {};
  std::lock_guard lock(KeptLock());
  Kept().*member = *value;
  return *value;
}

// A value of "Preference Location" in the System folder's own "PrefFolder.ini".
std::string SystemPrefFolderValue(const std::string& name) {
  // Looks in the System folder alone, without the fallback to the program folder that
  // PreferenceLocationFile has. A missing file, section or name gives an empty text.
  std::string file = SpecialFolder_KorvanSystem() + "PrefFolder.ini";
  if (!FileExists(file)) return {};
  try {
    return TIniFile(file).ReadString(kPreferenceLocation, name, "");
  } catch (const EIniFileException&) {
    return {};
  }
}

// Tries the user's registry, then the preference file, then the built-in name. A value that is not
// a plain folder name is passed over, so the next source still gets its turn.
std::string ComputeApplicationFolderName() {
  try {
    TRegistry reg(HKEY_CURRENT_USER);
    if (reg.KeyExists("Software\\Korvan2004") && reg.OpenKeyReadOnly("Software\\Korvan2004\\Preference Location") &&
        reg.ValueExists("Application")) {
      std::string value = reg.ReadString("Application");
      if (IsPlainFolderName(value)) return value;
    }
  } catch (const ERegistryException&) {
    // a value of another kind does not count
  }
  std::optional<std::string> fromFile = PreferenceLocationValue("Application");
  if (fromFile && IsPlainFolderName(*fromFile)) return *fromFile;
  return kDefaultApplication;
}

std::string LibraryFolder() { return SpecialFolder_KorvanLibrary(); }

// ---- Language mappings --------------------------------------------------------------------------

std::vector<std::pair<int32_t, int32_t>> ParseLanguageMappings(const std::string& text) {
  // Each line reads "from=to", so "2057=1033\r\n" adds the pair (2057, 1033). Lines without "=" or
  // with a side that is not a number are skipped; "1=2=3" is one of those, since the split is at
  // the first "=".
  std::vector<std::pair<int32_t, int32_t>> table;
  size_t start = 0;
  // The comparison includes the end so that a last line without a line break is still taken. After
  // it, start is one past the size and the loop ends.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t eq = line.find('=');
    int32_t from = 0, to = 0;
    if (eq != std::string_view::npos && TryStrToInt(line.substr(0, eq), from) && TryStrToInt(line.substr(eq + 1), to))
      table.emplace_back(from, to);
    start = end + 1;
  }
  return table;
}

// The first pair in file order whose left side matches decides; a language without a pair, or
// without a table, maps to itself.
int32_t MapLanguage(int32_t lcid) {
  bool read = false;
  {
    std::lock_guard lock(KeptLock());
    read = Kept().LanguageMappingsRead;
  }
  if (!read) {
    // Read once; a file that cannot be read counts as absent for the rest of the process.
    std::optional<std::vector<std::pair<int32_t, int32_t>>> table;
    // Must run without the lock, because finding the resources folder takes it.
    const std::string file = SpecialFolder_KorvanSystemResources() + "LanguageMappings.dat";
    try {
      if (FileExists(file)) table = ParseLanguageMappings(LoadAnsiStringFromFile(file));
    } catch (const Exception&) {
    }
    std::lock_guard lock(KeptLock());
    // Another thread may have finished reading meanwhile; its table then stays. Flag and table
    // change under the same lock, so a reader never sees the flag without the table.
    if (!Kept().LanguageMappingsRead) {
      Kept().LanguageMappings = std::move(table);
      Kept().LanguageMappingsRead = true;
    }
  }
  std::lock_guard lock(KeptLock());
  if (Kept().LanguageMappings)
    for (const auto& [from, to] : *Kept().LanguageMappings)
      if (from == lcid) return to;
  return lcid;
}

bool UseSystemLocaleLanguage() {
  using TGetUseSystemLocaleLanguage = bool (*)();
  // The program's exports are fixed for the life of the process: the entry is looked up once.
  static const auto get = BindProgramExport<TGetUseSystemLocaleLanguage>("ClientAPI_GetUseSystemLocaleLanguage");
  // A program without this export answers false, which selects the System folder instead of a
  // localized one.
  return get && get();
}

std::string LocalizedFolderBelow(const std::string& resources) {
  const int32_t lcid = static_cast<int32_t>(GetSystemDefaultLCID());
  // For language 1031 without a mapping this tries "1031/" first. If that folder does not exist,
  // the fallback keeps the low ten bits, the primary language: 1031 & 0x3FF is 7, so "7/". The
  // fallback is returned without checking that it exists.
  std::string folder = resources + std::to_string(MapLanguage(lcid)) + "/";
  if (FolderExists(folder)) return folder;
  return resources + std::to_string(lcid & 0x3FF) + "/";
}

// ---- Earlier installations ----------------------------------------------------------------------

// "True"/"False" in any case, or a number (non-zero true); anything else false.
bool ReadBooleanText(const std::string& text) {
  if (AsciiSameText(text, "True")) return true;
  if (AsciiSameText(text, "False")) return false;
  int32_t n = 0;
  return TryStrToInt(text, n) && n != 0;
}

// 16 hexadecimal digits: the double's eight bytes in memory order.
std::optional<double> ReadDateBytes(const std::string& text) {
  // On a little-endian machine "0000000000F9E540" holds the bytes of 0x40E5F90000000000, which is
  // 45000.0.
  if (text.size() != 16) return std::nullopt;
  unsigned char bytes[8];
  for (int i = 0; i < 8; ++i) {
    int value = 0;
    for (int j = 0; j < 2; ++j) {
      char c = text[size_t(i * 2 + j)];
      int digit = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
      if (digit < 0) return std::nullopt;
      // Two digits make one byte, high digit first: "F9" gives 15 * 16 + 9 = 249.
      value = value * 16 + digit;
    }
    bytes[i] = static_cast<unsigned char>(value);
  }
  double date;
  // Copying the bytes avoids reading the array through a pointer to double, which the language
  // does not allow.
  std::memcpy(&date, bytes, sizeof date);
  // A NaN compares false with everything and would break the ordering that the sort by release
  // date relies on.
  if (!std::isfinite(date)) return std::nullopt;
  return date;
}

// Step 2: an installation without a documents folder of its own takes the folder its workspace
// preferences name when the program lies beside it.
std::string DocumentsFolderFromWorkspacePreferences(const std::string& appFolder) {
  try {
    TRegistry reg(HKEY_CURRENT_USER);
    if (!reg.OpenKeyReadOnly("Software\\" + appFolder + "\\BenchPilot\\Preferences\\WorkspaceManager\\Workspace Preferences"))
      return {};
    std::string libraryPath = reg.ReadString("Default Library Path");
    if (libraryPath.empty()) return {};
    // With a library path of "/srv/docs/Library" the parent is "/srv/docs/". The answer is
    // "/srv/docs", provided a file with the running program's own name lies there.
    fs::path folder = fs::path(GetExpandedEnvironmentPath(libraryPath));
    std::error_code ec;
    // The error code is tested after the normalising, which is harmless because a failed call
    // yields an empty path.
    folder = fs::absolute(folder, ec).lexically_normal();
    if (ec) return {};
    fs::path parent = (folder / "..").lexically_normal();
    std::string programName = fs::path(GetProgramFilePath()).filename().string();
    if (!FileExists((parent / programName).string())) return {};
    return WithoutTrailingSeparator(parent.string());
  } catch (const ERegistryException&) {
    return {};
  }
}

void ReadPreviousLocations(std::vector<TPrevSettings>& list) {
  std::string file = SpecialFolder_KorvanSystem() + "PrefFolder.ini";
  if (!FileExists(file)) return;
  std::optional<TIniFile> ini;
  try {
    ini.emplace(file);
  } catch (const EIniFileException&) {
    return;
  }
  const std::string appData = SpecialFolder_ApplicationData();
  // Entries are numbered from 1 without gaps: the first number lacking one of the four required
  // names ends the list, so entry 3 is not reached when "Build2" is missing.
  for (int n = 1;; ++n) {
    const std::string k = std::to_string(n);
    bool all = true;
    for (const char* name : {"Name", "Application", "ReleaseDate", "Build"})
      all = all && ini->ValueExists(kPreviousLocations, name + k);
    if (!all) break;
    TPrevSettings e;
    e.Name = ini->ReadString(kPreviousLocations, "Name" + k, "");
    e.AppSettingsFolder = ini->ReadString(kPreviousLocations, "Application" + k, "");
    double date = ini->ReadFloat(kPreviousLocations, "ReleaseDate" + k, 0);
    // An unusable date becomes 0 and the entry stays, whereas a registered build with an
    // unreadable date is dropped.
    e.ReleaseDate = std::isfinite(date) ? date : 0;
    // The entry gives one build text, which serves as both the short and the full build.
    e.Build = e.FullBuild = ini->ReadString(kPreviousLocations, "Build" + k, "");
    e.DocInstallFolder = ini->ReadString(kPreviousLocations, "DocumentsInstallPath" + k, "");
    // Checked before the name is used in a registry key or a path below. Only this entry is
    // skipped; the numbering goes on.
    if (!IsPlainFolderName(e.AppSettingsFolder)) continue;
    if (e.DocInstallFolder.empty()) e.DocInstallFolder = DocumentsFolderFromWorkspacePreferences(e.AppSettingsFolder);
    // An entry counts only while its settings folder still exists for this user. When the user's
    // folder is unknown, none does.
    if (!appData.empty() && FolderExists(appData + "/" + e.AppSettingsFolder)) list.push_back(std::move(e));
  }
}

void ReadRegisteredBuilds(std::vector<TPrevSettings>& list) {
  constexpr const char* kBuilds = "\\Software\\Korvan\\Builds";
  const std::string installationName = GetInstallationName();
  std::vector<std::string> builds;
  try {
    TRegistry reg(HKEY_LOCAL_MACHINE);
    if (!reg.OpenKeyReadOnly(kBuilds)) return;
    // The names are collected first and each build is then opened through a registry object of its
    // own, so a failure on one cannot disturb the others.
    builds = reg.GetKeyNames();
  } catch (const ERegistryException&) {
    return;
  }
  for (const std::string& build : builds) {
    try {
      TRegistry reg(HKEY_LOCAL_MACHINE);
      if (!reg.OpenKeyReadOnly(std::string(kBuilds) + "\\" + build)) continue;
      bool all = true;
      for (const char* name : {"Name", "Application", "ReleaseDate", "Build"}) all = all && reg.ValueExists(name);
      if (!all) continue;
      TPrevSettings e;
      e.Name = reg.ReadString("Name");
      // A build belongs to this product when the names agree in any case. The one fixed name is
      // also accepted for an installation whose name contains "Korvan Designer".
      bool sameProduct = AsciiSameText(e.Name, installationName) ||
                         (AsciiSameText(e.Name, "Korvan Designer Release 10") &&
                          installationName.find("Korvan Designer") != std::string::npos);
      if (!sameProduct) continue;
      e.AppSettingsFolder = reg.ReadString("Application");
      if (!IsPlainFolderName(e.AppSettingsFolder)) continue;
      e.Build = reg.ReadString("Build");
      // The full build falls back to the short one both when the value is absent and when it is
      // empty, since the latest-index search compares full builds.
      e.FullBuild = reg.ValueExists("FullBuild") ? reg.ReadString("FullBuild") : e.Build;
      if (e.FullBuild.empty()) e.FullBuild = e.Build;
      e.CurrentlyInstalled = ReadBooleanText(reg.ReadString("Installed"));
      e.IsBeta = ReadBooleanText(reg.ReadString("Beta"));
      std::optional<double> date = ReadDateBytes(reg.ReadString("ReleaseDate"));
      if (!date) continue;
      e.ReleaseDate = *date;
      e.DocInstallFolder = reg.ReadString("DocumentsInstallPath");
      // Added as the last step, so an exception while reading leaves no half-filled entry in the
      // list.
      list.push_back(std::move(e));
    } catch (const ERegistryException&) {
      // a build whose values cannot be read is dropped
    }
  }
}

std::vector<TPrevSettings> BuildPrevSettings() {
  ApplyInstallationFolder();
  std::vector<TPrevSettings> list;
  ReadPreviousLocations(list);
  ReadRegisteredBuilds(list);
  // Oldest first. The sort is stable, so for equal dates the entries from the file stay ahead of
  // the registered ones. The resulting positions are the indexes the GetPrevSettings functions
  // take.
  std::stable_sort(list.begin(), list.end(),
                   [](const TPrevSettings& a, const TPrevSettings& b) { return a.ReleaseDate < b.ReleaseDate; });
  return list;
}

// The reference outlives the lock. That works because the list is not changed once stored, but
// neither it nor a pointer into it may be used across ResetLocations.
const std::vector<TPrevSettings>& PrevSettings() {
  {
    std::lock_guard lock(KeptLock());
    if (Kept().PrevSettings) return *Kept().PrevSettings;
  }
  std::vector<TPrevSettings> list = BuildPrevSettings();
  std::lock_guard lock(KeptLock());
  if (!Kept().PrevSettings) Kept().PrevSettings = std::move(list);
  return *Kept().PrevSettings;  // never replaced until ResetLocations
}

// Null for an index outside the list, including the -1 that GetPrevSettings_LatestIndex answers
// when it finds nothing.
const TPrevSettings* PrevSettingsAt(int index) {
  const std::vector<TPrevSettings>& list = PrevSettings();
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
  return &list[static_cast<size_t>(index)];
}

std::string RemoveFirst(std::string text, std::string_view what) {
  size_t at = text.find(what);
  if (at != std::string::npos) text.erase(at, what.size());
  return text;
}

}  // namespace

// ---- Set-up --------------------------------------------------------------------------------------

void ResetLocations(const std::string& programFolder) {
  {
    std::lock_guard lock(KeptLock());
    // Saved before the record is replaced by a fresh one, which would otherwise wipe the two
    // values the host has set.
    TClientVersionQuery query = std::move(Kept().ClientVersionQuery);
    std::string iniPath = std::move(Kept().IniPathGiven);
    Kept() = TKept{};
    Kept().ClientVersionQuery = std::move(query);
    Kept().IniPathGiven = std::move(iniPath);
    Kept().ProgramFolderOverride = programFolder.empty() ? std::string() : WithSlash(programFolder);
  }
  // Called after the lock is released, because it takes the lock itself. It does its work again
  // since the reset cleared its flag.
  ApplyInstallationFolder();
}

void ApplyInstallationFolder() {
  {
    std::lock_guard lock(KeptLock());
    if (Kept().InstallationFolderApplied) return;
  }
  // Uses the computing function, because SpecialFolder_KorvanSystem calls back into this one and
  // the flag is not set yet, so the two would recurse without end. "/opt/k/System/" gives
  // "/opt/k/".
  std::string installation = ParentFolder(ComputeSystemFolder());
  SetInstallationFolder(installation);
  std::lock_guard lock(KeptLock());
  Kept().InstallationFolderApplied = true;
}

// An empty query is allowed and makes GetClientVersion answer an empty text.
void SetClientVersionQuery(TClientVersionQuery query) {
  std::lock_guard lock(KeptLock());
  Kept().ClientVersionQuery = std::move(query);
}

void SetGivenIniPath(const std::string& folder) {
  std::lock_guard lock(KeptLock());
  // An empty folder makes GetIniPath go back to the user's application data folder.
  Kept().IniPathGiven = folder;
}

// ---- Installation and settings -------------------------------------------------------------------

bool IsPrefFolderLayout() {
  // The answer is kept, so a preference file that appears or disappears later does not switch the
  // layout until ResetLocations.
  return KeptValue<bool>(&TKept::PrefFolderLayout,
                         [] { return FileExists(ParentFolder(GetProgramFolder()) + "System/PrefFolder.ini"); });
}

std::string GetProgramFolder() {
  std::string given = ProgramFolderOverride();
  if (!given.empty()) return given;
  // Ends in a slash in every case, which lets callers append names directly.
  return WithSlash(FolderOfFile(GetProgramFilePath()));
}

std::string SpecialFolder_KorvanSystem() {
  ApplyInstallationFolder();
  {
    std::lock_guard lock(KeptLock());
    if (Kept().SystemFolder) return *Kept().SystemFolder;
  }
  // It cannot change while the program runs: kept once the program's folder is known.
  std::string folder = ComputeSystemFolder();
  // A path that is not absolute is answered but not kept, so a later call tries again.
  if (folder.empty() || folder.front() != '/') return folder;
  std::lock_guard lock(KeptLock());
  if (!Kept().SystemFolder) Kept().SystemFolder = folder;
  return *Kept().SystemFolder;
}

std::string GetFullBuild() {
  std::string full = SystemPrefFolderValue("FullBuild");
  return full.empty() ? SystemPrefFolderValue("Build") : full;
}

std::string GetInstallationUniqueID() {
  // Spaces and control characters at the end are then cut off, while leading ones stay. The cast
  // to unsigned keeps bytes above 127 from turning negative and being cut as well.
  std::string id = SystemPrefFolderValue("UniqueID");
  while (!id.empty() && static_cast<unsigned char>(id.back()) <= ' ') id.pop_back();
  return id;
}

std::string GetInstallationName() { return SystemPrefFolderValue("Name"); }

std::string GetApplicationFolderName() {
  return KeptValue<std::string>(&TKept::ApplicationFolderName, ComputeApplicationFolderName);
}

std::string SpecialKey_SoftwareKorvanApp() { return "Software\\" + GetApplicationFolderName(); }

// With the default application name this is "Software\Korvan2004\BenchPilot".
std::string SpecialKey_SoftwareKorvanAppZeb() { return SpecialKey_SoftwareKorvanApp() + kClientKeyName; }

std::string GetIniPath() {
  std::string given;
  {
    std::lock_guard lock(KeptLock());
    given = Kept().IniPathGiven;
  }
  given = WithoutTrailingSeparator(given);
  // The default is asked for only when nothing was given, because asking for it also creates the
  // folder and can raise an Exception.
  return given.empty() ? SpecialFolder_KorvanApplicationData() : given;
}

std::string GetClientVersion() {
  TClientVersionQuery query;
  {
    std::lock_guard lock(KeptLock());
    // Copied so that it runs without the lock and may itself ask for locations.
    query = Kept().ClientVersionQuery;
  }
  std::string version;
  if (!query || !query(version)) return {};
  if (std::count(version.begin(), version.end(), '.') >= 4) return "INVALID";
  return version;
}

std::string RemoveReleaseSuffix(std::string_view text) {
  // The form with the comma goes first. Taking " Release 10" out of "Designer, Release 10" first
  // would leave "Designer," with its comma.
  return RemoveFirst(RemoveFirst(std::string(text), ", Release 10"), " Release 10");
}

std::string GetLastVersionPart(std::string_view text) {
  // "10.2.45" gives "45". A split without parts raises an error, because the last element of an
  // empty list must not be read.
  std::vector<std::string> items = SplitDelimitedText(text, '.');
  if (items.empty()) throw EConvertError("The version text '" + std::string(text) + "' has no parts");
  return items.back();
}

// ---- Folders of this installation ----------------------------------------------------------------

std::string SpecialFolder_KorvanApplicationData() {
  // Asking for the folder also makes it, so this raises an Exception when it is refused. The
  // answer is empty when the user's configuration folder is unknown.
  return CreatedUserFolder(TUserFolderKind::Configuration, SpecialFolder_ApplicationData(), GetApplicationFolderName());
}

std::string SpecialFolder_KorvanAllUserApplicationData() {
  ApplyInstallationFolder();
  // Failure to make the shared folder is not reported, unlike with the user's own folders.
  return CreatedFolder(SpecialFolder_AllUserApplicationData(), GetApplicationFolderName());
}

std::string SpecialFolder_KorvanLocalApplicationData() {
  return CreatedUserFolder(TUserFolderKind::Data, SpecialFolder_LocalApplicationData(), GetApplicationFolderName());
}

std::string SpecialFolder_KorvanUserCache() {
  return CreatedUserFolder(TUserFolderKind::Cache, SpecialFolder_UserCache(), GetApplicationFolderName());
}

std::string SpecialFolder_KorvanQuilletApplicationData() {
  return CreatedUserFolder(TUserFolderKind::Configuration, SpecialFolder_ApplicationData(),
                           GetApplicationFolderName() + "/Quillet");
}

std::string SpecialFolder_KorvanAllUserDocuments() {
  ApplyInstallationFolder();
  // An installation path from the preferences is taken as it is. Otherwise the application folder
  // name goes below the common documents path, or below the system's shared documents when that is
  // missing too: "/srv/docs" becomes "/srv/docs/Korvan2004". The folder is not created.
  std::string install = WithoutTrailingSeparator(FoundOnceValue(&TKept::DocumentsInstallPath, "DocumentsInstallPath"));
  if (!install.empty()) return install;
  std::string base = WithoutTrailingSeparator(FoundOnceValue(&TKept::CommonDocumentsPath, "CommonDocumentsPath"));
  if (base.empty()) base = SpecialFolder_AllUserDocuments();
  if (base.empty()) return {};
  return base + "/" + GetApplicationFolderName();
}

std::string SpecialFolder_MyDesigns() {
  std::string documents = SpecialFolder_MyDocuments();
  return documents.empty() ? std::string() : documents + "/My Designs";
}

namespace {
// An unknown folder stays empty. Appending regardless would turn it into a path at the root, such
// as "/Templates/".
std::string Below(const std::string& folder, const char* name) { return folder.empty() ? std::string() : folder + name; }
}  // namespace

std::string SpecialFolder_DesignTemplates() { return Below(SpecialFolder_KorvanAllUserDocuments(), "/Templates/"); }
std::string SpecialFolder_DesignExamples() { return Below(SpecialFolder_KorvanAllUserDocuments(), "/Examples/"); }
// The shared documents folder comes without a trailing slash, so names below it start with one.
// This result ends in a slash, so the folders below the library do not.
std::string SpecialFolder_KorvanLibrary() { return Below(SpecialFolder_KorvanAllUserDocuments(), "/Library/"); }
std::string SpecialFolder_KorvanSystemLibrary() { return SpecialFolder_KorvanLibrary(); }
std::string SpecialFolder_LibraryIntegrated() { return SpecialFolder_KorvanLibrary(); }
std::string SpecialFolder_KorvanLibraryEDIF() { return Below(LibraryFolder(), "EDIF/"); }
std::string SpecialFolder_LibraryVHDL() { return Below(LibraryFolder(), "VHDL/"); }
std::string SpecialFolder_LibraryVHDLModels() { return Below(SpecialFolder_LibraryVHDL(), "Models/"); }
std::string SpecialFolder_KorvanConstraintFiles() { return Below(LibraryFolder(), "FPGA/"); }
std::string SpecialFolder_DeviceImages() { return Below(LibraryFolder(), "DeviceImages/"); }

std::string SpecialFolder_KorvanEmbeddedConstraintFiles() {
  return KeptValue<std::string>(&TKept::EmbeddedConstraintFiles, [] {
    const std::string system = SpecialFolder_KorvanSystem();
    // A kept value asked for inside another's computation, which works because KeptValue computes
    // without the lock.
    std::string root = KeptValue<std::string>(&TKept::ToolchainRoot, [&system] {
      if (!FindSharedLibraryFile(system + kToolchainLibrary).empty()) return system;
      std::string found;
      ForEachActiveExtension([&found](const std::string& folder, bool& stop) {
        // Leaving without setting stop moves on to the next extension; the first one that has the
        // library ends the walk.
        if (FindSharedLibraryFile(folder + kToolchainLibrary).empty()) return;
        found = folder;
        stop = true;
      });
      return found;
    });
    if (root.empty()) return std::string();
    // A toolchain in the System folder uses the shared library folder, while one in an extension
    // brings its own "Library/Embedded/". Without a toolchain the answer is empty.
    if (AsciiSameText(root, system)) return Below(LibraryFolder(), "Embedded/");
    return root + "Library/Embedded/";
  });
}

std::string SpecialFolder_ExportPreferences() { return Below(SpecialFolder_KorvanApplicationData(), "/ExportPreferences/"); }
std::string SpecialFolder_KorvanExtensions() { return Below(SpecialFolder_KorvanAllUserApplicationData(), "/Extensions/"); }
std::string SpecialFolder_KorvanHelp() { return GetProgramFolder() + "Help/"; }
std::string SpecialFolder_Scripts() { return GetProgramFolder() + "Scripts/"; }
// The System folder ends in a slash, so this and the folders after it append their names directly.
// None of them is created or checked here.
std::string SpecialFolder_KorvanSystemResources() { return SpecialFolder_KorvanSystem() + "Resources/"; }
std::string SpecialFolder_DesktopLayouts() { return SpecialFolder_KorvanSystem() + "Desktop Layouts/"; }
std::string SpecialFolder_KorvanSystemButtons() { return SpecialFolder_KorvanSystem() + "Buttons/"; }
std::string SpecialFolder_KorvanSystemDocumentImages() { return SpecialFolder_KorvanSystem() + "DocumentImages/"; }
std::string SpecialFolder_DocumentIcons() { return SpecialFolder_KorvanSystem() + "DocumentIcons/"; }
std::string SpecialFolder_Graphics() { return SpecialFolder_KorvanSystem() + "Graphics/"; }
std::string SpecialFolder_SmallButtons() { return SpecialFolder_Graphics() + "SmallButtons/"; }
std::string SpecialFolder_LargeButtons() { return SpecialFolder_Graphics() + "LargeButtons/"; }
std::string SpecialFolder_SystemNavImages() { return SpecialFolder_KorvanSystem() + "NavImages/"; }
std::string SpecialFolder_SystemNavPages() { return SpecialFolder_KorvanSystem() + "NavPages/"; }
std::string SpecialFolder_KorvanSystemTemplates() { return SpecialFolder_KorvanSystem() + "Templates/"; }
std::string SpecialFolder_Installation() { return SpecialFolder_KorvanSystem() + "Installation/"; }
std::string SpecialFolder_KorvanSystemWizardImages() { return SpecialFolder_KorvanSystem() + "Wizard Images/"; }

std::string GetLocalizedResourcesFolder() {
  if (!UseSystemLocaleLanguage()) return SpecialFolder_KorvanSystem();
  return LocalizedFolderBelow(SpecialFolder_KorvanSystemResources());
}

std::string GetServerLocalizedResourcesFolder(const std::string& serverFolder) {
  // Without the system locale the server's folder plays no part and the System folder is answered.
  if (!UseSystemLocaleLanguage()) return SpecialFolder_KorvanSystem();
  return LocalizedFolderBelow(WithSlash(serverFolder) + "Resources/");
}

std::string SpecialFolder_KorvanLocalHelp() { return GetLocalizedResourcesFolder() + "Help/"; }

// ---- Path variables ------------------------------------------------------------------------------

namespace {
std::optional<std::string> EnvironmentValue(const std::string& name) {
  if (name.empty()) return std::nullopt;
  const char* v = std::getenv(name.c_str());
  // A variable that is set but empty counts as not set, so its name stays in the path.
  if (!v || !*v) return std::nullopt;
  return std::string(v);
}
}  // namespace

std::string GetExpandedEnvironmentPath(std::string_view path) {
  // Expansion takes place only when the path starts with a variable that is set. "/x/%HOME%" comes
  // back unchanged, and so does "%%", whose name is empty.
  if (path.empty() || path.front() != '%') return std::string(path);
  size_t close = path.find('%', 1);
  if (close == std::string_view::npos || !EnvironmentValue(std::string(path.substr(1, close - 1))))
    return std::string(path);
  std::string out;
  size_t p = 0;
  while (p < path.size()) {
    size_t open = path.find('%', p);
    if (open == std::string_view::npos) break;
    size_t end = path.find('%', open + 1);
    if (end == std::string_view::npos) break;
    out.append(path.substr(p, open - p));
    // With HOME as "/home/u", "%HOME%/%NO%HOME%" becomes "/home/u/%NO/home/u": the unknown "%NO"
    // is copied, and its closing "%" then opens "%HOME%". Each round moves p past the opening "%",
    // so the loop ends.
    if (auto value = EnvironmentValue(std::string(path.substr(open + 1, end - open - 1)))) {
      out += *value;
      p = end + 1;
    } else {
      out.append(path.substr(open, end - open));  // "%" + name; the closing "%" may open the next one
      p = end;
    }
  }
  out.append(path.substr(p));
  return out;
}

std::string GetContractedEnvironmentPath(std::string_view path) { return WithoutTrailingSeparator(path); }

// ---- Earlier installations -----------------------------------------------------------------------

int GetPrevSettings_Count() { return static_cast<int>(PrevSettings().size()); }

int GetPrevSettings_LatestIndex() {
  const std::vector<TPrevSettings>& list = PrevSettings();
  const std::string current = GetFullBuild();
  int best = -1;
  double bestDate = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    // Entries with the running build's full build are passed over. Because equal dates also count,
    // the last of them wins: dates 10, 20, 20 with the third being the running build give index 1.
    if (list[i].ReleaseDate >= bestDate && list[i].FullBuild != current) {
      best = static_cast<int>(i);
      bestDate = list[i].ReleaseDate;
    }
  }
  return best;
}

std::string GetPrevSettings_Name(int index) {
  const TPrevSettings* e = PrevSettingsAt(index);
  return e ? e->Name : std::string();
}

std::string GetPrevSettings_FullBuild(int index) {
  const TPrevSettings* e = PrevSettingsAt(index);
  return e ? e->FullBuild : std::string();
}

std::string GetPrevSettings_SpecialKey_SoftwareKorvanApp(int index) {
  const TPrevSettings* e = PrevSettingsAt(index);
  return e ? "Software\\" + e->AppSettingsFolder : std::string();
}

std::string GetPrevSettings_SpecialKey_SoftwareKorvanAppZeb(int index) {
  std::string key = GetPrevSettings_SpecialKey_SoftwareKorvanApp(index);
  // An empty key is passed on as it is, so a bad index does not yield the client part alone.
  return key.empty() ? key : key + kClientKeyName;
}

std::string GetPrevSettings_SpecialFolder_KorvanApplicationData(int index) {
  // The folder is only named, not created, unlike the one of the running installation.
  const TPrevSettings* e = PrevSettingsAt(index);
  return e ? Below(SpecialFolder_ApplicationData(), "/") + e->AppSettingsFolder : std::string();
}

// ---- Extensions ----------------------------------------------------------------------------------

void ForEachActiveExtension(const TProcessActiveExtensionCallback& callback) {
  ComPtr<IClient> client = GetClient();
  // Without a client or a plug-in registry there is nothing to walk and the callback is not
  // called. Once the registry is there, a failing call raises an error instead.
  if (!client) return;
  ComPtr<IPluginsRegistry> registry;
  if (Failed(client->GetPluginsRegistry(registry.Put())) || !registry) return;
  int32_t count = 0;
  OleCheck(registry->GetCount(count));
  for (int32_t i = 0; i < count; ++i) {
    ComPtr<IPluginsRegistryItem> item;
    OleCheck(registry->GetItem(i, item.Put()));
    if (!item) continue;
    TPluginsStatus status = psActive;
    OleCheck(item->GetStatus(status));
    if (status != psActive) continue;
    std::string path;
    OleCheck(item->GetPath(path));
    bool stop = false;
    // The folder is handed over with a trailing slash so that the callback can append a file name.
    // An exception from it ends the walk, and the ComPtr objects still release what they hold.
    callback(WithSlash(path), stop);
    if (stop) return;
  }
}
