/*
 * Keeps an element's children as counted references in one array that starts empty and grows
 * through Reserve. The array lies either in the parse memory of the owning element or on the heap,
 * and the top bit of fCapacity tells which, so FreeItems knows whether to free it. Parse memory is
 * asked for just once, for the first array; later growth goes to the heap.
 */
#include "portal/XMLChildList.h"

#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

#include "portal/XMLBlockStore.h"
#include "portal/XMLDocument.h"

namespace portal {

TXMLChildList::~TXMLChildList() { FreeItems(); }

// Leaves the fields pointing at the old array, so the caller must replace them at once or be the
// destructor.
void TXMLChildList::FreeItems() noexcept {
  std::destroy(begin(), end());
  if (!(fCapacity & kParseMemory)) ::operator delete(static_cast<void*>(fItems));
}

void TXMLChildList::Reserve(std::size_t count, const void* owner) {
  if (count <= Capacity()) return;
  if (count >= kParseMemory) throw std::length_error("an XML element cannot hold that many children");
  // Doubling keeps repeated appends cheap: a full heap array of 4 grows to 8 for the fifth child.
  std::size_t capacity = Capacity() * 2;
  if (capacity < count) capacity = count;
  if (capacity < 4 && !owner) capacity = 4;
  if (capacity >= kParseMemory) capacity = kParseMemory - 1;
  void* memory = !fItems && owner ? TXMLBlockStore::AllocateWithin(owner, count * sizeof(TItem)) : nullptr;
  uint32_t kind = 0;
  if (memory) {
    capacity = count;
    kind = kParseMemory;
  } else {
    memory = ::operator new(capacity * sizeof(TItem));
  }
  TItem* items = static_cast<TItem*>(memory);
  // A counted reference moves without a step that could fail.
  std::uninitialized_move(begin(), end(), items);
  FreeItems();  // the moved-from references hold nothing
  fItems = items;
  fCapacity = static_cast<uint32_t>(capacity) | kind;
}

void TXMLChildList::Append(TXMLElement* child) {
  Reserve(size() + 1, nullptr);
  new (fItems + fCount) TItem(child);
  ++fCount;
}

void TXMLChildList::AppendMoved(TItem* first, TItem* last, const void* owner) {
  Reserve(size() + static_cast<std::size_t>(last - first), owner);
  std::uninitialized_move(first, last, end());
  fCount += static_cast<uint32_t>(last - first);
}

void TXMLChildList::Insert(std::size_t index, TItem item) {
  Reserve(size() + 1, nullptr);
  // Moving backward assigns to the last slot, so an empty reference must be constructed there
  // first.
  new (end()) TItem();
  ++fCount;
  std::move_backward(begin() + index, end() - 1, end());
  fItems[index] = std::move(item);
}

TXMLChildList::TItem TXMLChildList::Remove(std::size_t index) {
  TItem removed = std::move(fItems[index]);
  std::move(begin() + index + 1, end(), begin() + index);
  --fCount;
  // With the count lowered, end() is the moved-from last slot.
  std::destroy_at(end());
  return removed;
}

void TXMLChildList::Swap(TXMLChildList& other) noexcept {
  std::swap(fItems, other.fItems);
  std::swap(fCount, other.fCount);
  std::swap(fCapacity, other.fCapacity);
}

}  // namespace portal
