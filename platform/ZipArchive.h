// ZIP archives: reading the entries of an archive file and writing a new one, over libzip.
//
// Entry names are UTF-8 and written with the UTF-8 flag; names of older archives without the flag
// are read as the library guesses them (UTF-8 when valid, else the DOS code page). A writer builds
// the whole archive in memory and replaces the file atomically (platform/AtomicFile.h), so a
// failed write leaves the old archive as it was. Passwords are handed to the library only; they
// never appear in an error text.
//
// Reading is bounded: an entry is read in pieces (never whole, unless ReadEntry is asked for it),
// and a reader gives out no entry that passes one of the limits below, so that a small hostile
// archive cannot fill the memory or the disk. The limits lie far above what the program's own
// archives (settings, preferences, bug reports) hold.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/RT_Exceptions.h"

// An archive that cannot be opened, read or written. The message names the file (and the entry).
class EZipError : public Exception {
 public:
  using Exception::Exception;
};

// A file that an entry is unpacked into cannot be written. The message names the file.
class EZipWriteError : public EZipError {
 public:
  using EZipError::EZipError;
};

// An archive refused because an entry or the whole would unpack to more than a limit allows.
class EZipLimitError : public EZipError {
 public:
  using EZipError::EZipError;
};

// The most bytes one entry may unpack to (256 MiB).
inline constexpr uint64_t kZipMaxEntrySize = uint64_t{256} << 20;
// The most bytes the entries one reader gives out may unpack to together (1 GiB).
inline constexpr uint64_t kZipMaxTotalSize = uint64_t{1} << 30;
// The most an entry may grow by unpacking (unpacked size over packed size) ...
inline constexpr uint64_t kZipMaxRatio = 200;
// ... counted for entries that unpack to more than this (1 MiB): a small file may pack down to
// almost nothing.
inline constexpr uint64_t kZipRatioFloor = uint64_t{1} << 20;

struct TZipEntryInfo {
  std::string Name;     // as stored, folders separated by "/"
  bool IsFolder = false;  // a name ending in "/"
  bool IsLink = false;    // a symbolic link (made on a Unix system)
  uint64_t Size = 0;      // uncompressed, as the archive states it
  uint64_t PackedSize = 0;  // as stored in the archive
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
  // Raises EZipLimitError naming the archive, the entry and the limit (with its value) when one of
  // the entries at the indexes, or all of them together, would pass a limit; for a caller that
  // refuses an archive before it writes anything.
  void CheckLimits(const std::vector<size_t>& indexes) const;
  // Hands the entry's bytes to `sink` in pieces of at most 64 KiB. Raises EZipLimitError when the
  // entry passes a limit, counting the entries this reader gave out before (nothing is handed on
  // then), and EZipError naming the entry when it cannot be read (a checksum that does not match, a
  // wrong password, a damaged entry, more or fewer bytes than stated). What `sink` raises passes.
  void ReadEntryTo(size_t index, const std::function<void(const char* bytes, size_t size)>& sink) const;
  // The entry's bytes in memory (ReadEntryTo).
  std::string ReadEntry(size_t index) const;
  // Writes the entry into a new file beside `path` ("<path>.tmp.XXXXXX", created exclusively with
  // the mode and flushed to disk) and answers its name; the caller renames it into place. On any
  // failure the new file is gone and EZipError (EZipLimitError, EZipWriteError) names the archive
  // or the file.
  std::string ExtractEntryBeside(size_t index, const std::string& path, unsigned mode) const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
  std::vector<TZipEntryInfo> FEntries;
  // The stated sizes of the entries given out so far.
  mutable uint64_t FGivenOut = 0;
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
