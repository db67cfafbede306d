// Private to the windowing layer: the file-list block of CF_HDROP, UTF-16 text blocks and memory
// blocks of bytes, which the clipboard, dropped data and the class library share.
#pragma once

#include <string>
#include <vector>

#include "platform/gui/Clipbrd.h"

namespace gui::detail {

// A TDropFiles block (wide names) for the paths; `pt` in client coordinates unless `nonClient`.
std::vector<uint8_t> BuildDropFiles(const std::vector<std::string>& paths, TPoint pt, bool nonClient);
// The names of a TDropFiles block; stops at the first name that the block cuts short.
std::vector<std::string> ReadDropFiles(const uint8_t* data, std::size_t size);

// UTF-16 text as little-endian bytes with a terminating zero unit, and back (up to the first zero
// unit or the end).
std::vector<uint8_t> Utf16TextBytes(std::string_view utf8);
std::string TextOfUtf16Bytes(const std::vector<uint8_t>& bytes);

HGLOBAL GlobalFromBytes(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> GlobalBytes(HGLOBAL mem);

}  // namespace gui::detail
