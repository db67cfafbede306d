// ZIP archives: reading the entries of an archive file and writing a new one, over libzip.
//
// Entry names are UTF-8 and written with the UTF-8 flag; names of older archives without the flag
// are read as the library guesses them (UTF-8 when valid, else the DOS code page). A writer builds
// the whole archive in memory and replaces the file atomically (platform/AtomicFile.h), so a
// failed write leaves the old archive as it was. Passwords are handed to the library only; they
// never appear in an error text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/RT_Exceptions.h"

// An archive that cannot be opened, read or written. The message names the file (and the entry).
class EZipError : public Exception {
 public:
  using Exception::Exception;
};

struct TZipEntryInfo {
  std::string Name;     // as stored, folders separated by "/"
  bool IsFolder = false;  // a name ending in "/"
  bool IsLink = false;    // a symbolic link (made on a Unix system)
  uint64_t Size = 0;      // uncompressed
};

class TZipReader {
 public:
  // Opens the archive for reading; `check` also verifies the central directory against the local
  // headers. Raises EZipError naming the file when it is missing or not a sound archive.
  explicit TZipReader(const std::string& archivePath, bool check = false);
  ~TZipReader();
  TZipReader(const TZipReader&) = delete;
  TZipReader& operator=(const TZipReader&) = delete;

  const std::vector<TZipEntryInfo>& Entries() const { return FEntries; }
  // The password for encrypted entries (empty: none).
  void SetPassword(const std::string& password);
  // The entry's bytes; raises EZipError naming the entry when it cannot be read (a checksum that
  // does not match, a wrong password, a damaged entry).
  std::string ReadEntry(size_t index) const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
  std::vector<TZipEntryInfo> FEntries;
};

class TZipWriter {
 public:
  TZipWriter();
  ~TZipWriter();
  TZipWriter(const TZipWriter&) = delete;
  TZipWriter& operator=(const TZipWriter&) = delete;

  // Adds an entry with the bytes. Level 0 stores, 1 to 9 deflate with that level; an empty password
  // leaves the entry unencrypted, any other encrypts it with AES-256. Raises EZipError for an entry
  // name that is already there or cannot be stored.
  void Add(const std::string& entryName, std::string bytes, int level = 6, const std::string& password = {});
  // Adds a symbolic-link entry (made as on a Unix system) that points at the target.
  void AddLink(const std::string& entryName, const std::string& target);
  size_t Count() const;
  // Writes the archive to the file (replacing it atomically). Raises EZipError naming the file; the
  // old file is then unchanged. A writer is finished once.
  void Finish(const std::string& archivePath);

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};
