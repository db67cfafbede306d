// Small value routines shared with the servers: text edits at the ends of a string, number reading
// with defaults, version texts as comparable numbers, colour arithmetic on the framework's colour
// values, and the word reader of the user resource files with its process-wide line counter.
//
// "Characters" are code points of the UTF-8 text. Whole numbers follow the runtime's number rule
// (RT_Numbers.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/Geometry.h"
#include "platform/SystemColors.h"

class TIniReader;

// ---- Text edits ---------------------------------------------------------------------------------

// The text with `c` appended unless it already ends with it; an empty text gives `c` alone.
std::string IncludeTrailingChar(std::string_view text, char32_t c);
// The text without its last character when that is `c`.
std::string ExcludeTrailingChar(std::string_view text, char32_t c);
// `c` + the text unless the text already begins with it; an empty text stays empty.
std::string IncludeLeadingChar(std::string_view text, char32_t c);
// The text without its first character when that is "\" or "/".
std::string StripLeadingSlash(std::string_view text);
// The text with "\" appended unless it already ends with one; an empty text stays empty. Meant for
// registry keys and virtual paths, which keep "\" as their separator; disk paths are built with "/".
std::string IncludeTrailingBackslash(std::string_view text);
// The text followed by `fill` up to `length` characters (unchanged when already that long).
std::string PadRight(std::string_view text, std::size_t length, char32_t fill = U' ');
// The text in double quotes unless it has at least two characters and already begins and ends with
// one; an empty text gives two double quotes.
std::string AddQuotes(std::string_view text);
// True when the texts are equal, or equal after trimming every character up to code 32 at both
// ends with only the ASCII letters folded.
bool SameTextTrimmed(std::string_view a, std::string_view b);

// ---- Numbers ------------------------------------------------------------------------------------

// The whole-number rule; false when the text is not a number (value untouched), an empty text
// gives 0 and true.
bool TryParseInteger(std::string_view text, int32_t& value);
bool TryParseInt64(std::string_view text, int64_t& value);
// Decimal text of a 32-bit integer.
std::string IntegerToText(int32_t value);
// The value of a hexadecimal text after a leading "0x" or "0X" (digits 0-9, A-F, a-f, kept to 32
// bits without an overflow check); `defaultValue` as soon as any other character is met. An empty
// text gives 0.
int32_t HexToIntDef(std::string_view text, int32_t defaultValue);
// Position (from 1) of `sub` in the wide text, counted in 16-bit units; 0 when absent or `sub` is
// empty.
std::size_t PosInWideString(std::u16string_view sub, std::u16string_view text);
// Sum over the text's characters of (position from 1 x code point), kept to 32 bits.
uint32_t StringChecksum(std::string_view text);
int32_t MaxInteger(int32_t a, int32_t b);
int32_t MinInteger(int32_t a, int32_t b);
// True for "CON", "PRN", "AUX", "CLOCK$", "NUL" and for "COM" or "LPT" followed by one digit 0-9,
// with the ASCII letters compared without case.
bool IsReservedDeviceName(std::string_view text);
// A version text a.b.c.d (only digits and "."; anything else gives 0) as the number
// a x (2^48 - 1) + b x (2^32 - 1) + c x (2^16 - 1) + d. Missing or empty fields count 0, fields
// after the fourth are ignored; the arithmetic wraps in 64 bits.
int64_t VersionTextToInt64(std::string_view text);

// Number formatting rules for reading stored values.
struct TFormatSettings {
  char DecimalSeparator = '.';
};
// The settings that every stored file is written with.
inline constexpr TFormatSettings InvariantFormatSettings{};

// A floating-point value from an INI file read with the given settings; `defaultValue` when the
// value is absent, empty or not a number under those settings.
double ReadIniFloat(const TIniReader& ini, std::string_view section, std::string_view name,
                    const TFormatSettings& settings, double defaultValue);

// ---- Word reader --------------------------------------------------------------------------------

// The next word of a text stream. Delimiters are the characters with codes 0, 9, 10, 13 and 32
// and "'", "(", ")", ","; a word that follows a "'" runs up to the next "'" (delimiters included),
// two "'" in a row give an empty word. A "'" that ends a word is left in the stream, so the word
// after it is a quoted one too. The end of the stream ends the word wherever it is. Every CR read
// raises the process-wide line counter.
std::string ReadTextToken(std::istream& in);
// `ReadTextToken` read as a whole number; -1 when the word is not one.
int32_t ReadTextTokenAsInteger(std::istream& in);
// The same reader over a text held in memory, from `pos` on: the word as a view of the text, and
// `pos` moved past every character the stream reader would have taken (CRs counted alike).
std::string_view ReadTextToken(std::string_view text, size_t& pos);
int32_t ReadTextTokenAsInteger(std::string_view text, size_t& pos);
// The line counter of the word reader: callers reset it before a file and read it to report lines.
void ResetTextTokenLineCounter();
int32_t GetTextTokenLineCounter();

// ---- Geometry and buffers -----------------------------------------------------------------------

TSize MakeSize(int32_t width, int32_t height);
int32_t GetRectWidth(const TRect& r);
int32_t GetRectHeight(const TRect& r);

// A new zero-filled buffer of `count` 16-bit characters (2 x count bytes), also stored in `buffer`.
// The caller frees it with delete[].
char16_t* AllocWideCharBuffer(std::size_t count, char16_t*& buffer);

// ---- Colours ------------------------------------------------------------------------------------
// Every routine resolves system colours first and gives an RGB value.

// The RGB value of a colour: system colours through the system colour table, others unchanged.
TColor ColorToRGB(TColor color);
// Per channel: the smaller of the two channel values + round(absolute difference x factor).
TColor MixColors(TColor a, TColor b, double factor);
// Per channel: round(channel x factor), clamped to 0..255.
TColor ScaleColor(TColor color, double factor);
// Per channel: channel + amount when the channel is below 255 - amount, else 255.
TColor LightenColor(TColor color, int32_t amount);
// Per channel: channel - amount when the amount is below the channel, else 0.
TColor DarkenColor(TColor color, int32_t amount);

// A view of 32-bit pixels in memory, each blue, green, red and a fourth byte. `Stride` is the
// distance in bytes from one row to the next (negative for bottom-up images); its magnitude is at
// least 4 x Width.
struct TPixelView32 {
  uint8_t* Bits = nullptr;  // first byte of the first row
  int32_t Width = 0;
  int32_t Height = 0;
  std::ptrdiff_t Stride = 0;
};

// Every pixel's blue, green and red become round(factor x colour channel + (1 - factor) x pixel
// channel), clamped to 0..255; the fourth byte stays. Raises Exception for a view that is not
// well-formed.
void BlendBitmapWithColor(const TPixelView32& bitmap, TColor color, double factor);

// Fixed colours of the user interface.
TColor GetWarningTextColor();       // red 255, green 64, blue 64
TColor GetPreviewTitleColor();      // title panels of previews and document hints
TColor GetPreviewTitleTextColor();

// ---- Image files -------------------------------------------------------------------------------

// Image file search flags of FindImageFile.
inline constexpr int32_t kImageSearchProgramFolder = 1;
inline constexpr int32_t kImageSearchButtons = 2;
inline constexpr int32_t kImageSearchDocumentImages = 4;
inline constexpr int32_t kImageSearchExtensions = 8;
inline constexpr int32_t kImageSearchHelpImages = 16;

// The full path of an image file: the name itself when it is empty or the file exists; else the
// name's file part looked for, first (in the preference-folder layout) in every folder named
// exactly "Buttons" or "DocumentImages" at any depth below the installation (the parent of the
// program folder), then in the System folder's "DocumentImages/" (flag 4), its "Buttons/" (flag
// 2), the program folder (flag 1), the program folder's "Help/Images/" (flag 16) and (flag 8)
// each folder of the all-users extensions folder (its "DocumentImages/" with flag 4, "Buttons/"
// with flag 2, the folder itself, "Help/Images/" with flag 16); outside the first step each
// candidate as named, then with the extension ".png", then ".bmp". The name unchanged when
// nothing is found.
std::string FindImageFile(const std::string& name, int32_t flags);
