// The string lists: change points a derived view overrides, the stored list's sorting, duplicates
// and change events, updates, moving and exchanging with objects, and the one-item-per-line text.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/RT_Exceptions.h"
#include "platform/gui/StringLists.h"

using namespace gui;

namespace {

// A view over a vector that records which change points ran, as a control's item list would.
class TRecordingStrings : public TStrings {
 public:
  std::vector<std::string> Items;
  // Objects are kept by item index, and an index without an entry has none. Insert and Delete
  // therefore have to renumber the keys along with the items.
  std::map<int, ::TObject*> Data;
  std::vector<std::string> Calls;

  void Insert(int index, std::string_view s) override {
    Calls.push_back("Insert " + std::to_string(index));
    Items.insert(Items.begin() + index, std::string(s));
    // Built as a new map, since renumbering in place could overwrite a neighbour. Inserting at 1
    // turns keys 0, 1, 2 into 0, 2, 3.
    std::map<int, ::TObject*> shifted;
    for (auto [i, o] : Data) shifted[i >= index ? i + 1 : i] = o;
    Data = shifted;
  }
  void Delete(int index) override {
    CheckIndex(index);
    // Logged after the index check, so a rejected delete leaves no trace in Calls.
    Calls.push_back("Delete " + std::to_string(index));
    Items.erase(Items.begin() + index);
    // The deleted item's entry is left out and later ones move down: deleting 0 turns keys 1 and 2
    // into 0 and 1.
    std::map<int, ::TObject*> shifted;
    for (auto [i, o] : Data)
      if (i != index) shifted[i > index ? i - 1 : i] = o;
    Data = shifted;
  }
  void Clear() override {
    Calls.push_back("Clear");
    Items.clear();
    Data.clear();
  }

 protected:
  std::string Get(int index) const override {
    CheckIndex(index);
    return Items[static_cast<std::size_t>(index)];
  }
  int GetCount() const override { return static_cast<int>(Items.size()); }
  ::TObject* GetObject(int index) const override {
    CheckIndex(index);
    auto it = Data.find(index);
    return it == Data.end() ? nullptr : it->second;
  }
  void PutObject(int index, ::TObject* object) override {
    CheckIndex(index);
    Data[index] = object;
  }
  void SetUpdateState(bool updating) override { Calls.push_back(updating ? "Begin" : "End"); }
};

// Reads through the public Count and Strings, so it serves the recording view and the stored list
// alike.
std::vector<std::string> Contents(const TStrings& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.Strings(i));
  return out;
}

}  // namespace

TEST(StringLists, DerivedViewGetsEveryChangeThroughItsChangePoints) {
  TRecordingStrings view;
  ::TObject a, b;
  view.AddObject("one", &a);
  view.AddObject("two", &b);
  view.Add("three");
  view.Calls.clear();

  view.Move(0, 2);  // one update around delete and insert; the object travels with its string
  // Index 2 counts in the list as it is after the delete, when only "two" and "three" remain, so
  // the item lands at the end.
  EXPECT_EQ(view.Calls, (std::vector<std::string>{"Begin", "Delete 0", "Insert 2", "End"}));
  EXPECT_EQ(Contents(view), (std::vector<std::string>{"two", "three", "one"}));
  EXPECT_EQ(view.Objects(2), &a);
  EXPECT_EQ(view.Objects(0), &b);

  view.Calls.clear();
  view.SetStrings(1, "THREE");  // the default Put replaces and keeps the object
  EXPECT_EQ(Contents(view), (std::vector<std::string>{"two", "THREE", "one"}));
  EXPECT_EQ(view.Objects(0), &b);

  // The objects change places with their strings, which brings back the pairing made at the start.
  view.Exchange(0, 2);
  EXPECT_EQ(Contents(view), (std::vector<std::string>{"one", "THREE", "two"}));
  EXPECT_EQ(view.Objects(0), &a);
  EXPECT_EQ(view.Objects(2), &b);
  EXPECT_EQ(view.IndexOf("three"), 1);  // ignoring case
  EXPECT_EQ(view.IndexOfObject(&b), 2);
}

TEST(StringLists, NestedUpdatesTellTheStateOnce) {
  TRecordingStrings view;
  view.BeginUpdate();
  view.BeginUpdate();
  view.Add("x");
  view.EndUpdate();
  view.EndUpdate();
  view.EndUpdate();  // unmatched: ignored
  // Only the outermost pair reaches SetUpdateState; the inner pair just changes the nesting depth.
  EXPECT_EQ(view.Calls, (std::vector<std::string>{"Begin", "Insert 0", "End"}));
}

TEST(StringLists, TextIsOneItemPerLine) {
  gui::TStringList list;
  // A CR LF pair is one break, and a lone CR or LF is one as well. Two LFs in a row give an empty
  // item.
  list.SetText("a\r\nb\rc\n\nd");
  EXPECT_EQ(Contents(list), (std::vector<std::string>{"a", "b", "c", "", "d"}));
  // Reading back writes LF after every item, the last one included, whatever breaks came in.
  EXPECT_EQ(list.Text(), "a\nb\nc\n\nd\n");
  list.SetText("");
  // Empty text means no items, not one empty item.
  EXPECT_EQ(list.Count(), 0);
}

TEST(StringLists, StoredListEventsFireAroundChangesAndOncePerUpdate) {
  gui::TStringList list;
  std::vector<std::string> events;
  // The count in each entry shows the timing: OnChanging still sees the old contents, OnChange the
  // new.
  list.OnChanging = [&](::TObject*) { events.push_back("changing " + std::to_string(list.Count())); };
  list.OnChange = [&](::TObject*) { events.push_back("change " + std::to_string(list.Count())); };
  list.Add("a");
  EXPECT_EQ(events, (std::vector<std::string>{"changing 0", "change 1"}));

  events.clear();
  list.BeginUpdate();
  list.Add("b");
  list.Add("c");
  list.Delete(0);
  list.EndUpdate();
  // The update starts with one item, gains two and loses one, so the single closing event reports
  // two.
  EXPECT_EQ(events, (std::vector<std::string>{"changing 1", "change 2"}));

  events.clear();
  gui::TStringList copy;
  // Being the source of an Assign changes nothing in list, so the events checked below come from
  // its first Clear alone.
  copy.Assign(&list);
  EXPECT_EQ(Contents(copy), (std::vector<std::string>{"b", "c"}));
  list.Clear();
  list.Clear();  // nothing to clear: no events
  EXPECT_EQ(events, (std::vector<std::string>{"changing 2", "change 0"}));
}

TEST(StringLists, SortedListKeepsOrderAndAppliesDuplicates) {
  gui::TStringList list;
  list.Add("pear");
  list.Add("Apple");
  list.Add("fig");
  list.SetSorted(true);
  EXPECT_EQ(Contents(list), (std::vector<std::string>{"Apple", "fig", "pear"}));
  // The comparison ignores case, so "APPLE" counts as the present "Apple", and nothing is added.
  EXPECT_EQ(list.Add("APPLE"), 0);  // dupIgnore answers the present index
  EXPECT_EQ(list.Count(), 3);
  list.SetDuplicates(dupAccept);
  EXPECT_EQ(list.Add("banana"), 1);
  list.SetDuplicates(dupError);
  EXPECT_THROW(list.Add("FIG"), EListError);
  // "kiwi" is no duplicate. It is refused because a sorted list chooses the positions itself, and
  // SetStrings is refused likewise.
  EXPECT_THROW(list.Insert(0, "kiwi"), EListError);
  EXPECT_THROW(list.SetStrings(0, "kiwi"), EListError);
  // With "banana" added, "pear" has moved to index 3.
  EXPECT_EQ(list.IndexOf("PEAR"), 3);
  list.SetCaseSensitive(true);
  EXPECT_EQ(list.IndexOf("PEAR"), -1);
}

TEST(StringLists, IndexOutsideTheListRaisesTheListError) {
  gui::TStringList list;
  list.Add("a");
  // These are the nearest invalid indexes on either side of a list with one item.
  for (int index : {-1, 1}) {
    EXPECT_THROW(list.Strings(index), EListError) << index;
    EXPECT_THROW(list.Delete(index), EListError) << index;
    EXPECT_THROW(list.Move(0, index), EListError) << index;
  }
  // Insert accepts an index equal to the count, here 1, but nothing beyond it.
  EXPECT_THROW(list.Insert(2, "x"), EListError);
  list.Insert(1, "b");  // at the end is allowed
  EXPECT_EQ(list.Text(), "a\nb\n");
  list.AddStrings(list);  // adding a list to itself doubles it once
  EXPECT_EQ(list.Count(), 4);
}
