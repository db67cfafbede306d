// The dialogs that create and change commands and sub-menus: the command dialog ("New Command",
// "Edit Command"), the shortcut dialog ("Edit Shortcuts") for "@" commands, the sub-menu dialog
// ("Edit Drop Down Menu") with its key selector, and the "Process Browser" that picks a server
// process. All are modal server dialogs; what they change reaches the command or tree only through
// its Update_Change, so an installed one gets a user change recorded and a user one is changed in
// place. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/gui/Classes.h"
#include "xp/controls/XPCombo.h"
#include "xp/forms/ServerDialog.h"

class IDocumentWindow;
class TPLTree;
class TProcessLauncher;
class TServerWindowKind;
class TXPBitBtn;
class TXPEdit;
class TXPGroupBox;
class TXPLabel;
class TXPListBox;
namespace gui {
class TImage;
class TStringList;
}

// ---- Operations ----

// A new user command (preferred ID "PLUser", made unique as it is registered) edited in the command
// dialog. Confirmed: true, and `command` is the new registered command; cancelled: false, the
// command is freed and `command` is nil.
bool ShowNewCommandDialog(TServerWindowKind* windowKind, IDocumentWindow* window, TProcessLauncher*& command);
// Edits a command: an "@" command in the shortcut dialog, any other in the command dialog; the
// window kind and document window decide which bars' shortcuts count as in use. True when
// confirmed.
bool ShowEditCommandDialog(TProcessLauncher* command, TServerWindowKind* windowKind, IDocumentWindow* window);
// Edits a sub-menu's caption, popup key and image. True when confirmed.
bool ShowEditSubmenuDialog(TPLTree* tree);
// The chosen "Server:Process" text; empty when cancelled. The server and filter of the last
// confirmed browse come back the next time, for as long as the process runs.
std::string BrowseForProcess();

// ---- Shortcut texts ----

// True for an empty text and for one that names a key ("<None>" does not).
bool IsValidShortcutText(const std::string& text);
// The text a key press with the modifier set (1 Shift, 2 Alt, 4 Ctrl) gives in a shortcut box;
// empty when the key is a modifier alone (the box then keeps its text).
std::string ShortcutTextOfKeyPress(int key, int modifiers);
// The captions of the commands bound to the shortcut in the bars of the window that also hold the
// command (see the .cpp); empty for an empty or invalid shortcut.
std::vector<std::string> ShortcutUsers(const std::string& shortcut, const TProcessLauncher* command,
                                       IDocumentWindow* window);

// ---- The forms (public for the tests that drive them) ----

// A shortcut box: an editable combo filled with every shortcut choice. A key press becomes the
// shortcut of the key with the modifiers held (a modifier alone changes nothing); the key and every
// typed character are swallowed. OnShortcutChanged runs after a change by key and after the list
// closes; with ClearsNone, closing the list on "<None>" empties the box.
class TShortcutComboBox : public TXPComboBox {
 public:
  explicit TShortcutComboBox(gui::TComponent* owner);
  std::string ClassName() const override { return "TShortcutComboBox"; }
  bool ClearsNone = false;
  std::function<void()> OnShortcutChanged;

 protected:
  void KeyDown(gui::WORD& key, gui::TShiftState shift) override;
  void KeyPress(char16_t& key) override;
  void CloseUp() override;
};

// The key selector of the sub-menu dialog: a frame of 147 x 21 holding the combo "cbKeys".
class TSelectHotkeyComboBox : public gui::TWinControl {
 public:
  explicit TSelectHotkeyComboBox(gui::TComponent* owner);
  std::string ClassName() const override { return "TSelectHotkeyComboBox"; }
  // Fills the choices and selects the initial text among them.
  void Setup(const std::string& keyString);
  std::string KeyString() const;
  bool CheckKeyString() const { return IsValidShortcutText(KeyString()); }
  void SetFocus() override;
  TXPComboBox* cbKeys;
};

class TEditProcessLauncherForm : public TServerDialog {
 public:
  explicit TEditProcessLauncherForm(gui::TComponent* owner);
  std::string ClassName() const override { return "TEditProcessLauncherForm"; }
  // Shows the command's values; `editing` chooses the caption ("Edit Command" / "New Command").
  void Setup(TProcessLauncher* command, bool editing, TServerWindowKind* windowKind, IDocumentWindow* window);
  // OK's checks and the change; false (the dialog stays) when a check failed.
  bool Apply();
  void UpdatePreview();
  void UpdateInUse(int box);

  TProcessLauncher* ProcessLauncher = nullptr;
  bool IsEditing = false;
  TXPGroupBox *GroupCaption, *GroupAction, *GroupImage, *GroupShortcuts;
  TXPEdit *Edit_Caption, *Edit_Description, *Edit_Process, *Edit_Parameters, *Edit_ImageFileName;
  TXPBitBtn *Button_Browse, *Button_Info, *Button_BrowseImage, *Button_OK, *Button_Cancel;
  gui::TImage* Image_Preview;
  TShortcutComboBox *List_ShortCut1, *List_ShortCut2;
  TXPComboBox *Combo_InUse1, *Combo_InUse2;

 private:
  TServerWindowKind* FWindowKind = nullptr;
  IDocumentWindow* FDocForm = nullptr;
};

class TEditPLShortcutsForm : public TServerDialog {
 public:
  explicit TEditPLShortcutsForm(gui::TComponent* owner);
  std::string ClassName() const override { return "TEditPLShortcutsForm"; }
  void Setup(TProcessLauncher* command);
  // Stores both shortcuts when either differs.
  void Apply();
  TProcessLauncher* ProcessLauncher = nullptr;
  TShortcutComboBox *List_ShortCut1, *List_ShortCut2;
  TXPBitBtn *Button_OK, *Button_Cancel;
};

class TEditSubmenuForm : public TServerDialog {
 public:
  explicit TEditSubmenuForm(gui::TComponent* owner);
  std::string ClassName() const override { return "TEditSubmenuForm"; }
  void Setup(TPLTree* tree);
  bool Apply();
  void UpdatePreview();
  TPLTree* Popup = nullptr;
  TXPEdit *Edit1, *ImageFileNameEdit;
  TSelectHotkeyComboBox* SelectHotkeyComboBox1;
  gui::TImage* Image1;
  TXPBitBtn *Button_BrowseImage, *Button_OK, *Button_Cancel, *Button_Help;
};

class TCommandBrowser : public TServerDialog {
 public:
  explicit TCommandBrowser(gui::TComponent* owner);
  std::string ClassName() const override { return "TCommandBrowser"; }
  // The servers, the remembered server and filter.
  void Setup();
  // Rebuilds the process list for the chosen server and the filter.
  void FillProcesses();
  void SelectionChanged();
  std::string SelectedProcess() const;
  TXPComboBox* cbServers;
  TXPEdit* ebFilter;
  TXPListBox* lbProcesses;
  TXPLabel* lblDescription;
  TXPBitBtn *butInfo, *butOK, *butCancel;

 private:
  std::vector<std::string> FDescriptions;  // per row of lbProcesses
};
