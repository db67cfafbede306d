// The GUI manager while there are no document windows: the view registry, the status bar and the
// accessor through the application object.
#include "gui/GUIManager.h"

#include <gtest/gtest.h>

#include "client/StartupLogs.h"
#include "common/RT_ErrorInfo.h"
#include "tests/support/HostOwned.h"
#include "tests/support/NullClient.h"
#include "tests/support/NullServerView.h"
#include "xp/forms/FormServices.h"

namespace {

// A server view with a name that is or is not a panel.
class TTestView : public TNullServerView {
 public:
  TTestView(std::string name, bool panel) : FName(std::move(name)), FPanel(panel) {}
  HRESULT GetIsPanel(int32_t& isPanel) override { return isPanel = FPanel ? -1 : 0, S_OK; }
  HRESULT GetViewName(std::string& name) override { return name = FName, S_OK; }

 private:
  std::string FName;
  bool FPanel;
};

class TClientWithGUI : public TNullClient {
 public:
  HRESULT GetGUIManager(IGUIManager** manager) override {
    Manager.CopyTo(manager);
    return S_OK;
  }
  ComPtr<IGUIManager> Manager;
};

TEST(GUIManager, PanelViewsAreRegisteredOthersRefused) {
  ClearStartupLogs();
  ComPtr<IClientGUIManager> manager = CreateGUIManager().As<IClientGUIManager>();
  ASSERT_TRUE(manager);
  TTestView panel("Files", true);
  TTestView editor("Editor", false);
  EXPECT_EQ(manager->AddServerView(&panel), S_OK);
  EXPECT_EQ(StartupScreenMessages(), std::vector<std::string>{"Adding View: Files"});

  EXPECT_TRUE(Failed(manager->AddServerView(&editor)));
  std::string source, message;
  ASSERT_TRUE(TakeThreadErrorInfo(source, message));
  EXPECT_TRUE(message.ends_with(" Error: Non-panel server views are not currently supported.")) << message;

  ComPtr<IServerView> found;
  EXPECT_EQ(manager->GetServerViewByName("FILES", found.Put()), S_OK);
  EXPECT_EQ(found.Get(), &panel);
  EXPECT_EQ(manager->GetServerViewByName("Editor", found.Put()), S_OK);
  EXPECT_FALSE(found);
  EXPECT_EQ(manager->RemoveServerView(&panel), S_OK);
  EXPECT_EQ(manager->GetServerViewByName("Files", found.Put()), S_OK);
  EXPECT_FALSE(found);
  ClearStartupLogs();
}

TEST(GUIManager, StatusPanesKeepTheirTextsAndTheKeptSetComesBack) {
  ComPtr<IGUIManager> manager = CreateGUIManager();
  auto SetStatusBarText = [&](int index, const std::string& text) { EXPECT_EQ(manager->SetStatusBarText(index, text), S_OK); };
  auto GetStatusBarText = [&](int index) {
    std::string text = "stale";
    EXPECT_EQ(manager->GetStatusBarText(index, text), S_OK);
    return text;
  };
  SetStatusBarText(1, "Starting Echo ...");
  SetStatusBarText(4, "Place Part");
  EXPECT_EQ(GetStatusBarText(1), "Starting Echo ...");
  EXPECT_EQ(GetStatusBarText(2), "");

  SetStatusBarText(-3, "");  // keep them aside
  SetStatusBarText(1, "other");
  SetStatusBarText(-2, "ignored");
  EXPECT_EQ(GetStatusBarText(1), "other");
  SetStatusBarText(-4, "");  // and back
  EXPECT_EQ(GetStatusBarText(1), "Starting Echo ...");
  EXPECT_EQ(GetStatusBarText(4), "Place Part");

  // Keeping nests: the inner -4 gives the inner set back, the outer one the outer set.
  SetStatusBarText(-3, "");
  SetStatusBarText(1, "Starting Outer ...");
  SetStatusBarText(-3, "");
  SetStatusBarText(1, "Starting Inner ...");
  SetStatusBarText(-4, "");
  EXPECT_EQ(GetStatusBarText(1), "Starting Outer ...");
  SetStatusBarText(-4, "");
  EXPECT_EQ(GetStatusBarText(1), "Starting Echo ...");
  SetStatusBarText(-4, "");  // nothing kept: nothing changes
  EXPECT_EQ(GetStatusBarText(1), "Starting Echo ...");

  SetStatusBarText(-1, "");
  EXPECT_EQ(GetStatusBarText(1), "");
  EXPECT_EQ(GetStatusBarText(4), "");
}

// The form bases' status routines reach the application object's GUI manager; each manager keeps
// its own panes, and without a client or manager the routines do nothing.
TEST(GUIManager, TheStatusRoutinesReachTheApplicationObjectsManager) {
  SetStatusBarText(1, "lost");
  EXPECT_EQ(GetStatusBarText(1), "");
  TClientWithGUI client;
  TScopedClient scoped(&client);
  BeginStatusBarOperation();
  EXPECT_EQ(GetStatusBarText(1), "");

  client.Manager = CreateGUIManager();
  SetStatusBarText(1, "Ready");
  std::string text;
  EXPECT_EQ(client.Manager->GetStatusBarText(1, text), S_OK);
  EXPECT_EQ(text, "Ready");
  BeginStatusBarOperation();
  SetStatusBarText(1, "Working");
  EXPECT_EQ(GetStatusBarText(1), "Working");
  EndStatusBarOperation();
  EXPECT_EQ(GetStatusBarText(1), "Ready");
  ResetStatusBar();
  EXPECT_EQ(GetStatusBarText(1), "");

  SetStatusBarText(2, "first manager");
  ComPtr<IGUIManager> first = client.Manager;
  client.Manager = CreateGUIManager();
  EXPECT_EQ(GetStatusBarText(2), "") << "a new manager starts empty";
  EXPECT_EQ(first->GetStatusBarText(2, text), S_OK);
  EXPECT_EQ(text, "first manager");
}

TEST(GUIManager, NoWindowMeansNone) {
  ComPtr<IGUIManager> manager = CreateGUIManager();
  ComPtr<IClientGUIManager> client = manager.As<IClientGUIManager>();
  ComPtr<IServerDocumentView> view;
  EXPECT_EQ(client->GetCurrentDocumentView(view.Put()), S_OK);
  EXPECT_FALSE(view);
  int32_t saved = -1;
  EXPECT_EQ(client->SaveWorkspaceLayout("layout.TLT", -1, 0, -1, saved), S_OK);
  EXPECT_EQ(saved, 0);
}

TEST(GUIManager, TheAccessorAsksTheApplicationObject) {
  EXPECT_FALSE(GetGUIManager());
  TClientWithGUI client;
  TScopedClient scoped(&client);
  EXPECT_FALSE(GetGUIManager());
  client.Manager = CreateGUIManager();
  ComPtr<IClientGUIManager> manager = GetGUIManager();
  ASSERT_TRUE(manager);
  EXPECT_EQ(manager->DisableInterface(), S_OK);
  TGUIManager* object = nullptr;
  manager->GetGUIManagerObject(object);
  ASSERT_NE(object, nullptr);
  EXPECT_TRUE(object->InterfaceDisabled());
  EXPECT_EQ(manager->EnableInterface(), S_OK);
  EXPECT_FALSE(object->InterfaceDisabled());
}

}  // namespace
