#pragma once
// Thin wrappers over the system's Unicode library (the code pages are converted in
// platform/CodePages.h). Callers outside platform/ use common/RT_Text.h, which adds the fast paths
// and the checks of its input.

#include <string>
#include <string_view>

namespace platform_text {

// Full Unicode case mapping of UTF-8 text with the root (locale-independent) rules; one character
// may become several ("ß" -> "SS"). Ill-formed byte sequences are copied unchanged.
std::string UpperUtf8(std::string_view text);
std::string LowerUtf8(std::string_view text);

// Compares two UTF-8 texts after full Unicode case folding, in code-point order: <0, 0 or >0.
// Ill-formed byte sequences compare as U+FFFD.
int CompareFoldedUtf8(std::string_view a, std::string_view b);

// The full Unicode case folding of a UTF-8 text, in UTF-8; ill-formed byte sequences fold as U+FFFD.
// Two texts compare equal in `CompareFoldedUtf8` exactly when their foldings are equal.
std::string FoldUtf8(std::string_view text);

// Whether the code point is a letter (general category L) or a decimal digit (Nd).
bool IsAlphanumeric(char32_t codePoint);

}  // namespace platform_text
