// Parameter strings: the named values that travel with every command, such as
// "ObjectKind=All|Quit=True". Pairs are separated by "|"; inside a pair the first "=" separates the
// name from the value (later ones belong to the value). Names compare with only the ASCII letters
// "a"-"z" folded; names and values are trimmed of every character with code 32 or less.
//
// Texts are UTF-8 and end at their first zero character. Every write into a caller's buffer takes
// the buffer's capacity in bytes, terminating zero included; a text that does not fit is never
// written in part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TParameterList;

// One name/value pair, both kept trimmed.
class TParameter {
 public:
  TParameter(std::string_view name, std::string_view value);

  const std::string& Name() const { return name_; }
  const std::string& Value() const { return value_; }
  void SetName(std::string_view name);
  void SetValue(std::string_view value);

 private:
  friend class TParameterList;
  struct NameTrimmed {};
  // For the list: the name is already trimmed, only the value is trimmed here.
  TParameter(NameTrimmed, std::string name, std::string_view value);

  std::string name_;
  std::string value_;
};

// The pairs of one parameter string in insertion order. Names need not be unique: every lookup
// finds the first item of a name. The list owns its items.
class TParameterList {
 public:
  TParameterList() = default;
  TParameterList(const TParameterList&) = delete;
  TParameterList& operator=(const TParameterList&) = delete;
  TParameterList(TParameterList&&) noexcept = default;
  TParameterList& operator=(TParameterList&&) noexcept = default;
  ~TParameterList() = default;

  int Count() const { return static_cast<int>(items_.size()); }
  // Index outside 0..Count()-1: EListError.
  TParameter* Items(int index) const;

  // Clears the list and reads the text into it; segments without "=", with an empty name, and
  // empty segments are dropped. A null text reads as empty.
  void SetState(const char* text);
  void SetState_FromString(const std::string& text);

  // Writes "name=value" pairs joined by "|" (an empty value as one blank) into the buffer.
  // When the text and its zero do not fit in capacity bytes, the buffer holds an empty text and
  // the answer is false; a null buffer or zero capacity answers false and writes nothing.
  bool GetState(char* buffer, size_t capacity) const;
  void GetState_ToString(std::string& text) const;

  void ClearAllParameters() { items_.clear(); }

  // An empty trimmed name adds nothing. A "|" in a value, or a "|" or "=" in a name, could not be
  // read back as the same pair; when the list is written they take the form EscapeParameterValue
  // gives them, so that one pair stays one pair.
  void SetState_AddParameter(std::string_view name, std::string_view value);
  void SetState_AddOrReplaceParameter(std::string_view name, std::string_view value, bool canReplace);
  void SetState_AddParameterAsString(std::string_view name, const std::string& value);
  void SetState_AddParameterAsBoolean(std::string_view name, bool value);
  void SetState_AddParameterAsInteger(std::string_view name, int32_t value);
  void SetState_AddParameterAsInt64(std::string_view name, int64_t value);
  // General format, 15 significant digits, "." whatever the locale.
  void SetState_AddParameterAsDouble(std::string_view name, double value);

  // The first item of that (trimmed) name, or nullptr.
  TParameter* GetState_ParameterByName(std::string_view name) const;

  // Found: the value and true. Not found: an empty string and false.
  bool GetState_ParameterAsString(std::string_view name, std::string& value) const;
  // Found: a new zero-terminated copy (free it with StrDispose) and true. Not found: a shared
  // empty text and false (StrDispose ignores it).
  bool GetState_ParameterAsPChar(std::string_view name, char*& value) const;
  // The whole-number getters answer false and leave the output alone when the parameter is
  // missing, empty or not a whole number (decimal, or hexadecimal after "$", "x", "0x").
  bool GetState_ParameterAsLongInt(std::string_view name, int32_t& value) const;
  bool GetState_ParameterAsInteger(std::string_view name, int32_t& value) const;
  // The low 16 bits of the 32-bit number.
  bool GetState_ParameterAsWord(std::string_view name, uint16_t& value) const;
  bool GetState_ParameterAsSmallInt(std::string_view name, int16_t& value) const;
  bool GetState_ParameterAsInt64(std::string_view name, int64_t& value) const;
  // False, output untouched, when missing, not a number, or outside the range of a float.
  bool GetState_ParameterAsReal(std::string_view name, float& value) const;
  // Missing: false. Found but not a number: EConvertError.
  bool GetState_ParameterAsDouble(std::string_view name, double& value) const;
  // Found: true; the value is true exactly for "True" in any ASCII case. Missing: output untouched.
  bool GetState_ParameterAsBoolean(std::string_view name, bool& value) const;
  // As GetState_ParameterAsBoolean, storing -1 for true and 0 for false.
  bool GetState_ParameterAsWordBool(std::string_view name, int16_t& value) const;

  // Removes the first item of that name; true when one was removed.
  bool SetState_RemoveByName(std::string_view name);

 private:
  int IndexOfName(std::string_view trimmedName) const;
  void Append(std::string trimmedName, std::string_view value);

  std::vector<std::unique_ptr<TParameter>> items_;
};

// Frees a text from GetState_ParameterAsPChar; null and the shared empty text are ignored.
void StrDispose(char* text);

// Looks a name up in a parameter text. The text is parsed into a per-thread list only when it
// differs from the one parsed last (content, not buffer address, is compared), so reading several
// values of one command parses it once. The value is emptied first; a null or empty text is false.
bool GetParameterValue(const char* text, std::string_view name, std::string& value);
bool GetParameterValueFromString(const std::string& text, std::string_view name, std::string& value);
// Writes an empty text into the destination first (when given with a capacity). Found and fits:
// the value and true. Not found, no destination, or a value that does not fit: empty and false.
bool GetParameterValueToBuffer(const char* text, std::string_view name, char* destination, size_t capacity);

// Replaces the first item of that name with the trimmed value, or appends the pair, and writes the
// whole list back into the buffer. False, buffer unchanged, when the buffer is null, holds no zero
// within its capacity, or the new text and its zero do not fit.
bool SetParameterValueInBuffer(char* buffer, size_t capacity, std::string_view name, std::string_view value);
void SetParameterValueInString(std::string& text, std::string_view name, std::string_view value);

// "|" becomes "[]", then "=" becomes "{}", so that the text can stand as a value.
std::string EscapeParameterValue(std::string_view text);
// The reverse, read left to right: "{}" becomes "=" and "[]" becomes "|". A text that held "{}" or
// "[]" before it was escaped cannot be told apart and comes back with "=" or "|" there.
std::string UnescapeParameterValue(std::string_view text);

// Whether the name, as a parameter text spells it ("Password ", " pwd"), holds `part` by the rule the
// reader compares names with: both trimmed of every character with code 32 or less, only the ASCII
// letters folded. A name holds itself; an empty part is held by no name.
bool ParameterNameHolds(std::string_view name, std::string_view part);

// How often this thread's lookup cache has parsed a text (for diagnostics and tests).
uint64_t ParameterCacheParseCount();
