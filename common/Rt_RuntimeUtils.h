// The runtime's user-facing services: the standard message boxes and their test mode, translations
// of built-in texts, product-name placeholders, the host's busy cursor and start-up and shut-down
// logs, and a few questions to the system (modifier keys, computer and user names, date and time).
//
// Test mode: while the machine hive holds the key "Software\Korvan\TestMode" (asked at every box),
// a modal box writes one line to standard output and ends the process with exit code 1:
//   ShowDialogWithCaption (and the error, information and warning boxes):
//     "ShowDialogWithCaption with" + caption + " " + message
//   ConfirmNoYes: "Running modal ConfirmNoYes " + message
//   ConfirmOKCancel: "Running modal ConfirmOKCancel " + message
//
// Host exports reached by name (platform/ExportBinding.h); an unbound one means the fallback that
// each function names:
//   void ClientAPI_GetTranslationManager(ITranslationManager** manager)   (a counted reference out)
//   void ClientAPI_BeginCursor(int32_t kind)
//   void ClientAPI_EndCursor()
//   void ClientAPI_AddStartupMessage(const char* text)                   (UTF-8, zero-terminated)
//   void ClientAPI_AddShutdownMessage(const char* text)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Handles.h"
#include "platform/MessageBox.h"
#include "platform/Screen.h"

// The module's start-up, run once on first use: binds the cursor exports, redirects the framework's
// Cancel caption to its translation and has every modal box of the process honour the test mode.
void InitializeRuntimeUtilities();

// ---- Message boxes (modal, main thread) ------------------------------------------------------------

// The box with that caption, type and buttons; answers the modal result (mrOk, mrCancel, mrYes, mrNo).
int ShowDialogWithCaption(const std::string& caption, const std::string& message, TMsgDlgType type, bool stayOnTop,
                          TMsgDlgButtons buttons);
// OK boxes; an empty caption is the translation of "COMMON.Error" ("Error"), "COMMON.Information"
// ("Information") or "COMMON.Warning" ("Warning").
void ShowErrorBox(const std::string& message, const std::string& caption = {}, bool stayOnTop = false);
void ShowInformationBox(const std::string& message, const std::string& caption = {});
void ShowWarningBox(const std::string& message, const std::string& caption = {});
// Questions with the framework's own caption; true for Yes (OK).
bool ConfirmNoYes(const std::string& message);
bool ConfirmOKCancel(const std::string& message);
// A confirmation box with OK and Cancel through ShowDialogWithCaption; true for OK.
bool ConfirmOKCancelWithCaption(const std::string& caption, const std::string& message);
// An information box: "Feature Not Implemented in this version" + CR CR + first line + CR + second.
void ShowFeatureNotImplemented(const std::string& firstLine, const std::string& secondLine);

// True while the machine hive holds "Software\Korvan\TestMode".
bool IsTestMode();

// ---- Translations -----------------------------------------------------------------------------------

class TLocalizationHelper {
 public:
  // The translation manager's text for the key; the default without a manager (or when it fails).
  static std::string GetTranslatedValue(const std::string& key, const std::string& defaultValue);
  // Redirects the framework's Cancel caption to the translation of "COMMON.Cancel" when that differs
  // from it. Run by the module's start-up.
  static void TranslateResources();
};

// ---- Product-name placeholders ----------------------------------------------------------------------

// The application object's product name; empty without one.
std::string GetProductName();
// The file name of the running program, without its folder.
std::string GetAppName();
// "ProductVaultName" of section "Workfield" of the product descriptor, else "Korvan Vault".
std::string GetProductVaultName();
// "ProductVaultServerName" of the same section, else "Korvan Vault Server".
std::string GetProductVaultServerName();
// Replaces, without regard to case and in this order, "%PRODUCTNAME%", "%APPNAME%",
// "%ProductVaultName%" and "%ProductVaultServerName%" by the four values above (each fetched even
// when its placeholder is absent).
std::string ExpandProductNamePlaceholders(std::string_view text);
// A value of section "Workfield" of the product descriptor; empty without one.
std::string GetProductDescriptorValue(const std::string& name);
// The pattern with its first "%s" replaced by the product name; unchanged without one.
std::string FormatWithProductName(std::string_view pattern);

// ---- Host pass-throughs -----------------------------------------------------------------------------

void BeginCursor(int16_t cursorKind);  // nothing when unbound
void EndCursor();                      // nothing when unbound
void AddStartupMessage(const std::string& text);   // nothing when unbound
void AddShutdownMessage(const std::string& text);  // nothing when unbound

// The key under the current user's hive below which forms keep their stored entries:
// SpecialKey_SoftwareKorvanAppZeb() + "\Forms\".
std::string GetFormsRegistryKey();

// ---- Questions to the system ------------------------------------------------------------------------

bool IsWindows2000();          // false
bool IsWindowsVistaOrLater();  // true
HMODULE GetMainModuleHandle();
bool IsCtrlDown();
bool IsShiftDown();
bool IsAltDown();
// Shift -> ssShift (bit 0), Ctrl -> ssCtrl (bit 2), Alt -> ssAlt (bit 1).
TShiftState MakeShiftState(bool shift, bool ctrl, bool alt);
// Today's date in the user's short date form, the time of day in the long time form (LC_TIME).
std::string GetCurrentDateText();
std::string GetCurrentTimeText();
// Read once and kept.
std::string GetLocalComputerName();
std::string GetLocalUserName();
// Files here carry no version resource: 0. Raises EOSError for a file that does not exist.
uint64_t GetFileVersion(const std::string& fileName);

// Starts a command line (split by the Windows rules, never through a shell) without waiting for it.
// Answers 33 when it started, 2 when the program is not found, 11 when it could not be started. The
// show mode has no meaning here.
uint32_t RunProgram(const std::string& commandLine, int showMode);
// What the registry's command-line tool would do with the arguments, done on the registry store:
//   Export <key> <file> [/y]   (an existing file is replaced only with /y)
//   Import <file>
//   Delete <key> /f            (the key with everything below it)
// True when the operation was done; false for a failed one, other verbs or other options.
bool RunRegExe(const std::string& arguments);

// Dispatches every message waiting in the main thread's queue (the windowing layer's), every
// WM_PAINT (a window with an update region) or every WM_TIMER (a due timer); a WM_QUIT met on the
// way is posted again and ends the loop (DispatchPendingMessages then answers false).
bool DispatchPendingMessages();
void DispatchPendingPaintMessages();
void DispatchPendingTimerMessages();
// Flushes standard output, then ends the process at once (even when the flush fails). When the
// environment variable kReportDurableStepsVariable is set, the process's durable steps
// (DurableStepCounts, platform/AtomicFile.h) go to standard error first as one line
// "Durable steps: <n> fsync, <m> rename".
inline constexpr const char* kReportDurableStepsVariable = "ZEB_REPORT_DURABLE_STEPS";
[[noreturn]] void TerminateCurrentProcess(int exitCode);
