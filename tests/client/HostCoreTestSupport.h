// Doubles for the tests of the application object's own behaviour: documents and servers that
// live in the test process (no libraries), joined to the application object as running servers,
// and a design-space server ("Space", implementing the feature "Workfield") whose commands record
// their parameters and answer what a test scripts.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/Client2001.h"
#include "common/RT_ServerImplementation.h"
#include "common/RT_TextBuffer.h"
#include "tests/client/RegistryTestSupport.h"
#include "gui/GUIManager.h"
#include "platform/gui/Forms.h"
#include "tests/support/FakeDocumentWindow.h"
#include "tests/support/HostOwned.h"
#include "tests/support/NullServerDocument.h"
#include "tests/support/NullServerModule.h"
#include "tests/support/ScopedGUIManagerHooks.h"

// The application object with the test's own servers joined to it.
class THostCoreClient : public TClient2001 {
 public:
  using TClient2001::AddRunningServer;
  using TClient2001::IdlePass;
};

// A document with a file, a recorded date, unsaved changes and a reload it may support. Every
// request the host makes of it is written into the shared log ("<file>:<request>").
class THostCoreDocument : public TNullServerDocument {
 public:
  THostCoreDocument(std::string fileName, std::vector<std::string>& log, std::string kind = "TEXT")
      : FileName(std::move(fileName)), Kind(std::move(kind)), FLog(log) {}
  std::string FileName;
  std::string Kind;
  TDateTime Recorded = 0;
  bool Modified = false;
  bool CanReload = true;
  bool Shown = true;
  std::function<TDateTime()> DateOnDisk;  // what UpdateModifiedDate records
  int DateQueries = 0;                    // how often the recorded date was asked

  HRESULT GetFileName(std::string& name) override { return name = FileName, S_OK; }
  HRESULT GetKind(std::string& kind) override { return kind = Kind, S_OK; }
  HRESULT GetModified(bool& modified) override { return modified = Modified, S_OK; }
  HRESULT GetIsShown(bool& shown) override { return shown = Shown, S_OK; }
  HRESULT SetIsShown(bool shown) override { return Shown = shown, S_OK; }
  HRESULT GetFileModifiedDate(TDateTime& date) override {
    ++DateQueries;
    return date = Recorded, S_OK;
  }
  HRESULT UpdateModifiedDate() override {
    FLog.push_back(FileName + ":UpdateModifiedDate");
    if (DateOnDisk) Recorded = DateOnDisk();
    return S_OK;
  }
  HRESULT SupportsReload(bool& supported) override { return supported = CanReload, S_OK; }
  HRESULT DoFileLoad(bool& loaded) override {
    FLog.push_back(FileName + ":DoFileLoad");
    return loaded = true, S_OK;
  }
  HRESULT SetBeingClosed(bool closing) override {
    FLog.push_back(FileName + ":SetBeingClosed" + (closing ? "" : " false"));
    return S_OK;
  }
  HRESULT DocumentDirectoryChanged() override {
    FLog.push_back(FileName + ":DocumentDirectoryChanged");
    return S_OK;
  }

 private:
  std::vector<std::string>& FLog;
};

// A running server of the test process: its documents, and commands whose parameters go into the
// shared log ("<server>:<command> <parameters>") and that answer what `Answers` holds for them.
class THostCoreModule : public TNullServerModule {
 public:
  THostCoreModule(std::string name, std::vector<std::string>& log)
      : Name(std::move(name)), FLog(log), FLauncher(Name) {
    for (const char* command : {"ConfirmReloadDocuments", "CloseObject", "OpenObject"}) {
      const std::string id = command;
      FLauncher.RegisterCommand(
          id,
          [this, id](IServerDocumentView*, TTextBuffer& parameters) {
            FLog.push_back(Name + ":" + id + " " + parameters.Text());
            Capacities.push_back(parameters.Capacity());
            if (id == "ConfirmReloadDocuments" && ConfirmAnswer) parameters.SetText(ConfirmAnswer(parameters.Text()));
          },
          {});
    }
  }
  std::string Name;
  std::vector<THostCoreDocument*> Documents;
  std::vector<int32_t> Capacities;
  std::function<std::string(const std::string&)> ConfirmAnswer;

  HRESULT GetModuleName(std::string& name) override { return name = Name, S_OK; }
  HRESULT GetDocumentCount(int32_t& count) override { return count = static_cast<int32_t>(Documents.size()), S_OK; }
  HRESULT GetDocuments(int32_t index, IServerDocument** document) override {
    *document = Documents.at(static_cast<size_t>(index));
    return S_OK;
  }
  HRESULT GetCommandLauncher(ICommandLauncher** launcher) override {
    *launcher = &FLauncher;
    return S_OK;
  }

 private:
  std::vector<std::string>& FLog;
  TCommandLauncher FLauncher;
};

// The application object's GUI manager with document windows of the fake factory; the windows
// leave the GUI manager again before the factory frees them.
class THostCoreWindows {
 public:
  explicit THostCoreWindows(TClient2001& client) {
    // The manager is bound to the process-wide hooks, as the program's start routine has it.
    TScopedGUIManagerHooks hooks;
    client.CreateGUIManagerObject();
    FManager = GUIManagerObject();
  }
  ~THostCoreWindows() {
    for (auto& window : Factory.Windows) FManager->RemoveDocumentForm(window.get());
    // The last window's going asks the message loop to end; that request is taken back.
    gui::Application->ProcessMessages();
    gui::Application->ResetTerminated();
  }
  // A new window, made the current one.
  TFakeDocumentWindow& New() {
    IDocumentWindow* window = FManager->NewDocumentForm();
    FManager->SetCurrentDocumentForm(window);
    return *static_cast<TFakeDocumentWindow*>(window);
  }
  TFakeWindowFactory Factory;

 private:
  TGUIManager* FManager = nullptr;
};

class THostCoreTest : public TRegistryTest {
 protected:
  THostCoreTest() {
    WriteServer("Space", "  Implements = 'Workfield'\n");
    WriteSystemFile("Test.Workfield", "[Workfield]\nImplementedBy=Space\nProductName=Test\n");
    EXPECT_NE(ClientRegistry().InstallServer("Space"), nullptr);
    FClient = std::make_unique<THostCoreClient>();
    Space = std::make_unique<THostCoreModule>("Space", Log);
    FClient->AddRunningServer(ComPtr<IServerModule>(Space.get()));
  }
  ~THostCoreTest() override { FClient.reset(); }

  THostCoreClient& Client() { return *FClient; }
  THostCoreDocument& AddDocument(const std::string& fileName) {
    FDocuments.push_back(std::make_unique<THostCoreDocument>(fileName, Log));
    Space->Documents.push_back(FDocuments.back().get());
    return *FDocuments.back();
  }
  // The lines of the log that start with the text.
  std::vector<std::string> LogLines(const std::string& prefix) const {
    std::vector<std::string> lines;
    for (const std::string& line : Log)
      if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
  }

  std::vector<std::string> Log;
  std::unique_ptr<THostCoreModule> Space;

 private:
  std::vector<std::unique_ptr<THostCoreDocument>> FDocuments;
  std::unique_ptr<THostCoreClient> FClient;
};
