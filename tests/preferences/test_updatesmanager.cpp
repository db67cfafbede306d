#include "preferences/UpdatesManager.h"

#include <gtest/gtest.h>

#include "platform/SafeCall.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "tests/preferences/PreferencesTestSupport.h"

namespace {

class TFakePortal : public IZebKorvanPortal {
 public:
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID, IZebKorvanPortal::IID});
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT SignIn(bool, const std::string&, int16_t) override { return S_OK; }
  HRESULT ResetPassword() override { return S_OK; }
  HRESULT SignOut(int32_t&) override { return S_OK; }
  HRESULT IsSignedIn(bool& signedIn) override { return signedIn = SignedIn, S_OK; }
  HRESULT IsSigningIn(bool& signingIn) override { return signingIn = false, S_OK; }
  HRESULT GetSignedInName(std::string& name) override { return name.clear(), S_OK; }
  HRESULT GetEmail(std::string& email) override { return email.clear(), S_OK; }
  HRESULT GetAccountDetailText(std::string& text) override { return text.clear(), S_OK; }
  HRESULT GetUserName(std::string& userName) override { return userName.clear(), S_OK; }
  HRESULT IsBusy(bool& busy) override { return busy = false, S_OK; }
  HRESULT ReportActivity(const std::string&) override { return S_OK; }
  HRESULT StartBackgroundRequest() override { return S_OK; }
  HRESULT SignInAs(bool, const std::string&) override { return S_OK; }
  HRESULT GetSessionText(std::string& text) override { return text = Session, S_OK; }
  HRESULT GetIndexedText(int32_t, std::string& text) override { return text.clear(), S_OK; }

  bool SignedIn = false;
  std::string Session;
};

class TPortalClient : public TNullClient {
 public:
  HRESULT GetPortalSession(IZebKorvanPortal** session) override {
    *session = &Portal;
    return S_OK;
  }
  TFakePortal Portal;
};

class UpdatesManagerTest : public TPreferencesTest {
 protected:
  UpdatesManagerTest() : FScoped(&FClient) {
    WriteTestFile(SystemFolder() + "PrefFolder.ini", "[Preference Location]\nUniqueID=U  \n");
    SetInstallerLauncher([this](const std::string& program, const std::vector<std::string>& arguments, std::string& error) {
      Launches.push_back({program, arguments});
      error = "the launcher refused";
      return FLaunchSucceeds;
    });
    SetMessageBoxBackEnd([this](const TMessageBoxRequest& request) {
      Boxes.push_back(request.Message);
      return mrOk;
    });
  }
  ~UpdatesManagerTest() override {
    SetInstallerLauncher({});
    SetMessageBoxBackEnd({});
  }
  void SetSource(int32_t source) { WriteUserInteger(ServerKey("ExtensionManager") + "\\AutoUpdatePrefs", "UpdatesSource", source); }
  static std::string FailureText(HRESULT status) {
    EXPECT_TRUE(Failed(status));
    std::string source, description;
    TakeThreadErrorInfo(source, description);
    return description;
  }
  // The launch's switches as one line, quoted as the installer documents them.
  static std::string Line(const std::vector<std::string>& arguments) {
    std::string text;
    for (size_t i = 1; i < arguments.size(); ++i) {
      const std::string& a = arguments[i];
      const size_t colon = a.find(':');
      std::string piece = a;
      for (const char* quoted : {"-UniqueID:", "-Schema:", "-SessionID:"})
        if (a.rfind(quoted, 0) == 0) piece = a.substr(0, colon + 1) + "\"" + a.substr(colon + 1) + "\"";
      text += (text.empty() ? "" : " ") + piece;
    }
    return text;
  }

  struct TLaunch {
    std::string Program;
    std::vector<std::string> Arguments;
  };
  std::vector<TLaunch> Launches;
  std::vector<std::string> Boxes;
  TPortalClient FClient;
  bool FLaunchSucceeds = true;
  const std::string FPid = std::to_string(platform_fs::GetCurrentProcessId());

 private:
  TScopedClient FScoped;
};

TEST_F(UpdatesManagerTest, AReconfigurationStartsTheInstallerOnceWithTheLastSchema) {
  ComPtr<TUpdatesManager> manager(NewInstance<TUpdatesManager>());
  ASSERT_EQ(manager->ExecutePendingAction(), S_OK);
  EXPECT_TRUE(Launches.empty()) << "nothing requested starts nothing";

  std::string file;
  ASSERT_EQ(manager->GetSchemaFileName(file), S_OK);
  EXPECT_EQ(file, SystemFolder() + "Installation/Installation.Release");
  ASSERT_EQ(manager->RequestReconfigure("first.xml"), S_OK);
  ASSERT_EQ(manager->RequestReconfigure("s.xml"), S_OK);
  ASSERT_EQ(manager->GetSchemaFileName(file), S_OK);
  EXPECT_EQ(file, "s.xml");
  EXPECT_EQ(FailureText(manager->RequestUpdate("/u/setup")), "Cannot update product while reconfiguration is pending");
  ASSERT_EQ(manager->ExecutePendingAction(), S_OK);
  ASSERT_EQ(Launches.size(), 1u);
  EXPECT_EQ(Launches[0].Program, SystemFolder() + "Installation/KorvanInstaller");
  const std::string expected =
      "-Modify -UniqueID:\"U\" -Schema:\"s.xml\" -AutoInstall -ProcessID:" + FPid + " -UI:Simple -SessionID:\"\"";
  EXPECT_EQ(Line(Launches[0].Arguments), expected);
  EXPECT_EQ(InstallerCommandLineText(manager->ReconfigureSwitches()), expected);
  EXPECT_EQ(Launches[0].Arguments[2], "-UniqueID:U") << "values reach the installer unquoted";
  EXPECT_EQ(manager->State(), TUpdatesManager::TState::Reconfigure);
}

TEST_F(UpdatesManagerTest, AnUpdateCarriesTheSessionOfItsSource) {
  FClient.Portal.SignedIn = true;
  FClient.Portal.Session = "S1";
  ComPtr<TUpdatesManager> manager(NewInstance<TUpdatesManager>());
  ASSERT_EQ(manager->RequestUpdate("/u/setup"), S_OK);
  EXPECT_EQ(manager->SessionID(), "S1");
  EXPECT_EQ(FailureText(manager->RequestUpdate("/u/other")), "Product already running update");
  EXPECT_EQ(FailureText(manager->RequestReconfigure("s.xml")),
            "Cannot reconfigure product while installation of update pending");
  ASSERT_EQ(manager->ExecutePendingAction(), S_OK);
  ASSERT_EQ(Launches.size(), 1u);
  EXPECT_EQ(Launches[0].Program, "/u/setup");
  EXPECT_EQ(Line(Launches[0].Arguments),
            "-Update -UniqueID:\"U\" -AutoInstall -ProcessID:" + FPid + " -UI:Simple -SelfRemove -SessionID:\"S1\"");

  // Another source passes no session; the vault without its library gives an empty one.
  SetSource(2);
  EXPECT_EQ(InstallerCommandLineText(manager->UpdateSwitches()),
            "-Update -UniqueID:\"U\" -AutoInstall -ProcessID:" + FPid + " -UI:Simple -SelfRemove");
  SetSource(1);
  EXPECT_EQ(TUpdatesManager::GetSourceSessionID(), "");
  FClient.Portal.SignedIn = false;
  SetSource(0);
  EXPECT_EQ(TUpdatesManager::GetSourceSessionID(), "");
}

TEST_F(UpdatesManagerTest, TextsTheInstallerCannotReadAreRefusedAtTheRequest) {
  ComPtr<TUpdatesManager> manager(NewInstance<TUpdatesManager>());
  for (const char* schema : {"a\"b.xml", "a\nb.xml"})
    EXPECT_NE(FailureText(manager->RequestReconfigure(schema)).find("double quote or a control character"),
              std::string::npos);
  FClient.Portal.SignedIn = true;
  FClient.Portal.Session = "S\" -Other";
  EXPECT_TRUE(Failed(manager->RequestUpdate("/u/setup")));
  EXPECT_EQ(manager->State(), TUpdatesManager::TState::Nothing);
  int32_t unused = 0;
  EXPECT_EQ(manager->Reserved7(1, 2), S_OK);
  EXPECT_EQ(manager->Reserved8(unused, 3), S_OK);
}

TEST_F(UpdatesManagerTest, AnInstallerThatDoesNotStartIsReportedOrFailsTheShutDown) {
  FLaunchSucceeds = false;
  ComPtr<TUpdatesManager> reconfigure(NewInstance<TUpdatesManager>());
  ASSERT_EQ(reconfigure->RequestReconfigure("s.xml"), S_OK);
  EXPECT_EQ(reconfigure->ExecutePendingAction(), S_OK);
  EXPECT_EQ(Boxes, (std::vector<std::string>{"Cannot start KorvanInstaller.exe\r\nthe launcher refused"}));

  ComPtr<TUpdatesManager> update(NewInstance<TUpdatesManager>());
  ASSERT_EQ(update->RequestUpdate("/u/setup"), S_OK);
  EXPECT_EQ(FailureText(update->ExecutePendingAction()), "Cannot start KorvanInstaller.exe\r\nthe launcher refused");

  // The real launcher with no installer in place.
  SetInstallerLauncher({});
  Boxes.clear();
  EXPECT_EQ(reconfigure->ExecutePendingAction(), S_OK);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].rfind("Cannot start KorvanInstaller.exe\r\n", 0), 0u) << Boxes[0];
}

}  // namespace
