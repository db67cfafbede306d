// The system's file and folder dialogs: open, save and the folder picker. They run as modal loops
// of the layer: the other top-level windows are disabled meanwhile and the layer's queue keeps
// being dispatched; a WM_QUIT ends them (cancelled) and is posted again. Paths are native.
//
// In test mode (platform/MessageBox.h) a dialog writes "Running modal dialog " + class name + " " +
// title and ends the process, as every modal dialog does.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/gui/Classes.h"

namespace gui {

using TOpenOptions = uint32_t;
constexpr TOpenOptions ofOverwritePrompt = 0x0001;   // the save dialog asks before replacing a file
constexpr TOpenOptions ofAllowMultiSelect = 0x0002;  // the open dialog takes several files (Files)
constexpr TOpenOptions ofPathMustExist = 0x0004;     // the save dialog's folder must exist
constexpr TOpenOptions ofFileMustExist = 0x0008;     // the open dialog takes only existing files
constexpr TOpenOptions ofForceShowHidden = 0x0010;   // hidden files are listed
constexpr TOpenOptions ofHideReadOnly = 0x0020;      // accepted; the dialog has no read-only box
constexpr TOpenOptions ofNoChangeDir = 0x0040;       // accepted; the dialogs never change the working folder
constexpr TOpenOptions ofEnableSizing = 0x0080;      // accepted; the dialogs are always sizeable
constexpr TOpenOptions ofDontAddToRecent = 0x0100;   // accepted; the dialogs add nothing to the
                                                     // desktop's recently-used list
constexpr TOpenOptions ofShowHelp = 0x0200;          // accepted; the dialogs have no help button
constexpr TOpenOptions ofNoReadOnlyReturn = 0x0400;  // a file that cannot be written is refused

class TCommonDialog;

// One installable wrapper around every common dialog's Execute: given the dialog, the owner window
// and the dialog's own run (call it to show the dialog, with the owner it should have), it answers
// what Execute answers. Without one, dialogs run directly.
using TDialogRun = std::function<bool(HWND owner)>;
using TDialogExecuteWrapper = std::function<bool(TCommonDialog& dialog, HWND owner, const TDialogRun& run)>;
// Installs the wrapper (empty: none); answers the one it replaces. Main thread.
TDialogExecuteWrapper SetDialogExecuteWrapper(TDialogExecuteWrapper wrapper);

class TCommonDialog : public TComponent {
 public:
  explicit TCommonDialog(TComponent* owner) : TComponent(owner) {}
  std::string ClassName() const override { return "TCommonDialog"; }
  // Shows the dialog over the owner window (0: the active form or the main form); true when the
  // user confirmed.
  virtual bool Execute(HWND owner = nullptr) = 0;
  std::string Title;

 protected:
  // Execute's frame: the run through the installed wrapper, when there is one.
  bool ExecuteWrapped(HWND owner, const TDialogRun& run);

 public:
  TNotifyEvent OnShow;
  TNotifyEvent OnClose;
};

class TOpenDialog : public TCommonDialog {
 public:
  explicit TOpenDialog(TComponent* owner) : TCommonDialog(owner) {}
  std::string ClassName() const override { return "TOpenDialog"; }
  bool Execute(HWND owner = nullptr) override;

  // In: the name shown first (a name with a folder also gives the folder). Out: the chosen file.
  std::string FileName;
  // The chosen files (one unless ofAllowMultiSelect).
  std::vector<std::string> Files;
  // "Description|pattern;pattern|Description|pattern..."; "*.*" matches every name.
  std::string Filter;
  int FilterIndex = 1;  // from 1; set to the filter chosen
  std::string InitialDir;
  // Added (without its dot) to a chosen name that has no extension.
  std::string DefaultExt;
  TOpenOptions Options = ofHideReadOnly | ofEnableSizing;

 protected:
  bool Run(HWND owner, bool save);
};

class TSaveDialog : public TOpenDialog {
 public:
  explicit TSaveDialog(TComponent* owner) : TOpenDialog(owner) {}
  std::string ClassName() const override { return "TSaveDialog"; }
  bool Execute(HWND owner = nullptr) override;
};

using TBrowseFolderOptions = uint32_t;
constexpr TBrowseFolderOptions bfNewFolderButton = 0x0001;  // offers to make a new folder
constexpr TBrowseFolderOptions bfIncludeFiles = 0x0002;     // lists files too (folders are chosen)

// The folder picker. A root keeps the browsing inside that folder; a folder that does not exist
// opens with no initial selection. A typed path that names no folder shows the error box
// "\"<path>\" is an invalid path" and the picker stays open.
class TBrowseFolderDialog : public TCommonDialog {
 public:
  explicit TBrowseFolderDialog(TComponent* owner) : TCommonDialog(owner) {}
  std::string ClassName() const override { return "TBrowseFolderDialog"; }
  bool Execute(HWND owner = nullptr) override;

  std::string Root;
  // In: the folder selected first. Out: the chosen folder (unchanged when cancelled).
  std::string Folder;
  TBrowseFolderOptions Options = bfNewFolderButton;
};

}  // namespace gui
