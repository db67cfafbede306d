/*
 * Holds a list of name and value pairs, reads it from text of the form "name=value|name=value" and
 * writes it back. Names and values are cleaned as they enter, so lookups can compare stored names
 * directly, and the typed readers all start from the same search by name. The list never turns the
 * escaped forms "[]" and "{}" back into "|" and "="; callers do that with UnescapeParameterValue.
 * The free functions work on plain text: the readers go through a per-thread cache of the last
 * parsed text, while the writers parse into a temporary list, change it and write the whole text
 * anew.
 */
#include "common/Rt_Param.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "base/RT_Classes.h"
#include "base/RT_Numbers.h"
#include "base/RT_Text.h"
#include "platform/ComBase.h"

namespace {

// The format ends a text at its first zero character.
std::string_view CutAtZero(std::string_view s) {
  const size_t zero = s.find('\0');
  return zero == std::string_view::npos ? s : s.substr(0, zero);
}

// Removes every character with code 32 or less from both ends. Bytes of multi-byte UTF-8
// sequences are all above 127, so a byte test is a character test.
std::string_view TrimParameterText(std::string_view s) {
  size_t begin = 0;
  size_t end = s.size();
  while (begin < end && static_cast<unsigned char>(s[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(s[end - 1]) <= 32) --end;
  return s.substr(begin, end - begin);
}

// The cut comes before the trim, so blanks in front of a zero character go too: "ab", blank, zero,
// "cd" becomes "ab".
std::string CleanText(std::string_view s) { return std::string(TrimParameterText(CutAtZero(s))); }

// Appends s with "|" (and, when asked, "=") in the escaped form, so that it cannot split a pair.
void AppendGuarded(std::string& out, std::string_view s, bool guardEquals) {
  for (char c : s) {
    if (c == '|')
      out += "[]";
    else if (c == '=' && guardEquals)
      out += "{}";
    else
      out += c;
  }
}

// The capacity counts the closing zero, so a text of 5 characters needs 6. When it does not fit,
// the buffer is left untouched; callers rely on this to keep or clear the old contents themselves.
bool CopyIfFits(std::string_view text, char* buffer, size_t capacity) {
  if (text.size() + 1 > capacity) return false;
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return true;
}

// Handed out by GetState_ParameterAsPChar for a missing name. StrDispose recognises it by its
// address, so it must stay one single object and must never be written to.
char sharedEmptyText[1] = {'\0'};

// The per-thread copy of the text parsed last and the list parsed from it.
struct TLookupCache {
  // Tells a cache that has never been used from one holding an empty text, since both have an
  // empty `text`.
  bool filled = false;
  std::string text;
  TParameterList list;
  uint64_t parses = 0;
};

// Reads the named value with the given reader; missing or unreadable: false, output untouched.
template <class T, class Reader>
bool ReadValue(const TParameterList& list, std::string_view name, T& value, Reader read) {
  const TParameter* item = list.GetState_ParameterByName(name);
  // The reader fills a local first, so a reader that fails halfway cannot disturb the caller's
  // value.
  T result{};
  if (item == nullptr || !read(item->Value(), result)) return false;
  value = result;
  return true;
}

TLookupCache& LookupCache() {
  // One cache per thread, so no locking is needed. A list or parameter taken from it is valid only
  // until the same thread parses another text.
  static thread_local TLookupCache cache;
  return cache;
}

// Parses the text into the cache unless it holds the same text already; answers the cached list.
const TParameterList& CachedList(std::string_view text) {
  TLookupCache& cache = LookupCache();
  if (!cache.filled || cache.text != text) {
    cache.text.assign(text);
    cache.filled = true;
    // Parses the stored copy and not the argument, because SetState needs a closing zero, which a
    // string_view does not promise.
    cache.list.SetState(cache.text.c_str());
    ++cache.parses;
  }
  return cache.list;
}

}  // namespace

TParameter::TParameter(std::string_view name, std::string_view value)
    : name_(CleanText(name)), value_(CleanText(value)) {}

// For names that have already been through CleanText; the tag selects this constructor so that the
// name is moved in without a second trim. The value is still cleaned here.
TParameter::TParameter(NameTrimmed, std::string name, std::string_view value)
    : name_(std::move(name)), value_(CleanText(value)) {}

void TParameter::SetName(std::string_view name) { name_ = CleanText(name); }

void TParameter::SetValue(std::string_view value) { value_ = CleanText(value); }

TParameter* TParameterList::Items(int index) const {
  if (index < 0 || index >= Count()) RaiseListIndexError(index);
  // The list keeps ownership. Each parameter is a separate heap object, so the pointer survives
  // additions to the list but not the removal of that parameter.
  return items_[static_cast<size_t>(index)].get();
}

void TParameterList::SetState(const char* text) {
  ClearAllParameters();
  if (text == nullptr) return;
  const char* start = text;
  const char* name = nullptr;  // set while a value is being read
  size_t nameLength = 0;
  for (const char* p = text;; ++p) {
    const char c = *p;
    // Only the first "=" of a part separates; later ones belong to the value. "A=1=2|B|C=" gives A
    // with "1=2" and C with an empty value, while B, having no "=", is dropped.
    if (c == '=' && name == nullptr) {
      name = start;
      nameLength = static_cast<size_t>(p - start);
      start = p + 1;
    } else if (c == '|' || c == '\0') {
      if (name != nullptr)
        SetState_AddParameter(std::string_view(name, nameLength), std::string_view(start, static_cast<size_t>(p - start)));
      if (c == '\0') break;
      name = nullptr;
      start = p + 1;
    }
  }
}

void TParameterList::SetState_FromString(const std::string& text) { SetState(text.c_str()); }

void TParameterList::GetState_ToString(std::string& text) const {
  text.clear();
  for (const auto& item : items_) {
    // Every written parameter contains at least "=", so the text is empty only before the first
    // one.
    if (!text.empty()) text += '|';
    // "=" must be escaped in a name, where it would end the name too early, but can stand in a
    // value, because SetState splits at the first one only.
    AppendGuarded(text, item->Name(), true);
    text += '=';
    // An empty value is written as one blank, which the trim on reading turns back into an empty
    // value.
    if (item->Value().empty())
      text += ' ';
    else
      AppendGuarded(text, item->Value(), false);
  }
}

bool TParameterList::GetState(char* buffer, size_t capacity) const {
  if (buffer == nullptr || capacity == 0) return false;
  std::string text;
  GetState_ToString(text);
  if (CopyIfFits(text, buffer, capacity)) return true;
  buffer[0] = '\0';
  return false;
}

void TParameterList::Append(std::string trimmedName, std::string_view value) {
  items_.push_back(std::unique_ptr<TParameter>(new TParameter(TParameter::NameTrimmed{}, std::move(trimmedName), value)));
}

// Expects a cleaned name. ASCII case is ignored, and among duplicates the first one wins.
int TParameterList::IndexOfName(std::string_view trimmedName) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (AsciiSameText(items_[i]->Name(), trimmedName)) return static_cast<int>(i);
  return -1;
}

// Does not look for an existing name, so duplicates can arise and keep their order. A name that is
// empty after cleaning is silently ignored.
void TParameterList::SetState_AddParameter(std::string_view name, std::string_view value) {
  std::string trimmed = CleanText(name);
  if (trimmed.empty()) return;
  Append(std::move(trimmed), value);
}

// With `canReplace` false an existing parameter keeps its value. Replacing changes only the first
// of several duplicates, and does so in place, so its position and pointers to it remain.
void TParameterList::SetState_AddOrReplaceParameter(std::string_view name, std::string_view value, bool canReplace) {
  std::string trimmed = CleanText(name);
  if (trimmed.empty()) return;
  const int index = IndexOfName(trimmed);
  if (index < 0)
    Append(std::move(trimmed), value);
  else if (canReplace)
    items_[static_cast<size_t>(index)]->SetValue(value);
}

void TParameterList::SetState_AddParameterAsString(std::string_view name, const std::string& value) {
  SetState_AddParameter(name, value);
}

void TParameterList::SetState_AddParameterAsBoolean(std::string_view name, bool value) {
  SetState_AddParameter(name, value ? "True" : "False");
}

void TParameterList::SetState_AddParameterAsInteger(std::string_view name, int32_t value) {
  SetState_AddParameter(name, std::to_string(value));
}

void TParameterList::SetState_AddParameterAsInt64(std::string_view name, int64_t value) {
  SetState_AddParameter(name, std::to_string(value));
}

void TParameterList::SetState_AddParameterAsDouble(std::string_view name, double value) {
  SetState_AddParameter(name, FloatToStr(value));
}

TParameter* TParameterList::GetState_ParameterByName(std::string_view name) const {
  const int index = IndexOfName(CleanText(name));
  return index < 0 ? nullptr : items_[static_cast<size_t>(index)].get();
}

// Unlike the number readers, this one overwrites the output with an empty text when the name is
// missing.
bool TParameterList::GetState_ParameterAsString(std::string_view name, std::string& value) const {
  const TParameter* item = GetState_ParameterByName(name);
  value = item ? item->Value() : std::string();
  return item != nullptr;
}

bool TParameterList::GetState_ParameterAsPChar(std::string_view name, char*& value) const {
  const TParameter* item = GetState_ParameterByName(name);
  if (item == nullptr) {
    value = sharedEmptyText;
    return false;
  }
  const std::string& text = item->Value();
  // The caller owns this copy and gives it back through StrDispose, which is also correct for the
  // shared empty text.
  value = new char[text.size() + 1];
  std::memcpy(value, text.c_str(), text.size() + 1);
  return true;
}

bool TParameterList::GetState_ParameterAsLongInt(std::string_view name, int32_t& value) const {
  return ReadValue(*this, name, value, TryStrToInt);
}

bool TParameterList::GetState_ParameterAsInteger(std::string_view name, int32_t& value) const {
  return GetState_ParameterAsLongInt(name, value);
}

bool TParameterList::GetState_ParameterAsWord(std::string_view name, uint16_t& value) const {
  int32_t number = 0;
  if (!GetState_ParameterAsLongInt(name, number)) return false;
  // Keeps the low 16 bits instead of rejecting larger numbers: 65537 gives 1 and -1 gives 65535.
  value = static_cast<uint16_t>(static_cast<uint32_t>(number) & 0xFFFFu);
  return true;
}

bool TParameterList::GetState_ParameterAsSmallInt(std::string_view name, int16_t& value) const {
  uint16_t low = 0;
  if (!GetState_ParameterAsWord(name, low)) return false;
  // The same 16 bits read as signed, so 40000 gives -25536.
  value = static_cast<int16_t>(low);
  return true;
}

bool TParameterList::GetState_ParameterAsInt64(std::string_view name, int64_t& value) const {
  return ReadValue(*this, name, value, TryStrToInt64);
}

bool TParameterList::GetState_ParameterAsReal(std::string_view name, float& value) const {
  return ReadValue(*this, name, value, [](std::string_view text, float& result) {
    double number = 0;
    if (!TryStrToFloat(text, number)) return false;
    // A finite number beyond the float range, such as 1e39, counts as unreadable, because
    // converting it would be undefined. Infinities and NaN pass through.
    if (std::isfinite(number) && std::fabs(number) > std::numeric_limits<float>::max()) return false;
    result = static_cast<float>(number);
    return true;
  });
}

bool TParameterList::GetState_ParameterAsDouble(std::string_view name, double& value) const {
  const TParameter* item = GetState_ParameterByName(name);
  if (item == nullptr) return false;
  // Uses StrToFloat and not the Try form, so a result of false means only that the name is
  // missing.
  value = StrToFloat(item->Value());
  return true;
}

bool TParameterList::GetState_ParameterAsBoolean(std::string_view name, bool& value) const {
  const TParameter* item = GetState_ParameterByName(name);
  if (item == nullptr) return false;
  // Anything but "True" in any case reads as false, "1" included; the result still says that the
  // parameter was found.
  value = AsciiSameText(item->Value(), "True");
  return true;
}

bool TParameterList::GetState_ParameterAsWordBool(std::string_view name, int16_t& value) const {
  bool flag = false;
  if (!GetState_ParameterAsBoolean(name, flag)) return false;
  value = Bool32(flag);
  return true;
}

bool TParameterList::SetState_RemoveByName(std::string_view name) {
  const int index = IndexOfName(CleanText(name));
  if (index < 0) return false;
  // Removes the first match only; a later duplicate then becomes the one that lookups find.
  items_.erase(items_.begin() + index);
  return true;
}

void StrDispose(char* text) {
  if (text != sharedEmptyText) delete[] text;
}

bool GetParameterValue(const char* text, std::string_view name, std::string& value) {
  value.clear();
  if (text == nullptr || *text == '\0') return false;
  const TParameter* item = CachedList(text).GetState_ParameterByName(name);
  if (item == nullptr) return false;
  value = item->Value();
  return true;
}

bool GetParameterValueFromString(const std::string& text, std::string_view name, std::string& value) {
  return GetParameterValue(text.c_str(), name, value);
}

bool GetParameterValueToBuffer(const char* text, std::string_view name, char* destination, size_t capacity) {
  const bool writable = destination != nullptr && capacity > 0;
  // Emptied before any check of the text, so that every failure leaves an empty string in a usable
  // buffer.
  if (writable) destination[0] = '\0';
  if (text == nullptr || *text == '\0') return false;
  const TParameter* item = CachedList(text).GetState_ParameterByName(name);
  if (!writable || item == nullptr) return false;
  return CopyIfFits(item->Value(), destination, capacity);
}

bool SetParameterValueInBuffer(char* buffer, size_t capacity, std::string_view name, std::string_view value) {
  // The closing zero must lie within the capacity, otherwise parsing would run past the buffer.
  if (buffer == nullptr || std::memchr(buffer, '\0', capacity) == nullptr) return false;
  TParameterList list;
  list.SetState(buffer);
  list.SetState_AddOrReplaceParameter(name, value, true);
  std::string text;
  list.GetState_ToString(text);
  // The list holds its own copies, so overwriting the buffer it was parsed from is harmless. If
  // the new text is too long, the old one stays.
  return CopyIfFits(text, buffer, capacity);
}

// The whole text is rewritten in cleaned form: setting b to 2 in " a = 1 |x" gives "a=1|b=2".
void SetParameterValueInString(std::string& text, std::string_view name, std::string_view value) {
  TParameterList list;
  list.SetState_FromString(text);
  list.SetState_AddOrReplaceParameter(name, value, true);
  list.GetState_ToString(text);
}

// Guards "=" as well, so a whole parameter text can travel as one value: "A=1|B=2" becomes
// "A{}1[]B{}2".
std::string EscapeParameterValue(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  AppendGuarded(result, text, true);
  return result;
}

// Counts the calling thread's parses only; repeated lookups in an unchanged text do not raise it.
uint64_t ParameterCacheParseCount() { return LookupCache().parses; }

bool ParameterNameHolds(std::string_view name, std::string_view part) {
  const std::string_view whole = TrimParameterText(CutAtZero(name));
  const std::string_view wanted = TrimParameterText(CutAtZero(part));
  // An empty part is held by no name, and the length test spares the loop a part longer than the
  // name.
  if (wanted.empty() || wanted.size() > whole.size()) return false;
  for (size_t at = 0; at + wanted.size() <= whole.size(); ++at)
    if (AsciiSameText(whole.substr(at, wanted.size()), wanted)) return true;
  return false;
}

std::string UnescapeParameterValue(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // At the last character the view is just one character long, so it matches neither pair and is
    // copied as it is.
    const std::string_view pair = text.substr(i, 2);
    if (pair == "{}") {
      out += '=';
      ++i;
    } else if (pair == "[]") {
      out += '|';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}
