/*
 * Builds a collection's tree from its folder on disk. One TReader carries the link kind, the
 * skipped files and the chain of open folders through the recursion: ReadFolder lists and sorts a
 * folder, hands matching entries to ReadLink, calls itself for sub-folders and then applies the
 * stored order. Failures on single links are gathered rather than thrown, and
 * LoadCollectionFromDisk shows them together once reading is over.
 */
#include "vfs/docdata/DocumentDataLoading.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <utility>

#include "base/RT_Text.h"
#include "common/Rt_RuntimeUtils.h"
#include "platform/FileSystem.h"
#include "vfs/docdata/DocumentDataCollectionKinds.h"
#include "vfs/docdata/DocumentDataDisk.h"
#include "vfs/docdata/DocumentDataLinks.h"

namespace fs = std::filesystem;

namespace {

using TFolderIdentity = std::pair<uint64_t, uint64_t>;  // device and inode

struct TReader {
  std::string Extension;
  bool Snippets = false;
  std::vector<TSkippedLinkFile> Skipped;
  std::set<TFolderIdentity> Open;  // the folders of the chain being read

  void ReadFolder(TDocumentDataFolder& folder, const std::string& path);
  void ReadLink(TDocumentDataFolder& folder, const std::string& path, const std::string& name);
};

// Identifies a folder by device and inode rather than by path, so that a link is recognised as the
// folder it leads to.
bool FolderIdentity(const std::string& path, TFolderIdentity& identity) {
  platform_fs::TEntryInfo info;
  if (!platform_fs::GetEntryInfo(path, info, true)) return false;
  identity = {info.Device, info.Inode};
  return true;
}

void TReader::ReadLink(TDocumentDataFolder& folder, const std::string& path, const std::string& name) {
  std::string reason;
  if (!CheckLinkFileReadable(path, reason)) {
    Skipped.push_back({path, reason});
    return;
  }
  // Declared outside the try so that the handler can delete a link whose ReadFile failed; it is
  // still null when the constructor itself threw, and deleting null does nothing.
  TDocumentDataLink* link = nullptr;
  try {
    if (Snippets)
      link = new TSnippetDocumentFile(&folder, name, "", "");
    else
      link = new TDocumentView(&folder, name, "", "");
    link->ReadFile();
  } catch (const std::exception& e) {
    delete link;
    Skipped.push_back({path, e.what()});
  }
}

void TReader::ReadFolder(TDocumentDataFolder& folder, const std::string& path) {
  TFolderIdentity identity;
  if (!FolderIdentity(path, identity)) return;
  Open.insert(identity);
  std::vector<fs::directory_entry> entries;
  std::error_code ec;
  for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
  std::sort(entries.begin(), entries.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
    return a.path().filename().string() < b.path().filename().string();
  });
  for (const fs::directory_entry& entry : entries) {
    const std::string entryPath = entry.path().string();
    const std::string fileName = entry.path().filename().string();
    const std::string extension = docdata::FileExtension(fileName);
    std::error_code typeError;
    const bool isFolder = entry.is_directory(typeError);
    // Tested before the folder case: in a views collection a folder named "a.View" goes to
    // ReadLink, which reports it as skipped.
    if (AsciiSameText(extension, Extension)) {
      ReadLink(folder, entryPath, fileName.substr(0, fileName.size() - extension.size()));
    } else if (isFolder) {
      TFolderIdentity child;
      if (!FolderIdentity(entryPath, child)) continue;
      if (Open.count(child)) {
        Skipped.push_back({entryPath, "it leads back into a folder that holds it"});
        continue;
      }
      auto* sub = new TDocumentDataFolder(&folder, fileName);
      ReadFolder(*sub, entryPath);
    }
  }
  // Comes after the loop because the stored order can only be applied to items that exist.
  folder.ReadIndexes();
  folder.SortByIndex();
  // Leaves only the ancestors in the set, so a folder reached twice side by side is read twice;
  // only a way back up the chain is skipped.
  Open.erase(identity);
}

}  // namespace

std::vector<TSkippedLinkFile> ReadCollectionFromDisk(TDocumentDataCollection& collection) {
  TReader reader;
  reader.Snippets = dynamic_cast<TSnippetCollection*>(&collection) != nullptr;
  reader.Extension = LinkExtensionOf(collection);
  const std::string path = collection.GetFullPath();
  if (docdata::IsFolder(path)) reader.ReadFolder(collection, path);
  // A member is not moved implicitly on return; without std::move the list would be copied.
  return std::move(reader.Skipped);
}

std::string SkippedLinkFilesMessage(const TDocumentDataCollection& collection,
                                    const std::vector<TSkippedLinkFile>& skipped) {
  std::string text = "These files of \"" + collection.GetDisplayName() + "\" could not be read and were left out:";
  for (const TSkippedLinkFile& file : skipped) text += "\r\n" + file.Path + ": " + file.Reason;
  return text;
}

void LoadCollectionFromDisk(TDocumentDataCollection& collection) {
  const std::vector<TSkippedLinkFile> skipped = ReadCollectionFromDisk(collection);
  if (!skipped.empty()) ShowWarningBox(SkippedLinkFilesMessage(collection, skipped));
}
