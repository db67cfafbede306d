/*
 * Gives file-style access to items of a virtual file system through a copy in memory: opening
 * fetches the content, reads and writes work on the copy, and closing stores it. Block records do
 * this directly, text records feed a text buffer through a block record, and TVFS_Stream does it
 * for the length of its life; the two disk copies use that stream. The directions are named from
 * the file system's side: its SaveToStream fetches an item and its LoadFromStream stores one. All
 * share the VFS last-error code, which opening and closing clear; while it is set, block and
 * stream reads and writes transfer nothing.
 */
#include "vfs/VFSFileRecords.h"

#include <cstring>

#include "common/rt_FileUtil.h"
#include "platform/NativeFiles.h"
#include "vfs/VFSRoutines.h"

namespace {

bool CodeIsSet() { return VFS_PeekLastError() != VFS_ERROR_NONE; }

// The adapter refers to the stream, which must outlive it. Callers use the pointer inside a single
// call expression, so the adapter is held until that call returns.
ComPtr<IStream> StreamOver(TStream& stream) { return ComPtr<IStream>(new TStreamAdapter(stream)); }

// Follows the usual numbering of 0, 1 and 2 for start, current and end; any other number counts as
// the start.
TSeekOrigin OriginOf(int32_t origin) {
  return origin == 1 ? TSeekOrigin::soCurrent : origin == 2 ? TSeekOrigin::soEnd : TSeekOrigin::soBeginning;
}

// Copies a text into a fixed name field; false when it does not fit with its terminating zero.
template <size_t N>
bool CopyName(char (&field)[N], const std::string& text) {
  // A field of 4 takes "abc" but not "abcd", since the last byte is for the zero. An inner NUL is
  // refused because the name would read back shorter than it was given.
  if (text.size() >= N || text.find('\0') != std::string::npos) return false;
  std::memcpy(field, text.data(), text.size());
  field[text.size()] = '\0';
  return true;
}

}  // namespace

// ---- Block file records -------------------------------------------------------------------------

bool VFSAssignFile(VFS_FileRec& f, const std::string& path) {
  VFS_SetLastError(VFS_ERROR_NONE);
  if (path.size() >= sizeof f.Name || path.find('\0') != std::string::npos) {
    VFS_SetLastError(VFS_ERROR_FAILED);
    return false;
  }
  int32_t mode = GetFileMode();
  // A process-wide mode outside the known range is ignored and the record keeps the mode it had.
  if (mode >= VFS_MODE_READ && mode <= VFS_MODE_READWRITE) f.Mode = mode;
  CopyName(f.Name, path);
  // The record owns this stream; VFSCloseFile deletes it, or FreeRecord does for a text record.
  f.Stream = new TMemoryStream();
  return true;
}

void VFS_Reset(VFS_FileRec& f) {
  VFS_SetLastError(VFS_ERROR_NONE);
  const std::string name = f.Name;
  ComPtr<IVirtualFileSystem> fs = VFS_GetFileSystem(name);
  if (!fs) return;
  // In read mode a missing item fails before anything is fetched. In the other modes the fetch
  // below decides.
  if (!f.Stream || (f.Mode == VFS_MODE_READ && !fs->Exists(name))) {
    VFS_SetLastError(VFS_ERROR_FAILED);
    return;
  }
  f.Stream->Clear();
  if (!fs->SaveToStream(name, StreamOver(*f.Stream).Get())) VFS_SetLastError(VFS_ERROR_FAILED);
  // Fetching leaves the position behind the last byte written, so without this the first read
  // would find nothing.
  f.Stream->SetPosition(0);
}

void VFS_Rewrite(VFS_FileRec& f, const std::string& editorName) {
  VFS_SetLastError(VFS_ERROR_NONE);
  const std::string name = f.Name;
  ComPtr<IVirtualFileSystem> fs = VFS_GetFileSystem(name);
  if (!fs) return;
  if (!f.Stream) {
    VFS_SetLastError(VFS_ERROR_FAILED);
    return;
  }
  // An existing item is kept and only gets the new editor name; a missing one is created.
  if (fs->Exists(name)) {
    TVFS_FileAttributes attributes;
    attributes.EditorName = editorName;
    fs->SetAttributes(name, attributes, VFS_FIELD_EDITORNAME);
  } else {
    VFSCreateFile(name, editorName, std::string());
  }
  if (CodeIsSet()) return;
  // The write mode makes VFSCloseFile store the content at the end.
  f.Mode = VFS_MODE_WRITE;
  f.Stream->Clear();
  // Stores the empty stream at once, so the old content is gone from the item before the first
  // block is written, not only at closing.
  if (!fs->LoadFromStream(name, StreamOver(*f.Stream).Get())) VFS_SetLastError(VFS_ERROR_FAILED);
}

// A refused read looks like the end of the content, with done at 0; the last-error code tells the
// two apart when an error was the reason. Near the end done may be smaller than count.
void VFSBlockRead(VFS_FileRec& f, void* buffer, int32_t count, int32_t& done) {
  done = 0;
  if (CodeIsSet() || !f.Stream || count <= 0 || !buffer) return;
  done = static_cast<int32_t>(f.Stream->Read(buffer, count));
}

void VFSBlockWrite(VFS_FileRec& f, const void* buffer, int32_t count, int32_t& done) {
  done = 0;
  if (CodeIsSet() || !f.Stream || count <= 0 || !buffer) return;
  done = static_cast<int32_t>(f.Stream->Write(buffer, count));
}

void VFS_Seek(VFS_FileRec& f, int32_t offset, int32_t origin) {
  if (CodeIsSet() || !f.Stream) return;
  try {
    f.Stream->Seek(offset, OriginOf(origin));
  } catch (const EStreamError&) {
    // A position before the start: the position stays.
  }
}

int64_t VFS_FilePos(VFS_FileRec& f) { return f.Stream ? f.Stream->Position() : 0; }

int32_t VFS_FileSize(VFS_FileRec& f) { return f.Stream ? static_cast<int32_t>(f.Stream->GetSize()) : 0; }

// A record without a stream counts as being at its end, so a loop that reads until the end stops.
bool VFS_EOF(VFS_FileRec& f) { return !f.Stream || f.Stream->Position() >= f.Stream->GetSize(); }

void VFS_Truncate(VFS_FileRec& f) {
  if (CodeIsSet() || !f.Stream) return;
  f.Stream->SetSize(f.Stream->Position());
}

void VFSCloseFile(VFS_FileRec& f) {
  VFS_SetLastError(VFS_ERROR_NONE);
  const std::string name = f.Name;
  ComPtr<IVirtualFileSystem> fs = VFS_GetFileSystem(name);
  if (!fs) {
    delete f.Stream;
    f.Stream = nullptr;
    return;
  }
  if (f.Stream) {
    // The store reads from the current position, so after writing it would otherwise start at the
    // end and miss the content.
    f.Stream->SetPosition(0);
    if ((f.Mode == VFS_MODE_WRITE || f.Mode == VFS_MODE_READWRITE) &&
        !fs->LoadFromStream(name, StreamOver(*f.Stream).Get())) {
      VFS_SetLastError(VFS_ERROR_FAILED);
      // The stream and the name are kept when the store fails, so the content is not lost and the
      // record can be closed again.
      return;
    }
  }
  delete f.Stream;
  f.Stream = nullptr;
  f.Mode = VFS_MODE_READ;
  f.Name[0] = '\0';
}

// ---- Text-file records --------------------------------------------------------------------------

namespace {

constexpr uint32_t kTextBufferSize = 32768;
// UserData holds the record pointer in its first bytes and this flag right behind it: with 8-byte
// pointers, bytes 0 to 7 and then byte 8.
constexpr size_t kNameTooLongFlag = sizeof(VFS_FileRec*);  // user-data byte after the record pointer

VFS_FileRec* RecordOf(TTextRec& t) {
  VFS_FileRec* record = nullptr;
  // Copied byte by byte because UserData is a plain byte area that need not be aligned for a
  // pointer. A zeroed area reads back as a null record.
  std::memcpy(&record, t.UserData, sizeof record);
  return record;
}

void SetRecord(TTextRec& t, VFS_FileRec* record) { std::memcpy(t.UserData, &record, sizeof record); }

void FreeRecord(TTextRec& t) {
  if (VFS_FileRec* record = RecordOf(t)) {
    delete record->Stream;
    delete record;
  }
  SetRecord(t, nullptr);
  delete[] t.BufPtr;
  // A null buffer is what VFSTextOpen takes as the sign to build a new record, so the same text
  // variable can be opened again after closing.
  t.BufPtr = nullptr;
  t.BufSize = 0;
  t.BufPos = 0;
  t.BufEnd = 0;
}

int32_t VFSTextNoFlush(TTextRec&) { return 0; }

int32_t VFSTextRead(TTextRec& t) {
  int32_t done = 0;
  if (VFS_FileRec* record = RecordOf(t)) VFSBlockRead(*record, t.BufPtr, static_cast<int32_t>(t.BufSize), done);
  // An empty buffer with the answer 0 means end of file to the text reader.
  t.BufEnd = static_cast<uint32_t>(done);
  t.BufPos = 0;
  return 0;
}

// Empties the buffer into the content. Text that cannot be taken (the last error is set) is
// dropped, and the code says so.
int32_t VFSTextWriteBuffer(TTextRec& t) {
  int32_t result = VFS_PeekLastError();
  VFS_FileRec* record = RecordOf(t);
  if (result == VFS_ERROR_NONE && record && t.BufPos > 0) {
    int32_t done = 0;
    VFSBlockWrite(*record, t.BufPtr, static_cast<int32_t>(t.BufPos), done);
  }
  // Emptied in either case, since a buffer that stayed full would leave no room for further text.
  t.BufPos = 0;
  return result;
}

int32_t VFSTextClose(TTextRec& t) {
  int32_t result = VFS_ERROR_NONE;
  // Text still in the buffer has to reach the record before the record is stored. In input mode
  // the buffer holds text already read, which must not be written.
  if (t.Mode == fmOutput || t.Mode == fmInOut) result = VFSTextWriteBuffer(t);
  if (VFS_FileRec* record = RecordOf(t)) {
    // Text that was dropped must not be written back as if the file were whole.
    if (result == VFS_ERROR_NONE) {
      VFSCloseFile(*record);
      result = VFS_PeekLastError();
    }
  }
  FreeRecord(t);
  return result;
}

int32_t VFSTextOpen(TTextRec& t) {
  // VFSAssign answers nothing, so a name that did not fit is reported here, at the first opening.
  if (t.UserData[kNameTooLongFlag]) {
    VFS_SetLastError(VFS_ERROR_FAILED);
    return VFS_ERROR_FAILED;
  }
  if (!t.BufPtr) {
    auto* record = new VFS_FileRec{};
    SetRecord(t, record);
    t.BufPtr = new char[kTextBufferSize];
    VFSAssignFile(*record, t.Name);
    t.BufSize = kTextBufferSize;
  }
  VFS_FileRec* record = RecordOf(t);
  switch (t.Mode) {
    case fmInput:
      t.InOutFunc = &VFSTextRead;
      t.FlushFunc = &VFSTextNoFlush;
      // Reading never writes the content back.
      record->Mode = VFS_MODE_READ;
      VFS_Reset(*record);
      break;
    case fmOutput:
      t.InOutFunc = &VFSTextWriteBuffer;
      t.FlushFunc = &VFSTextWriteBuffer;
      // Creates or empties the item, and sets the write mode that makes closing store the text.
      VFS_Rewrite(*record, "TEXT");
      break;
    default:
      t.InOutFunc = &VFSTextWriteBuffer;
      t.FlushFunc = &VFSTextWriteBuffer;
      // Appending must write back whatever the process-wide open mode says.
      record->Mode = VFS_MODE_READWRITE;
      VFS_Reset(*record);
      // Moves to the end of the fetched content, so new text follows the old instead of
      // overwriting it.
      VFS_Seek(*record, 0, 2);
      break;
  }
  int32_t result = VFS_PeekLastError();
  // After a failed opening nothing is left allocated, and a later attempt starts afresh.
  if (result != VFS_ERROR_NONE) FreeRecord(t);
  return result;
}

}  // namespace

void VFSAssign(TTextRec& t, const std::string& path) {
  // The zeros matter: the null buffer makes the first opening build its record, and the clear flag
  // byte says that the name fitted.
  std::memset(&t, 0, sizeof t);
  if (!CopyName(t.Name, path)) t.UserData[kNameTooLongFlag] = 1;
  t.Mode = fmClosed;
  t.OpenFunc = &VFSTextOpen;
  t.CloseFunc = &VFSTextClose;
  t.Flags = tfCRLF;
}

// ---- TVFS_Stream --------------------------------------------------------------------------------

TVFS_Stream::TVFS_Stream(const std::string& aVFSFileName, int32_t aMode) {
  VFS_SetLastError(VFS_ERROR_NONE);
  ComPtr<IVirtualFileSystem> fs = VFS_GetFileSystem(aVFSFileName);
  // FDataStream stays null, which turns the other methods into no-ops and lets the destructor
  // leave at its first line.
  if (!fs) return;
  FMode = aMode;
  FVFSFileName = aVFSFileName;
  FDataStream = std::make_unique<TMemoryStream>();
  if (ModeReads()) {
    if (!fs->SaveToStream(aVFSFileName, StreamOver(*FDataStream).Get())) VFS_SetLastError(VFS_ERROR_FAILED);
    FDataStream->SetPosition(0);
  }
  // Creating and write-only modes start out dirty, so closing replaces the old content even if
  // nothing was written. A read-write stream is stored only after a change.
  if (IsCreate() || (ModeWrites() && !ModeReads())) FIsDirty = true;
}

TVFS_Stream::~TVFS_Stream() {
  if (!FDataStream) return;
  VFS_SetLastError(VFS_ERROR_NONE);
  ComPtr<IVirtualFileSystem> fs = VFS_GetFileSystem(FVFSFileName);
  if (!fs) return;
  if (IsCreate() && !VFS_FileExists(FVFSFileName)) VFSCreateFile(FVFSFileName, "Unknown", std::string());
  // The code was cleared above, so one that is set here comes from the steps since then, and the
  // content is not stored after such a failure.
  if (ModeWrites() && FIsDirty && !CodeIsSet()) {
    FDataStream->SetPosition(0);
    if (!fs->LoadFromStream(FVFSFileName, StreamOver(*FDataStream).Get())) VFS_SetLastError(VFS_ERROR_FAILED);
  }
}

bool TVFS_Stream::IsCreate() const { return (FMode & VFS_STREAM_CREATE) == VFS_STREAM_CREATE; }
// The low four bits give the access: 0 reads, 1 writes, 2 does both. Creating overrides them, so
// old content is not fetched for an item about to be replaced.
bool TVFS_Stream::ModeReads() const { return !IsCreate() && ((FMode & 0xF) == 0 || (FMode & 0xF) == 2); }
bool TVFS_Stream::ModeWrites() const { return IsCreate() || (FMode & 0xF) != 0; }

int64_t TVFS_Stream::Read(void* buffer, int64_t count) {
  if (!FDataStream || CodeIsSet()) return 0;
  return FDataStream->Read(buffer, count);
}

int64_t TVFS_Stream::Write(const void* buffer, int64_t count) {
  if (!FDataStream || CodeIsSet()) return 0;
  int64_t written = FDataStream->Write(buffer, count);
  if (written > 0) FIsDirty = true;
  return written;
}

int64_t TVFS_Stream::Seek(int64_t offset, TSeekOrigin origin) {
  if (!FDataStream) return 0;
  // A refused seek answers the position where the stream still stands.
  if (CodeIsSet()) return FDataStream->Position();
  return FDataStream->Seek(offset, origin);
}

void TVFS_Stream::SetSize(int64_t newSize) {
  if (!FDataStream || CodeIsSet()) return;
  const int64_t oldSize = FDataStream->GetSize();
  FDataStream->SetSize(newSize);
  // A changed size is a changed content: it is written back like any other change.
  if (FDataStream->GetSize() != oldSize) FIsDirty = true;
}

int64_t TVFS_Stream::GetSize() { return FDataStream ? FDataStream->GetSize() : 0; }

void TVFS_Stream::LoadFromStream(TStream& stream) {
  if (!FDataStream) return;
  FDataStream->LoadFromStream(stream);
  FIsDirty = true;
}

bool TVFS_Stream::LoadFromFile(const std::string& fileName) {
  if (!FDataStream) return false;
  try {
    FDataStream->LoadFromFile(fileName);
  } catch (...) {
    return false;
  }
  FIsDirty = true;
  return true;
}

void TVFS_Stream::SaveToStream(TStream& stream) {
  if (FDataStream) FDataStream->SaveToStream(stream);
}

bool TVFS_Stream::SaveToFile(const std::string& fileName) {
  if (!FDataStream) return false;
  try {
    FDataStream->SaveToFile(fileName);
  } catch (...) {
    return false;
  }
  return true;
}

// With no content left the destructor stores nothing and, just as important, does not clear the
// last-error code.
void TVFS_Stream::Discard() {
  FDataStream.reset();
  FIsDirty = false;
}

// ---- Copies -------------------------------------------------------------------------------------

bool CopyFileToVFSFile(const std::string& diskSource, const std::string& virtualTarget) {
  {
    // The inner block ends the stream's life before the function answers, because the store
    // happens in the destructor and only then does the code tell whether it worked.
    TVFS_Stream stream(virtualTarget, VFS_STREAM_CREATE);
    if (CodeIsSet()) return false;
    if (!stream.LoadFromFile(diskSource)) {
      // Writing the still empty content would wipe the item.
      stream.Discard();
      VFS_SetLastError(VFS_ERROR_FAILED);
      return false;
    }
  }
  return !CodeIsSet();
}

bool CopyVFSFileToFile(const std::string& virtualSource, const std::string& diskTarget) {
  bool written = false;
  {
    TVFS_Stream stream(virtualSource, VFS_MODE_READ);
    if (!CodeIsSet() && stream.HasContent()) written = stream.SaveToFile(diskTarget);
    // A read-mode stream writes nothing back; dropping it keeps the code of this copy.
    stream.Discard();
  }
  // Set after the stream is gone, so a failed fetch and a failed disk write both leave an error
  // code for the caller.
  if (!written) VFS_SetLastError(VFS_ERROR_FAILED);
  return written;
}
