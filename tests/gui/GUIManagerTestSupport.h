// Shared pieces of the GUI manager tests: an application object that records the commands sent
// through it and answers the GUI manager, the modules and the workspace a test gives it; documents
// and views with names, kinds and panels; and a fixture that makes a GUI manager with the window
// double's factory inside a temporary installation, and clears the registries afterwards.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "catalog/CommandTrees.h"
#include "catalog/PLProcessLaunchers.h"
#include "catalog/ServerRecords.h"
#include "gui/startup/StartupLogs.h"
#include "gui/startup/StartupScreen.h"
#include "gui/GUIManager.h"
#include "gui/layout/GUIToolsLayout.h"
#include "platform/MessageBox.h"
#include "platform/gui/Forms.h"
#include "preferences/SystemPreferences.h"
#include "tests/common/LocationsTestSupport.h"
#include "tests/support/FakeDocumentWindow.h"
#include "tests/support/NullClient.h"
#include "tests/support/NullServerDocument.h"
#include "tests/support/NullServerView.h"
#include "tests/support/ScopedGUIManagerHooks.h"

// A panel or editor view of a server, with a name and a caption.
class TGuiTestView : public TNullServerViewOf<IServerDocumentView> {
 public:
  TGuiTestView(std::string name, bool panel, std::string caption = {}, IServerDocument* owner = nullptr)
      : Name(std::move(name)), Panel(panel), Caption(std::move(caption)), Owner(owner) {}
  HRESULT GetIsPanel(int32_t& isPanel) override { return isPanel = Panel ? -1 : 0, S_OK; }
  HRESULT GetViewName(std::string& name) override { return name = Name, S_OK; }
  HRESULT GetCaption(std::string& caption) override { return caption = Caption, S_OK; }
  HRESULT GetOwnerDocument(IServerDocument** document) override {
    *document = Owner;
    return S_OK;
  }
  HRESULT PerformAutoZoom() override { return ++AutoZooms, S_OK; }
  HRESULT UpdateStatusBar() override { return S_OK; }
  HRESULT GetViewState(std::string& state) override { return state = State, S_OK; }
  HRESULT SetViewState(const std::string& state) override { return State = state, S_OK; }

  std::string Name;
  bool Panel;
  std::string State;
  int AutoZooms = 0;
  std::string Caption;
  IServerDocument* Owner;
};

// A server view that is not a document view.
class TGuiTestPanel : public TNullServerView {
 public:
  TGuiTestPanel(std::string name, bool panel, std::string caption = {})
      : Name(std::move(name)), Panel(panel), Caption(std::move(caption)) {}
  HRESULT GetIsPanel(int32_t& isPanel) override { return isPanel = Panel ? -1 : 0, S_OK; }
  HRESULT GetViewName(std::string& name) override { return name = Name, S_OK; }
  HRESULT GetCaption(std::string& caption) override { return caption = Caption, S_OK; }
  std::string Name;
  bool Panel;
  std::string Caption;
};

class TGuiTestDocument : public TNullServerDocument {
 public:
  TGuiTestDocument(std::string kind, std::string fileName) : Kind(std::move(kind)), FileName(std::move(fileName)) {}
  // Adds a view owned by the document.
  TGuiTestView& AddTestView(const std::string& name, bool panel, const std::string& caption = {}) {
    Views.push_back(std::make_unique<TGuiTestView>(name, panel, caption, this));
    return *Views.back();
  }
  HRESULT GetCount(int32_t& count) override { return count = static_cast<int32_t>(Views.size()), S_OK; }
  HRESULT GetView(int32_t index, IServerDocumentView** view) override {
    *view = Views.at(static_cast<size_t>(index)).get();
    return S_OK;
  }
  HRESULT GetKind(std::string& kind) override { return kind = Kind, S_OK; }
  HRESULT GetFileName(std::string& fileName) override { return fileName = FileName, S_OK; }
  HRESULT GetModified(bool& modified) override { return modified = Modified, S_OK; }
  HRESULT SetIsShown(bool shown) override { return Shown = shown, S_OK; }

  std::string Kind;
  std::string FileName;
  bool Modified = false;
  bool Shown = false;
  std::vector<std::unique_ptr<TGuiTestView>> Views;
};

// The application object: the GUI manager, a command router that records what is sent, the
// running modules by name, the product name and the workspace.
class TGuiTestClient : public TNullClient, public IProcessLauncher {
 public:
  ComPtr<IGUIManager> Manager;
  std::vector<std::string> Sent;  // "Server:Process|parameters"
  std::function<void()> OnSend;
  std::map<std::string, IServerModule*> Modules;
  IZebWorkSpace* Workspace = nullptr;
  std::vector<IServerModule*> RunningModules;  // what GetServerModuleCount and GetServerModule answer
  bool CommandsAvailable = true;               // what QueryCommandState answers for enabled and visible
  std::vector<std::string> Opened;  // "Open <kind> <file>", "Show <file>"
  IServerDocument* OpenAnswer = nullptr;  // what OpenAndShowDocument answers

  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    if (iid == IProcessLauncher::IID) {
      *obj = static_cast<IProcessLauncher*>(this);
      return S_OK;
    }
    return TNullClient::QueryInterface(iid, obj);
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT GetGUIManager(IGUIManager** manager) override {
    Manager.CopyTo(manager);
    return S_OK;
  }
  HRESULT GetProductName(std::string& name) override { return name = "Zeb", S_OK; }
  HRESULT GetServerModuleByName(const std::string& name, IServerModule** module) override {
    auto it = Modules.find(name);
    *module = it == Modules.end() ? nullptr : it->second;
    return S_OK;
  }
  HRESULT GetWorkspace(IZebWorkSpace** workspace) override {
    *workspace = Workspace;
    return S_OK;
  }
  HRESULT GetServerModuleCount(int32_t& count) override {
    count = static_cast<int32_t>(RunningModules.size());
    return S_OK;
  }
  HRESULT GetServerModule(int32_t index, IServerModule** module) override {
    *module = index >= 0 && index < static_cast<int32_t>(RunningModules.size()) ? RunningModules[static_cast<size_t>(index)] : nullptr;
    return S_OK;
  }
  HRESULT OpenAndShowDocument(const std::string& kind, const std::string& fileName,
                              IServerDocument** document) override {
    Opened.push_back("Open " + kind + " " + fileName);
    *document = OpenAnswer;
    return S_OK;
  }
  HRESULT ShowDocument(IServerDocument* document) override {
    std::string fileName;
    if (document) document->GetFileName(fileName);
    Opened.push_back("Show " + fileName);
    return S_OK;
  }
  HRESULT PostCommand(const std::string&, const std::string&, int32_t, IServerDocumentView*) override { return S_OK; }
  HRESULT SendCommand(const std::string& processString, TTextBuffer& parameters, IServerDocumentView*) override {
    Sent.push_back(processString + "|" + parameters.Text());
    if (OnSend) OnSend();
    return S_OK;
  }
  HRESULT QueryCommandState(const std::string&, TTextBuffer&, IServerDocumentView*, int32_t& enabled,
                            int32_t& checked, int32_t& visible, TTextBuffer&, TTextBuffer&) override {
    enabled = CommandsAvailable ? -1 : 0;
    checked = 0;
    visible = CommandsAvailable ? -1 : 0;
    return S_OK;
  }
};

// A GUI manager with the window double's factory, inside a temporary installation; every registry
// the test fills is cleared afterwards.
class TGUIManagerTest : public TInstallationTest {
 protected:
  TGUIManagerTest() : FScopedClient(&Client) {
    gui::Application->Initialize();  // view components host their forms in windows
    ClearStartupLogs();
    RegisterProcessLauncherClasses();
    SetCurrentWorkspaceLayout(std::make_unique<TWorkspaceLayout>());
    Client.Manager = CreateGUIManager();
    Object = GUIManagerObject();
    Factory.SetManager(Object);
    Manager = Client.Manager.As<IClientGUIManager>();
    FSavedPreferences = GetSystemPreferences().RememberFormForDocKind;
  }
  ~TGUIManagerTest() override {
    GetSystemPreferences().RememberFormForDocKind = FSavedPreferences;
    SetMessageBoxBackEnd({});
    Manager = nullptr;
    Client.Manager = nullptr;  // frees the manager (its own trees and user commands)
    TServerResource::DestroyAllInstances();
    ResetInstalledServers();
    SetCurrentWorkspaceLayout(std::make_unique<TWorkspaceLayout>());
    ClearStartupLogs();
  }

  // A tools layout of the current workspace layout, handling the kinds given.
  static TToolsLayout* AddToolsLayout(std::initializer_list<const char*> kinds = {}, bool open = false) {
    auto layout = std::make_unique<TToolsLayout>();
    for (const char* kind : kinds) layout->FormLayout.DoHandleKind(kind);
    layout->FormLayout.IsOpen = open;
    return CurrentWorkspaceLayout().AddNewLayout(std::move(layout));
  }
  // A window from the factory made current, built from the tools layout.
  TFakeDocumentWindow& NewCurrentWindow(TToolsLayout* layout) {
    IDocumentWindow* window = nullptr;
    EXPECT_EQ(Manager->CreateDocumentFormForLayout(layout, 0, window), S_OK);
    EXPECT_EQ(Manager->SetCurrentDocumentForm(window), S_OK);
    return *static_cast<TFakeDocumentWindow*>(window);
  }
  // A server record with one window kind, registered.
  static TServerWindowKind* AddWindowKind(const std::string& server, const std::string& kindName) {
    auto record = std::make_unique<TServerRecord>();
    record->Name = server;
    auto kind = std::make_unique<TServerWindowKind>();
    kind->Name = kindName;
    TServerWindowKind* added = record->AddWindowKind(std::move(kind));
    InstalledServers().AddServer(std::move(record));
    return added;
  }

  // Views and documents that live until the manager is gone (its components call their forms).
  TGuiTestPanel& MakePanel(const std::string& name, bool panel, const std::string& caption = {}) {
    FPanels.push_back(std::make_unique<TGuiTestPanel>(name, panel, caption));
    return *FPanels.back();
  }
  TGuiTestDocument& MakeDocument(const std::string& kind, const std::string& fileName) {
    FDocuments.push_back(std::make_unique<TGuiTestDocument>(kind, fileName));
    return *FDocuments.back();
  }

  std::vector<std::unique_ptr<TGuiTestPanel>> FPanels;
  std::vector<std::unique_ptr<TGuiTestDocument>> FDocuments;
  TGuiTestClient Client;
  TFakeWindowFactory Factory;
  TGUIManager* Object = nullptr;
  ComPtr<IClientGUIManager> Manager;

 private:
  // As the program's start routine has them: the manager is bound to the process-wide hooks.
  TScopedGUIManagerHooks FHooks;
  TScopedClient FScopedClient;
  bool FSavedPreferences = false;
};
