// Shortcut texts of the command dialogs, the shortcut boxes and the sub-menu dialog's key selector,
// and the list of commands already bound to a shortcut.
#include <algorithm>

#include "base/RT_Classes.h"
#include "base/RT_Text.h"
#include "gui/commands/PLCommandDialogs.h"
#include "catalog/CommandTrees.h"
#include "catalog/HotKeyStrings.h"
#include "catalog/PLProcessLaunchers.h"
#include "catalog/ServerRecords.h"
#include "common/RT_ClientServerInterface.h"
#include "gui/GUIDocumentWindow.h"
#include "gui/layout/BarLayout.h"
#include "gui/layout/GUIToolsLayout.h"

namespace {

// Every shortcut choice, in the order of the boxes.
const std::vector<std::string>& ShortcutChoices() {
  // Filled once, on the first call, by copying out of the string list; later calls hand back the
  // same vector by reference.
  static const std::vector<std::string> choices = [] {
    TStringList list;
    FillShortcutChoices(list);
    std::vector<std::string> texts;
    for (int i = 0; i < list.Count(); ++i) texts.push_back(list.Strings(i));
    return texts;
  }();
  return choices;
}

// Clears the items first, so filling a box again does not double its choices. The update bracket
// lets the box take the whole list as one change.
void FillChoices(TXPComboBox& box) {
  box.Items().BeginUpdate();
  box.Items().Clear();
  for (const std::string& text : ShortcutChoices()) box.Items().Add(text);
  box.Items().EndUpdate();
}

// Keeps the three modifier keys and drops whatever else the shift state holds, such as mouse
// buttons. Shift with Ctrl gives hkShift | hkCtrl.
int ModifiersOf(gui::TShiftState shift) {
  return (shift.Contains(ssShift) ? hkShift : 0) | (shift.Contains(ssAlt) ? hkAlt : 0) |
         (shift.Contains(ssCtrl) ? hkCtrl : 0);
}

// The caption as the in-use lists show it: without "&" and ".".
std::string PlainCaption(const std::string& caption) {
  std::string text;
  for (char c : caption)
    if (c != '&' && c != '.') text += c;
  return text;
}

// The installed window kinds, in installation order.
std::vector<TServerWindowKind*> InstalledWindowKinds() {
  std::vector<TServerWindowKind*> kinds;
  ComPtr<IClient> client = GetClient();
  int32_t count = 0;
  // Without a client, or when the count fails, the result is empty, and ShortcutUsers then finds
  // no users. A single record or kind that fails is merely left out.
  if (!client || Failed(client->GetServerRecordCount(count))) return kinds;
  for (int32_t i = 0; i < count; ++i) {
    ComPtr<IServerRecord> record;
    if (Failed(client->GetServerRecord(i, record.Put())) || !record) continue;
    int32_t kindCount = 0;
    if (Failed(record->GetWindowKindCount(kindCount))) continue;
    for (int32_t k = 0; k < kindCount; ++k) {
      ComPtr<IServerWindowKind> kind;
      // The vector takes no reference: the local ComPtr releases the kind after each pass, so the
      // pointers rely on the server record keeping its kinds alive. Kinds of another class are
      // left out.
      if (Succeeded(record->GetWindowKind(k, kind.Put())))
        if (auto* own = dynamic_cast<TServerWindowKind*>(kind.Get())) kinds.push_back(own);
    }
  }
  return kinds;
}

// Whether the window's tools layout shows the kind's bar (every bar counts without a window).
bool BarIsActive(IDocumentWindow* window, const std::string& barID, const std::string& kind) {
  TToolsLayout* layout = window ? window->ToolsLayout() : nullptr;
  if (!layout) return true;
  TBarLayout* bar = layout->GetOrCreateBarLayoutByName(barID, kind);
  // A bar for which the layout hands back nothing counts as shown.
  return !bar || bar->Active;
}

}  // namespace

bool IsValidShortcutText(const std::string& text) {
  // An empty text means no shortcut and is accepted. For other texts the key starts at -1, and a
  // text that leaves it there is not a shortcut.
  if (text.empty()) return true;
  int key = -1, modifiers = 0;
  ShortcutTextToKey(text, key, modifiers);
  return key != -1;
}

std::string ShortcutTextOfKeyPress(int key, int modifiers) {
  const std::string text = KeyToShortcutText(key, modifiers);
  // A text ending in "+", such as "Ctrl+", holds modifiers without a key and counts as no
  // shortcut.
  if (text.empty() || text.back() == '+') return {};
  return text;
}

// Looks for clashes per window kind, over the bars that are active for the window. The command and
// the other user need not share a bar: a command on one active bar clashes with a launcher on
// another active bar of the same kind.
std::vector<std::string> ShortcutUsers(const std::string& shortcut, const TProcessLauncher* command,
                                       IDocumentWindow* window) {
  std::vector<std::string> users;
  if (shortcut.empty() || !command) return users;
  int key = -1, modifiers = 0;
  ShortcutTextToKey(shortcut, key, modifiers);
  if (key == -1) return users;
  for (TServerWindowKind* kind : InstalledWindowKinds()) {
    std::vector<TServerWindowKind::TCreatedBar> bars;
    kind->GetAvailableBars(bars);
    std::vector<TPLTree*> active;
    for (const auto& bar : bars)
      if (bar.Tree && BarIsActive(window, bar.ID, kind->Name)) active.push_back(bar.Tree);
    const bool linked = std::any_of(active.begin(), active.end(),
                                    [&](TPLTree* tree) { return tree->GetPLUsage(command->ID()) > 0; });
    // Where the command is on no active bar of the kind, the shortcut's other users there do not
    // count.
    if (!linked) continue;
    for (TPLTree* tree : active) {
      TProcessLauncher* user = tree->GetPLForKey(key, static_cast<int16_t>(modifiers));
      if (!user || user == command) continue;
      const std::string caption = PlainCaption(user->Caption);
      // Compared after stripping, so "&Open..." and "Open" both become "Open" and are listed once,
      // even when they belong to different launchers.
      if (std::find(users.begin(), users.end(), caption) == users.end()) users.push_back(caption);
    }
  }
  return users;
}

// ---- TShortcutComboBox ----

TShortcutComboBox::TShortcutComboBox(gui::TComponent* owner) : TXPComboBox(owner) {
  // This style lets the box show a text that is not among its choices, which KeyDown may set.
  SetStyle(csDropDown);
  FillChoices(*this);
}

// Turns the pressed combination into the box's text instead of letting it edit the text. The text
// is worked out before key is zeroed, and the key is swallowed even when it gives no shortcut.
void TShortcutComboBox::KeyDown(gui::WORD& key, gui::TShiftState shift) {
  const std::string text = ShortcutTextOfKeyPress(key, ModifiersOf(shift));
  key = 0;
  if (text.empty()) return;
  SetText(text);
  if (OnShortcutChanged) OnShortcutChanged();
}

// The character message arrives separately from the key press; without this a typed letter would
// also be inserted into the shortcut text.
void TShortcutComboBox::KeyPress(char16_t& key) { key = 0; }

// The inherited call comes first so that Text is the picked entry. "<None>" becomes empty before
// the handler runs, and the handler runs on each closing, even when the text stayed the same.
void TShortcutComboBox::CloseUp() {
  TXPComboBox::CloseUp();
  if (ClearsNone && Text() == "<None>") SetText("");
  if (OnShortcutChanged) OnShortcutChanged();
}

// ---- TSelectHotkeyComboBox ----

TSelectHotkeyComboBox::TSelectHotkeyComboBox(gui::TComponent* owner) : gui::TWinControl(owner) {
  SetBounds(0, 0, 147, 21);
  cbKeys = new TXPComboBox(this);
  cbKeys->SetName("cbKeys");
  cbKeys->SetParent(this);
  cbKeys->SetBounds(0, 0, 147, 21);
  cbKeys->Anchors = gui::akLeft | gui::akTop | gui::akRight;
  cbKeys->SetStyle(csDropDownList);
}

void TSelectHotkeyComboBox::Setup(const std::string& keyString) {
  FillChoices(*cbKeys);
  const int index = cbKeys->Items().IndexOf(keyString);
  if (index >= 0)
    cbKeys->SetItemIndex(index);
  else
    cbKeys->SetText(keyString);
}

// Nothing is converted here: "<None>" would come back as that text, unlike in TShortcutComboBox
// with ClearsNone set.
std::string TSelectHotkeyComboBox::KeyString() const { return cbKeys->Text(); }

void TSelectHotkeyComboBox::SetFocus() { cbKeys->SetFocus(); }
