/*
 * Converts between the UTF-16LE bytes of a registry export and UTF-8 lines in memory, leaving file
 * access and conversion to the platform helpers.
 */
#include "preferences/RegFileText.h"

#include <string_view>

#include "base/RT_Exceptions.h"
#include "platform/AtomicFile.h"
#include "platform/FileText.h"

std::vector<std::string> ReadRegFileLines(const std::string& fileName) {
  std::string bytes, error;
  if (!ReadWholeFile(fileName, bytes, error)) throw Exception("Cannot read the registry file: " + error);
  // With fewer than two bytes the offset becomes the file's size, because substr raises when it
  // starts past the end; a one-byte file thus gives empty text.
  const std::string text = Utf16BytesToUtf8(std::string_view(bytes).substr(bytes.size() >= 2 ? 2 : bytes.size()), false);
  std::vector<std::string> lines;
  for (std::string_view line : SplitTextLines(text)) lines.emplace_back(line);
  return lines;
}

void WriteRegFileLines(const std::string& fileName, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  std::string error;
  if (!ReplaceFileAtomically(fileName, "\xFF\xFE" + Utf8ToUtf16Bytes(text, false), kSharedFileMode, error))
    throw Exception("Cannot write the registry file: " + error);
}
