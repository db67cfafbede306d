// Document kinds by extension: one process-wide table that maps a file extension to a document kind
// and a caption, and a document kind back to its default extension and caption. It is filled once,
// from the window kinds the installed servers declare, from "FileExtensions.Txt" and from
// "FileCaptions.txt", and only read afterwards.
//
// Extensions are written without their leading dot. Both lists compare their keys without regard
// to case (the Unicode rule of common/RT_Text.h) and keep the first registration of a key.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/RT_Text.h"

struct TFileExtensionMapping {
  std::string Extension;
  std::string DocumentKind;  // empty for an entry that only carries a caption
  std::string Caption;       // may be empty
};

class TFileExtensionManager {
 public:
  // Builds the lists with the default kind "TEXT", then imports from the servers, from
  // "FileExtensions.Txt" and from "FileCaptions.txt", in this order. Raises EIniFileException when one
  // of the two files exists but cannot be read.
  TFileExtensionManager();
  ~TFileExtensionManager();
  TFileExtensionManager(const TFileExtensionManager&) = delete;
  TFileExtensionManager& operator=(const TFileExtensionManager&) = delete;

  // Trims both; when both are non-empty, a new mapping is offered to both lists.
  void AddExtensionMapping(const std::string& fileExtension, const std::string& documentKind,
                           const std::string& documentCaption);

  // The extension of the path's last part without its dot; empty when the name has none.
  static std::string GetFileExtension(const std::string& filePath);
  // With documentKindMandatory a caption-only mapping counts as none.
  const TFileExtensionMapping* GetMappingByExtension(const std::string& extension, bool documentKindMandatory) const;
  // The first mapping registered for the kind.
  const TFileExtensionMapping* GetMappingByDocumentKind(const std::string& documentKind) const;
  // Empty for an unknown kind; no dot is added.
  std::string GetDefaultExtensionForDocumentKind(const std::string& documentKind) const;
  // The mapped kind of the extension, else the default kind; for a result "UNKNOWN" (any case) the
  // text test may give "TEXT", otherwise "UNKNOWN." and the extension.
  std::string GetDocumentKindFromDocumentPath(const std::string& path, bool checkForTextFiles) const;
  // The mapping's non-empty caption, else the kind itself.
  std::string GetDocumentCaptionFromDocumentKind(const std::string& documentKind) const;
  // The caption of the path's extension (kind not required) when non-empty, else the extension.
  std::string GetDocumentCaptionFromDocumentPath(const std::string& path) const;

  const std::string& DefaultDocumentKind() const { return FDefaultDocumentKind; }

 private:
  struct TNoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const { return CompareText(a, b) < 0; }
  };
  using TMappingList = std::map<std::string, TFileExtensionMapping*, TNoCaseLess>;

  void Import_FromServers();
  void Import_FromFile();
  void ImportCaptions_FromFile();
  TFileExtensionMapping* NewMapping(std::string extension, std::string kind, std::string caption);

  TMappingList MapByExtension;
  TMappingList MapByDocumentKind;
  std::string FDefaultDocumentKind = "TEXT";
  std::vector<std::unique_ptr<TFileExtensionMapping>> FMappings;  // every mapping made, owned
};

// The process-wide table, made on first use (safe from any thread). Nil when it cannot be made (a
// file that exists cannot be read); the next call tries again.
TFileExtensionManager* GetFileExtensionManager();
// Frees the table; the next GetFileExtensionManager builds it anew. For the end of the process and
// for tests; no other thread may use the table meanwhile.
void FreeFileExtensionManager();

// True when the extension table (no content read, no cache) gives the path exactly this kind, letter
// case included.
bool IsDocumentOfKind(const std::string& path, const std::string& documentKind);
// Forwarders to the table; empty without one.
std::string GetDefaultExtensionForKind(const std::string& documentKind);
std::string GetDocumentCaptionFromKind(const std::string& documentKind);
std::string GetDocumentCaptionFromPath(const std::string& path);

