/*
 * Keeps the two sides of ownership in step: the collection's list of pointers and each item's
 * pointer back. An item joins through InsertItem and leaves through RemoveItem, and since an
 * item's destructor calls RemoveItem, deleting an item also takes it off the list. Announcements
 * reach Update only while the update counter is zero, so a bulk change between BeginUpdate and
 * EndUpdate announces once, at the end.
 */
#include "platform/gui/Collections.h"

#include <algorithm>

namespace gui {

TCollectionItem::~TCollectionItem() {
  if (FCollection) FCollection->RemoveItem(this);
}

void TCollectionItem::SetCollection(TCollection* collection) {
  if (collection == FCollection) return;
  if (FCollection) FCollection->RemoveItem(this);
  // InsertItem gives the item a new id, so an id does not survive a move between collections.
  if (collection) collection->InsertItem(this, collection->Count());
}

int TCollectionItem::Index() const {
  if (!FCollection) return -1;
  const auto& items = FCollection->FItems;
  const auto it = std::find(items.begin(), items.end(), this);
  return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

void TCollectionItem::SetIndex(int index) {
  const int current = Index();
  if (current < 0) return;
  auto& items = FCollection->FItems;
  index = std::clamp(index, 0, static_cast<int>(items.size()) - 1);
  if (index == current) return;
  // The erase comes first, so the index is the final position: moving A to 2 in A, B, C gives B,
  // C, A.
  items.erase(items.begin() + current);
  items.insert(items.begin() + index, this);
  Changed(true);
}

void TCollectionItem::Changed(bool allItems) {
  if (FCollection && FCollection->FUpdateCount == 0) FCollection->Update(allItems ? nullptr : this);
}

TCollection::~TCollection() {
  FUpdateCount = 1;  // no announcements while the collection goes
  while (!FItems.empty()) delete FItems.back();
}

TCollectionItem* TCollection::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FItems[static_cast<std::size_t>(index)];
}

TCollectionItem* TCollection::Add() { return Insert(Count()); }

TCollectionItem* TCollection::Insert(int index) {
  TCollectionItem* item = FItemClass();
  // Clamped, where Items would raise: with 3 items, index 10 inserts at 3.
  InsertItem(item, std::clamp(index, 0, Count()));
  return item;
}

void TCollection::Delete(int index) { delete Items(index); }

void TCollection::Clear() {
  if (FItems.empty()) return;
  BeginUpdate();
  try {
    while (!FItems.empty()) delete FItems.back();
  } catch (...) {
    // The counter must come down on failure too, or the collection would stay silent.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

TCollectionItem* TCollection::FindItemID(int id) const {
  for (TCollectionItem* item : FItems)
    if (item->FID == id) return item;
  return nullptr;
}

void TCollection::Assign(const TPersistent* source) {
  const auto* other = dynamic_cast<const TCollection*>(source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  BeginUpdate();
  try {
    Clear();
    for (TCollectionItem* item : other->FItems) Add()->Assign(item);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TCollection::EndUpdate() {
  if (FUpdateCount > 0 && --FUpdateCount == 0) Changed();
}

void TCollection::Update(TCollectionItem*) {}
void TCollection::Notify(TCollectionItem*, TCollectionNotification) {}

void TCollection::Changed() {
  if (FUpdateCount == 0) Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem* item, int index) {
  FItems.insert(FItems.begin() + index, item);
  item->FCollection = this;
  item->FID = FNextID++;
  // Notified last, so that an override sees the item linked and numbered.
  Notify(item, TCollectionNotification::cnAdded);
  Changed();
}

void TCollection::RemoveItem(TCollectionItem* item) {
  // Notified while the item is still listed. Under the item's destructor its derived part is
  // already gone.
  Notify(item, TCollectionNotification::cnExtracting);
  const auto it = std::find(FItems.begin(), FItems.end(), item);
  if (it != FItems.end()) FItems.erase(it);
  item->FCollection = nullptr;
  Changed();
}

}  // namespace gui
