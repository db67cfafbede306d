// The clipboard of the windowing layer over the desktop's clipboard: movable memory blocks, the
// clipboard calls and the TClipboard object.
//
// Formats and what they are on the desktop's clipboard:
// - CF_UNICODETEXT: UTF-16 text with a terminating zero unit (2 bytes per unit), and CF_TEXT:
//   Windows-1252 text with a terminating zero byte; both are the desktop's plain text (text/plain).
// - CF_HDROP: a TDropFiles block naming the local files of the desktop's file list (text/uri-list);
//   entries that are no local files are left out.
// - CF_PNG (the layer's own): the bytes of a PNG picture (image/png), which programs that paste
//   pictures read.
// - Registered formats (RegisterClipboardFormat): "application/x-zeb-" + the name, the bytes as
//   they are.
// Other format numbers are not carried. Everything here runs on the main thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/RT_Exceptions.h"
#include "platform/gui/Winapi.h"

namespace gui {

// ---- Movable memory blocks --------------------------------------------------------------------

struct HGLOBAL__;
using HGLOBAL = HGLOBAL__*;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// A block of `bytes` bytes (always zero-filled); 0 when it cannot be had. Any thread.
HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
// The block's memory (nil for a stale handle); each lock wants its unlock.
void* GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem);  // false once no lock is left
std::size_t GlobalSize(HGLOBAL mem);  // 0 for a stale handle
// Frees the block: answers 0, or the handle itself when it names no block.
HGLOBAL GlobalFree(HGLOBAL mem);

// ---- The clipboard calls ----------------------------------------------------------------------

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_UNICODETEXT = 13;
constexpr UINT CF_HDROP = 15;
constexpr UINT CF_PNG = 0x0280;

// Opens the clipboard for the window (0: for the task); false while it is open already or off the
// main thread.
BOOL OpenClipboard(HWND owner);
// Writes what was set meanwhile to the desktop's clipboard and frees the blocks that
// GetClipboardData answered; false when it was not open.
BOOL CloseClipboard();
// Drops every format; false when the clipboard is not open.
BOOL EmptyClipboard();
// Puts a block in a format while the clipboard is open: the clipboard owns the block from then
// on. Answers the block, or 0 (the caller keeps the block) when the clipboard is not open, the
// block is stale or the format is not carried.
HGLOBAL SetClipboardData(UINT format, HGLOBAL mem);
// A block holding the format while the clipboard is open (the clipboard owns it; it lives until
// the clipboard is closed or emptied), or 0.
HGLOBAL GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
// The formats there are, one after another: 0 starts, 0 ends.
UINT EnumClipboardFormats(UINT format);
// A format number for the name (same name, any case: same number), from $C000 on; 0 for an empty
// name.
UINT RegisterClipboardFormat(std::string_view name);
// The name of a registered format into the caller's buffer (at most `size` bytes with the
// terminator, never splitting a character); answers the bytes written without it, 0 for a format
// that was not registered.
int GetClipboardFormatName(UINT format, char* buffer, int size);

// ---- TClipboard -------------------------------------------------------------------------------

// "Cannot open clipboard".
class EClipboardError : public ::Exception {
 public:
  using ::Exception::Exception;
};

// The clipboard as an object. Open and Close nest; every operation opens the clipboard around
// itself when it is not open already.
class TClipboard {
 public:
  TClipboard() = default;
  ~TClipboard();
  TClipboard(const TClipboard&) = delete;
  TClipboard& operator=(const TClipboard&) = delete;

  void Open();  // raises EClipboardError when another holds it
  void Close();
  void Clear();
  bool HasFormat(UINT format);
  // The text (CF_UNICODETEXT, up to its terminator); empty when there is none.
  std::string AsText();
  // Replaces the clipboard's content by the text.
  void SetAsText(std::string_view text);
  // Copies of the format's bytes / the clipboard's content replaced by them.
  std::vector<uint8_t> GetAsBytes(UINT format);
  void SetAsBytes(UINT format, const std::vector<uint8_t>& bytes);
  // Replaces the clipboard's content by the block, which the clipboard owns from then on (also
  // when it raises because the format is not carried).
  void SetAsHandle(UINT format, HGLOBAL mem);
  int FormatCount();
  UINT Formats(int index);

 private:
  void Adding();
  int FOpenRefCount = 0;
  bool FEmptied = false;
};

// The program's clipboard object.
TClipboard& Clipboard();

}  // namespace gui
