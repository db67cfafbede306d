// The document window tests' fixture: an application object that records the document-window
// and system notifications, a GUI manager making TDocumentForms, and a tools layout to build them
// from.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/RT_ErrorInfo.h"
#include "gui/docform/GUIDocForm.h"
#include "platform/gui/testing/GuiTesting.h"
#include "tests/gui/GUIManagerTestSupport.h"

class TDocFormTestClient : public TGuiTestClient {
 public:
  std::vector<std::pair<int32_t, HWND>> FormNotifications;
  std::vector<int32_t> SystemNotifications;
  std::set<std::string> LoadedPreferenceSets;  // "Group:Name"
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
  HRESULT IsPreferenceSetLoaded(const std::string& group, const std::string& name, int32_t& loaded) override {
    loaded = LoadedPreferenceSets.count(group + ":" + name) ? -1 : 0;
    return S_OK;
  }
  HRESULT BroadcastNotification(INotification* notification) override {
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
  TScopedClient FScopedClient;
  TDocumentWindowFactory FPrevious;
};
