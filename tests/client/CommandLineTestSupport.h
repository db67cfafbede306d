// The command-line and hand-off tests' installation: the recording test server "Rec" implements
// the product (so "%Workfield%" reaches it) and notes every command it gets; the application
// object, built on a given command line, has a navigation system that notes the addresses it is
// given and handles those ending in "_URL".
#pragma once

#include <string>
#include <vector>

#include "client/Client2001.h"
#include "common/Rt_Param.h"
#include "tests/client/RoutingTestSupport.h"
#include "tests/support/FakeNavigationSystem.h"
#include "vfs/VFSManager.h"

// Handles (and notes) an address only when its path ends in "_URL".
class TNotingNavigationSystem : public TFakeNavigationSystem {
 public:
  HRESULT Navigate(IInterface*, std::string& address, IExternalForm** form, bool& handled) override {
    *form = nullptr;
    Navigated.push_back(address);
    std::string protocol, path, parameters;
    SplitAddress(address, protocol, path, parameters);
    handled = path.size() >= 4 && path.compare(path.size() - 4, 4, "_URL") == 0;
    return S_OK;
  }
  std::vector<std::string> Navigated;
};

class TCommandLineClient : public TClient2001 {
 public:
  explicit TCommandLineClient(TCommandLine commandLine) : TClient2001(TClientStartup::BaseOnly, std::move(commandLine)) {}

  TNotingNavigationSystem Navigation;

 protected:
  ComPtr<INavigationSystem> CreateNavigationSystemObject() override { return ComPtr<INavigationSystem>(&Navigation); }
};

class TCommandLineTest : public TRoutingTest {
 protected:
  TCommandLineTest() {
    CreateVFSManagers();
    InstallServer("Rec", "TestServerRecorder");
    WriteDescriptor("Rec", "Recording Product");
  }
  ~TCommandLineTest() override {
    FHost.reset();
    FreeVFSManagers();
  }

  // The application object, built on an empty command line unless StartHost built it.
  TCommandLineClient& Host() {
    if (!FHost) StartHost({});
    return *FHost;
  }
  // A new application object on the command line of these arguments.
  TCommandLineClient& StartHost(const std::vector<std::string>& arguments) {
    FHost.reset();
    FHost = std::make_unique<TCommandLineClient>(ParseCommandLine(arguments));
    FHost->ClientCommandLauncher().RegisterCommand(
        "Trace", [this](IServerDocumentView*, TTextBuffer& parameters) { Traces.push_back(parameters.Text()); }, {});
    return *FHost;
  }
  // What the recording server was sent, in order: "Process(parameters)".
  std::vector<std::string> Recorded() const {
    std::vector<std::string> lines;
    for (const std::string& trace : Traces)
      if (trace.rfind("Recorded=", 0) == 0) lines.push_back(trace.substr(9));
    return lines;
  }
  // A file in the test's folder.
  std::string MakeFile(const std::string& name) const {
    const std::string path = std::filesystem::weakly_canonical(SystemFolder() + "../docs/" + name).string();
    WriteTestFile(path, "text");
    return path;
  }
  std::string OpenObjectOf(const std::string& path) const { return "OpenObject(FileName=" + EscapeParameterValue(path) + ")"; }
  bool IsOpen(const std::string& path) {
    ComPtr<IServerDocument> document;
    EXPECT_EQ(Host().FindOpenDocument(path, document.Put()), S_OK);
    return document != nullptr;
  }

 private:
  std::unique_ptr<TCommandLineClient> FHost;
};
