/*
 * Provides string lists with hashed buckets, and helpers that escape, split, search and load text.
 * The hash list picks a bucket from a CRC of the key and leaves the exact match to that bucket's
 * sorted list, so hashing and comparing must agree on case. The buckets are made on first use, and
 * every access goes through Buckets(). Loading reads raw bytes first and then turns them into
 * valid UTF-8 according to the byte order mark.
 */
#include "common/RT_StrUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_set>

#include "base/RT_Text.h"
#include "platform/FileSystem.h"

namespace {

// Valid UTF-8 sequences are kept; every byte of an ill-formed part becomes "?".
std::string SanitizeUtf8(std::string_view s) {
  std::string result;
  result.reserve(s.size());
  for (size_t pos = 0; pos < s.size();) {
    const size_t start = pos;
    const char32_t c = NextUtf8CodePoint(s, pos);
    const std::string_view part = s.substr(start, pos - start);
    if (c == kReplacementCharacter && part != "\xEF\xBF\xBD")
      result.append(part.size(), '?');
    else
      result.append(part);
  }
  return result;
}

std::string Utf16BytesToUtf8(std::string_view bytes, bool bigEndian) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  // Stops before an unpaired last byte, which is answered with "?" below. The bytes 41 00 make
  // 0x0041, "A", in little-endian order; big-endian text has them as 00 41.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
    units += static_cast<char16_t>(bigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0);
  }
  std::string text = Utf16ToUtf8(units);
  if (bytes.size() % 2 != 0) text += '?';  // half a character at the end
  return text;
}

}  // namespace

int TFastStringList::CompareStrings(std::string_view a, std::string_view b) const {
  // Must not treat more keys as equal than BucketOf folds, which is a to z only; otherwise equal
  // keys could sit in different buckets.
  return CaseSensitive() ? TStringList::CompareStrings(a, b) : AsciiCompareText(a, b);
}

std::unique_ptr<TFastStringList> CreateFastStringList() { return std::make_unique<TFastStringList>(); }

THashStringList::THashStringList(bool isCaseSensitive) : caseSensitive_(isCaseSensitive) {}

std::unique_ptr<TFastStringList> THashStringList::CreateBucketList(bool caseSensitive) {
  auto list = std::make_unique<TFastStringList>();
  list->SetCaseSensitive(caseSensitive);
  return list;
}

std::array<std::unique_ptr<TFastStringList>, THashStringList::BucketCount>& THashStringList::Buckets() const {
  // Makes all buckets on the first access, even from a const method, hence the const_cast. The
  // settings are applied here whatever CreateBucketList has set, and sorting is needed because
  // lookups go through Find.
  if (!bucketsMade_) {
    auto* self = const_cast<THashStringList*>(this);
    for (auto& bucket : buckets_) {
      bucket = self->CreateBucketList(caseSensitive_);
      bucket->SetCaseSensitive(caseSensitive_);
      bucket->SetDuplicates(dupIgnore);
      bucket->SetSorted(true);
    }
    bucketsMade_ = true;
  }
  return buckets_;
}

namespace {

// The CRC of every byte value, so that a step is one lookup.
constexpr std::array<uint16_t, 256> kCrc16CcittTable = [] {
  std::array<uint16_t, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    uint16_t crc = static_cast<uint16_t>(byte << 8);
    // The byte starts in the high half and is shifted out bit by bit. Byte 1 starts as 0x0100,
    // reaches 0x8000 after seven shifts, and the eighth drops that bit and leaves 0x1021.
    for (int bit = 0; bit < 8; ++bit) crc = static_cast<uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    table[byte] = crc;
  }
  return table;
}();

// Two steps at once: the CRC is linear, so after the bytes b0 and b1 the state (h, l) becomes
// kCrc16PairTable[h ^ b0] ^ kCrc16CcittTable[l ^ b1], two lookups that do not wait for each other.
constexpr std::array<uint16_t, 256> kCrc16PairTable = [] {
  std::array<uint16_t, 256> table{};
  // After one step from x the low byte of the entry moves up and its high byte selects the next
  // entry. For x = 1 the entry is 0x1021, so the result is 0x2100 ^ table[0x10] = 0x2100 ^ 0x1231
  // = 0x3331.
  for (unsigned x = 0; x < 256; ++x)
    table[x] = static_cast<uint16_t>(kCrc16CcittTable[x] << 8 ^ kCrc16CcittTable[kCrc16CcittTable[x] >> 8]);
  return table;
}();

inline uint16_t Crc16Step(uint16_t crc, uint8_t byte) {
  return static_cast<uint16_t>((crc << 8) ^ kCrc16CcittTable[((crc >> 8) ^ byte) & 0xFFu]);
}

}  // namespace

uint16_t Crc16CcittUpdate(uint16_t crc, uint8_t byte) { return Crc16Step(crc, byte); }

// Feeds the length in characters and then each character into a CRC that starts at 0xFFFF. Keys
// that compare equal must get the same bucket, so without case sensitivity a to z become capitals
// first: "ab" and "AB" both feed 2, 0x41, 0x42. Both paths below follow this one scheme.
int THashStringList::BucketOf(std::string_view key) const {
  // An ASCII key (nearly every one) is its own code points and length: its bytes two at a time.
  if (IsAscii(key)) {
    const uint8_t fold = caseSensitive_ ? 0 : 'a' - 'A';
    const auto byte = [&](size_t i) {
      const auto c = static_cast<uint8_t>(key[i]);
      return static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - fold : c);
    };
    uint16_t crc = Crc16Step(0xFFFF, static_cast<uint8_t>(key.size() & 0xFFu));
    size_t i = 0;
    for (; i + 2 <= key.size(); i += 2)
      crc = kCrc16PairTable[(crc >> 8) ^ byte(i)] ^ kCrc16CcittTable[(crc & 0xFFu) ^ byte(i + 1)];
    // A key of odd length has one byte left after the pairs: "abc" takes a and b together, then c
    // alone.
    if (i < key.size()) crc = Crc16Step(crc, byte(i));
    // The mask keeps the low bits and reaches every bucket only if BucketCount is a power of two.
    return crc & (BucketCount - 1);
  }
  uint16_t crc = Crc16Step(0xFFFF, static_cast<uint8_t>(Utf8Length(key) & 0xFFu));
  for (size_t pos = 0; pos < key.size();) {
    char32_t c = NextUtf8CodePoint(key, pos);
    if (!caseSensitive_ && c >= U'a' && c <= U'z') c -= U'a' - U'A';
    // Only the low byte counts, so U+0141 feeds 0x41 just like "A". Such keys may share a bucket,
    // but Find still tells them apart.
    crc = Crc16Step(crc, static_cast<uint8_t>(c & 0xFFu));
  }
  return crc & (BucketCount - 1);
}

void THashStringList::AddValue(std::string_view key, TObject* value) { Bucket(key).AddObject(key, value); }

// Go by the result and not by the value: a key stored with a null object answers true and null.
bool THashStringList::GetValue(std::string_view key, TObject*& value) const {
  const TFastStringList& bucket = Bucket(key);
  int index = 0;
  const bool found = bucket.Find(key, index);
  value = found ? bucket.Objects(index) : nullptr;
  return found;
}

// Removes the entry without deleting the object, which is handed to the caller.
bool THashStringList::ExtractValue(std::string_view key, TObject*& value) {
  TFastStringList& bucket = Bucket(key);
  int index = 0;
  value = nullptr;
  if (!bucket.Find(key, index)) return false;
  value = bucket.Objects(index);
  bucket.Delete(index);
  return true;
}

bool THashStringList::KeyExists(std::string_view key) const {
  int index = 0;
  return Bucket(key).Find(key, index);
}

void THashStringList::GetKeyIndex(std::string_view key, int& bucket, int& index) const {
  bucket = BucketOf(key);
  // The bucket is answered even for a missing key, but the index is then -1, whatever Find left in
  // it. A found index holds only until that bucket changes.
  if (!Buckets()[static_cast<size_t>(bucket)]->Find(key, index)) index = -1;
}

TFastStringList& THashStringList::GetHashStrings(int bucket) const {
  if (bucket < 0 || bucket >= BucketCount) RaiseListIndexError(bucket);
  return *Buckets()[static_cast<size_t>(bucket)];
}

TObject* THashStringList::GetValueFromIndex(int bucket, int index) const { return GetHashStrings(bucket).Objects(index); }

int THashStringList::Count() const {
  int count = 0;
  for (const auto& bucket : Buckets()) count += bucket->Count();
  return count;
}

// Drops the entries and leaves their objects alive; DestroyAllObjects is the one that frees them.
void THashStringList::Clear() {
  for (auto& bucket : Buckets()) bucket->Clear();
}

// Collects each object once, so one stored under two keys is not deleted twice. The list is
// emptied before the first delete, so a destructor that looks into it finds no pointers to dying
// objects.
void THashStringList::DestroyAllObjects() {
  std::vector<TObject*> objects;
  std::unordered_set<TObject*> seen;
  for (const auto& bucket : Buckets())
    for (int i = 0; i < bucket->Count(); ++i)
      if (TObject* object = bucket->Objects(i); object != nullptr && seen.insert(object).second) objects.push_back(object);
  Clear();
  for (TObject* object : objects) delete object;
}

// Goes backwards, because a deletion shifts the later entries down and a forward loop would skip
// one. The object itself is not deleted.
void THashStringList::RemoveValues(const TObject* value) {
  for (auto& bucket : Buckets())
    for (int i = bucket->Count() - 1; i >= 0; --i)
      if (bucket->Objects(i) == value) bucket->Delete(i);
}

void THashStringList::SetCaseSensitive(bool value) {
  caseSensitive_ = value;
  for (auto& bucket : Buckets()) bucket->SetCaseSensitive(value);
}

// Compares exactly, with case, and the text must be longer than the prefix: "abc" starts with "ab"
// but not with "abc".
bool StartsWithText(std::string_view text, std::string_view prefix) {
  return text.size() > prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// Makes "|" and CR LF disappear from the text, with "~" doubled so that UnescapeLineBreaks can
// reverse it: "a|b~" becomes "a~2b~~". A CR or LF on its own passes unchanged.
std::string EscapeLineBreaks(std::string_view text) {
  std::string result;
  result.reserve(text.size() + text.size() / 8);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '~') {
      result += "~~";
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      result += "~1";
      ++i;
    } else if (c == '|') {
      result += "~2";
    } else {
      result += c;
    }
  }
  return result;
}

std::string UnescapeLineBreaks(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A "~" at the very end has no second character and is kept as it is.
    if (text[i] != '~' || i + 1 == text.size()) {
      result += text[i];
      continue;
    }
    const char next = text[i + 1];
    if (next == '1')
      result += "\r\n";
    else if (next == '2')
      result += '|';
    else if (next == '~')
      result += '~';
    // An unknown marker such as "~x" is dropped whole. Its second character may take several
    // bytes, so a full code point is skipped to avoid leaving half of it behind.
    size_t pos = i + 1;
    NextUtf8CodePoint(text, pos);  // the marker's second character, whatever it is
    i = pos - 1;
  }
  return result;
}

// Blanks separate items as well as the delimiter does, and quotes protect both. With a comma, the
// text a, "b ""c""", gives three items: a, then b "c", then an empty one.
std::vector<std::string> SplitDelimitedText(std::string_view text, char delimiter) {
  std::vector<std::string> items;
  const auto isBlank = [](char c) { return c != '\0' && static_cast<unsigned char>(c) <= ' '; };
  size_t p = 0;
  const size_t n = text.size();
  while (p < n && isBlank(text[p])) ++p;
  while (p < n) {
    std::string item;
    if (text[p] == '"') {
      ++p;
      while (p < n) {
        if (text[p] == '"') {
          // Inside quotes a doubled quote stands for one; a single quote ends the item. Without a
          // closing quote the item runs to the end of the text.
          if (p + 1 < n && text[p + 1] == '"') {
            item.push_back('"');
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        item.push_back(text[p++]);
      }
    } else {
      const size_t start = p;
      while (p < n && static_cast<unsigned char>(text[p]) > ' ' && text[p] != delimiter) ++p;
      item.assign(text.substr(start, p - start));
    }
    items.push_back(std::move(item));
    while (p < n && isBlank(text[p])) ++p;
    if (p < n && text[p] == delimiter) {
      // A delimiter as the last character announces one more, empty item, which the loop would not
      // reach: "a," gives two items.
      if (p + 1 == n) items.emplace_back();
      do {
        ++p;
      } while (p < n && isBlank(text[p]));
    }
  }
  return items;
}

std::string LoadAnsiStringFromFile(const std::string& fileName) {
  std::string bytes;
  int errorNumber = 0;
  bool openFailed = false;
  if (!platform_fs::ReadAllFileBytes(fileName, bytes, errorNumber, openFailed)) {
    // The error number is put into the message only when opening failed; both cases raise the same
    // type, so callers need one handler.
    if (openFailed) throw EFOpenError("Cannot open file \"" + fileName + "\": " + std::strerror(errorNumber));
    throw EFOpenError("Cannot read file \"" + fileName + "\"");
  }
  return bytes;
}

std::string LoadTextFromFile(const std::string& fileName) {
  const std::string bytes = LoadAnsiStringFromFile(fileName);
  const std::string_view view(bytes);
  // The mark decides the decoding and is cut off. Text without one is taken as UTF-8, with
  // ill-formed bytes replaced.
  if (view.starts_with("\xEF\xBB\xBF")) return SanitizeUtf8(view.substr(3));
  if (view.starts_with("\xFF\xFE")) return Utf16BytesToUtf8(view.substr(2), false);
  if (view.starts_with("\xFE\xFF")) return Utf16BytesToUtf8(view.substr(2), true);
  return SanitizeUtf8(view);
}

// The order of the list decides, not the place in the text. The answer counts characters from 1:
// for "b", "a" in "éab", "b" is found at byte offset 3, after two characters, so the result is 3.
int PosOfAny(const std::vector<std::string>& substrings, std::string_view text) {
  for (const std::string& s : substrings) {
    // An empty string would match at the start of every text and hide the ones after it.
    if (s.empty()) continue;
    const size_t pos = text.find(s);
    if (pos != std::string_view::npos) return static_cast<int>(Utf8Length(text.substr(0, pos))) + 1;
  }
  return 0;
}
