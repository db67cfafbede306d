// The cloud copy of the preferences against a loopback HTTP server and a fake cloud-address
// service: the upload's request, its failures in the box and the log, refused addresses, the
// download thread with its status texts, forced and unforced downloads, and the adapter list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "tests/support/StatusBarGUIManager.h"
#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "preferences/CloudPreferences.h"
#include "preferences/SettingsArchive.h"
#include "tests/preferences/SettingsArchiveTestSupport.h"
#include "tests/support/LoopbackHttpServer.h"
#include "xp/forms/FormServices.h"

namespace fs = std::filesystem;

namespace {

// A signed-in user by default. SignedIn and UserName are the two switches that tests change; the
// other calls succeed with empty or neutral answers. The constant reference count fits an object
// that is a plain member of the client.
class TFakeSession : public IZebKorvanPortal {
 public:
  bool SignedIn = true;
  std::string UserName = "ann";

  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID, IZebKorvanPortal::IID});
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT SignIn(bool, const std::string&, int16_t) override { return S_OK; }
  HRESULT ResetPassword() override { return S_OK; }
  HRESULT SignOut(int32_t&) override { return S_OK; }
  // The comma operator stores the answer first and then yields S_OK as the result; the one-line
  // getters below work the same way.
  HRESULT IsSignedIn(bool& signedIn) override { return signedIn = SignedIn, S_OK; }
  HRESULT IsSigningIn(bool& signingIn) override { return signingIn = false, S_OK; }
  HRESULT GetSignedInName(std::string& name) override { return name = UserName, S_OK; }
  HRESULT GetEmail(std::string& email) override { return email.clear(), S_OK; }
  HRESULT GetAccountDetailText(std::string& text) override { return text.clear(), S_OK; }
  HRESULT GetUserName(std::string& userName) override { return userName = UserName, S_OK; }
  HRESULT IsBusy(bool& busy) override { return busy = false, S_OK; }
  HRESULT ReportActivity(const std::string&) override { return S_OK; }
  HRESULT StartBackgroundRequest() override { return S_OK; }
  HRESULT SignInAs(bool, const std::string&) override { return S_OK; }
  HRESULT GetSessionText(std::string& text) override { return text.clear(), S_OK; }
  HRESULT GetIndexedText(int32_t, std::string& text) override { return text.clear(), S_OK; }
};

class TCloudClient : public TArchiveClient {
 public:
  TFakeSession Session;
  // Stands for unsaved changes to the preferences. It starts as true so that an upload is not
  // skipped unless a test asks for that.
  bool Changed = true;
  // The status texts of the download go to the GUI manager's status bar, kept by a double here.
  TStatusBarGUIManager GUI;
  HRESULT GetGUIManager(IGUIManager** manager) override {
    *manager = &GUI;
    return S_OK;
  }
  HRESULT GetPortalSession(IZebKorvanPortal** session) override {
    *session = &Session;
    return S_OK;
  }
  HRESULT GetPreferencesChanged(bool& changed) override { return changed = Changed, S_OK; }
};

// Answers with the addresses a test has set and records each request with its adapter list. An
// empty Calls therefore proves that an operation was stopped before it asked for an address. It
// has no lock, so tests read it after waiting for the download thread.
class TFakeCloudService : public TCloudAddressService {
 public:
  bool Enabled = true;
  std::string Upload, Download;
  bool Same = false;
  std::vector<std::string> Calls;

  bool CloudPreferencesEnabled() override { return Enabled; }
  std::string UploadAddress(const std::string& adapters) override {
    Calls.push_back("upload " + adapters);
    return Upload;
  }
  std::string DownloadAddress(const std::string& adapters, bool& same) override {
    Calls.push_back("download " + adapters);
    same = Same;
    return Download;
  }
};

class CloudPreferencesTest : public TPreferencesTest {
 protected:
  CloudPreferencesTest() {
    client.OptionsManager = ComPtr<IOptionsManager>(NewInstance<TOptionsManager>());
    // The query reads Root at each call, so the installed tree is the fixture's own, and the
    // destructor must remove the query before Root goes away.
    SetInstalledPageTreesQuery([this] { return std::vector<TServerPageTree>{{"Srv", Root.get()}}; });
    client.Servers["Srv"] = std::make_unique<TFakeServer>();
    client.Servers["Srv"]->Pages.push_back(std::make_unique<TFakePage>("Srv", "PageA", std::vector<std::string>{"a.xml"},
                                                                         Path("pagefiles")));
    Root->AddChildPage(NewPageRecord("PageA", "PageA"));
    Root->GetPage(0)->SetCanSaveToCloud(true);
    SetCloudAddressService(Service);
    SetPreferenceImportDialogs(Dialogs);
    // The scripted chooser picks this page by its ID, server name and page name joined by a colon.
    // Without it an import would be offered the page but select nothing.
    Dialogs->Choose = {"Srv:PageA"};
    SetMessageBoxBackEnd([this](const TMessageBoxRequest& box) {
      // Boxes can be raised from the download thread, because the hand-over below runs its calls
      // there. The list is therefore guarded.
      std::lock_guard<std::mutex> guard(Lock);
      Boxes.push_back(box.Caption + ": " + box.Message);
      return 1;
    });
    // The test's hand-over runs the call at once and notes the status-bar pane 1 after it.
    SetPreferencesMainThreadHandOver([this](const std::function<void()>& call) {
      // The call has to finish before Lock is taken. It may show a message box, whose back end
      // takes the same non-recursive mutex, so holding it here would deadlock.
      call();
      std::lock_guard<std::mutex> guard(Lock);
      Panes.push_back(GetStatusBarText(1));
      return true;
    });
  }
  ~CloudPreferencesTest() override {
    // The wait comes first: a download still running would use the hooks, the service and the
    // fixture's members that the following lines and the member destructors take away.
    WaitForCloudPreferencesDownload();
    SetPreferencesMainThreadHandOver(nullptr);
    SetMessageBoxBackEnd(nullptr);
    SetPreferenceImportDialogs(nullptr);
    SetCloudAddressService(nullptr);
    SetInstalledPageTreesQuery(nullptr);
  }

  std::string Log() {
    std::string text, error;
    ReadWholeFile(CloudFailureLogPath(), text, error);
    return text;
  }
  static std::string Bytes(const std::string& path) {
    std::string text, error;
    ReadWholeFile(path, text, error);
    return text;
  }
  // Makes the threaded download synchronous, so that a test can read the recorded calls, boxes and
  // panes directly afterwards.
  void Download(bool force) {
    StartCloudPreferencesDownload(force);
    WaitForCloudPreferencesDownload();
  }
  // A settings archive holding PageA's file, as the cloud keeps it.
  std::string CloudCopy() {
    WriteUserString(ServerKey("Srv") + "\\PageA", "Name", "from the cloud");
    SavePreferencesToArchiveFile(Path("cloudcopy.zip"));
    // The value is deleted again after it has been archived. If it is back in the registry later,
    // it can only have come from the import of this copy.
    TRegistry(HKEY_CURRENT_USER).DeleteKey(ServerKey("Srv"));
    return Bytes(Path("cloudcopy.zip"));
  }

  TCloudClient client;
  // Declared after the client so that it is destroyed before it; the scope holds a pointer to the
  // client.
  TScopedClient scope{&client};
  std::unique_ptr<TOptionsPageRecord> Root{NewPageRecord("", "", "Srv")};
  std::shared_ptr<TFakeCloudService> Service = std::make_shared<TFakeCloudService>();
  std::shared_ptr<TScriptedDialogs> Dialogs = std::make_shared<TScriptedDialogs>();
  TLoopbackHttpServer Server;
  std::mutex Lock;
  std::vector<std::string> Boxes;
  std::vector<std::string> Panes;
};

TEST_F(CloudPreferencesTest, TheUploadPutsTheProfileAndAFailureIsShownAndLoggedOnce) {
  WriteUserString(ServerKey("Srv") + "\\PageA", "Name", "Ω");
  // The address carries a signature in its query. The request must keep it, while the log further
  // down must not.
  Service->Upload = Server.Url("/bucket/profile?X-Signature=secret123");
  SavePreferencesToCloud();
  ASSERT_EQ(1u, Server.Requests().size());
  const TLoopbackHttpServer::TRequest put = Server.Requests()[0];
  EXPECT_EQ("PUT", put.Method);
  EXPECT_EQ("/bucket/profile?X-Signature=secret123", put.Target);
  // The server records header lines without a blank after the colon, hence this spelling.
  EXPECT_NE(put.HeaderLines.end(), std::find(put.HeaderLines.begin(), put.HeaderLines.end(), "x-amz-acl:private"));
  EXPECT_EQ(Bytes(CloudProfilePath()), put.Body);
  // The archive holds two description files besides the one file that PageA saves.
  EXPECT_EQ((std::vector<std::string>{"IncludedFiles.ini", "InstallDetails.ini", "a.xml"}), ArchiveEntries(CloudProfilePath()));
  EXPECT_TRUE(Boxes.empty());
  EXPECT_FALSE(fs::exists(CloudFailureLogPath()));

  Server.Answer(500, "Internal Server Error");
  // An existing line is put into the log so that the checks below can tell appending from
  // overwriting.
  std::ofstream(CloudFailureLogPath()) << "an older line\n";
  SavePreferencesToCloud();
  // Comparing the whole list also proves that the failure was shown once and that the successful
  // upload before it showed nothing.
  EXPECT_EQ(std::vector<std::string>{"Cloud Preferences: Failed to upload your cloud preferences.\r\n\r\n"
                                     "AmazonS3 response: Internal Server Error"},
            Boxes);
  const std::string log = Log();
  EXPECT_EQ(0u, log.find("an older line\n"));
  const std::string line = log.substr(std::string("an older line\n").size());
  // The key is the address cut off at the question mark: "/bucket/profile?X-Signature=..." is
  // logged as "/bucket/profile".
  EXPECT_NE(std::string::npos, line.find(" - Operation: Upload; FileName: " + CloudProfilePath() + "; Key: " +
                                         Server.Url("/bucket/profile") + "; Error: AmazonS3 response: Internal Server Error\n"))
      << line;
  // The first line break is also the last character, so exactly one line was added.
  EXPECT_EQ(line.size() - 1, line.find('\n'));  // one line
  EXPECT_EQ(std::string::npos, log.find("secret123"));
}

TEST_F(CloudPreferencesTest, NothingIsUploadedWithoutAUserAChangeOrASafeAddress) {
  Service->Upload = Server.Url("/p");
  // The storage is used directly here, with a file but no user name, to reach its own check
  // without the ones made by SavePreferencesToCloud.
  TKorvanUserPreferencesStorage_AmazonS3 storage;
  storage.FFileName = Path("profile");
  std::ofstream(storage.FFileName) << "x";
  EXPECT_FALSE(storage.UploadPreferencesToCloud());  // no user name
  EXPECT_TRUE(Service->Calls.empty());

  // Each of the three conditions is broken alone and restored before the next one, so each skipped
  // upload has a single cause. The service isn't even asked for an address.
  client.Changed = false;
  SavePreferencesToCloud();
  client.Changed = true;
  client.Session.SignedIn = false;
  SavePreferencesToCloud();
  client.Session.SignedIn = true;
  Service->Enabled = false;
  SavePreferencesToCloud();
  EXPECT_TRUE(Service->Calls.empty());
  EXPECT_TRUE(Server.Requests().empty());

  Service->Enabled = true;
  // The four refused forms are plain http to another host, a scheme other than http or https, a
  // host name that merely begins with the loopback address, and a user part in front of the host.
  for (const std::string& address : {std::string("http://example.com/p"), std::string("ftp://127.0.0.1/p"),
                                     std::string("http://127.0.0.1.example.com/p"), std::string("http://user@127.0.0.1/p")}) {
    SCOPED_TRACE(address);
    EXPECT_FALSE(IsAcceptedCloudAddress(address));
    Service->Upload = address;
    // With the user name and the file in place, the address is the only remaining reason for a
    // refusal.
    storage.FUserName = "ann";
    EXPECT_FALSE(storage.UploadPreferencesToCloud());
  }
  EXPECT_TRUE(Server.Requests().empty());
  // Accepted are https with a remote host, and plain http when the host is the local machine, by
  // name or as a bracketed IPv6 address with a port.
  EXPECT_TRUE(IsAcceptedCloudAddress("https://bucket.example.com/p?sig=1"));
  EXPECT_TRUE(IsAcceptedCloudAddress("http://localhost:8080/p"));
  EXPECT_TRUE(IsAcceptedCloudAddress("http://[::1]:80/p"));
}

TEST_F(CloudPreferencesTest, AForcedDownloadTransfersAndImportsBetweenTheStatusTexts) {
  // CloudCopy runs before the download and leaves the registry without the value, so the import
  // has something to restore.
  Server.Answer(200, "OK", CloudCopy());
  Service->Download = Server.Url("/profile?sig=abc");
  Service->Same = true;  // the copies are the same, but the download is forced
  Download(true);
  ASSERT_EQ(1u, Server.Requests().size());
  EXPECT_EQ("GET", Server.Requests()[0].Method);
  // Exactly one entry: the import asked through the cloud variant, and building the copy above did
  // not involve the chooser.
  EXPECT_EQ(std::vector<std::string>{"Cloud"}, Dialogs->Calls);
  EXPECT_EQ("s:from the cloud", UserValue(ServerKey("Srv") + "\\PageA", "Name"));
  EXPECT_TRUE(Root->GetPage(0)->SaveToCloud());
  // Pane 1 after each hand-over: checking, downloading, the end of the operation (panes restored),
  // the import.
  EXPECT_EQ((std::vector<std::string>{"Checking Cloud Preferences", "Downloading Cloud Preferences", "", ""}), Panes);
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(CloudPreferencesTest, AnUnforcedDownloadOfTheSameCopyTransfersNothing) {
  Service->Download = Server.Url("/profile");
  Service->Same = true;
  Download(false);
  EXPECT_TRUE(Server.Requests().empty());
  EXPECT_TRUE(Dialogs->Calls.empty());
  // The service was asked once, and its answer that the copies are the same ended the operation
  // before any transfer.
  EXPECT_EQ(1u, Service->Calls.size());
}

TEST_F(CloudPreferencesTest, AMissingCloudCopyIsLoggedAndShownOnlyWhenForced) {
  Server.Answer(404, "Not Found");
  Service->Download = Server.Url("/profile");
  // An unforced download fails quietly: the log gets its line, but no box appears.
  Download(false);
  EXPECT_TRUE(Boxes.empty());
  EXPECT_NE(std::string::npos, Log().find(" - Operation: Download; FileName: " + CloudProfilePath() + "; Key: " +
                                          Server.Url("/profile") + "; Error: Unable to locate cloud preferences\n"));
  Download(true);
  // The list holds one box after two failed downloads, so it belongs to the forced one.
  EXPECT_EQ(std::vector<std::string>{"Cloud Preferences: Failed to retrieve your cloud preferences.\r\n\r\n"
                                     "Unable to locate cloud preferences"},
            Boxes);
  const std::string log = Log();
  // One line for each of the two downloads; being shown in a box does not replace the logging.
  EXPECT_EQ(2, std::count(log.begin(), log.end(), '\n'));
  EXPECT_TRUE(Dialogs->Calls.empty());
}

TEST_F(CloudPreferencesTest, ASecondDownloadWhileOneRunsDoesNothing) {
  Service->Download = Server.Url("/profile");
  std::mutex gate;
  // Held from the start, so the first download stops inside its first hand-over and is certain to
  // be running when the second start is tried.
  std::unique_lock<std::mutex> held(gate);
  int started = 0;
  // Replaces the fixture's hand-over. It refers to locals of this test, so the download has to be
  // over before the test returns.
  SetPreferencesMainThreadHandOver([&](const std::function<void()>& call) {
    // The guard lives only for this if statement, so the gate is free again before the call runs.
    if (++started == 1) std::lock_guard<std::mutex> wait(gate);  // the first hand-over waits for the test
    call();
    return true;
  });
  StartCloudPreferencesDownload(true);
  EXPECT_TRUE(CloudPreferencesDownloadRunning());
  StartCloudPreferencesDownload(true);
  // The gate must be opened before the wait; the other way round, the test and the download thread
  // would wait for each other.
  held.unlock();
  WaitForCloudPreferencesDownload();
  // A second operation would have asked the service again.
  EXPECT_EQ(1u, Service->Calls.size());
}

TEST_F(CloudPreferencesTest, TheAdapterListIsSortedAndJoinedWithoutBlanks) {
  EXPECT_EQ("", FormatAdapterList({}));
  // The address starting with BB is passed first but comes out second. Bytes are written as two
  // upper-case hexadecimal digits, so 0x0F keeps its leading zero.
  EXPECT_EQ("AA-00-01-02-03-0F,BB-FF-10-20-30-40",
            FormatAdapterList({{0xBB, 0xFF, 0x10, 0x20, 0x30, 0x40}, {0xAA, 0x00, 0x01, 0x02, 0x03, 0x0F}}));
  const std::string local = LocalAdapterList();
  EXPECT_EQ(std::string::npos, local.find(' '));
  // An interface without a hardware address, such as the loopback one on Linux, must not get into
  // the list.
  EXPECT_EQ(std::string::npos, local.find("00-00-00-00-00-00"));
}

}  // namespace
