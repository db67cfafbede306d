// The lines of a registry export file as the registry tool writes it: UTF-16LE text after a
// byte-order mark, lines ended by CR LF. For the preference code that rewrites such files.
#pragma once

#include <string>
#include <vector>

// The file's lines (its first two bytes, the mark, skipped). Raises Exception naming the file when it
// cannot be read.
std::vector<std::string> ReadRegFileLines(const std::string& fileName);
// Writes the mark 0xFEFF and every line with CR LF, as UTF-16LE, replacing the file atomically.
// Raises Exception naming the file when it cannot be written; the old file then stays.
void WriteRegFileLines(const std::string& fileName, const std::vector<std::string>& lines);
