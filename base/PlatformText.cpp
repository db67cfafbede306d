/*
 * Gives UTF-8 text Unicode-aware upper and lower case, case folding and caseless comparison by way
 * of ICU. Upper and lower case work on the UTF-8 bytes directly through one shared case map, while
 * folding and comparison go through UTF-16 first. Results do not depend on the user's locale, and
 * ICU failures surface as std::runtime_error.
 */
#include "base/PlatformText.h"

#include <unicode/uchar.h>
#include <unicode/ucasemap.h>
#include <unicode/ustring.h>

#include <climits>
#include <stdexcept>

namespace platform_text {
namespace {

// ---- Case mapping ----------------------------------------------------------------------------

const UCaseMap* RootCaseMap() {
  // Opened once, on first use, and kept for the life of the process. If opening throws, the static
  // stays uninitialised and the next call tries again.
  static const UCaseMap* const map = [] {
    UErrorCode error = U_ZERO_ERROR;
    UCaseMap* created = ucasemap_open("", 0, &error);  // "" = root rules, not the user's locale
    if (U_FAILURE(error)) {
      throw std::runtime_error(std::string("Unicode case mapping is unavailable: ") + u_errorName(error));
    }
    return created;
  }();
  return map;
}

// ICU takes int32_t lengths. Stopping at a quarter of that range also keeps the length + 8 buffer
// in MapCase within it.
int32_t CheckedLength(std::string_view text) {
  if (text.size() > static_cast<size_t>(INT32_MAX / 4)) {
    throw std::length_error("text too long for Unicode case mapping");
  }
  return static_cast<int32_t>(text.size());
}

using Utf8CaseFunction = int32_t (*)(const UCaseMap*, char*, int32_t, const char*, int32_t, UErrorCode*);

std::string MapCase(Utf8CaseFunction function, std::string_view text) {
  const int32_t length = CheckedLength(text);
  if (length == 0) {
    return {};
  }
  // Mapping can lengthen text, and the 8 spare bytes absorb small growth. Ten U+0149 characters
  // take 20 bytes but 30 in upper case: the 28-byte buffer overflows, ICU reports 30, and the
  // second round fits.
  std::string result(static_cast<size_t>(length) + 8, '\0');
  for (;;) {
    // Must be reset each round, since ICU functions return at once when handed an error that is
    // already set.
    UErrorCode error = U_ZERO_ERROR;
    const int32_t written = function(RootCaseMap(), result.data(), static_cast<int32_t>(result.size()),
                                     text.data(), length, &error);
    if (error == U_BUFFER_OVERFLOW_ERROR) {
      result.resize(static_cast<size_t>(written));
      continue;
    }
    if (U_FAILURE(error)) {
      throw std::runtime_error(std::string("Unicode case mapping failed: ") + u_errorName(error));
    }
    result.resize(static_cast<size_t>(written));
    return result;
  }
}

std::u16string ToUtf16WithSubstitutes(std::string_view text) {
  // A UTF-8 text never needs more UTF-16 units than it has bytes, substitutes included.
  std::u16string result(text.size(), u'\0');
  int32_t written = 0;
  UErrorCode error = U_ZERO_ERROR;
  // Ill-formed sequences become U+FFFD instead of causing an error, so different broken inputs can
  // compare or fold as equal.
  u_strFromUTF8WithSub(result.data(), static_cast<int32_t>(result.size()), &written, text.data(),
                       CheckedLength(text), 0xFFFD, nullptr, &error);
  if (U_FAILURE(error)) {
    throw std::runtime_error(std::string("UTF-8 decoding failed: ") + u_errorName(error));
  }
  result.resize(static_cast<size_t>(written));
  return result;
}

}  // namespace

std::string UpperUtf8(std::string_view text) { return MapCase(ucasemap_utf8ToUpper, text); }

std::string LowerUtf8(std::string_view text) { return MapCase(ucasemap_utf8ToLower, text); }

// Full folding can match texts of different length: "Straße" equals "STRASSE". Code point order
// sorts characters beyond U+FFFF after all others, which plain UTF-16 unit order would not.
int CompareFoldedUtf8(std::string_view a, std::string_view b) {
  const std::u16string wideA = ToUtf16WithSubstitutes(a);
  const std::u16string wideB = ToUtf16WithSubstitutes(b);
  UErrorCode error = U_ZERO_ERROR;
  const int32_t order =
      u_strCaseCompare(wideA.data(), static_cast<int32_t>(wideA.size()), wideB.data(),
                       static_cast<int32_t>(wideB.size()), U_FOLD_CASE_DEFAULT | U_COMPARE_CODE_POINT_ORDER, &error);
  if (U_FAILURE(error)) {
    throw std::runtime_error(std::string("Unicode comparison failed: ") + u_errorName(error));
  }
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

std::string FoldUtf8(std::string_view text) {
  const std::u16string wide = ToUtf16WithSubstitutes(text);
  std::u16string folded(wide.size() + 8, u'\0');
  for (;;) {
    UErrorCode error = U_ZERO_ERROR;
    const int32_t written = u_strFoldCase(folded.data(), static_cast<int32_t>(folded.size()), wide.data(),
                                          static_cast<int32_t>(wide.size()), U_FOLD_CASE_DEFAULT, &error);
    if (error == U_BUFFER_OVERFLOW_ERROR) {
      folded.resize(static_cast<size_t>(written));
      continue;
    }
    if (U_FAILURE(error)) {
      throw std::runtime_error(std::string("Unicode case folding failed: ") + u_errorName(error));
    }
    folded.resize(static_cast<size_t>(written));
    break;
  }
  // The folding of well-formed UTF-16 is well-formed, so this conversion loses nothing.
  std::string result(folded.size() * 3, '\0');
  int32_t length = 0;
  UErrorCode error = U_ZERO_ERROR;
  // Three bytes per unit are enough, so no retry is needed: a single unit takes at most three
  // bytes, and a surrogate pair takes four for its two units.
  u_strToUTF8(result.data(), static_cast<int32_t>(result.size()), &length, folded.data(),
              static_cast<int32_t>(folded.size()), &error);
  if (U_FAILURE(error)) {
    throw std::runtime_error(std::string("UTF-16 encoding failed: ") + u_errorName(error));
  }
  result.resize(static_cast<size_t>(length));
  return result;
}

// Covers letters and decimal digits of any script, so "é" passes while "_" and "½" do not.
bool IsAlphanumeric(char32_t codePoint) { return u_isalnum(static_cast<UChar32>(codePoint)) != 0; }

}  // namespace platform_text
