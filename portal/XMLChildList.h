// The child list of an element of the XML document model (XMLDocument.h): counted references to the
// children in order, in one array. It takes 16 bytes of the element; the array of an element a
// parse makes comes from the parse's memory (XMLBlockStore.h), which lives as long as the element,
// and moves to the heap when the list grows past it. Used by the model alone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/ComBase.h"

namespace portal {

class TXMLElement;

class TXMLChildList {
 public:
  using TItem = ComPtr<TXMLElement>;

  TXMLChildList() = default;
  TXMLChildList(const TXMLChildList&) = delete;
  TXMLChildList& operator=(const TXMLChildList&) = delete;
  // Releases the children still held.
  ~TXMLChildList();

  std::size_t size() const { return fCount; }
  bool empty() const { return fCount == 0; }
  TItem* begin() { return fItems; }
  TItem* end() { return fItems + fCount; }
  const TItem* begin() const { return fItems; }
  const TItem* end() const { return fItems + fCount; }
  TItem& operator[](std::size_t index) { return fItems[index]; }
  const TItem& operator[](std::size_t index) const { return fItems[index]; }

  // Appends a reference to `child`.
  void Append(TXMLElement* child);
  // Appends the references of [first, last), moved out of there. The array is made from the parse
  // memory of `owner` (an element of TXMLBlockStore) when the list has none yet and there is such
  // memory; nil for the heap.
  void AppendMoved(TItem* first, TItem* last, const void* owner);
  // Puts `item` before the child at `index` (at the end for the size).
  void Insert(std::size_t index, TItem item);
  // Takes the child at `index` out of the list.
  TItem Remove(std::size_t index);
  void Swap(TXMLChildList& other) noexcept;

 private:
  // The top bit of fCapacity: the array is parse memory, which is never freed here.
  static constexpr uint32_t kParseMemory = uint32_t{1} << 31;

  std::size_t Capacity() const { return fCapacity & ~kParseMemory; }
  // Room for `count` children at least.
  void Reserve(std::size_t count, const void* owner);
  // Destroys the references and gives back a heap array.
  void FreeItems() noexcept;

  TItem* fItems = nullptr;
  uint32_t fCount = 0;
  uint32_t fCapacity = 0;
};

}  // namespace portal
