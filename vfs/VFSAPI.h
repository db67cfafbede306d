// The virtual file system exported to plug-ins: plain functions whose names begin with "VFSAPI_",
// found by name in the host program (a plug-in's runtime binds them at start-up). Names, argument
// orders and binary types are a fixed interface:
// - extern "C", the native x86-64 calling convention;
// - texts in: zero-terminated UTF-8, a null pointer reads as empty;
// - texts out: the caller's buffer, into which the result is copied zero-terminated. No size is
//   passed: the buffer holds kVFSAPIBufferSize bytes, so at most 4095 bytes and the zero are written.
//   A result that does not fit is not cut: the buffer gets an empty text (or stays as it was where
//   the export says so) and the last-error code is 2;
// - Booleans are one byte: any non-zero byte in is true, 0 or 1 out;
// - records (TVFS_FileAttributes, TVFS_SearchRec, VFS_FileRec, TTextRec) are the caller's, as the
//   virtual file system's headers define them; a stream is the opaque pointer VFSAPI_VFS_StreamCreate
//   answers.
// Failures never raise: the last-error code of the calling thread tells them apart, and
// VFSAPI_VFS_IOResult reads it. Any thread may call.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/ComBase.h"
#include "platform/TextFiles.h"
#include "vfs/VFSFileRecords.h"
#include "vfs/VFSInterface.h"

inline constexpr int32_t kVFSAPIBufferSize = 4096;

extern "C" {

ZEB_EXPORT int32_t VFSAPI_VFS_IOResult();
ZEB_EXPORT bool VFSAPI_VFS_FileExists(const char* path);
ZEB_EXPORT bool VFSAPI_VFS_DirectoryExists(const char* path);
ZEB_EXPORT bool VFSAPI_VFS_IsValidPath(const char* path);
// -1 when missing.
ZEB_EXPORT int32_t VFSAPI_VFS_FileSizeByName(const char* path);
ZEB_EXPORT void VFSAPI_VFS_GetFileAttributesByName(const char* path, TVFS_FileAttributes& attributes);
ZEB_EXPORT void VFSAPI_VFS_GetFileAttributesByNameNew(const char* path, TVFS_FileAttributes& attributes);
ZEB_EXPORT void VFSAPI_VFS_SetFileAttributesByName(const char* path, const TVFS_FileAttributes& attributes);
// The identity the storage gives the item is not returned.
ZEB_EXPORT void VFSAPI_VFSCreateFile(const char* path, const char* editorName, const char* description);
ZEB_EXPORT bool VFSAPI_VFS_CreateDir(const char* path);
ZEB_EXPORT bool VFSAPI_VFS_DeleteFile(const char* path, uint8_t toRecycleBin);
ZEB_EXPORT bool VFSAPI_VFS_DeleteDir(const char* path, uint8_t toRecycleBin);
ZEB_EXPORT bool VFSAPI_VFS_RenameFile(const char* path, const char* newName);
// 0 when an item was found.
ZEB_EXPORT int32_t VFSAPI_VFS_FindFirst(const char* mask, int32_t attr, TVFS_SearchRec& searchRec);
ZEB_EXPORT int32_t VFSAPI_VFS_FindNext(TVFS_SearchRec& searchRec);
ZEB_EXPORT void VFSAPI_VFS_FindClose(TVFS_SearchRec& searchRec);

ZEB_EXPORT void VFSAPI_VFS_ExtractFileDir(const char* path, char* buffer);
ZEB_EXPORT void VFSAPI_VFS_ExtractFilePath(const char* path, char* buffer);
ZEB_EXPORT void VFSAPI_VFS_ExtractFileDrive(const char* path, char* buffer);
ZEB_EXPORT void VFSAPI_VFS_ExtractFileExt(const char* path, char* buffer);
ZEB_EXPORT void VFSAPI_VFS_ExtractFileName(const char* path, char* buffer);
ZEB_EXPORT void VFSAPI_VFS_ExtractRelativePath(const char* baseName, const char* destName, char* buffer);
ZEB_EXPORT void VFSAPI_VFS_ExpandRelativePath(const char* baseName, const char* relativePath, char* buffer);
ZEB_EXPORT void VFSAPI_VFS_ProcessPath(const char* path, char* driveBuffer, char* folderBuffer, char* nameBuffer);
ZEB_EXPORT void VFSAPI_VFS_MakePath(const char* drive, const char* folder, const char* name, char* buffer);
ZEB_EXPORT void VFSAPI_VFS_ChangeFileName(const char* path, const char* newName, char* buffer);
ZEB_EXPORT void VFSAPI_VFS_PreviousFolder(const char* path, char* buffer);
ZEB_EXPORT bool VFSAPI_VFS_IsNullAddress(const char* path);
ZEB_EXPORT bool VFSAPI_VFS_IsVFSFileName(const char* path);
ZEB_EXPORT void VFSAPI_VFS_GetFullPathForFile(const char* path, char* buffer);
ZEB_EXPORT void VFSAPI_VFS_GetFullPathDisplay(const char* path, char* buffer);
ZEB_EXPORT void VFSAPI_VFS_GetExternalPathForFile(const char* path, char* buffer);
ZEB_EXPORT void VFSAPI_VFS_GetExternalPathForDrive(const char* driveName, char* buffer);

// The buffer is overwritten with the drive name given, empty on failure.
ZEB_EXPORT bool VFSAPI_VFS_MapVirtualDrive(const char* connectionString, const char* proposedName,
                                           char* driveNameBuffer);
ZEB_EXPORT void VFSAPI_VFS_UnMapVirtualDrive(const char* driveName);
// The buffer receives the new name, empty when the old name was not mapped.
ZEB_EXPORT void VFSAPI_VFS_RenameVirtualDrive(const char* oldName, const char* newName, char* buffer);
ZEB_EXPORT int32_t VFSAPI_VFS_GetMappedDriveCount();
ZEB_EXPORT void VFSAPI_VFS_GetMappedDriveName(int32_t index, char* buffer);
ZEB_EXPORT bool VFSAPI_VFS_CreateStorageDevice(const char* connectionString);

ZEB_EXPORT bool VFSAPI_VFSAssignFile(VFS_FileRec& f, const char* path);
ZEB_EXPORT void VFSAPI_VFS_Reset(VFS_FileRec& f);
ZEB_EXPORT void VFSAPI_VFS_Rewrite(VFS_FileRec& f, const char* editorName);
ZEB_EXPORT void VFSAPI_VFSBlockRead(VFS_FileRec& f, void* buffer, int32_t count, int32_t& done);
ZEB_EXPORT void VFSAPI_VFSBlockWrite(VFS_FileRec& f, const void* buffer, int32_t count, int32_t& done);
ZEB_EXPORT void VFSAPI_VFS_Seek(VFS_FileRec& f, int32_t offset, int32_t origin);
ZEB_EXPORT int64_t VFSAPI_VFS_FilePos(VFS_FileRec& f);
ZEB_EXPORT int32_t VFSAPI_VFS_FileSize(VFS_FileRec& f);
ZEB_EXPORT bool VFSAPI_VFS_EOF(VFS_FileRec& f);
ZEB_EXPORT void VFSAPI_VFS_Truncate(VFS_FileRec& f);
ZEB_EXPORT void VFSAPI_VFSCloseFile(VFS_FileRec& f);
ZEB_EXPORT void VFSAPI_VFSAssign(TTextRec& t, const char* path);

// A new stream over the path in that mode (VFS_STREAM_CREATE or the low four bits: 0 read, 1 write,
// 2 read and write); freeing it writes it back as its mode says. A null stream does nothing.
ZEB_EXPORT TVFS_Stream* VFSAPI_VFS_StreamCreate(const char* path, int32_t mode);
ZEB_EXPORT void VFSAPI_VFS_StreamDestroy(TVFS_Stream* stream);
ZEB_EXPORT int32_t VFSAPI_VFS_StreamRead(TVFS_Stream* stream, void* buffer, int32_t count);
ZEB_EXPORT int32_t VFSAPI_VFS_StreamWrite(TVFS_Stream* stream, const void* buffer, int32_t count);
// Origin 0 the start, 1 the position, 2 the end; answers the new position.
ZEB_EXPORT int32_t VFSAPI_VFS_StreamSeek(TVFS_Stream* stream, int32_t offset, int16_t origin);
ZEB_EXPORT void VFSAPI_VFS_StreamSetSize(TVFS_Stream* stream, int32_t size);
ZEB_EXPORT void VFSAPI_VFS_StreamLoadFromFile(TVFS_Stream* stream, const char* fileName);
ZEB_EXPORT void VFSAPI_VFS_StreamSaveToFile(TVFS_Stream* stream, const char* fileName);

ZEB_EXPORT void VFSAPI_VFS_CopyFile(const char* source, const char* targetFolder, char* targetPathBuffer);
ZEB_EXPORT void VFSAPI_VFS_CopyLink(const char* source, const char* targetFolder, char* targetPathBuffer);
ZEB_EXPORT void VFSAPI_VFS_MoveFile(const char* source, const char* targetFolder, char* targetPathBuffer);
ZEB_EXPORT void VFSAPI_VFS_ExportToFile(const char* source, const char* targetFile, char* targetPathBuffer);
ZEB_EXPORT void VFSAPI_VFS_ImportFile(const char* source, const char* targetFolder, uint8_t asLink,
                                      uint8_t confirmOverwrite, uint8_t asText, char* targetPathBuffer);
// Failed receives whether the copy did not happen; ConfirmOverwrite is accepted and not read.
ZEB_EXPORT void VFSAPI_VFS_CopyFileEx(const char* source, const char* targetFolder, uint8_t& failed,
                                      uint8_t& confirmOverwrite, uint8_t multipleDocs, char* targetPathBuffer);
ZEB_EXPORT void VFSAPI_VFS_CopyLinkEx(const char* source, const char* targetFolder, uint8_t& failed,
                                      uint8_t& confirmOverwrite, uint8_t multipleDocs, char* targetPathBuffer);
ZEB_EXPORT void VFSAPI_VFS_MoveFileEx(const char* source, const char* targetFolder, uint8_t& failed,
                                      uint8_t& confirmOverwrite, uint8_t multipleDocs, char* targetPathBuffer);
ZEB_EXPORT void VFSAPI_VFS_ExportToFileEx(const char* source, const char* targetFile, uint8_t& failed,
                                          uint8_t& confirmOverwrite, uint8_t multipleDocs, char* targetPathBuffer);
ZEB_EXPORT void VFSAPI_VFS_ImportFileEx(const char* source, const char* targetFolder, uint8_t& failed,
                                        uint8_t& confirmOverwrite, uint8_t multipleDocs, uint8_t asText,
                                        uint8_t asLink, char* targetPathBuffer);

ZEB_EXPORT void VFSAPI_VFS_MakeShortCut(const char* path, const char* target);
ZEB_EXPORT void VFSAPI_VFS_UpdateShortCut(const char* path, const char* target);
// The buffer is written only when the shortcut resolves.
ZEB_EXPORT void VFSAPI_VFS_ResolveShortCut(const char* path, char* targetBuffer);
ZEB_EXPORT bool VFSAPI_VFS_GetShortcutInfo(const char* path, char* connectionBuffer, char* targetBuffer);
ZEB_EXPORT void VFSAPI_VFS_RestoreFromRecycleBin(const char* path);

// Copies between a disk file and a virtual file that respect another user's lock on the disk file
// and make an open document of it let go of the file during the copy. Without an application
// object, design workspace or workspace options, with a lock report or a failing document call,
// nothing is copied and the last-error code is 2. The third text is not used.
ZEB_EXPORT void VFSAPI_CopyFileToVFSFile(const char* diskSource, const char* virtualTarget, const char* unused);
ZEB_EXPORT void VFSAPI_CopyVFSFileToFile(const char* virtualSource, const char* diskTarget);

// The document kind of the file (the cached query with the text test).
ZEB_EXPORT void VFSAPI_VFS_GetFileEditorName(const char* fileName, char* editorNameBuffer);
// Accepts its arguments and does nothing.
ZEB_EXPORT void VFSAPI_VFS_SetFileEditorName(const char* fileName, const char* editorName);

}  // extern "C"

// The 78 exported names, in the order of this header.
extern const std::array<std::string_view, 78> kVFSAPIExportNames;
