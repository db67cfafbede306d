/*
 * Decides which kind of document a path stands for and remembers the answer in one cache for the
 * whole process. Detection goes from the reserved names through the legacy formats and PDF to the
 * extension manager, and looks for CAM content or a web address only when the kind is still
 * unknown or plain text. Both lookup functions share the cache: the one that asks for the kind
 * alone stores an empty sub-kind, which the other takes as a sign that the full detection has yet
 * to run.
 */
#include "vfs/kinds/VFSDocumentKind.h"

#include <optional>
#include <string_view>

#include "catalog/ServerRecords.h"
#include "common/RT_ClientServerInterface.h"
#include "base/RT_Numbers.h"
#include "base/RT_Text.h"
#include "common/Rt_Util.h"
#include "vfs/VFSRoutines.h"
#include "vfs/kinds/CAMFileFormatChecker.h"
#include "vfs/kinds/UQSStructuredStorage.h"
#include "vfs/kinds/VFSFileContent.h"
#include "vfs/kinds/VFSFileExtensions.h"

// ---------------------------------------------------------------------------------------------
// The cache

TDocumentKindCache& TDocumentKindCache::Current() {
  // Created at first use, which the language makes thread-safe, and not deleted, so it can still
  // be used while other static objects are being destroyed.
  static TDocumentKindCache* cache = new TDocumentKindCache();
  return *cache;
}

void TDocumentKindCache::AddDocumentKind(const std::string& path, const std::string& documentKind,
                                         const std::string& subKind) {
  std::lock_guard<std::mutex> guard(FLock);
  // Removing the path's own entry first means that replacing it in a full cache does not push out
  // another one.
  FCache.erase(path);
  if (FCache.size() >= kCapacity) {
    auto oldest = FCache.begin();
    for (auto it = FCache.begin(); it != FCache.end(); ++it) {
      const TCacheItem& item = it->second;
      const TCacheItem& best = oldest->second;
      // LastAccess is stamped when an entry is added, and lookups do not renew it, so the entry
      // added earliest goes first. Order decides between entries with equal stamps.
      if (item.LastAccess < best.LastAccess || (item.LastAccess == best.LastAccess && item.Order < best.Order))
        oldest = it;
    }
    FCache.erase(oldest);
  }
  FCache.emplace(path, TCacheItem{path, documentKind, subKind, Now(), FNextOrder++});
}

// The texts are copied out under the lock, so the caller's values do not depend on the entry
// staying in the cache. A miss clears both.
bool TDocumentKindCache::TryGetDocumentKind(const std::string& path, std::string& documentKind,
                                            std::string& subKind) const {
  std::lock_guard<std::mutex> guard(FLock);
  auto it = FCache.find(path);
  if (it == FCache.end()) {
    documentKind.clear();
    subKind.clear();
    return false;
  }
  documentKind = it->second.DocumentKind;
  subKind = it->second.SubKind;
  return true;
}

void TDocumentKindCache::RemoveCacheEntry(const std::string& path) {
  std::lock_guard<std::mutex> guard(FLock);
  FCache.erase(path);
}

std::size_t TDocumentKindCache::Count() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FCache.size();
}

void TDocumentKindCache::Clear() {
  std::lock_guard<std::mutex> guard(FLock);
  FCache.clear();
}

// ---------------------------------------------------------------------------------------------
// Detection

namespace {

std::mutex gHeaderReaderLock;
TCompoundFileHeaderReader gHeaderReader;

std::string ReadCompoundFileHeader(const std::string& path) {
  TCompoundFileHeaderReader reader;
  {
    std::lock_guard<std::mutex> guard(gHeaderReaderLock);
    // The reader is copied under the lock and called outside it, so a slow read holds up no other
    // thread and a reader may itself call SetCompoundFileHeaderReader.
    reader = gHeaderReader;
  }
  if (!reader) return ReadCompoundFileHeaderText(path);
  try {
    return reader(path);
  } catch (const std::exception&) {
    // A failing reader counts as a header without text, so detection goes on instead of breaking
    // off.
    return {};
  }
}

// The first 512 bytes of the file as text (the compound file's "FileHeader" stream for a compound
// file); empty when nothing can be read.
std::string ReadHeaderText(const std::string& path) {
  if (IsCompoundFile(path)) return ReadCompoundFileHeader(path);
  std::string bytes;
  ReadFileStart(path, 512, bytes);
  return HeaderBytesToText(bytes);
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

template <std::size_t N>
bool ContainsAny(std::string_view text, const char* const (&parts)[N]) {
  for (const char* part : parts)
    if (Contains(text, part)) return true;
  return false;
}

const char* const kPcbLibrarySignatures[] = {"PCB 3.0 Binary Library File", "PCB 4.0 Binary Library File",
                                             "PCB 5.0 Binary Library File", "PCB 6.0 Binary Library File"};
const char* const kSchematicLibrarySignatures[] = {
    "Trevan for Windows - Schematic Library Editor Ascii File Version 5.0",
    "Trevan for Windows - Schematic Library Editor Binary File Version 5.0",
    "Trevan for Windows - Schematic Library Editor Binary File Version 1.2 - 2.0",
    "Trevan for Windows - Schematic Library Editor Ascii File Version 1.2 - 2.0"};
const char* const kPcbSignatures[] = {"PCB 3.0 Binary File", "PCB 4.0 Binary File", "PCB 5.0 Binary File",
                                      "PCB 6.0 Binary File"};
// These are compared with the upper-cased header, so each entry must itself be in upper case to
// match. The other lists are compared with the header as it stands.
const char* const kPcbUpperCaseSignatures[] = {
    "TREVAN_ADVANCED_PCB ",    "TREVAN_ADVANCED_PCB|",    "PCB FILE 6 VERSION 1.10", "PCB FILE 6",
    "PCB FILE 9 VERSION 1.10", "PCB FILE 6 VERSION 2.00", "PCB FILE 9 VERSION 2.00", "PCB FILE 9 VERSION 2.10",
    "PCB FILE 9 VERSION 2.20", "PCB FILE 9 VERSION 2.30", "PCB FILE 6 VERSION 2.60", "PCB FILE 9 VERSION 2.60",
    "PCB FILE 6 VERSION 2.70", "PCB FILE 9 VERSION 2.70"};
const char* const kSchematicSignatures[] = {
    "Trevan for Windows - Schematic Capture Ascii File Version 5.0",
    "Trevan for Windows - Schematic Capture Binary File Version 5.0",
    "Trevan for Windows - Schematic Capture Ascii File Version 1.2",
    "Trevan for Windows - Schematic Capture Binary File Version 1.2",
    "Trevan for Windows - Schematic Capture Ascii File Version 1.2 - 2.0",
    "Trevan for Windows - Schematic Capture Binary File Version 1.2 - 2.0"};
const char* const kForeignBoardSignatures[] = {"V-EXA", "OBRIS_ASCII", "VEXA_ASCII", "QuendaPRO_ASCII"};

bool HoldsPcbSignature(const std::string& header) {
  return ContainsAny(header, kPcbSignatures) || ContainsAny(UpperCase(header), kPcbUpperCaseSignatures);
}

bool HoldsForeignBoardSignature(const std::string& header) {
  if (ContainsAny(header, kForeignBoardSignatures)) return true;
  const size_t version = header.find("VERSION");
  if (version == std::string::npos) return false;
  // The search starts after the 7 letters of "VERSION". Only the first "VERSION" in the header
  // counts, and a line ended by a line feed alone is not recognised.
  const size_t cr = header.find('\r', version + 7);
  if (cr == std::string::npos) return false;
  return header.compare(cr + 1, 5, "BOARD") == 0 || header.compare(cr + 2, 5, "BOARD") == 0;
}

bool HoldsSectionSignature(const std::string& header) {
  return (Contains(header, "SECTION Integration") || Contains(header, "SECTION DesignData")) &&
         Contains(header, "ENDSECTION");
}

// The first line of the header, upper-cased and without characters up to code 32 at both ends, is
// one whole 32-bit number.
bool FirstLineIsNumber(const std::string& header) {
  // Without a line break find_first_of gives npos, and the whole header is taken as the line. A
  // header "  12 \r\nabc" leaves "12", which is a number; an empty first line is refused below.
  const std::string line = TrimText(std::string_view(header).substr(0, header.find_first_of("\r\n")));
  int32_t value = 0;
  return !line.empty() && TryStrToInt(UpperCase(line), value);
}

// The legacy formats are off unless the client's product information says "True" in any case; a
// missing client or a failed call also means off.
bool OldFormatsOn(IClient* client) {
  if (!client) return false;
  ComPtr<IProductInfo> info;
  if (Failed(client->GetProductInfo(info.Put())) || !info) return false;
  std::string value;
  if (Failed(info->ProductInfoGetValue("Features", "OldFormats", value))) return false;
  return SameText(value, "True");
}

bool IsWebOrFileAddress(IClient* client, const std::string& path) {
  if (!client) return false;
  ComPtr<INavigationSystem> navigation;
  if (Failed(client->GetNavigationSystem(navigation.Put())) || !navigation) return false;
  std::string protocol, addressPath, parameters;
  if (Failed(navigation->ParseAddress(path, protocol, addressPath, parameters))) return false;
  return SameText(protocol, "http") || SameText(protocol, "https") || SameText(protocol, "ftp") ||
         SameText(protocol, "file");
}

// The legacy formats; true when detection stops with the kind reached.
bool DetectOldFormat(const std::string& path, const std::string& extension, const std::function<bool()>& exists,
                     std::string& kind) {
  // The extension is compared first, so exists() and the header read are spent only on files with
  // a legacy extension. A file whose header matches nothing returns false and goes through the
  // normal detection.
  if (SameText(extension, ".Lib") && exists()) {
    const std::string header = ReadHeaderText(path);
    if (ContainsAny(header, kPcbLibrarySignatures)) {
      kind = "PCBLIB";
      return true;
    }
    if (ContainsAny(header, kSchematicLibrarySignatures)) {
      kind = "SCHLIB";
      return true;
    }
  } else if (SameText(extension, ".PCB") && exists()) {
    const std::string header = ReadHeaderText(path);
    if (FirstLineIsNumber(header) || HoldsPcbSignature(header)) {
      kind = "PCB";
      return true;
    }
    // Stops detection without setting a kind, so a board file "x.PCB" from these formats keeps
    // "UNKNOWN.PCB" from the caller and does not reach the extension manager.
    if (HoldsForeignBoardSignature(header) || HoldsSectionSignature(header)) return true;
  } else if (SameText(extension, ".SCH") && exists()) {
    if (ContainsAny(ReadHeaderText(path), kSchematicSignatures)) {
      kind = "SCH";
      return true;
    }
  }
  return false;
}

}  // namespace

// Passing an empty reader brings back the built-in ReadCompoundFileHeaderText.
void SetCompoundFileHeaderReader(TCompoundFileHeaderReader reader) {
  std::lock_guard<std::mutex> guard(gHeaderReaderLock);
  gHeaderReader = std::move(reader);
}

void DetectDocumentKind(const std::string& path, bool checkForTextFiles, bool checkCAM, std::string& documentKind,
                        std::string& subKind) {
  const std::string extension = VFS_ExtractFileExt(path);
  // The answer when nothing below recognises the path: "a.xyz" becomes "UNKNOWN.xyz". A reserved
  // device name returns with it before its existence or content is looked at.
  documentKind = "UNKNOWN" + extension;
  subKind = kSubKindUndefined;
  if (IsReservedDeviceName(path)) return;

  // Whether the file exists is asked once.
  std::optional<bool> existsAnswer;
  auto exists = [&] {
    if (!existsAnswer) existsAnswer = VFS_FileExists(path);
    return *existsAnswer;
  };
  ComPtr<IClient> client = GetClient();

  // Runs before the extension manager, so a recognised legacy header wins over what the extension
  // alone would give.
  if (OldFormatsOn(client.Get()) && DetectOldFormat(path, extension, exists, documentKind)) return;

  if (SameText(extension, ".PDF") && exists()) {
    std::string bytes;
    ReadFileStart(path, 4, bytes);
    // The four bytes must match exactly, so an empty or shorter file with this extension is
    // "TEXT". A .PDF path that does not exist goes on to the extension manager.
    documentKind = bytes == "%PDF" ? "PDF" : "TEXT";
    return;
  }

  TFileExtensionManager* manager = GetFileExtensionManager();
  // Without a manager the "UNKNOWN" kind set above stays and leads into the content check below.
  if (manager) documentKind = manager->GetDocumentKindFromDocumentPath(path, checkForTextFiles);
  if (SameText(documentKind, "HTML")) {
    documentKind = "PICKATASK";
    return;
  }

  // Seven characters are the length of "UNKNOWN", so the kind matches whatever extension follows
  // it.
  if (AsciiSameText(std::string_view(documentKind).substr(0, 7), "UNKNOWN") || SameText(documentKind, "TEXT")) {
    if (exists()) {
      if (checkCAM && !SameText(extension, ".TMP")) {
        TCAMFileFormatChecker checker(path);
        // A recognised file becomes "FABRIMO" or "TEXT" by its sub-kind; otherwise the kind and
        // the undefined sub-kind stay as they are.
        if (checker.CheckFileFormat(subKind)) documentKind = subKind == kSubKindCamFabrimo ? "FABRIMO" : "TEXT";
      }
    } else if (IsWebOrFileAddress(client.Get(), path)) {
      documentKind = "PICKATASK";
    }
  }
}

std::string GetDocumentKindFromPath(const std::string& path, bool checkForTextFiles) {
  TDocumentKindCache& cache = TDocumentKindCache::Current();
  std::string kind, subKind;
  // The path alone is the key, so a hit is returned whatever checkForTextFiles says, including a
  // kind stored by GetDocumentKindAndSubKind.
  if (cache.TryGetDocumentKind(path, kind, subKind)) return kind;
  DetectDocumentKind(path, checkForTextFiles, false, kind, subKind);
  cache.AddDocumentKind(path, kind, "");
  return kind;
}

void GetDocumentKindAndSubKind(const std::string& path, bool checkForTextFiles, std::string& documentKind,
                               std::string& subKind) {
  TDocumentKindCache& cache = TDocumentKindCache::Current();
  // An empty sub-kind marks an entry from GetDocumentKindFromPath, which skipped the CAM check.
  // Entries stored below carry at least "UNDEF_DOCSUBKIND", so a file without a known sub-kind is
  // not examined again at each call.
  if (cache.TryGetDocumentKind(path, documentKind, subKind) && !subKind.empty()) return;
  cache.RemoveCacheEntry(path);
  // The cache is not locked during detection, so two threads may examine the same path at once;
  // the answer added last stays.
  DetectDocumentKind(path, checkForTextFiles, true, documentKind, subKind);
  cache.AddDocumentKind(path, documentKind, subKind);
}
