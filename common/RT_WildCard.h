// Wildcard masks: "*" stands for any run of characters (also none), "?" for exactly one. A mask is
// prepared once, split at its stars, and can then be tested against many names. Characters are
// code points; without case sensitivity only "a"-"z" are folded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class TWildCard {
 public:
  // Mask "*", empty name, not case-sensitive, no segments.
  TWildCard() = default;

  // Prepares a new mask; the mask already held changes nothing. Runs of "*" count as one; the
  // segments are the pieces between stars, with an empty first (last) segment when the mask
  // begins (ends) with "*". Any number of segments is kept.
  void SetState_Mask(std::string_view mask);
  void SetState_Name(std::string_view name) { name_.assign(name); }
  void SetState_CaseSensitive(bool caseSensitive) { caseSensitive_ = caseSensitive; }

  bool CaseSensitive() const { return caseSensitive_; }
  const std::string& Mask() const { return mask_; }
  const std::string& Name() const { return name_; }
  int StrSegmentCount() const { return static_cast<int>(segments_.size()); }
  // Segment 1..StrSegmentCount(); EListError outside.
  const std::string& StrSegments(int number) const;

  // The mask is "*", empty, or holds no "*".
  bool IsSpecialCase() const;
  // "*" and the empty mask match everything; a mask without "*" is tested by the simple test.
  bool CheckAgainstWildCard_SpecialCases() const;
  // A mask without "*": same length, each mask character "?" or equal.
  bool CheckAgainstWildCard_Simple() const;
  // A mask with "*": the first segment fits at the start, the last at the end, the others in
  // order between. After each fitted segment only the next 255 characters are searched further.
  bool CheckAgainstWildCard_Complex() const;
  bool CheckAgainstWildCard() const;

 private:
  bool caseSensitive_ = false;
  std::string mask_ = "*";
  std::string name_;
  std::vector<std::string> segments_;
};

// Whether name matches mask, not case-sensitive, through one matcher per thread.
bool MatchesWildCard(std::string_view mask, std::string_view name);
