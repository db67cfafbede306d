/*
 * Keeps untyped item pointers in arrival order or, once a compare function is set, in sorted
 * order. Add asks Find for the place of a new item, and importing goes through Add, so imported
 * items obey the same order and duplicates rule. Nothing here sorts again, so a stored item must
 * not change in a way that alters its comparison.
 */
#include "common/RT_AdvancedList.h"

#include <cstdint>
#include <unordered_set>

#include "base/RT_Exceptions.h"

TAdvancedList::TAdvancedList(int /*capacity*/, int /*delta*/) {}

TAdvancedList TAdvancedList::CreateSorted(TListSortCompare compareFunction, int /*delta*/, int /*capacity*/,
                                          TDuplicates duplicates) {
  TAdvancedList list;
  list.compare_ = compareFunction;
  list.duplicates_ = duplicates;
  return list;
}

void* TAdvancedList::Items(int index) const {
  if (index < 0 || index >= Count()) RaiseListIndexError(index);
  return items_[static_cast<size_t>(index)];
}

bool TAdvancedList::Find(void* item, int& index) const {
  if (compare_ == nullptr) return false;
  // The stored item is passed first and the sought one second, so a negative answer means the
  // stored item is the smaller.
  return SortedListFind(
      Count(), duplicates_, [&](int i) { return compare_(items_[static_cast<size_t>(i)], item); }, index);
}

int TAdvancedList::Add(void* item) {
  if (item == nullptr) return -1;
  int index = Count();
  // Without a compare function index stays at Count() and the insert appends; otherwise Find has
  // set it, match or no match.
  if (compare_ != nullptr && Find(item, index)) {
    if (duplicates_ == dupIgnore) return index;
    if (duplicates_ == dupError) throw EListError("Attempt to add duplicate value");
  }
  items_.insert(items_.begin() + index, item);
  return index;
}

// Callbacks may change the list: every step reads the item by index afresh.
void* TAdvancedList::FirstThat(const std::function<bool(void*)>& test) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (void* item = items_[i]; test(item)) return item;
  return nullptr;
}

void* TAdvancedList::LastThat(const std::function<bool(void*)>& test) const {
  for (size_t i = items_.size(); i-- > 0;) {
    // A callback may have shrunk the list: if it cuts 10 items to 4 at i = 9, then 8 down to 4 are
    // skipped and the walk resumes at 3.
    if (i >= items_.size()) continue;
    if (void* item = items_[i]; test(item)) return item;
  }
  return nullptr;
}

void TAdvancedList::ForEach(const std::function<void(void*)>& action) const {
  for (size_t i = 0; i < items_.size(); ++i) action(items_[i]);
}

void TAdvancedList::ForEachEach(const std::function<void(void*, void*)>& action, void* context) const {
  for (size_t i = 0; i < items_.size(); ++i) action(items_[i], context);
}

void TAdvancedList::FreeAllItems() {
  // The list is empty before the first destructor runs, and an item held twice is freed once.
  std::vector<void*> items;
  items.swap(items_);
  std::unordered_set<void*> freed;
  for (void* item : items)
    if (item != nullptr && freed.insert(item).second) delete static_cast<TObject*>(item);
}

void TAdvancedList::ImportContentsFromAnotherList(const TAdvancedList& other) {
  const std::vector<void*> items = other.items_;  // the other list may be this one
  for (void* item : items)
    if (item != nullptr) Add(item);
}

int CompareIntegers(void* item1, void* item2) {
  const auto a = reinterpret_cast<intptr_t>(item1);
  const auto b = reinterpret_cast<intptr_t>(item2);
  // Comparing instead of subtracting avoids overflow for values far apart.
  return a == b ? 0 : (a > b ? 1 : -1);
}
