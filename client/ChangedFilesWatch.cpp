/*
 * Finds the open documents' files that have become newer on disk and reports them to the client
 * object. The file list is filled before the thread starts; the worker then fills its three result
 * lists and hands them over in one synchronised call on the main thread.
 */
#include "client/ChangedFilesWatch.h"

#include <algorithm>

#include "base/RT_Text.h"
#include "client/Client2001.h"
#include "vfs/VFSClientFiles.h"
#include "vfs/VFSInterface.h"
#include "vfs/VFSRoutines.h"

namespace {

// Every attribute: files of any kind, folders told apart afterwards.
constexpr int32_t kAllAttributes = 511;
constexpr int32_t kFolderAttribute = 0x10;

}  // namespace

TDateTime GetFileDateOnDisk(const std::string& path) {
  TVFS_SearchRec search;
  TDateTime date = 0;
  if (VFS_FindFirst(path, kAllAttributes, search) == 0 && !(search.Attrs.Attributes & kFolderAttribute))
    date = search.Attrs.Modified;
  VFS_FindClose(search);
  return date;
}

bool ContainsText(const std::vector<std::string>& list, const std::string& text) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& entry) { return SameText(entry, text); });
}

void AddUniqueText(std::vector<std::string>& list, const std::string& text) {
  if (!ContainsText(list, text)) list.push_back(text);
}

void TChangedFilesDirectoriesNotificationThread::AddFileToCheckData(const std::string& path, bool modified,
                                                                    TDateTime recorded) {
  auto data = std::make_unique<TFileToCheckData>();
  data->FFileName = path;
  data->FFileModified = modified;
  data->FFileDateModified = recorded;
  FFilesToCheckList.push_back(std::move(data));
}

void TChangedFilesDirectoriesNotificationThread::Execute() {
  try {
    for (const std::unique_ptr<TFileToCheckData>& file : FFilesToCheckList) {
      // Tested before each file, so a destructor waiting for the thread waits for one file at
      // most.
      if (Terminated()) return;
      if (file->FFileDateModified == 0) continue;
      const std::string folder = ExtractFileDirFromPath(file->FFileName);
      if (folder.empty() || !VFS_FileExists(file->FFileName)) continue;
      if (GetFileDateOnDisk(file->FFileName) <= file->FFileDateModified) continue;
      // The document's state picks the list: a file whose document has unsaved changes goes to
      // FModifiedFiles, one without to FCreatedFiles.
      AddUniqueText(file->FFileModified ? FModifiedFiles : FCreatedFiles, file->FFileName);
      AddUniqueText(FChangedDirectories, folder);
    }
    // A check that found no change still reports, with empty lists.
    if (FFilesToCheckList.empty() || Terminated()) return;
    TThread::Synchronize([this] {
      // Tested on the main thread, since the client may have begun its destruction while the call
      // was waiting.
      if (!IsClientAlive()) return;
      if (IInternalClient* client = GetInternalClient())
        client->ReportChangedFiles(FChangedDirectories, FModifiedFiles, FCreatedFiles);
    });
  } catch (...) {
    // The check ends silently; the next activation or re-check tries again.
  }
  Terminate();
}
