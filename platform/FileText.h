// Text inside stored files: line splitting and UTF-16 byte order, shared by the file formats.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The lines of a text, each without its LF or CR LF end; a final line end starts no empty line. A
// CR that no LF follows (inside a line or at the end of the text) belongs to the line.
std::vector<std::string_view> SplitTextLines(std::string_view text);

// UTF-16 bytes (without byte-order mark) to UTF-8; an odd last byte is ignored.
std::string Utf16BytesToUtf8(std::string_view bytes, bool bigEndian);
// UTF-8 to UTF-16 bytes, without byte-order mark.
std::string Utf8ToUtf16Bytes(std::string_view text, bool bigEndian);
