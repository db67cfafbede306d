// Movable memory blocks, the file-list block of dropped files, and the clipboard object of the
// class library; the clipboard calls themselves are the back-end's (qt/Clipboard.cpp).
#include "platform/gui/Clipbrd.h"

#include <algorithm>
#include <cstring>

#include "base/RT_Text.h"
#include "platform/CodePages.h"
#include "platform/gui/ClipbrdPrivate.h"
#include "platform/gui/GuiPrivate.h"

namespace gui {

using namespace detail;

// ---- Movable memory blocks --------------------------------------------------------------------

namespace {

struct GlobalBlock {
  // The spare byte keeps data() non-null for a block of size 0, so GlobalLock can answer nil for a
  // stale handle alone; `size` holds the length that was asked for.
  std::vector<uint8_t> bytes;  // one byte more than asked, so that an empty block has memory too
  std::size_t size = 0;
  int locks = 0;
};

// Not one of the GDI kinds: blocks have a table of their own, shared by every thread.
constexpr auto kGlobalKind = static_cast<THandleKind>(0x40);

// Guards the table and the lock counts. It is not recursive, so code that holds it must not call
// the Global functions, which take it themselves.
std::mutex gGlobalMutex;
THandleTable<GlobalBlock>& Blocks() {
  static THandleTable<GlobalBlock> table(kGlobalKind);
  return table;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT /*flags*/, std::size_t bytes) {
  // Sizes up to and including 2^31 bytes pass; anything larger is refused before memory is
  // requested.
  if (bytes > (std::size_t{1} << 31)) return nullptr;
  auto block = std::make_unique<GlobalBlock>();
  block->bytes.assign(bytes + 1, 0);
  block->size = bytes;
  std::lock_guard lock(gGlobalMutex);
  return reinterpret_cast<HGLOBAL>(Blocks().Add(std::move(block)));
}

void* GlobalLock(HGLOBAL mem) {
  std::lock_guard lock(gGlobalMutex);
  GlobalBlock* b = Blocks().Get(mem);
  if (!b) return nullptr;
  // The count is bookkeeping for GlobalUnlock. The mutex is released on return, so it does not
  // cover the caller's use of the pointer.
  ++b->locks;
  return b->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL mem) {
  std::lock_guard lock(gGlobalMutex);
  GlobalBlock* b = Blocks().Get(mem);
  if (!b || b->locks == 0) return 0;
  // True while other locks remain: after two locks, the first unlock answers true and the second
  // false.
  return --b->locks > 0;
}

std::size_t GlobalSize(HGLOBAL mem) {
  std::lock_guard lock(gGlobalMutex);
  GlobalBlock* b = Blocks().Get(mem);
  return b ? b->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
  std::lock_guard lock(gGlobalMutex);
  return Blocks().Remove(mem) ? nullptr : mem;
}

namespace detail {

HGLOBAL GlobalFromBytes(const std::vector<uint8_t>& bytes) {
  HGLOBAL h = GlobalAlloc(GHND, bytes.size());
  if (!h) return nullptr;
  // An empty vector skips the lock, and the GlobalUnlock below then finds a count of 0 and changes
  // nothing.
  if (!bytes.empty()) std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
  GlobalUnlock(h);
  return h;
}

std::vector<uint8_t> Utf16TextBytes(std::string_view utf8) {
  const std::u16string wide = Utf8ToUtf16(utf8);
  // One extra unit, left zero, is the terminator: "A" becomes the four bytes 41 00 00 00.
  std::vector<uint8_t> bytes((wide.size() + 1) * 2, 0);
  for (std::size_t i = 0; i < wide.size(); ++i) {
    bytes[2 * i] = static_cast<uint8_t>(wide[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<uint8_t>(wide[i] >> 8);
  }
  return bytes;
}

std::string TextOfUtf16Bytes(const std::vector<uint8_t>& bytes) {
  std::u16string text;
  // A lone last byte of an odd-sized block is ignored, and text without a terminator ends with the
  // block.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const char16_t u = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    if (u == 0) break;
    text += u;
  }
  return Utf16ToUtf8(text);
}

std::vector<uint8_t> GlobalBytes(HGLOBAL mem) {
  // The copy is made under the mutex, so another thread cannot free the block halfway through.
  std::lock_guard lock(gGlobalMutex);
  GlobalBlock* b = Blocks().Get(mem);
  if (!b) return {};
  return std::vector<uint8_t>(b->bytes.begin(), b->bytes.begin() + static_cast<std::ptrdiff_t>(b->size));
}

}  // namespace detail

// ---- Dropped file lists ------------------------------------------------------------------------

namespace detail {

// Builds a 20-byte header, then each name as UTF-16 with a zero unit, then one more zero unit that
// ends the list. The single path "/a" gives 20 + 6 + 2 = 28 bytes.
std::vector<uint8_t> BuildDropFiles(const std::vector<std::string>& paths, TPoint pt, bool nonClient) {
  std::vector<uint8_t> out(20, 0);
  auto put32 = [&](std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put32(0, 20);  // the names follow the header
  put32(4, static_cast<uint32_t>(pt.X));
  put32(8, static_cast<uint32_t>(pt.Y));
  put32(12, nonClient ? 1 : 0);
  put32(16, 1);  // wide names
  auto putUnit = [&](char16_t u) {
    out.push_back(static_cast<uint8_t>(u & 0xFF));
    out.push_back(static_cast<uint8_t>(u >> 8));
  };
  for (const std::string& p : paths) {
    if (p.empty()) continue;  // an empty name would end the list
    for (char16_t u : Utf8ToUtf16(p)) putUnit(u);
    putUnit(0);
  }
  putUnit(0);
  return out;
}

std::vector<std::string> ReadDropFiles(const uint8_t* data, std::size_t size) {
  std::vector<std::string> names;
  if (!data || size < 20) return names;
  auto get32 = [&](std::size_t at) {
    return static_cast<uint32_t>(data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) |
                                 (static_cast<uint32_t>(data[at + 3]) << 24));
  };
  const std::size_t start = get32(0);
  const bool wide = get32(16) != 0;
  // The offset comes from the data, so it must lie behind the header and inside the block before
  // anything is read through it.
  if (start < 20 || start >= size) return names;
  std::size_t i = start;
  for (;;) {
    if (wide) {
      std::u16string name;
      bool ended = false;
      for (; i + 1 < size; i += 2) {
        const char16_t u = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (u == 0) {
          i += 2;
          ended = true;
          break;
        }
        name += u;
      }
      // An empty name is the end of the list. A name cut off by the end of the block is dropped,
      // while those read before it are kept.
      if (!ended || name.empty()) break;
      names.push_back(Utf16ToUtf8(name));
    } else {
      const uint8_t* end = std::find(data + i, data + size, uint8_t{0});
      if (end == data + size || end == data + i) break;
      names.push_back(AnsiToUtf8(std::string(reinterpret_cast<const char*>(data + i), static_cast<std::size_t>(end - (data + i)))));
      // Steps over the terminator: a five-letter name at offset 20 ends at 25, and the next one
      // starts at 26.
      i = static_cast<std::size_t>(end - data) + 1;
    }
  }
  return names;
}

}  // namespace detail

// ---- TClipboard -------------------------------------------------------------------------------

TClipboard::~TClipboard() {
  if (FOpenRefCount > 0) CloseClipboard();
}

void TClipboard::Open() {
  // Only the outermost Open reaches the real clipboard. The count rises after that succeeds, so a
  // failed Open needs no Close.
  if (FOpenRefCount == 0) {
    if (!OpenClipboard(nullptr)) throw EClipboardError("Cannot open clipboard");
    FEmptied = false;
  }
  ++FOpenRefCount;
}

void TClipboard::Close() {
  if (FOpenRefCount == 0) return;
  // Inner calls just count down; the last one closes the clipboard, which is when the data set
  // meanwhile is written out.
  if (--FOpenRefCount == 0) CloseClipboard();
}

void TClipboard::Clear() {
  Open();
  EmptyClipboard();
  // Remembered so that a format set later in the same outer Open does not empty the clipboard
  // again.
  FEmptied = true;
  Close();
}

// Empties the clipboard once per outermost Open, before the first format is set. Between one Open
// and Close, text and a picture can thus be set side by side; without that bracket, the second
// replaces the first.
void TClipboard::Adding() {
  if (!FEmptied) {
    EmptyClipboard();
    FEmptied = true;
  }
}

bool TClipboard::HasFormat(UINT format) { return IsClipboardFormatAvailable(format) != 0; }

std::string TClipboard::AsText() {
  return TextOfUtf16Bytes(GetAsBytes(CF_UNICODETEXT));
}

void TClipboard::SetAsText(std::string_view text) {
  SetAsBytes(CF_UNICODETEXT, Utf16TextBytes(text));
}

std::vector<uint8_t> TClipboard::GetAsBytes(UINT format) {
  Open();
  // The bytes are copied before Close, because closing frees the block that GetClipboardData
  // answered.
  std::vector<uint8_t> bytes = GlobalBytes(GetClipboardData(format));
  Close();
  return bytes;
}

void TClipboard::SetAsBytes(UINT format, const std::vector<uint8_t>& bytes) {
  HGLOBAL h = GlobalFromBytes(bytes);
  if (!h) throw EClipboardError("Out of memory while writing to the clipboard");
  SetAsHandle(format, h);
}

void TClipboard::SetAsHandle(UINT format, HGLOBAL mem) {
  Open();
  Adding();
  const bool taken = SetClipboardData(format, mem) != nullptr;
  // Close comes before the check so that the open count is balanced when the exception leaves.
  Close();
  if (!taken) {
    // A refused block still belongs to this side, so it is freed here and the caller must not free
    // it again.
    GlobalFree(mem);
    throw EClipboardError("The clipboard does not carry format " + std::to_string(format));
  }
}

int TClipboard::FormatCount() {
  Open();
  int n = 0;
  for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f)) ++n;
  Close();
  return n;
}

// Counts from 0 in enumeration order; an index that is negative or past the last format answers 0,
// which is no format.
UINT TClipboard::Formats(int index) {
  Open();
  UINT result = 0;
  int i = 0;
  for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f), ++i)
    if (i == index) {
      result = f;
      break;
    }
  Close();
  return result;
}

TClipboard& Clipboard() {
  static TClipboard clipboard;
  return clipboard;
}

}  // namespace gui

