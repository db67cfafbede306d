// String lists and small text services: a string list with an ASCII-only case-insensitive
// comparison, a text-keyed map with 1024 sorted buckets, a reversible single-line escape, the
// reading of delimited texts, whole-file readers and two search functions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/RT_Classes.h"
#include "base/RT_Exceptions.h"
#include "platform/RT_MemoryStream.h"

// A string list whose case-insensitive comparison folds only "a"-"z" (ordinal, no locale); the
// case-sensitive comparison is the string list's own.
class TFastStringList : public TStringList {
 protected:
  int CompareStrings(std::string_view a, std::string_view b) const override;
};

// A new empty list: case-insensitive, unsorted.
std::unique_ptr<TFastStringList> CreateFastStringList();

// A map from text keys to objects it does not own, spread over 1024 sorted bucket lists by a
// CRC-16 of the key. A key added again keeps its first object.
class THashStringList {
 public:
  static constexpr int BucketCount = 1024;

  explicit THashStringList(bool isCaseSensitive);
  THashStringList(const THashStringList&) = delete;
  THashStringList& operator=(const THashStringList&) = delete;
  virtual ~THashStringList() = default;

  void AddValue(std::string_view key, TObject* value);
  // Absent: false and nullptr.
  bool GetValue(std::string_view key, TObject*& value) const;
  // As GetValue, and removes the entry when found.
  bool ExtractValue(std::string_view key, TObject*& value);
  bool KeyExists(std::string_view key) const;
  // The key's bucket and its index there (-1 when absent).
  void GetKeyIndex(std::string_view key, int& bucket, int& index) const;
  // The bucket a key belongs in under this map's case rule.
  int KeyBucket(std::string_view key) const { return BucketOf(key); }
  // A bucket or index out of range raises EListError.
  TObject* GetValueFromIndex(int bucket, int index) const;
  TFastStringList& GetHashStrings(int bucket) const;
  int GetHashStringsCount() const { return BucketCount; }
  int Count() const;

  // Empties every bucket; the objects are not freed.
  void Clear();
  // Frees every stored object once (also one stored under several keys), after emptying every
  // bucket, so that a destructor that removes its own entries finds them gone.
  void DestroyAllObjects();
  // Removes every entry whose object is value.
  void RemoveValues(const TObject* value);

  bool CaseSensitive() const { return caseSensitive_; }
  // Entries already present stay in the bucket where they are.
  void SetCaseSensitive(bool value);


 protected:
  // Makes one bucket list; the map sorts it and sets its case rule.
  virtual std::unique_ptr<TFastStringList> CreateBucketList(bool caseSensitive);

 private:
  // The bucket number of a key under this map's case rule.
  int BucketOf(std::string_view key) const;
  std::array<std::unique_ptr<TFastStringList>, BucketCount>& Buckets() const;
  TFastStringList& Bucket(std::string_view key) const { return *Buckets()[static_cast<size_t>(BucketOf(key))]; }

  bool caseSensitive_;
  // Made through CreateBucketList on first use, so that a derived class's factory is the one used.
  mutable std::array<std::unique_ptr<TFastStringList>, BucketCount> buckets_;
  mutable bool bucketsMade_ = false;
};

// One CRC-16/CCITT-FALSE update step (polynomial 0x1021, most significant bit first); start with
// 0xFFFF, no final inversion.
uint16_t Crc16CcittUpdate(uint16_t crc, uint8_t byte);

// True when text is strictly longer than prefix and begins with it (case counts).
bool StartsWithText(std::string_view text, std::string_view prefix);

// "~" -> "~~", then CR LF -> "~1", then "|" -> "~2": one line, no "|".
std::string EscapeLineBreaks(std::string_view text);
// The reverse, in one pass: "~1" -> CR LF, "~2" -> "|", "~~" -> "~"; "~" with any other
// character drops both; a final "~" stays.
std::string UnescapeLineBreaks(std::string_view text);

// The items of a delimited text, the class library's delimited-text reading with '"' as quote:
// items are separated by the delimiter or by blanks (characters up to code 32), a quoted item loses
// its quotes (two quotes inside stand for one), and a delimiter at the very end adds an empty item.
std::vector<std::string> SplitDelimitedText(std::string_view text, char delimiter);
// The items of a comma text: SplitDelimitedText with "," as delimiter.
inline std::vector<std::string> ParseCommaText(std::string_view text) { return SplitDelimitedText(text, ','); }

// The file readers raise EFOpenError (platform/RT_MemoryStream.h) for a file that cannot be opened or read.

// The whole file's bytes, unchanged (opened read-only).
std::string LoadAnsiStringFromFile(const std::string& fileName);
// The whole file as text: a byte-order mark selects UTF-8 or UTF-16 (either order); without one,
// valid UTF-8 is kept and every other byte above 127 becomes "?".
std::string LoadTextFromFile(const std::string& fileName);

// Position (from 1, in characters) of the first of the substrings, tried in order, that occurs in
// the text; 0 when none does. An empty substring occurs nowhere.
int PosOfAny(const std::vector<std::string>& substrings, std::string_view text);
