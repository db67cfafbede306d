// An installation with real test servers for the tests of server start and command routing: the
// built test server libraries are copied into the test's System folder under the server names, with
// installation files that name them, and installed through the installation-file reader. The
// application object is made on first use; its command "Client:Trace" keeps the parameters of every
// call, which the test servers send for their idle calls, notifications and document events.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "client/Client2001.h"
#include "catalog/ServerResources.h"
#include "gui/startup/StartupLogs.h"
#include "common/RT_ApiImports.h"
#include "base/RT_Text.h"
#include "platform/DynamicLibrary.h"
#include "tests/client/RegistryTestSupport.h"
#include "tests/support/HostOwned.h"
#include "xp/forms/FormServices.h"

#ifndef ZEB_TEST_SERVER_FOLDER
#error "ZEB_TEST_SERVER_FOLDER names the folder of the built test servers"
#endif

class TRoutingTest : public TRegistryTest {
 protected:
  TRoutingTest() { ResetSeams(); }
  ~TRoutingTest() override {
    FClient.reset();
    TServerResource::DestroyAllInstances();
    ResetSeams();
  }

  // The build of a test server library: "TestServerEcho", "TestServerPlugin", ...
  TServerRecord* InstallServer(const std::string& name, const std::string& build = "TestServerEcho",
                               const std::string& serverLines = {}, const std::string& blocks = {}) {
    std::filesystem::copy_file(std::string(ZEB_TEST_SERVER_FOLDER) + build + ".so", LibraryPath(name),
                               std::filesystem::copy_options::overwrite_existing);
    WriteSystemFile(name + ".INS", "NewInsFile 1.0\n"
                                   "Server\n"
                                   "  EditorName = '" + name + "'\n"
                                   "  EditorExePath = '" + name + ".dll'\n"
                                   "  EditorDescription = '" + name + " server'\n" +
                                       serverLines + "End\n" + blocks);
    TServerRecord* record = ClientRegistry().InstallServer(name);
    EXPECT_NE(record, nullptr) << name;
    return record;
  }
  std::string LibraryPath(const std::string& name) const { return SystemFolder() + name + ".so"; }
  bool LibraryLoaded(const std::string& name) const { return IsLibraryLoaded(LibraryPath(name)); }

  // The product descriptor, naming the server that implements the product.
  void WriteDescriptor(const std::string& implementedBy, const std::string& productName = "Test Product") {
    WriteSystemFile("Product.Workfield", "[Workfield]\nImplementedBy=" + implementedBy +
                                             "\nProductName=" + productName + "\n");
  }

  TClient2001& Client() {
    if (!FClient) {
      FClient = std::make_unique<TClient2001>();
      FClient->ClientCommandLauncher().RegisterCommand(
          "Trace", [this](IServerDocumentView*, TTextBuffer& parameters) { Traces.push_back(parameters.Text()); },
          {});
    }
    return *FClient;
  }
  void DestroyClient() { FClient.reset(); }
  // The application object built with its whole start-up on the command line of these arguments
  // (what the program's entry does).
  TClient2001& StartFullClient(const std::vector<std::string>& arguments = {}) {
    FClient.reset();
    FClient = std::make_unique<TClient2001>(TClientStartup::Full, ParseCommandLine(arguments));
    return *FClient;
  }

  // Sends the command with a buffer of the capacity; answers the buffer's text afterwards.
  std::string Send(const std::string& processString, const std::string& parameters = {}, HRESULT expected = S_OK,
                   int32_t capacity = 4096) {
    TTextBuffer buffer(capacity, parameters);
    EXPECT_EQ(Client().SendCommand(processString, buffer, nullptr), expected) << processString;
    return buffer.Text();
  }
  bool Start(const std::string& name) {
    bool running = false;
    EXPECT_EQ(Client().StartServer(name, running), S_OK);
    return running;
  }
  IServerModule* Running(const std::string& name) { return Client().RunningServerByName(name); }
  // The command log without the test servers' own "Client:Trace" calls.
  std::vector<std::string> LoggedCommands() {
    std::vector<std::string> lines;
    for (const std::string& line : Client().CommandsLog())
      if (line.find(" Client:Trace") == std::string::npos) lines.push_back(line);
    return lines;
  }

  std::vector<std::string> Traces;

 private:
  static void ResetSeams() {
    ClearStartupLogs();
    UnbindProductServerLibrary();
  }

  std::unique_ptr<TClient2001> FClient;
};

// Counts or fails what it is given: a notification handler kept on the stack (not counted).
class TTestHandler : public INotificationHandler {
 public:
  TTestHandler(std::vector<std::string>& log, std::string name, HRESULT answer = S_OK)
      : FLog(log), FName(std::move(name)), FAnswer(answer) {}
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID, INotificationHandler::IID});
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT HandleNotification(INotification* notification) override {
    std::string type;
    int32_t code = -1;
    if (ComPtr<ITypedNotification> typed = ComPtr<INotification>(notification).As<ITypedNotification>()) {
      typed->GetNotificationType(type);
      typed->GetNotificationCode(code);
    }
    FLog.push_back(FName + ":" + type + ":" + std::to_string(code));
    return FAnswer;
  }

 private:
  std::vector<std::string>& FLog;
  std::string FName;
  HRESULT FAnswer;
};
