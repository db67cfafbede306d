// The application object over the demonstration installation, with the demonstration server
// installed: the documents it holds, and text files written beside the installation.
#pragma once

#include <fstream>
#include <memory>
#include <string>

#include "client/Client2001.h"
#include "client/CommandLine.h"
#include "catalog/ServerResources.h"
#include "gui/startup/StartupLogs.h"
#include "common/RT_ApiImports.h"
#include "tests/install/InstallationTestSupport.h"

class TDemoServerTest : public TInstallationTest {
 protected:
  // A full start also brings up the file system, which tells files from folders and missing names.
  explicit TDemoServerTest(bool fullStart = false) {
    EXPECT_NE(ClientRegistry().InstallServer("ZEB"), nullptr);
    EXPECT_NE(ClientRegistry().InstallServer("DemoText"), nullptr);
    FClient = fullStart ? std::make_unique<TClient2001>(TClientStartup::Full, ParseCommandLine({}))
                        : std::make_unique<TClient2001>();
  }
  ~TDemoServerTest() override {
    FClient.reset();
    TServerResource::DestroyAllInstances();
    ClearStartupLogs();
    UnbindProductServerLibrary();
  }
  int32_t DocumentCount() {
    IServerModule* module = FClient->RunningServerByName("DemoText");
    int32_t count = 0;
    if (module) module->GetDocumentCount(count);
    return count;
  }
  std::string WriteText(const std::string& name, const std::string& text = "text") {
    const std::string path = SystemFolder() + "../" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  std::unique_ptr<TClient2001> FClient;
};
