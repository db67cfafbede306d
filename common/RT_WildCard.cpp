/*
 * Splits a mask at its stars into segments and fits these to a name from left to right.
 * SetState_Mask does the splitting; CheckAgainstWildCard then chooses between a plain comparison
 * of equal lengths and the segment walk.
 */
#include "common/RT_WildCard.h"

#include "base/RT_Classes.h"
#include "base/RT_Text.h"

namespace {

// After each fitted segment the search goes on in at most this many characters.
constexpr size_t kRestLimit = 255;

// Mask and name both pass through here, so "?" counts one code point rather than one byte, and
// folding is the same on both sides.
std::u32string Prepared(std::string_view text, bool caseSensitive) {
  std::u32string chars = Utf8ToUtf32(text);
  if (!caseSensitive)
    for (char32_t& c : chars)
      if (c >= U'a' && c <= U'z') c -= U'a' - U'A';
  return chars;
}

bool FitsAt(const std::u32string& segment, const std::u32string& text, size_t pos) {
  // Checking pos first keeps the unsigned subtraction from wrapping around.
  if (pos > text.size() || text.size() - pos < segment.size()) return false;
  for (size_t i = 0; i < segment.size(); ++i)
    if (segment[i] != U'?' && segment[i] != text[pos + i]) return false;
  return true;
}

// Position of the first place where the segment fits, npos when none.
size_t Search(const std::u32string& segment, const std::u32string& text) {
  if (segment.find(U'?') == std::u32string::npos) return text.find(segment);
  for (size_t pos = 0; pos + segment.size() <= text.size(); ++pos)
    if (FitsAt(segment, text, pos)) return pos;
  return std::u32string::npos;
}

}  // namespace

void TWildCard::SetState_Mask(std::string_view mask) {
  // A fresh object already holds "*", so setting "*" leaves it without segments; that mask is a
  // special case and never reaches the segment walk.
  if (mask == mask_) return;
  mask_.assign(mask);
  segments_.clear();
  std::string collapsed;
  for (char c : mask)
    if (c != '*' || collapsed.empty() || collapsed.back() != '*') collapsed += c;
  std::string_view rest(collapsed);
  if (rest.starts_with('*')) {
    rest.remove_prefix(1);
    // The empty first segment takes the place that is tied to the start of the name: "*.txt"
    // becomes "" and ".txt".
    segments_.emplace_back();
  }
  while (!rest.empty()) {
    // For "a*" the second round removes the star and adds an empty segment, which frees the end of
    // the name.
    if (rest.starts_with('*')) rest.remove_prefix(1);
    const size_t star = rest.find('*');
    const std::string_view segment = rest.substr(0, star);
    segments_.emplace_back(segment);
    rest.remove_prefix(segment.size());
  }
}

const std::string& TWildCard::StrSegments(int number) const {
  if (number < 1 || number > StrSegmentCount()) RaiseListIndexError(number);
  return segments_[static_cast<size_t>(number - 1)];
}

bool TWildCard::IsSpecialCase() const {
  return mask_.empty() || mask_ == "*" || mask_.find('*') == std::string::npos;
}

bool TWildCard::CheckAgainstWildCard_SpecialCases() const {
  if (mask_.empty() || mask_ == "*") return true;
  return CheckAgainstWildCard_Simple();
}

bool TWildCard::CheckAgainstWildCard_Simple() const {
  const std::u32string mask = Prepared(mask_, caseSensitive_);
  const std::u32string name = Prepared(name_, caseSensitive_);
  return mask.size() == name.size() && FitsAt(mask, name, 0);
}

// Needs at least one segment, or the index of the last would wrap; a mask that is no special case
// has one.
bool TWildCard::CheckAgainstWildCard_Complex() const {
  std::u32string text = Prepared(name_, caseSensitive_);
  const size_t last = segments_.size() - 1;
  for (size_t i = 0; i < segments_.size(); ++i) {
    if (segments_[i].empty()) continue;
    const std::u32string segment = Prepared(segments_[i], caseSensitive_);
    size_t pos = std::u32string::npos;
    if (i == 0) {
      pos = 0;
    } else if (i == last) {
      if (text.size() >= segment.size()) pos = text.size() - segment.size();
    } else {
      pos = Search(segment, text);
    }
    if (pos == std::u32string::npos || !FitsAt(segment, text, pos)) return false;
    // Fitted characters are used up, so segments cannot overlap: "ab*ba" fails on "aba", since
    // only "a" is left for "ba".
    text = text.substr(pos + segment.size(), kRestLimit);
  }
  return true;
}

bool TWildCard::CheckAgainstWildCard() const {
  return IsSpecialCase() ? CheckAgainstWildCard_SpecialCases() : CheckAgainstWildCard_Complex();
}

bool MatchesWildCard(std::string_view mask, std::string_view name) {
  static thread_local TWildCard matcher;
  matcher.SetState_Mask(mask);
  matcher.SetState_Name(name);
  matcher.SetState_CaseSensitive(false);
  return matcher.CheckAgainstWildCard();
}
