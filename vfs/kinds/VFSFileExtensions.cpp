/*
 * Fills and serves the table that leads from an extension to a kind and caption, and from a kind
 * back to an extension. FMappings owns the mappings while the two maps only point at them, so a
 * caption changed through one map shows through the other. The order of the imports matters: a key
 * keeps its first mapping, so the servers win over FileExtensions.Txt, and the captions come last
 * because they edit entries already there. The free functions at the end fetch the shared table
 * under a lock and then read it without one.
 */
#include "vfs/kinds/VFSFileExtensions.h"

#include <mutex>

#include "catalog/ProductInfo.h"
#include "catalog/ServerRecords.h"
#include "common/Rt_Locations.h"
#include "common/RT_StrUtils.h"
#include "common/rt_FileUtil.h"
#include "platform/IniFiles.h"
#include "vfs/VFSRoutines.h"
#include "vfs/kinds/VFSFileContent.h"

TFileExtensionManager::TFileExtensionManager() {
  Import_FromServers();
  Import_FromFile();
  ImportCaptions_FromFile();
}

TFileExtensionManager::~TFileExtensionManager() = default;

TFileExtensionMapping* TFileExtensionManager::NewMapping(std::string extension, std::string kind,
                                                         std::string caption) {
  // Each mapping has its own heap block, so the raw pointers in the two maps stay valid when the
  // vector grows.
  FMappings.push_back(std::make_unique<TFileExtensionMapping>(
      TFileExtensionMapping{std::move(extension), std::move(kind), std::move(caption)}));
  return FMappings.back().get();
}

void TFileExtensionManager::AddExtensionMapping(const std::string& fileExtension, const std::string& documentKind,
                                                const std::string& documentCaption) {
  std::string extension = TrimText(fileExtension);
  std::string kind = TrimText(documentKind);
  if (extension.empty() || kind.empty()) return;
  TFileExtensionMapping* mapping = NewMapping(extension, kind, documentCaption);
  // A key already present keeps its first mapping.
  MapByExtension.emplace(mapping->Extension, mapping);
  // The two lists decide separately. After "A" and then "B" are added for one new kind, both
  // extensions lead to the kind, but the kind leads back to "A" only.
  MapByDocumentKind.emplace(mapping->DocumentKind, mapping);
}

std::string TFileExtensionManager::GetFileExtension(const std::string& filePath) {
  const std::string extension = VFS_ExtractFileExt(filePath);
  // Drops the dot, so ".Sch" gives "Sch"; the letter case stays, since the map lookup ignores it.
  return extension.empty() ? extension : extension.substr(1);
}

const TFileExtensionMapping* TFileExtensionManager::GetMappingByExtension(const std::string& extension,
                                                                          bool documentKindMandatory) const {
  auto it = MapByExtension.find(extension);
  if (it == MapByExtension.end()) return nullptr;
  if (documentKindMandatory && it->second->DocumentKind.empty()) return nullptr;
  return it->second;
}

const TFileExtensionMapping* TFileExtensionManager::GetMappingByDocumentKind(const std::string& documentKind) const {
  auto it = MapByDocumentKind.find(documentKind);
  return it == MapByDocumentKind.end() ? nullptr : it->second;
}

std::string TFileExtensionManager::GetDefaultExtensionForDocumentKind(const std::string& documentKind) const {
  const TFileExtensionMapping* mapping = GetMappingByDocumentKind(documentKind);
  return mapping ? mapping->Extension : std::string();
}

std::string TFileExtensionManager::GetDocumentKindFromDocumentPath(const std::string& path,
                                                                   bool checkForTextFiles) const {
  std::string kind = FDefaultDocumentKind;
  const std::string extension = GetFileExtension(path);
  // Caption-only entries are passed over here, so such an extension gets the default kind.
  if (const TFileExtensionMapping* mapping = GetMappingByExtension(extension, true)) kind = mapping->DocumentKind;
  if (!SameText(kind, "UNKNOWN")) return kind;
  // Reached only when the mapped or default kind is "UNKNOWN". With the default "TEXT", an
  // unmapped extension has already returned "TEXT" without the file being read.
  if (checkForTextFiles) {
    // RTF and HTML files would usually pass the text test as well, so they are kept out of it and
    // stay "UNKNOWN.rtf" and the like.
    const std::string dotted = LowerCase("." + extension);
    if (dotted != ".rtf" && dotted != ".htm" && dotted != ".html" && IsTextDocumentFile(path)) return "TEXT";
  }
  return "UNKNOWN." + extension;
}

std::string TFileExtensionManager::GetDocumentCaptionFromDocumentKind(const std::string& documentKind) const {
  const TFileExtensionMapping* mapping = GetMappingByDocumentKind(documentKind);
  return mapping && !mapping->Caption.empty() ? mapping->Caption : documentKind;
}

std::string TFileExtensionManager::GetDocumentCaptionFromDocumentPath(const std::string& path) const {
  const std::string extension = GetFileExtension(path);
  const TFileExtensionMapping* mapping = GetMappingByExtension(extension, false);
  return mapping && !mapping->Caption.empty() ? mapping->Caption : extension;
}

void TFileExtensionManager::Import_FromServers() {
  const TInstalledServers& servers = InstalledServers();
  for (int i = 0; i < servers.NumWindowKinds(); ++i) {
    const TServerWindowKind* kind = servers.GetWindowKind(i);
    for (const std::string& entry : kind->FileExtensions) {
      // An entry is "extension" or "extension=caption". "abc=My file" gives the caption "My file";
      // "abc" and "abc=" both take the window kind's description.
      const size_t equals = entry.find('=');
      const std::string extension = equals == std::string::npos ? entry : entry.substr(0, equals);
      std::string caption = equals == std::string::npos ? std::string() : entry.substr(equals + 1);
      if (caption.empty()) caption = kind->WindowKindDescription;
      AddExtensionMapping(extension, kind->Name, caption);
    }
  }
}

void TFileExtensionManager::Import_FromFile() {
  const TServerRecord* server = ImplementingServer();
  const std::string file = server ? ExtractFilePath(server->InsPath) + "FileExtensions.Txt"
                                  : GetProgramFolder() + "System/FileExtensions.Txt";
  // Without the file the import ends here, so the numbered extensions below are not registered
  // either.
  if (!FileExists(file)) return;
  const TIniFile ini(file);
  for (const std::string& name : ini.ReadSection("FileExtensions")) {
    const std::string value = TrimText(ini.ReadString("FileExtensions", name, ""));
    // The name "Default" is reserved: its value becomes the kind for extensions without a mapping,
    // and no extension of that name is added from this file.
    if (SameText(TrimText(name), "Default"))
      FDefaultDocumentKind = value;
    else
      AddExtensionMapping(name, value, "");
  }
  // Numbers below 10 are padded here, giving S00 to S99, but not in the next loop, which gives
  // View0 to View99. Both loops run after the file's own entries, so an entry there for "S07"
  // keeps its kind.
  for (int i = 0; i <= 99; ++i) AddExtensionMapping((i < 10 ? "S0" : "S") + std::to_string(i), "SCH", "");
  for (int i = 0; i <= 99; ++i) AddExtensionMapping("View" + std::to_string(i), "WebApp", "");
}

void TFileExtensionManager::ImportCaptions_FromFile() {
  const std::string file = SpecialFolder_KorvanSystem() + "FileCaptions.txt";
  if (!FileExists(file)) return;
  const TIniFile ini(file);
  for (const std::string& key : ini.ReadSection("FileCaptions")) {
    const std::string caption = TrimText(ini.ReadString("FileCaptions", key, ""));
    if (caption.empty()) continue;
    // The key lists extensions separated by commas and blanks; double quotes group one with blanks.
    for (const std::string& item : ParseCommaText(key)) {
      const std::string extension = TrimText(item);
      if (extension.empty()) continue;
      auto it = MapByExtension.find(extension);
      // The file's caption replaces one that came from a server. If the mapping is also the first
      // of its kind, the caption of the kind changes with it. An extension not yet known gets an
      // entry with an empty kind, which is left out of the kind list.
      if (it != MapByExtension.end())
        it->second->Caption = caption;
      else
        MapByExtension.emplace(extension, NewMapping(extension, "", caption));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The process-wide table

namespace {

// Guards the making and freeing of the table, not the reads through the pointer handed out.
std::mutex gManagerLock;
std::unique_ptr<TFileExtensionManager> gManager;

}  // namespace

TFileExtensionManager* GetFileExtensionManager() {
  std::lock_guard<std::mutex> guard(gManagerLock);
  if (!gManager) {
    try {
      // Built while the lock is held, so other callers wait for the finished table. Nothing the
      // constructor calls may ask for the table again, because the mutex is not recursive.
      gManager = std::make_unique<TFileExtensionManager>();
    } catch (const std::exception&) {
      return nullptr;
    }
  }
  return gManager.get();
}

void FreeFileExtensionManager() {
  std::lock_guard<std::mutex> guard(gManagerLock);
  gManager.reset();
}

bool IsDocumentOfKind(const std::string& path, const std::string& documentKind) {
  TFileExtensionManager* manager = GetFileExtensionManager();
  // An unknown kind comes back with its extension, as in "UNKNOWN.xyz", so asking for plain
  // "UNKNOWN" gives false.
  return manager && manager->GetDocumentKindFromDocumentPath(path, false) == documentKind;
}

std::string GetDefaultExtensionForKind(const std::string& documentKind) {
  TFileExtensionManager* manager = GetFileExtensionManager();
  return manager ? manager->GetDefaultExtensionForDocumentKind(documentKind) : std::string();
}

std::string GetDocumentCaptionFromKind(const std::string& documentKind) {
  TFileExtensionManager* manager = GetFileExtensionManager();
  return manager ? manager->GetDocumentCaptionFromDocumentKind(documentKind) : std::string();
}

std::string GetDocumentCaptionFromPath(const std::string& path) {
  TFileExtensionManager* manager = GetFileExtensionManager();
  return manager ? manager->GetDocumentCaptionFromDocumentPath(path) : std::string();
}
