// Reading access to an INI file, as the runtime's value helpers need it. The platform's INI files
// implement it; code that only reads settings takes this interface.
#pragma once

#include <string>
#include <string_view>

class TIniReader {
 public:
  virtual ~TIniReader() = default;

  // True when the section holds a value of that name (even an empty one).
  virtual bool ValueExists(std::string_view section, std::string_view name) const = 0;

  // The value's text, or `defaultValue` when the section has no value of that name.
  virtual std::string ReadString(std::string_view section, std::string_view name,
                                 std::string_view defaultValue) const = 0;
};
