/*
 * Edits a line of text held as code points and keeps caret, selection, undo and visible range in
 * step with it. An editing step builds a changed copy of the text, hands it to AssignText,
 * measures again, places the caret and only then notifies the host, so the host meets a consistent
 * state. SetText, Undo and SetCharCase use the same assignment but send no EditChange. Scrolling
 * decisions rest on the stored visible counts, so these must be recounted after a change of text
 * before the caret is moved. A number has no field of its own: it is parsed from the text and
 * written back as text.
 */
#include "xp/edits/XPEditModel.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "base/RT_Numbers.h"
#include "base/RT_Text.h"
#include "platform/CodePages.h"

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";
constexpr int kMeasureChunk = 32;
constexpr char32_t kSpace = U' ';

// UpperCase and LowerCase are given UTF-8, so the text is converted there and back; ecNormal skips
// both conversions.
std::u32string CaseOf(std::u32string_view text, TEditCharCase charCase) {
  if (charCase == ecNormal) return std::u32string(text);
  const std::string utf8 = Utf32ToUtf8(text);
  return Utf8ToUtf32(charCase == ecUpperCase ? UpperCase(utf8) : LowerCase(utf8));
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

int RadixBase(TRadix radix) {
  switch (radix) {
    case rdxBinary: return 2;
    case rdxOctal: return 8;
    case rdxHexadecimal: return 16;
    default: return 10;
  }
}

// Judges one character without its position: "1-2" passes the signed filter although NumberValue
// then reads it as 0. The digit test compares with the base, so octal takes 7 and refuses 8, and
// hexadecimal takes letters of either case.
bool IsNumberChar(char32_t c, TNumberTypeEx type, TRadix radix) {
  if (type == ntNone) return true;
  if (c > 0xFF) return false;
  if (c == U'-' && (type == ntSignedInt || type == ntFloat)) return true;
  if (c == U'.' && type == ntFloat) return true;
  const int base = RadixBase(radix);
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0') < base;
  if (base == 16) return (c >= U'A' && c <= U'F') || (c >= U'a' && c <= U'f');
  return false;
}

std::u32string OemRoundTrip(std::u32string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    if (c < 0x80) {
      out.push_back(c);
      continue;
    }
    std::string utf8, back;
    AppendUtf8(utf8, c);
    // A character that fails the conversion is left out, so the result can be shorter than the
    // input and positions counted in the input may no longer fit.
    if (!platform_text::OemCharacterRoundTrip(utf8, back)) continue;
    out += Utf8ToUtf32(back);
  }
  return out;
}

// ---- Text ----

void TXPEditModel::SetAreaWidth(int width) {
  if (width == FAreaWidth) return;
  FAreaWidth = width;
  CountVisible();
}

std::string TXPEditModel::Text() const { return Utf32ToUtf8(FText); }

// The display text has one character for each character of FText, masked or not. Caret positions,
// FFirstChar and the measured ranges rely on this, since they index both strings alike.
void TXPEditModel::RebuildDisplay() {
  FDisplayText = FPasswordChar ? std::u32string(FText.size(), FPasswordChar) : FText;
}

// Does not recount the visible characters or call the host; the callers do that. The comparison
// comes after the OEM conversion, so a text that converts to the present one counts as unchanged
// and uses up no save point.
bool TXPEditModel::AssignText(std::u32string text) {
  if (FOEMConvert) text = OemRoundTrip(text);
  if (text == FText) return false;
  // Only the first change after a save point stores the old text. From "ab", typing c and then d
  // keeps "ab" as the undo text, so one undo takes back both characters.
  if (FNeedSaveUndo) {
    FUndoText = FText;
    FNeedSaveUndo = false;
  }
  FText = std::move(text);
  FCanUndo = true;
  RebuildDisplay();
  const int len = Length();
  // A shorter text could leave these positions beyond its end, where the substr and erase calls
  // that use them would raise.
  FCaretPos = std::min(FCaretPos, len);
  FSelBegin = std::min(FSelBegin, len);
  FSelEnd = std::min(FSelEnd, len);
  FFirstChar = std::min(FFirstChar, len);
  return true;
}

void TXPEditModel::SetText(std::string_view text) {
  if (AssignText(Utf8ToUtf32(text))) {
    CountVisible();
    if (FHost) FHost->EditTextSet();
    Invalidate();
  }
  // Runs for an unchanged text too, so setting the same text still ends the possibility of undo.
  ClearUndo();
}

void TXPEditModel::ResetAfterExternalText() {
  SetFirstChar(0);
  SetCaretPosition(Length(), false);
}

void TXPEditModel::Clear() {
  AssignText(U"");
  // Reset even when the text was already empty and the assignment did nothing.
  FFirstChar = FCaretPos = FSelBegin = FSelEnd = 0;
  CountVisible();
  Invalidate();
  CaretMoved();
}

// ---- Undo ----

bool TXPEditModel::Undo() {
  if (!CanUndo()) return false;
  // Raised first so that the assignment stores the present text as the new undo text, which makes
  // a second undo a redo. AssignText takes its argument by value, so overwriting FUndoText inside
  // it does not harm the text being restored. Raised again afterwards, so the next edit starts a
  // new undo level.
  FNeedSaveUndo = true;
  AssignText(FUndoText);
  FNeedSaveUndo = true;
  CountVisible();
  if (FHost) FHost->EditTextSet();
  SelectAll();
  Invalidate();
  return true;
}

void TXPEditModel::ClearUndo() {
  FUndoText.clear();
  FCanUndo = false;
  FNeedSaveUndo = true;
}

// ---- Caret and selection ----

void TXPEditModel::SetCaretPosition(int p, bool extend) {
  p = std::clamp(p, 0, Length());
  if (!extend) {
    if (FSelBegin != FSelEnd) Invalidate();
    FSelBegin = FSelEnd = p;
  }
  if (p == FCaretPos) {
    // The host is told even when the caret stays where it is, because the selection may have
    // collapsed or the view may have changed around it.
    CaretMoved();
    return;
  }
  if (extend) {
    // FSelBegin stays as the fixed end while FSelEnd follows the caret, so FSelEnd may lie before
    // FSelBegin; SelStart and SelLength hide that order.
    FSelEnd = p;
    Invalidate();
  }
  FCaretPos = p;
  // A caret directly behind the last wholly visible character is still in view. With first
  // character 5 and 10 visible, position 15 does not scroll and 16 does.
  if (p < FFirstChar) SetFirstChar(p);
  else if (p > FFirstChar + FCharVisibleCount) SetFirstChar(FirstFitting(p));
  CaretMoved();
}

void TXPEditModel::SetSelStart(int v) {
  v = std::clamp(v, 0, Length());
  if (v == SelStart()) return;
  SetCaretPosition(v, false);
  FSelBegin = FSelEnd = v;
}

void TXPEditModel::SetSelLength(int n) {
  n = std::clamp(n, 0, Length() - SelStart());
  if (n == SelLength()) return;
  // In a selection extended to the left the caret stands at the lower end. That end becomes the
  // fixed one, so the new length is counted to the right from it.
  if (FSelEnd < FSelBegin) FSelBegin = FCaretPos;
  FSelEnd = FSelBegin + n;
  Invalidate();
}

void TXPEditModel::SelectAll() {
  SetSelStart(0);
  SetSelLength(Length());
  // Set directly, because SetCaretPosition without extending would collapse the selection just
  // made. The scrolling it would have done follows by hand.
  FCaretPos = Length();
  if (FCaretPos > FFirstChar + FCharVisibleCount) SetFirstChar(FirstFitting(FCaretPos));
  Invalidate();
  CaretMoved();
}

std::string TXPEditModel::SelText() const {
  return Utf32ToUtf8(std::u32string_view(FText).substr(static_cast<std::size_t>(SelStart()),
                                                         static_cast<std::size_t>(SelLength())));
}

void TXPEditModel::SetSelText(std::string_view text) {
  if (text.empty()) DeleteSelection();
  else InsertText(text);
}

// ---- Editing steps ----

bool TXPEditModel::InsertText(std::string_view text) { return InsertText32(Utf8ToUtf32(text)); }

// Builds the result in a copy: selection cut out, typed characters filtered, shortened, cased and
// inserted. When the filter or the limit leaves nothing of the input, the selection is still
// removed and the answer is still true.
bool TXPEditModel::InsertText32(std::u32string_view typed) {
  if (FReadOnly || typed.empty()) return false;
  std::u32string rest = FText;
  const int start = SelStart();
  rest.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(SelLength()));
  std::u32string t;
  t.reserve(typed.size());
  for (char32_t c : typed) {
    // Control characters, such as line breaks in a pasted text, become spaces before the filter
    // sees them; with a number type set, the filter then drops those spaces.
    if (c < 32) c = kSpace;
    if (IsNumberChar(c, FNumberType, FNumberRadix)) t.push_back(c);
  }
  // Only the new characters are cut, never the rest. With a limit of 5 and 4 characters kept, 3
  // typed ones shrink to 1; a rest already at or over the limit admits none.
  if (FMaxLength > 0 && rest.size() + t.size() > static_cast<std::size_t>(FMaxLength))
    t.resize(rest.size() >= static_cast<std::size_t>(FMaxLength) ? 0 : FMaxLength - rest.size());
  t = CaseOf(t, FCharCase);
  rest.insert(static_cast<std::size_t>(start), t);
  // Length and SelLength still describe the old text here, so this has to be worked out before the
  // selection is collapsed and the text assigned.
  const bool atEnd = start == FFirstChar && start == Length() - SelLength();
  FCaretPos = FSelBegin = FSelEnd = start;
  const bool changed = AssignText(std::move(rest));
  // Measures the new text first, since SetCaretPosition decides on scrolling by the visible count.
  // The caret is clamped there, which also covers a text shortened by the OEM conversion.
  AfterEdit(atEnd);
  SetCaretPosition(start + static_cast<int>(t.size()), false);
  Invalidate();
  if (changed) Change();
  return true;
}

// Both ways end in SetFirstChar, which recounts; setting the same first character again is what
// refreshes the counts when nothing scrolls.
void TXPEditModel::AfterEdit(bool scroll) {
  if (scroll || FCaretPos >= Length()) ScrollToCaret();
  else SetFirstChar(FFirstChar);
}

void TXPEditModel::DeleteBackward(int n) {
  if (FReadOnly || FCaretPos <= 0 || n <= 0) return;
  n = std::min(n, FCaretPos);
  const int p = FCaretPos - n;
  std::u32string text = FText;
  text.erase(static_cast<std::size_t>(p), static_cast<std::size_t>(n));
  FCaretPos = FSelBegin = FSelEnd = p;
  const bool changed = AssignText(std::move(text));
  // Deleting at or before the left edge would put the caret out of view, so the view moves back to
  // it.
  AfterEdit(p <= FFirstChar);
  SetCaretPosition(p, false);
  Invalidate();
  if (changed) Change();
}

void TXPEditModel::DeleteForward(int n) {
  if (FReadOnly || n <= 0 || FCaretPos >= Length()) return;
  const int p = FCaretPos;
  std::u32string text = FText;
  // The erase stops at the end of the string, so an n larger than the rest deletes just the rest.
  text.erase(static_cast<std::size_t>(p), static_cast<std::size_t>(n));
  FSelBegin = FSelEnd = p;
  const bool changed = AssignText(std::move(text));
  AfterEdit(p == FFirstChar && p == Length());
  SetCaretPosition(p, false);
  Invalidate();
  if (changed) Change();
}

void TXPEditModel::DeleteSelection() {
  if (FReadOnly || SelLength() == 0) return;
  const int n = SelLength();
  const int start = SelStart();
  // DeleteForward deletes from the caret, so the caret must first go to the lower end of the
  // selection, whichever way it was made.
  FSelBegin = FSelEnd = FCaretPos = start;
  DeleteForward(n);
}

void TXPEditModel::Backspace() {
  if (SelLength() > 0) DeleteSelection();
  else DeleteBackward(1);
}

void TXPEditModel::DeleteKey() {
  if (SelLength() > 0) DeleteSelection();
  else DeleteForward(1);
}

// ---- Words ----

int TXPEditModel::WordLeft(int p) const {
  // In "ab  cd" from position 4, the first loop goes back over the spaces to 2 and the second over
  // the word to 0.
  p = std::clamp(p, 0, Length());
  while (p > 0 && FText[static_cast<std::size_t>(p - 1)] == kSpace) --p;
  while (p > 0 && FText[static_cast<std::size_t>(p - 1)] != kSpace) --p;
  return p;
}

int TXPEditModel::WordRight(int p) const {
  const int len = Length();
  // In "ab  cd" from position 0, the first loop passes the word to 2 and the second the spaces to
  // 4, the start of the next word.
  p = std::clamp(p, 0, len);
  while (p < len && FText[static_cast<std::size_t>(p)] != kSpace) ++p;
  while (p < len && FText[static_cast<std::size_t>(p)] == kSpace) ++p;
  return p;
}

std::pair<int, int> TXPEditModel::WordAt(int p) const {
  const int len = Length();
  p = std::clamp(p, 0, len);
  auto isSpace = [&](int i) { return FText[static_cast<std::size_t>(i)] == kSpace; };
  auto runAround = [&](int i) {
    int b = i, e = i;
    while (b > 0 && !isSpace(b - 1)) --b;
    while (e < len && !isSpace(e)) ++e;
    return std::pair<int, int>{b, e};
  };
  // In "ab  cd", position 5 gives [4, 6), while position 3 lies on a space and gives the word
  // before it, [0, 2). A text of spaces alone gives an empty range at p.
  if (p < len && !isSpace(p)) return runAround(p);
  // On a space or at the end: the word before the spaces, else the one after them.
  int b = p;
  while (b > 0 && isSpace(b - 1)) --b;
  if (b > 0) return runAround(b - 1);
  int e = p;
  while (e < len && isSpace(e)) ++e;
  if (e < len) return runAround(e);
  return {p, p};
}

void TXPEditModel::SelectWordAt(int p) {
  const auto [b, e] = WordAt(p);
  FSelBegin = b;
  FSelEnd = e;
  FCaretPos = e;
  if (e < FFirstChar) SetFirstChar(e);
  else if (e > FFirstChar + FCharVisibleCount) SetFirstChar(FirstFitting(e));
  Invalidate();
  CaretMoved();
}

// ---- Visible range ----

std::vector<int> TXPEditModel::CharWidths(int from, int to) {
  std::vector<int> widths;
  if (from >= to) return widths;
  if (!FMeasurer) return std::vector<int>(static_cast<std::size_t>(to - from), 0);  // nothing to measure with
  widths.reserve(static_cast<std::size_t>(to - from));
  std::vector<int> extents;
  for (int chunk = from; chunk < to; chunk += kMeasureChunk) {
    const int n = std::min(kMeasureChunk, to - chunk);
    extents.clear();
    FMeasurer->PartialExtents(std::u32string_view(FDisplayText).substr(static_cast<std::size_t>(chunk),
                                                                        static_cast<std::size_t>(n)),
                              extents);
    // The extents are cumulative and begin anew with each chunk, so the subtraction does too.
    // Extents 7 and 15 for three characters give the widths 7, 8 and 0: a missing extent counts as
    // no width.
    int previous = 0;
    for (int i = 0; i < n; ++i) {
      const int e = i < static_cast<int>(extents.size()) ? extents[static_cast<std::size_t>(i)] : previous;
      widths.push_back(e - previous);
      previous = e;
    }
  }
  return widths;
}

int TXPEditModel::TextWidth(int from, int to) {
  from = std::clamp(from, 0, Length());
  to = std::clamp(to, 0, Length());
  int w = 0;
  for (int cw : CharWidths(from, to)) w += cw;
  return w;
}

// Adds up widths from FFirstChar until the next one would pass the room. With 20 pixels and
// characters 7 wide, two fit whole (14) and the third would reach 21, so the counts are 2 and 3 if
// more text follows.
void TXPEditModel::CountVisible() {
  const int len = static_cast<int>(FDisplayText.size());
  const int room = FAreaWidth - (FMeasurer ? FMeasurer->Overhang() : 0);
  int whole = 0, total = 0;
  int p = FFirstChar;
  bool stopped = false;
  while (p < len && !stopped) {
    const int to = std::min(len, p + kMeasureChunk);
    for (int cw : CharWidths(p, to)) {
      if (total + cw > room) {
        stopped = true;
        break;
      }
      total += cw;
      ++whole;
    }
    p = to;
  }
  FCharVisibleCount = whole;
  FCharPartialVisibleCount = whole + (FFirstChar + whole < len ? 1 : 0);
}

// Walks back from p, taking in characters while they fit. With 20 pixels of room and characters 7
// wide, p = 10 gives 8. When not even the character before p fits, the answer is p itself.
int TXPEditModel::FirstFitting(int p) {
  const int room = FAreaWidth - (FMeasurer ? FMeasurer->Overhang() : 0);
  int first = p, total = 0;
  while (first > 0) {
    const int from = std::max(0, first - kMeasureChunk);
    const std::vector<int> widths = CharWidths(from, first);
    for (int i = static_cast<int>(widths.size()) - 1; i >= 0; --i) {
      if (total + widths[static_cast<std::size_t>(i)] > room) return first;
      total += widths[static_cast<std::size_t>(i)];
      --first;
    }
  }
  return first;
}

void TXPEditModel::SetFirstChar(int first) {
  FFirstChar = std::clamp(first, 0, Length());
  CountVisible();
  Invalidate();
}

void TXPEditModel::ScrollToCaret() {
  if (FCaretPos < FFirstChar) SetFirstChar(FCaretPos);
  else if (FCaretPos >= Length() || FCaretPos > FFirstChar + FCharVisibleCount) SetFirstChar(FirstFitting(FCaretPos));
  else SetFirstChar(FFirstChar);
}

int TXPEditModel::PositionAtX(int x) {
  if (x < 0) {
    if (FFirstChar > 0) {
      const std::vector<int> w = CharWidths(FFirstChar - 1, FFirstChar);
      // Left of the edge, at most one hidden character is considered, and it is taken once x is
      // past half its width.
      if (!w.empty() && -x > w[0] / 2) return FFirstChar - 1;
    }
    return FFirstChar;
  }
  const int end = std::min(Length(), FFirstChar + FCharPartialVisibleCount);
  int p = FFirstChar;
  for (int cw : CharWidths(FFirstChar, end)) {
    // The boundary nearer to x wins: for a character 8 wide, x = 4 stays before it and x = 5 goes
    // behind it. The partly visible last character takes part as well.
    if (x <= cw / 2) break;
    x -= cw;
    ++p;
  }
  return p;
}

// ---- Input rules ----

void TXPEditModel::SetCharCase(TEditCharCase v) {
  if (v == FCharCase) return;
  FCharCase = v;
  // The assignment makes this undoable like an edit, but the host only hears the repaint.
  if (AssignText(CaseOf(FText, v))) {
    CountVisible();
    Invalidate();
  }
}

void TXPEditModel::SetPasswordChar(char32_t c) {
  if (c == FPasswordChar) return;
  FPasswordChar = c;
  RebuildDisplay();
  CountVisible();
  Invalidate();
}

// ---- Numbers ----

bool TXPEditModel::SetNumberType(TNumberTypeEx type, bool loading) {
  if (type == FNumberType) return false;
  // Read before the type changes, because NumberValue parses by the current type. Coming from
  // ntNone the value is 0, so the text becomes the form of 0; going to ntNone leaves the text as
  // it is.
  const double value = loading ? 0 : NumberValue();
  FNumberType = type;
  if (type == ntSignedInt || type == ntFloat) FNumberRadix = rdxDecimal;
  if (!loading) SetNumberValue(value);
  return true;
}

bool TXPEditModel::SetNumberRadix(TRadix radix, bool loading) {
  if (radix == FNumberRadix) return false;
  const double value = loading ? 0 : NumberValue();
  FNumberRadix = radix;
  bool typeChanged = false;
  // The type has to change before the value is written, so that FormatNumber uses the new radix: a
  // float text of 26 becomes "1A" on a change to hexadecimal.
  if (radix != rdxDecimal && FNumberType != ntNone && FNumberType != ntUnsignedInt) {
    FNumberType = ntUnsignedInt;
    typeChanged = true;
  }
  if (!loading) SetNumberValue(value);
  return typeChanged;
}

void TXPEditModel::SetNumberPrecision(TPrecision precision, bool loading) {
  precision = std::clamp(precision, 0, 15);
  if (precision == FNumberPrecision) return;
  const double value = loading ? 0 : NumberValue();
  FNumberPrecision = precision;
  if (!loading) SetNumberValue(value);
}

double TXPEditModel::NumberValue() const {
  // Kept in a local because the string views below point into it.
  const std::string text = Text();
  switch (FNumberType) {
    case ntUnsignedInt: {
      const int base = RadixBase(FNumberRadix);
      uint64_t value = 0;
      for (char32_t c : FText) {
        if (c >= U'a' && c <= U'z') c = c - U'a' + U'A';
        int digit = 0;
        // A character that is no digit of the base counts as 0 but still takes a place: decimal
        // "1x2" reads as 102, and hexadecimal "1F" as 1 * 16 + 15 = 31.
        for (int d = 0; d < base; ++d)
          if (static_cast<char32_t>(kDigits[d]) == c) digit = d;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);  // wraps
      }
      return static_cast<double>(static_cast<int64_t>(value));
    }
    case ntSignedInt: {
      std::string_view s = Trimmed(text);
      // from_chars accepts no leading plus sign, so it is removed first. The whole rest must be
      // used up, which makes "12a" read as 0 and not as 12.
      if (!s.empty() && s.front() == '+') s.remove_prefix(1);
      int64_t v = 0;
      const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
      return r.ec == std::errc() && r.ptr == s.data() + s.size() && !s.empty() ? static_cast<double>(v) : 0;
    }
    case ntFloat: {
      std::string_view s = Trimmed(text);
      if (!s.empty() && s.front() == '+') s.remove_prefix(1);
      double v = 0;
      const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
      // from_chars also accepts texts for infinity and NaN; the finite check turns those into 0.
      return r.ec == std::errc() && r.ptr == s.data() + s.size() && !s.empty() && std::isfinite(v) ? v : 0;
    }
    default: return 0;
  }
}

std::string TXPEditModel::FormatNumber(double value) const {
  char buffer[400];
  switch (FNumberType) {
    case ntUnsignedInt: {
      // Negative values (and NaN) write as 0, values beyond 64 bits as the largest one; above 2^53
      // every double is whole already.
      uint64_t v = 0;
      if (value >= 18446744073709551615.0) v = std::numeric_limits<uint64_t>::max();
      else if (value >= 9007199254740992.0) v = static_cast<uint64_t>(value);
      else if (value > 0) v = static_cast<uint64_t>(RoundHalfEven(value));
      const int base = RadixBase(FNumberRadix);
      std::string digits;
      // Digits come out lowest first and are put in front: 255 in hexadecimal gives F, then FF.
      // The test at the end lets 0 still write one digit.
      do {
        digits.insert(digits.begin(), kDigits[v % static_cast<uint64_t>(base)]);
        v /= static_cast<uint64_t>(base);
      } while (v != 0);
      return digits;
    }
    case ntSignedInt: {
      // Slightly below 2^63 (about 9.22e18), so the clamped value fits a signed 64-bit integer.
      // NaN is sorted out beforehand because clamp would pass it through.
      const double limit = 9.2e18;
      const int64_t v = std::isnan(value) ? 0 : RoundHalfEven(std::clamp(value, -limit, limit));
      const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
      return std::string(buffer, r.ptr);
    }
    case ntFloat: {
      if (!std::isfinite(value)) value = 0;
      // The largest double has 309 digits before the point; with sign, point and 15 decimals that
      // makes 326 characters, within the buffer.
      const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, FNumberPrecision);
      return r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string("0");
    }
    default: return Text();
  }
}

void TXPEditModel::SetNumberValue(double value) {
  // Without a number type FormatNumber would only return the present text, and SetText would then
  // clear the undo for nothing.
  if (FNumberType == ntNone) return;
  SetText(FormatNumber(value));
}
