// Memory for the objects of the XML document model. While a parse runs on a thread, the elements,
// attribute lists and attributes it creates are placed one after another in blocks of a store of
// that parse instead of being allocated one by one; every object elsewhere comes from the heap.
//
// Lifetime: each object placed in a store keeps the store alive, so an element a caller still holds
// keeps its memory valid after its document is gone (the whole store lives on until the last of its
// objects is freed, then its blocks are freed at once). Objects are still counted and destroyed one
// by one; only their memory is the store's.
//
// Blocks are mapped apart from the heap; up to 64 MB of freed blocks are kept for later parses (and
// stay with the process), the rest are unmapped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace portal {

class TXMLBlockStore {
 public:
  // The objects created on this thread while the outermost scope lives go into one store.
  class TScope {
   public:
    TScope();
    ~TScope();
    TScope(const TScope&) = delete;
    TScope& operator=(const TScope&) = delete;

   private:
    bool fOutermost;
  };

  // Memory for an object of `size` bytes: from the thread's store while a scope lives, else from
  // the heap, at least `leastFromHeap` bytes there. Raises std::bad_alloc when there is none.
  static void* Allocate(std::size_t size, std::size_t leastFromHeap = 0);
  // Gives back memory from Allocate (a store's when it was the store's last object).
  static void Free(void* memory) noexcept;
  // Memory that lives as long as `owner` (memory from Allocate) and is never given back alone:
  // from the owner's store, without a count of its own, when that is the thread's store while a
  // scope lives; nil otherwise (then Allocate and Free it as usual).
  static void* AllocateWithin(const void* owner, std::size_t size) noexcept;
  // The same, shared by everything of that store that asks under the same key: the memory handed
  // out for the key before (`made` false), else new memory (`made` true: the caller fills it, and
  // it must be the same for the same key, as later askers take it as it is). Only a few keys of a
  // store are remembered (the latest of those alike by hash), so the same key may be made again.
  static void* AllocateSharedWithin(const void* owner, std::string_view key, std::size_t size, bool& made) noexcept;
  // A copy of a text that is not empty in the same way: shared by all that ask for the same text.
  static const char* SharedTextWithin(const void* owner, std::string_view text) noexcept;

  // Frees many pieces of memory from Allocate: those of one store are given back to it together,
  // at a change of store and at the batch's end, rather than one by one.
  class TFreeBatch {
   public:
    TFreeBatch() = default;
    ~TFreeBatch() {
      if (fCount) GiveBack();
    }
    TFreeBatch(const TFreeBatch&) = delete;
    TFreeBatch& operator=(const TFreeBatch&) = delete;

    void Free(void* memory) noexcept {
      if (memory && fCount && StoreOf(memory) == fStore) ++fCount;
      else FreeOther(memory);
    }

   private:
    void GiveBack() noexcept;
    void FreeOther(void* memory) noexcept;

    void* fStore = nullptr;
    std::int64_t fCount = 0;
  };

 private:
  // Every piece of memory handed out starts after a header of this size, which names its store
  // (nil for the heap); it keeps the objects 8-byte aligned.
  struct alignas(8) TPieceHeader {
    void* Store;
  };
  static void* StoreOf(const void* memory) noexcept { return (static_cast<const TPieceHeader*>(memory) - 1)->Store; }
  // Whether `owner` (memory from Allocate, or nil) lies in the store this thread fills now.
  static bool InFillingStore(const void* owner) noexcept;
};

}  // namespace portal

// Puts a model class's objects through TXMLBlockStore, those from the heap at least `leastFromHeap`
// bytes. Counted objects are still made only through NewInstance.
#define ZP_XML_BLOCK_ALLOCATED(leastFromHeap)                                                   \
 public:                                                                                        \
  static void operator delete(void* memory) { ::portal::TXMLBlockStore::Free(memory); }        \
                                                                                                \
 protected:                                                                                     \
  static void* operator new(std::size_t size) {                                                 \
    return ::portal::TXMLBlockStore::Allocate(size, leastFromHeap);                             \
  }                                                                                             \
  template <class T, class... Args>                                                             \
  friend T* ::NewInstance(Args&&... args);                                                      \
                                                                                                \
 private:
