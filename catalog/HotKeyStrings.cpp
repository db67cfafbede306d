/*
 * Translates shortcut text to a key code with modifier bits and back, using two tables filled from
 * the same name list. The unsorted table keeps the order shown in choice lists; the sorted one
 * serves lookups by binary search. ShortcutTextToKey strips modifier words from the front and
 * looks up what remains, while KeyToShortcutText writes the modifiers in a fixed order before the
 * name. Both tables are built once and handed out as constants.
 */
#include "catalog/HotKeyStrings.h"

#include <algorithm>

#include "base/RT_Classes.h"
#include "base/RT_Text.h"

namespace {

// Every character up to code 32 goes at both ends.
std::string_view TrimBlanks(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  return text.substr(begin, end - begin);
}

// The key names in table order with their codes.
std::vector<std::pair<std::string, int>> KeyNameTable() {
  std::vector<std::pair<std::string, int>> table;
  // The groups below add 10 digits, 26 letters, 26 named keys, 24 function keys, 8 further keys
  // and 10 number pad keys, 104 in all.
  table.reserve(104);
  // Digits and capital letters use their own character codes, so "0" is 48 and "A" is 65.
  for (char c = '0'; c <= '9'; ++c) table.emplace_back(std::string(1, c), c);
  for (char c = 'A'; c <= 'Z'; ++c) table.emplace_back(std::string(1, c), c);
  const std::pair<const char*, int> named[] = {
      {"Escape", 27},   {"Backspace", 8}, {"TAB", 9},    {"Return", 13}, {"Space", 32},  {"-", 189},
      {"=", 187},       {"`", 192},       {"\\", 220},   {"[", 219},     {"]", 221},     {"/", 191},
      {",", 188},       {".", 190},       {";", 186},    {"'", 222},     {"Insert", 45}, {"Delete", 46},
      {"End", 35},      {"Home", 36},     {"PgUp", 33},  {"PgDn", 34},   {"Left", 37},   {"Right", 39},
      {"Up", 38},       {"Down", 40},
  };
  for (const auto& [name, code] : named) table.emplace_back(name, code);
  // F1 becomes 112 and F24 becomes 135.
  for (int i = 1; i <= 24; ++i) table.emplace_back("F" + std::to_string(i), 111 + i);
  const std::pair<const char*, int> tail[] = {
      {"Multiply", 106},     {"Plus", 107},        {"Minus", 109}, {"Decimal", 110},
      {"Divide", 111},       {"Print_Screen", 44}, {"Scroll_Lock", 145}, {"Pause", 19},
  };
  for (const auto& [name, code] : tail) table.emplace_back(name, code);
  // Num0 becomes 96 and Num9 becomes 105, distinct from the plain digits.
  for (int i = 0; i <= 9; ++i) table.emplace_back("Num" + std::to_string(i), 96 + i);
  return table;
}

THotKeyStrings MakeTable(bool sorted) {
  THotKeyStrings strings(sorted);
  for (const auto& [name, code] : KeyNameTable()) strings.Add(name, code);
  return strings;
}

// Removes `word` from the front of `text` when it starts with it, case ignored.
bool TakeWord(std::string_view& text, std::string_view word) {
  // Only the view moves forward; the caller's characters stay unchanged. Without a match the view
  // is left as it was, so the next word can be tried.
  if (text.size() < word.size() || !AsciiSameText(text.substr(0, word.size()), word)) return false;
  text.remove_prefix(word.size());
  return true;
}

}  // namespace

THotKeyStrings::THotKeyStrings(bool sorted) : FSorted(sorted) {}

int THotKeyStrings::IndexOfName(std::string_view trimmedName) const {
  if (FSorted) {
    // Valid only while the items stand in CompareText order, which Add keeps up for a sorted list.
    const auto it = std::lower_bound(FItems.begin(), FItems.end(), trimmedName,
                                     [](const auto& item, std::string_view n) { return CompareText(item.first, n) < 0; });
    return it != FItems.end() && CompareText(it->first, trimmedName) == 0 ? static_cast<int>(it - FItems.begin()) : -1;
  }
  for (size_t i = 0; i < FItems.size(); ++i)
    if (SameText(FItems[i].first, trimmedName)) return static_cast<int>(i);
  return -1;
}

void THotKeyStrings::Add(std::string_view name, int code) {
  const std::string_view trimmed = TrimBlanks(name);
  if (!FSorted) {
    FItems.emplace_back(std::string(trimmed), code);
    return;
  }
  // The first code added under a name stays; a later one for the same name is dropped.
  if (IndexOfName(trimmed) >= 0) return;
  const auto it = std::lower_bound(FItems.begin(), FItems.end(), trimmed,
                                   [](const auto& item, std::string_view n) { return CompareText(item.first, n) < 0; });
  FItems.emplace(it, std::string(trimmed), code);
}

const std::string& THotKeyStrings::Names(int index) const {
  if (index < 0 || index >= Count()) RaiseListIndexError(index);
  return FItems[static_cast<size_t>(index)].first;
}

int THotKeyStrings::Codes(int index) const {
  if (index < 0 || index >= Count()) RaiseListIndexError(index);
  return FItems[static_cast<size_t>(index)].second;
}

int THotKeyStrings::CodeOfName(std::string_view name) const {
  const std::string_view trimmed = TrimBlanks(name);
  // Text made only of modifiers, such as "Ctrl+", ends here with -1.
  if (trimmed.empty()) return -1;
  const int index = IndexOfName(trimmed);
  return index < 0 ? -1 : FItems[static_cast<size_t>(index)].second;
}

std::string THotKeyStrings::NameOfCode(int code) const {
  if (code == -1) return {};
  // Walks the whole list, since even the sorted table is ordered by name and not by code.
  for (const auto& [name, c] : FItems)
    if (c == code) return name;
  return {};
}

const THotKeyStrings& HotKeyChoiceTable() {
  static const THotKeyStrings table = MakeTable(false);
  return table;
}

const THotKeyStrings& HotKeyLookupTable() {
  static const THotKeyStrings table = MakeTable(true);
  return table;
}

void ShortcutTextToKey(std::string_view text, int& key, int& modifiers) {
  modifiers = 0;
  // Each round removes one modifier word or one "+". "Ctrl+Shift+F5" gives 4 | 1 = 5 and leaves
  // "F5", which is code 116. Blanks are not skipped between words: "Ctrl + F5" stops before the
  // blank, and the remaining "+ F5" names no key.
  while (!text.empty()) {
    if (TakeWord(text, "Ctrl")) {
      modifiers |= hkCtrl;
    } else if (TakeWord(text, "Alt")) {
      modifiers |= hkAlt;
    } else if (TakeWord(text, "Shift")) {
      modifiers |= hkShift;
    } else if (!TakeWord(text, "+")) {
      break;
    }
  }
  key = HotKeyLookupTable().CodeOfName(text);
}

std::string KeyToShortcutText(int key, int modifiers) {
  std::string text;
  // The order is fixed, so "Ctrl+Shift+F5" comes back as "Shift+Ctrl+F5"; read again, it gives the
  // same key and modifiers.
  if (modifiers & hkAlt) text += "Alt+";
  if (modifiers & hkShift) text += "Shift+";
  if (modifiers & hkCtrl) text += "Ctrl+";
  return text + HotKeyLookupTable().NameOfCode(key);
}

void FillShortcutChoices(TStringList& list) {
  list.Clear();
  list.Add("<None>");
  const THotKeyStrings& names = HotKeyChoiceTable();
  // The empty prefix comes first, so the plain names follow "<None>" directly. "Alt+0" is then the
  // 106th text added, after 1 + 104 others.
  for (const char* prefix : {"", "Alt+", "Shift+", "Ctrl+", "Alt+Shift+", "Alt+Ctrl+", "Shift+Ctrl+", "Alt+Shift+Ctrl+"})
    for (int i = 0; i < names.Count(); ++i) list.Add(prefix + names.Names(i));
}
