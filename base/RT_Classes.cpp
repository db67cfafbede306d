/*
 * Keeps strings and their objects paired in one vector; a sorted list is searched by halving, an
 * unsorted one by scanning. Every comparison goes through the virtual CompareStrings, so adding,
 * sorting and finding follow one rule. The order of a sorted list holds only for the rule it was
 * sorted under, so a change of that rule must sort again.
 */
#include "base/RT_Classes.h"

#include <algorithm>

#include "base/RT_Exceptions.h"
#include "base/RT_Text.h"

void RaiseListIndexError(int index) {
  throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

void TStringList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) RaiseListIndexError(index);
}

const std::string& TStringList::Strings(int index) const {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)].first;
}

TObject* TStringList::Objects(int index) const {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)].second;
}

int TStringList::AddObject(std::string_view s, TObject* object) {
  int index = Count();
  // Unsorted, index stays at Count() and the insertion below appends. Sorted, Find sets index even
  // when it answers false, to the place that keeps the order; an equal string under dupAccept
  // falls through and goes in front of its equals.
  if (sorted_ && Find(s, index)) {
    if (duplicates_ == dupIgnore) return index;
    if (duplicates_ == dupError)
      throw EListError("Duplicate string \"" + std::string(s) + "\" in a sorted string list");
  }
  items_.insert(items_.begin() + index, {std::string(s), object});
  return index;
}

bool TStringList::AppendAfterLast(std::string_view s, TObject* object) {
  if (!sorted_) return false;
  // An equal string is refused as well, whatever Duplicates says, so the caller can hand it to
  // AddObject to have that rule applied.
  if (!items_.empty() && CompareStrings(items_.back().first, s) >= 0) return false;
  items_.emplace_back(std::string(s), object);
  return true;
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  items_.erase(items_.begin() + index);
}

int TStringList::IndexOf(std::string_view s) const {
  if (sorted_) {
    int index = 0;
    return Find(s, index) ? index : -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(items_[static_cast<size_t>(i)].first, s) == 0) return i;
  return -1;
}

bool TStringList::Find(std::string_view s, int& index) const {
  return SortedListFind(
      Count(), duplicates_, [&](int i) { return CompareStrings(items_[static_cast<size_t>(i)].first, s); }, index);
}

void TStringList::SetSorted(bool value) {
  // Sorting removes nothing: equal strings added while the list was unsorted stay, even under
  // dupIgnore.
  if (value && !sorted_) Sort();
  sorted_ = value;
}

void TStringList::SetCaseSensitive(bool value) {
  if (value == caseSensitive_) return;
  caseSensitive_ = value;
  if (sorted_) Sort();
}

void TStringList::Sort() {
  std::stable_sort(items_.begin(), items_.end(),
                   [this](const auto& a, const auto& b) { return CompareStrings(a.first, b.first) < 0; });
}

int TStringList::CompareStrings(std::string_view a, std::string_view b) const {
  return caseSensitive_ ? CompareStr(a, b) : CompareText(a, b);
}
