/*
 * Keeps the entries in a vector behind a recursive mutex: an operation locks, checks its index
 * where it takes one, then reads or changes the vector. References leaving the list move into a
 * local declared before the guard, so a Release that destroys an object runs after the operation's
 * own unlock. Last builds on Get and Remove on IndexOf, locking again on the same thread, which
 * the recursive mutex permits.
 */
#include "common/InterfaceList.h"

#include <string>
#include <utility>

#include "base/RT_Exceptions.h"

namespace {
[[noreturn]] void RaiseIndexError(int32_t index) {
  throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}
}  // namespace

TInterfaceList::~TInterfaceList() = default;

void TInterfaceList::CheckIndex(int32_t index) const {
  if (index < 0 || index >= static_cast<int32_t>(FItems.size())) RaiseIndexError(index);
}

ComPtr<IInterface> TInterfaceList::Get(int32_t index) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  CheckIndex(index);
  return FItems[index];
}

int32_t TInterfaceList::GetCapacity() {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  return static_cast<int32_t>(FItems.capacity());
}

int32_t TInterfaceList::GetCount() {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  return static_cast<int32_t>(FItems.size());
}

void TInterfaceList::Put(int32_t index, IInterface* item) {
  ComPtr<IInterface> old;  // released after the lock is dropped
  std::lock_guard<std::recursive_mutex> guard(FLock);
  CheckIndex(index);
  old = std::exchange(FItems[index], ComPtr<IInterface>(item));
}

void TInterfaceList::SetCapacity(int32_t capacity) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  // A capacity below the count is refused and reported as the bad index; one between the count and
  // the present capacity changes nothing, because reserve never shrinks.
  if (capacity < static_cast<int32_t>(FItems.size())) RaiseIndexError(capacity);
  FItems.reserve(static_cast<size_t>(capacity));
}

void TInterfaceList::SetCount(int32_t count) {
  std::vector<ComPtr<IInterface>> dropped;
  std::lock_guard<std::recursive_mutex> guard(FLock);
  if (count < 0) RaiseIndexError(count);
  if (count < static_cast<int32_t>(FItems.size())) {
    // Shrinking 5 entries to 3 moves entries 3 and 4 into dropped, so resize destroys only emptied
    // slots under the lock.
    dropped.assign(std::make_move_iterator(FItems.begin() + count), std::make_move_iterator(FItems.end()));
  }
  FItems.resize(static_cast<size_t>(count));
}

void TInterfaceList::Clear() {
  std::vector<ComPtr<IInterface>> dropped;
  {
    std::lock_guard<std::recursive_mutex> guard(FLock);
    // Takes all references in one step, so the list is already empty when the first Release runs.
    dropped.swap(FItems);
  }
}

void TInterfaceList::Delete(int32_t index) {
  ComPtr<IInterface> old;
  std::lock_guard<std::recursive_mutex> guard(FLock);
  CheckIndex(index);
  old = std::move(FItems[index]);
  FItems.erase(FItems.begin() + index);
}

void TInterfaceList::Exchange(int32_t index1, int32_t index2) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(FItems[index1], FItems[index2]);
}

ComPtr<IInterface> TInterfaceList::First() { return Get(0); }

int32_t TInterfaceList::IndexOf(IInterface* item) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].Get() == item) return static_cast<int32_t>(i);
  return -1;
}

int32_t TInterfaceList::Add(IInterface* item) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  FItems.emplace_back(item);
  return static_cast<int32_t>(FItems.size()) - 1;
}

void TInterfaceList::Insert(int32_t index, IInterface* item) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  // Unlike CheckIndex this admits the count itself: with 3 entries, 3 appends and 4 raises.
  if (index < 0 || index > static_cast<int32_t>(FItems.size())) RaiseIndexError(index);
  FItems.emplace(FItems.begin() + index, item);
}

ComPtr<IInterface> TInterfaceList::Last() {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  // Holding the lock over both steps keeps the computed index valid; an empty list gives -1, which
  // Get rejects.
  return Get(static_cast<int32_t>(FItems.size()) - 1);
}

int32_t TInterfaceList::Remove(IInterface* item) {
  ComPtr<IInterface> old;
  std::lock_guard<std::recursive_mutex> guard(FLock);
  int32_t index = IndexOf(item);
  if (index >= 0) {
    old = std::move(FItems[index]);
    FItems.erase(FItems.begin() + index);
  }
  return index;
}

// Each Lock needs its own Unlock on the same thread, since the mutex counts nested locks.
void TInterfaceList::Lock() { FLock.lock(); }

void TInterfaceList::Unlock() { FLock.unlock(); }
