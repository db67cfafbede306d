// Writes translated-forms files for tests: forms with their components and property translations,
// laid out as the reader expects (directory first, then the form records at the offsets it names).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct TFormsDatabaseComponent {
  std::string Name;
  std::vector<std::pair<std::string, std::string>> Properties;  // key, translation
};

struct TFormsDatabaseForm {
  std::string Name;
  std::vector<TFormsDatabaseComponent> Components;
};

// One string: the length byte (255 and a 32-bit length from 255 code units on), then UTF-16LE.
void AppendFormsDatabaseString(std::string& out, const std::string& utf8);
void AppendFormsDatabaseInt32(std::string& out, int32_t value);
// The whole file's bytes.
std::string BuildFormsDatabase(const std::vector<TFormsDatabaseForm>& forms);
// Writes bytes to a file (replacing it).
void WriteBytesToFile(const std::string& fileName, const std::string& bytes);
