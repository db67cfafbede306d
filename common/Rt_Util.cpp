/*
 * Provides text edits, lenient number parsing, a word reader for streams and memory, and small
 * geometry and buffer helpers. Most functions depend only on their arguments; the word readers
 * also share one line counter for the whole process, which callers reset and read separately. A
 * reader call skips delimiters, takes one word and leaves the position where the next call must
 * continue, so successive calls walk through the input. The integer forms build on the word forms
 * and turn unusable words into -1.
 */
#include "common/Rt_Util.h"

#include <algorithm>
#include <atomic>
#include <istream>

#include "base/RT_IniReader.h"
#include "base/RT_Numbers.h"
#include "base/RT_Text.h"

namespace {

// Editing with the encoded bytes lets the functions below compare and remove a whole character
// even when it takes several bytes.
std::string EncodeChar(char32_t c) {
  std::string s;
  AppendUtf8(s, c);
  return s;
}

std::string_view TrimControlAndBlanks(std::string_view s) {
  // Without the cast, bytes of 128 and above would be negative where char is signed and would be
  // trimmed as if they were control codes, damaging UTF-8 letters at the ends.
  auto isTrimmed = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  while (!s.empty() && isTrimmed(s.front())) s.remove_prefix(1);
  while (!s.empty() && isTrimmed(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

// ---- Text edits ---------------------------------------------------------------------------------

std::string IncludeTrailingChar(std::string_view text, char32_t c) {
  // An empty text does not end with the character, so it becomes that character alone;
  // IncludeTrailingBackslash and IncludeLeadingChar keep an empty text empty instead.
  const std::string ch = EncodeChar(c);
  std::string result(text);
  if (!text.ends_with(ch)) result += ch;
  return result;
}

std::string ExcludeTrailingChar(std::string_view text, char32_t c) {
  const std::string ch = EncodeChar(c);
  // One occurrence is removed at most, so "a//" without its trailing "/" becomes "a/".
  if (text.ends_with(ch)) text.remove_suffix(ch.size());
  return std::string(text);
}

std::string IncludeLeadingChar(std::string_view text, char32_t c) {
  if (text.empty()) return {};
  const std::string ch = EncodeChar(c);
  if (text.starts_with(ch)) return std::string(text);
  return ch + std::string(text);
}

std::string StripLeadingSlash(std::string_view text) {
  if (!text.empty() && (text.front() == '\\' || text.front() == '/')) text.remove_prefix(1);
  return std::string(text);
}

std::string IncludeTrailingBackslash(std::string_view text) {
  // An empty path must stay empty, since a lone backslash would name the root of the current
  // drive.
  if (text.empty()) return {};
  return IncludeTrailingChar(text, U'\\');
}

std::string PadRight(std::string_view text, std::size_t length, char32_t fill) {
  std::string result(text);
  const std::string ch = EncodeChar(fill);
  // The width comes from Utf8Length rather than the byte count, so multi-byte letters do not
  // shorten the padding. A text that is already long enough is returned whole, not cut.
  for (std::size_t n = Utf8Length(text); n < length; ++n) result += ch;
  return result;
}

std::string AddQuotes(std::string_view text) {
  // The size test keeps a single quote mark from counting as both the opening and the closing one.
  // Quotes inside the text are not escaped.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return std::string(text);
  std::string result;
  result.reserve(text.size() + 2);
  result += '"';
  result += text;
  result += '"';
  return result;
}

bool SameTextTrimmed(std::string_view a, std::string_view b) {
  // The exact comparison spares identical texts the trimming and folding.
  return a == b || AsciiSameText(TrimControlAndBlanks(a), TrimControlAndBlanks(b));
}

// ---- Numbers ------------------------------------------------------------------------------------

bool TryParseInteger(std::string_view text, int32_t& value) { return TryParseInteger(text, value, true); }

bool TryParseInt64(std::string_view text, int64_t& value) {
  // Only a truly empty text reads as zero; one made of blanks goes to the parser.
  if (text.empty()) {
    value = 0;
    return true;
  }
  return TryStrToInt64(text, value);
}

std::string IntegerToText(int32_t value) { return std::to_string(value); }

// Each digit shifts the result left by four bits: "0x1F" gives 1, then 16 + 15 = 31. Beyond eight
// digits the highest ones are shifted out, and "FFFFFFFF" comes back as -1. One bad character
// discards everything for the default, while an empty text or a bare "0x" gives 0.
int32_t HexToIntDef(std::string_view text, int32_t defaultValue) {
  if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  uint32_t value = 0;
  for (char c : text) {
    uint32_t digit;
    if (c >= '0' && c <= '9')
      digit = static_cast<uint32_t>(c - '0');
    else if (c >= 'A' && c <= 'F')
      digit = static_cast<uint32_t>(c - 'A' + 10);
    else if (c >= 'a' && c <= 'f')
      digit = static_cast<uint32_t>(c - 'a' + 10);
    else
      return defaultValue;
    value = (value << 4) | digit;
  }
  return static_cast<int32_t>(value);
}

std::size_t PosInWideString(std::u16string_view sub, std::u16string_view text) {
  if (sub.empty()) return 0;
  const std::size_t at = text.find(sub);
  // Positions count UTF-16 units from 1, which leaves 0 free to mean "not found".
  return at == std::u16string_view::npos ? 0 : at + 1;
}

uint32_t StringChecksum(std::string_view text) {
  uint32_t sum = 0;
  uint32_t position = 0;
  // Weighting by position makes the order count: "AB" gives 1*65 + 2*66 = 197, but "BA" gives 196.
  // The sum wraps at 32 bits, and NextUtf8CodePoint moves i forward, so the loop has no step of
  // its own.
  for (std::size_t i = 0; i < text.size();) sum += ++position * static_cast<uint32_t>(NextUtf8CodePoint(text, i));
  return sum;
}

int32_t MaxInteger(int32_t a, int32_t b) { return a > b ? a : b; }
int32_t MinInteger(int32_t a, int32_t b) { return a < b ? a : b; }

bool IsReservedDeviceName(std::string_view text) {
  // The whole text must be the device name, so "con" matches but "con.txt" does not.
  const std::string upper = AsciiUpperCase(text);
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "CLOCK$" || upper == "NUL") return true;
  return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '0' &&
         upper[3] <= '9';
}

int64_t VersionTextToInt64(std::string_view text) {
  uint64_t parts[4] = {0, 0, 0, 0};
  std::size_t field = 0;
  for (char c : text) {
    if (c == '.') {
      ++field;
    } else if (c >= '0' && c <= '9') {
      // Digits after the fourth field are checked but not stored.
      if (field < 4) parts[field] = parts[field] * 10 + static_cast<uint64_t>(c - '0');
    } else {
      return 0;
    }
  }
  const uint64_t value = parts[0] * 0xFFFFFFFFFFFFull + parts[1] * 0xFFFFFFFFull + parts[2] * 0xFFFFull + parts[3];
  return static_cast<int64_t>(value);
}

double ReadIniFloat(const TIniReader& ini, std::string_view section, std::string_view name,
                    const TFormatSettings& settings, double defaultValue) {
  std::string text = ini.ReadString(section, name, {});
  if (text.empty()) return defaultValue;
  if (settings.DecimalSeparator != '.') {
    // The number reader knows only "."; a "." in the text is not a decimal point under these settings.
    if (text.find('.') != std::string::npos) return defaultValue;
    std::replace(text.begin(), text.end(), settings.DecimalSeparator, '.');
  }
  double value;
  return TryStrToFloat(text, value) ? value : defaultValue;
}

// ---- Word reader --------------------------------------------------------------------------------

namespace {

// Shared by both readers and all threads. Only CRs are counted, so a CR LF pair is one line and a
// lone LF is none. Relaxed order is enough because no other data depends on the count.
constinit std::atomic<int32_t> gTextTokenLineCounter{0};

bool IsTokenDelimiter(char c) {
  switch (c) {
    case '\0': case '\t': case '\n': case '\r': case ' ': case '\'': case '(': case ')': case ',':
      return true;
    default:
      return false;
  }
}

bool ReadTokenChar(std::istream& in, char& c) {
  if (!in.get(c)) return false;
  if (c == '\r') gTextTokenLineCounter.fetch_add(1, std::memory_order_relaxed);
  return true;
}

}  // namespace

// afterQuote is true only when the character just before the word was a quote; such a word runs to
// the next quote and may hold blanks and commas. From "a, 'b c' d" successive calls give "a", "b
// c" and "d". An empty result means either the end of the input or an empty quoted word.
std::string ReadTextToken(std::istream& in) {
  std::string word;
  char c;
  bool afterQuote = false;
  for (;;) {
    if (!ReadTokenChar(in, c)) return word;
    if (!IsTokenDelimiter(c)) break;
    if (c == '\'') {
      if (afterQuote) {
        // '' is an empty quoted word; whatever follows it up to the next delimiter is dropped.
        for (int next; (next = in.peek()) != std::char_traits<char>::eof() && next != '\'';)
          if (ReadTokenChar(in, c) && IsTokenDelimiter(c)) break;
        return word;
      }
      afterQuote = true;
    } else {
      afterQuote = false;
    }
  }
  // A quote that ends a word (or the dropped rest of '') stays in the stream, so the next word
  // starts right after a quote and is quoted (a second quote then being an empty quoted word), as if
  // the reader remembered the last character it took. Other delimiters that end a word are taken.
  word += c;
  // Peeking first leaves a closing quote unread, while an ordinary delimiter is consumed by the
  // read below.
  for (int next; (next = in.peek()) != std::char_traits<char>::eof() && next != '\'';) {
    ReadTokenChar(in, c);
    if (!afterQuote && IsTokenDelimiter(c)) break;
    word += c;
  }
  return word;
}

int32_t ReadTextTokenAsInteger(std::istream& in) {
  int32_t value;
  // A word that really is "-1" cannot be told from a missing or malformed number.
  return TryStrToInt(ReadTextToken(in), value) ? value : -1;
}

// The result points into the text and is valid only as long as that text's storage. On entry pos
// must not lie beyond the end of the text.
std::string_view ReadTextToken(std::string_view text, size_t& pos) {
  // The same steps as the stream reader, taking characters by moving `pos`: the word is one run of
  // the text's bytes, and the CRs taken are counted once at the end.
  const size_t start = pos;
  const size_t size = text.size();
  // Has to run before every return, because it counts the CRs between start and the final pos.
  const auto countLines = [&] {
    const auto crs = std::count(text.begin() + static_cast<std::ptrdiff_t>(start),
                                text.begin() + static_cast<std::ptrdiff_t>(pos), '\r');
    if (crs) gTextTokenLineCounter.fetch_add(static_cast<int32_t>(crs), std::memory_order_relaxed);
  };
  bool afterQuote = false;
  char c;
  for (;;) {
    if (pos >= size) return countLines(), std::string_view();
    c = text[pos++];
    if (!IsTokenDelimiter(c)) break;
    if (c == '\'') {
      if (afterQuote) {
        while (pos < size && text[pos] != '\'')
          if (IsTokenDelimiter(text[pos++])) break;
        return countLines(), std::string_view();
      }
      afterQuote = true;
    } else {
      afterQuote = false;
    }
  }
  const size_t wordStart = pos - 1;
  // wordEnd trails pos so that a consumed delimiter stays out of the word: "ab,c" read from 0
  // returns "ab" with wordEnd 2 and leaves pos at 3.
  size_t wordEnd = pos;
  while (pos < size && text[pos] != '\'') {
    c = text[pos++];
    if (!afterQuote && IsTokenDelimiter(c)) break;
    wordEnd = pos;
  }
  countLines();
  return text.substr(wordStart, wordEnd - wordStart);
}

int32_t ReadTextTokenAsInteger(std::string_view text, size_t& pos) {
  int32_t value;
  return TryStrToInt(ReadTextToken(text, pos), value) ? value : -1;
}

void ResetTextTokenLineCounter() { gTextTokenLineCounter.store(0, std::memory_order_relaxed); }
int32_t GetTextTokenLineCounter() { return gTextTokenLineCounter.load(std::memory_order_relaxed); }

// ---- Geometry and buffers -----------------------------------------------------------------------

TSize MakeSize(int32_t width, int32_t height) { return TSize{width, height}; }

// Differences wrap in 32 bits like the rest of the framework's integer arithmetic.
int32_t GetRectWidth(const TRect& r) {
  // The subtraction is done unsigned because signed overflow is undefined; Right 2147483647 with
  // Left -1 gives -2147483648.
  return static_cast<int32_t>(static_cast<uint32_t>(r.Right) - static_cast<uint32_t>(r.Left));
}
int32_t GetRectHeight(const TRect& r) {
  return static_cast<int32_t>(static_cast<uint32_t>(r.Bottom) - static_cast<uint32_t>(r.Top));
}

char16_t* AllocWideCharBuffer(std::size_t count, char16_t*& buffer) {
  // The parentheses zero the whole array, so a text shorter than count is terminated without
  // further work. The caller owns the array and frees it with delete[]; a pointer already held in
  // buffer is overwritten, not freed.
  buffer = new char16_t[count]();
  return buffer;
}
