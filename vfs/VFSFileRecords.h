// Reading and writing the content of any virtual-file-system item as if it were a disk file: the
// block file record, the text-file record whose input and output run through a block file record,
// and the stream TVFS_Stream. All three hold the whole content in memory: opening loads it from the
// item, closing writes it back. Failures show in the calling thread's last-error code
// (VFSRoutines.h); block transfers, seeks and truncations are skipped while it is set.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Streams.h"
#include "platform/TextFiles.h"

// ---- Block file records -------------------------------------------------------------------------

inline constexpr int32_t VFS_MODE_READ = 0;
inline constexpr int32_t VFS_MODE_WRITE = 1;
inline constexpr int32_t VFS_MODE_READWRITE = 2;

// Allocated by the caller (zero-filled); native x86-64 layout. Name holds the path as
// zero-terminated UTF-8, so a path has at most 1023 bytes.
struct VFS_FileRec {
  TMemoryStream* Stream;  // the content, owned by the record between assign and close
  int32_t Mode;           // 0 read, 1 write, 2 read and write
  char Name[1024];
};

// Prepares the record for the path: Mode from the process-wide file-open mode (when that is 0, 1
// or 2), a new empty content. A path that does not fit Name is refused: false, the last error 2,
// the record untouched.
bool VFSAssignFile(VFS_FileRec& f, const std::string& path);
// Loads the item's whole content, position 0. A missing item in Mode 0, a refusal or an unserved
// path set the last error to 2.
void VFS_Reset(VFS_FileRec& f);
// Stores the kind of an existing item (its other attributes stay) or creates the item with that
// kind; then Mode 1 and the item's content is emptied at once.
void VFS_Rewrite(VFS_FileRec& f, const std::string& editorName);
// Up to Count bytes at the position; Done is 0 while the last error is set.
void VFSBlockRead(VFS_FileRec& f, void* buffer, int32_t count, int32_t& done);
void VFSBlockWrite(VFS_FileRec& f, const void* buffer, int32_t count, int32_t& done);
// Origin 0 from the start, 1 from the position, 2 from the end; a position before the start is
// refused (the position stays).
void VFS_Seek(VFS_FileRec& f, int32_t offset, int32_t origin);
int64_t VFS_FilePos(VFS_FileRec& f);
int32_t VFS_FileSize(VFS_FileRec& f);
// The position is at or beyond the end.
bool VFS_EOF(VFS_FileRec& f);
// Cuts the content at the position.
void VFS_Truncate(VFS_FileRec& f);
// In Mode 1 or 2 writes the whole content back (a refusal sets 2 and keeps the record open, so the
// close can be tried again); then frees the content, sets Mode 0 and empties Name.
void VFSCloseFile(VFS_FileRec& f);

// ---- Text-file records --------------------------------------------------------------------------

// Prepares a text-file record for the path (lines end with CR LF): reset, rewrite, append, read and
// write it with the routines of platform/TextFiles.h. A path of 260 bytes or more does not fit the
// record's name: opening then fails with 2.
void VFSAssign(TTextRec& t, const std::string& path);

// ---- Streams ------------------------------------------------------------------------------------

// Create mode; otherwise the low four bits count: 0 read, 1 write, 2 read and write (other bits are
// ignored; other low values act as write).
inline constexpr int32_t VFS_STREAM_CREATE = 0xFF00;

class TVFS_Stream : public TStream {
 public:
  // Loads the item's content when the mode reads (a refusal sets 2); create and write-only modes
  // start dirty. An unserved path sets 2 and leaves the stream without content.
  TVFS_Stream(const std::string& aVFSFileName, int32_t aMode);
  // Create mode over a missing item first creates it with the kind "Unknown"; then a writing,
  // dirty stream writes its content back while the last error is 0 (a refusal leaves it at 2).
  ~TVFS_Stream() override;

  // On the content in memory; skipped while the last error is set. A seek before the start raises
  // EStreamError, as the memory stream does. A write of at least one byte, or a change of the size,
  // makes the stream dirty.
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t newSize) override;
  int64_t GetSize() override;

  // Replace the content (the stream becomes dirty); a disk file that cannot be read changes nothing.
  void LoadFromStream(TStream& stream);
  bool LoadFromFile(const std::string& fileName);
  // Write the whole content out; the disk file is replaced through a temporary file.
  void SaveToStream(TStream& stream);
  bool SaveToFile(const std::string& fileName);

  // Drops the content: destruction then neither creates the item nor writes anything back.
  void Discard();

  bool HasContent() const { return FDataStream != nullptr; }
  bool IsDirty() const { return FIsDirty; }
  const std::string& FileName() const { return FVFSFileName; }
  int32_t Mode() const { return FMode; }

 private:
  bool IsCreate() const;
  bool ModeReads() const;
  bool ModeWrites() const;

  std::string FVFSFileName;
  std::unique_ptr<TMemoryStream> FDataStream;
  bool FIsDirty = false;
  int32_t FMode = 0;
};

// ---- Copies between disk files and virtual files -------------------------------------------------

// The disk file's whole content becomes the virtual item's (created when missing). A disk file that
// cannot be read leaves the item as it was and sets the last error to 2. True when the item was written.
bool CopyFileToVFSFile(const std::string& diskSource, const std::string& virtualTarget);
// The item's whole content replaces the disk file, through a temporary file beside it that keeps the
// old file's permission bits. A failure leaves the disk file as it was. True when it was written.
bool CopyVFSFileToFile(const std::string& virtualSource, const std::string& diskTarget);
