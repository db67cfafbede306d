// The translated texts of forms as "Forms.fdb" stores them, and the reader of that file.
//
// The file (little-endian throughout):
//   directory:        count N (4 bytes), then N x (string form name, 4-byte signed offset of the
//                     form's record from the start of the file)
//   form record:      count C (4 bytes), then C x (string component name, component record)
//   component record: count P (4 bytes), then P x (string property key, string translated value)
//   string:           a length byte (255: a 4-byte signed length follows), then that many UTF-16LE
//                     code units, no terminator
// A property key is the property name, "." and the original value quoted: in single quotes, every
// single quote doubled (Caption.'OK'; a property without an original value: Hint.'').
//
// Every count, length and offset is checked against the file's size before anything is read or
// allocated for it: a damaged file raises EFormsDatabaseError naming the file, never reads outside
// it. Lists are sorted after reading; lookups compare names without regard to case.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/RT_Exceptions.h"

class EFormsDatabaseError : public Exception {
 public:
  using Exception::Exception;
};

// Reads `count` bytes at `offset` into `buffer`; false when they cannot all be read.
using TFormsDatabaseReadAt = std::function<bool(uint64_t offset, void* buffer, std::size_t count)>;

// A cursor over the file's bytes that checks every read against the size.
class TFormsDatabaseCursor {
 public:
  TFormsDatabaseCursor(std::string fileName, uint64_t size, TFormsDatabaseReadAt readAt);

  void Seek(int64_t position);
  uint64_t Remaining() const { return FSize - FPosition; }
  int32_t ReadInt32();
  std::string ReadString();
  // A count of entries each at least `minEntrySize` bytes long; raises when they cannot fit.
  uint32_t ReadCount(uint64_t minEntrySize);
  [[noreturn]] void Fail(const std::string& what) const;

 private:
  void ReadBytes(void* buffer, std::size_t count);

  std::string FFileName;
  uint64_t FSize;
  uint64_t FPosition = 0;
  TFormsDatabaseReadAt FReadAt;
};

class TTranslatedProperty {
 public:
  std::string TranslatedValue;
};

class TTranslatedComponent {
 public:
  // The property of that key (without regard to case); nil when absent.
  const TTranslatedProperty* GetProperty(std::string_view name) const;
  void LoadFromStream(TFormsDatabaseCursor& cursor);

 private:
  std::vector<std::pair<std::string, TTranslatedProperty>> FProperties;
};

class TTranslatedForm {
 public:
  const TTranslatedComponent* GetComponent(std::string_view name) const;
  // Reads the form record at the cursor.
  void LoadFromStream(TFormsDatabaseCursor& cursor);

 private:
  std::vector<std::pair<std::string, std::unique_ptr<TTranslatedComponent>>> FComponents;
};

// The directory: form names with the offsets of their records, sorted by name.
using TFormsDirectory = std::vector<std::pair<std::string, int32_t>>;
TFormsDirectory ReadFormsDirectory(TFormsDatabaseCursor& cursor);
// The offset of the form (without regard to case); false when the directory does not hold it.
bool FindFormOffset(const TFormsDirectory& directory, std::string_view formName, int32_t& offset);
// Reads the form record at the offset (checked against the file).
std::unique_ptr<TTranslatedForm> ReadTranslatedForm(TFormsDatabaseCursor& cursor, int32_t offset);
