/*
 * Implements the list operations of TStrings on top of a few virtual primitives, and TStringList,
 * which keeps string and object pairs in a vector and edits them in place. Compound operations run
 * inside InUpdate, whose count silences the notifications of the single steps, so the outermost
 * update reports once at each end. TStringList's edits check their arguments before calling
 * Changing, so a refused call reports nothing. While the list is sorted, Find chooses the position
 * and inserting or replacing by index is refused.
 */
#include "platform/gui/StringLists.h"

#include <algorithm>

#include "base/RT_Exceptions.h"
#include "base/RT_Text.h"

namespace gui {

// ---- TStrings -----------------------------------------------------------------------------------

void TStrings::CheckIndex(int index) const {
  // Count() itself is refused; inserting at the end has its own check in InsertObject.
  if (index < 0 || index >= Count()) RaiseListIndexError(index);
}

::TObject* TStrings::GetObject(int index) const {
  CheckIndex(index);
  return nullptr;
}

void TStrings::PutObject(int index, ::TObject*) { CheckIndex(index); }

// The object is read first because Delete drops it together with the string.
void TStrings::Put(int index, std::string_view s) {
  InUpdate([&] {
    ::TObject* object = GetObject(index);
    Delete(index);
    InsertObject(index, s, object);
  });
}

int TStrings::Add(std::string_view s) {
  const int index = Count();
  Insert(index, s);
  return index;
}

int TStrings::AddObject(std::string_view s, ::TObject* object) {
  const int index = Add(s);
  PutObject(index, object);
  return index;
}

void TStrings::InsertObject(int index, std::string_view s, ::TObject* object) {
  Insert(index, s);
  PutObject(index, object);
}

void TStrings::AddStrings(const TStrings& strings) {
  // Copy first: `strings` may be this list.
  std::vector<std::pair<std::string, ::TObject*>> items;
  for (int i = 0; i < strings.Count(); ++i) items.emplace_back(strings.Strings(i), strings.Objects(i));
  InUpdate([&] {
    for (const auto& [s, object] : items) AddObject(s, object);
  });
}

void TStrings::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  if (index1 == index2) return;
  InUpdate([&] {
    const std::string s1 = Strings(index1);
    ::TObject* o1 = Objects(index1);
    // Only the first pair needs saving, as the second is still in place when it is copied over.
    Put(index1, Strings(index2));
    PutObject(index1, Objects(index2));
    Put(index2, s1);
    PutObject(index2, o1);
  });
}

void TStrings::Move(int curIndex, int newIndex) {
  CheckIndex(curIndex);
  CheckIndex(newIndex);
  if (curIndex == newIndex) return;
  InUpdate([&] {
    const std::string s = Strings(curIndex);
    ::TObject* object = Objects(curIndex);
    // newIndex counts after the removal, so it is the final position: moving 0 to 2 in A, B, C
    // leaves B, C and then gives B, C, A.
    Delete(curIndex);
    InsertObject(newIndex, s, object);
  });
}

int TStrings::IndexOf(std::string_view s) const {
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(Get(i), s) == 0) return i;
  return -1;
}

// Searching for null finds the first string that has no object.
int TStrings::IndexOfObject(const ::TObject* object) const {
  for (int i = 0; i < Count(); ++i)
    if (GetObject(i) == object) return i;
  return -1;
}

void TStrings::Assign(const TPersistent* source) {
  const auto* strings = dynamic_cast<const TStrings*>(source);
  if (strings == nullptr) {
    // A null source ends up here too, since the cast gives null for it.
    TPersistent::Assign(source);
    return;
  }
  // Clear would empty the source before it could be copied.
  if (strings == this) return;
  InUpdate([&] {
    Clear();
    AddStrings(*strings);
  });
}

// Compares exactly and ignores objects: "a" and "A" differ here even where IndexOf treats them as
// equal.
bool TStrings::Equals(const TStrings& other) const {
  if (Count() != other.Count()) return false;
  for (int i = 0; i < Count(); ++i)
    if (Get(i) != other.Strings(i)) return false;
  return true;
}

// The state change runs while the count reads 0, so that the list's own events still fire.
void TStrings::BeginUpdate() {
  if (FUpdateCount == 0) SetUpdateState(true);
  ++FUpdateCount;
}

void TStrings::EndUpdate() {
  // An EndUpdate without its BeginUpdate is ignored, so the count cannot go negative.
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

int TStrings::CompareStrings(std::string_view a, std::string_view b) const { return CompareText(a, b); }

// The break after every string keeps an empty list ("") apart from one empty string ("\n"), and
// SetTextStr restores both.
std::string TStrings::GetTextStr() const {
  std::string text;
  for (int i = 0; i < Count(); ++i) {
    text += Get(i);
    text += '\n';
  }
  return text;
}

void TStrings::SetTextStr(std::string_view text) {
  InUpdate([&] {
    Clear();
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = start;
      while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
      Add(text.substr(start, end - start));
      // The two tests in this order take "\r\n" as one break, so "a\r\n\nb" gives "a", "" and "b".
      // A break at the very end adds no further string, because the loop stops there.
      if (end < text.size() && text[end] == '\r') ++end;
      if (end < text.size() && text[end] == '\n') ++end;
      start = end;
    }
  });
}

// ---- TStringList --------------------------------------------------------------------------------

std::string TStringList::Get(int index) const {
  CheckIndex(index);
  return FItems[static_cast<std::size_t>(index)].first;
}

::TObject* TStringList::GetObject(int index) const {
  CheckIndex(index);
  return FItems[static_cast<std::size_t>(index)].second;
}

void TStringList::Put(int index, std::string_view s) {
  // Replacing a string in place could break the order Find relies on.
  if (FSorted) throw EListError("Operation not allowed on sorted list");
  CheckIndex(index);
  Changing();
  FItems[static_cast<std::size_t>(index)].first = std::string(s);
  Changed();
}

void TStringList::PutObject(int index, ::TObject* object) {
  CheckIndex(index);
  Changing();
  FItems[static_cast<std::size_t>(index)].second = object;
  Changed();
}

int TStringList::AddObject(std::string_view s, ::TObject* object) {
  int index = Count();
  // Find sets index to the match or to the place for s; an unsorted list skips it and appends
  // without a duplicate check. Under dupIgnore the present string keeps its object and the one
  // passed in is not stored.
  if (FSorted && Find(s, index)) {
    if (FDuplicates == dupIgnore) return index;
    if (FDuplicates == dupError) throw EListError("String list does not allow duplicates");
  }
  InsertItem(index, s, object);
  return index;
}

void TStringList::InsertObject(int index, std::string_view s, ::TObject* object) {
  if (FSorted) throw EListError("Operation not allowed on sorted list");
  // An index equal to Count() is valid here and appends.
  if (index < 0 || index > Count()) RaiseListIndexError(index);
  InsertItem(index, s, object);
}

// Does not check index; callers pass one in 0..Count().
void TStringList::InsertItem(int index, std::string_view s, ::TObject* object) {
  Changing();
  FItems.insert(FItems.begin() + index, {std::string(s), object});
  Changed();
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  Changing();
  FItems.erase(FItems.begin() + index);
  Changed();
}

void TStringList::Clear() {
  // Clearing an empty list fires no events.
  if (FItems.empty()) return;
  Changing();
  FItems.clear();
  Changed();
}

void TStringList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  if (index1 == index2) return;
  Changing();
  std::swap(FItems[static_cast<std::size_t>(index1)], FItems[static_cast<std::size_t>(index2)]);
  Changed();
}

int TStringList::IndexOf(std::string_view s) const {
  // The binary search needs sorted strings, so an unsorted list is scanned from the start.
  if (!FSorted) return TStrings::IndexOf(s);
  int index = 0;
  return Find(s, index) ? index : -1;
}

bool TStringList::Find(std::string_view s, int& index) const {
  return SortedListFind(
      Count(), FDuplicates,
      [&](int i) { return CompareStrings(FItems[static_cast<std::size_t>(i)].first, s); }, index);
}

void TStringList::Sort() {
  if (FItems.size() < 2) return;
  Changing();
  // Stability keeps equal strings in their earlier order: "b", "A", "a" without case sensitivity
  // becomes "A", "a", "b". Objects move with their strings.
  std::stable_sort(FItems.begin(), FItems.end(),
                   [this](const auto& a, const auto& b) { return CompareStrings(a.first, b.first) < 0; });
  Changed();
}

void TStringList::SetSorted(bool value) {
  if (value == FSorted) return;
  // Sorts before the flag is set, so lookups do not use binary search on strings still out of
  // order. Duplicates already present stay, and switching off keeps the order.
  if (value) Sort();
  FSorted = value;
}

void TStringList::SetCaseSensitive(bool value) {
  if (value == FCaseSensitive) return;
  // Set before sorting, because Sort compares through CompareStrings, which reads it.
  FCaseSensitive = value;
  if (FSorted) Sort();
}

int TStringList::CompareStrings(std::string_view a, std::string_view b) const {
  return FCaseSensitive ? CompareStr(a, b) : CompareText(a, b);
}

// An update fires both events even if nothing changed within it.
void TStringList::SetUpdateState(bool updating) {
  if (updating)
    Changing();
  else
    Changed();
}

void TStringList::Changing() {
  // Quiet during an update: adding three strings through AddStrings gives one OnChanging and one
  // OnChange, not three of each.
  if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::Changed() {
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

}  // namespace gui
