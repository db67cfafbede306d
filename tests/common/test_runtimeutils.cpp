/*
 * Exercises the runtime utilities against a host that this program plays itself: the ClientAPI_
 * functions defined here record their arguments in the fake_host globals or answer from them.
 * Calls that may end the process go through ChildOutput, which takes the expected exit code and
 * hands back the text the child wrote to standard output. The globals outlive a single test, so a
 * test that changes them puts them back before it ends.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "common/RT_OSError.h"
#include "common/RT_ProcessSetup.h"
#include "common/Rt_Locations.h"
#include "common/Rt_RuntimeUtils.h"
#include "platform/FrameworkTexts.h"
#include "platform/gui/Messages.h"
#include "tests/common/LocationsTestSupport.h"

namespace fs = std::filesystem;

// ---- The host's exports, as this test program offers them ------------------------------------------

namespace fake_host {
bool UseSystemLocaleLanguage = false;
// Not owned: it points into a live TScopedTranslations, and null stands for a host without
// translations.
ITranslationManager* TranslationManager = nullptr;
// Used as a stack: beginning a cursor pushes its kind, ending one pops the latest.
std::vector<int32_t> Cursors;
std::vector<std::string> StartupMessages;
std::vector<std::string> ShutdownMessages;
}  // namespace fake_host

extern "C" {
bool ClientAPI_GetUseSystemLocaleLanguage() { return fake_host::UseSystemLocaleLanguage; }
void ClientAPI_GetTranslationManager(ITranslationManager** manager) {
  *manager = fake_host::TranslationManager;
  // The reference is counted on behalf of the caller, as COM expects of an out parameter. A null
  // manager is passed on as null.
  if (*manager) (*manager)->AddRef();
}
void ClientAPI_BeginCursor(int32_t kind) { fake_host::Cursors.push_back(kind); }
void ClientAPI_EndCursor() {
  // An unmatched end is ignored, because pop_back on an empty vector is undefined.
  if (!fake_host::Cursors.empty()) fake_host::Cursors.pop_back();
}
void ClientAPI_AddStartupMessage(const char* text) { fake_host::StartupMessages.push_back(text); }
void ClientAPI_AddShutdownMessage(const char* text) { fake_host::ShutdownMessages.push_back(text); }
}

namespace {

class TFakeTranslationManager : public ITranslationManager {
 public:
  std::map<std::string, std::string> Constants;

  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID, ITranslationManager::IID});
  }
  // The object lives inside a TScopedTranslations, so counting has no effect and a Release can't
  // delete it.
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT GetTranslatedProperty(const std::string&, const std::string&, std::string&, int32_t& found) override {
    found = 0;
    return S_OK;
  }
  HRESULT SetCurrentForm(const std::string&) override { return S_OK; }
  HRESULT FormsDatabaseExists(int32_t& exists) override { return exists = 0, S_OK; }
  HRESULT IsFormTranslated(const std::string&, int32_t& found) override { return found = 0, S_OK; }
  // A missing key yields the caller's default with the same S_OK, so the status does not tell
  // whether a translation was found.
  HRESULT GetTranslatedConstant(const std::string& key, const std::string& defaultValue, std::string& value) override {
    auto it = Constants.find(key);
    value = it == Constants.end() ? defaultValue : it->second;
    return S_OK;
  }
};

// Installs the fake translation manager for the scope.
class TScopedTranslations {
 public:
  TScopedTranslations(const std::string& key, const std::string& value) {
    FManager.Constants[key] = value;
    fake_host::TranslationManager = &FManager;
  }
  // Resets to null and not to the manager installed before, so these scopes must not be nested:
  // the end of the inner one would also switch off the outer one.
  ~TScopedTranslations() { fake_host::TranslationManager = nullptr; }

 private:
  TFakeTranslationManager FManager;
};

using RuntimeUtils = TInstallationTest;

// One box call with the exact text, newline included, that it writes in test mode; Name only
// labels a failure.
struct TBoxCase {
  const char* Name;
  std::function<void()> Call;
  const char* Line;
};

// Argument order differs between the functions: ShowWarningBox("w", "Careful") takes the message
// first, ConfirmOKCancelWithCaption("Ask", "q") the caption. An empty or omitted caption falls
// back to the default for the kind of box, such as Error or Information.
const TBoxCase kBoxCases[] = {
    {"ConfirmNoYes", [] { ConfirmNoYes("Save?"); }, "Running modal ConfirmNoYes Save?\n"},
    {"ConfirmOKCancel", [] { ConfirmOKCancel("Go on?"); }, "Running modal ConfirmOKCancel Go on?\n"},
    {"ShowErrorBox", [] { ShowErrorBox("m", ""); }, "ShowDialogWithCaption withError m\n"},
    {"ShowWarningBox", [] { ShowWarningBox("w", "Careful"); }, "ShowDialogWithCaption withCareful w\n"},
    {"ShowInformationBox", [] { ShowInformationBox("i"); }, "ShowDialogWithCaption withInformation i\n"},
    {"ConfirmOKCancelWithCaption", [] { ConfirmOKCancelWithCaption("Ask", "q"); }, "ShowDialogWithCaption withAsk q\n"},
};

TEST_F(RuntimeUtils, WithoutTheTestModeKeyNothingReachesStandardOutput) {
  EXPECT_FALSE(IsTestMode());
  EXPECT_FALSE(ConfirmNoYes("Save?"));  // no display: the question is answered No
  EXPECT_FALSE(ConfirmOKCancel("Go on?"));
  // The child must end normally with code 0 and an empty output, so the boxes neither print nor
  // exit when the key is absent.
  for (const TBoxCase& c : kBoxCases) EXPECT_EQ(ChildOutput(c.Call, 0), "") << c.Name;
}

TEST_F(RuntimeUtils, TestModeWritesTheLineAndExitsWithCodeOne) {
  SetTestMode();
  EXPECT_TRUE(IsTestMode());
  // Each box ends its process after writing the line, so every case needs a child of its own.
  for (const TBoxCase& c : kBoxCases) EXPECT_EQ(ChildOutput(c.Call, 1), c.Line) << c.Name;
  // Other modal dialogs of the process honour the same key.
  EXPECT_EQ(ChildOutput([] { CheckModalTestMode("Running modal TSomeDialog"); }, 1), "Running modal TSomeDialog\n");
}

TEST_F(RuntimeUtils, TestModeIsAskedAtEveryBox) {
  SetTestMode();
  // The key is removed after the mode was switched on, and the box that follows must already
  // behave as if it had never been set. ASSERT is used because with the key still there the child
  // would exit with 1 and say nothing about this rule.
  ASSERT_TRUE(TRegistry(HKEY_LOCAL_MACHINE).DeleteKey("Software\\Korvan\\TestMode"));
  EXPECT_EQ(ChildOutput([] { ConfirmNoYes("Save?"); }, 0), "");
}

TEST_F(RuntimeUtils, TranslatedDefaultCaptions) {
  TScopedTranslations translations("COMMON.Error", "Fehler");
  EXPECT_EQ(TLocalizationHelper::GetTranslatedValue("COMMON.Error", "Error"), "Fehler");
  // The manager is installed but holds no such key, so the default comes back.
  EXPECT_EQ(TLocalizationHelper::GetTranslatedValue("COMMON.Warning", "Warning"), "Warning");
  SetTestMode();
  // No caption is given, so the default one is looked up under COMMON.Error and appears translated
  // in the line.
  EXPECT_EQ(ChildOutput([] { ShowErrorBox("m"); }, 1), "ShowDialogWithCaption withFehler m\n");
}

TEST_F(RuntimeUtils, CancelCaptionFollowsItsTranslation) {
  InitializeRuntimeUtilities();
  EXPECT_EQ(TLocalizationHelper::GetTranslatedValue("COMMON.Cancel", "Cancel"), "Cancel");  // no manager
  {
    // A translation equal to the default must leave the button text as it is.
    TScopedTranslations same("COMMON.Cancel", "Cancel");
    TLocalizationHelper::TranslateResources();
    EXPECT_EQ(GetFrameworkText(TFrameworkText::CancelButton), "Cancel");
  }
  {
    TScopedTranslations german("COMMON.Cancel", "Abbrechen");
    TLocalizationHelper::TranslateResources();
    EXPECT_EQ(GetFrameworkText(TFrameworkText::CancelButton), "Abbrechen");
  }
  // The framework text is shared by the whole process; without this, later tests would still see
  // "Abbrechen".
  RedirectFrameworkText(TFrameworkText::CancelButton, "Cancel");
}

TEST_F(RuntimeUtils, ProductNamePlaceholders) {
  const std::string text = "%productname% on %AppName%: %ProductVaultName% / %PRODUCTVAULTSERVERNAME%";
  // Placeholder names match in any letter case. With no client installed the product name expands
  // to nothing, which leaves the leading blank, while the vault names have defaults of their own.
  EXPECT_EQ(ExpandProductNamePlaceholders(text), " on test_common: Korvan Vault / Korvan Vault Server");

  TProductClient client;
  client.ProductName = "Korvan Bench";
  TScopedClient scoped(&client);
  EXPECT_EQ(GetProductVaultName(), "Korvan Vault");
  EXPECT_EQ(ExpandProductNamePlaceholders(text), "Korvan Bench on test_common: Korvan Vault / Korvan Vault Server");
  client.ProductInfo.Values[{"Workfield", "ProductVaultName"}] = "Bench Vault";
  // An entry that is present but empty counts as a value and does not bring the default back,
  // hence nothing after the bar in "Bench Vault|".
  client.ProductInfo.Values[{"Workfield", "ProductVaultServerName"}] = "";
  EXPECT_EQ(ExpandProductNamePlaceholders("%PRODUCTVAULTNAME%|%ProductVaultServerName%"), "Bench Vault|");
  // A percent sign that opens no known placeholder is kept as text.
  EXPECT_EQ(ExpandProductNamePlaceholders("100% plain"), "100% plain");
}

TEST_F(RuntimeUtils, HostPassThroughs) {
  BeginCursor(-11);
  BeginCursor(-4);
  EndCursor();
  // Pushing -11 and -4 and then popping once leaves -11; the next EndCursor empties the stack for
  // later tests.
  EXPECT_EQ(fake_host::Cursors, std::vector<int32_t>{-11});
  EndCursor();
  AddStartupMessage("Loading servers");
  AddShutdownMessage("Saving layout");
  EXPECT_EQ(fake_host::StartupMessages, std::vector<std::string>{"Loading servers"});
  EXPECT_EQ(fake_host::ShutdownMessages, std::vector<std::string>{"Saving layout"});
  fake_host::StartupMessages.clear();
  fake_host::ShutdownMessages.clear();
}

TEST_F(RuntimeUtils, LocalizedResourcesFolder) {
  EXPECT_EQ(GetLocalizedResourcesFolder(), Path("inst/System/"));  // the client does not use the locale
  fake_host::UseSystemLocaleLanguage = true;
  TScopedEnv locale("LC_ALL", "de_AT.UTF-8");  // 3079
  // The line without numbers is skipped, the carriage return is tolerated, and of the two entries
  // for 3079 the first wins: 1031, not 9.
  WriteFile("inst/System/Resources/LanguageMappings.dat", "bad=line\n3079=1031\r\n3079=9\n");
  // The mapped folder is missing: the identifier without its sub-language bits.
  EXPECT_EQ(GetLocalizedResourcesFolder(), Path("inst/System/Resources/7/"));
  fs::create_directories(Path("inst/System/Resources/1031"));
  EXPECT_EQ(GetLocalizedResourcesFolder(), Path("inst/System/Resources/1031/"));
  EXPECT_EQ(SpecialFolder_KorvanLocalHelp(), Path("inst/System/Resources/1031/Help/"));
  // The server's own folder is checked for the mapped language: srv/ has no Resources/1031, so the
  // answer falls back to 7 although the client's folder exists.
  EXPECT_EQ(GetServerLocalizedResourcesFolder(Path("srv/")), Path("srv/Resources/7/"));
  fake_host::UseSystemLocaleLanguage = false;
  // With the locale switched off, the server variant answers the client's System folder and not
  // the path it was given.
  EXPECT_EQ(GetServerLocalizedResourcesFolder(Path("srv/")), Path("inst/System/"));
}

TEST_F(RuntimeUtils, ShiftStateAndKeys) {
  // Argument order is not bit order: the first and third arguments set bits 0 and 1, while Ctrl,
  // the second, sets bit 2.
  EXPECT_EQ(MakeShiftState(true, false, true).Bits(), 0b011);
  EXPECT_EQ(MakeShiftState(false, true, false), (TShiftState{ssCtrl}));
  EXPECT_EQ(MakeShiftState(false, true, false).Bits(), 0b100);
  EXPECT_FALSE(IsShiftDown());
  SetKeyStateSource([](int key) { return key == VK_SHIFT; });
  EXPECT_TRUE(IsShiftDown());
  EXPECT_FALSE(IsCtrlDown());
  EXPECT_FALSE(IsAltDown());
  // Drops the injected source so that it does not answer for later tests.
  SetKeyStateSource(nullptr);
}

TEST_F(RuntimeUtils, SystemQueries) {
  EXPECT_FALSE(IsWindows2000());
  EXPECT_TRUE(IsWindowsVistaOrLater());
  EXPECT_NE(GetMainModuleHandle(), 0u);
  EXPECT_FALSE(GetLocalComputerName().empty());
  EXPECT_FALSE(GetLocalUserName().empty());
  WriteFile("tool", "");
  // An existing file without version data answers 0; only a file that can't be found raises an
  // error.
  EXPECT_EQ(GetFileVersion(Path("tool")), 0u);
  EXPECT_THROW(GetFileVersion(Path("missing")), EOSError);
}

TEST_F(RuntimeUtils, RunRegExeOnTheStore) {
  // The steps below build on each other: the exported file is what later restores the deleted key,
  // so their order matters.
  WriteUserValue("Software\\ZebRegTool\\Sub", "Value", "one");
  const std::string file = Path("export.reg");
  const std::string key = "\"HKEY_CURRENT_USER\\Software\\ZebRegTool\"";
  EXPECT_TRUE(RunRegExe("Export " + key + " \"" + file + "\""));
  EXPECT_TRUE(fs::exists(file));
  EXPECT_FALSE(RunRegExe("Export " + key + " \"" + file + "\""));  // the tool would ask before replacing
  EXPECT_TRUE(RunRegExe("export " + key + " \"" + file + "\" /y"));
  EXPECT_FALSE(RunRegExe("Delete " + key));  // the tool would ask
  // Succeeding here also shows that the refused delete above left the key in place.
  EXPECT_TRUE(RunRegExe("Delete " + key + " /f"));
  EXPECT_FALSE(TRegistry(HKEY_CURRENT_USER).KeyExists("Software\\ZebRegTool"));
  EXPECT_FALSE(RunRegExe("Delete " + key + " /f"));  // nothing left to delete
  EXPECT_TRUE(RunRegExe("Import \"" + file + "\""));
  TRegistry reg(HKEY_CURRENT_USER);
  ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\ZebRegTool\\Sub"));
  EXPECT_EQ(reg.ReadString("Value"), "one");
  EXPECT_FALSE(RunRegExe("Import \"" + Path("missing.reg") + "\""));
  // The import has brought the key back, so this refusal and the next are not caused by a missing
  // key.
  EXPECT_FALSE(RunRegExe("Query " + key));
  EXPECT_FALSE(RunRegExe("Delete " + key + " /v Value /f"));
  EXPECT_FALSE(RunRegExe(""));
}

TEST_F(RuntimeUtils, RunProgramStartsWithoutAShell) {
  const std::string marker = Path("started.txt");
  // The shell is named as the program, so it is the shell that handles the redirection. A result
  // above 31 means started, as with WinExec, and 2 is the Windows code for a file not found.
  EXPECT_EQ(RunProgram("/bin/sh -c \"echo started > '" + marker + "'\"", 1), 33u);
  // RunProgram does not wait for the program to finish, so the test polls for the marker: at most
  // 200 waits of 50 ms, about ten seconds.
  for (int i = 0; i < 200 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(ReadTestFile(marker), "started\n");
  EXPECT_EQ(RunProgram("zeb-no-such-program-here", 1), 2u);
  EXPECT_EQ(RunProgram("", 1), 2u);
  // Shell syntax stays text: the program is the whole first word.
  EXPECT_EQ(RunProgram("true;touch " + Path("never"), 1), 2u);
  EXPECT_FALSE(fs::exists(Path("never")));
}

TEST_F(RuntimeUtils, PendingPaintAndTimerMessages) {
  using namespace gui;
  std::vector<uint32_t> seen;
  TCustomWndProcObject window;
  window.SetOnMessage([&](TMessage& m, bool& handled) {
    seen.push_back(m.Msg);
    handled = true;
  });
  HWND wnd = window.Handle();
  PostMessage(wnd, WM_PAINT, 0, 0);
  // Queued between two paint messages to show that the dispatcher picks out paints only; this
  // message must still be waiting at the end of the test.
  PostMessage(wnd, WM_USER, 0, 0);
  PostMessage(wnd, WM_PAINT, 0, 0);
  DispatchPendingPaintMessages();
  EXPECT_EQ(seen, (std::vector<uint32_t>{WM_PAINT, WM_PAINT}));

  seen.clear();
  PostMessage(wnd, WM_TIMER, 0, 0);
  PostQuitMessage(4);
  PostMessage(wnd, WM_TIMER, 0, 0);
  DispatchPendingTimerMessages();
  // The quit message comes after every posted one: both timers run, then the loop meets it.
  EXPECT_EQ(seen, (std::vector<uint32_t>{WM_TIMER, WM_TIMER}));
  // Left: WM_USER, and the quit message posted again behind it.
  std::vector<uint32_t> left;
  // Declared outside the loop because the quit message's exit code is read from it afterwards,
  // which relies on the last, failing peek leaving it unchanged.
  TMsg msg;
  while (PeekMessage(msg, nullptr, 0, 0, PM_REMOVE)) left.push_back(msg.message);
  EXPECT_EQ(left, (std::vector<uint32_t>{WM_USER, WM_QUIT}));
  EXPECT_EQ(msg.wParam, 4u);
}

TEST_F(RuntimeUtils, TerminateCurrentProcessFlushesStandardOutput) {
  EXPECT_EQ(ChildOutput(
                [] {
                  // Without a newline the text can still sit in the stdio buffer, so it reaches
                  // the parent only if it is flushed before the process ends.
                  std::printf("partial");
                  TerminateCurrentProcess(3);
                },
                3),
            "partial");
}

}  // namespace
