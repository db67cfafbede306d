// The host's ZIP wrapper: one archive file, the options and file lists handed to it, and the zip,
// unzip, list and test operations, over the platform's ZIP layer (platform/ZipArchive.h). ZipFiles
// and ZipSingleFile cover what most callers need; the settings and preference archives and the bug
// report use them.
//
// Every operation answers a result code: 0 for success, one of the codes below otherwise, with
// ErrorText() naming the file or entry. The properties are write-only. Each wrapper keeps its own
// state; a wrapper is used by one thread at a time.
//
// Zip: every file added with AddFilesToProcess (relative paths taken from BasePath; a folder gives
// its files, and its subfolders' too with ProcessSubfolders) is packed, except those that
// AddFilesToExclude names (a mask matched against the file's name and against its whole path). With
// PreservePaths the entry keeps the path below BasePath (or the whole path without its leading
// "/"); otherwise only the file name. A file that does not exist is skipped with a warning event.
// Two files of one entry name refuse the whole operation. The archive is written anew from the
// files and replaces the old one only when all went well: a failure keeps the old archive.
//
// UnZip: before anything is written every entry is checked; an absolute name, a ".." step (with "/"
// or "\" as separator), a link entry, or two entries that come to the same name (after the folders
// were dropped without PreservePaths) refuse the whole archive with xcsUnsafeEntry naming the
// entry. An absolute name is one starting with a separator or a drive ("C:", "C:\..."); "x:t" is
// an ordinary name. The chosen entries are checked against the ZIP layer's size limits
// (platform/ZipArchive.h), which refuse the archive with xcsLimitExceeded before anything is
// written. Then every entry is read in pieces into a temporary file beside its target in
// UnzipToFolder: under its bare name without PreservePaths (folder entries, whose names end with
// "/" or "\", are then left out), else under its path; an entry named "." is left out. A damaged
// entry, a failed write or a lack of memory ends the operation and removes what it had unpacked
// and the folders it had made; once every entry is read, the files take their places.
// AddFilesToProcess and AddFilesToExclude, when given, choose entries by mask (whole name or file
// name). With SkipIfExisting an existing file is left alone.
//
// Names are UTF-8 and stored with the UTF-8 flag, so any character arrives unchanged.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/RT_Classes.h"

// Result codes.
enum TXCeedZipResult : int32_t {
  xcsSuccess = 0,
  xcsAborted = 1,             // Abort was called
  xcsNothingToDo = 2,         // no file to pack, or no entry chosen
  xcsCannotOpenArchive = 3,   // missing, or not a ZIP archive
  xcsArchiveDamaged = 4,      // an entry that does not read back as stored
  xcsCannotWriteArchive = 5,
  xcsCannotReadFile = 6,      // a file to pack exists but cannot be read
  xcsUnsafeEntry = 7,         // an entry that would land outside the target folder, or twice
  xcsCannotWriteFile = 8,     // an unpacked file that cannot be written
  xcsNoTargetFolder = 9,      // UnZip without UnzipToFolder
  xcsLimitExceeded = 10,      // an entry, or all, would unpack to more than the ZIP layer's limits
  xcsOutOfMemory = 11,
};

// The records handed to the events. Byte counts are 64-bit numbers in two 32-bit halves.
struct TGlobalStatusRec {
  uint32_t StructSize = sizeof(TGlobalStatusRec);
  uint32_t Instance = 0;
  int32_t FilesTotal = 0;
  int32_t FilesProcessed = 0;
  int32_t FilesSkipped = 0;
  uint32_t BytesTotal = 0, BytesTotalHigh = 0;
  uint32_t BytesProcessed = 0, BytesProcessedHigh = 0;
  int32_t CompressionRatio = 0;  // percent saved
};
// The totals of the finished operation and its result code.
struct TProcessCompletedRec : TGlobalStatusRec {
  TProcessCompletedRec() { StructSize = sizeof(TProcessCompletedRec); }
  int32_t ResultCode = 0;
};
struct TWarningRec {
  uint32_t StructSize = sizeof(TWarningRec);
  uint32_t Instance = 0;
  char FileName[260] = {};  // UTF-8, zero-terminated, cut at a character boundary
  int32_t Warning = 0;      // a TXCeedZipWarning
};
enum TXCeedZipWarning : int32_t { xwFileNotFound = 1, xwFileSkipped = 2 };

using TEventGlobalStatus = std::function<void(const TGlobalStatusRec&)>;
using TEventProcessCompleted = std::function<void(const TProcessCompletedRec&)>;
using TEventWarning = std::function<void(const TWarningRec&)>;

class TXCeedZip {
 public:
  // A wrapper bound to the archive file (which need not exist yet); the three events are empty.
  explicit TXCeedZip(const std::string& archiveFileName);
  ~TXCeedZip();
  TXCeedZip(const TXCeedZip&) = delete;
  TXCeedZip& operator=(const TXCeedZip&) = delete;

  int32_t Zip();
  int32_t UnZip();
  // Clears ListResults, then adds every entry's name as stored, in archive order.
  int32_t List();
  // True when the archive opens and every entry reads back with its checksum.
  bool TestZip();
  // Makes the running (or next) operation stop at the next file; it then answers xcsAborted and
  // changes nothing. Any thread.
  void Abort();
  void AddFilesToProcess(const std::string& text);
  void AddFilesToExclude(const std::string& text);
  // The text of a result code.
  std::string GetErrorMessage(int32_t code) const;
  // What the last failing operation found, naming the file or entry; empty after a success.
  const std::string& ErrorText() const { return FErrorText; }

  void SetBasePath(const std::string& value) { FBasePath = value; }
  // 0 stores, 1 to 9 deflate with that level (6 when not set).
  void SetCompressionLevel(int32_t value) { FCompressionLevel = value; }
  // Empty: no encryption. Handed to the ZIP layer only, never shown.
  void SetEncryptionPassword(const std::string& value) { FPassword = value; }
  void SetPreservePaths(bool value) { FPreservePaths = value; }
  void SetProcessSubfolders(bool value) { FProcessSubfolders = value; }
  void SetSkipIfExisting(bool value) { FSkipIfExisting = value; }
  // Missing files are always skipped (with a warning event); kept for the callers that set it.
  void SetSkipIfNotExisting(bool value) { FSkipIfNotExisting = value; }
  // The archive is always built in memory and replaces the file at once; kept for the callers.
  void SetTempFolder(const std::string& value) { FTempFolder = value; }
  void SetUnzipToFolder(const std::string& value) { FUnzipToFolder = value; }
  void SetUseTempFile(bool value) { FUseTempFile = value; }

  void SetEventGlobalStatus(TEventGlobalStatus event) { FEventGlobalStatus = std::move(event); }
  void SetEventProcessCompleted(TEventProcessCompleted event) { FEventProcessCompleted = std::move(event); }
  void SetEventWarning(TEventWarning event) { FEventWarning = std::move(event); }

  TStringList ListResults;

 private:
  struct TSource;
  int32_t Fail(int32_t code, std::string text);
  void Warn(const std::string& fileName, TXCeedZipWarning warning);
  void Completed(const TGlobalStatusRec& status, int32_t code);
  bool Excluded(const std::string& path) const;
  bool Chosen(const std::string& entryName) const;
  std::vector<TSource> CollectSources();

  uint32_t hZip;
  std::string FArchiveFileName;
  std::string FBasePath;
  int32_t FCompressionLevel = 6;
  std::string FPassword;
  bool FPreservePaths = true;
  bool FProcessSubfolders = false;
  bool FSkipIfExisting = false;
  bool FSkipIfNotExisting = false;
  std::string FTempFolder;
  std::string FUnzipToFolder;
  bool FUseTempFile = true;
  std::vector<std::string> FFilesToProcess;
  std::vector<std::string> FFilesToExclude;
  std::atomic<bool> FAbort{false};
  std::string FErrorText;
  TEventGlobalStatus FEventGlobalStatus;
  TEventProcessCompleted FEventProcessCompleted;
  TEventWarning FEventWarning;
};

// Packs the files into the archive in list order, with or without their folders (see Zip), and
// answers the result code.
int32_t ZipFiles(const std::string& archiveFileName, const std::vector<std::string>& files, bool keepFolders);
int32_t ZipSingleFile(const std::string& archiveFileName, const std::string& file, bool keepFolders);
// Unpacks the whole archive into the folder under the entries' bare names (see UnZip); answers the
// result code and, on failure, the wrapper's error text.
int32_t UnzipArchiveToFolder(const std::string& archiveFileName, const std::string& folder, std::string& errorText);
