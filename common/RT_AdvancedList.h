// A list of item pointers that stays sorted when given a compare function, with a rule for equal
// items, binary search and iteration by callback.
#pragma once

#include <functional>
#include <vector>

#include "base/RT_Classes.h"

// Negative, 0 or positive as the first item is smaller than, equal to or greater than the second.
using TListSortCompare = int (*)(void* item1, void* item2);

// The list does not own its items, except through FreeAllItems.
class TAdvancedList {
 public:
  // Unsorted, duplicates accepted.
  TAdvancedList() = default;
  // Capacity and growth step are accepted for callers that give them; the list grows as needed.
  TAdvancedList(int capacity, int delta);
  TAdvancedList(const TAdvancedList&) = delete;
  TAdvancedList& operator=(const TAdvancedList&) = delete;
  TAdvancedList(TAdvancedList&&) noexcept = default;
  TAdvancedList& operator=(TAdvancedList&&) noexcept = default;
  ~TAdvancedList() = default;

  // Sorted by compareFunction under the given duplicates rule; delta and capacity are not used.
  static TAdvancedList CreateSorted(TListSortCompare compareFunction, int delta, int capacity, TDuplicates duplicates);

  int Count() const { return static_cast<int>(items_.size()); }
  // Index outside 0..Count()-1: EListError.
  void* Items(int index) const;
  TListSortCompare CompareFunction() const { return compare_; }
  TDuplicates Duplicates() const { return duplicates_; }

  // Binary search. Found: true, index of the equal item met (with dupAccept: the first equal
  // one). Not found: false, the place where item would go. No compare function: false and the
  // index untouched.
  bool Find(void* item, int& index) const;
  // A nil item is not added: -1. Unsorted: appended. Sorted: placed by Find; an equal item
  // present gives its index under dupIgnore, raises "Attempt to add duplicate value" (EListError)
  // under dupError, and is inserted in front of it under dupAccept.
  int Add(void* item);

  // The first (last) item for which test answers true, nullptr when none does.
  void* FirstThat(const std::function<bool(void* item)>& test) const;
  void* LastThat(const std::function<bool(void* item)>& test) const;
  void ForEach(const std::function<void(void* item)>& action) const;
  // As ForEach, passing the caller's context to every call.
  void ForEachEach(const std::function<void(void* item, void* context)>& action, void* context) const;

  // Empties the list; the items are not freed.
  void DeleteAll() { items_.clear(); }
  // Frees every item that is not nil, then empties the list. Items must have been added as
  // TObject pointers.
  void FreeAllItems();
  // Adds every item of the other list that is not nil through Add.
  void ImportContentsFromAnotherList(const TAdvancedList& other);

 private:
  std::vector<void*> items_;
  TListSortCompare compare_ = nullptr;
  TDuplicates duplicates_ = dupAccept;
};

// The compare function for integer items (integers stored as the item pointers): 0 when equal,
// 1 when the first is greater, -1 when it is smaller.
int CompareIntegers(void* item1, void* item2);
