// Compound files as classes: TQSStgStorage for a storage, TQSStgStream for a stream (a TStream),
// TQSStgInfo for the status of either and EQSStgException for every failure, on the compound-file
// engine (platform/CompoundFile.h). Document-kind detection reads the "FileHeader" stream of legacy
// files through it.
//
// A stream or sub-storage outlives the storage object it was opened from: every opened element
// owns its own chain of storage objects back to the root (a clone of its opener's chain), and the
// engine's storages underneath are shared through counted TInternalStorage holders. A sub-storage
// that is already open below the same holder is not opened again; its holder is shared.
//
// Modes are the STGM_ values; the wrapper adds QS_STGM_CREATEWHENMISSING, which only
// OpenStreamEx and OpenStorageEx act on. CreateExistingEx, OpenStorageEx and CreateStorageEx take it
// out before the mode reaches the engine; CreateNewEx passes its mode unchanged, so the flag must
// not be given there. The wrapper's modes open files directly, so every changing call is on disk
// when it returns, a stream's writes when the stream is released.
//
// Element names are at most 31 characters; paths "A\B\Stream" are taken by OpenStream and
// OpenStorageEx. Times are local date-times, converted from and to the file's UTC times.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/RT_Exceptions.h"
#include "common/RT_DateTime.h"
#include "platform/CompoundFile.h"
#include "platform/RT_MemoryStream.h"

inline constexpr uint32_t QS_STGM_CREATEWHENMISSING = 0x10000000u;

// Every failure of the wrapper. FHResult is the engine's STG_E_ code, 0 for errors the wrapper
// finds itself (a name of 32 or more characters).
class EQSStgException : public Exception {
 public:
  EQSStgException(const std::string& message, uint32_t hResult) : Exception(message), FHResult(hResult) {
    AddClassName("EQSStgException");
  }
  uint32_t FHResult;
};

enum TQSStgType { stgtyNone, stgtyStorage, stgtyStream, stgtySystem };
enum TQSStgFindOpt { stgfsStorage, stgfsStream };
// A set of TQSStgFindOpt: bit (1 << option).
using TQSStgFindSet = uint8_t;
constexpr TQSStgFindSet QSStgFind(TQSStgFindOpt option) { return static_cast<TQSStgFindSet>(1u << option); }
inline constexpr TQSStgFindSet kQSStgFindAll = (1u << stgfsStorage) | (1u << stgfsStream);
// Commit flags 0, 1, 2 and 4.
enum TQSStgCommitOpt { stgcoDefault = 0, stgcoOverwrite = 1, stgcoOnlyIfCurrent = 2, stgcoCommitToCache = 4 };

// The status of a storage or stream.
class TQSStgInfo {
 public:
  explicit TQSStgInfo(TCompoundStat info) : mInfo(std::move(info)) {}
  const TCompoundStat& Info() const { return mInfo; }
  const std::string& Name() const { return mInfo.Name; }
  int64_t Size() const { return static_cast<int64_t>(mInfo.Size); }
  TQSStgType SType() const;
  // Local times; 0 where the element has none.
  TDateTime LastModTime() const;
  TDateTime CreateTime() const;
  TDateTime LastAccessTime() const;

 private:
  TCompoundStat mInfo;
};

// A UTC file time as a local date-time (0 stays 0), and back.
TDateTime QSFileTimeToLocal(uint64_t fileTime);
uint64_t QSLocalToFileTime(TDateTime local);

class TQSStgStorage;

// One opened engine storage, shared by every storage object that stands for it. The count starts at
// 1 and changes atomically; at 0 the holder unregisters from its parent and frees itself.
class TInternalStorage {
 public:
  // Registers the new holder in the parent's children.
  static TInternalStorage* CreateFromInterface(TInternalStorage* aParent, std::shared_ptr<TCompoundStorage> i);
  void AddRef() { mRefCount.fetch_add(1, std::memory_order_relaxed); }
  void Release();
  // The storage's own name from its status; empty on failure.
  std::string GetName();
  // The first open child whose name equals aName without regard to case; nil when none.
  TInternalStorage* FindOpenChildStorage(const std::string& aName);
  // A new storage object for this holder (taking a count), owning aParent.
  TQSStgStorage* CreateNewProxy(std::unique_ptr<TQSStgStorage> aParent);

  TInternalStorage* mParent;
  std::shared_ptr<TCompoundStorage> mIStorage;

 private:
  TInternalStorage(TInternalStorage* aParent, std::shared_ptr<TCompoundStorage> i);
  ~TInternalStorage();
  void ChildAdded(TInternalStorage* child);
  void ChildRemoved(TInternalStorage* child);

  std::mutex mChildrenLock;
  std::vector<TInternalStorage*> mChildren;
  std::atomic<int32_t> mRefCount{1};
  std::string mName;  // the name it was opened under
};

class TQSStgStream;

// The enumeration state of FindFirst / FindNext.
struct TQSStgEnumerator {
  std::vector<TCompoundStat> Elements;
  size_t Next = 0;
};
struct TQSStgSearchRec {
  std::unique_ptr<TQSStgInfo> info;
  TQSStgFindSet findSet = 0;
  std::shared_ptr<TQSStgEnumerator> _system;
};

class TQSStgStorage {
 public:
  // A new file with STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE (0x1012), replacing one
  // that exists; an empty path makes a file in the temporary folder.
  static std::unique_ptr<TQSStgStorage> CreateNew(const std::string& aPathName);
  // An existing file with STGM_SHARE_EXCLUSIVE | STGM_READWRITE (0x12); a file that cannot be
  // opened for writing (access denied) is opened for reading.
  static std::unique_ptr<TQSStgStorage> CreateExisting(const std::string& aPathName);
  // A new file in the temporary folder, removed when released (0x4000012).
  static std::unique_ptr<TQSStgStorage> CreateTemporary();
  static std::unique_ptr<TQSStgStorage> CreateNewEx(const std::string& aPathName, uint32_t aMode);
  static std::unique_ptr<TQSStgStorage> CreateExistingEx(const std::string& aPathName, uint32_t aMode);

  // Frees the status, releases the holder, then frees the parent chain.
  ~TQSStgStorage();
  TQSStgStorage(const TQSStgStorage&) = delete;
  TQSStgStorage& operator=(const TQSStgStorage&) = delete;

  // Mode 0x1012 when overwriting, else 0x12.
  std::unique_ptr<TQSStgStream> CreateStream(const std::string& aName, bool afOverwrite);
  // aName may be a path "A\B\Stream"; opened with 0x12, and read-only (0x10) when the engine answers
  // that the flags are invalid (a storage opened for reading).
  std::unique_ptr<TQSStgStream> OpenStream(const std::string& aName);
  // OpenStream; when that fails and aMode holds QS_STGM_CREATEWHENMISSING, CreateStream(aName, false).
  std::unique_ptr<TQSStgStream> OpenStreamEx(const std::string& aName, uint32_t aMode);
  std::unique_ptr<TQSStgStorage> CreateStorage(const std::string& aName, bool afOverwrite);
  std::unique_ptr<TQSStgStorage> OpenStorage(const std::string& aName);
  std::unique_ptr<TQSStgStorage> CreateStorageEx(const std::string& aName, uint32_t aMode);
  // aName may be a "\" path; when opening fails and aMode holds QS_STGM_CREATEWHENMISSING,
  // CreateStorageEx(aName, aMode).
  std::unique_ptr<TQSStgStorage> OpenStorageEx(const std::string& aName, uint32_t aMode);
  // A new storage object chain for the same storage.
  std::unique_ptr<TQSStgStorage> Clone();

  void CopyTo(TQSStgStorage& aDestination);
  void CopyElementTo(const std::string& aToCopy, TQSStgStorage& aDest, const std::string& aNewName);
  void MoveElementTo(const std::string& aToMove, TQSStgStorage& aDest, const std::string& aNewName);
  void DestroyElement(const std::string& aName);
  void RenameElement(const std::string& aOldName, const std::string& aNewName);
  // Each time is optional (nil: unchanged); given ones are local date-times.
  void SetElementTimes(const std::string& aName, const TDateTime* pCreateTime, const TDateTime* pAccessTime,
                       const TDateTime* pModTime);
  void Commit();
  void CommitEx(TQSStgCommitOpt opt);
  // Its result is ignored.
  void Revert();
  bool IsRootStorage() const { return mParent == nullptr; }

  // The elements of the set's kinds; false when there is none (more).
  bool FindFirst(TQSStgFindSet aSet, TQSStgSearchRec& searchrec);
  bool FindNext(TQSStgSearchRec& searchrec);
  void FindClose(TQSStgSearchRec& searchrec);
  // Whether an element of the set's kinds has the name (any case); closes the search and clears
  // the record itself.
  bool FindFirstName(TQSStgFindSet aSet, const std::string& aName, TQSStgSearchRec& aSearchRec);

  TQSStgInfo& Info();
  TQSStgStorage* Parent() const { return mParent.get(); }
  TCompoundStorage& _IStorage() const { return *mInternal->mIStorage; }
  TInternalStorage* Internal() const { return mInternal; }

 private:
  friend class TInternalStorage;
  friend class TQSStgStream;
  // Takes the holder's count given by the caller and owns the parent chain.
  TQSStgStorage(TInternalStorage* internal, std::unique_ptr<TQSStgStorage> parent);
  static std::unique_ptr<TQSStgStorage> Root(std::shared_ptr<TCompoundStorage> storage);
  // A copy of the chain from the root down to this object, each object taking another count.
  std::unique_ptr<TQSStgStorage> CloneChain() const;
  // Opens (or shares) the sub-storage `name` below `owner`, which becomes its parent.
  static std::unique_ptr<TQSStgStorage> OpenChild(std::unique_ptr<TQSStgStorage> owner, const std::string& name,
                                                  uint32_t mode);

  TInternalStorage* mInternal;
  std::unique_ptr<TQSStgStorage> mParent;
  std::unique_ptr<TQSStgInfo> mInfo;
};

class TQSStgStream : public TStream {
 public:
  ~TQSStgStream() override;

  // Nil buffers answer 0.
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  // From the beginning, the position or the end; any other origin answers 0 without seeking.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t newSize) override;
  int64_t GetSize() override;
  // A second stream with its own position and its own clone of the parent chain.
  std::unique_ptr<TQSStgStream> Clone();

  TQSStgInfo& Info();
  TCompoundStream& _IStream() const { return *mIStream; }
  TQSStgStorage* Parent() const { return mParent.get(); }

 private:
  friend class TQSStgStorage;
  TQSStgStream(std::unique_ptr<TQSStgStorage> parent, std::shared_ptr<TCompoundStream> stream);

  std::unique_ptr<TQSStgStorage> mParent;
  std::shared_ptr<TCompoundStream> mIStream;
  TMemoryStream* mCache = nullptr;  // reserved; never filled
  std::unique_ptr<TQSStgInfo> mInfo;
};

// The header text of a compound file for document-kind detection: the file opened read-only with
// writers denied, its stream "FileHeader" after 4 bytes, up to 511 bytes, the text up to the first
// zero byte from Windows-1252; empty for any compound-file error.
std::string ReadCompoundFileHeaderText(const std::string& path);
