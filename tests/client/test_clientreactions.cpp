// The application object's reactions to notifications, its document operations, the commands
// waiting for the portal sign-in, the web sign-in, the small services it hands out and the preference
// sets loaded from the vault.
#include <gtest/gtest.h>

#include "api/Api.h"
#include "bars/RibbonManager.h"
#include "bars/search/SearchMgr.h"
#include "client/SmallClientServices.h"
#include "common/RT_ApiImports.h"
#include "common/RT_ServerNotifications.h"
#include "gui/ClientGUIManager.h"
#include "platform/DynamicLibrary.h"
#include "tests/client/HostCoreTestSupport.h"
#include "tests/support/FakeDocumentWindow.h"

namespace client_reactions_tests {

using Strings = std::vector<std::string>;

// Records the portal calls the host makes; signed in as `User` while `SignedIn`.
class TRecordingPortal : public IZebKorvanPortal {
 public:
  // Writes into the test's own log, so portal calls and the commands run between them appear in
  // one order.
  explicit TRecordingPortal(Strings& log) : FLog(log) {}
  bool SignedIn = false;
  std::string User;
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(static_cast<IZebKorvanPortal*>(this), iid, obj, {IInterface::IID, IZebKorvanPortal::IID});
  }
  // The fixture owns the portal as a member, so the counts are constant and a Release never
  // deletes it.
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT SignIn(bool, const std::string&, int16_t) override { return S_OK; }
  HRESULT ResetPassword() override { return S_OK; }
  // Clears SignedIn but keeps User; a later SignInAs overwrites the name.
  HRESULT SignOut(int32_t&) override {
    FLog.push_back("portal:SignOut");
    SignedIn = false;
    return S_OK;
  }
  HRESULT IsSignedIn(bool& signedIn) override { return signedIn = SignedIn, S_OK; }
  HRESULT IsSigningIn(bool& signingIn) override { return signingIn = false, S_OK; }
  HRESULT GetSignedInName(std::string& name) override { return name = User, S_OK; }
  HRESULT GetEmail(std::string& email) override { return email.clear(), S_OK; }
  HRESULT GetAccountDetailText(std::string& text) override { return text.clear(), S_OK; }
  HRESULT GetUserName(std::string& name) override { return name = User, S_OK; }
  HRESULT IsBusy(bool& busy) override { return busy = false, S_OK; }
  HRESULT ReportActivity(const std::string&) override { return S_OK; }
  // Logged under the name the sign-in test looks for: this is the follow-up call made after a
  // portal sign-in.
  HRESULT StartBackgroundRequest() override {
    FLog.push_back("portal:slot14");
    return S_OK;
  }
  // Succeeds at once and takes the given text as the user name. The web sign-in passes its session
  // text here, so "S" in the log is the session and not a person.
  HRESULT SignInAs(bool, const std::string& user) override {
    FLog.push_back("portal:SignInAs " + user);
    SignedIn = true;
    User = user;
    return S_OK;
  }
  HRESULT GetSessionText(std::string& text) override { return text = User, S_OK; }
  HRESULT GetIndexedText(int32_t, std::string& text) override { return text.clear(), S_OK; }

 private:
  Strings& FLog;
};

// Puts the recording portal in place of the real session object by overriding the method that
// creates it. Portal is not owned, has to be set before the client first asks for its session, and
// must outlive the client.
class TPortalClient : public THostCoreClient {
 public:
  IZebKorvanPortal* Portal = nullptr;

 protected:
  ComPtr<IZebKorvanPortal> CreatePortalSessionObject() override { return ComPtr<IZebKorvanPortal>(Portal); }
};

// The web sign-in notification a server sends.
class TWebSignIn : public TReferencedObject, public IWebSignInNotification {
  ZEB_CLASS(TWebSignIn, TReferencedObject, INotification, IWebSignInNotification)

 public:
  // The session and address are copied into the notification, so the test may pass temporaries.
  TWebSignIn(std::string session, std::string address) : FSession(std::move(session)), FAddress(std::move(address)) {}
  HRESULT GetCode(int32_t& code) override { return code = 0, S_OK; }
  HRESULT GetSessionText(std::string& session) override { return session = FSession, S_OK; }
  HRESULT GetAddress(std::string& address) override { return address = FAddress, S_OK; }

 private:
  std::string FSession, FAddress;
};

// Logs the code of every document notification it is given.
class TCodeHandler : public INotificationHandler {
 public:
  // Shares the log with the documents under test, which lets a test check whether a broadcast came
  // before or after a document's own call.
  explicit TCodeHandler(Strings& log) : FLog(log) {}
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID, INotificationHandler::IID});
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT HandleNotification(INotification* notification) override {
    int32_t code = -1;
    // The kind is found by asking for the interface, not by the code, because document and system
    // codes are separate numberings. A notification that answers neither interface leaves no line.
    if (ComPtr<IDocumentNotification> document = ComPtr<INotification>(notification).As<IDocumentNotification>()) {
      document->GetCode(code);
      FLog.push_back("notified:" + std::to_string(code));
    }
    if (ComPtr<ISystemNotification> system = ComPtr<INotification>(notification).As<ISystemNotification>()) {
      system->GetCode(code);
      FLog.push_back("system:" + std::to_string(code));
    }
    return S_OK;
  }

 private:
  Strings& FLog;
};

class ClientReactions : public THostCoreTest {
 protected:
  // A failed ASSERT in a helper ends the helper, not the test that called it; the test goes on
  // with its own checks.
  void Notify(INotification* notification) { ASSERT_EQ(Client().BroadcastNotification(notification), S_OK); }
  void NotifyDocument(int32_t code, IServerDocument* document) {
    // The pointer holds the notification for the length of the broadcast and releases it when the
    // helper returns.
    ComPtr<TDocumentNotification> notification(NewInstance<TDocumentNotification>(code, document));
    Notify(notification->AsNotification());
  }
  void NotifySystem(int32_t code) {
    ComPtr<TSystemNotification> notification(NewInstance<TSystemNotification>(code));
    Notify(notification->AsNotification());
  }
};

TEST_F(ClientReactions, ATemporarySaveUpdatesNoCaptionAndAnotherSaveDoes) {
  THostCoreWindows windows(Client());
  TFakeDocumentWindow& window = windows.New();
  // Serves as a non-null value and nothing more: no project object is behind it, so no method may
  // be called through it.
  window.Project = reinterpret_cast<IZebProject*>(&window);  // a project and no current document
  THostCoreDocument& temporary = AddDocument(SystemFolder() + "a.$$$");
  THostCoreDocument& plain = AddDocument(SystemFolder() + "a.txt");
  // Creating the window and adding the documents may already have logged lines; the checks below
  // count from here.
  windows.Factory.Log.clear();
  // The .$$$ ending marks the file as temporary, so this save leaves the window's log empty, while
  // the later one for a.txt adds exactly one caption update.
  NotifyDocument(4, &temporary);
  EXPECT_EQ(windows.Factory.LogOf("W1"), Strings{});
  NotifyDocument(11, &plain);
  EXPECT_EQ(windows.Factory.LogOf("W1"), Strings{"UpdateCaption"});
}

TEST_F(ClientReactions, ClosingBroadcastsEightBeforeTheDocumentIsMarkedAndEmptiesPaneOne) {
  THostCoreWindows windows(Client());
  TFakeDocumentWindow& window = windows.New();
  // Given a text first, so that the empty pane at the end is the work of the close and not the
  // starting state.
  window.Panes[1] = "busy";
  TCodeHandler handler(Log);
  Client().RegisterNotificationHandler(&handler);
  THostCoreDocument& document = AddDocument(SystemFolder() + "a.txt");
  ASSERT_EQ(Client().CloseDocument(&document), S_OK);
  // The handler is a local with constant reference counts, so the client cannot keep it alive and
  // has to let go of it before the test returns.
  Client().UnregisterNotificationHandler(&handler);
  ASSERT_GE(Log.size(), 2u);
  // Handlers hear of the close while the document is not yet marked, so they can still work with
  // it as an open one. The shared log proves the order.
  EXPECT_EQ(Log[0], "notified:8");
  EXPECT_EQ(Log[1], document.FileName + ":SetBeingClosed");
  EXPECT_EQ(window.Panes[1], "");
}

TEST_F(ClientReactions, AClosedLastActiveDocumentGivesWayToTheBasesAnswer) {
  THostCoreDocument& first = AddDocument(SystemFolder() + "first.txt");
  THostCoreDocument& second = AddDocument(SystemFolder() + "second.txt");
  // Code 3 makes the client remember the document as the last active one, which the next query
  // prefers.
  NotifyDocument(3, &first);
  ComPtr<IServerDocument> found;
  Client().GetFirstShownDocumentOfKind("text", found.Put());
  EXPECT_EQ(found.Get(), &first);
  // Taken out of the server's list without a notification, so the client has to notice by itself
  // that the remembered document is no longer among the open ones and return the other.
  Space->Documents.erase(Space->Documents.begin());  // the first is closed
  // The kind is compared in any case: "text" and "TEXT" ask for the same documents.
  Client().GetFirstShownDocumentOfKind("TEXT", found.Put());
  EXPECT_EQ(found.Get(), &second);
}

TEST_F(ClientReactions, RecoverySavesNeverCountBelowZero) {
  Client().BeginRecoverySave();
  // One begin and three ends would leave a plain counter at 1 - 3 = -2. The floor keeps it at 0,
  // and the next begin makes it 1.
  for (int i = 0; i < 3; ++i) Client().EndRecoverySave();
  // Starts at a value that is neither answer, so a call that left it untouched would fail the
  // check.
  int32_t active = -1;
  Client().IsRecoverySaveActive(active);
  EXPECT_EQ(active, 0);
  Client().BeginRecoverySave();
  Client().IsRecoverySaveActive(active);
  EXPECT_NE(active, 0);
}

// Builds on the registry fixture and brings its own client, because the portal can be replaced
// only in a client of the derived class.
class ClientPortalReactions : public TRegistryTest {
 protected:
  ClientPortalReactions() : FPortal(Log) { FClient.Portal = &FPortal; }
  void Notify(INotification* notification) { ASSERT_EQ(FClient.BroadcastNotification(notification), S_OK); }
  // The order of the members matters: the portal refers to the log and the client to the portal,
  // and destruction runs the other way, so the client goes first.
  Strings Log;
  TRecordingPortal FPortal;
  TPortalClient FClient;
};

TEST_F(ClientPortalReactions, ASignInRunsTheFollowUpThenTheQueuedCommandsOnce) {
  // Registered without a state handler; it writes its parameters to the log, so the order of the
  // runs can be read there.
  FClient.ClientCommandLauncher().RegisterCommand(
      "Record", [this](IServerDocumentView*, TTextBuffer& p) { Log.push_back("run " + p.Text()); }, {});
  // Queued, not run: the log stays empty until a sign-in notification releases the commands kept
  // under "AfterLoggedIn".
  FClient.QueueCommand("AfterLoggedIn", "Client:Record", "A=1");
  FClient.QueueCommand("AfterLoggedIn", "Client:Record", "B=2");
  // Two sign-ins with one queue: the first empties it, so the second makes the follow-up call
  // again but runs no command.
  for (int i = 0; i < 2; ++i) {
    ComPtr<TKorvanPortalNotification> signedIn(NewInstance<TKorvanPortalNotification>(0, "Zeb"));
    Notify(signedIn->AsNotification());
  }
  EXPECT_EQ(Log, (Strings{"portal:slot14", "run A=1", "run B=2", "portal:slot14"}));
}

TEST_F(ClientPortalReactions, TheWebSignInFollowsOnlyAddressesUnderTheHomePage) {
  // The web sign-in needs both the switch and the home page address, so the file is written before
  // the first notification is sent.
  WriteSystemFile("Product.Workfield", "[Workfield]\nProductName=P\n[UI]\nLoginViaWebUI=True\n"
                                       "[URLs]\nHomePage=https://portal.example.com\n");
  // Already signed in as somebody else, so a followed notification has to sign out first and the
  // log shows both steps.
  FPortal.SignedIn = true;
  FPortal.User = "old";
  // Three of the four begin with the complete home page text, so comparing prefixes would accept
  // them. In the second, everything before the @ is user information and the host is other.net.
  // The third differs only in its scheme.
  for (const char* foreign : {"https://portal.example.com.example.net/x", "https://portal.example.com@other.net/x",
                              "http://portal.example.com/x", "https://portal.example.com:8443/x"}) {
    ComPtr<TWebSignIn> notification(NewInstance<TWebSignIn>("S", foreign));
    Notify(static_cast<IWebSignInNotification*>(notification.Get()));
  }
  EXPECT_EQ(Log, Strings{}) << "another host, scheme or port does nothing";
  ComPtr<TWebSignIn> home(NewInstance<TWebSignIn>("S", "https://portal.example.com/start"));
  // The same scheme, host and port with a longer path is accepted.
  Notify(static_cast<IWebSignInNotification*>(home.Get()));
  EXPECT_EQ(Log, (Strings{"portal:SignOut", "portal:SignInAs S"}));
}

// ---- Small services and preference sets -----------------------------------------------------------

class ClientServices : public THostCoreTest {
 protected:
  ClientServices() { BindClientAPI_GetOptionsManager(&ClientAPI_GetOptionsManager); }
  ~ClientServices() override { BindClientAPI_GetOptionsManager(nullptr); }
  // Reads the stored section as text and not through the labs manager, so it shows what was
  // written to the options; it is empty as long as nothing was.
  std::string LabsSection() {
    ComPtr<IOptionsManager> options;
    Client().GetOptionsManager(options.Put());
    ComPtr<IOptionsReader> reader;
    options->GetOptionsReader("Client", "", reader.Put());
    std::string text;
    reader->ReadSectionText("LabFeatures", text);
    return text;
  }
};

TEST_F(ClientServices, LabsSwitchesFindIdsInAnyCaseAndWriteAndBroadcastOnlyChanges) {
  TCodeHandler handler(Log);
  Client().RegisterNotificationHandler(&handler);
  TLabsManager own;
  ILabsManager* manager = &own;
  int32_t state = 0;
  // The states seen in this test are 1 for a feature that is on, 2 for one that is off and 0 for
  // an id that is not in the list.
  manager->GetFeatureState("{50E17516-3459-426D-8F91-BC26D559A223}", state);
  EXPECT_EQ(state, 1);
  int32_t count = 0;
  manager->GetFeatureCount(count);
  EXPECT_EQ(count, 5);
  manager->GetFeatureState("{00000000-0000-0000-0000-000000000000}", state);
  EXPECT_EQ(state, 0);
  // Setting the value a feature already has must not write or broadcast, which the empty section
  // and the empty log confirm.
  manager->SetFeatureEnabled("{7361ABE1-7DAB-44B5-9F54-6505449BD731}", true);  // already on
  EXPECT_EQ(LabsSection(), "");
  EXPECT_EQ(Log, Strings{});
  // The same id in lower case has to find the same feature; an exact comparison would change
  // nothing.
  manager->SetFeatureEnabled("{7361abe1-7dab-44b5-9f54-6505449bd731}", false);
  EXPECT_EQ(Log, Strings{"system:17"});
  Client().UnregisterNotificationHandler(&handler);
  int lines = 0;
  // One change writes the whole list: five features give five lines, not just the one that was
  // switched.
  for (char c : LabsSection()) lines += c == '\n';
  EXPECT_EQ(lines, 5) << LabsSection();
  manager->GetFeatureState("{7361ABE1-7DAB-44B5-9F54-6505449BD731}", state);
  EXPECT_EQ(state, 2);
}

TEST_F(ClientServices, TheJumpListTasksRunTheProgramItself) {
  EXPECT_EQ(TWin7TaskbarTasks::GetTaskCount(), 2);
  std::string title, description, command, arguments, icon;
  int32_t index = -1;
  // Tasks count from 0, so with two of them 1 is the last valid index; 2 is refused with false at
  // the end of the test.
  ASSERT_TRUE(TWin7TaskbarTasks::GetTaskDetails(1, title, description, command, arguments, icon, index));
  EXPECT_EQ(title, "Run with empty workspace");
  EXPECT_EQ(command, GetProgramFilePath());
  EXPECT_EQ(icon, GetProgramFilePath());
  // Both tasks start the running program and differ in this argument.
  EXPECT_EQ(arguments, "-SEmptyWorkspace");
  ASSERT_TRUE(TWin7TaskbarTasks::GetTaskDetails(0, title, description, command, arguments, icon, index));
  EXPECT_EQ(arguments, "-SNoDocuments");
  EXPECT_FALSE(TWin7TaskbarTasks::GetTaskDetails(2, title, description, command, arguments, icon, index));
}

TEST_F(ClientServices, PreferenceSetsLoadedFromTheVaultIgnoreCaseAndGoWithNotificationTwentyFive) {
  Client().LoadedPreferenceSets().Add("WorkspaceManager:DesktopLayout");
  int32_t loaded = 0;
  // Server and set arrive as two arguments, while the list holds them joined by a colon, and
  // neither has to match in case.
  Client().IsPreferenceSetLoaded("workspacemanager", "DESKTOPLAYOUT", loaded);
  EXPECT_NE(loaded, 0);
  // Code 25 empties the list: the client reacts to its own broadcast, and the same question is
  // then answered with 0.
  ComPtr<TSystemNotification> removed(NewInstance<TSystemNotification>(25));
  Client().BroadcastNotification(removed->AsNotification());
  Client().IsPreferenceSetLoaded("WorkspaceManager", "DesktopLayout", loaded);
  EXPECT_EQ(loaded, 0);
}

TEST_F(ClientServices, TheDynamicHelpSectionsAnnounceEachChange) {
  TCodeHandler handler(Log);
  Client().RegisterNotificationHandler(&handler);
  ComPtr<IDynamicHelpManager> manager;
  ASSERT_EQ(Client().GetDynamicHelpManager(manager.Put()), S_OK);
  // The method for adding a section belongs to the operations interface, so the pointer is cast
  // down; this relies on the manager handed out implementing it.
  auto* operations = static_cast<IDynamicHelpManagerOperations*>(manager.Get());
  int32_t section = 0, count = 0;
  // The section's id comes back in the last argument. Removing goes by this id, whereas
  // GetSectionName takes a position counted from 0.
  operations->AddSection("Tips", "Body", section);
  operations->GetSectionCount(count);
  EXPECT_EQ(count, 1);
  std::string name;
  operations->GetSectionName(0, name);
  EXPECT_EQ(name, "Tips");
  // An id that was not handed out: the call does nothing and must not announce a change, so the
  // log holds one line for adding and one for the real removal.
  operations->RemoveSection(section + 100);
  operations->RemoveSection(section);
  EXPECT_EQ(Log, (Strings{"system:11", "system:11"})) << "a section not in the list sends nothing";
  operations->GetSectionCount(count);
  EXPECT_EQ(count, 0);
  Client().UnregisterNotificationHandler(&handler);
}

TEST_F(ClientServices, TheSearchAndRibbonManagersHandedOutAreTheProcessWideOnes) {
  IClient& client = Client();
  ComPtr<IInterface> search;
  // Handed out as a bare IInterface, so the wanted interface is asked for before comparing;
  // pointers to different interfaces of one object need not be equal.
  ASSERT_EQ(client.GetSearchManager(search.Put()), S_OK);
  ComPtr<ISearchManager> searchManager = search.As<ISearchManager>();
  ASSERT_TRUE(searchManager);
  EXPECT_EQ(searchManager.Get(), static_cast<ISearchManager*>(&GlobalSearchManager()));

  ComPtr<IInterface> ribbon;
  ASSERT_EQ(client.GetRibbonManager(ribbon.Put()), S_OK);
  ComPtr<IRibbonManager> ribbonManager = ribbon.As<IRibbonManager>();
  ASSERT_TRUE(ribbonManager);
  EXPECT_EQ(ribbonManager.Get(), GetRibbonManager().Get());
  ComPtr<IInterface> again;
  // A second request has to return the same object and not build another manager.
  client.GetRibbonManager(again.Put());
  EXPECT_EQ(again.Get(), ribbon.Get());
}

}  // namespace client_reactions_tests
