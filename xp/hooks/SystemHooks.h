// The program's process-wide adjustments of the windowing layer and the runtime, each installed at
// an extension point of our own at start-up (InstallSystemHooks) and removed at shut-down
// (RemoveSystemHooks, in reverse order):
//   - message dialogs: a form of class "TMessageForm" about to be shown is centred on the monitor
//     of the active window and shown through TServerDialog::DoShowWindow; in test mode the process
//     writes "CMShowingProc - Running modal dialog " + class name + " " + caption and ends with
//     exit code 1;
//   - common dialogs: run with the active form as their owner (so they open centred on its
//     monitor); open and save dialogs use the file-dialog memory and add nothing to the desktop's
//     recently-used list, the caller's options and initial folder put back afterwards;
//   - colour names: $80000000 to $80FFFFFF are named as $FF000000 plus their low 24 bits;
//   - the exception hooks: the application's unhandled exceptions go to HandleApplicationException;
//   - label links: style 1 opens with OpenLink (style 2 has no routine yet);
//   - the look switch from the "UseLuna" preference (read once, when the client API is bound),
//     hint windows without drop shadow, and the forms' dialog-size key.
//
// File-dialog memory: when a folder was remembered and the caller's initial folder equals the
// remembered initial folder (both as full paths, compared without regard to case), the dialog starts
// in the folder of the file the user chose last. When the user accepts, the chosen file's folder and
// the caller's initial folder are remembered. Main thread.
#pragma once

#include <string>

#include "platform/gui/Dialogs.h"
#include "platform/gui/Forms.h"

void InstallSystemHooks();
// Removes what InstallSystemHooks installed and clears the file-dialog memory. Safe to call again.
void RemoveSystemHooks();
bool SystemHooksInstalled();

// The hooks themselves, as installed.
bool MessageFormShowingHook(gui::TCustomForm& form);
bool CommonDialogExecuteHook(gui::TCommonDialog& dialog, HWND owner, const gui::TDialogRun& run);
gui::TColor LegacySystemColorToSystemColor(gui::TColor color);

// The file-dialog memory (empty when nothing is remembered).
struct TFileDialogMemory {
  std::string InitialDir;
  std::string ChosenFolder;
};
TFileDialogMemory GetFileDialogMemory();
void ClearFileDialogMemory();

// The "UseLuna" preference as read at start-up (false before).
bool StartupUseLuna();
