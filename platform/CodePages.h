#pragma once
// Text in the single-byte code pages that stored formats hold: Windows-1252 ("ANSI") and the OEM
// code page 437, converted with iconv. Every std::string in the program holds UTF-8; these are the
// conversions at the edge where such text is read or written.

#include <string>
#include <string_view>

// Windows-1252 <-> UTF-8. Never throw. Characters that Windows-1252 lacks become "?"; ill-formed
// UTF-8 counts as such a character. The bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D, which have no
// character in that code page, travel as U+0081 ... U+009D so that they survive a round trip.
// ASCII text is copied without a conversion.
std::string AnsiToUtf8(std::string_view text);
std::string Utf8ToAnsi(std::string_view text);

namespace platform_text {

// Windows-1252 to UTF-8. The five bytes without a character in that code page (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) become the C1 control characters of the same value, so that every byte survives a
// round trip.
std::string Win1252ToUtf8(std::string_view text);

// UTF-8 (expected well-formed) to Windows-1252; each character the code page lacks becomes "?".
std::string Utf8To1252(std::string_view text);

// One character (its UTF-8) written in the OEM code page 437 and read back, into `back`. False when
// the code page lacks the character, the text is not exactly one character, or the system cannot
// convert to that code page.
bool OemCharacterRoundTrip(std::string_view character, std::string& back);

}  // namespace platform_text
