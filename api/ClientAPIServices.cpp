// The client API's services beside files and preferences: the client and its managers, the
// start-up screen and logs, the main-thread call queue and its wake-up switch, special folders and
// registry keys, the busy cursor and help. The module's process-wide state lives here.
#include "api/ClientAPIImpl.h"

#include <array>
#include <atomic>
#include <mutex>

#include "api/HelpTopics.h"
#include "api/ProductSplash.h"
#include "base/RT_Exceptions.h"
#include "gui/MainThreadQueue.h"
#include "gui/startup/StartupLogs.h"
#include "gui/startup/StartupScreen.h"
#include "common/RT_OpenLink.h"
#include "common/Rt_Locations.h"
#include "common/Rt_RuntimeUtils.h"
#include "platform/DesktopOpen.h"
#include "platform/SpecialFolders.h"
#include "platform/Threads.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ProcessCursor.h"
#include "preferences/OptionsManager.h"
#include "xp/XPLabels.h"

namespace client_api {

namespace {

// The system cursor identifiers of the kinds 0 down to -22. The kinds -12 to -17 and -21 are the
// framework's own cursors (drag, no drop, splits, multi-drag, busy, hand point), which the
// windowing layer shows under those identifiers.
constexpr std::array<int32_t, 23> kCursorIdentifiers = {
    gui::IDC_ARROW,     gui::IDC_ICON,      gui::IDC_ARROW,    gui::IDC_CROSS,         gui::IDC_IBEAM,
    gui::IDC_SIZE,      gui::IDC_SIZENESW,  gui::IDC_SIZENS,   gui::IDC_SIZENWSE,      gui::IDC_SIZEWE,
    gui::IDC_UPARROW,   gui::IDC_WAIT,      gui::IDC_DRAG,     gui::IDC_NODROP,        gui::IDC_HSPLIT,
    gui::IDC_VSPLIT,    gui::IDC_MULTIDRAG, gui::IDC_SQLWAIT,  gui::IDC_NO,            gui::IDC_APPSTARTING,
    gui::IDC_HELP,      gui::IDC_HANDPOINT, gui::IDC_SIZEALL};

// Only the counter is atomic, since wake-ups can be requested from worker threads. The cursor
// stack and the output generator have no lock, so their calls must not overlap on different
// threads.
struct TModuleState {
  std::vector<int16_t> CursorStack;
  ComPtr<IInterface> OutputGenerator;
  std::atomic<int32_t> WakeupDisabled{0};
};

TModuleState& State() {
  // Built on the first call, so it is available even to code that runs while the module's globals
  // are still being initialised. As it is never deleted, an output generator still held at exit is
  // not released by a destructor here.
  static TModuleState* state = new TModuleState();  // the wake-up hook may run until the process ends
  return *state;
}

// EndCursor passes kinds that BeginCursor has already checked, or 0, so the range check inside the
// lookup does not raise for them.
void ShowCursorOfKind(int32_t kind) { gui::SetProcessCursor(CursorIdentifierOfKind(kind)); }

// The framework reaches the main thread's message loop through this hook from module start on.
const bool gWakeHookInstalled = [] {
  // The constant exists only so that this runs during static initialisation. The hook can
  // therefore be called before there is an application object, which WakeMainThreadIfNeeded tests
  // for.
  TThread::SetWakeMainThreadHook(&WakeMainThreadIfNeeded);
  return true;
}();

// Labels that open their link in a new window open it in the start page.
const bool gLabelRoutineInstalled = [] {
  SetLabelNavigateInNewWindowRoutine(&OpenInStartPage);
  return true;
}();

}  // namespace

// ---- Client and managers ------------------------------------------------------------------------

ComPtr<IClient> GetClientInterface() { return GetClient(); }

// Each call makes a new manager object, so two callers do not share one.
ComPtr<IOptionsManager> GetOptionsManager() { return ComPtr<IOptionsManager>(NewInstance<TOptionsManager>()); }

ComPtr<IInterface> GetCurrentOutputGenerator() { return State().OutputGenerator; }

// The generator stays held until another one replaces it. Passing null empties the slot, and
// passing the one already held changes nothing.
void SetCurrentOutputGenerator(IInterface* generator) {
  ComPtr<IInterface>& held = State().OutputGenerator;
  if (held.Get() != generator) held = ComPtr<IInterface>(generator);
}

bool IsKorvanViewer() { return false; }

// ---- Start-up screen and logs -------------------------------------------------------------------

void ShowProductStartup(const std::string& pictureFile) { ShowProductStartupForm(pictureFile); }
void HideProductStartup() { HideProductStartupForm(); }

void AddStartupMessage(const std::string& text) { ShowStartupMessage(text); }
void AddShutdownMessage(const std::string& text) { AddShutdownLogMessage(text); }

// ---- Main thread --------------------------------------------------------------------------------

void Synchronize(IThreadSynchronize* item) { SynchronizeWithMainThread(item); }
bool CheckSynchronize() { return RunPendingSynchronizations(); }
void RemoveSynchronize(IThreadSynchronize* item) { RemovePendingSynchronization(item); }

// The switch is a count, so callers can nest: after two calls here and one to
// EnableMainThreadWakeup the count is 1 and wake-ups are still off.
void DisableMainThreadWakeup() { State().WakeupDisabled.fetch_add(1, std::memory_order_acq_rel); }
// Wake-ups resume only when the count is exactly zero, so each call must match one earlier
// DisableMainThreadWakeup. Reaching zero posts no message by itself for work queued in the
// meantime.
void EnableMainThreadWakeup() { State().WakeupDisabled.fetch_sub(1, std::memory_order_acq_rel); }
int32_t MainThreadWakeupDisableCount() { return State().WakeupDisabled.load(std::memory_order_acquire); }

// Runs as the framework's wake hook, possibly on a worker thread, so it posts its message and does
// not wait for the main thread to handle it.
void WakeMainThreadIfNeeded() {
  if (State().WakeupDisabled.load(std::memory_order_acquire) != 0) return;
  // Before the application is set up there is no window handle to post to, and the request is
  // dropped.
  if (!gui::Application || !gui::Application->Initialized()) return;
  // WM_NULL asks for no action; its arrival alone makes a waiting message loop turn once more.
  gui::PostMessage(gui::Application->Handle(), gui::WM_NULL, 0, 0);
}

// ---- Special folders and keys -------------------------------------------------------------------

std::string SpecialFolder_MyDesigns() { return ::SpecialFolder_MyDesigns(); }
// The leading :: in these forwarders is needed: without it the name would resolve to the function
// being defined in client_api, which would call itself without end.
std::string SpecialFolder_MyDocuments() { return ::SpecialFolder_MyDocuments(); }
std::string SpecialFolder_KorvanLocalApplicationData() { return ::SpecialFolder_KorvanLocalApplicationData(); }
std::string SpecialFolder_KorvanAllUserApplicationData() { return ::SpecialFolder_KorvanAllUserApplicationData(); }
std::string SpecialFolder_KorvanApplicationData() { return ::SpecialFolder_KorvanApplicationData(); }
std::string SpecialFolder_KorvanLibrary() { return ::SpecialFolder_KorvanLibrary(); }
std::string SpecialFolder_KorvanLocalHelp() { return ::SpecialFolder_KorvanLocalHelp(); }
std::string SpecialFolder_KorvanHelp() { return ::SpecialFolder_KorvanHelp(); }
std::string SpecialFolder_KorvanSystemButtons() { return ::SpecialFolder_KorvanSystemButtons(); }
std::string SpecialFolder_KorvanSystemDocumentImages() { return ::SpecialFolder_KorvanSystemDocumentImages(); }
std::string SpecialFolder_KorvanSystemLibrary() { return ::SpecialFolder_KorvanSystemLibrary(); }
std::string SpecialFolder_KorvanAllUserDocuments() { return ::SpecialFolder_KorvanAllUserDocuments(); }
std::string SpecialFolder_AllUserDocuments() { return ::SpecialFolder_AllUserDocuments(); }
std::string SpecialFolder_KorvanQuilletApplicationData() { return ::SpecialFolder_KorvanQuilletApplicationData(); }
std::string SpecialFolder_ExportPreferences() { return ::SpecialFolder_ExportPreferences(); }
std::string SpecialFolder_KorvanLibraryEDIF() { return ::SpecialFolder_KorvanLibraryEDIF(); }
std::string SpecialFolder_KorvanSystemTemplates() { return ::SpecialFolder_KorvanSystemTemplates(); }
std::string SpecialFolder_DesignTemplates() { return ::SpecialFolder_DesignTemplates(); }
std::string SpecialFolder_TemplatesForAllUsers() { return ::SpecialFolder_TemplatesForAllUsers(); }
std::string SpecialFolder_CommonDocumnetTemplates() { return ::SpecialFolder_CommonDocumnetTemplates(); }
std::string SpecialFolder_KorvanConstraintFiles() { return ::SpecialFolder_KorvanConstraintFiles(); }
std::string SpecialFolder_KorvanEmbeddedConstraintFiles() { return ::SpecialFolder_KorvanEmbeddedConstraintFiles(); }
std::string SpecialFolder_KorvanExtensions() { return ::SpecialFolder_KorvanExtensions(); }
std::string SpecialFolder_KorvanSystem() { return ::SpecialFolder_KorvanSystem(); }
std::string SpecialFolder_KorvanSystemWizardImages() { return ::SpecialFolder_KorvanSystemWizardImages(); }
std::string SpecialKey_SoftwareKorvanAppZeb() { return ::SpecialKey_SoftwareKorvanAppZeb(); }
std::string SpecialKey_SoftwareKorvanApp() { return ::SpecialKey_SoftwareKorvanApp(); }
std::string GetDialogsSizeRegKeyName() { return GetFormsRegistryKey(); }

std::string GetPrevSettings_SpecialKey_SoftwareKorvanAppZeb(int32_t index) {
  return ::GetPrevSettings_SpecialKey_SoftwareKorvanAppZeb(index);
}

// ---- Busy cursor --------------------------------------------------------------------------------

int32_t CursorIdentifierOfKind(int32_t kind) {
  // This check is what keeps the table access below in bounds, since the array's operator [] does
  // not test its index. Both ends, 0 and -22, are valid.
  if (kind > 0 || kind < -22)
    throw Exception("Cursor kind " + std::to_string(kind) + " is not one of the kinds -22 to 0");
  // Kinds are zero or negative, so the negated kind is the table index: -11 reads entry 11, the
  // wait cursor.
  return kCursorIdentifiers[static_cast<size_t>(-kind)];
}

// Shows a cursor until the matching EndCursor. Only the low 16 bits of the value count, read as a
// signed number, so 65525 means the same as -11.
void BeginCursor(int32_t value) {
  const int16_t kind = static_cast<int16_t>(value);
  // Looked up before the push, so an unknown kind raises with the stack and the pointer unchanged.
  // Such a failed call must not be followed by EndCursor, which would remove an outer caller's
  // entry.
  const int32_t identifier = CursorIdentifierOfKind(kind);
  State().CursorStack.push_back(kind);
  gui::SetProcessCursor(identifier);
}

// Goes back to the cursor of the enclosing BeginCursor. After BeginCursor(-11) and
// BeginCursor(-19), the first call shows -11 again and the second shows kind 0, the arrow. With
// nothing on the stack it does nothing.
void EndCursor() {
  std::vector<int16_t>& stack = State().CursorStack;
  if (stack.empty()) return;
  stack.pop_back();
  ShowCursorOfKind(stack.empty() ? 0 : stack.back());
  // Setting the pointer where it is makes the window under it take the cursor again.
  gui::TPoint position;
  gui::GetCursorPos(position);
  gui::SetCursorPos(position.X, position.Y);
}

// Hands out a copy, which later cursor calls do not change; the last element is the kind currently
// shown.
std::vector<int16_t> BusyCursorStack() { return State().CursorStack; }

// ---- Help ---------------------------------------------------------------------------------------

bool GetHelpTopic(const std::string& alias, std::string& topic) { return ZebHelpTopics().GetHelpTopic(alias, topic); }

bool GetServerName(const std::string& libraryName, std::string& serverName) {
  return ZebServerDlls().GetServerName(libraryName, serverName);
}

// The text goes to the desktop as it stands. No alias is looked up here, so a caller that has only
// an alias must resolve it with GetHelpTopic first.
void ShowHelpTopic(const std::string& text) { platform_desktop::OpenWithDesktop(text); }

}  // namespace client_api
