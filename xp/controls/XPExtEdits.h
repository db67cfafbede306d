// Two small controls on the edit family (module XPExtEdits). TXPHistoryEdit is a combo box that
// remembers the texts the user confirmed: a confirmed text moves to the top of its list, and the
// list is kept per control in the current user's registry from one run to the next. TXPButtonEdit,
// the edit with one ellipsis button for fields that open a chooser, is the button edit of
// xp/edits/XPSpinEdits.h.
//
// Registry locations (a full name splits at its last "\" into key and value name):
//   primary: the client's Forms key + RegKey, or, with RegKey empty, + the owner's class name, "\"
//            and the control's name; read and written.
//   older:   "Software\Korvan2004 (Diviz UDE)\Vevodez Ozivir\Version 4.11\EditHistory\" + RegKey,
//            or + the control's name and "Prop"; only read, when the primary one has no value.
// The value holds the items, each followed by a line break. A history keeps at most
// kMaxHistoryEntries entries: confirming drops the oldest, loading keeps the first ones.
// All history edits share one registry object on the current user's hive. Main thread.
#pragma once

#include <string>
#include <utility>

#include "xp/controls/XPCombo.h"

constexpr int kMaxHistoryEntries = 100;

class TXPHistoryEdit : public TXPCustomComboBox {
 public:
  explicit TXPHistoryEdit(gui::TComponent* owner);
  // An edit that still has its window saves as its window's destruction would (its base classes'
  // destructors no longer reach this class).
  ~TXPHistoryEdit() override;
  std::string ClassName() const override { return "TXPHistoryEdit"; }

  std::string RegKey;
  // Enter was typed.
  gui::TNotifyEvent OnEnterHit;

  // The text goes to the top of the list (an entry equal to it in any case is replaced) and becomes
  // current; an empty text only removes an empty entry. The oldest entries beyond the cap go.
  virtual void AddToHistory();
  // Writes the items to the primary location (the key created when missing); nothing when the key
  // can be neither opened nor created, or at design time.
  virtual void SaveHistory();
  // Reads the primary location, else the older one, else empties the items; the current item index
  // is applied again afterwards. Nothing at design time.
  virtual void LoadHistory();
  // Clears the items (the registry keeps its value until the next save).
  void EmptyHistory() { Items().Clear(); }
  // The registry key and value name of the two locations.
  std::pair<std::string, std::string> PrimaryLocation();
  std::pair<std::string, std::string> OlderLocation() const;

  void Loaded() override;
  void Dispatch(gui::TMessage& msg) override;

 protected:
  void KeyPress(char16_t& key) override;
  void CreateWnd() override;
  void DestroyWnd() override;

 private:
  bool ReadLocation(const std::pair<std::string, std::string>& location);
  // The owner's class name, remembered while the owner is whole: a form that is being destroyed
  // no longer answers its own class name when its controls save.
  std::string OwnerClassName();
  void SaveOnDestroy();
  // WM_DESTROY's saving: a form closed with mrOk adds the text first.
  void SaveAsWindowGoes();
  std::string FOwnerClassName;
};

// Frees the registry object the history edits share (the library's end).
void FreeHistoryRegistry();
