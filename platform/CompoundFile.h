// The compound-file engine: files of the public compound-file format (versions 3 and 4) holding a
// tree of storages and streams, read and changed in place. TCompoundStorage is a storage (the root
// of a file or a sub-storage), TCompoundStream a stream; both are held through shared pointers and
// keep their file open while they live, whatever happens to the objects they were opened from.
//
// Open modes are the STGM_ values below. A file opened with STGM_TRANSACTED keeps every change until
// the root's Commit; Revert, or closing without commit, leaves the file as the last commit left it.
// A direct open (no STGM_TRANSACTED) commits at the end of every changing storage operation and
// when a changed stream is committed or released. Either way a commit writes the changed data,
// the allocation tables and the directory into sectors the file's committed state does not use,
// flushes, and then rewrites the header sector in one write, so the file on disk is always whole.
//
// Sharing between processes goes through flock on the file: a writer holds an exclusive lock, a
// reader that denies writing a shared one, a reader that denies nothing none. A direct
// single-writer-multiple-reader open (STGM_DIRECT_SWMR) with write access takes its exclusive lock
// only through WaitForWriteAccess, and changes nothing without it. Inside one file, a sub-storage or
// stream that is open cannot be opened a second time (STG_E_ACCESSDENIED), nor destroyed, renamed
// or moved while it (or anything below it) is open.
//
// Element names are UTF-8 texts of 1 to 31 UTF-16 units without "/", "\", ":" and "!"; names that
// differ only in letter case (upper-cased as the format says) name one element. Times are file
// times (100-nanosecond steps since 1601-01-01 UTC); streams carry none (the format keeps them zero)
// and no element has an access time of its own: it reads as the modification time.
//
// Failures raise ECompoundFileError (platform/CompoundFileErrors.h) with the STG_E_ code and a text
// naming the element or file. Opening checks the whole file first (every chain, every table, the
// directory tree) and refuses a damaged one with STG_E_DOCFILECORRUPT or STG_E_INVALIDHEADER.
// Any thread may use the objects; one lock per file orders the calls.
//
// The engine depends on the standard library and the operating system only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/CompoundFileErrors.h"

// ---- Modes --------------------------------------------------------------------------------------
inline constexpr uint32_t STGM_READ = 0x00000000u;
inline constexpr uint32_t STGM_WRITE = 0x00000001u;
inline constexpr uint32_t STGM_READWRITE = 0x00000002u;
inline constexpr uint32_t STGM_SHARE_EXCLUSIVE = 0x00000010u;
inline constexpr uint32_t STGM_SHARE_DENY_WRITE = 0x00000020u;
inline constexpr uint32_t STGM_SHARE_DENY_READ = 0x00000030u;
inline constexpr uint32_t STGM_SHARE_DENY_NONE = 0x00000040u;
inline constexpr uint32_t STGM_CREATE = 0x00001000u;
inline constexpr uint32_t STGM_TRANSACTED = 0x00010000u;
inline constexpr uint32_t STGM_CONVERT = 0x00020000u;
inline constexpr uint32_t STGM_PRIORITY = 0x00040000u;
inline constexpr uint32_t STGM_NOSCRATCH = 0x00100000u;
inline constexpr uint32_t STGM_NOSNAPSHOT = 0x00200000u;
inline constexpr uint32_t STGM_DIRECT_SWMR = 0x00400000u;
inline constexpr uint32_t STGM_DELETEONRELEASE = 0x04000000u;
inline constexpr uint32_t STGM_SIMPLE = 0x08000000u;

// Element kinds of a status.
inline constexpr uint32_t STGTY_STORAGE = 1;
inline constexpr uint32_t STGTY_STREAM = 2;

// Seek origins of TCompoundStream::Seek.
inline constexpr int STREAM_SEEK_SET = 0;
inline constexpr int STREAM_SEEK_CUR = 1;
inline constexpr int STREAM_SEEK_END = 2;

using TCompoundClassId = std::array<uint8_t, 16>;

// The status of an element (or of a whole file, for a root storage).
struct TCompoundStat {
  std::string Name;  // a root's is the file's path; empty when asked without the name
  uint32_t Type = 0;  // STGTY_STORAGE or STGTY_STREAM
  uint64_t Size = 0;  // a stream's size; 0 for a storage
  uint64_t Modified = 0, Created = 0, Accessed = 0;  // file times, 0 when none
  uint32_t Mode = 0;  // the mode the element was opened with (0 in enumerations)
  TCompoundClassId ClassId{};
  uint32_t StateBits = 0;
};

// ---- Test seam: failing writes ------------------------------------------------------------------
// The steps at which the engine writes. OpenForWriting is the opening of a file for writing.
enum class TCompoundFileStep { OpenForWriting, Data, Tables, Directory, Header, Flush };
// Answers an errno value to make the step fail as if the system had answered it, or 0.
using TCompoundFileFaultHook = std::function<int(TCompoundFileStep step)>;
// Installs the hook for every file of the process; an empty one removes it.
void SetCompoundFileFaultHook(TCompoundFileFaultHook hook);
// What the installed hook answers for the step (0 without a hook).
int CompoundFileInjectedError(TCompoundFileStep step);

namespace cfb {
class TCore;
}

class TCompoundStream;

class TCompoundStorage {
 public:
  // A new file. `path` empty: a new file in the temporary folder ($TMPDIR, else /tmp). Without
  // STGM_CREATE an existing file gives STG_E_FILEALREADYEXISTS; with it the file is replaced (the new
  // empty file is written beside it and renamed over it). The mode needs write access.
  // STGM_DELETEONRELEASE removes the file when the last object of it is released. `majorVersion` is 3
  // (512-byte sectors) or 4 (4096-byte sectors).
  static std::shared_ptr<TCompoundStorage> CreateFile(const std::string& path, uint32_t mode, uint16_t majorVersion = 3);
  // Opens an existing file: STG_E_FILENOTFOUND when it is missing, STG_E_ACCESSDENIED when it cannot
  // be opened for the access asked, STG_E_SHAREVIOLATION when another holder's lock forbids the
  // access, STG_E_INVALIDHEADER / STG_E_DOCFILECORRUPT for a file that is no sound compound file.
  static std::shared_ptr<TCompoundStorage> OpenFile(const std::string& path, uint32_t mode);

  ~TCompoundStorage();
  TCompoundStorage(const TCompoundStorage&) = delete;
  TCompoundStorage& operator=(const TCompoundStorage&) = delete;

  // Child elements are opened with STGM_SHARE_EXCLUSIVE (STG_E_INVALIDFLAG otherwise), and with write
  // access only inside a storage that has it (STG_E_INVALIDFLAG). Creating without STGM_CREATE fails
  // with STG_E_FILEALREADYEXISTS when the name exists; with it the element there is replaced.
  std::shared_ptr<TCompoundStream> CreateStream(const std::string& name, uint32_t mode);
  // STG_E_FILENOTFOUND when there is no stream of that name.
  std::shared_ptr<TCompoundStream> OpenStream(const std::string& name, uint32_t mode);
  std::shared_ptr<TCompoundStorage> CreateStorage(const std::string& name, uint32_t mode);
  std::shared_ptr<TCompoundStorage> OpenStorage(const std::string& name, uint32_t mode);

  // Copies every element of this storage (and its class) into the destination, which may be in
  // another file: streams replace streams of the same name, storages merge into storages of the
  // same name. Copying a storage into itself or below itself gives STG_E_ACCESSDENIED.
  void CopyTo(TCompoundStorage& destination);
  // Copies (or moves, when `copy` is false) the element into the destination under the new name;
  // STG_E_FILEALREADYEXISTS when the destination holds that name.
  void MoveElementTo(const std::string& name, TCompoundStorage& destination, const std::string& newName, bool copy);
  // Removes the element, a storage with everything inside it.
  void DestroyElement(const std::string& name);
  // STG_E_FILEALREADYEXISTS when another element has the new name.
  void RenameElement(const std::string& oldName, const std::string& newName);
  // Each time that is given is set; streams keep none (the call succeeds and changes nothing).
  void SetElementTimes(const std::string& name, const uint64_t* created, const uint64_t* accessed,
                       const uint64_t* modified);
  void SetClass(const TCompoundClassId& classId);
  void SetStateBits(uint32_t bits, uint32_t mask);

  // Writes every change of the file to disk (the root's and any sub-storage's call commit the whole
  // file). On failure the file stays as the last commit left it, the changes stay pending, and the
  // error is raised.
  void Commit();
  // Drops every change since the last commit (root only; a sub-storage's call does nothing). Objects
  // of elements made since then answer STG_E_REVERTED.
  void Revert();

  // The elements directly inside, in the format's name order.
  std::vector<TCompoundStat> Enumerate();
  TCompoundStat Stat(bool withName = true);
  bool IsRoot() const;

  // The writer lock of a direct single-writer-multiple-reader open with write access: whether this
  // storage offers one, taking it (0 ms: without waiting; else polling up to the time;
  // STG_E_LOCKVIOLATION when another holder keeps it) and giving it back.
  bool OffersWriterLock() const;
  void WaitForWriteAccess(uint32_t timeoutMs);
  void ReleaseWriteAccess();

 private:
  friend class cfb::TCore;
  TCompoundStorage(std::shared_ptr<cfb::TCore> core, uint32_t entry, uint64_t serial, uint32_t mode, bool writable);

  std::shared_ptr<cfb::TCore> FCore;
  uint32_t FEntry;
  uint64_t FSerial;
  uint32_t FMode;
  bool FWritable;
};

class TCompoundStream {
 public:
  ~TCompoundStream();
  TCompoundStream(const TCompoundStream&) = delete;
  TCompoundStream& operator=(const TCompoundStream&) = delete;

  // Up to `count` bytes at the position; answers how many (0 at the end).
  uint64_t Read(void* buffer, uint64_t count);
  // Writes at the position (writing past the end grows the stream, a gap reading as zeros).
  // STG_E_ACCESSDENIED for a stream opened without write access.
  uint64_t Write(const void* buffer, uint64_t count);
  // Origin STREAM_SEEK_SET, _CUR or _END; answers the new position. STG_E_INVALIDFUNCTION for a
  // position before the start, STG_E_INVALIDPARAMETER for an unknown origin.
  uint64_t Seek(int64_t offset, int origin);
  void SetSize(uint64_t size);
  uint64_t Size();
  TCompoundStat Stat(bool withName = true);
  // A second object on the same stream with its own position (the same open, not a new one).
  std::shared_ptr<TCompoundStream> Clone();
  // In a direct open: commits the file when the stream changed it. Otherwise nothing.
  void Commit();

 private:
  friend class cfb::TCore;
  struct TOpen;
  TCompoundStream(std::shared_ptr<cfb::TCore> core, std::shared_ptr<TOpen> open, uint64_t position);

  std::shared_ptr<cfb::TCore> FCore;
  std::shared_ptr<TOpen> FOpen;
  uint64_t FPosition;
};
