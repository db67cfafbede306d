// Font replacement: adjusts one logical-font record so that a stored font shows readable glyphs on
// this system. Three legacy faces are renamed, a face the system lacks is replaced by the installed
// family the system substitutes for it, each decision is remembered per language, and the character
// set becomes the system's default.
//
// The decisions are kept in a process-wide cache, read at first use from the options storage of the
// server "Client", section "FontSubstitution\" + the system's default locale identifier in decimal,
// and written back to the same section by SaveFontReplacementCache (at program end). One value per
// decision: the key is the face followed, for a style other than plain, by ", " and the style words
// "Bold", "Italic", "Underline", "StrikeOut" of its bits in this order, joined by ", "; the value
// is the replacement face. Main thread only; the cache has no lock.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gui/Winapi.h"

// Style bits of a logical font.
constexpr uint8_t kFontStyleBold = 1;       // weight 700 or more
constexpr uint8_t kFontStyleItalic = 2;
constexpr uint8_t kFontStyleUnderline = 4;
constexpr uint8_t kFontStyleStrikeOut = 8;

uint8_t FontStyleBits(const gui::TLogFont& font);
// The cache key of a face with style bits ("Tahoma, Bold, Italic"; the face alone for plain).
std::string FontCacheKey(const std::string& face, uint8_t styleBits);
// The options section of the cache: "FontSubstitution\" + the locale identifier in decimal.
std::string FontCacheSection();

// Changes the record in place; true when anything changed:
// 1. without a screen: false, nothing changed;
// 2. "MS Sans Serif" -> "Microsoft Sans Serif", "Courier" -> "Courier New", "Helv" -> "Arial" (any
//    case), a change;
// 3. a cache entry for the face and the style: its face replaces the record's when it differs
//    (without regard to case) or when step 2 renamed; then step 6;
// 4. a face the system reports exactly (with the default character set) maps to itself in the
//    cache; then step 6;
// 5. otherwise the installed family the system substitutes for the face, weight and slant, when it
//    is another installed family, replaces the face (a change) and is remembered;
// 6. after a change, or for a character set other than the default and 1 (the "default" set), the
//    character set becomes the default (a change).
bool ReplaceFont(gui::TLogFont& font);

// Writes the whole cache, including what this run learnt, to the options storage. Nothing when the
// cache was never read or no options manager exists.
void SaveFontReplacementCache();
// Forgets the cache without writing it (for tests: the next ReplaceFont reads it again).
void ResetFontReplacementCache();
