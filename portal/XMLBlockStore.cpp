#include "portal/XMLBlockStore.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/PageMemory.h"

namespace portal {

namespace {

constexpr std::size_t kAlignment = 8;
constexpr std::size_t kBlockSize = 256 * 1024;
// Larger objects go to the heap on their own.
constexpr std::size_t kLargestPiece = kBlockSize / 8;

// Blocks are mapped on their own, apart from the heap, so that a parse neither grows nor trims the
// heap the rest of the program uses; freed blocks are kept for the next parse, up to a bound.
constexpr std::size_t kKeptBlocks = 256;  // 64 MB

struct TFreeBlock {
  TFreeBlock* Next;
};

struct TKeptBlocks {
  std::mutex Mutex;
  TFreeBlock* First = nullptr;
  std::size_t Count = 0;
};

// Never destroyed: stores may go during the program's exit.
TKeptBlocks& KeptBlocks() {
  static TKeptBlocks* kept = new TKeptBlocks;
  return *kept;
}

void* NewBlock() {
  TKeptBlocks& kept = KeptBlocks();
  {
    std::lock_guard<std::mutex> lock(kept.Mutex);
    if (TFreeBlock* block = kept.First) {
      kept.First = block->Next;
      --kept.Count;
      return block;
    }
  }
  return platform_memory::AllocatePages(kBlockSize);
}

void FreeBlock(void* block) noexcept {
  TKeptBlocks& kept = KeptBlocks();
  {
    std::lock_guard<std::mutex> lock(kept.Mutex);
    if (kept.Count < kKeptBlocks) {
      kept.First = new (block) TFreeBlock{kept.First};
      ++kept.Count;
      return;
    }
  }
  platform_memory::FreePages(block, kBlockSize);
}

// Pieces are handed out one after another: memory this far ahead is asked for, to be written, early.
// (A hint only: past a block's end it does nothing.)
constexpr int kWriteAhead = 2048;
std::size_t Rounded(std::size_t size) { return (size + kAlignment - 1) & ~(kAlignment - 1); }

// Counts its live pieces. While the scope that fills it lives, the count carries a bias, so
// pieces freed meanwhile cannot bring it to zero; the scope's end replaces the bias by the number
// of pieces handed out.
struct TStore {
  static constexpr int64_t kBias = int64_t{1} << 62;

  struct TBlock {
    TBlock* Next;
  };

  // Memory shared under a key (AllocateSharedWithin, SharedTextWithin), found by the key's hash;
  // a key whose place another took is simply made again. The key's characters are the store's too.
  struct TShared {
    const char* Key = nullptr;
    uint32_t KeyLength = 0;
    bool Text = false;  // the key's characters themselves are what was asked for
    void* Piece = nullptr;
  };
  static constexpr std::size_t kSharedPlaces = 64;

  std::atomic<int64_t> Live{kBias};
  // Touched only by the filling thread, while its scope lives.
  int64_t HandedOut = 0;
  TShared Shared[kSharedPlaces];
  TBlock* Blocks = nullptr;
  char* Next = nullptr;
  char* End = nullptr;

  ~TStore() {
    while (Blocks) {
      TBlock* next = Blocks->Next;
      FreeBlock(Blocks);
      Blocks = next;
    }
  }

  void* Take(std::size_t bytes) {
    void* piece = TakeUncounted(bytes);
    ++HandedOut;
    return piece;
  }

  void* TakeUncounted(std::size_t bytes) {
    if (static_cast<std::size_t>(End - Next) < bytes) {
      auto* block = static_cast<TBlock*>(NewBlock());
      block->Next = Blocks;
      Blocks = block;
      Next = reinterpret_cast<char*>(block) + kAlignment;
      End = reinterpret_cast<char*>(block) + kBlockSize;
    }
    void* piece = Next;
    Next += bytes;
    __builtin_prefetch(Next + kWriteAhead, 1);
    return piece;
  }

  // Keys are mostly short names and attribute texts: read in at most two overlapping words.
  static uint64_t Head(const char* key, std::size_t size) {
    if (size >= 8) {
      uint64_t word;
      std::memcpy(&word, key, 8);
      return word;
    }
    if (size >= 4) {
      uint32_t first, last;
      std::memcpy(&first, key, 4);
      std::memcpy(&last, key + size - 4, 4);
      return uint64_t{first} << 32 | last;
    }
    if (size == 0) return 0;
    return uint64_t{static_cast<unsigned char>(key[0])} << 16 | uint64_t{static_cast<unsigned char>(key[size / 2])} << 8 |
           static_cast<unsigned char>(key[size - 1]);
  }
  static uint64_t Tail(const char* key, std::size_t size) {
    uint64_t word = 0;
    if (size >= 8) std::memcpy(&word, key + size - 8, 8);
    return word;
  }
  static bool SameKey(const char* a, const char* b, std::size_t size) {
    if (size > 16) return std::memcmp(a, b, size) == 0;
    if (size > 8) return Head(a, 8) == Head(b, 8) && Tail(a, size) == Tail(b, size);
    return Head(a, size) == Head(b, size);  // every byte of up to 8 is in the head
  }
  static std::size_t PlaceOf(std::string_view key) {
    constexpr uint64_t kMix = 0x9E3779B97F4A7C15ull;
    const uint64_t hash = ((Head(key.data(), key.size()) + key.size()) * kMix ^ Tail(key.data(), key.size())) * kMix;
    return static_cast<std::size_t>(hash >> 58);  // the top six bits
  }
  static_assert(kSharedPlaces == 64);

  // The shared piece of `bytes` bytes under `key` (with `text`: the key's own characters).
  void* TakeShared(std::string_view key, bool text, std::size_t bytes, bool& made) {
    TShared& shared = Shared[PlaceOf(key)];
    if (shared.Key && shared.Text == text && shared.KeyLength == key.size() &&
        SameKey(shared.Key, key.data(), key.size())) {
      made = false;
      return shared.Piece;
    }
    char* characters = static_cast<char*>(TakeUncounted(Rounded(key.size())));
    std::memcpy(characters, key.data(), key.size());
    void* piece = text ? characters : TakeUncounted(bytes);
    shared = TShared{characters, static_cast<uint32_t>(key.size()), text, piece};
    made = true;
    return piece;
  }

  void Drop(int64_t count) noexcept {
    if (Live.fetch_sub(count, std::memory_order_acq_rel) == count) delete this;
  }
};

static_assert(sizeof(TStore::TBlock) <= kAlignment);

thread_local int tScopes = 0;
thread_local TStore* tStore = nullptr;  // created on the first piece of the outermost scope

}  // namespace

TXMLBlockStore::TScope::TScope() : fOutermost(tScopes++ == 0) {}

TXMLBlockStore::TScope::~TScope() {
  --tScopes;
  if (!fOutermost) return;
  if (TStore* store = tStore) {
    tStore = nullptr;
    store->Drop(TStore::kBias - store->HandedOut);
  }
}

void* TXMLBlockStore::Allocate(std::size_t size, std::size_t leastFromHeap) {
  const std::size_t bytes = sizeof(TPieceHeader) + Rounded(size);
  TPieceHeader* header;
  if (tScopes > 0 && bytes <= kLargestPiece) {
    if (!tStore) tStore = new TStore;
    header = static_cast<TPieceHeader*>(tStore->Take(bytes));
    header->Store = tStore;
  } else {
    header = static_cast<TPieceHeader*>(::operator new(std::max(bytes, leastFromHeap)));
    header->Store = nullptr;
  }
  return header + 1;
}

bool TXMLBlockStore::InFillingStore(const void* owner) noexcept {
  return tScopes > 0 && tStore && owner && StoreOf(owner) == tStore;
}

namespace {

// What `take` hands out, or nil when there is no block to be had (the caller allocates as usual).
template <class Take>
void* TakenOrNil(Take&& take) noexcept {
  try {
    return take();
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

void* TXMLBlockStore::AllocateWithin(const void* owner, std::size_t size) noexcept {
  const std::size_t bytes = Rounded(size);
  if (!InFillingStore(owner) || bytes > kLargestPiece) return nullptr;
  return TakenOrNil([&] { return tStore->TakeUncounted(bytes); });
}

void* TXMLBlockStore::AllocateSharedWithin(const void* owner, std::string_view key, std::size_t size,
                                           bool& made) noexcept {
  const std::size_t bytes = Rounded(size);
  if (!InFillingStore(owner) || bytes > kLargestPiece || key.size() > kLargestPiece) return nullptr;
  return TakenOrNil([&] { return tStore->TakeShared(key, false, bytes, made); });
}

const char* TXMLBlockStore::SharedTextWithin(const void* owner, std::string_view text) noexcept {
  if (!InFillingStore(owner) || text.empty() || text.size() > kLargestPiece) return nullptr;
  bool made = false;
  return static_cast<const char*>(TakenOrNil([&] { return tStore->TakeShared(text, true, 0, made); }));
}

void TXMLBlockStore::Free(void* memory) noexcept {
  if (!memory) return;
  TPieceHeader* header = static_cast<TPieceHeader*>(memory) - 1;
  if (TStore* store = static_cast<TStore*>(header->Store)) store->Drop(1);
  else ::operator delete(static_cast<void*>(header));
}

void TXMLBlockStore::TFreeBatch::FreeOther(void* memory) noexcept {
  if (!memory) return;
  TStore* store = static_cast<TStore*>(StoreOf(memory));
  if (!store) {
    TXMLBlockStore::Free(memory);
    return;
  }
  if (fCount) GiveBack();
  fStore = store;
  fCount = 1;
}

void TXMLBlockStore::TFreeBatch::GiveBack() noexcept {
  static_cast<TStore*>(fStore)->Drop(fCount);
  fStore = nullptr;
  fCount = 0;
}

}  // namespace portal
