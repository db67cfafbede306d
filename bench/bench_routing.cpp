// Command routing to a running test server: one sent command's round trip (split, lookup, log line,
// pre-process, launch, post-process, the answer written back), and posted commands run by idle
// passes until the queue is empty, per command.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "client/Client2001.h"
#include "client/ClientRegistry.h"
#include "client/ProductInfo.h"
#include "client/StartupLogs.h"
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

 private:
  fs::path FRoot;
  std::unique_ptr<TClient2001> FClient;
};

void BM_SendCommandRoundTrip(benchmark::State& state) {
  TRoutingInstallation installation;
  TClient2001& client = installation.Client();
  TTextBuffer buffer(512);
  for (auto _ : state) {
    buffer.SetText("ObjectKind=Document|Index=7");
    if (client.SendCommand("Echo:Answer", buffer, nullptr) != S_OK) state.SkipWithError("the command failed");
    benchmark::DoNotOptimize(buffer.Text().data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendCommandRoundTrip);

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
