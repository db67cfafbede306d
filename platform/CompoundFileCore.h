// One open compound file as all its storage and stream objects share it: the descriptor and its
// lock, the sectors, the committed and the working directory, which elements are open, and the
// commit and revert of the working state. Internal to the engine.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/CompoundFile.h"
#include "platform/CompoundFileDirectory.h"
#include "platform/CompoundFileSectors.h"
#include "platform/CompoundFileStreams.h"

namespace cfb {

class TCore : public std::enable_shared_from_this<TCore> {
 public:
  enum class TLock { None, Shared, Exclusive };

  // Takes the descriptor (closed with the object).
  TCore(int fd, std::string path, uint32_t mode, THeader header, std::unique_ptr<TSectorFile> sectors,
        TDirectory directory);
  // A direct file with pending changes is committed (errors are lost: commit first to see them);
  // then the lock is given back, the file closed, and removed when it was to be deleted on release.
  ~TCore();
  TCore(const TCore&) = delete;
  TCore& operator=(const TCore&) = delete;

  std::recursive_mutex Lock;
  const std::string Path;
  const int Fd;
  const uint32_t Mode;
  const bool Transacted;
  const bool Writable;
  const bool Swmr;
  bool WriterLocked = false;
  bool DeleteOnRelease = false;
  TLock Held = TLock::None;

  THeader Header;
  std::unique_ptr<TSectorFile> Sectors;
  TDirectory Working;
  TDirectory Committed;
  std::unique_ptr<TStreamIo> Io;
  // The working state differs from the committed one.
  bool Changed = false;
  // Open sub-storages and streams by their entry's serial.
  std::unordered_map<uint64_t, int> OpenCount;

  // The entry of an object; STG_E_REVERTED when a revert took it away.
  TEntry& Resolve(uint32_t index, uint64_t serial);
  // The element's name for texts (the file's path for the root).
  std::string NameOf(uint32_t index) const;
  // Raises STG_E_ACCESSDENIED unless the object may change the file.
  void RequireWrite(bool objectWritable, uint32_t index) const;
  // Whether the element or anything below it is open.
  bool SubtreeOpen(uint32_t index) const;
  // Removes the element with everything below it.
  void DestroyTree(uint32_t index);
  // Adds a new stream or storage (`type`) below the storage object's entry, replacing an element of
  // the name when the mode holds STGM_CREATE (STG_E_FILEALREADYEXISTS otherwise); checks the
  // object, the mode and the name first. Answers the index; `writable` tells the child's access.
  uint32_t AddChild(uint32_t storage, uint64_t serial, bool storageWritable, const std::string& name, uint32_t mode,
                    uint8_t type, bool& writable);
  // The child stream or storage (`type`) to open below the storage object's entry: STG_E_FILENOTFOUND
  // when there is none of the name, STG_E_ACCESSDENIED when it is open already.
  uint32_t OpenChild(uint32_t storage, uint64_t serial, bool storageWritable, const std::string& name, uint32_t mode,
                     uint8_t type, bool& writable);
  // The storage's modification time becomes now.
  void Touch(uint32_t storage);
  // Records a change; a direct file commits it at once.
  void AfterChange();

  // Writes the working state as the new committed state (CompoundFileCommit.cpp).
  void Commit();
  // Goes back to the committed state.
  void Revert();

  std::shared_ptr<TCompoundStorage> MakeStorage(uint32_t index, uint32_t mode, bool writable);
  std::shared_ptr<TCompoundStream> MakeStream(uint32_t index, uint32_t mode, bool writable);
};

// Checks the mode of a child element to open or create: STG_E_ACCESSDENIED for creating inside a
// storage without write access, STG_E_INVALIDFLAG for a mode a child cannot have (not exclusive,
// unknown bits, STGM_CREATE on an open, a transacted stream, write access inside a read-only
// storage). Answers whether the child gets write access.
bool CheckChildMode(uint32_t mode, bool parentWritable, bool create, bool storage, const std::string& name);

}  // namespace cfb
