// Command routing to a running test server: one sent command's round trip (split, lookup, log line,
// pre-process, launch, post-process, the answer written back), without and with the start-up log
// file present (as in the running program, where every start request writes a line to it); the
// direct virtual call of the server's command launcher doing the same work as the baseline, with
// the sent command's time over the direct call's as a counter; and posted commands run by idle
// passes until the queue is empty, per command.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "client/Client2001.h"
#include "client/ClientRegistry.h"
#include "catalog/ProductInfo.h"
#include "gui/startup/StartupLogs.h"
#include "common/Rt_Locations.h"

#ifndef ZEB_TEST_SERVER_FOLDER
#error "ZEB_TEST_SERVER_FOLDER names the folder of the built test servers"
#endif

namespace {

namespace fs = std::filesystem;

// An installation in a temporary folder with the test server "Echo" installed and running.
class TRoutingInstallation {
 public:
  TRoutingInstallation() {
    std::string pattern = (fs::temp_directory_path() / "zebbenchXXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    FRoot = pattern;
    for (const char* folder : {"home", "config", "data", "inst/System"}) fs::create_directories(FRoot / folder);
    ::setenv("HOME", (FRoot / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (FRoot / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (FRoot / "data").c_str(), 1);
    ResetLocations((FRoot / "inst/").string());
    const fs::path system = FRoot / "inst/System";
    fs::copy_file(std::string(ZEB_TEST_SERVER_FOLDER) + "TestServerEcho.so", system / "Echo.so");
    std::ofstream(system / "Echo.INS") << "NewInsFile 1.0\nServer EditorName = Echo EditorExePath = 'Echo.dll' End\n";
    if (!ClientRegistry().InstallServer("Echo")) throw std::runtime_error("the test server did not install");
    FClient = std::make_unique<TClient2001>();
    bool running = false;
    FClient->StartServer("Echo", running);
    if (!running) throw std::runtime_error("the test server did not start");
  }
  ~TRoutingInstallation() {
    FClient.reset();
    ResetInstalledServers();
    ResetProductInfo();
    ClearStartupLogs();
    ResetLocations();
    std::error_code error;
    fs::remove_all(FRoot, error);
  }

  TClient2001& Client() { return *FClient; }
  // The running test server's command launcher.
  ComPtr<ICommandLauncher> Launcher() {
    ComPtr<ICommandLauncher> launcher;
    IServerModule* module = FClient->RunningServerByName("Echo");
    if (!module || module->GetCommandLauncher(launcher.Put()) != S_OK || !launcher)
      throw std::runtime_error("the test server has no command launcher");
    return launcher;
  }
  // Creates "ZEB_Startup.log" as the program does at its start; from then on every start request
  // writes its line to it.
  void CreateLogFile() {
    CreateStartupLog();
    if (StartupLogPath().empty()) throw std::runtime_error("the start-up log was not created");
  }

 private:
  fs::path FRoot;
  std::unique_ptr<TClient2001> FClient;
};

constexpr const char* kParameters = "ObjectKind=Document|Index=7";

// Argument: 1 with the start-up log file present.
void BM_SendCommandRoundTrip(benchmark::State& state) {
  TRoutingInstallation installation;
  if (state.range(0)) installation.CreateLogFile();
  TClient2001& client = installation.Client();
  TTextBuffer buffer(512);
  for (auto _ : state) {
    buffer.SetText(kParameters);
    if (client.SendCommand("Echo:Answer", buffer, nullptr) != S_OK) state.SkipWithError("the command failed");
    benchmark::DoNotOptimize(buffer.Text().data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendCommandRoundTrip)->Arg(0)->Arg(1);

// The baseline: the server's command launcher called directly with the same command and buffer.
void BM_DirectLauncherCall(benchmark::State& state) {
  TRoutingInstallation installation;
  const ComPtr<ICommandLauncher> launcher = installation.Launcher();
  TTextBuffer buffer(512);
  for (auto _ : state) {
    buffer.SetText(kParameters);
    if (launcher->LaunchCommand("Answer", buffer, nullptr) != S_OK) state.SkipWithError("the command failed");
    benchmark::DoNotOptimize(buffer.Text().data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DirectLauncherCall);

// Each iteration: a batch of direct calls and a batch of sent commands, timed apart (so both see
// the same load); "sent/direct" is the sent command's time over the direct call's. Argument: 1 with
// the start-up log file present.
void BM_SendCommandOverDirectCall(benchmark::State& state) {
  using TClock = std::chrono::steady_clock;
  constexpr int kBatch = 1000;
  TRoutingInstallation installation;
  if (state.range(0)) installation.CreateLogFile();
  TClient2001& client = installation.Client();
  const ComPtr<ICommandLauncher> launcher = installation.Launcher();
  TTextBuffer buffer(512);
  TClock::duration direct{}, sent{};
  for (auto _ : state) {
    const TClock::time_point start = TClock::now();
    for (int i = 0; i < kBatch; ++i) {
      buffer.SetText(kParameters);
      if (launcher->LaunchCommand("Answer", buffer, nullptr) != S_OK) state.SkipWithError("the command failed");
      benchmark::DoNotOptimize(buffer.Text().data());
    }
    const TClock::time_point called = TClock::now();
    for (int i = 0; i < kBatch; ++i) {
      buffer.SetText(kParameters);
      if (client.SendCommand("Echo:Answer", buffer, nullptr) != S_OK) state.SkipWithError("the command failed");
      benchmark::DoNotOptimize(buffer.Text().data());
    }
    const TClock::time_point end = TClock::now();
    direct += called - start;
    sent += end - called;
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  const double commands = static_cast<double>(state.iterations()) * kBatch;
  state.counters["direct_ns"] = std::chrono::duration<double, std::nano>(direct).count() / commands;
  state.counters["sent_ns"] = std::chrono::duration<double, std::nano>(sent).count() / commands;
  state.counters["sent/direct"] = std::chrono::duration<double>(sent).count() /
                                  std::max(std::chrono::duration<double>(direct).count(), 1e-12);
}
BENCHMARK(BM_SendCommandOverDirectCall)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PostedCommandsThroughIdlePasses(benchmark::State& state) {
  TRoutingInstallation installation;
  TClient2001& client = installation.Client();
  constexpr int kCommands = 10000;
  for (auto _ : state) {
    for (int i = 0; i < kCommands; ++i) client.PostCommand("Echo:Answer", "ObjectKind=Document|Index=7", 0, nullptr);
    while (client.PostedCommandCount() > 0)
      if (client.RunIdlePass() != S_OK) state.SkipWithError("an idle pass failed");
  }
  state.SetItemsProcessed(state.iterations() * kCommands);
  state.counters["per_command"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kCommands),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PostedCommandsThroughIdlePasses)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
