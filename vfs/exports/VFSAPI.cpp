/*
 * Flat C exports over the C++ file system routines. An export turns raw pointers and byte flags
 * into strings and bools, runs its routine inside SafeCall through Guard, PutResult or CopyExport,
 * and hands text back through a buffer of kVFSAPIBufferSize bytes that the caller supplies. A
 * failure shows as a default answer or an empty text together with the last-error code. The two
 * copies between disk and virtual files take a longer path: they look up the workspace options,
 * respect the disk file's lock and make an open document release its handle while the copy runs.
 */
#include "vfs/VFSAPI.h"

#include <cstring>
#include <string>

#include "common/RT_ClientServerInterface.h"
#include "common/Rt_EDMS.h"
#include "vfs/VFSCopier.h"
#include "vfs/VFSRoutines.h"
#include "vfs/kinds/VFSDocumentKind.h"

namespace {

// A null pointer becomes an empty string, because constructing a std::string from null is
// undefined behaviour. The exports can therefore pass an absent argument on without testing it.
std::string Text(const char* text) { return text ? std::string(text) : std::string(); }
// Any nonzero byte counts as true, so a caller whose true is 255 is understood as well as one that
// sends 1. Byte answers strictly 0 or 1 in the other direction.
bool Flag(uint8_t value) { return value != 0; }
uint8_t Byte(bool value) { return value ? 1 : 0; }

// Copies the result into the caller's buffer: whole or not at all. A result that does not fit, or a
// missing buffer, leaves an empty text (nothing for a missing buffer) and the last-error code 2.
void Put(char* buffer, const std::string& text) {
  if (!buffer) {
    VFS_SetLastError(VFS_ERROR_FAILED);
    return;
  }
  // The comparison is >= because the terminator needs a byte too: the longest text that fits has
  // kVFSAPIBufferSize - 1 bytes. A text with an embedded zero is refused as well, since a C caller
  // would read the part before it and take that for the whole.
  if (text.size() >= static_cast<size_t>(kVFSAPIBufferSize) || text.find('\0') != std::string::npos) {
    buffer[0] = '\0';
    VFS_SetLastError(VFS_ERROR_FAILED);
    return;
  }
  // The extra byte copies the terminator, so an empty text still writes one zero. The text is a
  // string of its own, not a view of the caller's input, so one buffer may serve as both input and
  // output.
  std::memcpy(buffer, text.c_str(), text.size() + 1);
}

// Every export runs in the interface frame (platform/SafeCall.h): nothing leaves it; a failure
// inside keeps its text as the thread's error information, sets the last-error code to 2 and the
// export answers its default.
template <class Result, class Body>
Result Guard(Result fallback, Body&& body) noexcept {
  // The body's value is assigned only after the body has returned, so an exception halfway cannot
  // leave a partial result here. A body that sets the last-error code itself and returns normally
  // keeps both its value and its code, because nothing is cleared on success.
  Result result = fallback;
  if (Failed(SafeCall([&] { result = body(); }))) {
    VFS_SetLastError(VFS_ERROR_FAILED);
    return fallback;
  }
  return result;
}

// The overload for bodies without a result. The number of arguments selects it: one argument means
// no answer, two mean a fallback and a body.
template <class Body>
void Guard(Body&& body) noexcept {
  if (Failed(SafeCall([&] { body(); }))) VFS_SetLastError(VFS_ERROR_FAILED);
}

// An export whose result is one text for the buffer; a failure inside leaves the buffer empty.
template <class Body>
void PutResult(char* buffer, Body&& body) noexcept {
  // The body is evaluated as Put's argument, so the buffer is not written until the routine has
  // succeeded.
  if (Failed(SafeCall([&] { Put(buffer, body()); }))) {
    // When the body threw, Put was not reached and the buffer still holds the caller's old bytes,
    // which could be mistaken for a result.
    if (buffer) buffer[0] = '\0';
    VFS_SetLastError(VFS_ERROR_FAILED);
  }
}

// 1 means the current position and 2 the end. Any other value, negative ones included, falls back
// to the beginning without an error.
TSeekOrigin StreamOrigin(int16_t origin) {
  return origin == 1 ? TSeekOrigin::soCurrent : origin == 2 ? TSeekOrigin::soEnd : TSeekOrigin::soBeginning;
}

// The workspace options' report kind for locked files; false when the application object, the
// design workspace or its options object is missing.
bool LockedFileReportKind(int32_t& kind) {
  // The lookups form a chain from client to workspace to options source to options, and the first
  // missing link ends it. In that case kind keeps the value the caller gave it.
  ComPtr<IClient> client = GetClient();
  if (!client) return false;
  ComPtr<IZebWorkSpace> workspace;
  if (Failed(GetWorkspace(workspace.Put())) || !workspace) return false;
  ComPtr<IWorkspaceOptionsSource> source = workspace.As<IWorkspaceOptionsSource>();
  if (!source) return false;
  ComPtr<IWorkspaceOptions> options;
  if (Failed(source->GetWorkspaceOptions(options.Put())) || !options) return false;
  // Gives kind a defined value even if the getter leaves it alone.
  kind = 0;
  // OleCheck turns a failing status into an exception, so this failure leaves by another route
  // than the missing objects above, which answer false. The SafeCall in CopyExport catches it.
  OleCheck(options->GetLockedFileReportKind(kind));
  return true;
}

// The two copies between a disk file and a virtual file: the disk file's lock is respected and an
// open document of it lets go of the file while the copy runs. True when the copy ran and wrote.
template <class Copy>
bool CopyAroundDiskFile(const std::string& diskFile, Copy&& copy) {
  // This lookup comes before the lock test, so without an application object or a workspace the
  // copy does not run at all, not even for an unlocked file.
  int32_t reportKind = 0;
  if (!LockedFileReportKind(reportKind)) return false;
  std::string computer, user;
  // A file held by someone else ends the attempt before any document is asked to release it. The
  // computer and user found here go into the report, and reportKind is passed along with them.
  if (IsFileOwnedByOtherEx(diskFile, computer, user)) {
    ReportFileOwnedByOther(diskFile, computer, user, reportKind);
    return false;
  }
  // LockedFileReportKind has already answered false if there was no client, which is why the
  // pointer is used here without another test.
  ComPtr<IClient> client = GetClient();
  ComPtr<IServerDocument> document;
  // A failed lookup counts as no open document. Clearing the pointer lets the next test rely on it
  // alone.
  if (Failed(client->FindOpenDocument(diskFile, document.Put()))) document = nullptr;
  // With no open document there is no handle to release or to take back, so the copy runs
  // directly.
  if (!document) return copy();
  // The handle has to go before the copy starts, or the copy would meet a file that the
  // application itself keeps open. If the document refuses, nothing has been copied and there is
  // nothing to take back.
  if (Failed(document->ReleaseDataFileHandle())) return false;
  bool copied = false;
  try {
    copied = copy();
  } catch (...) {
    // The handle goes back before the exception travels on. The status of this call is ignored so
    // that the copy's own failure remains the one reported.
    document->AcquireDataFileHandle();
    throw;
  }
  // The document takes its handle back whether or not the copy worked.
  if (Failed(document->AcquireDataFileHandle())) return false;
  // Reached only once the document holds its handle again. A copy that wrote its target but whose
  // document could not take the handle back has already answered false above, so false does not
  // prove that the target is unchanged.
  return copied;
}

// Runs one of the two copy routines around diskFile. That file is the source in one export and the
// target in the other, so it is named separately from the pair handed to the routine.
void CopyExport(const std::string& diskFile, bool (*routine)(const std::string&, const std::string&),
                const std::string& source, const std::string& target) {
  // Cleared first because the exports that call this return nothing: the code is their only answer
  // and must describe this copy, not an earlier call.
  VFS_SetLastError(VFS_ERROR_NONE);
  bool copied = false;
  // copied stays false when an exception arrives before the assignment, so both kinds of failure
  // can be tested together below.
  const HRESULT status = SafeCall([&] { copied = CopyAroundDiskFile(diskFile, [&] { return routine(source, target); }); });
  // A routine that answers false without throwing is a failure too. Whatever code it set on the
  // way is replaced by the general one.
  if (Failed(status) || !copied) VFS_SetLastError(VFS_ERROR_FAILED);
}

}  // namespace

// The names must match the functions below letter for letter, and the count is part of the type.
// One name too many does not compile, but one too few leaves an empty entry at the end without a
// warning, so change the number together with the list.
const std::array<std::string_view, 78> kVFSAPIExportNames = {
    "VFSAPI_VFS_IOResult",
    "VFSAPI_VFS_FileExists",
    "VFSAPI_VFS_DirectoryExists",
    "VFSAPI_VFS_IsValidPath",
    "VFSAPI_VFS_FileSizeByName",
    "VFSAPI_VFS_GetFileAttributesByName",
    "VFSAPI_VFS_GetFileAttributesByNameNew",
    "VFSAPI_VFS_SetFileAttributesByName",
    "VFSAPI_VFSCreateFile",
    "VFSAPI_VFS_CreateDir",
    "VFSAPI_VFS_DeleteFile",
    "VFSAPI_VFS_DeleteDir",
    "VFSAPI_VFS_RenameFile",
    "VFSAPI_VFS_FindFirst",
    "VFSAPI_VFS_FindNext",
    "VFSAPI_VFS_FindClose",
    "VFSAPI_VFS_ExtractFileDir",
    "VFSAPI_VFS_ExtractFilePath",
    "VFSAPI_VFS_ExtractFileDrive",
    "VFSAPI_VFS_ExtractFileExt",
    "VFSAPI_VFS_ExtractFileName",
    "VFSAPI_VFS_ExtractRelativePath",
    "VFSAPI_VFS_ExpandRelativePath",
    "VFSAPI_VFS_ProcessPath",
    "VFSAPI_VFS_MakePath",
    "VFSAPI_VFS_ChangeFileName",
    "VFSAPI_VFS_PreviousFolder",
    "VFSAPI_VFS_IsNullAddress",
    "VFSAPI_VFS_IsVFSFileName",
    "VFSAPI_VFS_GetFullPathForFile",
    "VFSAPI_VFS_GetFullPathDisplay",
    "VFSAPI_VFS_GetExternalPathForFile",
    "VFSAPI_VFS_GetExternalPathForDrive",
    "VFSAPI_VFS_MapVirtualDrive",
    "VFSAPI_VFS_UnMapVirtualDrive",
    "VFSAPI_VFS_RenameVirtualDrive",
    "VFSAPI_VFS_GetMappedDriveCount",
    "VFSAPI_VFS_GetMappedDriveName",
    "VFSAPI_VFS_CreateStorageDevice",
    "VFSAPI_VFSAssignFile",
    "VFSAPI_VFS_Reset",
    "VFSAPI_VFS_Rewrite",
    "VFSAPI_VFSBlockRead",
    "VFSAPI_VFSBlockWrite",
    "VFSAPI_VFS_Seek",
    "VFSAPI_VFS_FilePos",
    "VFSAPI_VFS_FileSize",
    "VFSAPI_VFS_EOF",
    "VFSAPI_VFS_Truncate",
    "VFSAPI_VFSCloseFile",
    "VFSAPI_VFSAssign",
    "VFSAPI_VFS_StreamCreate",
    "VFSAPI_VFS_StreamDestroy",
    "VFSAPI_VFS_StreamRead",
    "VFSAPI_VFS_StreamWrite",
    "VFSAPI_VFS_StreamSeek",
    "VFSAPI_VFS_StreamSetSize",
    "VFSAPI_VFS_StreamLoadFromFile",
    "VFSAPI_VFS_StreamSaveToFile",
    "VFSAPI_VFS_CopyFile",
    "VFSAPI_VFS_CopyLink",
    "VFSAPI_VFS_MoveFile",
    "VFSAPI_VFS_ExportToFile",
    "VFSAPI_VFS_ImportFile",
    "VFSAPI_VFS_CopyFileEx",
    "VFSAPI_VFS_CopyLinkEx",
    "VFSAPI_VFS_MoveFileEx",
    "VFSAPI_VFS_ExportToFileEx",
    "VFSAPI_VFS_ImportFileEx",
    "VFSAPI_VFS_MakeShortCut",
    "VFSAPI_VFS_UpdateShortCut",
    "VFSAPI_VFS_ResolveShortCut",
    "VFSAPI_VFS_GetShortcutInfo",
    "VFSAPI_VFS_RestoreFromRecycleBin",
    "VFSAPI_CopyFileToVFSFile",
    "VFSAPI_CopyVFSFileToFile",
    "VFSAPI_VFS_GetFileEditorName",
    "VFSAPI_VFS_SetFileEditorName",
};

extern "C" {

// ---- Existence, attributes, items ---------------------------------------------------------------

int32_t VFSAPI_VFS_IOResult() { return Guard<int32_t>(0, [] { return VFS_IOResult(); }); }

// False stands both for a missing file and for a failure inside. Only the failure makes Guard set
// the last-error code.
bool VFSAPI_VFS_FileExists(const char* path) {
  return Guard(false, [&] { return VFS_FileExists(Text(path)); });
}

bool VFSAPI_VFS_DirectoryExists(const char* path) {
  return Guard(false, [&] { return VFS_DirectoryExists(Text(path)); });
}

bool VFSAPI_VFS_IsValidPath(const char* path) {
  return Guard(false, [&] { return VFS_IsValidPath(Text(path)); });
}

// A failure answers -1 because 0 is the valid size of an empty file.
int32_t VFSAPI_VFS_FileSizeByName(const char* path) {
  return Guard<int32_t>(-1, [&] { return VFS_FileSizeByName(Text(path)); });
}

// The routine fills the caller's record in place. If it throws, anything it had written by then
// stays, so the record is not to be used after an error.
void VFSAPI_VFS_GetFileAttributesByName(const char* path, TVFS_FileAttributes& attributes) {
  Guard([&] { VFS_GetFileAttributesByName(Text(path), attributes); });
}

void VFSAPI_VFS_GetFileAttributesByNameNew(const char* path, TVFS_FileAttributes& attributes) {
  Guard([&] { VFS_GetFileAttributesByNameNew(Text(path), attributes); });
}

void VFSAPI_VFS_SetFileAttributesByName(const char* path, const TVFS_FileAttributes& attributes) {
  Guard([&] { VFS_SetFileAttributesByName(Text(path), attributes); });
}

// A null editorName or description reaches the routine as an empty text, so it cannot tell an
// absent argument from an empty one.
void VFSAPI_VFSCreateFile(const char* path, const char* editorName, const char* description) {
  Guard([&] { VFSCreateFile(Text(path), Text(editorName), Text(description)); });
}

bool VFSAPI_VFS_CreateDir(const char* path) {
  return Guard(false, [&] { return VFS_CreateDir(Text(path)); });
}

bool VFSAPI_VFS_DeleteFile(const char* path, uint8_t toRecycleBin) {
  return Guard(false, [&] { return VFS_DeleteFile(Text(path), Flag(toRecycleBin)); });
}

bool VFSAPI_VFS_DeleteDir(const char* path, uint8_t toRecycleBin) {
  return Guard(false, [&] { return VFS_DeleteDir(Text(path), Flag(toRecycleBin)); });
}

bool VFSAPI_VFS_RenameFile(const char* path, const char* newName) {
  return Guard(false, [&] { return VFS_RenameFile(Text(path), Text(newName)); });
}

// The search lives in searchRec: the same record goes from here to VFSAPI_VFS_FindNext and at the
// end to VFSAPI_VFS_FindClose. A failure inside answers -1.
int32_t VFSAPI_VFS_FindFirst(const char* mask, int32_t attr, TVFS_SearchRec& searchRec) {
  return Guard<int32_t>(-1, [&] { return VFS_FindFirst(Text(mask), attr, searchRec); });
}

int32_t VFSAPI_VFS_FindNext(TVFS_SearchRec& searchRec) {
  return Guard<int32_t>(-1, [&] { return VFS_FindNext(searchRec); });
}

void VFSAPI_VFS_FindClose(TVFS_SearchRec& searchRec) {
  Guard([&] { VFS_FindClose(searchRec); });
}

// ---- Path text ------------------------------------------------------------------------------------

void VFSAPI_VFS_ExtractFileDir(const char* path, char* buffer) {
  PutResult(buffer, [&] { return VFS_ExtractFileDir(Text(path)); });
}

void VFSAPI_VFS_ExtractFilePath(const char* path, char* buffer) {
  PutResult(buffer, [&] { return VFS_ExtractFilePath(Text(path)); });
}

void VFSAPI_VFS_ExtractFileDrive(const char* path, char* buffer) {
  PutResult(buffer, [&] { return VFS_ExtractFileDrive(Text(path)); });
}

void VFSAPI_VFS_ExtractFileExt(const char* path, char* buffer) {
  PutResult(buffer, [&] { return VFS_ExtractFileExt(Text(path)); });
}

void VFSAPI_VFS_ExtractFileName(const char* path, char* buffer) {
  PutResult(buffer, [&] { return VFS_ExtractFileName(Text(path)); });
}

void VFSAPI_VFS_ExtractRelativePath(const char* baseName, const char* destName, char* buffer) {
  PutResult(buffer, [&] { return VFS_ExtractRelativePath(Text(baseName), Text(destName)); });
}

void VFSAPI_VFS_ExpandRelativePath(const char* baseName, const char* relativePath, char* buffer) {
  PutResult(buffer, [&] { return VFS_ExpandRelativePath(Text(baseName), Text(relativePath)); });
}

// There are three results, so PutResult does not fit: the parts are computed together under one
// Guard and written after it.
void VFSAPI_VFS_ProcessPath(const char* path, char* driveBuffer, char* folderBuffer, char* nameBuffer) {
  std::string drive, folder, name;
  // The routine returns nothing, so the body's true is only a marker. False can come from nowhere
  // but the fallback, that is, from a failure.
  bool computed = Guard(false, [&] {
    VFS_ProcessPath(Text(path), drive, folder, name);
    return true;
  });
  // The routine may have filled some of the strings before it threw. Clearing all three keeps half
  // a result from the caller.
  if (!computed) drive.clear(), folder.clear(), name.clear();
  // Each part is fitted on its own: a folder that is too long is emptied and sets the code, while
  // the drive and the name still arrive.
  Put(driveBuffer, drive);
  Put(folderBuffer, folder);
  Put(nameBuffer, name);
}

void VFSAPI_VFS_MakePath(const char* drive, const char* folder, const char* name, char* buffer) {
  PutResult(buffer, [&] { return VFS_MakePath(Text(drive), Text(folder), Text(name)); });
}

void VFSAPI_VFS_ChangeFileName(const char* path, const char* newName, char* buffer) {
  PutResult(buffer, [&] { return VFS_ChangeFileName(Text(path), Text(newName)); });
}

void VFSAPI_VFS_PreviousFolder(const char* path, char* buffer) {
  PutResult(buffer, [&] { return VFS_PreviousFolder(Text(path)); });
}

bool VFSAPI_VFS_IsNullAddress(const char* path) {
  return Guard(false, [&] { return VFS_IsNullAddress(Text(path)); });
}

bool VFSAPI_VFS_IsVFSFileName(const char* path) {
  return Guard(false, [&] { return VFS_IsVFSFileName(Text(path)); });
}

void VFSAPI_VFS_GetFullPathForFile(const char* path, char* buffer) {
  PutResult(buffer, [&] { return VFS_GetFullPathForFile(Text(path)); });
}

void VFSAPI_VFS_GetFullPathDisplay(const char* path, char* buffer) {
  PutResult(buffer, [&] { return VFS_GetFullPathDisplay(Text(path)); });
}

void VFSAPI_VFS_GetExternalPathForFile(const char* path, char* buffer) {
  PutResult(buffer, [&] { return VFS_GetExternalPathForFile(Text(path)); });
}

void VFSAPI_VFS_GetExternalPathForDrive(const char* driveName, char* buffer) {
  PutResult(buffer, [&] { return VFS_GetExternalPathForDrive(Text(driveName)); });
}

// ---- Drives ---------------------------------------------------------------------------------------

bool VFSAPI_VFS_MapVirtualDrive(const char* connectionString, const char* proposedName, char* driveNameBuffer) {
  std::string drive;
  const bool mapped = Guard(false, [&] { return VFS_MapVirtualDrive(Text(connectionString), Text(proposedName), drive); });
  // The answer is fixed before Put runs, so it tells about the mapping and not about the buffer. A
  // drive mapped by a call without a buffer still answers true, with the last-error code at 2.
  Put(driveNameBuffer, mapped ? drive : std::string());
  return mapped;
}

void VFSAPI_VFS_UnMapVirtualDrive(const char* driveName) {
  Guard([&] { VFS_UnMapVirtualDrive(Text(driveName)); });
}

void VFSAPI_VFS_RenameVirtualDrive(const char* oldName, const char* newName, char* buffer) {
  PutResult(buffer, [&] { return VFS_RenameVirtualDrive(Text(oldName), Text(newName)); });
}

int32_t VFSAPI_VFS_GetMappedDriveCount() {
  return Guard<int32_t>(0, [] { return VFS_GetMappedDriveCount(); });
}

void VFSAPI_VFS_GetMappedDriveName(int32_t index, char* buffer) {
  PutResult(buffer, [&] { return VFS_GetMappedDriveName(index); });
}

bool VFSAPI_VFS_CreateStorageDevice(const char* connectionString) {
  return Guard(false, [&] { return VFS_CreateStorageDevice(Text(connectionString)); });
}

// ---- Block file records ---------------------------------------------------------------------------

bool VFSAPI_VFSAssignFile(VFS_FileRec& f, const char* path) {
  return Guard(false, [&] { return VFSAssignFile(f, Text(path)); });
}

void VFSAPI_VFS_Reset(VFS_FileRec& f) {
  Guard([&] { VFS_Reset(f); });
}

void VFSAPI_VFS_Rewrite(VFS_FileRec& f, const char* editorName) {
  Guard([&] { VFS_Rewrite(f, Text(editorName)); });
}

void VFSAPI_VFSBlockRead(VFS_FileRec& f, void* buffer, int32_t count, int32_t& done) {
  // Zeroed ahead of the checks, so a refused call reports no bytes instead of the caller's old
  // value.
  done = 0;
  Guard([&] {
    // A null buffer is accepted when there is nothing to transfer: null with a count of 0 passes,
    // while null with 5 or a valid buffer with -1 is refused.
    if (count < 0 || (count > 0 && !buffer)) {
      VFS_SetLastError(VFS_ERROR_FAILED);
      return;
    }
    VFSBlockRead(f, buffer, count, done);
  });
}

void VFSAPI_VFSBlockWrite(VFS_FileRec& f, const void* buffer, int32_t count, int32_t& done) {
  done = 0;
  Guard([&] {
    // A refusal returns from the body normally, which Guard takes for success, so the error code
    // has to be set here by hand.
    if (count < 0 || (count > 0 && !buffer)) {
      VFS_SetLastError(VFS_ERROR_FAILED);
      return;
    }
    VFSBlockWrite(f, buffer, count, done);
  });
}

// The origin goes to the routine as the raw number, unlike in VFSAPI_VFS_StreamSeek, where
// StreamOrigin translates it first.
void VFSAPI_VFS_Seek(VFS_FileRec& f, int32_t offset, int32_t origin) {
  Guard([&] { VFS_Seek(f, offset, origin); });
}

int64_t VFSAPI_VFS_FilePos(VFS_FileRec& f) {
  return Guard<int64_t>(0, [&] { return VFS_FilePos(f); });
}

// A failure answers 0 here, the same as an empty file, whereas VFSAPI_VFS_FileSizeByName answers
// -1. The last-error code tells the two cases apart.
int32_t VFSAPI_VFS_FileSize(VFS_FileRec& f) {
  return Guard<int32_t>(0, [&] { return VFS_FileSize(f); });
}

// A failure answers true, so a loop that reads until the end of the file stops instead of running
// forever on a record that cannot be read.
bool VFSAPI_VFS_EOF(VFS_FileRec& f) {
  return Guard(true, [&] { return VFS_EOF(f); });
}

void VFSAPI_VFS_Truncate(VFS_FileRec& f) {
  Guard([&] { VFS_Truncate(f); });
}

void VFSAPI_VFSCloseFile(VFS_FileRec& f) {
  Guard([&] { VFSCloseFile(f); });
}

void VFSAPI_VFSAssign(TTextRec& t, const char* path) {
  Guard([&] { VFSAssign(t, Text(path)); });
}

// ---- Streams --------------------------------------------------------------------------------------

TVFS_Stream* VFSAPI_VFS_StreamCreate(const char* path, int32_t mode) {
  // The caller owns the stream and has to return it through VFSAPI_VFS_StreamDestroy, which pairs
  // this new with a delete from the same module. If the constructor throws, the language frees the
  // memory and the answer is null.
  return Guard<TVFS_Stream*>(nullptr, [&] { return new TVFS_Stream(Text(path), mode); });
}

// Deleting null does nothing, so the result of a failed create may be passed here.
void VFSAPI_VFS_StreamDestroy(TVFS_Stream* stream) {
  Guard([&] { delete stream; });
}

int32_t VFSAPI_VFS_StreamRead(TVFS_Stream* stream, void* buffer, int32_t count) {
  return Guard<int32_t>(0, [&]() -> int32_t {
    // Null is the only bad pointer that can be recognised. A stream that has already been
    // destroyed passes this test, so callers must drop their pointer after destroying it.
    if (!stream || count < 0 || (count > 0 && !buffer)) {
      VFS_SetLastError(VFS_ERROR_FAILED);
      return 0;
    }
    return static_cast<int32_t>(stream->Read(buffer, count));
  });
}

int32_t VFSAPI_VFS_StreamWrite(TVFS_Stream* stream, const void* buffer, int32_t count) {
  return Guard<int32_t>(0, [&]() -> int32_t {
    if (!stream || count < 0 || (count > 0 && !buffer)) {
      VFS_SetLastError(VFS_ERROR_FAILED);
      return 0;
    }
    return static_cast<int32_t>(stream->Write(buffer, count));
  });
}

// A missing stream or a failure answers -1, because 0 is a valid position.
int32_t VFSAPI_VFS_StreamSeek(TVFS_Stream* stream, int32_t offset, int16_t origin) {
  return Guard<int32_t>(-1, [&]() -> int32_t {
    if (!stream) {
      VFS_SetLastError(VFS_ERROR_FAILED);
      return -1;
    }
    // The offset is signed: -16 with origin 2 asks for the position 16 bytes before the end.
    return static_cast<int32_t>(stream->Seek(offset, StreamOrigin(origin)));
  });
}

void VFSAPI_VFS_StreamSetSize(TVFS_Stream* stream, int32_t size) {
  Guard([&] {
    // Zero passes as a valid size; only negative sizes are refused.
    if (!stream || size < 0) {
      VFS_SetLastError(VFS_ERROR_FAILED);
      return;
    }
    stream->SetSize(static_cast<int64_t>(size));
  });
}

void VFSAPI_VFS_StreamLoadFromFile(TVFS_Stream* stream, const char* fileName) {
  Guard([&] {
    // The order of the test matters, since a null stream must stop it before the member call. The
    // export returns nothing, so a false answer is turned into the same code that an exception
    // would set through Guard.
    if (!stream || !stream->LoadFromFile(Text(fileName))) VFS_SetLastError(VFS_ERROR_FAILED);
  });
}

void VFSAPI_VFS_StreamSaveToFile(TVFS_Stream* stream, const char* fileName) {
  Guard([&] {
    if (!stream || !stream->SaveToFile(Text(fileName))) VFS_SetLastError(VFS_ERROR_FAILED);
  });
}

// ---- Copies ---------------------------------------------------------------------------------------

void VFSAPI_VFS_CopyFile(const char* source, const char* targetFolder, char* targetPathBuffer) {
  // The routine runs before Put looks at the buffer. With a missing buffer, or a target path too
  // long for it, the code is therefore set although the copy may already exist. The same holds for
  // the other copy exports that answer a path.
  PutResult(targetPathBuffer, [&] { return VFS_CopyFile(Text(source), Text(targetFolder)); });
}

void VFSAPI_VFS_CopyLink(const char* source, const char* targetFolder, char* targetPathBuffer) {
  PutResult(targetPathBuffer, [&] { return VFS_CopyLink(Text(source), Text(targetFolder)); });
}

void VFSAPI_VFS_MoveFile(const char* source, const char* targetFolder, char* targetPathBuffer) {
  PutResult(targetPathBuffer, [&] { return VFS_MoveFile(Text(source), Text(targetFolder)); });
}

void VFSAPI_VFS_ExportToFile(const char* source, const char* targetFile, char* targetPathBuffer) {
  PutResult(targetPathBuffer, [&] { return VFS_ExportToFile(Text(source), Text(targetFile)); });
}

void VFSAPI_VFS_ImportFile(const char* source, const char* targetFolder, uint8_t asLink, uint8_t confirmOverwrite,
                           uint8_t asText, char* targetPathBuffer) {
  PutResult(targetPathBuffer, [&] {
    return VFS_ImportFile(Text(source), Text(targetFolder), Flag(asLink), Flag(confirmOverwrite), Flag(asText));
  });
}

}  // extern "C"

namespace {

using TCopyExRoutine = std::string (*)(const std::string&, const std::string&, bool&, bool&, bool);

// The shared body of the Ex exports whose routines have the same signature. The import has two
// more flags and repeats the pattern itself.
void CopyEx(TCopyExRoutine routine, const char* source, const char* target, uint8_t& failed,
            uint8_t& confirmOverwrite, uint8_t multipleDocs, char* targetPathBuffer) {
  // Starts as failed, so a routine that throws before setting it still reports a failure to the
  // caller.
  bool didFail = true;
  PutResult(targetPathBuffer, [&] {
    bool confirm = Flag(confirmOverwrite);
    return routine(Text(source), Text(target), didFail, confirm, Flag(multipleDocs));
  });
  // Written after PutResult and not inside its body, so the caller's byte is set even when the
  // routine threw. A path that does not fit the buffer leaves this flag as the routine set it and
  // shows only in the last-error code.
  failed = Byte(didFail);
}

}  // namespace

extern "C" {

void VFSAPI_VFS_CopyFileEx(const char* source, const char* targetFolder, uint8_t& failed, uint8_t& confirmOverwrite,
                           uint8_t multipleDocs, char* targetPathBuffer) {
  CopyEx(VFS_CopyFileEx, source, targetFolder, failed, confirmOverwrite, multipleDocs, targetPathBuffer);
}

void VFSAPI_VFS_CopyLinkEx(const char* source, const char* targetFolder, uint8_t& failed, uint8_t& confirmOverwrite,
                           uint8_t multipleDocs, char* targetPathBuffer) {
  CopyEx(VFS_CopyLinkEx, source, targetFolder, failed, confirmOverwrite, multipleDocs, targetPathBuffer);
}

void VFSAPI_VFS_MoveFileEx(const char* source, const char* targetFolder, uint8_t& failed, uint8_t& confirmOverwrite,
                           uint8_t multipleDocs, char* targetPathBuffer) {
  CopyEx(VFS_MoveFileEx, source, targetFolder, failed, confirmOverwrite, multipleDocs, targetPathBuffer);
}

void VFSAPI_VFS_ExportToFileEx(const char* source, const char* targetFile, uint8_t& failed,
                               uint8_t& confirmOverwrite, uint8_t multipleDocs, char* targetPathBuffer) {
  CopyEx(VFS_ExportToFileEx, source, targetFile, failed, confirmOverwrite, multipleDocs, targetPathBuffer);
}

void VFSAPI_VFS_ImportFileEx(const char* source, const char* targetFolder, uint8_t& failed,
                             uint8_t& confirmOverwrite, uint8_t multipleDocs, uint8_t asText, uint8_t asLink,
                             char* targetPathBuffer) {
  bool didFail = true;
  PutResult(targetPathBuffer, [&] {
    bool confirm = Flag(confirmOverwrite);
    // Here asText comes before asLink, while VFS_ImportFile takes asLink first. All of them are
    // bools, so swapped arguments would compile without complaint.
    return VFS_ImportFileEx(Text(source), Text(targetFolder), didFail, confirm, Flag(multipleDocs), Flag(asText),
                            Flag(asLink));
  });
  failed = Byte(didFail);
}

// ---- Shortcuts and the recycle bin ----------------------------------------------------------------

void VFSAPI_VFS_MakeShortCut(const char* path, const char* target) {
  Guard([&] { VFS_MakeShortCut(Text(path), Text(target)); });
}

void VFSAPI_VFS_UpdateShortCut(const char* path, const char* target) {
  Guard([&] { VFS_UpdateShortCut(Text(path), Text(target)); });
}

// Unlike the exports built on PutResult, this one leaves the buffer as it was when the shortcut is
// not resolved, so text the caller placed there beforehand survives.
void VFSAPI_VFS_ResolveShortCut(const char* path, char* targetBuffer) {
  Guard([&] {
    std::string target;
    // An answer of false is not turned into an error here: the function returns without setting a
    // code of its own.
    if (!VFS_ResolveShortCut(Text(path), target)) return;
    // Put would empty the buffer for a target that is too long. Testing the length first keeps the
    // caller's text and still sets the code.
    if (!targetBuffer || target.size() >= static_cast<size_t>(kVFSAPIBufferSize)) {
      VFS_SetLastError(VFS_ERROR_FAILED);
      return;
    }
    Put(targetBuffer, target);
  });
}

bool VFSAPI_VFS_GetShortcutInfo(const char* path, char* connectionBuffer, char* targetBuffer) {
  std::string connection, target;
  const bool found = Guard(false, [&] { return VFS_GetShortcutInfo(Text(path), connection, target); });
  // The routine may have filled one text before it failed. With both cleared, the two buffers come
  // back empty whenever the answer is false.
  if (!found) connection.clear(), target.clear();
  Put(connectionBuffer, connection);
  Put(targetBuffer, target);
  return found;
}

void VFSAPI_VFS_RestoreFromRecycleBin(const char* path) {
  Guard([&] { VFS_RestoreFromRecycleBin(Text(path)); });
}

// ---- Copies that respect locks and open documents -------------------------------------------------

void VFSAPI_CopyFileToVFSFile(const char* diskSource, const char* virtualTarget, const char* /*unused*/) {
  const std::string source = Text(diskSource);
  // The disk file is the source here, so it is the one whose lock is tested and whose open
  // document steps aside while it is read.
  CopyExport(source, CopyFileToVFSFile, source, Text(virtualTarget));
}

void VFSAPI_CopyVFSFileToFile(const char* virtualSource, const char* diskTarget) {
  const std::string target = Text(diskTarget);
  // The disk file is now the target: an open document of it must let go before the file can be
  // written.
  CopyExport(target, CopyVFSFileToFile, Text(virtualSource), target);
}

// ---- Document kinds -------------------------------------------------------------------------------

void VFSAPI_VFS_GetFileEditorName(const char* fileName, char* editorNameBuffer) {
  PutResult(editorNameBuffer, [&] { return GetDocumentKindFromPath(Text(fileName), true); });
}

// Accepts the call and changes neither the file nor the last-error code. Its name stands in
// kVFSAPIExportNames, so the function and that entry belong together.
void VFSAPI_VFS_SetFileEditorName(const char* /*fileName*/, const char* /*editorName*/) {}

}  // extern "C"
