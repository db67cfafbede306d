/*
 * Shows the modal boxes, fetches translated and product texts, forwards calls to functions the
 * host exports by name, and does small system jobs such as registry transfers and message
 * dispatching. The boxes and the cursor calls first pass through EnsureStarted, which installs the
 * test-mode check, binds the cursor exports and translates the Cancel caption once per process.
 * The cursor exports stay bound in one shared structure, while the translation and log exports are
 * looked up again at every call. Where the host, its client object or a value is absent, these
 * functions fall back to a default text or do nothing.
 */
#include "common/Rt_RuntimeUtils.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <system_error>
#include <vector>

#include "common/RT_ClientServerInterface.h"
#include "common/RT_OSError.h"
#include "base/RT_Text.h"
#include "common/Rt_Locations.h"
#include "platform/AtomicFile.h"
#include "platform/ChildProcess.h"
#include "platform/CodePages.h"
#include "platform/DynamicLibrary.h"
#include "platform/ExportBinding.h"
#include "platform/FrameworkTexts.h"
#include "platform/gui/Messages.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"

namespace {

using TGetTranslationManager = void (*)(ITranslationManager** manager);
using TBeginCursor = void (*)(int32_t kind);
using TEndCursor = void (*)();
using TAddLogMessage = void (*)(const char* text);

// Both pointers are null until the start-up binds them and remain null when the host lacks the
// export, so callers test them before calling.
struct TCursorEntries {
  TBeginCursor Begin = nullptr;
  TEndCursor End = nullptr;
};

// A function-local static is built at its first use, so the entries exist even when another static
// object's initialiser gets here first.
TCursorEntries& CursorEntries() {
  static TCursorEntries entries;
  return entries;
}

void BindCursorFunctions() {
  CursorEntries().Begin = BindProgramExport<TBeginCursor>("ClientAPI_BeginCursor");
  CursorEntries().End = BindProgramExport<TEndCursor>("ClientAPI_EndCursor");
}

// Concurrent callers wait for the first run to finish; later ones skip it. An exception leaves the
// flag unset, so the next caller tries again. None of these steps may call EnsureStarted, because
// entering call_once again on the same flag from inside would deadlock. TranslateResources keeps
// to this by using GetTranslatedValue, which does not start the module.
void EnsureStarted() {
  static std::once_flag started;
  std::call_once(started, [] {
    SetTestModePredicate(IsTestMode);
    BindCursorFunctions();
    TLocalizationHelper::TranslateResources();
  });
}

// Every modal box of the process honours the test mode as soon as this module is part of it.
[[maybe_unused]] const bool kTestModeInstalled = [] {
  // The constant's value means nothing; its initialiser gives this call a place among the static
  // initialisers, so boxes shown without EnsureStarted are covered too.
  SetTestModePredicate(IsTestMode);
  return true;
}();

std::string OrTranslated(const std::string& caption, const char* key, const char* defaultCaption) {
  return caption.empty() ? TLocalizationHelper::GetTranslatedValue(key, defaultCaption) : caption;
}

// Every occurrence of the placeholder, found with the ASCII letters folded, replaced by the value.
std::string ReplaceIgnoringCase(const std::string& text, std::string_view placeholder, const std::string& value) {
  // Positions found in the folded copy are used to cut the original, which works because folding
  // ASCII letters keeps every byte in place. The placeholder must not be empty, or p would stop
  // advancing and the loop would not end. With "a%appname%b" and the value "X", the match is at 1,
  // p moves to 10, and the tail "b" completes "aXb". Inserted values are not searched again in the
  // same pass.
  const std::string folded = AsciiUpperCase(text);
  const std::string key = AsciiUpperCase(placeholder);
  std::string out;
  size_t p = 0;
  for (size_t at = folded.find(key); at != std::string::npos; at = folded.find(key, p)) {
    out.append(text, p, at - p);
    out += value;
    p = at + key.size();
  }
  out.append(text, p);
  return out;
}

// The default answers for a missing client, a failed call and a name that is not found. A value
// that is found but empty is returned as it is, so callers can receive an empty text despite their
// default.
std::string ProductDescriptorValue(const char* name, const char* defaultValue) {
  ComPtr<IClient> client = GetClient();
  if (!client) return defaultValue;
  ComPtr<IProductInfo> info;
  if (Failed(client->GetProductInfo(info.Put())) || !info) return defaultValue;
  std::string value;
  int32_t found = 0;
  if (Failed(info->ProductInfoTryGetValue("Workfield", name, value, found)) || !found) return defaultValue;
  return value;
}

// The pointer passed on is valid only while the text lives, so a host that keeps the message must
// copy it.
void PassLogMessage(const char* exportName, const std::string& text) {
  if (auto add = BindProgramExport<TAddLogMessage>(exportName)) add(text.c_str());
}

// Plain ASCII is valid UTF-8 already and passes unchanged; only bytes that fail the check are
// converted from the ANSI code page.
std::string AsUtf8(std::string text) { return IsValidUtf8(text) ? text : AnsiToUtf8(text); }

// The message number serves as both ends of the filter range, and 0 for both means no filter.
bool DispatchPending(uint32_t message) {
  gui::TMsg msg;
  while (gui::PeekMessage(msg, nullptr, message, message, gui::PM_REMOVE)) {
    if (msg.message == gui::WM_QUIT) {
      // Taking WM_QUIT out of the queue would hide it from the main loop, so it is posted again
      // with its exit code before this loop stops.
      gui::PostQuitMessage(static_cast<int>(static_cast<intptr_t>(msg.wParam)));
      return false;
    }
    gui::DispatchMessage(msg);
  }
  return true;
}

bool IsOption(const std::string& argument, const char* option) { return AsciiSameText(argument, option); }

}  // namespace

void InitializeRuntimeUtilities() { EnsureStarted(); }

// ---- Message boxes ----------------------------------------------------------------------------------

int ShowDialogWithCaption(const std::string& caption, const std::string& message, TMsgDlgType type, bool stayOnTop,
                          TMsgDlgButtons buttons) {
  EnsureStarted();
  return ShowMessageDialog(TMessageBoxRequest{caption, message, type, buttons, stayOnTop});
}

void ShowErrorBox(const std::string& message, const std::string& caption, bool stayOnTop) {
  EnsureStarted();
  ShowDialogWithCaption(OrTranslated(caption, "COMMON.Error", "Error"), message, TMsgDlgType::Error, stayOnTop,
                        TMsgDlgButtons::OK);
}

void ShowInformationBox(const std::string& message, const std::string& caption) {
  EnsureStarted();
  ShowDialogWithCaption(OrTranslated(caption, "COMMON.Information", "Information"), message,
                        TMsgDlgType::Information, false, TMsgDlgButtons::OK);
}

void ShowWarningBox(const std::string& message, const std::string& caption) {
  EnsureStarted();
  ShowDialogWithCaption(OrTranslated(caption, "COMMON.Warning", "Warning"), message, TMsgDlgType::Warning, false,
                        TMsgDlgButtons::OK);
}

bool ConfirmNoYes(const std::string& message) {
  EnsureStarted();
  return ShowConfirmNoYes(message);
}

bool ConfirmOKCancel(const std::string& message) {
  EnsureStarted();
  return ShowConfirmOKCancel(message);
}

bool ConfirmOKCancelWithCaption(const std::string& caption, const std::string& message) {
  // Comparing with mrOk makes every other modal result count as a refusal.
  return ShowDialogWithCaption(caption, message, TMsgDlgType::Confirmation, false, TMsgDlgButtons::OKCancel) == mrOk;
}

void ShowFeatureNotImplemented(const std::string& firstLine, const std::string& secondLine) {
  ShowInformationBox("Feature Not Implemented in this version\r\r" + firstLine + "\r" + secondLine);
}

bool IsTestMode() {
  try {
    // The installation folder is applied before the hive is opened. An Exception from either step
    // counts as "no test mode", so an unreadable registry does not stop a box from being shown.
    // The answer is not kept, so adding or removing the key takes effect at the next question.
    ApplyInstallationFolder();
    return TRegistry(HKEY_LOCAL_MACHINE).KeyExists("Software\\Korvan\\TestMode");
  } catch (const Exception&) {
    return false;
  }
}

// ---- Translations -----------------------------------------------------------------------------------

std::string TLocalizationHelper::GetTranslatedValue(const std::string& key, const std::string& defaultValue) {
  // Binding at each call lets a translation export that becomes available later be used without a
  // restart. The ComPtr takes over the counted reference that the export hands out and releases it
  // on return. A successful lookup is trusted even when its text is empty.
  auto get = BindProgramExport<TGetTranslationManager>("ClientAPI_GetTranslationManager");
  if (!get) return defaultValue;
  ComPtr<ITranslationManager> manager;
  get(manager.Put());
  if (!manager) return defaultValue;
  std::string value;
  if (Failed(manager->GetTranslatedConstant(key, defaultValue, value))) return defaultValue;
  return value;
}

void TLocalizationHelper::TranslateResources() {
  const std::string current = GetFrameworkText(TFrameworkText::CancelButton);
  // Without a manager this yields "Cancel", so a framework caption that already reads "Cancel" is
  // left alone, while one with other wording is redirected to "Cancel".
  std::string translated = GetTranslatedValue("COMMON.Cancel", "Cancel");
  if (translated != current) RedirectFrameworkText(TFrameworkText::CancelButton, std::move(translated));
}

// ---- Product-name placeholders ----------------------------------------------------------------------

std::string GetProductName() {
  ComPtr<IClient> client = GetClient();
  std::string name;
  if (!client || Failed(client->GetProductName(name))) return {};
  return name;
}

std::string GetAppName() {
  static const std::string name = std::filesystem::path(GetProgramFilePath()).filename().string();
  return name;
}

std::string GetProductVaultName() { return ProductDescriptorValue("ProductVaultName", "Korvan Vault"); }

std::string GetProductVaultServerName() {
  return ProductDescriptorValue("ProductVaultServerName", "Korvan Vault Server");
}

std::string GetProductDescriptorValue(const std::string& name) { return ProductDescriptorValue(name.c_str(), ""); }

std::string FormatWithProductName(std::string_view pattern) {
  const size_t at = pattern.find("%s");
  // Only the two characters "%s" are looked for, so other percent signs pass through untouched, as
  // they would not in a printf format. In "About %s now" the match is at 6 and the rest is taken
  // from 8.
  if (at == std::string_view::npos) return std::string(pattern);
  return std::string(pattern.substr(0, at)) + GetProductName() + std::string(pattern.substr(at + 2));
}

std::string ExpandProductNamePlaceholders(std::string_view text) {
  const std::string product = GetProductName();
  const std::string app = GetAppName();
  const std::string vault = GetProductVaultName();
  const std::string vaultServer = GetProductVaultServerName();
  // Each pass works on the result of the one before, so the order matters: a product name that
  // contains "%APPNAME%" has it expanded by the next pass, while an application name that contains
  // "%PRODUCTNAME%" keeps it.
  std::string out = ReplaceIgnoringCase(std::string(text), "%PRODUCTNAME%", product);
  out = ReplaceIgnoringCase(out, "%APPNAME%", app);
  out = ReplaceIgnoringCase(out, "%ProductVaultName%", vault);
  return ReplaceIgnoringCase(out, "%ProductVaultServerName%", vaultServer);
}

// ---- Host pass-throughs -----------------------------------------------------------------------------

void BeginCursor(int16_t cursorKind) {
  EnsureStarted();
  if (CursorEntries().Begin) CursorEntries().Begin(cursorKind);
}

void EndCursor() {
  EnsureStarted();
  if (CursorEntries().End) CursorEntries().End();
}

void AddStartupMessage(const std::string& text) { PassLogMessage("ClientAPI_AddStartupMessage", text); }
void AddShutdownMessage(const std::string& text) { PassLogMessage("ClientAPI_AddShutdownMessage", text); }

// The trailing backslash lets callers append a form's own key name directly.
std::string GetFormsRegistryKey() { return SpecialKey_SoftwareKorvanAppZeb() + "\\Forms\\"; }

// ---- Questions to the system ------------------------------------------------------------------------

bool IsWindows2000() { return false; }
bool IsWindowsVistaOrLater() { return true; }
HMODULE GetMainModuleHandle() { return GetProgramModuleHandle(); }
// The high bit of the 16-bit key state marks a key that is held down, which makes the value
// negative; the low bit holds the toggle state and must not be tested here.
bool IsCtrlDown() { return GetKeyState(VK_CONTROL) < 0; }
bool IsShiftDown() { return GetKeyState(VK_SHIFT) < 0; }
bool IsAltDown() { return GetKeyState(VK_MENU) < 0; }

TShiftState MakeShiftState(bool shift, bool ctrl, bool alt) {
  TShiftState state;
  if (shift) state.Include(ssShift);
  if (alt) state.Include(ssAlt);
  if (ctrl) state.Include(ssCtrl);
  return state;
}

std::string GetCurrentDateText() { return AsUtf8(FormatCurrentDateText()); }
std::string GetCurrentTimeText() { return AsUtf8(FormatCurrentTimeText()); }

std::string GetLocalComputerName() {
  static const std::string name = GetHostComputerName();
  return name;
}

std::string GetLocalUserName() {
  static const std::string name = GetLoginUserName();
  return name;
}

uint64_t GetFileVersion(const std::string& fileName) {
  std::error_code ec;
  // The error-code form of exists does not throw, so a path that cannot be examined also counts as
  // missing and raises EOSError.
  if (!std::filesystem::exists(fileName, ec))
    throw EOSError(2, "The file \"" + fileName + "\" does not exist, so it has no version");
  return 0;
}

uint32_t RunProgram(const std::string& commandLine, int /*showMode*/) {
  // Windows program-start calls traditionally report success with a value above 32, so callers can
  // keep testing for that.
  constexpr uint32_t kStarted = 33, kFileNotFound = 2, kBadFormat = 11;
  std::vector<std::string> arguments = SplitWindowsCommandLine(commandLine);
  if (arguments.empty()) return kFileNotFound;
  // The search only tells "not found" from "could not be started"; the arguments go to
  // StartDetached unchanged, not with the path found here.
  if (FindProgramOnPath(arguments.front()).empty()) return kFileNotFound;
  return StartDetached(arguments) ? kStarted : kBadFormat;
}

bool RunRegExe(const std::string& arguments) {
  // The first word of a command line follows the program-name rule; the arguments follow it.
  std::vector<std::string> args = SplitWindowsCommandLine("reg " + arguments);
  // The added "reg" only takes the program-name position so that the real arguments are split by
  // the ordinary rules. Once it is removed, args[0] is the verb, and the sizes tested below count
  // that verb.
  args.erase(args.begin());
  if (args.empty()) return false;
  const std::string verb = args.front();
  try {
    // Three words mean no overwriting; a fourth is accepted only if it is "/y" in any case. Any
    // other shape falls through to the final false without touching the registry.
    if (IsOption(verb, "Export") && (args.size() == 3 || (args.size() == 4 && IsOption(args[3], "/y")))) {
      const bool overwrite = args.size() == 4;
      std::error_code ec;
      if (!overwrite && std::filesystem::exists(args[2], ec)) return false;  // the tool would ask first
      RegExportKey(args[1], args[2], overwrite);
      return true;
    }
    if (IsOption(verb, "Import") && args.size() == 2) {
      RegImportFile(args[1]);
      return true;
    }
    if (IsOption(verb, "Delete") && args.size() == 3 && IsOption(args[2], "/f")) return RegDeleteKeyTree(args[1]);
  } catch (const ERegistryException&) {
    return false;
  }
  return false;
}

bool DispatchPendingMessages() { return DispatchPending(0); }
void DispatchPendingPaintMessages() { DispatchPending(gui::WM_PAINT); }
void DispatchPendingTimerMessages() { DispatchPending(gui::WM_TIMER); }

void TerminateCurrentProcess(int exitCode) {
  // _Exit runs no destructors or exit handlers and need not flush open streams, so whatever should
  // be seen has to be written out here. The C++ stream goes first because it may pass its text on
  // to the C stream.
  std::cout.flush();
  std::fflush(stdout);
  // A parent that measures this process (the start-up benchmark) asks for its durable steps.
  if (std::getenv(kReportDurableStepsVariable)) {
    const TDurableStepCounts counts = DurableStepCounts();
    std::fprintf(stderr, "Durable steps: %llu fsync, %llu rename\n", static_cast<unsigned long long>(counts.Syncs),
                 static_cast<unsigned long long>(counts.Renames));
    std::fflush(stderr);
  }
  std::_Exit(exitCode);
}
