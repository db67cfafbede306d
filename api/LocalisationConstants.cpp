/*
 * Turns the bytes of a constants file into a dictionary in two steps: the bytes are first brought
 * to UTF-8, whatever their encoding, and the text is then split into lines and pairs.
 */
#include "api/LocalisationConstants.h"

#include "base/RT_Text.h"
#include "platform/CodePages.h"
#include "platform/FileText.h"

namespace {

std::string DecodeConstantsText(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    // Decoded as the mark says: each ill-formed sequence becomes U+FFFD, so keys and values are
    // always well-formed text.
    const std::string_view text = bytes.substr(3);
    return IsValidUtf8(text) ? std::string(text) : Utf32ToUtf8(Utf8ToUtf32(text));
  }
  if (bytes.starts_with("\xFF\xFE")) return Utf16BytesToUtf8(bytes.substr(2), false);
  if (bytes.starts_with("\xFE\xFF")) return Utf16BytesToUtf8(bytes.substr(2), true);
  return AnsiToUtf8(bytes);
}

}  // namespace

TLocalisationConstants ParseLocalisationConstants(std::string_view bytes) {
  const std::string text = DecodeConstantsText(bytes);
  TLocalisationConstants constants;
  for (std::string_view line : SplitTextLines(text)) {
    const std::size_t split = line.find('=');
    // "a=b=c" splits at 1 into key "a" and value "b=c"; "=x" (split 0) and "a=" (split + 1 equals
    // the size) are passed over.
    if (split == std::string_view::npos || split == 0 || split + 1 == line.size()) continue;
    constants[std::string(line.substr(0, split))] = std::string(line.substr(split + 1));
  }
  return constants;
}
