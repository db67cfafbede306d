// The preference archive with 100 servers' options of 20 values each: writing it
// (SavePreferencesToFile: export, credentials emptied, the INI file, packing), and the older
// archive's import as the settings archive reads it (unpack, parse and check the export, redirect it
// into the temporary key, import, delete the temporary key). Everything lives in a temporary folder
// that HOME and the XDG folders point at.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "common/Rt_Locations.h"
#include "platform/Registry.h"
#include "preferences/OptionsManager.h"
#include "preferences/SettingsArchive.h"
#include "preferences/SystemPreferences.h"

namespace {

constexpr int kServers = 100;
constexpr int kValues = 20;

struct TInstallation {
  std::string Root;
  TInstallation() {
    char pattern[] = "/tmp/zebbenchXXXXXX";
    Root = mkdtemp(pattern);
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "TMPDIR"}) {
      const std::string folder = Root + "/" + name;
      std::filesystem::create_directories(folder);
      setenv(name, folder.c_str(), 1);
    }
    std::filesystem::create_directories(Root + "/inst/System");
    ResetLocations(Root + "/inst/");
    TRegistryTransaction transaction(HKEY_CURRENT_USER);
    for (int s = 0; s < kServers; ++s) {
      TRegistry reg(HKEY_CURRENT_USER);
      reg.OpenKey(GetPreferencesKeyPath() + "Server" + std::to_string(s) + "\\General", true);
      for (int v = 0; v < kValues; ++v) {
        const std::string name = "Value" + std::to_string(v);
        if (v % 3 == 0)
          reg.WriteInteger(name, v * 1000 + s);
        else if (v % 3 == 1)
          reg.WriteString(name, v % 2 ? "1" : "0");
        else
          reg.WriteString(name, "Ω text of server " + std::to_string(s));
      }
    }
    transaction.Commit();
  }
  ~TInstallation() {
    FreeSystemPreferences();
    ResetLocations();
    std::error_code ec;
    std::filesystem::remove_all(Root, ec);
  }
};

void BM_SavePreferencesToFile(benchmark::State& state) {
  TInstallation installation;
  const std::string archive = installation.Root + "/prefs.zip";
  for (auto _ : state) GetSystemPreferences().SavePreferencesToFile(archive);
  state.counters["values"] = kServers * kValues;
}
BENCHMARK(BM_SavePreferencesToFile)->Unit(benchmark::kMillisecond);

void BM_ImportOlderArchive(benchmark::State& state) {
  TInstallation installation;
  const std::string archive = installation.Root + "/prefs.zip";
  GetSystemPreferences().SavePreferencesToFile(archive);
  for (auto _ : state) {
    TManageSettings_SaveLoad reader(true);
    if (!reader.ImportPreferences_FromFile(archive)) state.SkipWithError(reader.LastError().c_str());
  }
  state.counters["values"] = kServers * kValues;
}
BENCHMARK(BM_ImportOlderArchive)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
