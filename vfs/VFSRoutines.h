// The virtual file system as the program and the plug-ins use it: each routine takes paths as text,
// finds the storage that serves the path, calls one operation on it and reports failures through the
// last-error code, in the manner of the run-time library's file routines. Beside them stand the text
// routines that take paths apart and put them together, and the routines over the drive table.
//
// The last-error code belongs to the calling thread: 0 no error; 2 no storage serves the path or
// the storage refused; -1 an unknown drive given to VFS_GetExternalPathForDrive. VFS_IOResult reads
// and clears it. No routine raises or asks the user.
//
// Path text: "\", "/" and ":" separate. Paths with a drive (a virtual drive name, a drive letter, a
// UNC server and share) are written with "\"; paths without one are native and written with "/".
#pragma once

#include <cstdint>
#include <string>

#include "vfs/VFSInterface.h"

// ---- Last error ---------------------------------------------------------------------------------

inline constexpr int32_t VFS_ERROR_NONE = 0;
inline constexpr int32_t VFS_ERROR_FAILED = 2;
inline constexpr int32_t VFS_ERROR_UNKNOWN_DRIVE = -1;

// The calling thread's code; reading clears it.
int32_t VFS_IOResult();
// The code without clearing it, and setting it (for the routines built on these).
int32_t VFS_PeekLastError();
void VFS_SetLastError(int32_t code);

// ---- Resolution ---------------------------------------------------------------------------------

// The storage that serves the path; nil sets the last error to 2.
ComPtr<IVirtualFileSystem> VFS_GetFileSystem(const std::string& path);
// Whether the item is a folder (an item that cannot be read is none); false when nothing serves it.
bool VFS_IsFolder(const std::string& path);

// ---- Existence and size -------------------------------------------------------------------------

// A file (no folder) exists; always leaves the last error at 0.
bool VFS_FileExists(const std::string& path);
// A folder exists; a path no storage serves leaves the last error at 2.
bool VFS_DirectoryExists(const std::string& path);
// Any item exists.
bool VFS_IsValidPath(const std::string& path);
// -1 when no storage serves the path or the item cannot be read.
int32_t VFS_FileSizeByName(const std::string& path);

// ---- Attributes ---------------------------------------------------------------------------------

// All fields into the caller's record (not cleared first); a refusal sets 2.
void VFS_GetFileAttributesByName(const std::string& path, TVFS_FileAttributes& attributes);
// The same, with the modification time in UTC where the native storage is asked.
void VFS_GetFileAttributesByNameNew(const std::string& path, TVFS_FileAttributes& attributes);
void VFS_SetFileAttributesByName(const std::string& path, const TVFS_FileAttributes& attributes);

// ---- Creating, deleting, renaming ---------------------------------------------------------------

// Creates an item of the kind (a folder for "Folder", any case); answers the identity the storage
// gave it (0 where it gives none), -1 when no storage serves the path.
int32_t VFSCreateFile(const std::string& path, const std::string& editorName, const std::string& description);
// False for an empty path (the last error untouched); true when the folder exists afterwards.
bool VFS_CreateDir(const std::string& path);
bool VFS_DeleteFile(const std::string& path, bool toRecycleBin);
// Only a folder; one that still holds items stays and the answer is false.
bool VFS_DeleteDir(const std::string& path, bool toRecycleBin);
bool VFS_RenameFile(const std::string& path, const std::string& newName);

// ---- Enumeration --------------------------------------------------------------------------------

// -1 when no storage serves the mask's path; else the storage's status (0 for a hit).
int32_t VFS_FindFirst(const std::string& mask, int32_t attr, TVFS_SearchRec& searchRec);
int32_t VFS_FindNext(TVFS_SearchRec& searchRec);
void VFS_FindClose(TVFS_SearchRec& searchRec);

// ---- Storage locations --------------------------------------------------------------------------

// The location on disk of the storage holding the item; empty for native paths.
std::string VFS_GetExternalPathForFile(const std::string& path);
// The location of a drive's storage; an unknown drive sets the last error to -1.
std::string VFS_GetExternalPathForDrive(const std::string& driveName);

// ---- Drives -------------------------------------------------------------------------------------

bool VFS_MapVirtualDrive(const std::string& connectionString, const std::string& proposedName, std::string& driveName);
void VFS_UnMapVirtualDrive(const std::string& driveName);
std::string VFS_RenameVirtualDrive(const std::string& oldName, const std::string& newName);
int32_t VFS_GetMappedDriveCount();
std::string VFS_GetMappedDriveName(int32_t index);
bool VFS_CreateStorageDevice(const std::string& connectionString);

// ---- Path text (no storage is touched; the last error is unchanged) ------------------------------

// Up to and including the last separator or ":".
std::string VFS_ExtractFilePath(const std::string& path);
// The same without that final separator, unless it follows another separator or ":" (a root).
std::string VFS_ExtractFileDir(const std::string& path);
std::string VFS_ExtractFileName(const std::string& path);
// From the last "." of the file name, the "." included; empty when there is none.
std::string VFS_ExtractFileExt(const std::string& path);
// A drive letter with its colon, or "\\server\share" of a UNC path; else empty.
std::string VFS_ExtractFileDrive(const std::string& path);
// DestName relative to the folder of BaseName, climbing with ".."; DestName unchanged when the drives
// differ.
std::string VFS_ExtractRelativePath(const std::string& baseName, const std::string& destName);
// RelativePath resolved against the folder of BaseName; a path holding ":" or "\\", or beginning
// with "/", is returned unchanged.
std::string VFS_ExpandRelativePath(const std::string& baseName, const std::string& relativePath);
// Drive (a virtual drive's name without its colon, a drive letter with its colon, a UNC server and
// share, or empty), folder (no leading or trailing separator) and name.
void VFS_ProcessPath(const std::string& path, std::string& drive, std::string& folder, std::string& name);
std::string VFS_MakePath(const std::string& drive, const std::string& folder, const std::string& name);
std::string VFS_ChangeFileName(const std::string& path, const std::string& newName);
// The folder holding the item; the parent of a top-level item is the root, the root's is the root.
std::string VFS_PreviousFolder(const std::string& path);
bool VFS_IsNullAddress(const std::string& path);
// The path without its drive: folder, separator, name.
std::string VFS_GetFullPathForFile(const std::string& path);
// A separator, the folder, a separator and the name.
std::string VFS_GetFullPathDisplay(const std::string& path);
// The drive part names a mapped virtual drive.
bool VFS_IsVFSFileName(const std::string& path);

// The separator a path is written with: its first "\" or "/"; without either, "\" for a path with a
// drive and "/" for a native one.
char VFS_PathSeparatorOf(const std::string& path);
