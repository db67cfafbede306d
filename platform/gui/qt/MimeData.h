// Private to the Qt back-end: how clipboard formats travel in Qt's mime data (the clipboard and
// dropped data share it).
#pragma once

#include <QtCore/QMimeData>

#include <string>
#include <vector>

#include "platform/gui/ClipbrdPrivate.h"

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

}  // namespace gui::detail
