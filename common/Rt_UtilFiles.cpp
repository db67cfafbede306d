// Temporary files, file replacement, the file-open mode and the image file search.
#include <atomic>

#include "common/RT_ClientServerInterface.h"
#include "common/Rt_Locations.h"
#include "common/Rt_Util.h"
#include "platform/NativeFiles.h"
#include "platform/SpecialFolders.h"

namespace {

std::string FileNamePart(const std::string& path) {
  size_t sep = path.find_last_of("/\\");
  return sep == std::string::npos ? path : path.substr(sep + 1);
}

// The name with its extension (after the last "." of the file part) replaced.
std::string ChangeExtension(const std::string& name, const std::string& extension) {
  size_t dot = name.find_last_of('.');
  size_t sep = name.find_last_of("/\\");
  // A dot before the last separator belongs to a folder name, so "a.b/pic" gets the extension
  // appended, while "a.b/pic.jpg" has its ".jpg" replaced.
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return name + extension;
  return name.substr(0, dot) + extension;
}

// Holds one independent number, so relaxed loads and stores suffice: no other data is published
// through it.
std::atomic<int32_t> gFileMode{2};

}  // namespace

std::string CreateTempFileName() {
  return platform_files::CreateUniqueFile(GetSystemTempFolder(), "Pro", ".tmp", 0600);
}

// Gives true without touching anything when both names mean one file. A missing temporary file
// gives false before an open document is disturbed.
bool ReplaceFileWithTemp(const std::string& temporaryFile, const std::string& target) {
  if (temporaryFile == target || platform_files::IsSameFile(temporaryFile, target)) return true;
  if (!platform_files::FileExists(temporaryFile)) return false;

  ComPtr<IServerDocument> document;
  if (ComPtr<IClient> client = GetClient()) {
    // A failed lookup clears the pointer, so the handle steps below are skipped.
    if (Failed(client->FindOpenDocument(target, document.Put()))) document.Reset();
  }
  if (document) document->ReleaseDataFileHandle();
  std::string error;
  bool replaced = platform_files::ReplaceFileWith(temporaryFile, target, error);
  // Runs whether the replacement reported success or failure, so an open document is told to take
  // its data file handle again in both cases; the error text is dropped.
  if (document) document->AcquireDataFileHandle();
  return replaced;
}

int32_t GetFileMode() { return gFileMode.load(std::memory_order_relaxed); }
void SetFileMode(int32_t mode) { gFileMode.store(mode, std::memory_order_relaxed); }

std::string FindImageFile(const std::string& name, int32_t flags) {
  if (name.empty() || platform_files::FileExists(name)) return name;
  std::string file = FileNamePart(name);
  std::vector<std::string> folders;
  std::string system = SpecialFolder_KorvanSystem();
  if (flags & kImageSearchDocumentImages) folders.push_back(system + "DocumentImages/");
  if (flags & kImageSearchButtons) folders.push_back(system + "Buttons/");
  if (flags & kImageSearchProgramFolder) folders.push_back(GetProgramFolder());
  if (flags & kImageSearchHelpImages) folders.push_back(GetProgramFolder() + "Help/Images/");
  for (const auto& folder : folders) {
    std::string candidate = folder + file;
    // All three names are tried in one folder before the next folder: "a.jpg" looks for a.jpg,
    // a.png, then a.bmp.
    for (const std::string& path : {candidate, ChangeExtension(candidate, ".png"), ChangeExtension(candidate, ".bmp")})
      if (platform_files::FileExists(path)) return path;
  }
  return name;
}
