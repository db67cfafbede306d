/*
 * Installs and removes the process-wide hooks for message dialogs, common dialogs, colour names,
 * exceptions, label links and hint windows. Installation stores most of the replaced values in one
 * static state, and removal moves them back in reverse order. Between the two, the dialog hook
 * receives each common dialog with a callback that runs it, and keeps the file-dialog memory in
 * that same state. The state has no lock, so it belongs to one thread.
 */
#include "xp/hooks/SystemHooks.h"

#include <filesystem>

#include "base/RT_Text.h"
#include "common/RT_ApiImports.h"
#include "common/RT_ExceptionHooks.h"
#include "common/RT_OpenLink.h"
#include "common/RT_ProcessSetup.h"
#include "common/Rt_RuntimeUtils.h"
#include "platform/MessageBox.h"
#include "platform/gui/ColorNames.h"
#include "platform/gui/Hints.h"
#include "xp/XPLabels.h"
#include "xp/XPLookSwitch.h"
#include "xp/forms/ServerDialog.h"

using namespace gui;

namespace {

// MemorySet tells a remembered pair from an empty Memory, since an empty initial folder is a valid
// value to remember.
struct TSystemHooksState {
  bool Installed = false;
  bool UseLuna = false;
  bool MemorySet = false;
  TFileDialogMemory Memory;
  TDialogExecuteWrapper PreviousDialogWrapper;
  TColorNameConversion PreviousColorConversion;
  TExceptionEvent PreviousOnException;
  THintWindowClass PreviousHintWindowClass;
};

TSystemHooksState& State() {
  static TSystemHooksState state;
  return state;
}

// The address of this constant identifies the hook when it is added and removed, so both calls
// must pass the same object; its value is not used.
const int kMessageFormHookId = 0;

// A path as a full, normalised path; empty stays empty.
std::string FullPath(const std::string& path) {
  if (path.empty()) return {};
  std::error_code error;
  std::filesystem::path full = std::filesystem::absolute(path, error);
  if (error) return path;
  // Normalising works on the text alone and does not resolve symbolic links. It keeps a trailing
  // slash, which the loop strips: "/a/b/../c/" becomes "/a/c/" and then "/a/c". The size test
  // preserves the root "/".
  std::string text = full.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

bool SameFullPath(const std::string& a, const std::string& b) { return SameText(FullPath(a), FullPath(b)); }

// The active form's window, else the given owner.
HWND DialogOwner(HWND owner) {
  // An owner passed by the caller wins; the active form is used only when there is none, and only
  // if its window already exists, so that asking for the handle does not create one.
  if (owner) return owner;
  if (Screen && Screen->ActiveForm() && Screen->ActiveForm()->HandleAllocated()) return Screen->ActiveForm()->Handle();
  return nullptr;
}

// Changes the dialog's folder and options just for the run and restores them on both the normal
// and the exception path, so the caller's object looks untouched apart from the result.
bool RunFileDialogWithMemory(TOpenDialog& dialog, HWND owner, const TDialogRun& run) {
  TSystemHooksState& state = State();
  const std::string callerDir = dialog.InitialDir;
  const TOpenOptions callerOptions = dialog.Options;
  // If a caller starting in "/docs" had "/docs/x/a.txt" chosen last time, the next dialog starting
  // in "/docs" opens in "/docs/x". Only one pair is held, so accepting a dialog with another
  // initial folder replaces it.
  if (state.MemorySet && SameFullPath(callerDir, state.Memory.InitialDir)) dialog.InitialDir = state.Memory.ChosenFolder;
  dialog.Options |= ofDontAddToRecent;
  bool accepted = false;
  try {
    accepted = run(owner);
  } catch (...) {
    dialog.InitialDir = callerDir;
    dialog.Options = callerOptions;
    throw;
  }
  // A cancelled dialog leaves the earlier memory in place. The caller's folder is stored, not the
  // substituted one, because the next call is matched against what the caller passes.
  if (accepted && !dialog.FileName.empty()) {
    state.Memory.ChosenFolder = std::filesystem::path(dialog.FileName).parent_path().string();
    state.Memory.InitialDir = callerDir;
    state.MemorySet = true;
  }
  dialog.InitialDir = callerDir;
  dialog.Options = callerOptions;
  return accepted;
}

// Hint windows without the window system's drop shadow.
class TNoShadowHintWindow : public THintWindow {
 public:
  explicit TNoShadowHintWindow(TComponent* owner) : THintWindow(owner) { DropShadow = false; }
  std::string ClassName() const override { return "TNoShadowHintWindow"; }
};

}  // namespace

// Returns false for forms it leaves alone and true once it has shown the form itself. The bounds
// are set before DoShowWindow, so the form appears in its final place.
bool MessageFormShowingHook(TCustomForm& form) {
  if (!form.Showing() || form.ClassName() != "TMessageForm") return false;
  if (IsTestMode()) EndModalTestRun("CMShowingProc - Running modal dialog " + form.ClassName() + " " + form.Caption());
  TFormGeometry geometry;
  geometry.ClassName = form.ClassName();
  geometry.Left = form.Left();
  geometry.Top = form.Top();
  geometry.Width = form.Width();
  geometry.Height = form.Height();
  CenterFormOnActiveMonitor(geometry);
  form.SetBounds(geometry.Left, geometry.Top, geometry.Width, geometry.Height);
  TServerDialog::DoShowWindow(form);
  return true;
}

// The owner is settled first for every kind of dialog; only TOpenDialog and classes derived from
// it go through the folder memory, and the rest run directly.
bool CommonDialogExecuteHook(TCommonDialog& dialog, HWND owner, const TDialogRun& run) {
  owner = DialogOwner(owner);
  if (auto* fileDialog = dynamic_cast<TOpenDialog*>(&dialog)) return RunFileDialogWithMemory(*fileDialog, owner, run);
  return run(owner);
}

TColor LegacySystemColorToSystemColor(TColor color) {
  // Comparing as unsigned makes the range test independent of the sign of TColor. For example
  // $80000005 becomes $FF000005, while $81000000 lies outside the range and is returned unchanged.
  const auto value = static_cast<uint32_t>(color);
  if (value >= 0x80000000u && value <= 0x80FFFFFFu) return static_cast<TColor>(0xFF000000u | (value & 0x00FFFFFFu));
  return color;
}

TFileDialogMemory GetFileDialogMemory() { return State().MemorySet ? State().Memory : TFileDialogMemory{}; }

void ClearFileDialogMemory() {
  State().Memory = {};
  State().MemorySet = false;
}

bool StartupUseLuna() { return State().UseLuna; }

void InstallSystemHooks() {
  TSystemHooksState& state = State();
  // A second installation would save these hooks as the previous ones, and removal could then no
  // longer bring back the originals.
  if (state.Installed) return;
  state.Installed = true;
  // Dialogs.
  AddShowingChangedHook(&kMessageFormHookId, MessageFormShowingHook);
  state.PreviousDialogWrapper = SetDialogExecuteWrapper(CommonDialogExecuteHook);
  // Colour names.
  state.PreviousColorConversion = SetColorNameConversion(LegacySystemColorToSystemColor);
  // Exceptions that reach the application's handler.
  if (Application) {
    state.PreviousOnException = Application->OnException;
    Application->OnException = [](::TObject*, const std::exception&) {
      // The exception is taken from the runtime, not from the parameter, which keeps its full
      // dynamic type. This needs the event to be raised while the exception is still being
      // handled; otherwise current_exception gives null.
      HandleApplicationException(std::current_exception());
    };
  }
  // Label links.
  SetLabelNavigateRoutine([](const std::string& address) { return OpenLink(address); });
  SetLabelNavigateInNewWindowRoutine(nullptr);
  // Start-up extras.
  if (IsClientAPIBound()) {
    state.UseLuna = CallClientAPI_GetPrefUseLuna();
    SetXPLookSwitch(state.UseLuna);
  }
  state.PreviousHintWindowClass = HintWindowClass;
  HintWindowClass = HintWindowClassOf<TNoShadowHintWindow>();
}

void RemoveSystemHooks() {
  TSystemHooksState& state = State();
  if (!state.Installed) return;
  // The saved values are moved out of the state, so this may run only once per installation; the
  // Installed test above ensures that. The label routines are cleared, since their earlier values
  // were not saved.
  HintWindowClass = std::move(state.PreviousHintWindowClass);
  SetLabelNavigateInNewWindowRoutine(nullptr);
  SetLabelNavigateRoutine(nullptr);
  if (Application) Application->OnException = std::move(state.PreviousOnException);
  SetColorNameConversion(std::move(state.PreviousColorConversion));
  SetDialogExecuteWrapper(std::move(state.PreviousDialogWrapper));
  RemoveShowingChangedHook(&kMessageFormHookId);
  ClearFileDialogMemory();
  state.Installed = false;
}

bool SystemHooksInstalled() { return State().Installed; }
