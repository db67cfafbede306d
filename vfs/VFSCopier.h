// Copying, moving, importing, exporting and shortcut copies between any two storages, and the
// shortcut and recycle-bin routines. A copier resolves source and target, chooses the target's name
// (a numbered copy or shortcut name inside the source's own folder), creates the target with the
// source's attributes, moves the content through memory, descends into folders and deletes the
// source of a move. It never raises and never asks the user.
//
// A copier answers false, with the last error 2 where something was attempted, when the target
// could not be created, a transfer failed, a folder would be copied into itself, a shortcut copy was
// asked for (nothing makes shortcuts), or the source of a move could not be removed; a move never
// removes its source unless everything was copied.
#pragma once

#include <string>

#include "vfs/VFSInterface.h"

class TVFSCopier {
 public:
  // Target folder: a separator is appended when it lacks one; target name: every "/" removed.
  TVFSCopier(bool aIsCut, bool aAsLink, bool aAsText, bool aMultipleDocs, const std::string& aSource,
             const std::string& aTargetFolder, const std::string& aTargetName);

  // Existing targets are never asked about: aConfirmOverwrite is accepted and not read.
  bool Run(bool* aConfirmOverwrite);

  // The target folder followed by the target name.
  std::string TargetPath() const { return targetFolder + targetName; }

 private:
  enum class TOutcome { Done, Skipped, Failed };
  TOutcome Execute();
  void ChooseTargetName(bool& stayInPlace);
  bool CopyItem();
  bool CopyFolderContents(bool& incomplete);
  bool IsTargetInsideSource() const;

  bool isCut;
  bool asLink;
  bool asText;
  bool multipleDocs;
  bool sourceIsFolder = false;
  std::string source;
  std::string absoluteSource;
  std::string targetFolder;
  std::string targetName;
  ComPtr<IVirtualFileSystem> sourceFS;
  ComPtr<IVirtualFileSystem> targetFS;
  bool skip = false;
};

// Each routine runs one copier and returns its target path, whatever the copy answered.
std::string VFS_CopyFile(const std::string& source, const std::string& targetFolder);
std::string VFS_CopyLink(const std::string& source, const std::string& targetFolder);
std::string VFS_MoveFile(const std::string& source, const std::string& targetFolder);
// Target folder and name are taken from the target file's path.
std::string VFS_ExportToFile(const std::string& source, const std::string& targetFile);
std::string VFS_ImportFile(const std::string& source, const std::string& targetFolder, bool asLink,
                           bool confirmOverwrite, bool asText);
// Failed receives whether the copy did not happen.
std::string VFS_CopyFileEx(const std::string& source, const std::string& targetFolder, bool& failed,
                           bool& confirmOverwrite, bool multipleDocs);
std::string VFS_CopyLinkEx(const std::string& source, const std::string& targetFolder, bool& failed,
                           bool& confirmOverwrite, bool multipleDocs);
std::string VFS_MoveFileEx(const std::string& source, const std::string& targetFolder, bool& failed,
                           bool& confirmOverwrite, bool multipleDocs);
std::string VFS_ExportToFileEx(const std::string& source, const std::string& targetFile, bool& failed,
                               bool& confirmOverwrite, bool multipleDocs);
std::string VFS_ImportFileEx(const std::string& source, const std::string& targetFolder, bool& failed,
                             bool& confirmOverwrite, bool multipleDocs, bool asText, bool asLink);

// The connection string and target path the item stands for (the storage's answer).
bool VFS_GetShortcutInfo(const std::string& path, std::string& connection, std::string& target);
// The item a shortcut stands for, as a path on the drive mapped to its connection; a shortcut to a
// shortcut is refused.
bool VFS_ResolveShortCut(const std::string& path, std::string& target);
// Resolve the path (the last error 2 when nothing serves it) and change nothing: no storage makes
// shortcuts through these.
void VFS_MakeShortCut(const std::string& path, const std::string& target);
void VFS_UpdateShortCut(const std::string& path, const std::string& target);
// Asks the storage to put a recycled item back; its answer is not passed on.
void VFS_RestoreFromRecycleBin(const std::string& path);
