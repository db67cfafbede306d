/*
 * Copies or moves one item, with all it holds, from the storage behind its path to a folder on any
 * storage, and answers shortcut and recycle-bin requests. Execute resolves the target first and
 * the source second, picks the target name, then creates the item, passes its content through
 * memory and runs one child copier per folder entry. The outcome travels in two ways, as the
 * return value and as the global last error, which each run clears at its start. A caller must
 * therefore look at the last error before it starts another run.
 */
#include "vfs/VFSCopier.h"

#include <algorithm>
#include <cstring>

#include "base/RT_Text.h"
#include "vfs/VFSManager.h"
#include "vfs/VFSRoutines.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// strchr also finds the terminating zero of its list, so zero characters inside the text are
// removed along with the listed ones.
std::string WithoutCharacters(std::string text, const char* characters) {
  text.erase(std::remove_if(text.begin(), text.end(), [&](char c) { return std::strchr(characters, c) != nullptr; }),
             text.end());
  return text;
}

// A folder path written one way, ending with a separator: native paths with "/" (compared exactly),
// paths on drives with "\" (compared without regard to case).
std::string ComparableFolder(std::string folder, bool native) {
  for (char& c : folder)
    if (IsSeparator(c)) c = native ? '/' : '\\';
  // The closing separator makes prefix tests stop at whole names: "D:\A\" is no prefix of
  // "D:\AB\", while "D:\A" would be.
  if (folder.empty() || !IsSeparator(folder.back())) folder += native ? '/' : '\\';
  return folder;
}

// With native false, "D:/Docs" and "d:\docs\" are the same folder; with native true, a difference
// in case alone makes two folders.
bool SameFolder(const std::string& a, const std::string& b, bool native) {
  std::string x = ComparableFolder(a, native), y = ComparableFolder(b, native);
  return native ? x == y : SameText(x, y);
}

}  // namespace

// A move wins over a link request: with both flags set, asLink becomes false and the item itself
// is moved.
TVFSCopier::TVFSCopier(bool aIsCut, bool aAsLink, bool aAsText, bool aMultipleDocs, const std::string& aSource,
                       const std::string& aTargetFolder, const std::string& aTargetName)
    : isCut(aIsCut),
      asLink(aAsLink && !aIsCut),
      asText(aAsText),
      multipleDocs(aMultipleDocs),
      source(aSource),
      targetFolder(aTargetFolder),
      // A name, never a path: separators would place the target elsewhere.
      targetName(WithoutCharacters(aTargetName, "/\\")) {
  // TargetPath joins folder and name without adding anything, so the separator has to be in place
  // from here on. An empty folder stays empty, which Execute refuses.
  if (!targetFolder.empty() && !IsSeparator(targetFolder.back())) targetFolder += VFS_PathSeparatorOf(targetFolder);
}

// A skipped system item gives false just as a failure does. Moving an item into the folder it is
// already in gives true, although nothing is touched.
bool TVFSCopier::Run(bool* /*aConfirmOverwrite*/) { return Execute() == TOutcome::Done; }

TVFSCopier::TOutcome TVFSCopier::Execute() {
  // Later steps read any last error as a failure of this run, so one left by an earlier call must
  // be cleared first.
  VFS_SetLastError(VFS_ERROR_NONE);
  if (targetFolder.empty()) {
    VFS_SetLastError(VFS_ERROR_FAILED);
    return TOutcome::Failed;
  }
  targetFS = VFS_GetFileSystem(targetFolder);
  if (!targetFS) return TOutcome::Failed;

  std::string storagePath;
  targetFS->GetPath(storagePath);
  // Relative means no ":" anywhere and no leading separator. Such a source is looked up from the
  // target storage's own path, not from the current directory of the process.
  bool relative = source.find(':') == std::string::npos && (source.empty() || !IsSeparator(source[0]));
  absoluteSource = (!storagePath.empty() && relative) ? VFS_ExpandRelativePath(storagePath, source) : source;
  // A folder given with a trailing separator names the folder itself.
  if (absoluteSource.size() > 1 && IsSeparator(absoluteSource.back()) &&
      absoluteSource[absoluteSource.size() - 2] != ':' && !IsSeparator(absoluteSource[absoluteSource.size() - 2]))
    absoluteSource.pop_back();
  sourceFS = VFS_GetFileSystem(absoluteSource);
  if (sourceFS) {
    TVFS_FileAttributes attributes;
    // The answer is not tested here; a failure shows in the last error, which is checked below
    // before sourceIsFolder and skip are used.
    sourceFS->GetAttributes(absoluteSource, attributes, VFS_FIELD_ATTRIBUTES);
    sourceIsFolder = (attributes.Attributes & VFS_ATTR_FOLDER) != 0;
    skip = (attributes.Attributes & VFS_ATTR_SYSTEM) != 0;
  }

  // Covers a source without a file system as well as unreadable attributes. CopyItem uses sourceFS
  // without testing it, so such a run must end here.
  if (VFS_PeekLastError() != VFS_ERROR_NONE) return TOutcome::Failed;
  if (asLink && sourceIsFolder) return TOutcome::Failed;
  if (skip) return TOutcome::Skipped;

  bool stayInPlace = false;
  ChooseTargetName(stayInPlace);
  if (stayInPlace) return TOutcome::Done;

  // Puts the general failure code over whatever code a storage left, so callers see one value for
  // failures from this point on.
  auto fail = [] {
    VFS_SetLastError(VFS_ERROR_FAILED);
    return TOutcome::Failed;
  };
  if (asLink) {
    // No storage makes shortcuts through the copier: nothing is created, so the copy did not happen.
    VFS_MakeShortCut(TargetPath(), absoluteSource);
    return fail();
  }
  // Has to come before CopyItem: once the target folder existed inside the source, listing the
  // source would find it and the descent would feed itself.
  if (sourceIsFolder && IsTargetInsideSource()) return fail();
  // Matters to a move only. A plain copy that passed over system items still ends as Done.
  bool incomplete = false;
  if (!CopyItem()) return fail();
  if (sourceIsFolder && !CopyFolderContents(incomplete)) return fail();
  if (isCut) {
    // A move gives up its source only when everything arrived.
    if (incomplete || VFS_PeekLastError() != VFS_ERROR_NONE) return fail();
    // The children ran as plain copies, so the whole source tree is still there and is removed by
    // this one call at the end.
    if (!sourceFS->DeleteItem(absoluteSource)) return fail();
  }
  return TOutcome::Done;
}

// Sets targetName, so TargetPath is final only after this call. A name given by the caller is
// kept, except for a move within the same folder, where the item keeps its own name and
// stayInPlace ends the run.
void TVFSCopier::ChooseTargetName(bool& stayInPlace) {
  stayInPlace = false;
  std::string name = WithoutCharacters(VFS_ExtractFileName(absoluteSource), "/");
  std::string sourceFolder = VFS_ExtractFilePath(absoluteSource);
  bool native = TVFSDriveManager::IsNativeFileName(absoluteSource);
  bool ownFolder = SameFolder(targetFolder, sourceFolder, native);
  if (isCut && ownFolder) {
    targetName = name;
    stayInPlace = true;
    return;
  }
  if (!targetName.empty()) return;
  std::string prefix, joining;
  if (asLink) {
    prefix = "Shortcut ";
    joining = "to ";
  } else if (ownFolder) {
    prefix = "Copy ";
    joining = "of ";
  }
  if (prefix.empty()) {
    targetName = name;
    return;
  }
  targetName = prefix + joining + name;
  // Tries numbers until a name is free. Copying "a.txt" into its own folder gives "Copy of a.txt",
  // then "Copy (1) of a.txt", then "Copy (2) of a.txt"; a link would start with "Shortcut to
  // a.txt".
  for (int n = 1; VFS_IsValidPath(targetFolder + targetName); ++n)
    targetName = prefix + "(" + std::to_string(n) + ") " + joining + name;
}

// Tests whether the target path begins with the source folder. Copying "D:\A" into "D:\A\B" gives
// the target "D:\A\B\A\", which begins with "D:\A\" and is refused. The source itself as target
// counts as inside too.
bool TVFSCopier::IsTargetInsideSource() const {
  // Different file system objects are taken as separate storages, where neither path can lie
  // within the other.
  if (sourceFS.Get() != targetFS.Get()) return false;
  bool native = TVFSDriveManager::IsNativeFileName(absoluteSource);
  std::string folder = ComparableFolder(absoluteSource, native);
  std::string target = ComparableFolder(TargetPath(), native);
  if (native) return target.compare(0, folder.size(), folder) == 0;
  return target.size() >= folder.size() && SameText(std::string_view(target).substr(0, folder.size()), folder);
}

// Creates the target item and fills it, without looking at a folder's entries; those follow in
// CopyFolderContents, which needs the target folder to exist.
bool TVFSCopier::CopyItem() {
  TVFS_FileAttributes p;
  if (!sourceFS->GetAttributes(absoluteSource, p, VFS_FIELDS_ALL)) return false;
  TVFS_FileAttributes q = p;
  // The target starts with all attributes of the source; only the name, and for text imports the
  // editor name, differ.
  q.Name = targetName;
  const std::string target = TargetPath();
  if (p.Attributes & VFS_ATTR_SHORTCUT) {
    // A shortcut item would become a shortcut at the target, which nothing makes yet.
    VFS_MakeShortCut(target, absoluteSource);
    return false;
  }
  if (asText) q.EditorName = "Text";
  bool folder = (p.Attributes & VFS_ATTR_FOLDER) != 0;
  // The source's content is read before the target is created, so a source that cannot be read
  // leaves an existing target as it was.
  TMemoryStream memory;
  ComPtr<IStream> content(new TStreamAdapter(memory));
  // A folder can carry content of its own, which is transferred only when its size is above zero.
  // A file is always transferred, even when empty.
  bool transfer = !folder || p.Size > 0;
  if (transfer && !sourceFS->SaveToStream(absoluteSource, content.Get())) return false;
  // An existing target folder is kept and merged into. For a file CreateItem is called even when
  // the target exists, so replacing it is left to the storage.
  if ((!folder || !targetFS->Exists(target)) && !targetFS->CreateItem(target, q)) return false;
  if (transfer && !targetFS->LoadFromStream(target, content.Get())) return false;
  // The time is set last because writing the content could change it. The result is not tested,
  // but an error it leaves stops a surrounding folder copy and keeps a move from deleting its
  // source.
  if (!folder && VFS_PeekLastError() == VFS_ERROR_NONE) {
    TVFS_FileAttributes time;
    time.Modified = p.Modified;
    targetFS->SetAttributes(target, time, VFS_FIELD_MODIFIED);
  }
  return true;
}

// Copies each entry with a child copier that descends by itself. The first failure ends the loop,
// and entries copied until then stay at the target.
bool TVFSCopier::CopyFolderContents(bool& incomplete) {
  std::string base = absoluteSource;
  if (base.empty() || !IsSeparator(base.back())) base += VFS_PathSeparatorOf(absoluteSource);
  TVFS_SearchRec search;
  int32_t status = VFS_FindFirst(base + "*", VFS_ATTR_ANYFILE, search);
  if (status == -1) return false;
  bool ok = true;
  const std::string target = TargetPath();
  while (status == 0) {
    const std::string name = search.Attrs.Name;
    if (name != "." && name != "..") {
      // The child is never a move, so no source entry disappears before the whole tree has
      // arrived. Its empty target name makes it keep the entry's own name.
      TVFSCopier child(false, false, false, multipleDocs, base + name, target, std::string());
      TOutcome outcome = child.Execute();
      if (outcome == TOutcome::Failed) {
        ok = false;
        break;
      }
      if (outcome == TOutcome::Skipped) incomplete = true;
      // A child can answer Done and still leave an error, for example from setting the time. The
      // next child would clear it, so it is read now.
      if (VFS_PeekLastError() != VFS_ERROR_NONE) {
        ok = false;
        break;
      }
    }
    status = VFS_FindNext(search);
  }
  VFS_FindClose(search);
  return ok;
}

// ---- Routines -----------------------------------------------------------------------------------

namespace {

// The path is taken after Run because the name may be chosen only there. After an early failure it
// can be just the target folder.
std::string RunCopier(TVFSCopier copier, bool& confirmOverwrite, bool* failed) {
  bool done = copier.Run(&confirmOverwrite);
  if (failed) *failed = !done;
  return copier.TargetPath();
}

}  // namespace

std::string VFS_CopyFile(const std::string& source, const std::string& targetFolder) {
  bool confirm = true;
  return RunCopier(TVFSCopier(false, false, false, false, source, targetFolder, ""), confirm, nullptr);
}

std::string VFS_CopyLink(const std::string& source, const std::string& targetFolder) {
  bool confirm = true;
  return RunCopier(TVFSCopier(false, true, false, false, source, targetFolder, ""), confirm, nullptr);
}

std::string VFS_MoveFile(const std::string& source, const std::string& targetFolder) {
  bool confirm = true;
  return RunCopier(TVFSCopier(true, false, false, false, source, targetFolder, ""), confirm, nullptr);
}

// A name given here is used as it is, so exporting into the source's own folder makes no "Copy of"
// name.
std::string VFS_ExportToFile(const std::string& source, const std::string& targetFile) {
  bool confirm = true;
  return RunCopier(TVFSCopier(false, false, false, false, source, VFS_ExtractFilePath(targetFile),
                              VFS_ExtractFileName(targetFile)),
                   confirm, nullptr);
}

std::string VFS_ImportFile(const std::string& source, const std::string& targetFolder, bool asLink,
                           bool confirmOverwrite, bool asText) {
  return RunCopier(TVFSCopier(false, asLink, asText, false, source, targetFolder, ""), confirmOverwrite, nullptr);
}

std::string VFS_CopyFileEx(const std::string& source, const std::string& targetFolder, bool& failed,
                           bool& confirmOverwrite, bool multipleDocs) {
  return RunCopier(TVFSCopier(false, false, false, multipleDocs, source, targetFolder, ""), confirmOverwrite, &failed);
}

std::string VFS_CopyLinkEx(const std::string& source, const std::string& targetFolder, bool& failed,
                           bool& confirmOverwrite, bool multipleDocs) {
  return RunCopier(TVFSCopier(false, true, false, multipleDocs, source, targetFolder, ""), confirmOverwrite, &failed);
}

std::string VFS_MoveFileEx(const std::string& source, const std::string& targetFolder, bool& failed,
                           bool& confirmOverwrite, bool multipleDocs) {
  return RunCopier(TVFSCopier(true, false, false, multipleDocs, source, targetFolder, ""), confirmOverwrite, &failed);
}

std::string VFS_ExportToFileEx(const std::string& source, const std::string& targetFile, bool& failed,
                               bool& confirmOverwrite, bool multipleDocs) {
  return RunCopier(TVFSCopier(false, false, false, multipleDocs, source, VFS_ExtractFilePath(targetFile),
                              VFS_ExtractFileName(targetFile)),
                   confirmOverwrite, &failed);
}

std::string VFS_ImportFileEx(const std::string& source, const std::string& targetFolder, bool& failed,
                             bool& confirmOverwrite, bool multipleDocs, bool asText, bool asLink) {
  return RunCopier(TVFSCopier(false, asLink, asText, multipleDocs, source, targetFolder, ""), confirmOverwrite,
                   &failed);
}

bool VFS_GetShortcutInfo(const std::string& path, std::string& connection, std::string& target) {
  VFS_SetLastError(VFS_ERROR_NONE);
  connection.clear();
  target.clear();
  ComPtr<IVirtualFileSystem> fs = VFS_GetFileSystem(path);
  return fs && fs->GetShortcutInfo(path, connection, target);
}

// Leaves target unchanged when it answers false, since the storage's answer goes into local texts
// first.
bool VFS_ResolveShortCut(const std::string& path, std::string& target) {
  VFS_SetLastError(VFS_ERROR_NONE);
  std::string connection, shortcutTarget;
  if (!VFS_GetShortcutInfo(path, connection, shortcutTarget) || VFS_PeekLastError() != VFS_ERROR_NONE) return false;
  // Without a connection the stored target is passed on as it stands, with no look at whether it
  // exists or is itself a shortcut.
  if (connection.empty()) {
    target = shortcutTarget;
    return true;
  }
  TVFSDriveManager* drives = GetVFSDriveManager();
  std::string drive = drives ? drives->DriveNameFromConnectionString(connection) : std::string();
  if (drive.empty()) return false;
  // The stored target has no drive part: "\A\b" on a connection mapped to drive X becomes
  // "X:\A\b".
  std::string resolved = drive + ":" + shortcutTarget;
  ComPtr<IVirtualFileSystem> fs = drives->FileSystemForDrive(drive);
  TVFS_FileAttributes attributes;
  if (fs) fs->GetAttributes(resolved, attributes, VFS_FIELD_ATTRIBUTES);
  if (!fs || (attributes.Attributes & VFS_ATTR_SHORTCUT)) return false;
  target = resolved;
  return true;
}

void VFS_MakeShortCut(const std::string& path, const std::string& /*target*/) {
  VFS_SetLastError(VFS_ERROR_NONE);
  // Called only for the last error it may leave; the file system it returns is dropped.
  VFS_GetFileSystem(path);
}

void VFS_UpdateShortCut(const std::string& path, const std::string& /*target*/) {
  VFS_SetLastError(VFS_ERROR_NONE);
  VFS_GetFileSystem(path);
}

void VFS_RestoreFromRecycleBin(const std::string& path) {
  VFS_SetLastError(VFS_ERROR_NONE);
  if (ComPtr<IVirtualFileSystem> fs = VFS_GetFileSystem(path)) {
    // The storage requires a place for the restored path, which is not handed on to the caller.
    std::string newPath;
    fs->RestoreFromRecycleBin(path, newPath);
  }
}
