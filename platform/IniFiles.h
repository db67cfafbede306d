// INI files with the system's profile rules, read whole into memory and written back on request.
//
// Layout: "[Section]" lines, then "Name=Value" lines; lines starting with ";" are comments. Section
// and value names compare without regard to case. When a section or a name appears twice, the
// first one counts (a second "[Section]" is kept in the file but never read). Names and values are
// trimmed of blanks and tabs, and a value loses one pair of enclosing double or single quotes; a
// name with nothing after "=" is present with an empty value.
//
// Encoding: a byte-order mark (UTF-8, UTF-16LE, UTF-16BE) decides; without one the file is UTF-8 when
// it is valid UTF-8, else Windows-1252. Rewriting keeps the file's encoding and line ends (a
// Windows-1252 file that now holds characters outside that code page becomes UTF-8); new files are
// UTF-8 with LF line ends.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/RT_Exceptions.h"
#include "base/RT_IniReader.h"

// Raised when an INI file cannot be read or written, or a section, name or value cannot be stored
// in the layout. The message names the file and the cause.
class EIniFileException : public Exception {
 public:
  using Exception::Exception;
};

// For tests: a routine that every TIniFile calls with its file name before it reads the file, so a
// test can count how often a file is opened. An empty routine (the default) removes it.
using TIniFileOpenHook = std::function<void(const std::string& fileName)>;
void SetIniFileOpenHook(TIniFileOpenHook hook);

class TIniFile : public TIniReader {
 public:
  // Reads the file when it exists; a missing file is an empty one. Raises EIniFileException when the
  // file exists but cannot be read.
  explicit TIniFile(std::string fileName);

  const std::string& FileName() const { return FFileName; }

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view name) const override;

  std::string ReadString(std::string_view section, std::string_view name, std::string_view defaultValue) const override;
  // The whole-number rule of common/RT_Numbers.h (decimal, or hexadecimal after "$", "x", "0x");
  // the default for a missing, empty or unreadable value.
  int32_t ReadInteger(std::string_view section, std::string_view name, int32_t defaultValue) const;
  // "." as decimal separator; the default for a missing, empty or unreadable value.
  double ReadFloat(std::string_view section, std::string_view name, double defaultValue) const;
  // Read as a whole number, non-zero meaning true.
  bool ReadBool(std::string_view section, std::string_view name, bool defaultValue) const;

  // Section names in file order, each once (as first spelt).
  std::vector<std::string> ReadSections() const;
  // The value names of a section in file order, each once; empty for a missing section.
  std::vector<std::string> ReadSection(std::string_view section) const;

  // Writes change the text in memory; UpdateFile stores it. A new value goes after the section's
  // last value, a new section at the end of the file. A value with blanks at either end, or one
  // that is itself enclosed in quotes, is written in double quotes so that it reads back the same.
  // Raises EIniFileException for an empty or untrimmed name, a name holding "=" or starting with
  // "[" or ";", a section name holding "]", or any of them or a value holding a line break.
  void WriteString(std::string_view section, std::string_view name, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view name, int32_t value);
  void WriteFloat(std::string_view section, std::string_view name, double value);
  void WriteBool(std::string_view section, std::string_view name, bool value);  // "1" or "0"

  // Removes every "[section]" of that name with all its lines.
  void EraseSection(std::string_view section);
  // Removes the value (every line of that name in the section that is read).
  void DeleteKey(std::string_view section, std::string_view name);

  // Writes the text to the file atomically (temporary file, flush, rename), keeping comments, blank
  // lines and order. Raises EIniFileException when that fails; the file is then unchanged.
  void UpdateFile();

 private:
  enum class TEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Ansi };
  struct TSection {
    std::string Name;
    size_t Header;      // index of its "[...]" line
    size_t End;         // index behind its last line
    bool First;         // the first section of this name (the one that is read)
  };
  struct TEntry {
    std::string Name, Value;
    size_t Line = 0;
  };

  void Decode(const std::string& bytes);
  void Reindex();
  const TSection* FindSection(std::string_view section) const;
  bool FindEntry(const TSection& section, std::string_view name, TEntry& found) const;
  std::vector<TEntry> EntriesOf(const TSection& section) const;
  void Validate(std::string_view section, std::string_view name, std::string_view value) const;

  std::string FFileName;
  std::vector<std::string> FLines;  // the file's lines as UTF-8, without line ends
  std::vector<TSection> FSections;
  TEncoding FEncoding = TEncoding::Utf8;
  std::string FLineEnd = "\n";
  bool FFinalLineEnd = true;
};
