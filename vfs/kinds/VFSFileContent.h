// What the document-kind tests read of a file: its first bytes, directly from the operating system
// for a native path and through the virtual file system's block file record for any other. Reading
// opens the file for reading only and leaves the calling thread's last-error code as it was.
#pragma once

#include <cstddef>
#include <string>

// Up to `count` bytes from the start of the file; false (and no bytes) when it cannot be read.
bool ReadFileStart(const std::string& path, std::size_t count, std::string& bytes);

// The compound-file format's signature D0 CF 11 E0 A1 B1 1A E1 stands at the file's start.
bool IsCompoundFile(const std::string& path);

// The text test: the file can be read and its first 1024 bytes hold no byte below 32 other than 9,
// 10, 12, 13 and 26 (an empty file passes).
bool IsTextDocumentFile(const std::string& path);

// The bytes up to the first zero byte, converted from Windows-1252.
std::string HeaderBytesToText(const std::string& bytes);
