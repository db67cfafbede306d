// Collections: an ordered list of items of one kind that the collection owns, each item knowing
// its collection, index and a stable id. Changes of the list or of an item are announced through
// the collection's Update step (outside BeginUpdate/EndUpdate), which descendants override.
#pragma once

#include <functional>
#include <vector>

#include "platform/gui/Classes.h"

namespace gui {

class TCollection;

class TCollectionItem : public TPersistent {
 public:
  TCollectionItem() = default;
  // Leaves the collection (which then announces the change).
  ~TCollectionItem() override;
  TCollectionItem(const TCollectionItem&) = delete;
  TCollectionItem& operator=(const TCollectionItem&) = delete;
  std::string ClassName() const override { return "TCollectionItem"; }

  TCollection* Collection() const { return FCollection; }
  // Moves the item to the end of another collection (nil: out of any; the caller then owns it).
  void SetCollection(TCollection* collection);
  // The position in the collection; -1 without one.
  int Index() const;
  // Moves the item within its collection (clamped to the list).
  void SetIndex(int index);
  // Unique within the collection, never reused while it lives.
  int ID() const { return FID; }

 protected:
  // Asks the collection to announce a change of this item (or of all items).
  void Changed(bool allItems);

 private:
  friend class TCollection;
  TCollection* FCollection = nullptr;
  int FID = 0;
};

enum class TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

class TCollection : public TPersistent {
 public:
  // `itemClass` makes a new, unbound item of the collection's kind.
  explicit TCollection(std::function<TCollectionItem*()> itemClass) : FItemClass(std::move(itemClass)) {}
  // Frees the items, last first.
  ~TCollection() override;
  TCollection(const TCollection&) = delete;
  TCollection& operator=(const TCollection&) = delete;
  std::string ClassName() const override { return "TCollection"; }

  int Count() const { return static_cast<int>(FItems.size()); }
  // EListError "List index out of bounds (i)" outside 0 .. Count - 1.
  TCollectionItem* Items(int index) const;
  // Makes an item at the end (or at the index) and announces it.
  TCollectionItem* Add();
  TCollectionItem* Insert(int index);
  // Frees the item at the index.
  void Delete(int index);
  // Frees every item, last first, under one update.
  void Clear();
  TCollectionItem* FindItemID(int id) const;
  // Clears and adds a copy (Assign) of each item of another collection under one update.
  void Assign(const TPersistent* source) override;
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

 protected:
  // A change of `item`, or of the whole list with nil; nothing here.
  virtual void Update(TCollectionItem* item);
  // Told about an item that joined or is about to leave.
  virtual void Notify(TCollectionItem* item, TCollectionNotification action);
  void Changed();

 private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* item, int index);
  void RemoveItem(TCollectionItem* item);
  std::function<TCollectionItem*()> FItemClass;
  std::vector<TCollectionItem*> FItems;
  int FNextID = 0;
  int FUpdateCount = 0;
};

}  // namespace gui
