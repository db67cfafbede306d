// The document kind of a path as content and address tell it, beside the extension table: the legacy
// formats of older products (behind the product switch "OldFormats"), PDF files, CAM output and
// addresses of web and file locations; and the process-wide cache of the answers.
//
// A document kind is an upper-case word ("SCH", "PCB", "TEXT", "PICKATASK", "FABRIMO") or "UNKNOWN"
// followed by the path's extension with its dot. The sub-kind comes only from the CAM check:
// "UNDEF_DOCSUBKIND", "ODB_TEXT", "CAM_TEXT" or "CAM_FABRIMO".
//
// Threads: any thread may ask. One lock guards the cache, held around lookups and changes only,
// never while a file is read.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

#include "common/RT_DateTime.h"

class TDocumentKindCache {
 public:
  struct TCacheItem {
    std::string Path;
    std::string DocumentKind;
    std::string SubKind;   // empty for an entry made without the CAM check
    TDateTime LastAccess;  // when the entry was made; never changed
    uint64_t Order;        // insertion order, which breaks ties of LastAccess
  };

  static constexpr std::size_t kCapacity = 500;

  // The process-wide cache, made on first use; it lives until the process ends.
  static TDocumentKindCache& Current();

  // A full cache first loses the entry with the oldest LastAccess (the earliest made among equal
  // ones); a path already present is replaced.
  void AddDocumentKind(const std::string& path, const std::string& documentKind, const std::string& subKind);
  // Paths compare exactly (letter case counts). False with two empty texts when not cached.
  bool TryGetDocumentKind(const std::string& path, std::string& documentKind, std::string& subKind) const;
  void RemoveCacheEntry(const std::string& path);

  std::size_t Count() const;
  // Forgets every entry.
  void Clear();

 private:
  mutable std::mutex FLock;
  std::unordered_map<std::string, TCacheItem> FCache;
  uint64_t FNextOrder = 0;
};

// Detection without the cache, in this order: reserved device names, the legacy formats (when the
// product's "OldFormats" of section "Features" is "True"), PDF files, the extension table, HTML
// documents, then for unknown and plain-text kinds the CAM check (an existing file) or the address
// test (a path that does not exist).
void DetectDocumentKind(const std::string& path, bool checkForTextFiles, bool checkCAM, std::string& documentKind,
                        std::string& subKind);

// The cached kind when the path is cached (whatever its sub-kind); else detection without the CAM
// check, cached with an empty sub-kind.
std::string GetDocumentKindFromPath(const std::string& path, bool checkForTextFiles);

// The cached pair when the path is cached with a sub-kind; else detection with the CAM check, whose
// answer replaces any entry of the path.
void GetDocumentKindAndSubKind(const std::string& path, bool checkForTextFiles, std::string& documentKind,
                               std::string& subKind);

// The header text of a compound file: its stream "FileHeader" after 4 bytes, up to 511 bytes, the
// text up to its first zero byte from Windows-1252; empty for any compound-file error. The
// compound-file wrapper's reader (ReadCompoundFileHeaderText) serves it; another reader can take its
// place (tests), and an empty function restores the wrapper's.
using TCompoundFileHeaderReader = std::function<std::string(const std::string& path)>;
void SetCompoundFileHeaderReader(TCompoundFileHeaderReader reader);
