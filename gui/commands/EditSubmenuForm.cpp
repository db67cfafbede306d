// The sub-menu dialog ("Edit Drop Down Menu") and the "Process Browser".
#include <memory>

#include "base/RT_Text.h"
#include "gui/commands/PLCommandDialogs.h"
#include "gui/commands/PLDialogParts.h"
#include "catalog/CommandTrees.h"
#include "catalog/PLProcessLaunchers.h"
#include "common/RT_ClientServerInterface.h"
#include "common/RT_WildCard.h"
#include "common/Rt_RuntimeUtils.h"
#include "common/Rt_Util.h"
#include "xp/controls/XPLists.h"
#include "xp/forms/FormServices.h"

using namespace pldialogs;

namespace {

constexpr const char* kAllServers = "All";

// The last confirmed browse, kept for the process.
struct TBrowseMemory {
  // Until the first confirmed pick the browser opens on all servers with no filter.
  // BrowseForProcess writes both fields after OK, so a cancelled dialog leaves the previous values
  // in place.
  std::string Server = kAllServers;
  std::string Filter;
};
TBrowseMemory& BrowseMemory() {
  static TBrowseMemory memory;
  return memory;
}

// The installed servers' records, in installation order.
std::vector<ComPtr<IServerRecord>> ServerRecords() {
  std::vector<ComPtr<IServerRecord>> records;
  ComPtr<IClient> client = GetClient();
  int32_t count = 0;
  // No client, or a count that cannot be read, gives an empty list rather than an error. Both
  // users of the list then simply have nothing to add.
  if (!client || Failed(client->GetServerRecordCount(count))) return records;
  for (int32_t i = 0; i < count; ++i) {
    ComPtr<IServerRecord> record;
    // A record that cannot be fetched is left out, so a position in the result need not equal the
    // client's index i.
    if (Succeeded(client->GetServerRecord(i, record.Put())) && record) records.push_back(record);
  }
  return records;
}

std::string NameOf(IServerRecord& record) {
  std::string name;
  record.GetName(name);
  return name;
}

}  // namespace

// ---- TEditSubmenuForm ----

TEditSubmenuForm::TEditSubmenuForm(gui::TComponent* owner) : TServerDialog(owner) {
  SetName("EditSubmenuForm");
  SetCaption("Edit Drop Down Menu");
  SetBorderStyle(gui::TFormBorderStyle::bsDialog);
  Position = gui::TPosition::poScreenCenter;
  SetClientSize(336, 171);
  Label(this, this, "Caption:", 8, 12);
  Edit1 = Edit(this, this, "Edit1", ::Rect(80, 8, 328, 29));
  Label(this, this, "Popup Key:", 8, 44);
  SelectHotkeyComboBox1 = Place<TSelectHotkeyComboBox>(this, this, "SelectHotkeyComboBox1", ::Rect(80, 40, 227, 61));
  Label(this, this, "Bitmap:", 8, 76);
  ImageFileNameEdit = Edit(this, this, "ImageFileNameEdit", ::Rect(80, 72, 304, 93));
  Button_BrowseImage = Button(this, this, "Button_BrowseImage", "...", ::Rect(306, 72, 328, 93));
  Image1 = Place<gui::TImage>(this, this, "Image1", ::Rect(80, 100, 112, 132));
  Image1->Center = true;
  // OK carries no modal result, unlike Cancel, because its click handler must run Apply first. A
  // rejected input then leaves the dialog open.
  Button_OK = Button(this, this, "Button_OK", "OK", ::Rect(92, 138, 167, 163));
  Button_OK->SetDefault(true);
  Button_Cancel = Button(this, this, "Button_Cancel", "Cancel", ::Rect(172, 138, 247, 163), gui::mrCancel);
  Button_Cancel->SetCancel(true);
  // The help button has no topic to show.
  Button_Help = Button(this, this, "Button_Help", "&Help", ::Rect(253, 138, 328, 163));

  ImageFileNameEdit->OnChange = [this](::TObject*) { UpdatePreview(); };
  Button_BrowseImage->OnClick = [this](::TObject*) {
    const std::string file = BrowseForPicture(ImageFileNameEdit->Text());
    // An empty name means no picture was picked; the path already in the edit stays.
    if (!file.empty()) ImageFileNameEdit->SetText(file);
  };
  Button_OK->OnClick = [this](::TObject*) {
    if (Apply()) SetModalResult(gui::mrOk);
  };
}

void TEditSubmenuForm::Setup(TPLTree* tree) {
  // Must run before the dialog is shown: Apply compares against this pointer and writes through it
  // without a null check. The form does not own the tree.
  Popup = tree;
  Edit1->SetText(tree->Caption);
  SelectHotkeyComboBox1->Setup(tree->PopupKey);
  ImageFileNameEdit->SetText(tree->ImageFile);
  UpdatePreview();
}

void TEditSubmenuForm::UpdatePreview() { ShowPreview(*Image1, ImageFileNameEdit->Text()); }

bool TEditSubmenuForm::Apply() {
  // The checks stop at the first failure, show one message and put the focus on the field
  // concerned. Nothing has been written to the tree by then.
  if (Edit1->Text().empty()) {
    ShowErrorBox("Please enter a caption.");
    Edit1->SetFocus();
    return false;
  }
  if (!SelectHotkeyComboBox1->CheckKeyString()) {
    ShowErrorBox("Please enter a valid shortcut key.");
    SelectHotkeyComboBox1->SetFocus();
    return false;
  }
  const std::string key = SelectHotkeyComboBox1->KeyString();
  // The tree is updated when at least one of the three values differs, and then gets all three in
  // one call. Pressing OK on unchanged values skips the update but still closes the dialog as
  // confirmed.
  if (Edit1->Text() != Popup->Caption || key != Popup->PopupKey || ImageFileNameEdit->Text() != Popup->ImageFile)
    Popup->Update_Change(Edit1->Text(), key, ImageFileNameEdit->Text());
  return true;
}

// True means the dialog was confirmed, not that something changed. A null tree returns false
// without showing a dialog.
bool ShowEditSubmenuDialog(TPLTree* tree) {
  if (!tree) return false;
  std::unique_ptr<TEditSubmenuForm> form(TServerDialog::Create<TEditSubmenuForm>(nullptr));
  form->Setup(tree);
  return form->ShowModal() == gui::mrOk;
}

// ---- TCommandBrowser ----

TCommandBrowser::TCommandBrowser(gui::TComponent* owner) : TServerDialog(owner) {
  SetName("CommandBrowser");
  SetCaption("Process Browser");
  SetBorderStyle(gui::TFormBorderStyle::bsDialog);
  Position = gui::TPosition::poScreenCenter;
  SetClientSize(488, 327);
  Label(this, this, "Show processes for:", 8, 12);
  cbServers = Place<TXPComboBox>(this, this, "cbServers", ::Rect(120, 8, 300, 29));
  cbServers->SetStyle(csDropDownList);
  Label(this, this, "Filter:", 308, 12);
  ebFilter = Edit(this, this, "ebFilter", ::Rect(344, 8, 480, 29));
  lbProcesses = Place<TXPListBox>(this, this, "lbProcesses", ::Rect(8, 36, 480, 240));
  Label(this, this, "Description:", 8, 248);
  lblDescription = Place<TXPLabel>(this, this, "lblDescription", ::Rect(80, 248, 480, 288));
  lblDescription->SetAutoSize(false);
  lblDescription->SetWordWrap(true);
  lblDescription->SetCaption("");
  butInfo = Button(this, this, "butInfo", "&Info", ::Rect(8, 294, 83, 319));
  // This button closes the dialog by its own modal result, with no check on click.
  // SelectionChanged keeps it disabled while no process is selected.
  butOK = Button(this, this, "butOK", "OK", ::Rect(324, 294, 399, 319), gui::mrOk);
  butOK->SetDefault(true);
  butCancel = Button(this, this, "butCancel", "Cancel", ::Rect(405, 294, 480, 319), gui::mrCancel);
  butCancel->SetCancel(true);

  cbServers->OnSelect = [this](::TObject*) { FillProcesses(); };
  ebFilter->OnChange = [this](::TObject*) { FillProcesses(); };
  lbProcesses->OnClick = [this](::TObject*) { SelectionChanged(); };
  lbProcesses->OnDblClick = [this](::TObject*) {
    // A double-click does not pass through the OK button, so its enabled state gives no protection
    // here and the selection is tested again.
    if (!SelectedProcess().empty()) SetModalResult(gui::mrOk);
  };
  butInfo->OnClick = [this](::TObject*) {
    TProcessLauncher* command = TProcessLauncher::ProcessLauncherFromCommand(SelectedProcess(), "");
    std::string topic;
    if (command && command->GetHelpTopic(topic) && !topic.empty()) ShellOpenFile(topic);
  };
}

void TCommandBrowser::Setup() {
  cbServers->Items().BeginUpdate();
  cbServers->Items().Clear();
  // Added first so that index 0 is "All", the entry Setup falls back to.
  cbServers->Items().Add(kAllServers);
  for (const ComPtr<IServerRecord>& record : ServerRecords()) cbServers->Items().Add(NameOf(*record));
  cbServers->Items().EndUpdate();
  const int remembered = cbServers->Items().IndexOf(BrowseMemory().Server);
  // The remembered server may no longer be installed; IndexOf is then negative and "All" is
  // selected.
  cbServers->SetItemIndex(remembered >= 0 ? remembered : 0);
  ebFilter->SetText(BrowseMemory().Filter);
  // Comes last because FillProcesses reads the server and the filter back from the two controls.
  FillProcesses();
}

void TCommandBrowser::FillProcesses() {
  const std::string chosen = cbServers->Text();
  // The filter matches anywhere in the id: "copy" becomes "*copy*". The mask is tested against the
  // id alone, so typing a server name does not match the prefix shown in the list.
  const std::string mask = "*" + ebFilter->Text() + "*";
  lbProcesses->Items().BeginUpdate();
  lbProcesses->Items().Clear();
  // FDescriptions runs parallel to the list box: entry n describes item n. Both are cleared
  // together and grow together, and the list has to keep insertion order for the index to fit.
  FDescriptions.clear();
  for (const ComPtr<IServerRecord>& record : ServerRecords()) {
    const std::string server = NameOf(*record);
    if (!SameTextTrimmed(chosen, kAllServers) && !SameTextTrimmed(server, chosen)) continue;
    int32_t count = 0;
    if (Failed(record->GetCommandCount(count))) continue;
    for (int32_t i = 0; i < count; ++i) {
      ComPtr<IServerProcess> process;
      std::string id;
      // Skipping happens before either list is touched, so an unreadable process cannot shift the
      // descriptions against the items.
      if (Failed(record->GetCommand(i, process.Put())) || !process || Failed(process->GetOriginalId(id))) continue;
      if (!MatchesWildCard(mask, id)) continue;
      std::string description;
      // The result is not tested: a process is listed whether or not its summary could be read.
      process->GetLongSummary(description);
      // This text is also the value handed to callers: server "Main" with id "Sort" is listed and
      // returned as "Main:Sort".
      lbProcesses->Items().Add(server + ":" + id);
      FDescriptions.push_back(description);
    }
  }
  lbProcesses->Items().EndUpdate();
  // The old index would point at a different process after refilling. The explicit
  // SelectionChanged then clears the description and disables OK and Info.
  lbProcesses->SetItemIndex(-1);
  SelectionChanged();
}

void TCommandBrowser::SelectionChanged() {
  const int index = lbProcesses->ItemIndex();
  const bool selected = index >= 0 && index < static_cast<int>(FDescriptions.size());
  lblDescription->SetCaption(selected ? FDescriptions[static_cast<std::size_t>(index)] : std::string());
  butOK->SetEnabled(selected);
  butInfo->SetEnabled(selected);
}

std::string TCommandBrowser::SelectedProcess() const {
  const int index = lbProcesses->ItemIndex();
  if (index < 0 || index >= lbProcesses->Items().Count()) return {};
  return lbProcesses->Items().Strings(index);
}

std::string BrowseForProcess() {
  std::unique_ptr<TCommandBrowser> form(TServerDialog::Create<TCommandBrowser>(nullptr));
  form->Setup();
  if (form->ShowModal() != gui::mrOk) return {};
  const std::string process = form->SelectedProcess();
  if (process.empty()) return {};
  // The form outlives ShowModal because the unique_ptr holds it, so its controls can still be read
  // here. An empty return means cancelled or nothing selected, and neither changes the memory.
  BrowseMemory().Server = form->cbServers->Text();
  BrowseMemory().Filter = form->ebFilter->Text();
  return process;
}
