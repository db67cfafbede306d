// Key names of shortcuts. Resource files store shortcuts as text ("Ctrl+Shift+F5"); launchers and
// trees compare them as a key code with a modifier set. The key codes are the virtual-key codes the
// resource files were written with, kept as they are on every platform.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TStringList;

// Modifier set bits.
inline constexpr int hkShift = 1;
inline constexpr int hkAlt = 2;
inline constexpr int hkCtrl = 4;

// A list of key names, each carrying its key code. Names are trimmed when added. A sorted list
// keeps its names in case-insensitive order and ignores a name added again.
class THotKeyStrings {
 public:
  explicit THotKeyStrings(bool sorted);

  void Add(std::string_view name, int code);
  int Count() const { return static_cast<int>(FItems.size()); }
  // Index outside 0..Count()-1: EListError.
  const std::string& Names(int index) const;
  int Codes(int index) const;

  // The code of a name (trimmed, case ignored); -1 when not found or empty.
  int CodeOfName(std::string_view name) const;
  // The name of the first entry with that code; empty for -1 or an unknown code.
  std::string NameOfCode(int code) const;

 private:
  int IndexOfName(std::string_view trimmedName) const;

  bool FSorted;
  std::vector<std::pair<std::string, int>> FItems;
};

// The two process-wide tables, built on first use from the 104 key names: the choice table in the
// order of the shortcut boxes, and the sorted lookup table.
const THotKeyStrings& HotKeyChoiceTable();
const THotKeyStrings& HotKeyLookupTable();

// Leading modifier words "Ctrl", "Alt", "Shift" (any case, any order, with or without "+") make the
// modifier set; the rest is looked up as the key name, -1 when it names no key.
void ShortcutTextToKey(std::string_view text, int& key, int& modifiers);
// "Alt+", "Shift+", "Ctrl+" as the set holds them, then the key's name (empty for -1).
std::string KeyToShortcutText(int key, int modifiers);
// Clears the list, then "<None>", every key name in table order, and every key name again after each
// of the prefixes "Alt+", "Shift+", "Ctrl+", "Alt+Shift+", "Alt+Ctrl+", "Shift+Ctrl+",
// "Alt+Shift+Ctrl+": 833 entries.
void FillShortcutChoices(TStringList& list);
