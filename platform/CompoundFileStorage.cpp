// The element operations of storages and streams inside one open compound file.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include <sys/file.h>
#include <sys/stat.h>

#include "platform/CompoundFile.h"
#include "platform/CompoundFileCore.h"

namespace cfb {

// An open object remembers both an index and a serial, because after a revert or a destroy the
// index may be gone or belong to another entry. A mismatch raises STG_E_REVERTED. The reference
// points into Entries, so adding an entry may invalidate it; keep the index across such calls.
TEntry& TCore::Resolve(uint32_t index, uint64_t serial) {
  if (index >= Working.Entries.size() || Working.Entries[index].Serial != serial)
    ThrowCompoundFileError(STG_E_REVERTED, Path);
  return Working.Entries[index];
}

std::string TCore::NameOf(uint32_t index) const {
  return index == 0 ? Path : UnitsToUtf8(Working.Entries[index].Name);
}

// Three conditions must hold: the object was opened for writing, the file is writable, and in Swmr
// mode the writer lock is held at this moment. The last can change during an object's life, so
// each changing call asks again.
void TCore::RequireWrite(bool objectWritable, uint32_t index) const {
  if (!objectWritable || !Writable || (Swmr && !WriterLocked)) ThrowCompoundFileError(STG_E_ACCESSDENIED, NameOf(index));
}

// Looks at the entry itself and everything below it, with its own stack instead of recursion.
// Callers use it before destroying or moving an element, so that no open object loses its entry
// that way.
bool TCore::SubtreeOpen(uint32_t index) const {
  std::vector<uint32_t> pending{index};
  while (!pending.empty()) {
    const TEntry& e = Working.Entries[pending.back()];
    pending.pop_back();
    auto it = OpenCount.find(e.Serial);
    if (it != OpenCount.end() && it->second > 0) return true;
    for (const auto& [key, child] : e.Children) pending.push_back(child);
  }
  return false;
}

void TCore::DestroyTree(uint32_t index) {
  // The file decides how deep the tree goes, so the walk keeps its own stack. Each storage goes after
  // everything below it, its children in their order: a walk that takes the children last to first,
  // read backwards.
  std::vector<uint32_t> order;
  std::vector<uint32_t> pending{index};
  while (!pending.empty()) {
    const uint32_t at = pending.back();
    pending.pop_back();
    order.push_back(at);
    for (const auto& [key, child] : Working.Entries[at].Children) pending.push_back(child);
  }
  // For a storage S holding a and b, with c inside b, the first walk yields S, b, c, a; read
  // backwards this is a, c, b, S. A stream's sectors must be freed before its entry is removed,
  // since Free works from the entry.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    TEntry& e = Working.Entries[*it];
    if (e.Type == kTypeStream) Io->Free(e);
    Working.Remove(*it);
  }
}

// Shared by stream and storage creation. It only changes the working state and returns the new
// index; the caller then touches the parent, makes the object and calls AfterChange. The checks
// come before the destruction below, so a refused call leaves an existing element as it was.
uint32_t TCore::AddChild(uint32_t storage, uint64_t serial, bool storageWritable, const std::string& name,
                        uint32_t mode, uint8_t type, bool& writable) {
  Resolve(storage, serial);
  RequireWrite(storageWritable, storage);
  writable = CheckChildMode(mode, storageWritable, true, type == kTypeStorage, name);
  const std::u16string units = CheckedElementName(name);
  const uint32_t existing = Working.Find(storage, units);
  if (existing != kNoEntry) {
    if (!(mode & STGM_CREATE)) ThrowCompoundFileError(STG_E_FILEALREADYEXISTS, name);
    // STGM_CREATE replaces the old element with its whole subtree, whatever its type, but not
    // while anything in it is open.
    if (SubtreeOpen(existing)) ThrowCompoundFileError(STG_E_ACCESSDENIED, name);
    DestroyTree(existing);
  }
  TEntry entry;
  entry.Name = units;
  entry.Type = type;
  if (type == kTypeStorage) entry.Created = entry.Modified = FileTimeNow();
  return Working.Add(storage, std::move(entry));
}

// Finds an existing child of exactly the wanted type; a stream asked for as a storage counts as
// not found. The name is only converted, not checked as for a new element, because a name the
// format forbids simply fails to match or opens what the file holds.
uint32_t TCore::OpenChild(uint32_t storage, uint64_t serial, bool storageWritable, const std::string& name,
                         uint32_t mode, uint8_t type, bool& writable) {
  Resolve(storage, serial);
  writable = CheckChildMode(mode, storageWritable, false, type == kTypeStorage, name);
  std::u16string units;
  if (!Utf8ToUnits(name, units)) ThrowCompoundFileError(STG_E_INVALIDNAME, name);
  const uint32_t index = Working.Find(storage, units);
  if (index == kNoEntry || Working.Entries[index].Type != type) ThrowCompoundFileError(STG_E_FILENOTFOUND, name);
  // Elements are opened exclusively: one that already has an entry in OpenCount is refused, even
  // for reading.
  if (OpenCount.count(Working.Entries[index].Serial)) ThrowCompoundFileError(STG_E_ACCESSDENIED, name);
  return index;
}

// The root is skipped because Stat reports the times of the file itself for it.
void TCore::Touch(uint32_t storage) {
  if (storage != 0) Working.Entries[storage].Modified = FileTimeNow();
}

// Ends each structural change. A direct file commits at once; a transacted one only remembers that
// there is something to commit. An error from Commit reaches the caller with Changed already set.
void TCore::AfterChange() {
  Changed = true;
  if (!Transacted) Commit();
}

// Checks the mode for a child and returns whether it may be written. Creating below a read-only
// parent gives STG_E_ACCESSDENIED, while opening for writing below one gives STG_E_INVALIDFLAG.
bool CheckChildMode(uint32_t mode, bool parentWritable, bool create, bool storage, const std::string& name) {
  if (create && !parentWritable) ThrowCompoundFileError(STG_E_ACCESSDENIED, name);
  // 0x3 covers the access bits and 0x70 the sharing bits. STGM_CREATE passes only when creating
  // and STGM_TRANSACTED only for storages; the last three flags are accepted without effect here.
  const uint32_t allowed = 0x3 | 0x70 | (create ? STGM_CREATE : 0) | (storage ? STGM_TRANSACTED : 0) |
                           STGM_PRIORITY | STGM_NOSCRATCH | STGM_NOSNAPSHOT;
  const uint32_t access = mode & 0x3;
  // Sharing must be exactly exclusive, so a mode without sharing bits is refused too. Access 0x3
  // is no valid combination of read and write.
  if ((mode & ~allowed) != 0 || access == 0x3 || (mode & 0x70) != STGM_SHARE_EXCLUSIVE)
    ThrowCompoundFileError(STG_E_INVALIDFLAG, name);
  if (access != STGM_READ && !parentWritable) ThrowCompoundFileError(STG_E_INVALIDFLAG, name);
  return access != STGM_READ;
}

namespace {

// The root comes out as a storage without times, which TCompoundStorage::Stat fills in. The format
// has no access time, so storages report their modification time in its place.
TCompoundStat StatOf(const TEntry& e, bool withName) {
  TCompoundStat stat;
  if (withName) stat.Name = UnitsToUtf8(e.Name);
  stat.Type = e.Type == kTypeStream ? STGTY_STREAM : STGTY_STORAGE;
  stat.Size = e.Type == kTypeStream ? e.Size : 0;
  if (e.Type == kTypeStorage) {
    stat.Created = e.Created;
    stat.Modified = e.Modified;
    stat.Accessed = e.Modified;
  }
  stat.ClassId = e.ClassId;
  stat.StateBits = e.StateBits;
  return stat;
}

// Shifts from 1970 to 1601 and converts to 100-nanosecond steps: 1 second and 500 nanoseconds add
// 10000000 + 5. Anything below 100 nanoseconds is cut off.
uint64_t FileTimeOf(const struct timespec& t) {
  constexpr uint64_t kUnixEpoch = 116444736000000000ull;
  return kUnixEpoch + static_cast<uint64_t>(t.tv_sec) * 10000000ull + static_cast<uint64_t>(t.tv_nsec) / 100;
}

// Locks one file, or two in a fixed order.
class TBothLocks {
 public:
  // The lower address is locked first. Two threads copying between the same files in opposite
  // directions would otherwise each hold one lock and wait for the other. When both sides are one
  // file, FB is null and the lock is taken once.
  TBothLocks(TCore& a, TCore& b) : FA(a.Lock), FB(&a == &b ? nullptr : &b.Lock) {
    if (FB && std::less<>()(FB, &FA)) {
      FB->lock();
      FA.lock();
    } else {
      FA.lock();
      if (FB) FB->lock();
    }
  }
  ~TBothLocks() {
    FA.unlock();
    if (FB) FB->unlock();
  }
  TBothLocks(const TBothLocks&) = delete;
  TBothLocks& operator=(const TBothLocks&) = delete;

 private:
  std::recursive_mutex& FA;
  std::recursive_mutex* FB;
};

// Copies the stream's bytes into a new, empty stream entry of the destination.
void CopyContent(TCore& from, uint32_t source, TCore& to, uint32_t target) {
  std::vector<uint8_t> buffer(1u << 20);
  const uint64_t size = from.Working.Entries[source].Size;
  // The whole size first: a stream that ends up above the cut-off gets regular sectors at once.
  to.Io->Resize(to.Working.Entries[target], size, 0);
  // Moves at most 1 MiB at a time and advances by what Read returned. An empty stream skips the
  // loop. The entries are looked up by index in each pass, which also works when both sides are
  // the same file.
  for (uint64_t at = 0; at < size;) {
    const uint64_t n = from.Io->Read(from.Working.Entries[source], at, buffer.data(), buffer.size());
    to.Io->Write(to.Working.Entries[target], at, buffer.data(), n);
    at += n;
  }
}

// Adds a copy of the element below `storage` under the name: a stream with its bytes, a storage
// empty.
uint32_t AddCopy(TCore& from, uint32_t source, TCore& to, uint32_t storage, const std::u16string& name) {
  // The fields are copied out before Add, because with source and destination in one file Add may
  // move the entries and leave this reference dangling. The new entry keeps the original's times
  // instead of getting the current one.
  const TEntry& original = from.Working.Entries[source];
  TEntry entry;
  entry.Name = name;
  entry.Type = original.Type;
  entry.ClassId = original.ClassId;
  entry.StateBits = original.StateBits;
  entry.Created = original.Created;
  entry.Modified = original.Modified;
  const uint32_t index = to.Working.Add(storage, std::move(entry));
  if (to.Working.Entries[index].Type == kTypeStream) CopyContent(from, source, to, index);
  return index;
}

// Copies every child of `source` into `target`: streams replace, storages merge. The walk keeps its
// own stack (the file decides how deep storages nest) and goes in the order of a walk that descends
// into each storage as it meets it.
void CopyChildren(TCore& from, uint32_t source, TCore& to, uint32_t target) {
  // One storage being copied: where its children go, the list of them, and the next one to take.
  struct TLevel {
    uint32_t Target;
    std::vector<uint32_t> Children;
    size_t Next = 0;
  };
  std::vector<TLevel> levels;
  auto enter = [&](uint32_t storage, uint32_t into) {
    TLevel level{into, {}};
    // The child list is taken when the storage is entered, so entries added or removed during the
    // copy do not disturb the iteration.
    for (const auto& [key, child] : from.Working.Entries[storage].Children) level.Children.push_back(child);
    levels.push_back(std::move(level));
  };
  enter(source, target);
  while (!levels.empty()) {
    TLevel& level = levels.back();
    if (level.Next == level.Children.size()) {
      levels.pop_back();
      continue;
    }
    const uint32_t child = level.Children[level.Next++];
    // Copied out of the level because enter() may grow the vector and invalidate the reference.
    const uint32_t into = level.Target;
    const std::u16string name = from.Working.Entries[child].Name;
    const uint32_t existing = to.Working.Find(into, name);
    if (existing != kNoEntry) {
      // Only storage onto storage merges. In each other pairing the existing element is destroyed
      // and replaced, so a stream can displace a whole storage and the reverse.
      if (from.Working.Entries[child].Type == kTypeStorage && to.Working.Entries[existing].Type == kTypeStorage) {
        enter(child, existing);
        continue;
      }
      if (to.SubtreeOpen(existing)) ThrowCompoundFileError(STG_E_ACCESSDENIED, UnitsToUtf8(name));
      to.DestroyTree(existing);
    }
    const uint32_t index = AddCopy(from, child, to, into, name);
    if (to.Working.Entries[index].Type == kTypeStorage) enter(child, index);
  }
}

// Unlike CopyChildren, this expects the name to be free in the target storage; MoveElementTo
// checks that beforehand.
uint32_t CopyElement(TCore& from, uint32_t source, TCore& to, uint32_t storage, const std::u16string& name) {
  const uint32_t index = AddCopy(from, source, to, storage, name);
  if (to.Working.Entries[index].Type == kTypeStorage) CopyChildren(from, source, to, index);
  return index;
}

}  // namespace

}  // namespace cfb

using cfb::TCore;
using namespace cfb;
using cfb::TEntry;
using cfb::kNoEntry;

// ---- TCompoundStorage ---------------------------------------------------------------------------

TCompoundStorage::TCompoundStorage(std::shared_ptr<TCore> core, uint32_t entry, uint64_t serial, uint32_t mode,
                                   bool writable)
    : FCore(std::move(core)), FEntry(entry), FSerial(serial), FMode(mode), FWritable(writable) {}

// Gives back this object's count, so the element can be opened, renamed or destroyed again. The
// root is not counted. The entry is found by serial, so nothing happens if the count was already
// dropped.
TCompoundStorage::~TCompoundStorage() {
  if (FEntry == 0) return;
  std::lock_guard<std::recursive_mutex> guard(FCore->Lock);
  auto it = FCore->OpenCount.find(FSerial);
  if (it != FCore->OpenCount.end() && --it->second <= 0) FCore->OpenCount.erase(it);
}

bool TCompoundStorage::IsRoot() const { return FEntry == 0; }

std::shared_ptr<TCompoundStream> TCompoundStorage::CreateStream(const std::string& name, uint32_t mode) {
  std::lock_guard<std::recursive_mutex> guard(FCore->Lock);
  bool writable;
  const uint32_t index = FCore->AddChild(FEntry, FSerial, FWritable, name, mode, cfb::kTypeStream, writable);
  FCore->Touch(FEntry);
  // The object is made before AfterChange, so the new stream is already counted as open when a
  // direct file commits. If that commit raises, the object is released on the way out.
  auto stream = FCore->MakeStream(index, mode, writable);
  FCore->AfterChange();
  return stream;
}

std::shared_ptr<TCompoundStream> TCompoundStorage::OpenStream(const std::string& name, uint32_t mode) {
  std::lock_guard<std::recursive_mutex> guard(FCore->Lock);
  bool writable;
  const uint32_t index = FCore->OpenChild(FEntry, FSerial, FWritable, name, mode, cfb::kTypeStream, writable);
  return FCore->MakeStream(index, mode, writable);
}

std::shared_ptr<TCompoundStorage> TCompoundStorage::CreateStorage(const std::string& name, uint32_t mode) {
  std::lock_guard<std::recursive_mutex> guard(FCore->Lock);
  bool writable;
  const uint32_t index = FCore->AddChild(FEntry, FSerial, FWritable, name, mode, cfb::kTypeStorage, writable);
  FCore->Touch(FEntry);
  auto storage = FCore->MakeStorage(index, mode, writable);
  FCore->AfterChange();
  return storage;
}

std::shared_ptr<TCompoundStorage> TCompoundStorage::OpenStorage(const std::string& name, uint32_t mode) {
  std::lock_guard<std::recursive_mutex> guard(FCore->Lock);
  bool writable;
  const uint32_t index = FCore->OpenChild(FEntry, FSerial, FWritable, name, mode, cfb::kTypeStorage, writable);
  return FCore->MakeStorage(index, mode, writable);
}

// Merges this storage's content into the destination. An error halfway leaves the children copied
// so far in the destination's working state.
void TCompoundStorage::CopyTo(TCompoundStorage& destination) {
  cfb::TBothLocks locks(*FCore, *destination.FCore);
  FCore->Resolve(FEntry, FSerial);
  destination.FCore->Resolve(destination.FEntry, destination.FSerial);
  destination.FCore->RequireWrite(destination.FWritable, destination.FEntry);
  // A destination inside the source would feed the copy with its own output: copying A into its
  // child B puts a new B into B, then enters B and meets the new one, without end.
  if (FCore == destination.FCore && FCore->Working.IsWithin(destination.FEntry, FEntry))
    ThrowCompoundFileError(STG_E_ACCESSDENIED, destination.FCore->NameOf(destination.FEntry));
  cfb::CopyChildren(*FCore, FEntry, *destination.FCore, destination.FEntry);
  destination.FCore->Working.Entries[destination.FEntry].ClassId = FCore->Working.Entries[FEntry].ClassId;
  destination.FCore->Touch(destination.FEntry);
  destination.FCore->AfterChange();
}

// Moves or copies one element, within a file or between two. All the checks come before the first
// change, so a refused call alters nothing.
void TCompoundStorage::MoveElementTo(const std::string& name, TCompoundStorage& destination, const std::string& newName,
                                     bool copy) {
  cfb::TBothLocks locks(*FCore, *destination.FCore);
  FCore->Resolve(FEntry, FSerial);
  destination.FCore->Resolve(destination.FEntry, destination.FSerial);
  destination.FCore->RequireWrite(destination.FWritable, destination.FEntry);
  // Copying needs no write access to the source.
  if (!copy) FCore->RequireWrite(FWritable, FEntry);
  std::u16string units;
  if (!cfb::Utf8ToUnits(name, units)) ThrowCompoundFileError(STG_E_INVALIDNAME, name);
  const std::u16string newUnits = cfb::CheckedElementName(newName);
  const uint32_t index = FCore->Working.Find(FEntry, units);
  if (index == kNoEntry) ThrowCompoundFileError(STG_E_FILENOTFOUND, name);
  TCore& to = *destination.FCore;
  const bool sameFile = FCore == destination.FCore;
  // An element cannot go into itself or its own subtree; a move would cut that branch off from the
  // root, a copy would not end.
  if (sameFile && FCore->Working.IsWithin(destination.FEntry, index)) ThrowCompoundFileError(STG_E_ACCESSDENIED, name);
  if (to.Working.Find(destination.FEntry, newUnits) != kNoEntry) ThrowCompoundFileError(STG_E_FILEALREADYEXISTS, newName);
  if (!copy && FCore->SubtreeOpen(index)) ThrowCompoundFileError(STG_E_ACCESSDENIED, name);
  if (!copy && sameFile) {
    // Inside one file the element changes its place and name.
    TEntry& e = FCore->Working.Entries[index];
    // Children is keyed by the upper-cased name, so the old key has to go while e.Name still holds
    // the old name. Index and contents stay as they are; no stream data is copied.
    FCore->Working.Entries[FEntry].Children.erase(cfb::NameKey(e.Name));
    e.Name = newUnits;
    e.Parent = destination.FEntry;
    FCore->Working.Entries[destination.FEntry].Children.emplace(cfb::NameKey(newUnits), index);
    FCore->Touch(FEntry);
    FCore->Touch(destination.FEntry);
    FCore->AfterChange();
    return;
  }
  cfb::CopyElement(*FCore, index, to, destination.FEntry, newUnits);
  to.Touch(destination.FEntry);
  if (!copy) {
    // Only now is the original removed, since the copy above reads from it.
    FCore->DestroyTree(index);
    FCore->Touch(FEntry);
    // Both files hold their change before either commits, so a failure leaves no half move inside
    // one file.
    FCore->Changed = true;
  }
  // The destination commits first: if the source's commit then fails, the element is on disk in
  // both files rather than in neither.
  to.AfterChange();
  if (!copy) FCore->AfterChange();
}

void TCompoundStorage::DestroyElement(const std::string& name) {
  std::lock_guard<std::recursive_mutex> guard(FCore->Lock);
  FCore->Resolve(FEntry, FSerial);
  FCore->RequireWrite(FWritable, FEntry);
  std::u16string units;
  if (!cfb::Utf8ToUnits(name, units)) ThrowCompoundFileError(STG_E_INVALIDNAME, name);
  const uint32_t index = FCore->Working.Find(FEntry, units);
  if (index == kNoEntry) ThrowCompoundFileError(STG_E_FILENOTFOUND, name);
  if (FCore->SubtreeOpen(index)) ThrowCompoundFileError(STG_E_ACCESSDENIED, name);
  FCore->DestroyTree(index);
  FCore->Touch(FEntry);
  FCore->AfterChange();
}

void TCompoundStorage::RenameElement(const std::string& oldName, const std::string& newName) {
  std::lock_guard<std::recursive_mutex> guard(FCore->Lock);
  FCore->Resolve(FEntry, FSerial);
  FCore->RequireWrite(FWritable, FEntry);
  std::u16string units;
  if (!cfb::Utf8ToUnits(oldName, units)) ThrowCompoundFileError(STG_E_INVALIDNAME, oldName);
  const std::u16string newUnits = cfb::CheckedElementName(newName);
  const uint32_t index = FCore->Working.Find(FEntry, units);
  if (index == kNoEntry) ThrowCompoundFileError(STG_E_FILENOTFOUND, oldName);
  const uint32_t other = FCore->Working.Find(FEntry, newUnits);
  // Finding the element itself is allowed, so a change of case works: data and Data have the same
  // key.
  if (other != kNoEntry && other != index) ThrowCompoundFileError(STG_E_FILEALREADYEXISTS, newName);
  TEntry& e = FCore->Working.Entries[index];
  // Only the element itself must be closed. Open objects further down stay valid, because they
  // hold index and serial, not a path.
  if (FCore->OpenCount.count(e.Serial)) ThrowCompoundFileError(STG_E_ACCESSDENIED, oldName);
  auto& children = FCore->Working.Entries[FEntry].Children;
  children.erase(cfb::NameKey(e.Name));
  e.Name = newUnits;
  children.emplace(cfb::NameKey(newUnits), index);
  FCore->Touch(FEntry);
  FCore->AfterChange();
}

void TCompoundStorage::SetElementTimes(const std::string& name, const uint64_t* created, const uint64_t*,
                                       const uint64_t* modified) {
  std::lock_guard<std::recursive_mutex> guard(FCore->Lock);
  FCore->Resolve(FEntry, FSerial);
  FCore->RequireWrite(FWritable, FEntry);
  std::u16string units;
  if (!cfb::Utf8ToUnits(name, units)) ThrowCompoundFileError(STG_E_INVALIDNAME, name);
  const uint32_t index = FCore->Working.Find(FEntry, units);
  if (index == kNoEntry) ThrowCompoundFileError(STG_E_FILENOTFOUND, name);
  // A stream, or a call with neither time, ends quietly without marking a change. The parent's
  // modification time is not touched either.
  TEntry& e = FCore->Working.Entries[index];
  // The format keeps no times for streams, and no access time at all.
  if (e.Type != cfb::kTypeStorage || (!created && !modified)) return;
  if (created) e.Created = *created;
  if (modified) e.Modified = *modified;
  FCore->AfterChange();
}

void TCompoundStorage::SetClass(const TCompoundClassId& classId) {
  std::lock_guard<std::recursive_mutex> guard(FCore->Lock);
  TEntry& e = FCore->Resolve(FEntry, FSerial);
  FCore->RequireWrite(FWritable, FEntry);
  e.ClassId = classId;
  FCore->AfterChange();
}

void TCompoundStorage::SetStateBits(uint32_t bits, uint32_t mask) {
  std::lock_guard<std::recursive_mutex> guard(FCore->Lock);
  TEntry& e = FCore->Resolve(FEntry, FSerial);
  FCore->RequireWrite(FWritable, FEntry);
  // Only bits set in the mask change: old 0xF0 with bits 0x0F and mask 0x3C gives 0xC0 | 0x0C =
  // 0xCC.
  e.StateBits = (e.StateBits & ~mask) | (bits & mask);
  FCore->AfterChange();
}

// There is one working state for the whole file, so a commit from any storage writes the changes
// of all of them, and without changes it does nothing.
void TCompoundStorage::Commit() {
  std::lock_guard<std::recursive_mutex> guard(FCore->Lock);
  FCore->Resolve(FEntry, FSerial);
  if (FCore->Changed) FCore->Commit();
}

void TCompoundStorage::Revert() {
  std::lock_guard<std::recursive_mutex> guard(FCore->Lock);
  FCore->Resolve(FEntry, FSerial);
  // Only the root can revert, again because the state belongs to the whole file; on another
  // storage the call has no effect.
  if (FEntry == 0) FCore->Revert();
}

std::vector<TCompoundStat> TCompoundStorage::Enumerate() {
  std::lock_guard<std::recursive_mutex> guard(FCore->Lock);
  const TEntry& e = FCore->Resolve(FEntry, FSerial);
  std::vector<TCompoundStat> result;
  result.reserve(e.Children.size());
  for (const auto& [key, child] : e.Children) result.push_back(cfb::StatOf(FCore->Working.Entries[child], true));
  return result;
}

TCompoundStat TCompoundStorage::Stat(bool withName) {
  std::lock_guard<std::recursive_mutex> guard(FCore->Lock);
  const TEntry& e = FCore->Resolve(FEntry, FSerial);
  TCompoundStat stat = cfb::StatOf(e, withName);
  stat.Mode = FMode;
  if (FEntry == 0) {
    // The root's name and times are the file's.
    stat.Type = STGTY_STORAGE;
    if (withName) stat.Name = FCore->Path;
    struct stat st {};
    // The creation time is filled from the file's modification time as well. If fstat fails, the
    // times keep their defaults.
    if (::fstat(FCore->Fd, &st) == 0) {
      stat.Modified = stat.Created = cfb::FileTimeOf(st.st_mtim);
      stat.Accessed = cfb::FileTimeOf(st.st_atim);
    }
  }
  return stat;
}

bool TCompoundStorage::OffersWriterLock() const { return FEntry == 0 && FCore->Swmr && FCore->Writable; }

// Polls for the exclusive lock every 10 ms. The deadline is looked at after each attempt, so a
// timeout of 0 still tries once; with 25 ms the tries come at about 0, 10, 20 and 30 ms, and the
// last one raises if it fails.
void TCompoundStorage::WaitForWriteAccess(uint32_t timeoutMs) {
  std::lock_guard<std::recursive_mutex> guard(FCore->Lock);
  if (!OffersWriterLock()) ThrowCompoundFileError(STG_E_INVALIDFUNCTION, FCore->Path);
  if (FCore->WriterLocked) return;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (::flock(FCore->Fd, LOCK_EX | LOCK_NB) == 0) break;
    if (errno != EWOULDBLOCK && errno != EINTR) ThrowCompoundFileError(STG_E_LOCKVIOLATION, FCore->Path);
    if (std::chrono::steady_clock::now() >= until) ThrowCompoundFileError(STG_E_LOCKVIOLATION, FCore->Path);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  FCore->WriterLocked = true;
  FCore->Held = TCore::TLock::Exclusive;
}

void TCompoundStorage::ReleaseWriteAccess() {
  std::lock_guard<std::recursive_mutex> guard(FCore->Lock);
  if (!FCore->WriterLocked) return;
  // Pending changes are committed while the lock is still held. If the commit raises, the lock and
  // WriterLocked stay as they are.
  if (FCore->Changed) FCore->Commit();
  ::flock(FCore->Fd, LOCK_UN);
  FCore->WriterLocked = false;
  FCore->Held = TCore::TLock::None;
}

// ---- TCompoundStream ----------------------------------------------------------------------------

// One open of a stream, shared by the stream object and its clones.
struct TCompoundStream::TOpen {
  std::shared_ptr<TCore> Core;
  uint32_t Entry;
  uint64_t Serial;
  uint32_t Mode;
  bool Writable;
  // Set by writes and size changes through this open, cleared by TCompoundStream::Commit.
  bool Changed = false;

  // Runs when the last stream object sharing this open is gone. On a direct file it commits what
  // was written without a Commit call. Core is destroyed after this body, so the guard unlocks a
  // mutex that still exists.
  ~TOpen() {
    std::lock_guard<std::recursive_mutex> guard(Core->Lock);
    auto it = Core->OpenCount.find(Serial);
    if (it != Core->OpenCount.end() && --it->second <= 0) Core->OpenCount.erase(it);
    if (Changed && !Core->Transacted && Core->Changed) {
      try {
        Core->Commit();
      } catch (const ECompoundFileError&) {
        // Released without a commit of its own: the change stays pending for the next commit.
      }
    }
  }
};

// Counts one open for the entry, which ~TOpen gives back. The constructor is called with new
// because std::make_shared could not reach it if it is not public.
std::shared_ptr<TCompoundStream> cfb::TCore::MakeStream(uint32_t index, uint32_t mode, bool writable) {
  TEntry& e = Working.Entries[index];
  auto open = std::make_shared<TCompoundStream::TOpen>();
  open->Core = shared_from_this();
  open->Entry = index;
  open->Serial = e.Serial;
  open->Mode = mode;
  open->Writable = writable;
  ++OpenCount[e.Serial];
  return std::shared_ptr<TCompoundStream>(new TCompoundStream(shared_from_this(), std::move(open), 0));
}

TCompoundStream::TCompoundStream(std::shared_ptr<TCore> core, std::shared_ptr<TOpen> open, uint64_t position)
    : FCore(std::move(core)), FOpen(std::move(open)), FPosition(position) {}

TCompoundStream::~TCompoundStream() = default;

uint64_t TCompoundStream::Read(void* buffer, uint64_t count) {
  std::lock_guard<std::recursive_mutex> guard(FCore->Lock);
  const TEntry& e = FCore->Resolve(FOpen->Entry, FOpen->Serial);
  // Only a write-only open refuses to read; read and read-write both pass.
  if ((FOpen->Mode & 0x3) == STGM_WRITE) ThrowCompoundFileError(STG_E_ACCESSDENIED, FCore->NameOf(FOpen->Entry));
  if (!buffer || count == 0) return 0;
  const uint64_t n = FCore->Io->Read(e, FPosition, buffer, count);
  FPosition += n;
  return n;
}

uint64_t TCompoundStream::Write(const void* buffer, uint64_t count) {
  std::lock_guard<std::recursive_mutex> guard(FCore->Lock);
  TEntry& e = FCore->Resolve(FOpen->Entry, FOpen->Serial);
  FCore->RequireWrite(FOpen->Writable, FOpen->Entry);
  if (!buffer || count == 0) return 0;
  // Catches a position that would wrap around 64 bits before anything is changed.
  if (FPosition + count < FPosition) ThrowCompoundFileError(STG_E_MEDIUMFULL, FCore->NameOf(FOpen->Entry));
  // Both marks are set before the write, so bytes stored by a write that then fails still count as
  // a pending change. The position moves only on success. Nothing is committed here, even on a
  // direct file.
  FOpen->Changed = true;
  FCore->Changed = true;
  FCore->Io->Write(e, FPosition, buffer, count);
  FPosition += count;
  return count;
}

uint64_t TCompoundStream::Seek(int64_t offset, int origin) {
  std::lock_guard<std::recursive_mutex> guard(FCore->Lock);
  const TEntry& e = FCore->Resolve(FOpen->Entry, FOpen->Serial);
  int64_t base;
  switch (origin) {
    case STREAM_SEEK_SET: base = 0; break;
    case STREAM_SEEK_CUR: base = static_cast<int64_t>(FPosition); break;
    case STREAM_SEEK_END: base = static_cast<int64_t>(e.Size); break;
    default: ThrowCompoundFileError(STG_E_INVALIDFUNCTION, FCore->NameOf(FOpen->Entry));
  }
  // With a size of 100, -30 from the end gives 70, while -130 would give -30 and is refused.
  // Positions past the end are allowed and do not change the size.
  if (offset < 0 && base + offset < 0) ThrowCompoundFileError(STG_E_INVALIDFUNCTION, FCore->NameOf(FOpen->Entry));
  FPosition = static_cast<uint64_t>(base + offset);
  return FPosition;
}

void TCompoundStream::SetSize(uint64_t size) {
  std::lock_guard<std::recursive_mutex> guard(FCore->Lock);
  TEntry& e = FCore->Resolve(FOpen->Entry, FOpen->Serial);
  FCore->RequireWrite(FOpen->Writable, FOpen->Entry);
  if (size == e.Size) return;
  FOpen->Changed = true;
  FCore->Changed = true;
  FCore->Io->Resize(e, size);
}

uint64_t TCompoundStream::Size() {
  std::lock_guard<std::recursive_mutex> guard(FCore->Lock);
  return FCore->Resolve(FOpen->Entry, FOpen->Serial).Size;
}

TCompoundStat TCompoundStream::Stat(bool withName) {
  std::lock_guard<std::recursive_mutex> guard(FCore->Lock);
  TCompoundStat stat = cfb::StatOf(FCore->Resolve(FOpen->Entry, FOpen->Serial), withName);
  stat.Mode = FOpen->Mode;
  return stat;
}

// The clone starts at the same position but moves on its own. Sharing FOpen keeps the open count
// at one, and the element stays open until the last clone is gone.
std::shared_ptr<TCompoundStream> TCompoundStream::Clone() {
  std::lock_guard<std::recursive_mutex> guard(FCore->Lock);
  FCore->Resolve(FOpen->Entry, FOpen->Serial);
  return std::shared_ptr<TCompoundStream>(new TCompoundStream(FCore, FOpen, FPosition));
}

void TCompoundStream::Commit() {
  std::lock_guard<std::recursive_mutex> guard(FCore->Lock);
  FCore->Resolve(FOpen->Entry, FOpen->Serial);
  // On a transacted file the stream's commit writes nothing; the data waits for a storage's
  // Commit. The second test skips a commit when another one has already written the change.
  if (FOpen->Changed && !FCore->Transacted && FCore->Changed) FCore->Commit();
  FOpen->Changed = false;
}
