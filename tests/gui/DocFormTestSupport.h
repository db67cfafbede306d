// The document window tests' fixture: an application object recording the document-form
// notifications it broadcasts, a GUI manager making real document windows from a tools layout, and
// the clean-up of every window and registry afterwards.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "common/RT_ErrorInfo.h"
#include "gui/docform/GUIDocForm.h"
#include "platform/gui/testing/GuiTesting.h"
#include "tests/gui/GUIManagerTestSupport.h"

class TDocFormTestClient : public TGuiTestClient {
 public:
  std::vector<std::pair<int32_t, HWND>> FormNotifications;
  IDocumentPreviewHint* PreviewHint = nullptr;
  HRESULT GetDocumentPreviewHint(IDocumentPreviewHint** hint) override {
    *hint = PreviewHint;
    if (PreviewHint) PreviewHint->AddRef();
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
