/*
 * Carries out file operations on paths by asking the drive manager for the storage that serves a
 * path and passing the call to it. The routines share one error code per thread, which
 * VFS_GetFileSystem sets on failure but does not reset on success, so an older code must be
 * cleared before resolving. Existence tests, deletion and renaming consume the code through
 * ResolveAndClear and report by their result. The attribute and creation routines leave it for the
 * caller to read with VFS_IOResult.
 */
#include "vfs/VFSRoutines.h"

#include "base/RT_Text.h"
#include "vfs/VFSManager.h"

namespace {

// One code per thread, so a failure in one thread cannot be read or cleared by another. It must be
// read on the thread that made the call.
thread_local int32_t tLastError = VFS_ERROR_NONE;

void ClearLastError() { tLastError = VFS_ERROR_NONE; }

// Resolves, then reads and clears the code: the storage, or nil when resolving failed.
ComPtr<IVirtualFileSystem> ResolveAndClear(const std::string& path) {
  // The verdict comes from the code, not from the pointer. A code left by an earlier failure would
  // make a good storage come back as nil, so callers clear it first.
  ComPtr<IVirtualFileSystem> fs = VFS_GetFileSystem(path);
  if (VFS_IOResult() != VFS_ERROR_NONE) return nullptr;
  return fs;
}

}  // namespace

int32_t VFS_IOResult() {
  int32_t code = tLastError;
  tLastError = VFS_ERROR_NONE;
  return code;
}

int32_t VFS_PeekLastError() { return tLastError; }
void VFS_SetLastError(int32_t code) { tLastError = code; }

ComPtr<IVirtualFileSystem> VFS_GetFileSystem(const std::string& path) {
  ComPtr<IVirtualFileSystem> fs;
  if (TVFSDriveManager* drives = GetVFSDriveManager()) fs = drives->FileSystemForPath(path);
  if (!fs) tLastError = VFS_ERROR_FAILED;
  return fs;
}

// Does not clear the error code on entry, and leaves it at 2 when no storage serves the path.
// False therefore means a file, an unreadable item or an unserved path.
bool VFS_IsFolder(const std::string& path) {
  ComPtr<IVirtualFileSystem> fs = VFS_GetFileSystem(path);
  if (!fs) return false;
  TVFS_FileAttributes attributes;
  if (!fs->GetAttributes(path, attributes, VFS_FIELD_ATTRIBUTES)) return false;
  return (attributes.Attributes & VFS_ATTR_FOLDER) != 0;
}

bool VFS_FileExists(const std::string& path) {
  ClearLastError();
  // An unserved path answers false here and sets the code to 2; the second resolving below then
  // consumes it.
  if (VFS_IsFolder(path)) return false;
  ComPtr<IVirtualFileSystem> fs = ResolveAndClear(path);
  return fs && fs->Exists(path);
}

bool VFS_DirectoryExists(const std::string& path) {
  ClearLastError();
  // Returning here, before ResolveAndClear, is what leaves the code at 2 for a path that no
  // storage serves.
  if (!VFS_IsFolder(path)) return false;
  ComPtr<IVirtualFileSystem> fs = ResolveAndClear(path);
  return fs && fs->Exists(path);
}

bool VFS_IsValidPath(const std::string& path) {
  ClearLastError();
  ComPtr<IVirtualFileSystem> fs = ResolveAndClear(path);
  return fs && fs->Exists(path);
}

int32_t VFS_FileSizeByName(const std::string& path) {
  ClearLastError();
  TVFS_FileAttributes attributes;
  ComPtr<IVirtualFileSystem> fs = VFS_GetFileSystem(path);
  if (!fs) return -1;
  // A storage that refuses gives -1 without this routine setting a code, so the result has to be
  // checked, not just the last error.
  return fs->GetAttributes(path, attributes, VFS_FIELD_SIZE) ? attributes.Size : -1;
}

void VFS_GetFileAttributesByName(const std::string& path, TVFS_FileAttributes& attributes) {
  ClearLastError();
  ComPtr<IVirtualFileSystem> fs = VFS_GetFileSystem(path);
  if (fs && !fs->GetAttributes(path, attributes, VFS_FIELDS_ALL)) tLastError = VFS_ERROR_FAILED;
}

void VFS_GetFileAttributesByNameNew(const std::string& path, TVFS_FileAttributes& attributes) {
  ClearLastError();
  ComPtr<IVirtualFileSystem> fs = VFS_GetFileSystem(path);
  if (!fs) return;
  std::string kind;
  fs->GetKindName(kind);
  ComPtr<IVFS_GetFileAttributesNew> reader;
  // The separate reader is used only if the storage names itself "OSFS" and also supports the
  // interface; Supports is not even asked for other kinds. Everything else is read the ordinary
  // way.
  bool ok = (kind == "OSFS" && Supports(fs.Get(), reader)) ? reader->GetFileAttributes(path, attributes, VFS_FIELDS_ALL)
                                                           : fs->GetAttributes(path, attributes, VFS_FIELDS_ALL);
  if (!ok) tLastError = VFS_ERROR_FAILED;
}

void VFS_SetFileAttributesByName(const std::string& path, const TVFS_FileAttributes& attributes) {
  ClearLastError();
  ComPtr<IVirtualFileSystem> fs = VFS_GetFileSystem(path);
  // All fields are passed on, including those the caller left at their defaults. To change one
  // field, start from a record read beforehand.
  if (fs && !fs->SetAttributes(path, attributes, VFS_FIELDS_ALL)) tLastError = VFS_ERROR_FAILED;
}

int32_t VFSCreateFile(const std::string& path, const std::string& editorName, const std::string& description) {
  ClearLastError();
  TVFS_FileAttributes attributes;
  attributes.EditorName = editorName;
  attributes.Description = description;
  if (SameText(editorName, VFS_KIND_FOLDER)) attributes.Attributes = VFS_ATTR_FOLDER;
  ComPtr<IVirtualFileSystem> fs = VFS_GetFileSystem(path);
  if (!fs) return -1;
  // The ID is returned from the record even after a refusal, so only the error code tells a
  // refused creation from a successful one.
  if (!fs->CreateItem(path, attributes)) tLastError = VFS_ERROR_FAILED;
  return attributes.ID;
}

bool VFS_CreateDir(const std::string& path) {
  if (path.empty()) return false;
  std::string folder = path;
  // Drops one trailing separator so that the last folder is taken as the item's name. A lone "/"
  // is kept, as it would otherwise become an empty path.
  if (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  VFSCreateFile(folder, VFS_KIND_FOLDER, std::string());
  // The answer comes from looking afterwards, not from the creation, so a folder that already
  // existed gives true. The check also clears any code the creation set.
  return VFS_DirectoryExists(folder);
}

bool VFS_DeleteFile(const std::string& path, bool toRecycleBin) {
  ClearLastError();
  ComPtr<IVirtualFileSystem> fs = ResolveAndClear(path);
  if (!fs) return false;
  // Does not look at the kind of item, which lets VFS_DeleteDir use it for folders. A refusal is
  // reported by false alone, since the code was consumed while resolving.
  return toRecycleBin ? fs->DeleteItem(path) : fs->DestroyItem(path);
}

bool VFS_DeleteDir(const std::string& path, bool toRecycleBin) {
  ClearLastError();
  // Keeps files from being deleted through this routine. For an unserved path the code stays at 2.
  if (!VFS_IsFolder(path)) return false;
  return VFS_DeleteFile(path, toRecycleBin);
}

bool VFS_RenameFile(const std::string& path, const std::string& newName) {
  ClearLastError();
  ComPtr<IVirtualFileSystem> fs = ResolveAndClear(path);
  return fs && fs->RenameItem(path, newName);
}

int32_t VFS_FindFirst(const std::string& mask, int32_t attr, TVFS_SearchRec& searchRec) {
  ClearLastError();
  ComPtr<IVirtualFileSystem> fs = VFS_GetFileSystem(mask);
  if (!fs) return -1;
  return fs->FindFirst(mask, attr, searchRec);
}

int32_t VFS_FindNext(TVFS_SearchRec& searchRec) {
  // Continues with the storage kept in the record, not with the path, so the record must come from
  // VFS_FindFirst. A record without a storage gives -1 and leaves the error code alone.
  ComPtr<IVirtualFileSystem> fs = searchRec.Internal;
  if (!fs) return -1;
  return fs->FindNext(searchRec);
}

void VFS_FindClose(TVFS_SearchRec& searchRec) {
  // The local reference keeps the storage alive through the call, even if closing releases the one
  // in the record.
  ComPtr<IVirtualFileSystem> fs = searchRec.Internal;
  if (fs) fs->FindClose(searchRec);
}

std::string VFS_GetExternalPathForFile(const std::string& path) {
  std::string result;
  ClearLastError();
  if (ComPtr<IVirtualFileSystem> fs = VFS_GetFileSystem(path)) fs->GetPath(result);
  return result;
}

std::string VFS_GetExternalPathForDrive(const std::string& driveName) {
  std::string result;
  // An empty name returns before the code is cleared, so an earlier error stays readable.
  if (driveName.empty()) return result;
  ClearLastError();
  // The colon turns the bare name into a path that can be resolved: "DB" is looked up as "DB:".
  if (ComPtr<IVirtualFileSystem> fs = VFS_GetFileSystem(driveName + ":"))
    fs->GetPath(result);
  else
    tLastError = VFS_ERROR_UNKNOWN_DRIVE;
  return result;
}

bool VFS_MapVirtualDrive(const std::string& connectionString, const std::string& proposedName, std::string& driveName) {
  // Emptied first, so a name left from an earlier call is not taken for a mapped drive when there
  // is no manager.
  driveName.clear();
  TVFSDriveManager* drives = GetVFSDriveManager();
  return drives && drives->MapDrive(connectionString, proposedName, driveName, false);
}

void VFS_UnMapVirtualDrive(const std::string& driveName) {
  if (driveName.empty()) return;
  if (TVFSDriveManager* drives = GetVFSDriveManager()) drives->UnmapDrive(driveName);
}

std::string VFS_RenameVirtualDrive(const std::string& oldName, const std::string& newName) {
  TVFSDriveManager* drives = GetVFSDriveManager();
  return drives ? drives->RenameDrive(oldName, newName) : std::string();
}

int32_t VFS_GetMappedDriveCount() {
  TVFSDriveManager* drives = GetVFSDriveManager();
  return drives ? drives->DriveCount() : 0;
}

std::string VFS_GetMappedDriveName(int32_t index) {
  TVFSDriveManager* drives = GetVFSDriveManager();
  return drives ? drives->DriveName(index) : std::string();
}

bool VFS_CreateStorageDevice(const std::string& connectionString) {
  TVFSFileSystemManager* manager = GetVFSFileSystemManager();
  return manager && manager->CreateNewFileSystem(connectionString);
}

bool VFS_IsVFSFileName(const std::string& path) {
  std::string drive, folder, name;
  // Only the drive part matters; the folder and name are split off and ignored, so the item itself
  // need not exist.
  VFS_ProcessPath(path, drive, folder, name);
  TVFSDriveManager* drives = GetVFSDriveManager();
  return drives && drives->IsDriveVirtual(drive);
}
