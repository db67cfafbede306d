// The changed-files check: a worker thread compares the date on disk of every open document's file
// with the date the document recorded and reports the changed files to the application object on
// the main thread, which then tells the documents that their folder changed and reloads them as the
// preference for documents modified outside says (TClient2001's changed-files block). The thread
// is made suspended with its list filled, checks once and ends.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/RT_DateTime.h"
#include "common/RT_NamedThread.h"

// One file to check.
struct TFileToCheckData {
  std::string FFileName;
  // The document's recorded date of the file; 0 when it never recorded one.
  TDateTime FFileDateModified = 0;
  // The document has changes not yet saved.
  bool FFileModified = false;
};

// The date of the file through the virtual file system (local automation date); 0 when it cannot
// be found or is a folder.
TDateTime GetFileDateOnDisk(const std::string& path);

// A text list without duplicates whose entries compare without regard to case.
void AddUniqueText(std::vector<std::string>& list, const std::string& text);
bool ContainsText(const std::vector<std::string>& list, const std::string& text);

class TChangedFilesDirectoriesNotificationThread : public TNamedThread {
 public:
  // Made suspended (NewThread); Start lets it check.
  TChangedFilesDirectoriesNotificationThread() : TNamedThread(true) {}
  ~TChangedFilesDirectoriesNotificationThread() override { TerminateAndWait(); }

  // Before Start only.
  void AddFileToCheckData(const std::string& path, bool modified, TDateTime recorded);
  bool NeedToStartThread() const { return !FFilesToCheckList.empty(); }

  const std::vector<std::string>& ChangedDirectories() const { return FChangedDirectories; }
  const std::vector<std::string>& ModifiedFiles() const { return FModifiedFiles; }
  const std::vector<std::string>& CreatedFiles() const { return FCreatedFiles; }

 protected:
  // Checks every file in order, then hands the three lists to the application object through the
  // main-thread synchronisation (nothing without one). A file counts as changed when its recorded
  // date is not 0, it exists and its date on disk is later; only changed files report their folder.
  // Exceptions end the check silently.
  void Execute() override;

 private:
  std::vector<std::unique_ptr<TFileToCheckData>> FFilesToCheckList;
  std::vector<std::string> FChangedDirectories;
  std::vector<std::string> FModifiedFiles;
  std::vector<std::string> FCreatedFiles;
};
