#pragma once
// Text basics. Every std::string in the program holds UTF-8; the conversions here are for the
// edges where other encodings are stored (UTF-16 blocks and files; Windows-1252 "ANSI" text is
// converted in platform/CodePages.h).
//
// Case rules: `UpperCase`, `LowerCase`, `CompareText` and `SameText` follow Unicode and do not depend
// on the user's locale. The `Ascii...` variants fold only the 26 letters "a"-"z" / "A"-"Z" and leave
// every other byte alone; use them where names must match exactly that way (parameter names, sorted
// name lists).

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// ---- Encodings -------------------------------------------------------------------------------

// The character used in place of every ill-formed sequence.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// UTF-8 <-> UTF-16. Never throw: each ill-formed UTF-8 sequence (its longest invalid part, as the
// Unicode standard recommends) and each unpaired surrogate becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
// The same for `count` UTF-16 units stored little-endian at `bytes` (2 * count bytes), in one
// allocation.
std::string Utf16LeToUtf8(const unsigned char* bytes, std::size_t count);
// The same into `text`, which it replaces (its storage is used again where it is large enough).
void Utf16LeToUtf8(const unsigned char* bytes, std::size_t count, std::string& text);

// UTF-8 <-> UTF-32 (one element per code point). Ill-formed input, surrogates and values above
// U+10FFFF become U+FFFD.
std::u32string Utf8ToUtf32(std::string_view text);
std::string Utf32ToUtf8(std::u32string_view text);

// True when every byte is below 0x80.
bool IsAscii(std::string_view text);

// Hashes a text and a view of one alike, so that a map keyed by text is searched with a view,
// without a copy: std::unordered_map<std::string, T, TTextHash, std::equal_to<>>.
struct TTextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

// Appends one code point in UTF-8 (U+FFFD for a surrogate or a value above U+10FFFF).
void AppendUtf8(std::string& text, char32_t codePoint);

// Decodes the code point that starts at byte `pos` (which must be < text.size()) and moves `pos`
// behind it. An ill-formed sequence gives U+FFFD and moves `pos` past its invalid part only.
char32_t NextUtf8CodePoint(std::string_view text, std::size_t& pos);

// True when the text is well-formed UTF-8 (no overlong forms, surrogates or values above U+10FFFF).
bool IsValidUtf8(std::string_view text);

// Number of code points; each ill-formed part counts as one.
std::size_t Utf8Length(std::string_view text);

// Up to `count` code points starting at code point `start` (both counted from 0), copied byte for
// byte from the text. A start at or past the end gives an empty text.
std::string Utf8Substr(std::string_view text, std::size_t start, std::size_t count = std::string_view::npos);

// ---- Character boundaries ------------------------------------------------------------------

// Whether the byte continues a UTF-8 character (10xxxxxx) instead of starting one.
constexpr bool IsUtf8Continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The character boundary at or before byte `pos`: `pos` moved back over continuation bytes, never
// before 0. A position at or past the end gives the end (text.size()).
std::size_t Utf8BoundaryBefore(std::string_view text, std::size_t pos);
// The character boundary at or after byte `pos`: `pos` moved on over continuation bytes, never
// past the end.
std::size_t Utf8BoundaryAfter(std::string_view text, std::size_t pos);

// Copies as much of the text as fits into a buffer of `size` bytes with its terminating NUL, cut
// at a character boundary, and answers the number of bytes copied (without the NUL). A null buffer
// or a size of 0 copies nothing and answers 0.
std::size_t CopyUtf8ToBuffer(std::string_view text, char* buffer, std::size_t size);

// Whether the code point is a letter or a decimal digit by the Unicode classification.
bool IsLetterOrDigit(char32_t codePoint);

// ---- Case, Unicode-aware ---------------------------------------------------------------------

// Full case mapping ("straße" -> "STRASSE"); ill-formed bytes are kept as they are.
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);

// Case-insensitive order by Unicode case folding (letters compare as their lower-case forms), then
// by code point: <0, 0 or >0.
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);

// The key under which `SameText` compares: `SameText(a, b)` holds exactly when
// `FoldCase(a) == FoldCase(b)`, so it suits hash sets and maps of case-insensitive texts.
std::string FoldCase(std::string_view text);

// ---- Case, ASCII only ------------------------------------------------------------------------

constexpr char AsciiToUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char AsciiToLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string AsciiUpperCase(std::string_view text);
std::string AsciiLowerCase(std::string_view text);

// Byte order after folding "a"-"z" to upper case: <0, 0 or >0.
int AsciiCompareText(std::string_view a, std::string_view b);
bool AsciiSameText(std::string_view a, std::string_view b);

// ---- Ordinal ---------------------------------------------------------------------------------

// Byte order (for UTF-8 the same as code-point order), with case: <0, 0 or >0.
int CompareStr(std::string_view a, std::string_view b);
