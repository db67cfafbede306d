// The runtime's basic classes: the root object that lists may own, the duplicates rule of sorted
// lists and the string list with an object per string.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Root of the runtime's class trees: anything a list holds as an object and may free.
class TObject {
 public:
  TObject() = default;
  virtual ~TObject() = default;
};

// What adding an item equal to a present one does in a sorted list.
enum TDuplicates : int {
  dupIgnore = 0,  // not added; the present item's index is answered
  dupAccept = 1,  // added before the equal items
  dupError = 2,   // EListError
};

// The binary search of the sorted lists. compareAt(i) compares item i with the searched one.
// Found: true and the index of the equal item met (with dupAccept: the first equal one, so that an
// equal item added there goes in front). Not found: false and the place where it would go.
template <class CompareAt>
bool SortedListFind(int count, TDuplicates duplicates, CompareAt compareAt, int& index) {
  bool found = false;
  int low = 0;
  int high = count - 1;
  while (low <= high) {
    const int middle = (low + high) / 2;
    const int c = compareAt(middle);
    if (c < 0) {
      low = middle + 1;
    } else {
      high = middle - 1;
      if (c == 0) {
        found = true;
        if (duplicates != dupAccept) low = middle;
      }
    }
  }
  index = low;
  return found;
}

// A list of strings, each with an associated object the list does not own. When sorted, it keeps
// its strings in CompareStrings order and finds them by binary search; otherwise it keeps the
// order of adding. Not case-sensitive, unsorted and dupIgnore after construction.
class TStringList {
 public:
  TStringList() = default;
  TStringList(const TStringList&) = delete;
  TStringList& operator=(const TStringList&) = delete;
  virtual ~TStringList() = default;

  int Count() const { return static_cast<int>(items_.size()); }
  // Index outside 0..Count()-1: EListError.
  const std::string& Strings(int index) const;
  TObject* Objects(int index) const;

  // Sorted: inserted at its place, applying Duplicates (dupIgnore answers the present index).
  // Unsorted: appended. Answers the index of the string.
  int Add(std::string_view s) { return AddObject(s, nullptr); }
  int AddObject(std::string_view s, TObject* object);
  // Sorted lists being filled in order: appends s with its object when the list is empty or s comes
  // after the last string under CompareStrings (one comparison, no search) and answers true;
  // otherwise adds nothing and answers false. Unsorted lists: false.
  bool AppendAfterLast(std::string_view s, TObject* object);
  void Delete(int index);
  void Clear() { items_.clear(); }

  // Index of the first string equal under CompareStrings, -1 when none.
  int IndexOf(std::string_view s) const;
  // Binary search (for sorted lists): true when an equal string exists. The index is that of the
  // equal string met (with dupAccept: the first equal one) or the place where s would be inserted.
  bool Find(std::string_view s, int& index) const;

  bool Sorted() const { return sorted_; }
  void SetSorted(bool value);
  bool CaseSensitive() const { return caseSensitive_; }
  // A sorted list is sorted again under the new rule.
  void SetCaseSensitive(bool value);
  TDuplicates Duplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates value) { duplicates_ = value; }
  // Stable sort by CompareStrings.
  void Sort();

 protected:
  // Case-sensitive: ordinal comparison; otherwise Unicode comparison ignoring case.
  virtual int CompareStrings(std::string_view a, std::string_view b) const;

 private:
  void CheckIndex(int index) const;

  std::vector<std::pair<std::string, TObject*>> items_;
  bool sorted_ = false;
  bool caseSensitive_ = false;
  TDuplicates duplicates_ = dupIgnore;
};

// The list error raised for an index outside a list: "List index out of bounds (5)".
[[noreturn]] void RaiseListIndexError(int index);
