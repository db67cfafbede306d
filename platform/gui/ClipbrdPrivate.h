// Private to the windowing layer: how clipboard formats travel in Qt's mime data (the clipboard
// and dropped data share it), and the file-list block of CF_HDROP.
#pragma once

#include <QtCore/QMimeData>

#include <string>
#include <vector>

#include "platform/gui/Clipbrd.h"

namespace gui::detail {

// The mime type a format travels as (text/plain for both text formats); empty when it does not.
QString MimeOfFormat(UINT format);
// The format's bytes from the mime data (text with its terminator); false when they are not there.
bool FormatFromMime(const QMimeData& mime, UINT format, std::vector<uint8_t>& out);
// Writes the format's bytes into the mime data.
void FormatToMime(QMimeData& mime, UINT format, const std::vector<uint8_t>& bytes);
// The formats the mime data can give, in the order EnumClipboardFormats answers them.
std::vector<UINT> FormatsOfMime(const QMimeData& mime);
// The local files of the mime data's file list, as native paths.
std::vector<std::string> LocalFilesOfMime(const QMimeData& mime);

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
