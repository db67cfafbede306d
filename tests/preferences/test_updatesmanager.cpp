#include "preferences/UpdatesManager.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/SafeCall.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "platform/NamedObjects.h"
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
  UpdatesManagerTest() : FRuntime("XDG_RUNTIME_DIR", Path("run")), FScoped(&FClient) {
    std::filesystem::create_directories(Path("run"));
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
      for (const char* quoted : {"-UniqueID:", "-Schema:", "-SessionFile:"})
        if (a.rfind(quoted, 0) == 0) piece = a.substr(0, colon + 1) + "\"" + a.substr(colon + 1) + "\"";
      text += (text.empty() ? "" : " ") + piece;
    }
    return text;
  }

  struct TLaunch {
    std::string Program;
    std::vector<std::string> Arguments;
  };
  // The user's runtime folder, with a trailing "/".
  static std::string RuntimeFolder() {
    std::string folder, error;
    EXPECT_TRUE(GetRuntimeFolder(folder, error)) << error;
    return folder;
  }
  // The file that the launch's last switch names; empty when it names none.
  static std::string SessionFileOf(const TLaunch& launch) {
    const std::string& last = launch.Arguments.back();
    return last.rfind("-SessionFile:", 0) == 0 ? last.substr(13) : std::string();
  }
  // A session file as the installer finds it: private, in the runtime folder, holding the session;
  // and no argument carries the session.
  void ExpectSessionHandedPrivately(const TLaunch& launch, const std::string& session) {
    const std::string file = SessionFileOf(launch);
    ASSERT_FALSE(file.empty()) << Line(launch.Arguments);
    EXPECT_EQ(std::filesystem::path(file).parent_path().string() + "/", RuntimeFolder());
    struct stat st;
    ASSERT_EQ(::lstat(file.c_str(), &st), 0) << file;
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(ReadTestFile(file), session);
    if (!session.empty()) {
      for (const std::string& argument : launch.Arguments) EXPECT_EQ(argument.find(session), std::string::npos) << argument;
    }
  }
  std::vector<TLaunch> Launches;
  std::vector<std::string> Boxes;
  TPortalClient FClient;
  bool FLaunchSucceeds = true;
  const std::string FPid = std::to_string(platform_fs::GetCurrentProcessId());

 private:
  TScopedEnv FRuntime;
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
  const std::string expected = "-Modify -UniqueID:\"U\" -Schema:\"s.xml\" -AutoInstall -ProcessID:" + FPid + " -UI:Simple";
  EXPECT_EQ(Line(Launches[0].Arguments), expected + " -SessionFile:\"" + SessionFileOf(Launches[0]) + "\"");
  EXPECT_EQ(InstallerCommandLineText(manager->ReconfigureSwitches()), expected);
  // Nobody signed in: the installer still finds the file, empty.
  ExpectSessionHandedPrivately(Launches[0], "");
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
  EXPECT_EQ(Line(Launches[0].Arguments), "-Update -UniqueID:\"U\" -AutoInstall -ProcessID:" + FPid +
                                            " -UI:Simple -SelfRemove -SessionFile:\"" + SessionFileOf(Launches[0]) + "\"");
  ExpectSessionHandedPrivately(Launches[0], "S1");

  // Another source passes no session; the vault without its library gives an empty one.
  SetSource(2);
  EXPECT_FALSE(TUpdatesManager::PassesSession());
  ASSERT_EQ(manager->ExecutePendingAction(), S_OK);
  ASSERT_EQ(Launches.size(), 2u);
  EXPECT_EQ(Line(Launches[1].Arguments), "-Update -UniqueID:\"U\" -AutoInstall -ProcessID:" + FPid + " -UI:Simple -SelfRemove");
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
  // The session files of the launches that did not start are gone again.
  ASSERT_EQ(Launches.size(), 2u);
  for (const TLaunch& launch : Launches) EXPECT_FALSE(std::filesystem::exists(SessionFileOf(launch))) << SessionFileOf(launch);

  // The real launcher with no installer in place.
  SetInstallerLauncher({});
  Boxes.clear();
  EXPECT_EQ(reconfigure->ExecutePendingAction(), S_OK);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].rfind("Cannot start KorvanInstaller.exe\r\n", 0), 0u) << Boxes[0];
}

// The installer started for real (its stand-in): another user who reads its command line in /proc
// finds no session there; the installer finds it in its private file, which is gone after its run.
TEST_F(UpdatesManagerTest, TheStartedInstallerGetsTheSessionOutsideItsCommandLine) {
  namespace fs = std::filesystem;
  const std::string session = "portal-session-7f3a91";
  FClient.Portal.SignedIn = true;
  FClient.Portal.Session = session;
  const std::string report = Path("installer-report");
  TScopedEnv reportEnv("ZEB_STANDIN_REPORT", report);
  SetInstallerLauncher({});
  ComPtr<TUpdatesManager> manager(NewInstance<TUpdatesManager>());
  ASSERT_EQ(manager->RequestUpdate(ZEB_STANDIN_INSTALLER), S_OK);
  ASSERT_EQ(manager->ExecutePendingAction(), S_OK);
  for (int i = 0; i < 400 && !fs::exists(report); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(fs::exists(report)) << "the stand-in installer did not report";
  const std::string found = ReadTestFile(report);
  EXPECT_NE(found.find("\nmode=600\n"), std::string::npos) << found;
  EXPECT_NE(found.find("\nsession=" + session + "\n"), std::string::npos) << found;
  const int pid = std::stoi(found.substr(4));

  // What /proc shows of the running installer's command line, read as another user where the
  // test may change its user (as root), else as this one.
  const std::string cmdlinePath = "/proc/" + std::to_string(pid) + "/cmdline";
  int channel[2];
  ASSERT_EQ(::pipe(channel), 0);
  const pid_t reader = ::fork();
  if (reader == 0) {
    ::close(channel[0]);
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(3);
    const std::string text = ReadTestFile(cmdlinePath);
    if (::write(channel[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(4);
    _exit(text.empty() ? 5 : 0);
  }
  ::close(channel[1]);
  std::string cmdline;
  char buffer[4096];
  for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) cmdline.append(buffer, static_cast<size_t>(n));
  ::close(channel[0]);
  int status = 0;
  ::waitpid(reader, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the command line could not be read";
  EXPECT_NE(cmdline.find("-SessionFile:"), std::string::npos) << cmdline;
  EXPECT_NE(cmdline.find("-Update"), std::string::npos) << cmdline;
  EXPECT_EQ(cmdline.find(session), std::string::npos) << "the session is on the command line";

  // The installer deleted its session file: nothing of the session is left in the runtime folder.
  WriteTestFile(report + ".done", "");
  for (const auto& entry : fs::directory_iterator(RuntimeFolder()))
    EXPECT_EQ(entry.path().filename().string().rfind("installer-session.", 0), std::string::npos) << entry.path();
}

// A session file that no installer took is removed at a later start once it is a minute old; a
// younger one may still wait for its installer, and other files of the folder stay.
TEST_F(UpdatesManagerTest, SessionFilesLeftBehindGoAtALaterStart) {
  namespace fs = std::filesystem;
  const std::string folder = RuntimeFolder();
  const std::string old = folder + "installer-session.1.2", young = folder + "installer-session.3.4",
                    other = folder + "instance-5.sock";
  for (const std::string& file : {old, young, other}) WriteTestFile(file, "S");
  fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::minutes(2));
  fs::last_write_time(other, fs::file_time_type::clock::now() - std::chrono::minutes(2));
  RemoveLeftInstallerSessionFiles();
  EXPECT_FALSE(fs::exists(old));
  EXPECT_TRUE(fs::exists(young));
  EXPECT_TRUE(fs::exists(other));
}

}  // namespace
