/*
 * Wraps the compound-file engine in storage and stream objects that keep what they need open. Each
 * storage object owns the object for its parent, up to the root, and holds one count on a
 * TInternalStorage, which in turn holds the engine's storage. Opening an element clones the
 * opener's chain, walks down a "\" path where one is taken, and hands the chain to the new object.
 * Holders list their open children, so that a second open of the same sub-storage shares the
 * first. Engine errors leave as EQSStgException, except where a fallback, GetName or Revert
 * absorbs them.
 */
#include "vfs/kinds/UQSStructuredStorage.h"

#include <cmath>

#include "base/RT_Text.h"
#include "vfs/kinds/VFSFileContent.h"

namespace {

// 1601-01-01, the start of file times, as a date-time; file times count 100 ns steps.
constexpr double kFileTimeEpoch = -109205.0;
// One day is 86,400 seconds of 10,000,000 steps each, which gives 864,000,000,000.
constexpr double kFileTimeStepsPerDay = 864000000000.0;
constexpr size_t kMaxNameLength = 31;

[[noreturn]] void Raise(const ECompoundFileError& e) { throw EQSStgException(std::string("STG: ") + e.what(), e.Code()); }

// Runs an engine call, turning its error into EQSStgException.
template <class F>
auto Stg(F&& call) -> decltype(call()) {
  // Returning from inside the try also serves calls that yield void. Exceptions of other types
  // pass through untouched.
  try {
    return call();
  } catch (const ECompoundFileError& e) {
    Raise(e);
  }
}

// The limit is inclusive: 31 characters pass and 32 throw. An empty name passes here and is left
// to the engine.
void CheckName(const std::string& name) {
  if (Utf8Length(name) > kMaxNameLength)
    throw EQSStgException("STG: Name greater than 31 characters - \"" + name + "\"", 0);
}

// "A\B\Stream" gives three parts, a text without "\" gives one, and "A\" gives "A" and an empty
// part. The result therefore has at least one part, which lets callers use parts.back() without a
// test. Every part is checked before any storage is opened.
std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t slash = path.find('\\', start);
    parts.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  for (const std::string& part : parts) CheckName(part);
  return parts;
}

// Clears the top four bits, among them QS_STGM_CREATEWHENMISSING (0x10000000), so that the
// wrapper's own flag does not reach the engine. STGM_DELETEONRELEASE (0x04000000) lies below them
// and survives.
constexpr uint32_t kModeMask = 0x0FFFFFFFu;
constexpr uint32_t kOpenMode = STGM_SHARE_EXCLUSIVE | STGM_READWRITE;                 // 0x12
constexpr uint32_t kCreateMode = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;  // 0x1012

}  // namespace

// ---- Times and status ---------------------------------------------------------------------------

TDateTime QSFileTimeToLocal(uint64_t fileTime) {
  // Without this test an element with no time would show a date in 1601. One day of steps,
  // 864,000,000,000, becomes -109204, which is 1601-01-02 in UTC, before the shift to local time.
  if (fileTime == 0) return 0;
  return UtcToLocalDateTime(static_cast<double>(fileTime) / kFileTimeStepsPerDay + kFileTimeEpoch);
}

uint64_t QSLocalToFileTime(TDateTime local) {
  const double steps = (LocalToUtcDateTime(local) - kFileTimeEpoch) * kFileTimeStepsPerDay;
  // File times are unsigned, so a moment before 1601 becomes 0 instead of wrapping to a huge
  // value.
  return steps <= 0 ? 0 : static_cast<uint64_t>(std::llround(steps));
}

TQSStgType TQSStgInfo::SType() const {
  if (mInfo.Type == STGTY_STORAGE) return stgtyStorage;
  if (mInfo.Type == STGTY_STREAM) return stgtyStream;
  // Whatever is neither a storage nor a stream falls here; stgtyNone is not returned.
  return stgtySystem;
}
TDateTime TQSStgInfo::LastModTime() const { return QSFileTimeToLocal(mInfo.Modified); }
TDateTime TQSStgInfo::CreateTime() const { return QSFileTimeToLocal(mInfo.Created); }
TDateTime TQSStgInfo::LastAccessTime() const { return QSFileTimeToLocal(mInfo.Accessed); }

// ---- TInternalStorage ---------------------------------------------------------------------------

TInternalStorage::TInternalStorage(TInternalStorage* aParent, std::shared_ptr<TCompoundStorage> i)
    : mParent(aParent), mIStorage(std::move(i)) {}

// The holder comes back with its first count, which the caller must pass on to a storage object.
// The parent pointer takes no count: the parent stays alive because the storage object for the
// child owns a chain that counts it.
TInternalStorage* TInternalStorage::CreateFromInterface(TInternalStorage* aParent, std::shared_ptr<TCompoundStorage> i) {
  auto* holder = new TInternalStorage(aParent, std::move(i));
  if (aParent) aParent->ChildAdded(holder);
  return holder;
}

TInternalStorage::~TInternalStorage() {
  // Unregistering takes the parent's lock, so a search running in FindOpenChildStorage finishes
  // before this holder's memory goes away.
  if (mParent) mParent->ChildRemoved(this);
  // Children live only as long as chains that count this holder too; any left are cut loose.
  std::lock_guard<std::mutex> guard(mChildrenLock);
  for (TInternalStorage* child : mChildren) child->mParent = nullptr;
}

void TInternalStorage::Release() {
  // fetch_sub gives the count before the subtraction, so 1 means that this was the last one. The
  // acquire-release order makes the other threads' work on the holder visible before it is
  // deleted.
  if (mRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

void TInternalStorage::ChildAdded(TInternalStorage* child) {
  std::lock_guard<std::mutex> guard(mChildrenLock);
  mChildren.push_back(child);
}

void TInternalStorage::ChildRemoved(TInternalStorage* child) {
  std::lock_guard<std::mutex> guard(mChildrenLock);
  mChildren.erase(std::remove(mChildren.begin(), mChildren.end(), child), mChildren.end());
}

std::string TInternalStorage::GetName() {
  try {
    return mIStorage->Stat(true).Name;
  } catch (const ECompoundFileError&) {
    return {};
  }
}

// A holder that is found comes back with one extra count, which the caller must release. The lock
// is held throughout, so a child that is being destroyed waits in ChildRemoved and its pointer
// stays valid here.
TInternalStorage* TInternalStorage::FindOpenChildStorage(const std::string& aName) {
  std::lock_guard<std::mutex> guard(mChildrenLock);
  for (TInternalStorage* child : mChildren) {
    if (!SameText(child->GetName(), aName)) continue;
    // A child whose count reached 0 is on its way out and not shared any more.
    int32_t count = child->mRefCount.load(std::memory_order_acquire);
    // Adds a count only while the count is above 0. A failed exchange reloads the current value
    // into count, so the loop ends either with a count taken or with 0 seen; a plain AddRef could
    // revive a holder already being deleted.
    while (count > 0 && !child->mRefCount.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel)) {
    }
    if (count > 0) return child;
  }
  return nullptr;
}

TQSStgStorage* TInternalStorage::CreateNewProxy(std::unique_ptr<TQSStgStorage> aParent) {
  // The storage object's destructor releases one count, so one is taken for it here.
  AddRef();
  return new TQSStgStorage(this, std::move(aParent));
}

// ---- TQSStgStorage ------------------------------------------------------------------------------

TQSStgStorage::TQSStgStorage(TInternalStorage* internal, std::unique_ptr<TQSStgStorage> parent)
    : mInternal(internal), mParent(std::move(parent)) {}

// The order matters: releasing the holder may destroy it, and it then unregisters from its
// parent's holder, which the parent chain keeps alive. Freeing the chain first could leave that
// pointer dangling.
TQSStgStorage::~TQSStgStorage() {
  mInfo.reset();
  mInternal->Release();
  mParent.reset();
}

std::unique_ptr<TQSStgStorage> TQSStgStorage::Root(std::shared_ptr<TCompoundStorage> storage) {
  return std::unique_ptr<TQSStgStorage>(
      new TQSStgStorage(TInternalStorage::CreateFromInterface(nullptr, std::move(storage)), nullptr));
}

std::unique_ptr<TQSStgStorage> TQSStgStorage::CreateNew(const std::string& aPathName) {
  return CreateNewEx(aPathName, kCreateMode);
}

std::unique_ptr<TQSStgStorage> TQSStgStorage::CreateExisting(const std::string& aPathName) {
  return CreateExistingEx(aPathName, kOpenMode);
}

std::unique_ptr<TQSStgStorage> TQSStgStorage::CreateTemporary() {
  return CreateNewEx("", STGM_DELETEONRELEASE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE);
}

std::unique_ptr<TQSStgStorage> TQSStgStorage::CreateNewEx(const std::string& aPathName, uint32_t aMode) {
  return Root(Stg([&] { return TCompoundStorage::CreateFile(aPathName, aMode); }));
}

std::unique_ptr<TQSStgStorage> TQSStgStorage::CreateExistingEx(const std::string& aPathName, uint32_t aMode) {
  // The fallback below tests the access bits of this masked mode, whose lowest two bits are 0 for
  // reading.
  const uint32_t mode = aMode & kModeMask;
  std::shared_ptr<TCompoundStorage> storage;
  try {
    storage = TCompoundStorage::OpenFile(aPathName, mode);
  } catch (const ECompoundFileError& e) {
    // A file that cannot be written opens for reading.
    if (e.Code() != STG_E_ACCESSDENIED || (mode & 0x3) == STGM_READ) Raise(e);
    // Clearing the access bits turns 0x12 into 0x10: the sharing stays exclusive and the access
    // becomes reading. If this fails too, the second error is the one reported.
    storage = Stg([&] { return TCompoundStorage::OpenFile(aPathName, mode & ~0x3u); });
  }
  return Root(std::move(storage));
}

// The walk runs from this object up to the root, but each new object must own its parent, so the
// copies are made in reverse, root first. For root, A and B it makes three new objects and raises
// each of the three holders' counts by one.
std::unique_ptr<TQSStgStorage> TQSStgStorage::CloneChain() const {
  std::vector<const TQSStgStorage*> chain;
  for (const TQSStgStorage* at = this; at; at = at->mParent.get()) chain.push_back(at);
  std::unique_ptr<TQSStgStorage> made;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    (*it)->mInternal->AddRef();
    // The old value of made is moved into the new object before reset runs, so reset finds it
    // empty and frees nothing.
    made.reset(new TQSStgStorage((*it)->mInternal, std::move(made)));
  }
  return made;
}

std::unique_ptr<TQSStgStorage> TQSStgStorage::OpenChild(std::unique_ptr<TQSStgStorage> owner, const std::string& name,
                                                        uint32_t mode) {
  // Fetched before owner is moved away. The pointer stays valid afterwards because the new object
  // owns owner, and owner counts this holder.
  TInternalStorage* holder = owner->mInternal;
  if (TInternalStorage* open = holder->FindOpenChildStorage(name)) {
    // The search took one count and the proxy takes its own, so the search's count is given back:
    // from 1 the count goes to 2, then 3, then 2. A shared holder keeps the mode it was opened
    // with, and mode is not consulted.
    std::unique_ptr<TQSStgStorage> proxy(open->CreateNewProxy(std::move(owner)));
    open->Release();
    return proxy;
  }
  std::shared_ptr<TCompoundStorage> child;
  try {
    child = holder->mIStorage->OpenStorage(name, mode);
  } catch (const ECompoundFileError& e) {
    // A storage that cannot be opened for writing is opened for reading.
    if ((mode & 0x3) == STGM_READ) Raise(e);
    // Any engine error leads to this second try, whereas CreateExistingEx retries only when access
    // is denied.
    child = Stg([&] { return holder->mIStorage->OpenStorage(name, mode & ~0x3u); });
  }
  return std::unique_ptr<TQSStgStorage>(
      new TQSStgStorage(TInternalStorage::CreateFromInterface(holder, std::move(child)), std::move(owner)));
}

std::unique_ptr<TQSStgStream> TQSStgStorage::CreateStream(const std::string& aName, bool afOverwrite) {
  CheckName(aName);
  // The clone lets the stream outlive this object. If the engine call then throws, the clone is
  // freed and its counts are given back.
  auto parent = CloneChain();
  auto stream = Stg([&] { return _IStorage().CreateStream(aName, afOverwrite ? kCreateMode : kOpenMode); });
  return std::unique_ptr<TQSStgStream>(new TQSStgStream(std::move(parent), std::move(stream)));
}

std::unique_ptr<TQSStgStream> TQSStgStorage::OpenStream(const std::string& aName) {
  const std::vector<std::string> parts = SplitPath(aName);
  auto owner = CloneChain();
  // Each step passes the chain on to the storage it opens, so the intermediate storages stay open
  // as long as the stream does. A single name skips the loop.
  for (size_t i = 0; i + 1 < parts.size(); ++i) owner = OpenChild(std::move(owner), parts[i], kOpenMode);
  TCompoundStorage& storage = owner->_IStorage();
  std::shared_ptr<TCompoundStream> stream;
  try {
    stream = storage.OpenStream(parts.back(), kOpenMode);
  } catch (const ECompoundFileError& e) {
    if (e.Code() != STG_E_INVALIDFLAG) Raise(e);
    stream = Stg([&] { return storage.OpenStream(parts.back(), STGM_SHARE_EXCLUSIVE); });
  }
  return std::unique_ptr<TQSStgStream>(new TQSStgStream(std::move(owner), std::move(stream)));
}

std::unique_ptr<TQSStgStream> TQSStgStorage::OpenStreamEx(const std::string& aName, uint32_t aMode) {
  try {
    return OpenStream(aName);
  } catch (const EQSStgException&) {
    // Only the create flag is read from aMode; the stream itself is opened with OpenStream's own
    // modes. Without the flag the first error goes on unchanged.
    if (!(aMode & QS_STGM_CREATEWHENMISSING)) throw;
  }
  return CreateStream(aName, false);
}

std::unique_ptr<TQSStgStorage> TQSStgStorage::CreateStorage(const std::string& aName, bool afOverwrite) {
  return CreateStorageEx(aName, afOverwrite ? kCreateMode : kOpenMode);
}

std::unique_ptr<TQSStgStorage> TQSStgStorage::OpenStorage(const std::string& aName) {
  return OpenStorageEx(aName, kOpenMode);
}

std::unique_ptr<TQSStgStorage> TQSStgStorage::CreateStorageEx(const std::string& aName, uint32_t aMode) {
  CheckName(aName);
  // The end of the cloned chain counts mInternal, the holder under which the new child is
  // registered, so that holder lives at least as long as the child's storage object.
  auto parent = CloneChain();
  auto child = Stg([&] { return _IStorage().CreateStorage(aName, aMode & kModeMask); });
  return std::unique_ptr<TQSStgStorage>(
      new TQSStgStorage(TInternalStorage::CreateFromInterface(mInternal, std::move(child)), std::move(parent)));
}

std::unique_ptr<TQSStgStorage> TQSStgStorage::OpenStorageEx(const std::string& aName, uint32_t aMode) {
  try {
    const std::vector<std::string> parts = SplitPath(aName);
    auto owner = CloneChain();
    // Intermediate storages are opened with 0x12, and only the last part gets the caller's mode.
    for (size_t i = 0; i + 1 < parts.size(); ++i) owner = OpenChild(std::move(owner), parts[i], kOpenMode);
    return OpenChild(std::move(owner), parts.back(), aMode & kModeMask);
  } catch (const EQSStgException&) {
    if (!(aMode & QS_STGM_CREATEWHENMISSING)) throw;
  }
  return CreateStorageEx(aName, aMode);
}

std::unique_ptr<TQSStgStorage> TQSStgStorage::Clone() { return CloneChain(); }

void TQSStgStorage::CopyTo(TQSStgStorage& aDestination) { Stg([&] { _IStorage().CopyTo(aDestination._IStorage()); }); }

void TQSStgStorage::CopyElementTo(const std::string& aToCopy, TQSStgStorage& aDest, const std::string& aNewName) {
  CheckName(aToCopy);
  CheckName(aNewName);
  // The engine has one call for both copying and moving; the last argument, true here, asks for a
  // copy.
  Stg([&] { _IStorage().MoveElementTo(aToCopy, aDest._IStorage(), aNewName, true); });
}

void TQSStgStorage::MoveElementTo(const std::string& aToMove, TQSStgStorage& aDest, const std::string& aNewName) {
  CheckName(aToMove);
  CheckName(aNewName);
  Stg([&] { _IStorage().MoveElementTo(aToMove, aDest._IStorage(), aNewName, false); });
}

void TQSStgStorage::DestroyElement(const std::string& aName) {
  CheckName(aName);
  Stg([&] { _IStorage().DestroyElement(aName); });
}

void TQSStgStorage::RenameElement(const std::string& aOldName, const std::string& aNewName) {
  CheckName(aOldName);
  CheckName(aNewName);
  Stg([&] { _IStorage().RenameElement(aOldName, aNewName); });
}

void TQSStgStorage::SetElementTimes(const std::string& aName, const TDateTime* pCreateTime,
                                    const TDateTime* pAccessTime, const TDateTime* pModTime) {
  CheckName(aName);
  uint64_t created = 0, accessed = 0, modified = 0;
  if (pCreateTime) created = QSLocalToFileTime(*pCreateTime);
  if (pAccessTime) accessed = QSLocalToFileTime(*pAccessTime);
  if (pModTime) modified = QSLocalToFileTime(*pModTime);
  Stg([&] {
    // A time that was not given goes on as a null pointer rather than as 0, which keeps
    // "unchanged" apart from a given time that converts to 0.
    _IStorage().SetElementTimes(aName, pCreateTime ? &created : nullptr, pAccessTime ? &accessed : nullptr,
                                pModTime ? &modified : nullptr);
  });
}

void TQSStgStorage::Commit() { CommitEx(stgcoDefault); }

// The option has no effect: every value leads to the same engine commit.
void TQSStgStorage::CommitEx(TQSStgCommitOpt) { Stg([&] { _IStorage().Commit(); }); }

void TQSStgStorage::Revert() {
  try {
    _IStorage().Revert();
  } catch (const ECompoundFileError&) {
  }
}

bool TQSStgStorage::FindFirst(TQSStgFindSet aSet, TQSStgSearchRec& searchrec) {
  searchrec.findSet = aSet;
  searchrec.info.reset();
  // A fresh enumerator restarts a record that was used before. It is set before the engine is
  // asked, so if Enumerate throws, the record holds an empty list and FindNext answers false.
  searchrec._system = std::make_shared<TQSStgEnumerator>();
  // The list is taken once, so elements added or removed during the search do not change what
  // FindNext walks through.
  searchrec._system->Elements = Stg([&] { return _IStorage().Enumerate(); });
  return FindNext(searchrec);
}

// Next moves past every element looked at, wanted or not, so each call resumes after the last
// match. With a set of 2, streams only, storages are skipped. When the list runs out, info still
// holds the last match; a closed record answers false.
bool TQSStgStorage::FindNext(TQSStgSearchRec& searchrec) {
  if (!searchrec._system) return false;
  TQSStgEnumerator& e = *searchrec._system;
  while (e.Next < e.Elements.size()) {
    const TCompoundStat& stat = e.Elements[e.Next++];
    const bool wanted = (stat.Type == STGTY_STORAGE && (searchrec.findSet & QSStgFind(stgfsStorage))) ||
                        (stat.Type == STGTY_STREAM && (searchrec.findSet & QSStgFind(stgfsStream)));
    if (wanted) {
      searchrec.info = std::make_unique<TQSStgInfo>(stat);
      return true;
    }
  }
  return false;
}

void TQSStgStorage::FindClose(TQSStgSearchRec& searchrec) {
  searchrec._system.reset();
  searchrec.info.reset();
}

bool TQSStgStorage::FindFirstName(TQSStgFindSet aSet, const std::string& aName, TQSStgSearchRec& aSearchRec) {
  bool found = false;
  for (bool more = FindFirst(aSet, aSearchRec); more; more = FindNext(aSearchRec)) {
    if (SameText(aSearchRec.info->Name(), aName)) {
      found = true;
      break;
    }
  }
  // Closing frees info as well, so the caller learns whether the name exists but gets no status
  // from the record.
  FindClose(aSearchRec);
  aSearchRec.findSet = 0;
  return found;
}

TQSStgInfo& TQSStgStorage::Info() {
  // The status is read at the first call and kept, so later changes to the storage do not show in
  // it. The reference is valid as long as this object.
  if (!mInfo) mInfo = std::make_unique<TQSStgInfo>(Stg([&] { return _IStorage().Stat(true); }));
  return *mInfo;
}

// ---- TQSStgStream -------------------------------------------------------------------------------

TQSStgStream::TQSStgStream(std::unique_ptr<TQSStgStorage> parent, std::shared_ptr<TCompoundStream> stream)
    : mParent(std::move(parent)), mIStream(std::move(stream)) {}

// The stream goes before the parent chain, so the storages above it are still open when its
// changes are committed.
TQSStgStream::~TQSStgStream() {
  mInfo.reset();
  // Released, a changed stream of a direct file is committed.
  mIStream.reset();
  mParent.reset();
}

int64_t TQSStgStream::Read(void* buffer, int64_t count) {
  // Turning away negative counts also protects the cast below, where -1 would become the largest
  // 64-bit size.
  if (!buffer || count <= 0) return 0;
  return static_cast<int64_t>(Stg([&] { return mIStream->Read(buffer, static_cast<uint64_t>(count)); }));
}

int64_t TQSStgStream::Write(const void* buffer, int64_t count) {
  if (!buffer || count <= 0) return 0;
  return static_cast<int64_t>(Stg([&] { return mIStream->Write(buffer, static_cast<uint64_t>(count)); }));
}

int64_t TQSStgStream::Seek(int64_t offset, TSeekOrigin origin) {
  int engineOrigin;
  switch (origin) {
    case soBeginning: engineOrigin = STREAM_SEEK_SET; break;
    case soCurrent: engineOrigin = STREAM_SEEK_CUR; break;
    case soEnd: engineOrigin = STREAM_SEEK_END; break;
    default: return 0;
  }
  return static_cast<int64_t>(Stg([&] { return mIStream->Seek(offset, engineOrigin); }));
}

void TQSStgStream::SetSize(int64_t newSize) {
  // Checked here because the cast to unsigned would turn -1 into 18446744073709551615.
  if (newSize < 0) throw EQSStgException("STG: A stream size cannot be negative", STG_E_INVALIDPARAMETER);
  Stg([&] { mIStream->SetSize(static_cast<uint64_t>(newSize)); });
}

int64_t TQSStgStream::GetSize() { return static_cast<int64_t>(Stg([&] { return mIStream->Size(); })); }

std::unique_ptr<TQSStgStream> TQSStgStream::Clone() {
  // With a chain of its own, the clone may outlive this stream.
  auto parent = mParent->CloneChain();
  auto stream = Stg([&] { return mIStream->Clone(); });
  return std::unique_ptr<TQSStgStream>(new TQSStgStream(std::move(parent), std::move(stream)));
}

TQSStgInfo& TQSStgStream::Info() {
  if (!mInfo) mInfo = std::make_unique<TQSStgInfo>(Stg([&] { return mIStream->Stat(true); }));
  return *mInfo;
}

// ---- The header of legacy files -----------------------------------------------------------------

std::string ReadCompoundFileHeaderText(const std::string& path) {
  try {
    // The mode already asks for reading, so CreateExistingEx has no fallback left, and a file that
    // cannot be opened ends in the catch below.
    auto root = TQSStgStorage::CreateExistingEx(path, STGM_SHARE_DENY_WRITE | STGM_READ);
    auto stream = root->OpenStream("FileHeader");
    stream->Seek(4, soBeginning);
    std::string bytes(511, '\0');
    const int64_t n = stream->Read(bytes.data(), static_cast<int64_t>(bytes.size()));
    // Cuts the buffer to what was really read: a stream of 100 bytes leaves 96 after the 4 skipped
    // ones.
    bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return HeaderBytesToText(bytes);
  } catch (const EQSStgException&) {
    return {};
  }
}
