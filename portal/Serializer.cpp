/*
 * Turns the fields of records into text and back. A record's Serialize or DeSerialize hands its
 * fields to a TSerializer, whose typed Read and Write methods convert the values and pass the text
 * through ReadString and WriteString, which derived serialisers supply. Two small ones here
 * collect field names or work on a positional list of values. Lists hold their items by counted
 * reference, and one shared registry maps external names to class descriptors, so registration has
 * to come before lookup. Number and date texts follow either a fixed form or the user's locale,
 * depending on the kind and on XMLDateTimeFormat.
 */
#include "portal/Serializer.h"

#include <cmath>
#include <cstdio>
#include <mutex>
#include <optional>
#include <utility>

#include "base/RT_Exceptions.h"
#include "base/RT_Numbers.h"
#include "portal/PortalServiceError.h"

namespace portal {

EPortalServiceError::EPortalServiceError(const std::string& message, const std::string& serviceMessage)
    : Exception(message), ServiceMessage(serviceMessage.empty() ? message : serviceMessage) {}

EPortalServiceError::~EPortalServiceError() = default;

// ---- Class references ----------------------------------------------------------------------------

bool TSerializableClass::InheritsFrom(const TSerializableClass& base) const {
  // Descriptors are compared by address, so a class has to keep a single descriptor object. The
  // walk starts at this class itself, which therefore counts as inheriting from itself.
  for (const TSerializableClass* c = this; c; c = c->Parent)
    if (c == &base) return true;
  return false;
}

ComPtr<TSerializable> TSerializableClass::Create() const { return ComPtr<TSerializable>(Construct()); }

// ---- Number texts --------------------------------------------------------------------------------

std::string SerializerFloatToStr(double value) {
  // The special values are settled first because the digit handling below expects a mantissa and
  // an exponent. The zero test also catches negative zero, which is written without a sign.
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  if (value == 0) return "0";
  char buf[40];
  // Rounding happens here, so a carry is already in the exponent when it is read back. For 123.45
  // the buffer holds 1.23450000000000e+02, which leads to the digits 12345 and the exponent 2.
  std::snprintf(buf, sizeof buf, "%.14e", value);  // [-]d.dddddddddddddde[+-]xx, 15 significant digits
  std::string_view text(buf);
  bool negative = text.front() == '-';
  if (negative) text.remove_prefix(1);
  size_t e = text.find('e');
  std::string digits;
  digits += text[0];
  // Starting at position 2 skips the decimal separator whatever character the C locale put there.
  digits.append(text.substr(2, e - 2));
  int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = negative ? "-" : "";
  // Plain notation covers exponents -5 to 14, the largest still fitting the 15 digits kept.
  // Outside it the text is scientific: 1e15 becomes 1E15 and 0.0000015 becomes 1.5E-6.
  if (exponent >= -5 && exponent < 15) {
    if (exponent >= 0) {
      size_t intDigits = static_cast<size_t>(exponent) + 1;
      // Too few digits for the integer part are filled with zeros: 1500 has the digits 15 and
      // exponent 3, so two zeros follow. Otherwise the point goes after intDigits digits, as in
      // 123.45.
      if (digits.size() <= intDigits) {
        out += digits;
        out.append(intDigits - digits.size(), '0');
      } else {
        out.append(digits, 0, intDigits);
        out += '.';
        out.append(digits, intDigits, std::string::npos);
      }
    } else {
      out += "0.";
      // The zeros between the point and the first digit number one less than the negated exponent:
      // 0.00001234 has exponent -5 and gets four.
      out.append(static_cast<size_t>(-exponent - 1), '0');
      out += digits;
    }
  } else {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out.append(digits, 1, std::string::npos);
    }
    out += 'E';
    out += std::to_string(exponent);
  }
  return out;
}

// Tries the text as it stands first, then once more with the user's decimal separator turned into
// a point. With a comma as separator, 1,5 is read as 1.5.
bool SerializerTryStrToFloat(std::string_view text, double& value) {
  if (TryStrToFloat(text, value)) return true;
  char sep = GetUserLocaleSettings().DecimalSeparator;
  // When the separator is a point, or does not occur in the text, a second try would see the same
  // text and fail again.
  if (sep == '.' || text.find(sep) == std::string_view::npos) return false;
  std::string local(text);
  // A point beside the local separator makes the text ambiguous, so 1.234,5 is refused rather than
  // read with a guessed grouping.
  for (char& c : local)
    if (c == sep) c = '.';
    else if (c == '.') return false;
  return TryStrToFloat(local, value);
}

namespace {
std::once_flag gNumberFormatOnce;
TUserLocaleSettings gNumberFormat;
}  // namespace

void InitializeSerializerNumberFormat() {
  // The user's settings are copied once, under call_once, so concurrent first callers get one
  // finished copy. Later changes to the locale do not reach it.
  std::call_once(gNumberFormatOnce, [] {
    gNumberFormat = GetUserLocaleSettings();
    gNumberFormat.DecimalSeparator = '.';
    gNumberFormat.TimeSeparator = ':';
  });
}

const TUserLocaleSettings& SerializerNumberFormat() {
  // Initialising here as well lets a caller ask for the format before the start step has run.
  InitializeSerializerNumberFormat();
  return gNumberFormat;
}

// ---- TSerializable -------------------------------------------------------------------------------

const TSerializableClass TSerializable::SerializableClass{
    "TSerializable", nullptr, []() -> TSerializable* { return NewInstance<TSerializable>(); }};

// These empty defaults let a class override just the hooks it needs; a plain TSerializable writes
// and reads no fields.
void TSerializable::AutoInitialize() {}
void TSerializable::AutoFinalize() {}
void TSerializable::Serialize(TSerializer*) {}
void TSerializable::DeSerialize(TSerializer*) {}
std::string TSerializable::TagName() const { return std::string("XML") + ClassName(); }

void TSerializable::AfterConstruction() {
  try {
    AutoInitialize();
  } catch (...) {
    // When AutoInitialize throws, the base class still completes its own construction step before
    // the object is freed. The same exception then goes on to whoever was creating the object.
    TReferencedObject::AfterConstruction();
    Free();
    throw;
  }
  TReferencedObject::AfterConstruction();
}

int32_t TSerializable::Release() {
  // The atomic decrement lets exactly one caller see the count reach zero, and that caller alone
  // finalises and deletes.
  int32_t count = FRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (count == 0) {
    // Hold the object while it finalises, so references taken and dropped there do not re-enter.
    FRefCount.store(1, std::memory_order_release);
    try {
      BeforeDestruction();
    } catch (...) {
      // Destruction goes on; nothing may escape a Release.
    }
    // The delete goes ahead whatever count finalisation leaves behind, so neither AutoFinalize nor
    // the FOnDestroy callback may keep a reference to the object.
    delete this;
  }
  // The result comes from the local copy, since the object and its counter may be gone by now.
  return count;
}

// FOnDestroy is called after AutoFinalize, so the callback meets an object that has already been
// finalised but whose memory is still valid.
void TSerializable::BeforeDestruction() {
  AutoFinalize();
  if (FOnDestroy) FOnDestroy(this);
}

// Runs the object's own Serialize against a generator that records names instead of writing
// values. The names therefore come out in the order in which Serialize writes the fields.
std::vector<std::string> TSerializable::GetNames() {
  std::vector<std::string> names;
  ComPtr<TNameGenerator> generator(NewInstance<TNameGenerator>());
  generator->Names = &names;
  Serialize(generator.Get());
  return names;
}

std::vector<std::string> TSerializable::GetData() {
  std::vector<std::string> data;
  ComPtr<TDataSerializer> serializer(NewInstance<TDataSerializer>());
  // The serialiser merely points at this local vector, so it must not be used once the method has
  // returned.
  serializer->Data = &data;
  Serialize(serializer.Get());
  return data;
}

// Reverses GetData. Values are matched by position alone, so DeSerialize has to read fields in the
// order Serialize writes them. A list that is too short raises EListError part-way, leaving the
// earlier fields already changed.
void TSerializable::SetData(const std::vector<std::string>& list) {
  std::vector<std::string> data = list;
  ComPtr<TDataSerializer> serializer(NewInstance<TDataSerializer>());
  serializer->Data = &data;
  DeSerialize(serializer.Get());
}

// ---- TSerializableList ---------------------------------------------------------------------------

ZP_SERIALIZABLE_IMPL(TSerializableList, TSerializable)

TSerializableList::TSerializableList() = default;

TSerializableList::TSerializableList(const TSerializableClass* memberClass, bool freeOnClear)
    : MemberClass(memberClass), FreeOnClear(freeOnClear) {}

TSerializableList::~TSerializableList() = default;

namespace {
[[noreturn]] void RaiseListIndex(int32_t index) {
  throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}
}  // namespace

void TSerializableList::CheckIndex(int32_t index) const {
  if (index < 0 || index >= Count()) RaiseListIndex(index);
}

void TSerializableList::Clear() {
  // The items are moved out before they are released. If an item's destruction reaches back to
  // this list, it finds the list empty instead of half cleared.
  std::vector<ComPtr<TSerializable>> dropped;
  dropped.swap(fItems);
}

void TSerializableList::FreeAll() {
  bool saved = std::exchange(FreeOnClear, true);
  Clear();
  FreeOnClear = saved;
}

// Creates an item of MemberClass and appends it. The list keeps the reference, so the returned
// pointer is borrowed and lasts as long as something still holds the item. Without a MemberClass
// nothing is added and the result is null.
TSerializable* TSerializableList::AddNewItem() {
  if (!MemberClass) return nullptr;
  ComPtr<TSerializable> item = MemberClass->Create();
  fItems.push_back(item);
  return item.Get();
}

// Gives the slot itself, not the item, and null instead of an exception for a bad index. The
// address is good only until the list next changes size, because the vector may move its elements.
ComPtr<TSerializable>* TSerializableList::AddressOf(int32_t index) {
  if (index < 0 || index >= Count()) return nullptr;
  return &fItems[static_cast<size_t>(index)];
}

void TSerializableList::Delete(int32_t index) {
  CheckIndex(index);
  // Taking the reference out first delays the item's release until the method returns, after the
  // erase, when the list is consistent again.
  ComPtr<TSerializable> dropped = std::move(fItems[static_cast<size_t>(index)]);
  fItems.erase(fItems.begin() + index);
}

void TSerializableList::SerializeItem(std::string_view, int32_t index, TSerializer* serializer) {
  // A slot may hold null, since Add and Insert take a null item as it comes; such a slot is passed
  // over. A bad index still raises EListError from Get_Items.
  if (TSerializable* item = Get_Items(index)) item->Serialize(serializer);
}

void TSerializableList::DeSerializeItem(std::string_view, int32_t index, TSerializer* serializer) {
  if (TSerializable* item = Get_Items(index)) item->DeSerialize(serializer);
}

TSerializable* TSerializableList::Get_Items(int32_t index) const {
  CheckIndex(index);
  return fItems[static_cast<size_t>(index)].Get();
}

void TSerializableList::Set_Items(int32_t index, TSerializable* item) {
  CheckIndex(index);
  fItems[static_cast<size_t>(index)] = item;
}

// Appends without comparing the item's class with MemberClass, and returns the index of the new
// last slot.
int32_t TSerializableList::Add(TSerializable* item) {
  fItems.emplace_back(item);
  return Count() - 1;
}

// Drops the first slot holding this very object and returns the index it had, or -1 when there is
// none. An object added twice stays in the list once.
int32_t TSerializableList::Remove(TSerializable* item) {
  for (int32_t i = 0; i < Count(); ++i)
    if (fItems[static_cast<size_t>(i)].Get() == item) {
      Delete(i);
      return i;
    }
  return -1;
}

void TSerializableList::Insert(int32_t index, TSerializable* item) {
  // An index equal to Count is allowed here, unlike in CheckIndex, and appends the item.
  if (index < 0 || index > Count()) RaiseListIndex(index);
  fItems.emplace(fItems.begin() + index, item);
}

// ---- Date-time texts -----------------------------------------------------------------------------

namespace {

bool IsDecimal(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

bool ReadDecimal(std::string_view text, int& value) {
  // Nine digits at most keep the value at or below 999999999, so the int arithmetic below cannot
  // overflow.
  if (!IsDecimal(text) || text.size() > 9) return false;
  value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  return true;
}

// "yyyy-mm-dd".
bool ParseXMLDate(std::string_view text, TDateTime& value) {
  size_t a = text.find('-');
  if (a == std::string_view::npos) return false;
  size_t b = text.find('-', a + 1);
  if (b == std::string_view::npos) return false;
  int y, m, d;
  // Digits are required but widths are not, so 2024-3-5 passes as well as 2024-03-05. A leading
  // minus leaves the year empty and fails. Whether the day exists is left to TryEncodeDate.
  if (!ReadDecimal(text.substr(0, a), y) || !ReadDecimal(text.substr(a + 1, b - a - 1), m) ||
      !ReadDecimal(text.substr(b + 1), d))
    return false;
  return TryEncodeDate(y, m, d, value);
}

// "hh:mm[:ss[.fff...]][Z]": fraction digits after the third are dropped, fewer are filled up.
bool ParseXMLTime(std::string_view text, TDateTime& value) {
  // The Z is dropped without any shift of the hour, matching DTtoStr, which appends it without
  // one. A numeric offset such as +02:00 is not understood and makes the parse fail.
  if (!text.empty() && text.back() == 'Z') text.remove_suffix(1);
  size_t a = text.find(':');
  if (a == std::string_view::npos) return false;
  int h, n, s = 0, ms = 0;
  if (!ReadDecimal(text.substr(0, a), h)) return false;
  std::string_view rest = text.substr(a + 1);
  size_t b = rest.find(':');
  // With no second colon b is npos, so the whole rest is taken as minutes and the seconds stay 0.
  if (!ReadDecimal(rest.substr(0, b), n)) return false;
  if (b != std::string_view::npos) {
    std::string_view seconds = rest.substr(b + 1);
    size_t dot = seconds.find('.');
    if (!ReadDecimal(seconds.substr(0, dot), s)) return false;
    if (dot != std::string_view::npos) {
      std::string_view fraction = seconds.substr(dot + 1);
      // The whole fraction is checked before it is cut, so a stray character after the third digit
      // still fails the parse.
      if (!IsDecimal(fraction)) return false;
      std::string three(fraction.substr(0, 3));
      // Filling on the right keeps the decimal weight: .5 becomes 500 ms, not 5, and .123456 is
      // cut to 123 ms.
      three.resize(3, '0');
      ReadDecimal(three, ms);
    }
  }
  return TryEncodeTime(h, n, s, ms, value);
}

// Fills with zeros on the left up to the width; a longer number is kept whole, never cut.
std::string Pad(int value, int width) {
  std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), '0');
  return text;
}

// The user's long time format: h/hh, n/nn, s/ss, z/zzz, AMPM, ":" as the time separator.
std::string FormatLocaleTime(int h, int n, int s, int ms, const TUserLocaleSettings& fs) {
  const std::string& pattern = fs.LongTimeFormat;
  bool twelve = pattern.find("AMPM") != std::string::npos;
  std::string out;
  for (size_t i = 0; i < pattern.size();) {
    auto starts = [&](std::string_view p) { return pattern.compare(i, p.size(), p) == 0; };
    // On a twelve-hour clock both 0 and 12 show as 12, and 13 shows as 1.
    int hour = twelve ? ((h % 12) == 0 ? 12 : h % 12) : h;
    // Longer tokens are tested before their own prefixes, or hh would come out as two single
    // hours. The pattern h:nn:ss AMPM at 13:05:09 gives 1:05:09, a blank and the PM text.
    // Unrecognised characters are copied as they are.
    if (starts("AMPM")) { out += h < 12 ? fs.TimeAMString : fs.TimePMString; i += 4; }
    else if (starts("hh")) { out += Pad(hour, 2); i += 2; }
    else if (starts("h")) { out += std::to_string(hour); i += 1; }
    else if (starts("nn")) { out += Pad(n, 2); i += 2; }
    else if (starts("n")) { out += std::to_string(n); i += 1; }
    else if (starts("ss")) { out += Pad(s, 2); i += 2; }
    else if (starts("s")) { out += std::to_string(s); i += 1; }
    else if (starts("zzz")) { out += Pad(ms, 3); i += 3; }
    else if (starts("z")) { out += std::to_string(ms); i += 1; }
    else if (pattern[i] == ':') { out += fs.TimeSeparator; i += 1; }
    else { out += pattern[i]; i += 1; }
  }
  return out;
}

// A time written in the user's conventions: h<sep>n[<sep>s] with an optional AM/PM marker.
bool ParseLocaleTime(std::string_view text, const TUserLocaleSettings& fs, TDateTime& value) {
  std::string t(text);
  // Stays -1 when no marker is found, which means the hour is on a 24-hour clock.
  int pm = -1;
  for (auto [marker, isPm] : {std::pair<const std::string&, int>(fs.TimeAMString, 0),
                              std::pair<const std::string&, int>(fs.TimePMString, 1)}) {
    // An empty marker would be found at position 0 of any text, so a locale without AM and PM
    // texts has to skip the search.
    size_t p = marker.empty() ? std::string::npos : t.find(marker);
    if (p != std::string::npos) {
      t.erase(p, marker.size());
      pm = isPm;
    }
  }
  while (!t.empty() && t.back() == ' ') t.pop_back();
  while (!t.empty() && t.front() == ' ') t.erase(0, 1);
  int parts[3] = {0, 0, 0};
  int count = 0;
  size_t start = 0;
  while (count < 3) {
    size_t sep = t.find(fs.TimeSeparator, start);
    // When no separator is left, the length runs past the end and substr cuts it, so the last part
    // is the remaining text. Blanks inside a part make it fail.
    if (!ReadDecimal(std::string_view(t).substr(start, sep - start), parts[count])) return false;
    ++count;
    if (sep == std::string::npos) break;
    start = sep + 1;
  }
  // Hours and minutes are the least that counts as a time; missing seconds stay 0.
  if (count < 2) return false;
  int h = parts[0];
  if (pm >= 0) {
    if (h < 1 || h > 12) return false;
    // Maps 12 to 0 before adding the half day: 12 AM becomes 0, 12 PM becomes 12 and 1 PM becomes
    // 13.
    h = (h % 12) + (pm ? 12 : 0);
  }
  return TryEncodeTime(h, parts[1], parts[2], 0, value);
}

// "yyyy<sep>mm<sep>dd" in the user's date separator.
bool ParseLocaleDate(std::string_view text, const TUserLocaleSettings& fs, TDateTime& value) {
  size_t a = text.find(fs.DateSeparator);
  if (a == std::string_view::npos) return false;
  size_t b = text.find(fs.DateSeparator, a + 1);
  if (b == std::string_view::npos) return false;
  int y, m, d;
  if (!ReadDecimal(text.substr(0, a), y) || !ReadDecimal(text.substr(a + 1, b - a - 1), m) ||
      !ReadDecimal(text.substr(b + 1), d))
    return false;
  return TryEncodeDate(y, m, d, value);
}

// Joins a date and a time of day (both as day counts) into one value.
TDateTime Combine(TDateTime date, TDateTime time) { return date >= 0 ? date + time : date - time; }

}  // namespace

// Gives the null marker for NullDateTime, for NaN or infinity, and for a value too far out to be
// decoded. Otherwise XMLDateTimeFormat chooses between the fixed form, with milliseconds, and the
// user's conventions, where the combined date and time stop at seconds.
std::string TSerializer::DTtoStr(TDateTimeFormat format, TDateTime value) {
  if (value == NullDateTime || !std::isfinite(value)) return std::string(NullMarker);
  int y, m, d, h, n, s, ms;
  try {
    DecodeDateTime(value, y, m, d, h, n, s, ms);
  } catch (const EConvertError&) {
    return std::string(NullMarker);
  }
  if (XMLDateTimeFormat) {
    std::string date = Pad(y, 4) + "-" + Pad(m, 2) + "-" + Pad(d, 2);
    std::string time = Pad(h, 2) + ":" + Pad(n, 2) + ":" + Pad(s, 2) + "." + Pad(ms, 3) + "Z";
    switch (format) {
      case dtf_date: return date;
      case dtf_time: return time;
      default: return date + "T" + time;
    }
  }
  TUserLocaleSettings fs = GetUserLocaleSettings();
  if (format == dtf_time) return FormatLocaleTime(h, n, s, ms, fs);
  std::string ds(1, fs.DateSeparator), ts(1, fs.TimeSeparator);
  return Pad(y, 4) + ds + Pad(m, 2) + ds + Pad(d, 2) + " " + Pad(h, 2) + ts + Pad(n, 2) + ts + Pad(s, 2);
}

// Never raises for bad text: the null marker and anything that cannot be read give 0, and a
// readable date is kept when the time after it is not. XMLDateTimeFormat must be set as it was
// when the text was written.
TDateTime TSerializer::StrtoDT(const std::string& text, TDateTimeFormat format) {
  if (text == NullMarker) return 0;
  TDateTime date = 0, time = 0;
  std::string_view t(text);
  if (XMLDateTimeFormat) {
    size_t tPos = t.find('T');
    std::string_view before = t.substr(0, tPos);
    std::string_view after = tPos == std::string_view::npos ? std::string_view() : t.substr(tPos + 1);
    if (format == dtf_date) return ParseXMLDate(before, date) ? date : 0;
    // A time may stand alone or follow a date; with a T in the text, what precedes it is ignored.
    if (format == dtf_time) return ParseXMLTime(tPos == std::string_view::npos ? t : after, time) ? time : 0;
    // Without a hyphen there is no date, so a text like 08:30:00 is read as a time of day.
    if (before.find('-') == std::string_view::npos) return ParseXMLTime(before, time) ? time : 0;
    if (!ParseXMLDate(before, date)) return 0;
    if (after.empty()) return date;
    if (!ParseXMLTime(after, time)) return date;  // a time that does not parse leaves the date alone
    return Combine(date, time);
  }
  TUserLocaleSettings fs = GetUserLocaleSettings();
  if (format == dtf_time) return ParseLocaleTime(t, fs, time) ? time : 0;
  size_t blank = t.find(' ');
  if (!ParseLocaleDate(t.substr(0, blank), fs, date)) {
    // A time alone is accepted too.
    return ParseLocaleTime(t, fs, time) ? time : 0;
  }
  if (blank == std::string_view::npos || format == dtf_date) return date;
  // Only the first blank splits date from time, so a time such as 1:05 PM keeps its own blank and
  // marker.
  if (!ParseLocaleTime(t.substr(blank + 1), fs, time)) return date;
  // For dates before day zero the time is subtracted, since the fraction counts as a magnitude:
  // day -2 at 06:00 is -2.25, not -1.75.
  return Combine(date, time);
}

// ---- TSerializer: base behaviour and value kinds -------------------------------------------------

ZP_SERIALIZABLE_IMPL(TSerializer, TSerializable)

namespace {
// Get and Peek return references, so the empty token they hand out has to outlive the call.
const std::string kNoToken;

// Returns at least one entry, even for an empty text, which is what lets WriteEnum use the last
// entry without a check.
std::vector<std::string_view> SplitNames(std::string_view names) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (true) {
    size_t bar = names.find('|', start);
    out.push_back(names.substr(start, bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return out;
}

// Leading blanks, an optional sign, then decimal digits or hexadecimal digits after "$" or "0x";
// reading stops at the first other character; 0 without digits.
int64_t LeadingInt64(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Digits are gathered unsigned so that overflow wraps instead of being undefined, and the lowest
  // int64 value can be read. The sign is applied at the end: -$10 gives -16.
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else break;
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
  }
  return negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
}
}  // namespace

void TSerializer::Put(std::string_view) {}
void TSerializer::PutLn(std::string_view) {}
const std::string& TSerializer::Get() { return kNoToken; }
std::string TSerializer::GetLn() { return std::string(); }
const std::string& TSerializer::Peek() { return kNoToken; }
bool TSerializer::GetLine(std::string& line) {
  line.clear();
  return true;
}
int32_t TSerializer::PutLine(std::string_view) { return 0; }
int32_t TSerializer::Write(std::string_view) { return 0; }
void TSerializer::ParseError(const std::string&) {}
void TSerializer::Flush() {}
bool TSerializer::ChildExist(std::string_view) { return true; }
std::string TSerializer::ReadString(std::string_view) { return std::string(); }
void TSerializer::WriteString(std::string_view, const std::string&) {}

// Sets the pattern for the readers here: empty text leaves the caller's value untouched, so a
// default survives an absent field. The null marker gives NullInteger, and text that is no number
// gives 0.
void TSerializer::ReadInteger(std::string_view name, int32_t& value) {
  std::string text = ReadString(name);
  if (text.empty()) return;
  value = text == NullMarker ? NullInteger : StrToIntDef(text, 0);
}

void TSerializer::WriteInteger(std::string_view name, int32_t value) {
  WriteString(name, value == NullInteger ? std::string(NullMarker) : std::to_string(value));
}

void TSerializer::ReadBoolean(std::string_view name, uint8_t& value) {
  std::string text = ReadString(name);
  if (text.empty()) return;
  if (text == NullMarker) value = NullBoolean;
  else value = (text == "true" || text == "1") ? 1 : 0;
}

void TSerializer::WriteBoolean(std::string_view name, uint8_t value) {
  WriteString(name, value == NullBoolean ? std::string(NullMarker) : value ? "true" : "false");
}

void TSerializer::ReadFloat(std::string_view name, float& value) {
  std::string text = ReadString(name);
  if (text.empty()) return;
  if (text == NullMarker) {
    value = NullSingle;
    return;
  }
  double d = 0;
  value = SerializerTryStrToFloat(text, d) ? static_cast<float>(d) : 0.0f;
}

void TSerializer::WriteFloat(std::string_view name, float value) {
  // The float is widened to double and written with 15 digits, so 0.1f comes out as
  // 0.100000001490116.
  WriteString(name, value == NullSingle ? std::string(NullMarker) : SerializerFloatToStr(value));
}

void TSerializer::ReadDouble(std::string_view name, double& value) {
  std::string text = ReadString(name);
  if (text.empty()) return;
  if (text == NullMarker) {
    value = NullDouble;
    return;
  }
  double d = 0;
  value = SerializerTryStrToFloat(text, d) ? d : 0.0;
}

void TSerializer::WriteDouble(std::string_view name, double value) {
  // Null is recognised by comparing texts, not values, so a double that differs from NullDouble
  // only beyond the fifteenth digit is also written as null. The null text is worked out once, on
  // first use.
  static const std::string nullText = SerializerFloatToStr(NullDouble);
  std::string text = SerializerFloatToStr(value);
  WriteString(name, text == nullText ? std::string(NullMarker) : text);
}

void TSerializer::ReadDateTime(std::string_view name, TDateTime& value) {
  std::string text = ReadString(name);
  if (!text.empty()) value = StrtoDT(text, dtf_datetime);
}

void TSerializer::WriteDateTime(std::string_view name, TDateTime value) {
  WriteString(name, DTtoStr(dtf_datetime, value));
}

void TSerializer::ReadDate(std::string_view name, TDateTime& value) {
  std::string text = ReadString(name);
  if (!text.empty()) value = StrtoDT(text, dtf_date);
}

void TSerializer::WriteDate(std::string_view name, TDateTime value) { WriteString(name, DTtoStr(dtf_date, value)); }

void TSerializer::ReadTime(std::string_view name, TDateTime& value) {
  std::string text = ReadString(name);
  if (!text.empty()) value = StrtoDT(text, dtf_time);
}

void TSerializer::WriteTime(std::string_view name, TDateTime value) { WriteString(name, DTtoStr(dtf_time, value)); }

// Finds the ordinal by an exact, case-sensitive match. An unknown name gives ordinal 0, while
// empty text leaves the value alone.
void TSerializer::ReadEnum(std::string_view name, uint8_t& value, std::string_view names) {
  std::string text = ReadString(name);
  if (text.empty()) return;
  std::vector<std::string_view> entries = SplitNames(names);
  value = 0;
  // The bound of 256 keeps the index within the one-byte ordinal.
  for (size_t i = 0; i < entries.size() && i < 256; ++i)
    if (entries[i] == text) {
      value = static_cast<uint8_t>(i);
      break;
    }
}

void TSerializer::WriteEnum(std::string_view name, uint8_t value, std::string_view names) {
  std::vector<std::string_view> entries = SplitNames(names);
  std::string_view entry = value < entries.size() ? entries[value] : entries.back();
  WriteString(name, std::string(entry));
}

void TSerializer::ReadInt64(std::string_view name, int64_t& value) {
  std::string text = ReadString(name);
  if (!text.empty()) value = LeadingInt64(text);
}

void TSerializer::WriteInt64(std::string_view name, int64_t value) { WriteString(name, std::to_string(value)); }

// Currency uses the user's decimal separator in both directions, unlike the other number kinds,
// and has no null marker. A point is accepted as well; grouping characters are not removed.
void TSerializer::ReadCurrency(std::string_view name, double& value) {
  std::string text = ReadString(name);
  if (text.empty()) return;
  char sep = GetUserLocaleSettings().DecimalSeparator;
  for (char& c : text)
    if (c == sep) c = '.';
  double d = 0;
  value = TryStrToFloat(text, d) ? d : 0.0;
}

void TSerializer::WriteCurrency(std::string_view name, double value) {
  std::string text = SerializerFloatToStr(value);
  char sep = GetUserLocaleSettings().DecimalSeparator;
  // Replaces the point after formatting, so 1234.5 is written as 1234,5 where the separator is a
  // comma.
  for (char& c : text)
    if (c == '.') c = sep;
  WriteString(name, text);
}

// Nested objects and lists are ignored unless a derived serialiser overrides these methods;
// reading a polymorphic object then yields null.
void TSerializer::ReadObject(std::string_view, TSerializable*) {}
void TSerializer::WriteObject(std::string_view, TSerializable*) {}
ComPtr<TSerializable> TSerializer::ReadPolyObject(std::string_view, const TSerializableClass&) { return nullptr; }
void TSerializer::WritePolyObject(std::string_view, TSerializable*) {}
void TSerializer::WriteEncodedArray(std::string_view, TSerializableList*) {}
void TSerializer::ReadEncodedArray(std::string_view, TSerializableList*) {}
void TSerializer::ReadList(std::string_view, TSerializableList*) {}
void TSerializer::WriteList(std::string_view, TSerializableList*) {}
void TSerializer::ReadPolyList(std::string_view, TSerializableList*) {}
void TSerializer::ReadDOTNETPolyList(std::string_view, TSerializableList*) {}
void TSerializer::WritePolyList(std::string_view, TSerializableList*) {}
void TSerializer::WriteDOTNetPolyList(std::string_view, std::string_view, TSerializableList*) {}
void TSerializer::ReadStrings(std::string_view, std::vector<std::string>&) {}
void TSerializer::WriteStrings(std::string_view, const std::vector<std::string>&) {}
void TSerializer::WriteEncodedStrings(std::string_view, const std::vector<std::string>&) {}
void TSerializer::ReadEncodedStrings(std::string_view, std::vector<std::string>&) {}

// With ShortXMLTag the opening tag loses its attributes and equals the closing one; otherwise the
// type attribute stays in.
std::string_view TSerializer::StartTag(std::string_view name) const { return ShortXMLTag ? EndTag(name) : name; }

// Keeps what precedes the first blank: Login xsi:type="Text" gives Login. A name without a blank
// is returned whole. The result is a view into the caller's text and must not outlive it.
std::string_view TSerializer::EndTag(std::string_view name) { return name.substr(0, name.find(' ')); }

// ---- Name and data serialisers -------------------------------------------------------------------

ZP_SERIALIZABLE_IMPL(TNameGenerator, TSerializer)

void TNameGenerator::WriteString(std::string_view name, const std::string&) {
  // The name arrives with its type attribute, which EndTag cuts off so that bare element names are
  // collected.
  if (Names) Names->emplace_back(EndTag(name));
}

ZP_SERIALIZABLE_IMPL(TDataSerializer, TSerializer)

void TDataSerializer::WriteString(std::string_view, const std::string& text) {
  if (Data) Data->push_back(text);
}

std::string TDataSerializer::ReadString(std::string_view) {
  int32_t count = Data ? static_cast<int32_t>(Data->size()) : 0;
  // Raises instead of returning empty text, because an empty text would look like a field to leave
  // unchanged.
  if (Index < 0 || Index >= count) RaiseListIndex(Index);
  // Moves on by one value per read, whatever name was asked for, so reading one field too many or
  // too few shifts the ones after it.
  return (*Data)[static_cast<size_t>(Index++)];
}

// ---- Class registry ------------------------------------------------------------------------------

namespace {
struct TSerializableRegistration {
  std::string ExternalName;
  // Points at the class's descriptor without owning it, so the descriptor has to live as long as
  // the registry.
  const TSerializableClass* Class;
};

// Built on first use, so registering from another static initialiser works in any initialisation
// order. Registration must be finished before threads look classes up, since an append may move
// the entries.
std::vector<TSerializableRegistration>& Registry() {
  static std::vector<TSerializableRegistration> registry;
  return registry;
}
}  // namespace

void RegisterSerializableClass(const std::string& name, const TSerializableClass& serializableClass) {
  Registry().push_back({name, &serializableClass});
}

// The first entry with the name decides, even if a later one would fit better. An unknown name, or
// a class not derived from baseClass, gives baseClass, so the result can always be used as a
// baseClass.
const TSerializableClass& FindSerializableClass(std::string_view name, const TSerializableClass& baseClass) {
  for (const TSerializableRegistration& r : Registry())
    if (r.ExternalName == name) return r.Class->InheritsFrom(baseClass) ? *r.Class : baseClass;
  return baseClass;
}

// The reverse lookup: a class registered under several names gives the earliest one, and an
// unregistered class gives an empty string.
std::string GetSerializableClassName(const TSerializableClass& serializableClass) {
  for (const TSerializableRegistration& r : Registry())
    if (r.Class == &serializableClass) return r.ExternalName;
  return std::string();
}

std::string GetSerializableClassName(const TSerializable* object) {
  return object ? GetSerializableClassName(object->ClassType()) : std::string();
}

// Lists the names in registration order, with a name registered twice appearing twice.
std::vector<std::string> GetSerializableClassNames() {
  std::vector<std::string> names;
  for (const TSerializableRegistration& r : Registry()) names.push_back(r.ExternalName);
  return names;
}

}  // namespace portal
