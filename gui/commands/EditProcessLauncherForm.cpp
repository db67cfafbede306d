// The command dialog ("New Command" / "Edit Command") and the shortcut dialog ("Edit Shortcuts").
#include <memory>

#include "gui/commands/PLCommandDialogs.h"
#include "gui/commands/PLDialogParts.h"
#include "catalog/PLProcessLaunchers.h"
#include "catalog/ResourceUpdates.h"
#include "common/Rt_RuntimeUtils.h"
#include "common/rt_FileUtil.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/HelpContext.h"
#include "xp/forms/FormServices.h"

using namespace pldialogs;

namespace {

// Such a command gets the small shortcut dialog, which leaves its process, caption and other
// fields alone. An empty server name does not count.
bool IsAtSignCommand(const TProcessLauncher& command) { return command.Server().starts_with('@'); }

// The help of the command with that process and those parameters, when it has a topic.
void ShowCommandHelp(const std::string& process, const std::string& parameters) {
  // Nothing happens when no command matches the pair or its topic is empty.
  TProcessLauncher* command = TProcessLauncher::ProcessLauncherFromCommand(process, parameters);
  std::string topic;
  if (command && command->GetHelpTopic(topic) && !topic.empty()) ShellOpenFile(topic);
}

// Records what Update_Change answered for an installed command (a user command changed in place).
void RecordChanges(TProcessLauncher& command, const TPLFieldChanges& changes) {
  // An empty set of changes leaves no record.
  if (!changes.empty()) RecordUserChange(command, changes);
}

}  // namespace

namespace pldialogs {

std::string BrowseForPicture(const std::string& current) {
  gui::TOpenDialog dialog(nullptr);
  dialog.Filter = "Bitmap Files (*.BMP)|*.BMP";
  dialog.FileName = current;
  // Cancelling gives an empty string, which the caller takes as "keep the present file name".
  return dialog.Execute() ? dialog.FileName : std::string();
}

void ShowPreview(gui::TImage& image, const std::string& fileName) {
  // The image is visible only after a complete load; an empty name, a missing file and an
  // unreadable picture all end with it hidden, without a message.
  bool shown = false;
  if (!fileName.empty() && FileExists(fileName)) {
    try {
      image.Picture().LoadFromFile(fileName);
      shown = true;
    } catch (const std::exception&) {
      shown = false;  // no picture: only the preview goes
    }
  }
  image.SetVisible(shown);
}

}  // namespace pldialogs

// ---- TEditProcessLauncherForm ----

TEditProcessLauncherForm::TEditProcessLauncherForm(gui::TComponent* owner) : TServerDialog(owner) {
  SetName("EditProcessLauncherForm");
  SetCaption("New Command");
  SetBorderStyle(gui::TFormBorderStyle::bsDialog);
  Position = gui::TPosition::poScreenCenter;
  SetClientSize(465, 521);

  // Controls are placed relative to their group, not to the form, which is why the same left edges
  // of 12 and 96 recur in each group.
  GroupCaption = Group(this, this, "GroupCaption", "Caption", ::Rect(8, 8, 457, 88));
  Label(GroupCaption, this, "&Caption:", 12, 24);
  Edit_Caption = Edit(GroupCaption, this, "Edit_Caption", ::Rect(96, 20, 437, 41));
  Label(GroupCaption, this, "&Description:", 12, 52);
  Edit_Description = Edit(GroupCaption, this, "Edit_Description", ::Rect(96, 48, 437, 69));

  GroupAction = Group(this, this, "GroupAction", "Action", ::Rect(8, 96, 457, 208));
  Label(GroupAction, this, "Proc&ess:", 12, 24);
  Edit_Process = Edit(GroupAction, this, "Edit_Process", ::Rect(96, 20, 437, 41));
  // Shows the expected form of the entry until Setup puts in the command's own text.
  Edit_Process->SetText("Server:Command");
  Label(GroupAction, this, "&Parameters:", 12, 52);
  Edit_Parameters = Edit(GroupAction, this, "Edit_Parameters", ::Rect(96, 48, 437, 69));
  Button_Browse = Button(GroupAction, this, "Button_Browse", "&Browse...", ::Rect(96, 78, 171, 103));
  Button_Info = Button(GroupAction, this, "Button_Info", "&Info...", ::Rect(180, 78, 255, 103));

  GroupImage = Group(this, this, "GroupImage", "Image", ::Rect(8, 216, 457, 320));
  Label(GroupImage, this, "&Bitmap File:", 12, 24);
  Edit_ImageFileName = Edit(GroupImage, this, "Edit_ImageFileName", ::Rect(96, 20, 409, 41));
  Button_BrowseImage = Button(GroupImage, this, "Button_BrowseImage", "...", ::Rect(413, 20, 437, 41));
  Label(GroupImage, this, "Preview:", 12, 56);
  Image_Preview = Place<gui::TImage>(GroupImage, this, "Image_Preview", ::Rect(96, 52, 136, 92));
  Image_Preview->Center = true;

  GroupShortcuts = Group(this, this, "GroupShortcuts", "Shortcuts", ::Rect(8, 328, 457, 480));
  Label(GroupShortcuts, this, "Primary:", 12, 24);
  List_ShortCut1 = Place<TShortcutComboBox>(GroupShortcuts, this, "List_ShortCut1", ::Rect(96, 20, 260, 41));
  Label(GroupShortcuts, this, "Currently in use by:", 12, 52);
  Combo_InUse1 = Place<TXPComboBox>(GroupShortcuts, this, "Combo_InUse1", ::Rect(136, 48, 437, 69));
  Label(GroupShortcuts, this, "&Alternative:", 12, 92);
  List_ShortCut2 = Place<TShortcutComboBox>(GroupShortcuts, this, "List_ShortCut2", ::Rect(96, 88, 260, 109));
  Label(GroupShortcuts, this, "Currently in use by:", 12, 120);
  Combo_InUse2 = Place<TXPComboBox>(GroupShortcuts, this, "Combo_InUse2", ::Rect(136, 116, 437, 137));
  // The lists only report who uses a shortcut, so they take no typed text.
  for (TXPComboBox* inUse : {Combo_InUse1, Combo_InUse2}) inUse->SetStyle(csDropDownList);
  List_ShortCut1->ClearsNone = List_ShortCut2->ClearsNone = true;
  // These handlers use ProcessLauncher and FDocForm through UpdateInUse, so Setup has to store
  // both before it sets the shortcut texts.
  List_ShortCut1->OnShortcutChanged = [this] { UpdateInUse(1); };
  List_ShortCut2->OnShortcutChanged = [this] { UpdateInUse(2); };

  // Unlike Cancel, this button is given no modal result: its click handler sets mrOk only when
  // Apply succeeds, so the dialog stays open on invalid input.
  Button_OK = Button(this, this, "Button_OK", "OK", ::Rect(296, 488, 371, 513));
  Button_OK->SetDefault(true);
  Button_Cancel = Button(this, this, "Button_Cancel", "Cancel", ::Rect(382, 488, 457, 513), gui::mrCancel);
  Button_Cancel->SetCancel(true);

  // The preview follows the text however it changes, so the browse button below needs only to set
  // the file name.
  Edit_ImageFileName->OnChange = [this](::TObject*) { UpdatePreview(); };
  Button_BrowseImage->OnClick = [this](::TObject*) {
    const std::string file = BrowseForPicture(Edit_ImageFileName->Text());
    if (!file.empty()) Edit_ImageFileName->SetText(file);
  };
  Button_Browse->OnClick = [this](::TObject*) {
    const std::string process = BrowseForProcess();
    if (!process.empty()) Edit_Process->SetText(process);
  };
  // Looks up the command by what the fields contain now, which may differ from the command being
  // edited.
  Button_Info->OnClick = [this](::TObject*) { ShowCommandHelp(Edit_Process->Text(), Edit_Parameters->Text()); };
  Button_OK->OnClick = [this](::TObject*) {
    if (Apply()) SetModalResult(gui::mrOk);
  };
}

void TEditProcessLauncherForm::Setup(TProcessLauncher* command, bool editing, TServerWindowKind* windowKind,
                                     IDocumentWindow* window) {
  // The references come first because setting the texts below can already trigger handlers that
  // read them. The form keeps plain pointers and does not own the command, which must outlive the
  // dialog.
  ProcessLauncher = command;
  IsEditing = editing;
  FWindowKind = windowKind;
  FDocForm = window;
  SetCaption(editing ? "Edit Command" : "New Command");
  List_ShortCut1->SetText(command->ShortCut1().Text());
  List_ShortCut2->SetText(command->ShortCut2().Text());
  Edit_Caption->SetText(command->ResCaption());
  Edit_Process->SetText(command->ServerCommand());
  Edit_Parameters->SetText(command->Parameters);
  Edit_Description->SetText(command->ResDescription());
  Edit_ImageFileName->SetText(command->ImageFile);
  // Called outright so that preview and lists are right even if setting a text raised no change
  // event, for instance because the text was the same.
  UpdatePreview();
  UpdateInUse(1);
  UpdateInUse(2);
}

void TEditProcessLauncherForm::UpdatePreview() { ShowPreview(*Image_Preview, Edit_ImageFileName->Text()); }

void TEditProcessLauncherForm::UpdateInUse(int box) {
  TShortcutComboBox* shortcut = box == 1 ? List_ShortCut1 : List_ShortCut2;
  TXPComboBox* inUse = box == 1 ? Combo_InUse1 : Combo_InUse2;
  // The text in the box is used, not the command's stored shortcut, so the list is current while
  // the user is still choosing.
  const std::vector<std::string> users = ShortcutUsers(shortcut->Text(), ProcessLauncher, FDocForm);
  inUse->Items().BeginUpdate();
  inUse->Items().Clear();
  for (const std::string& caption : users) inUse->Items().Add(caption);
  inUse->Items().EndUpdate();
  // Without users the box is cleared explicitly; otherwise the first user is shown and the others
  // are in the list.
  if (users.empty())
    inUse->SetText("");
  else
    inUse->SetItemIndex(0);
}

bool TEditProcessLauncherForm::Apply() {
  // All checks come before the first change to the command, so a refused entry leaves it
  // untouched. The first failure ends the check with one message.
  if (Edit_Process->Text().empty()) {
    ShowErrorBox("Enter a process to execute when this command is run.");
    return false;
  }
  // Pairs each box with the number used in its message; the box at fault also gets the focus.
  const std::pair<TShortcutComboBox*, const char*> boxes[] = {{List_ShortCut1, "1"}, {List_ShortCut2, "2"}};
  for (const auto& [box, number] : boxes)
    if (!IsValidShortcutText(box->Text())) {
      ShowErrorBox(std::string("The text entered for shortcut ") + number + " is not a valid shortcut");
      box->SetFocus();
      return false;
    }
  TProcessLauncher& c = *ProcessLauncher;
  // When every field still equals the command's value, Apply succeeds without updating or
  // recording anything, and the dialog closes as usual.
  const bool changed = Edit_Process->Text() != c.ServerCommand() || Edit_Caption->Text() != c.ResCaption() ||
                       Edit_Parameters->Text() != c.Parameters || Edit_ImageFileName->Text() != c.ImageFile ||
                       Edit_Description->Text() != c.ResDescription() ||
                       List_ShortCut1->Text() != c.ShortCut1().Text() || List_ShortCut2->Text() != c.ShortCut2().Text();
  // Update_Change takes the alternative shortcut before the primary one; swapping the two
  // arguments would exchange the shortcuts unnoticed. The dynamic flag, editor width and editor
  // kind have no field in this dialog and are handed back as they are.
  if (changed)
    RecordChanges(c, c.Update_Change(Edit_Process->Text(), Edit_Caption->Text(), c.IsDynamic(), c.ResEditorWidth(),
                                     c.EditorKind, List_ShortCut2->Text(), List_ShortCut1->Text(),
                                     Edit_Description->Text(), Edit_ImageFileName->Text(), Edit_Parameters->Text()));
  return true;
}

// ---- TEditPLShortcutsForm ----

TEditPLShortcutsForm::TEditPLShortcutsForm(gui::TComponent* owner) : TServerDialog(owner) {
  SetName("EditPLShortcutsForm");
  SetCaption("Edit Shortcuts");
  SetBorderStyle(gui::TFormBorderStyle::bsDialog);
  Position = gui::TPosition::poScreenCenter;
  SetClientSize(441, 148);
  Label(this, this, "Press shortcut key:", 8, 8);
  Label(this, this, "Primary:", 8, 36);
  List_ShortCut1 = Place<TShortcutComboBox>(this, this, "List_ShortCut1", ::Rect(96, 32, 260, 53));
  Label(this, this, "&Alternative:", 8, 68);
  List_ShortCut2 = Place<TShortcutComboBox>(this, this, "List_ShortCut2", ::Rect(96, 64, 260, 85));
  // Here the button closes the dialog by itself, and ShowEditCommandDialog calls Apply afterwards.
  Button_OK = Button(this, this, "Button_OK", "OK", ::Rect(272, 115, 347, 140), gui::mrOk);
  Button_OK->SetDefault(true);
  gui::SetHelpContext(Button_OK, 2011);
  Button_Cancel = Button(this, this, "Button_Cancel", "Cancel", ::Rect(358, 115, 433, 140), gui::mrCancel);
  Button_Cancel->SetCancel(true);
}

void TEditPLShortcutsForm::Setup(TProcessLauncher* command) {
  // The command is only referenced and must stay alive until Apply has run.
  ProcessLauncher = command;
  List_ShortCut1->SetText(command->ShortCut1().Text());
  List_ShortCut2->SetText(command->ShortCut2().Text());
}

void TEditPLShortcutsForm::Apply() {
  TProcessLauncher& c = *ProcessLauncher;
  if (List_ShortCut1->Text() == c.ShortCut1().Text() && List_ShortCut2->Text() == c.ShortCut2().Text()) return;
  // Everything but the two shortcuts is passed back from the command itself, so only they can
  // differ. As in the larger dialog, the alternative shortcut comes first.
  RecordChanges(c, c.Update_Change(c.ServerCommand(), c.ResCaption(), c.IsDynamic(), c.ResEditorWidth(), c.EditorKind,
                                   List_ShortCut2->Text(), List_ShortCut1->Text(), c.ResDescription(), c.ImageFile,
                                   c.Parameters));
}

// ---- Operations ----

bool ShowEditCommandDialog(TProcessLauncher* command, TServerWindowKind* windowKind, IDocumentWindow* window) {
  if (!command) return false;
  // The two branches apply at different times: the shortcut form after it has closed, the full
  // form inside its OK click, so there only the modal result is left to test. Either way true
  // means OK was pressed, even if nothing was changed.
  if (IsAtSignCommand(*command)) {
    std::unique_ptr<TEditPLShortcutsForm> form(TServerDialog::Create<TEditPLShortcutsForm>(nullptr));
    form->Setup(command);
    if (form->ShowModal() != gui::mrOk) return false;
    form->Apply();
    return true;
  }
  std::unique_ptr<TEditProcessLauncherForm> form(TServerDialog::Create<TEditProcessLauncherForm>(nullptr));
  form->Setup(command, true, windowKind, window);
  return form->ShowModal() == gui::mrOk;
}

bool ShowNewCommandDialog(TServerWindowKind* windowKind, IDocumentWindow* window, TProcessLauncher*& command) {
  // Held by the unique_ptr until OK, so cancelling destroys the new command. It is declared before
  // the form, so the form, which points to it, is destroyed first.
  auto created = std::make_unique<TProcessLauncher>("PLUser", false);
  std::unique_ptr<TEditProcessLauncherForm> form(TServerDialog::Create<TEditProcessLauncherForm>(nullptr));
  form->Setup(created.get(), false, windowKind, window);
  // Set before the dialog runs, so the caller gets nil after a cancel and not its old pointer.
  command = nullptr;
  if (form->ShowModal() != gui::mrOk) return false;
  command = created.release();  // the registry holds it from now on
  return true;
}
