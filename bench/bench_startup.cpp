// The program's start-up to its first idle pass plus its shut-down, on generated installations of
// 10, 100 and 1,000 servers that share one library and are the product server's resource
// dependencies (so their resources load at start-up), with and without a valid resource cache.
// The product server posts "Client:QuitFromEDAClient" when asked for the last workspace, so the
// first idle pass ends the run. The start-up and shut-down logs' own totals are counters.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/ChildProcess.h"

#ifndef ZEB_TEST_SERVER_FOLDER
#error "ZEB_TEST_SERVER_FOLDER names the folder of the built test servers"
#endif
#ifndef ZEB_RUNTIME_FILE
#error "ZEB_RUNTIME_FILE names the built shared runtime"
#endif
#ifndef ZEB_PROGRAM_FILE
#error "ZEB_PROGRAM_FILE names the built program"
#endif

namespace {

namespace fs = std::filesystem;

std::string ServerName(int index) {
  char name[16];
  std::snprintf(name, sizeof name, "S%04d", index);
  return name;
}

class TGeneratedInstallation {
 public:
  explicit TGeneratedInstallation(int servers) {
    std::string pattern = (fs::temp_directory_path() / "zebstartupXXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    FRoot = pattern;
    for (const char* folder : {"home", "config", "data", "cache", "tmp", "inst/System"})
      fs::create_directories(FRoot / folder);
    fs::permissions(FRoot / "tmp", fs::perms::owner_all, fs::perm_options::replace);
    fs::copy_file(ZEB_PROGRAM_FILE, FRoot / "inst/zeb");
    // The shared runtime lies beside the program, where its RPATH finds it.
    fs::copy_file(ZEB_RUNTIME_FILE, FRoot / "inst/libzebrt.so");
    const fs::path system = FRoot / "inst/System";
    std::ofstream(system / "ZEB.INS") << "NewInsFile 1.0\nServer\n  EditorName = 'Client'\n  EditorExePath = ''\nEnd\n"
                                         "EditorWindowKind\n  Name = DefaultEditor\n  NewWindowCaption = 'Default'\nEnd\n";
    fs::copy_file(std::string(ZEB_TEST_SERVER_FOLDER) + "TestServerProduct.so", system / "Prod.so");
    fs::copy_file(std::string(ZEB_TEST_SERVER_FOLDER) + "TestServerEcho.so", system / "Shared.so");
    std::ostringstream dependencies;
    for (int i = 1; i <= servers; ++i) {
      const std::string name = ServerName(i);
      dependencies << ' ' << name;
      std::ofstream(system / (name + ".INS")) << "NewInsFile 1.0\nServer\n  EditorName = '" << name
                                              << "'\n  EditorExePath = 'Shared.dll'\n  EditorDescription = '" << name
                                              << " server'\nEnd\n";
      std::ofstream(system / (name + ".RCS")) << "Tree " << name << "_Menu Caption='" << name << "' End\n";
    }
    std::ofstream(system / "Prod.INS") << "NewInsFile 1.0\nServer\n  EditorName = 'Prod'\n  EditorExePath = 'Prod.dll'\n"
                                          "  ResourceDependencies"
                                       << dependencies.str() << " End\nEnd\n";
    std::ofstream(system / "Bench.Workfield") << "[Workfield]\nImplementedBy=Prod\nProductName=Bench\nHRIDVersion=1.0\n";
  }
  ~TGeneratedInstallation() {
    std::error_code error;
    fs::remove_all(FRoot, error);
  }

  // One run of the program to its end; false when it did not end with 0.
  bool Run() {
    TChildProcessOptions options;
    options.Program = (FRoot / "inst/zeb").string();
    options.UseEnvironment = true;
    const std::string root = FRoot.string();
    options.Environment = {"HOME=" + root + "/home",       "XDG_CONFIG_HOME=" + root + "/config",
                           "XDG_DATA_HOME=" + root + "/data", "XDG_CACHE_HOME=" + root + "/cache",
                           "TMPDIR=" + root + "/tmp",      "XDG_RUNTIME_DIR=" + root + "/tmp",
                           "QT_QPA_PLATFORM=offscreen",    "PATH=/usr/bin:/bin",
                           "ZEB_TEST_POST_ON_OPEN=Client:QuitFromEDAClient",
                           "ZEB_TEST_ANSWER_Prod_CloseObject=Result=True"};
    options.CaptureOutput = true;
    TChildProcess child;
    std::string error;
    if (!child.Start(options, error)) return false;
    char buffer[4096];
    for (;;) {
      const auto result = child.Wait(60000, true);
      while (child.ReadAvailable(buffer, sizeof buffer) > 0) {
      }
      if (result == TChildProcess::TWaitResult::Ended) return child.ExitCode() == 0;
      if (result == TChildProcess::TWaitResult::TimedOut) return false;
    }
  }

  // Removes the resource cache (the next run loads every resource file and writes it again).
  void RemoveCache() {
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(FRoot, error))
      if (entry.path().filename() == "resources.cache") fs::remove(entry.path(), error);
  }

  // The total of a timing log: the second number of its last "T+: " line; -1 without the log.
  double LogTotal(const std::string& name) const {
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(FRoot, error)) {
      if (entry.path().filename() != name) continue;
      std::ifstream in(entry.path());
      std::string line, last;
      while (std::getline(in, line))
        if (line.rfind("T+: ", 0) == 0) last = line;
      std::istringstream fields(last.substr(last.empty() ? 0 : 4));
      double sincePrevious = 0, total = -1;
      fields >> sincePrevious >> total;
      return total;
    }
    return -1;
  }

 private:
  fs::path FRoot;
};

void BM_StartupAndShutdown(benchmark::State& state) {
  const bool withCache = state.range(1) != 0;
  TGeneratedInstallation installation(static_cast<int>(state.range(0)));
  // The first run writes the cache for the runs that use it.
  if (withCache && !installation.Run()) state.SkipWithError("the program did not end with 0");
  for (auto _ : state) {
    if (!withCache) {
      state.PauseTiming();
      installation.RemoveCache();
      state.ResumeTiming();
    }
    if (!installation.Run()) {
      state.SkipWithError("the program did not end with 0");
      break;
    }
  }
  state.counters["startup_log_ms"] = installation.LogTotal("ZEB_Startup.log");
  state.counters["shutdown_log_ms"] = installation.LogTotal("ZEB_Shutdown.log");
}

BENCHMARK(BM_StartupAndShutdown)
    ->ArgNames({"servers", "cache"})
    ->ArgsProduct({{10, 100, 1000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
