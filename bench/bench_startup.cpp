// The program's start-up to its first idle pass plus its shut-down, on generated installations of
// 10, 100, 1,000 and 10,000 servers that share one library and are the product server's resource
// dependencies (so their resources load at start-up), with and without a valid resource cache.
// The product server posts "Client:QuitFromEDAClient" when asked for the last workspace, so the
// first idle pass ends the run. Counters: the start-up and shut-down logs' own totals; the fsyncs
// and renames of one run (the program reports them as it ends, ZEB_REPORT_DURABLE_STEPS); and the
// baseline, reading every byte of the same files in this process (the installation and the user's
// folders as the previous run left them) before each run, with the run's time over it as
// "run/read".
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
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

  // One run of the program to its end; false when it did not end with 0. The durable steps it
  // reported are kept (-1 when it reported none).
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
                           "ZEB_TEST_ANSWER_Prod_CloseObject=Result=True",
                           "ZEB_REPORT_DURABLE_STEPS=1"};
    options.CaptureOutput = true;
    TChildProcess child;
    std::string error;
    if (!child.Start(options, error)) return false;
    char buffer[4096];
    std::string output;
    for (;;) {
      const auto result = child.Wait(120000, true);
      for (long n; (n = child.ReadAvailable(buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<size_t>(n));
      if (result == TChildProcess::TWaitResult::TimedOut) return false;
      if (result != TChildProcess::TWaitResult::Ended) continue;
      FSyncs = FRenames = -1;
      const size_t at = output.rfind("Durable steps: ");
      if (at != std::string::npos)
        std::sscanf(output.c_str() + at, "Durable steps: %lf fsync, %lf rename", &FSyncs, &FRenames);
      return child.ExitCode() == 0;
    }
  }
  double Syncs() const { return FSyncs; }
  double Renames() const { return FRenames; }

  // The baseline: every byte of every file below the root read in this process; answers the bytes.
  uint64_t ReadAllFiles() const {
    static char buffer[1 << 20];
    uint64_t total = 0;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(FRoot, error)) {
      std::error_code kind;
      if (!entry.is_regular_file(kind)) continue;
      if (std::FILE* file = std::fopen(entry.path().c_str(), "rb")) {
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) total += n;
        std::fclose(file);
      }
    }
    return total;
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
  double FSyncs = -1;
  double FRenames = -1;
};

// Each iteration reads the baseline, then runs the program, timed apart; the run's time is the
// iteration's.
void BM_StartupAndShutdown(benchmark::State& state) {
  using TClock = std::chrono::steady_clock;
  const bool withCache = state.range(1) != 0;
  TGeneratedInstallation installation(static_cast<int>(state.range(0)));
  // The first run writes the cache for the runs that use it.
  if (withCache && !installation.Run()) state.SkipWithError("the program did not end with 0");
  TClock::duration read{}, run{};
  uint64_t bytes = 0;
  for (auto _ : state) {
    if (!withCache) installation.RemoveCache();
    const TClock::time_point start = TClock::now();
    bytes = installation.ReadAllFiles();
    const TClock::time_point wasRead = TClock::now();
    const bool ended = installation.Run();
    const TClock::time_point end = TClock::now();
    if (!ended) {
      state.SkipWithError("the program did not end with 0");
      break;
    }
    read += wasRead - start;
    run += end - wasRead;
    state.SetIterationTime(std::chrono::duration<double>(end - wasRead).count());
  }
  const double iterations = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["startup_log_ms"] = installation.LogTotal("ZEB_Startup.log");
  state.counters["shutdown_log_ms"] = installation.LogTotal("ZEB_Shutdown.log");
  state.counters["fsync"] = installation.Syncs();
  state.counters["rename"] = installation.Renames();
  state.counters["read_ms"] = std::chrono::duration<double, std::milli>(read).count() / iterations;
  state.counters["read_MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
  state.counters["run/read"] = std::chrono::duration<double>(run).count() /
                               std::max(std::chrono::duration<double>(read).count(), 1e-12);
}

BENCHMARK(BM_StartupAndShutdown)
    ->ArgNames({"servers", "cache"})
    ->ArgsProduct({{10, 100, 1000}, {0, 1}})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
