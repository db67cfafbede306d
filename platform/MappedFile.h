// A whole regular file mapped read-only into memory, for readers that go through a large file once
// (the resource cache): its bytes are read from the system's file cache where they lie, neither
// copied nor cleared first. The mapping is private: what other processes write to the file later
// may or may not show, so a reader that must not see changes takes a copy. A file cut short while it
// is mapped ends the reading process (the system signals a read past the new end), so only files
// that are replaced whole by renaming, as every store of the program replaces its files, are mapped.
// An empty file maps to no memory (Data() is null, Size() 0).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform_files {

class TMappedFile {
 public:
  TMappedFile() = default;
  TMappedFile(const TMappedFile&) = delete;
  TMappedFile& operator=(const TMappedFile&) = delete;
  TMappedFile(TMappedFile&& other) noexcept;
  TMappedFile& operator=(TMappedFile&& other) noexcept;
  ~TMappedFile();

  // Maps the whole file at the path (a mapping held before is released first). False with a text
  // naming the file and the reason when it cannot: missing, a folder, not a regular file, no
  // permission, or the mapping refused.
  bool Open(const std::string& path, std::string& error);
  bool IsOpen() const { return FOpen; }
  const uint8_t* Data() const { return FData; }
  size_t Size() const { return FSize; }
  void Close();

 private:
  const uint8_t* FData = nullptr;
  size_t FSize = 0;
  bool FOpen = false;
};

}  // namespace platform_files
