// The class library's string lists: `TStrings`, the abstract list of strings with an object per
// string whose every change goes through a virtual change point, and `TStringList`, the list that
// keeps its strings itself (sorting, duplicates, change events). Controls derive views on their
// items from these (a page control's captions are its pages; a list box keeps a record per item).
//
// Positions are 0-based; an index outside the list raises EListError "List index out of bounds (i)".
// Text() joins the strings one per line, each followed by "\n"; SetText() splits at "\r\n", "\r" or
// "\n", a last line without a break included.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/RT_Classes.h"
#include "platform/gui/Classes.h"

namespace gui {

class TStrings : public TPersistent {
 public:
  TStrings() = default;
  TStrings(const TStrings&) = delete;
  TStrings& operator=(const TStrings&) = delete;
  std::string ClassName() const override { return "TStrings"; }

  int Count() const { return GetCount(); }
  std::string Strings(int index) const { return Get(index); }
  void SetStrings(int index, std::string_view s) { Put(index, s); }
  ::TObject* Objects(int index) const { return GetObject(index); }
  void SetObjects(int index, ::TObject* object) { PutObject(index, object); }

  // Appends (a sorted list puts it at its place); answers the index it got.
  virtual int Add(std::string_view s);
  virtual int AddObject(std::string_view s, ::TObject* object);
  void Append(std::string_view s) { Add(s); }
  // Adds every string of `strings` with its object, inside one update.
  virtual void AddStrings(const TStrings& strings);
  virtual void Insert(int index, std::string_view s) = 0;
  virtual void InsertObject(int index, std::string_view s, ::TObject* object);
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;
  virtual void Exchange(int index1, int index2);
  // Takes the string at `curIndex` out and puts it in at `newIndex`, object included.
  virtual void Move(int curIndex, int newIndex);
  // First string equal under CompareStrings, -1 when none.
  virtual int IndexOf(std::string_view s) const;
  int IndexOfObject(const ::TObject* object) const;

  // A TStrings source replaces the content (strings and objects) inside one update.
  void Assign(const TPersistent* source) override;
  bool Equals(const TStrings& other) const;

  // Nested: the list tells SetUpdateState(true) on the first BeginUpdate and SetUpdateState(false)
  // on the matching last EndUpdate.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  std::string Text() const { return GetTextStr(); }
  void SetText(std::string_view text) { SetTextStr(text); }

 protected:
  virtual std::string Get(int index) const = 0;
  virtual int GetCount() const = 0;
  // Lists without objects answer nil and ignore PutObject.
  virtual ::TObject* GetObject(int index) const;
  // Replaces the string and keeps the object.
  virtual void Put(int index, std::string_view s);
  virtual void PutObject(int index, ::TObject* object);
  virtual void SetUpdateState(bool updating);
  // Ignoring case (Unicode); lists that know case sensitivity override it.
  virtual int CompareStrings(std::string_view a, std::string_view b) const;
  virtual std::string GetTextStr() const;
  virtual void SetTextStr(std::string_view text);
  // EListError "List index out of bounds (i)" unless 0 <= index < Count().
  void CheckIndex(int index) const;
  // Runs `change` inside one update, ending the update also when it raises.
  template <class F>
  void InUpdate(F&& change) {
    BeginUpdate();
    try {
      change();
    } catch (...) {
      EndUpdate();
      throw;
    }
    EndUpdate();
  }

 private:
  int FUpdateCount = 0;
};

// A list that stores its strings and objects (objects not owned). Unsorted, not case-sensitive and
// dupIgnore after construction. OnChanging and OnChange run around every change outside an update;
// an update runs OnChanging at its start and OnChange at its end.
class TStringList : public TStrings {
 public:
  TStringList() = default;
  std::string ClassName() const override { return "TStringList"; }

  // Sorted: inserted at its place under the Duplicates rule (dupIgnore answers the present index,
  // dupError raises EListError "String list does not allow duplicates").
  int Add(std::string_view s) override { return AddObject(s, nullptr); }
  int AddObject(std::string_view s, ::TObject* object) override;
  // A sorted list refuses: EListError "Operation not allowed on sorted list".
  void Insert(int index, std::string_view s) override { InsertObject(index, s, nullptr); }
  void InsertObject(int index, std::string_view s, ::TObject* object) override;
  void Delete(int index) override;
  void Clear() override;
  void Exchange(int index1, int index2) override;
  int IndexOf(std::string_view s) const override;
  // Binary search of a sorted list: true when an equal string exists; `index` is that string's
  // (with dupAccept the first equal one) or the place where `s` would go.
  virtual bool Find(std::string_view s, int& index) const;
  // Stable sort under CompareStrings.
  virtual void Sort();

  bool Sorted() const { return FSorted; }
  void SetSorted(bool value);
  bool CaseSensitive() const { return FCaseSensitive; }
  // A sorted list is sorted again under the new rule.
  void SetCaseSensitive(bool value);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates value) { FDuplicates = value; }

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

 protected:
  std::string Get(int index) const override;
  int GetCount() const override { return static_cast<int>(FItems.size()); }
  ::TObject* GetObject(int index) const override;
  void Put(int index, std::string_view s) override;
  void PutObject(int index, ::TObject* object) override;
  void SetUpdateState(bool updating) override;
  int CompareStrings(std::string_view a, std::string_view b) const override;
  // The one place where a string enters the list (Add and Insert both end here).
  virtual void InsertItem(int index, std::string_view s, ::TObject* object);
  virtual void Changed();
  virtual void Changing();

 private:
  std::vector<std::pair<std::string, ::TObject*>> FItems;
  bool FSorted = false;
  bool FCaseSensitive = false;
  TDuplicates FDuplicates = dupIgnore;
};

}  // namespace gui
