// The document window tests' fixture: an application object that records the document-window
// and system notifications, a GUI manager making TDocumentForms, and a tools layout to build them
// from.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/SafeCall.h"
#include "gui/docform/GUIDocForm.h"
#include "platform/gui/testing/GuiTesting.h"
#include "tests/gui/GUIManagerTestSupport.h"

class TDocFormTestClient : public TGuiTestClient {
 public:
  std::vector<std::pair<int32_t, HWND>> FormNotifications;
  std::vector<int32_t> SystemNotifications;
  std::set<std::string> LoadedPreferenceSets;  // "Group:Name"
  IServerDocumentView* CurrentView = nullptr;  // what GetCurrentView answers
  // The answer a command writes back into its buffer (none when it gives an empty text), and the
  // capacities the commands were sent with.
  std::function<std::string(const std::string& processString)> Answer;
  std::vector<int32_t> Capacities;
  HRESULT SendCommand(const std::string& processString, TTextBuffer& parameters, IServerDocumentView* view) override {
    Capacities.push_back(parameters.Capacity());
    TGuiTestClient::SendCommand(processString, parameters, view);
    if (Answer)
      if (const std::string answer = Answer(processString); !answer.empty()) parameters.SetText(answer);
    return S_OK;
  }
  HRESULT GetCurrentView(IServerDocumentView** view) override {
    *view = CurrentView;
    return S_OK;
  }
  HRESULT IsPreferenceSetLoaded(const std::string& group, const std::string& name, int32_t& loaded) override {
    loaded = LoadedPreferenceSets.count(group + ":" + name) ? -1 : 0;
    return S_OK;
  }
  IDocumentPreviewHint* PreviewHint = nullptr;
  HRESULT GetDocumentPreviewHint(IDocumentPreviewHint** hint) override {
    *hint = PreviewHint;
    if (PreviewHint) PreviewHint->AddRef();
    return S_OK;
  }
  // ---- Documents of a window: kinds of paths, opened and found documents, closed documents,
  // running modules and the document notifications broadcast ----
  std::map<std::string, std::string> PathKinds;            // what GetDocumentKind answers
  std::map<std::string, IServerDocument*> OpenAnswers;     // OpenAndShowDocument by file name
  std::map<std::string, IServerDocument*> OpenDocuments;   // FindOpenDocument by file name
  std::vector<IServerDocument*> ClosedDocuments;
  std::vector<std::pair<int32_t, IServerDocument*>> DocumentNotifications;
  HRESULT GetDocumentKind(const std::string& path, bool, std::string& kind) override {
    auto it = PathKinds.find(path);
    kind = it == PathKinds.end() ? std::string() : it->second;
    return S_OK;
  }
  HRESULT OpenAndShowDocument(const std::string& kind, const std::string& fileName,
                              IServerDocument** document) override {
    TGuiTestClient::OpenAndShowDocument(kind, fileName, document);
    if (auto it = OpenAnswers.find(fileName); it != OpenAnswers.end()) *document = it->second;
    return S_OK;
  }
  HRESULT FindOpenDocument(const std::string& fileName, IServerDocument** document) override {
    auto it = OpenDocuments.find(fileName);
    *document = it == OpenDocuments.end() ? nullptr : it->second;
    return S_OK;
  }
  HRESULT CloseDocument(IServerDocument* document) override {
    ClosedDocuments.push_back(document);
    return S_OK;
  }

  HRESULT BroadcastNotification(INotification* notification) override {
    if (ComPtr<IDocumentNotification> document =
            ComPtr<INotification>(notification).As<IDocumentNotification>()) {
      int32_t code = -1;
      ComPtr<IServerDocument> subject;
      document->GetCode(code);
      document->GetServerDocument(subject.Put());
      DocumentNotifications.emplace_back(code, subject.Get());
    }
    if (ComPtr<IDocumentFormNotification> form = ComPtr<INotification>(notification).As<IDocumentFormNotification>()) {
      int32_t code = -1;
      HWND handle = nullptr;
      form->GetCode(code);
      form->GetHandle(handle);
      FormNotifications.emplace_back(code, handle);
    }
    if (ComPtr<ISystemNotification> system = ComPtr<INotification>(notification).As<ISystemNotification>()) {
      int32_t code = -1;
      system->GetCode(code);
      SystemNotifications.push_back(code);
    }
    return S_OK;
  }
};

class DocForm : public TInstallationTest {
 protected:
  DocForm() : FScopedClient(&Client) {
    gui::Application->Initialize();
    SetCurrentWorkspaceLayout(std::make_unique<TWorkspaceLayout>());
    Client.Manager = CreateGUIManager();
    Manager = Client.Manager.As<IClientGUIManager>();
    FPrevious = SetDocumentWindowFactory([] { return new TDocumentForm(nullptr); });
    Layout = CurrentWorkspaceLayout().AddNewLayout(std::make_unique<TToolsLayout>());
    Layout->FormLayout.NormalRect = TRect{40, 30, 840, 630};
  }
  ~DocForm() override {
    for (TDocumentForm* form : FForms) delete form;
    // The last window leaving the GUI manager ends the application (a quit message): the next
    // test starts without it.
    for (gui::TMsg quit; gui::PeekMessage(quit, nullptr, gui::WM_QUIT, gui::WM_QUIT, gui::PM_REMOVE);) {
    }
    SetDocumentWindowFactory(std::move(FPrevious));
    Manager = nullptr;
    Client.Manager = nullptr;
    SetCurrentWorkspaceLayout(std::make_unique<TWorkspaceLayout>());
  }
  // A window of the GUI manager, initialised from the layout and shown.
  TDocumentForm& NewShownForm(bool maximized = true) {
    Layout->FormLayout.Maximized = maximized;
    IDocumentWindow* window = nullptr;
    EXPECT_EQ(Manager->CreateDocumentFormForLayout(Layout, 0, window), S_OK) << [] {
      std::string source, message;
      TakeThreadErrorInfo(source, message);
      return message;
    }();
    auto* form = static_cast<TDocumentForm*>(window);
    FForms.push_back(form);
    form->Show();
    gui::test::PumpPending();
    return *form;
  }

  TDocFormTestClient Client;
  ComPtr<IClientGUIManager> Manager;
  TToolsLayout* Layout = nullptr;
  std::vector<TDocumentForm*> FForms;

 private:
  // As the program's start routine has them: the manager is bound to the process-wide hooks.
  TScopedGUIManagerHooks FHooks;
  TScopedClient FScopedClient;
  TDocumentWindowFactory FPrevious;
};
