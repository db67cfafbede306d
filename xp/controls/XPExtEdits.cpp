/*
 * Remembers confirmed texts in a combo box's list and carries that list between runs through the
 * registry. Loaded fills the items, from the primary location or else the older one; AddToHistory
 * changes them in memory only, and they are written back when the window or the control goes. The
 * edits share one registry object made on first use, so a method that opens a key closes it again
 * before it returns or rethrows.
 */
#include "xp/controls/XPExtEdits.h"

#include <memory>

#include "base/RT_ScopedCounter.h"
#include "common/Rt_RuntimeUtils.h"
#include "platform/Registry.h"
#include "platform/gui/Forms.h"

using namespace gui;

namespace {

constexpr const char* kOlderHistoryKey = "Software\\Korvan2004 (Diviz UDE)\\Vevodez Ozivir\\Version 4.11\\EditHistory\\";

// After FreeHistoryRegistry the slot is empty, not invalid: a later SharedRegistry call makes a
// new object.
std::unique_ptr<TRegistry>& SharedRegistrySlot() {
  static std::unique_ptr<TRegistry> registry;
  return registry;
}

TRegistry& SharedRegistry() {
  auto& slot = SharedRegistrySlot();
  if (!slot) slot = std::make_unique<TRegistry>(HKEY_CURRENT_USER);
  return *slot;
}

// "A\B\C" → ("A\B", "C"); a name without "\" is a value of the root.
std::pair<std::string, std::string> SplitFullName(const std::string& full) {
  const std::size_t slash = full.rfind('\\');
  if (slash == std::string::npos) return {std::string(), full};
  return {full.substr(0, slash), full.substr(slash + 1)};
}

}  // namespace

void FreeHistoryRegistry() { SharedRegistrySlot().reset(); }

TXPHistoryEdit::TXPHistoryEdit(TComponent* owner) : TXPCustomComboBox(owner) {
  RegKey.clear();
  SetStyle(csDropDown);
  OwnerClassName();
}

TXPHistoryEdit::~TXPHistoryEdit() {
  Destroying();
  if (HandleAllocated()) SaveAsWindowGoes();
}

// Refreshes the remembered name while the owner is whole and otherwise answers the old one. The
// constructor and CreateWnd call it just for that refresh.
std::string TXPHistoryEdit::OwnerClassName() {
  TComponent* owner = Owner();
  if (owner && !(owner->ComponentState() & csDestroying)) FOwnerClassName = owner->ClassName();
  // An owner that frees its components lets go of them first: the remembered name still holds.
  if (!owner && !(ComponentState() & csDestroying)) return std::string();
  return FOwnerClassName;
}

std::pair<std::string, std::string> TXPHistoryEdit::PrimaryLocation() {
  // An edit named Edit1 on a TMainForm gets the tail "TMainForm\Edit1": Edit1 becomes the value
  // name and the rest belongs to the key.
  const std::string tail = RegKey.empty() ? OwnerClassName() + "\\" + Name() : RegKey;
  return SplitFullName(GetFormsRegistryKey() + tail);
}

std::pair<std::string, std::string> TXPHistoryEdit::OlderLocation() const {
  return SplitFullName(std::string(kOlderHistoryKey) + (RegKey.empty() ? Name() + "Prop" : RegKey));
}

// False means that the key or value is missing, which sends LoadHistory to the next location. A
// stored empty value counts as found and leaves an empty list.
bool TXPHistoryEdit::ReadLocation(const std::pair<std::string, std::string>& location) {
  TRegistry& reg = SharedRegistry();
  if (!reg.OpenKey(location.first, false)) return false;
  if (!reg.ValueExists(location.second)) {
    reg.CloseKey();
    return false;
  }
  std::string value;
  try {
    value = reg.ReadString(location.second);
  } catch (...) {
    reg.CloseKey();
    throw;
  }
  reg.CloseKey();
  // Ending the update may choose a current item by itself (TXPListBoxStrings::SetUpdateState), so
  // the index from before is put back afterwards.
  const int kept = ItemIndex();
  TXPListBoxStrings& items = Items();
  items.BeginUpdate();
  try {
    items.SetText(value);
    // A longer stored list keeps its first entries.
    while (items.Count() > kMaxHistoryEntries) items.Delete(items.Count() - 1);
  } catch (...) {
    items.EndUpdate();
    throw;
  }
  items.EndUpdate();
  SetItemIndex(kept);
  return true;
}

void TXPHistoryEdit::LoadHistory() {
  if (IsDesigning()) return;
  if (!ReadLocation(PrimaryLocation()) && !ReadLocation(OlderLocation())) Items().Clear();
}

void TXPHistoryEdit::SaveHistory() {
  if (IsDesigning()) return;
  const auto location = PrimaryLocation();
  TRegistry& reg = SharedRegistry();
  if (!reg.OpenKey(location.first, true)) return;
  try {
    reg.WriteString(location.second, Items().Text());
  } catch (...) {
    reg.CloseKey();
    throw;
  }
  reg.CloseKey();
}

void TXPHistoryEdit::AddToHistory() {
  const TScopedCounter suppress(FSuppressChange);
  // Copied first and written back last, so the confirmed text stands whatever the list changes do
  // to the edit.
  const std::string text = Text();
  TXPListBoxStrings& items = Items();
  // Removing the old entry before inserting avoids a double: confirming "b" in a, b, c gives b, a,
  // c.
  if (const int found = IndexOfItem(text); found >= 0) items.Delete(found);
  if (!text.empty()) {
    items.Insert(0, text);
    // Without a cap every confirmation would grow the stored value for ever.
    while (items.Count() > kMaxHistoryEntries) items.Delete(items.Count() - 1);
    SetListIndexQuietly(0);
    TCustomXPEdit::SetText(text);
  }
}

void TXPHistoryEdit::Loaded() {
  TXPCustomComboBox::Loaded();
  LoadHistory();
}

void TXPHistoryEdit::KeyPress(char16_t& key) {
  const bool enter = key == 13;
  if (enter) {
    if (OnEnterHit) OnEnterHit(this);
    // Cleared before the base class sees it, so Enter gets no further handling as a typed
    // character.
    key = 0;
  }
  TXPCustomComboBox::KeyPress(key);
  // The completion finds nothing for the emptied key: the list keeps no current item.
  if (enter) SetListIndexQuietly(-1);
}

void TXPHistoryEdit::CreateWnd() {
  OwnerClassName();
  TXPCustomComboBox::CreateWnd();
}

// Saving while windows go must not throw out of a destructor: a failing write is dropped.
void TXPHistoryEdit::SaveOnDestroy() {
  try {
    SaveHistory();
  } catch (const std::exception&) {
  }
}

void TXPHistoryEdit::SaveAsWindowGoes() {
  TCustomForm* form = GetParentForm(this);
  // A form closed in another way still saves its list, but the text in the edit is not added.
  if (form && form->ModalResult() == mrOk) {
    try {
      AddToHistory();
    } catch (const std::exception&) {
    }
  }
  SaveOnDestroy();
}

void TXPHistoryEdit::DestroyWnd() {
  // Saves before the base class takes the window down. The modal result is not looked at here,
  // just in SaveAsWindowGoes.
  SaveOnDestroy();
  TXPCustomComboBox::DestroyWnd();
}

void TXPHistoryEdit::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case CM_WANTSPECIALKEY:
      TXPCustomComboBox::Dispatch(m);
      if (m.WParam == VK_RETURN) AddToHistory();
      return;
    case WM_DESTROY:
      SaveAsWindowGoes();
      TXPCustomComboBox::Dispatch(m);
      return;
    default: TXPCustomComboBox::Dispatch(m); return;
  }
}
