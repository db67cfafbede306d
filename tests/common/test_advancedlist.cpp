/*
 * Checks a list of untyped pointers that either keeps its items sorted by a compare function or
 * appends them as they come. Integers cast to pointers serve as items where only order, search and
 * duplicates matter, and real objects come in where identity or destruction has to be seen. The
 * tests share no state: each builds its own lists, adds items and then reads them back by index or
 * by iteration.
 */
#include "common/RT_AdvancedList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/RT_Exceptions.h"

namespace {

void* Int(intptr_t v) { return reinterpret_cast<void*>(v); }

std::vector<intptr_t> Contents(const TAdvancedList& list) {
  std::vector<intptr_t> values;
  list.ForEach([&](void* item) { values.push_back(reinterpret_cast<intptr_t>(item)); });
  return values;
}

// Items that compare by their key only, so that equal items can be told apart.
struct Keyed : TObject {
  Keyed(int key, int* destroyed = nullptr) : key(key), destroyed(destroyed) {}
  ~Keyed() override {
    // The counter belongs to the caller and must outlive the object; without one nothing is
    // counted.
    if (destroyed) ++*destroyed;
  }
  int key;
  int* destroyed;
};

// The untyped pointer is cast straight to Keyed, so items must be added as Keyed pointers, and
// keys must lie close enough for their difference to fit an int.
int CompareKeys(void* a, void* b) { return static_cast<Keyed*>(a)->key - static_cast<Keyed*>(b)->key; }

TEST(AdvancedList, SortedAddKeepsOrder) {
  TAdvancedList list = TAdvancedList::CreateSorted(CompareIntegers, 4, 16, dupIgnore);
  for (intptr_t v : {3, 1, 2}) list.Add(Int(v));
  EXPECT_EQ(Contents(list), (std::vector<intptr_t>{1, 2, 3}));
  // A null item is refused with -1 and the count stays at 3.
  EXPECT_EQ(list.Add(nullptr), -1);
  EXPECT_EQ(list.Count(), 3);
}

TEST(AdvancedList, DuplicateRules) {
  TAdvancedList ignore = TAdvancedList::CreateSorted(CompareIntegers, 0, 0, dupIgnore);
  for (intptr_t v : {10, 20, 30}) ignore.Add(Int(v));
  // An ignored duplicate answers the index of the item already held: 20 sits at index 1.
  EXPECT_EQ(ignore.Add(Int(20)), 1);
  EXPECT_EQ(ignore.Count(), 3);

  TAdvancedList error = TAdvancedList::CreateSorted(CompareIntegers, 0, 0, dupError);
  error.Add(Int(5));
  try {
    error.Add(Int(5));
    FAIL() << "no error raised";
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), "Attempt to add duplicate value");
  }
  EXPECT_EQ(error.Count(), 1);

  Keyed before(1), first(2), second(2), third(2), after(3);
  TAdvancedList accept = TAdvancedList::CreateSorted(CompareKeys, 0, 0, dupAccept);
  // After these three the order is before, first, after. The next item with key 2 goes in at index
  // 1, and so does the one after it, so equal items end up in reverse order of adding.
  for (Keyed* k : {&after, &before, &first}) accept.Add(k);
  EXPECT_EQ(accept.Add(&second), 1) << "inserted before the equal item";
  EXPECT_EQ(accept.Add(&third), 1);
  const std::vector<void*> expected = {&before, &third, &second, &first, &after};
  for (int i = 0; i < accept.Count(); ++i) EXPECT_EQ(accept.Items(i), expected[static_cast<size_t>(i)]) << i;
}

TEST(AdvancedList, Find) {
  TAdvancedList empty = TAdvancedList::CreateSorted(CompareIntegers, 0, 0, dupIgnore);
  int index = 99;
  EXPECT_FALSE(empty.Find(Int(1), index));
  EXPECT_EQ(index, 0);

  TAdvancedList list = TAdvancedList::CreateSorted(CompareIntegers, 0, 0, dupIgnore);
  for (intptr_t v : {10, 20, 30}) list.Add(Int(v));
  // A value that is missing answers the index where it would be inserted: 25 belongs before 30 at
  // index 2, and 35 belongs at 3, which equals the count.
  const struct {
    intptr_t value;
    bool found;
    int index;
  } cases[] = {{5, false, 0}, {10, true, 0}, {25, false, 2}, {30, true, 2}, {35, false, 3}};
  for (const auto& c : cases) {
    // No case expects -7, so a search that failed to write the index would show.
    index = -7;
    EXPECT_EQ(list.Find(Int(c.value), index), c.found) << c.value;
    EXPECT_EQ(index, c.index) << c.value;
  }

  TAdvancedList unsorted;
  unsorted.Add(Int(1));
  index = 42;
  EXPECT_FALSE(unsorted.Find(Int(1), index));
  EXPECT_EQ(index, 42) << "no compare function: index untouched";
}

TEST(AdvancedList, UnsortedAppendsAndAcceptsDuplicates) {
  TAdvancedList list(8, 4);
  for (intptr_t v : {3, 1, 3}) list.Add(Int(v));
  EXPECT_EQ(Contents(list), (std::vector<intptr_t>{3, 1, 3}));
  EXPECT_THROW(list.Items(3), EListError);
}

TEST(AdvancedList, SearchAndIteration) {
  TAdvancedList empty;
  bool called = false;
  EXPECT_EQ(empty.FirstThat([&](void*) { return called = true; }), nullptr);
  EXPECT_EQ(empty.LastThat([&](void*) { return called = true; }), nullptr);
  EXPECT_FALSE(called);

  TAdvancedList list;
  for (intptr_t v : {1, 4, 6, 7}) list.Add(Int(v));
  const auto even = [](void* item) { return reinterpret_cast<intptr_t>(item) % 2 == 0; };
  EXPECT_EQ(list.FirstThat(even), Int(4));
  EXPECT_EQ(list.LastThat(even), Int(6));
  EXPECT_EQ(list.FirstThat([](void* item) { return item == Int(9); }), nullptr);

  intptr_t sum = 0;
  int marker = 0;
  list.ForEachEach(
      [&](void* item, void* context) {
        EXPECT_EQ(context, &marker);
        sum += reinterpret_cast<intptr_t>(item);
      },
      &marker);
  EXPECT_EQ(sum, 18);
}

TEST(AdvancedList, ImportFreeAndDelete) {
  TAdvancedList source;
  source.Add(Int(3));
  source.Add(Int(1));
  TAdvancedList target = TAdvancedList::CreateSorted(CompareIntegers, 0, 0, dupIgnore);
  target.Add(Int(2));
  target.Add(Int(3));
  // The 3 is a duplicate and ignored, while the 1 is sorted in front of 2 and 3.
  target.ImportContentsFromAnotherList(source);
  EXPECT_EQ(Contents(target), (std::vector<intptr_t>{1, 2, 3}));
  target.ImportContentsFromAnotherList(target);
  EXPECT_EQ(target.Count(), 3);
  target.DeleteAll();
  EXPECT_EQ(target.Count(), 0);

  int destroyed = 0;
  TAdvancedList owned;
  auto* shared = new Keyed(1, &destroyed);
  // The cast decides which address is stored: code that later destroys the item as a TObject must
  // get back a TObject pointer.
  owned.Add(static_cast<TObject*>(shared));
  owned.Add(static_cast<TObject*>(new Keyed(2, &destroyed)));
  owned.Add(static_cast<TObject*>(shared));  // held twice, freed once
  owned.FreeAllItems();
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(owned.Count(), 0);
}

TEST(AdvancedList, CompareIntegers) {
  EXPECT_EQ(CompareIntegers(Int(5), Int(5)), 0);
  EXPECT_EQ(CompareIntegers(Int(6), Int(5)), 1);
  // Compared as unsigned addresses, -6 would be the larger value, so -1 shows that the comparison
  // is signed.
  EXPECT_EQ(CompareIntegers(Int(-6), Int(5)), -1);
}

}  // namespace
