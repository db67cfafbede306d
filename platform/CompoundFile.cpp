// Opening and creating compound files, their locks and the life of one open file (TCore).
#include "platform/CompoundFile.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/CompoundFileCore.h"
#include "platform/CompoundFileValidation.h"
#include "platform/SpecialFolders.h"

namespace cfb {

namespace {

constexpr uint32_t kAccessMask = 0x3;
constexpr uint32_t kShareMask = 0x70;

uint32_t Access(uint32_t mode) { return mode & kAccessMask; }
uint32_t Share(uint32_t mode) { return mode & kShareMask; }

// The checks every root mode passes.
void CheckRootMode(uint32_t mode, uint32_t allowed, const std::string& path) {
  // Access 3 and the share values 0x50, 0x60 and 0x70 fit their masks but name no mode, so they
  // are refused here. A share of 0 passes, and LockFor then gives a reader no lock.
  if ((mode & ~allowed) != 0 || Access(mode) == kAccessMask || Share(mode) > STGM_SHARE_DENY_NONE ||
      ((mode & STGM_DIRECT_SWMR) && (mode & STGM_TRANSACTED)))
    ThrowCompoundFileError(STG_E_INVALIDFLAG, path);
}

// Errors without a case of their own, such as the EISDIR and EINVAL that OpenFile passes in, come
// out as STG_E_ACCESSDENIED; the system's own text is appended so the cause stays visible.
[[noreturn]] void OpenFailed(int error, const std::string& path) {
  uint32_t code = STG_E_ACCESSDENIED;
  if (error == ENOENT || error == ENOTDIR) code = STG_E_FILENOTFOUND;
  else if (error == EMFILE || error == ENFILE) code = STG_E_TOOMANYOPENFILES;
  else if (error == ENOSPC || error == EDQUOT) code = STG_E_MEDIUMFULL;
  else if (error == EEXIST) code = STG_E_FILEALREADYEXISTS;
  ThrowCompoundFileErrorText(code, CompoundFileErrorText(code, path) + " " + std::strerror(error) + ".");
}

// Takes the lock without waiting; STG_E_SHAREVIOLATION when another holder's lock is in the way.
void TakeLock(int fd, TCore::TLock lock, const std::string& path) {
  if (lock == TCore::TLock::None) return;
  const int operation = (lock == TCore::TLock::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
  int result;
  // A signal can interrupt flock, so EINTR repeats the call. With LOCK_NB a conflicting lock comes
  // back as EWOULDBLOCK.
  do {
    result = ::flock(fd, operation);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    if (errno == EWOULDBLOCK) ThrowCompoundFileError(STG_E_SHAREVIOLATION, path);
    OpenFailed(errno, path);
  }
}

// Which lock an open takes: writers exclusive (a single-writer open only through its writer lock),
// readers that deny writing shared, others none.
TCore::TLock LockFor(uint32_t mode) {
  if (Access(mode) != STGM_READ) return (mode & STGM_DIRECT_SWMR) ? TCore::TLock::None : TCore::TLock::Exclusive;
  const uint32_t share = Share(mode);
  return (share == STGM_SHARE_EXCLUSIVE || share == STGM_SHARE_DENY_WRITE || share == STGM_SHARE_DENY_READ)
             ? TCore::TLock::Shared
             : TCore::TLock::None;
}

// Owns a descriptor until Release hands it on, so a throw between the open and the making of the
// TCore closes it. Negative values mean none.
class TFd {
 public:
  explicit TFd(int fd = -1) : FFd(fd) {}
  ~TFd() {
    if (FFd >= 0) ::close(FFd);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return FFd; }
  void Reset(int fd) {
    if (FFd >= 0) ::close(FFd);
    FFd = fd;
  }
  int Release() {
    const int fd = FFd;
    FFd = -1;
    return fd;
  }

 private:
  int FFd;
};

// "/a/b.doc" gives "/a", "/b.doc" gives "/", and a bare "b.doc" gives ".".
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Flushes the folder so that a new or renamed entry outlasts a crash. Failures are ignored, as the
// file itself is committed by then.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

// ---- TCore --------------------------------------------------------------------------------------

TCore::TCore(int fd, std::string path, uint32_t mode, THeader header, std::unique_ptr<TSectorFile> sectors,
             TDirectory directory)
    : Path(std::move(path)),
      Fd(fd),
      Mode(mode),
      Transacted((mode & STGM_TRANSACTED) != 0),
      Writable(Access(mode) != STGM_READ),
      Swmr((mode & STGM_DIRECT_SWMR) != 0),
      Header(header),
      Sectors(std::move(sectors)),
      Working(std::move(directory)) {
  Committed = Working;
  // Built from the members, since the parameters have been moved from; Sectors and Working must be
  // in place first.
  Io = std::make_unique<TStreamIo>(*Sectors, Working, Header.MajorVersion);
}

// Runs when the last object holding the core goes. A direct open commits what is pending; a
// transacted one drops it.
TCore::~TCore() {
  if (Writable && !Transacted && Changed) {
    try {
      Commit();
    } catch (const ECompoundFileError&) {
      // Nobody is left to tell; the file stays as the last commit left it.
    }
  }
  if (DeleteOnRelease) ::unlink(Path.c_str());
  ::close(Fd);
}

// Needs a core that a shared_ptr already owns, because the storage takes shared_from_this and so
// keeps the file open. Opens are counted by the entry's serial, not its index; the root is not
// counted.
std::shared_ptr<TCompoundStorage> TCore::MakeStorage(uint32_t index, uint32_t mode, bool writable) {
  TEntry& e = Working.Entries[index];
  if (index != 0) ++OpenCount[e.Serial];
  return std::shared_ptr<TCompoundStorage>(new TCompoundStorage(shared_from_this(), index, e.Serial, mode, writable));
}

// ---- Opening and creating -----------------------------------------------------------------------

}  // namespace cfb

using cfb::TCore;
using namespace cfb;

std::shared_ptr<TCompoundStorage> TCompoundStorage::OpenFile(const std::string& path, uint32_t mode) {
  CheckRootMode(mode,
                kAccessMask | kShareMask | STGM_TRANSACTED | STGM_PRIORITY | STGM_NOSCRATCH | STGM_NOSNAPSHOT |
                    STGM_DIRECT_SWMR | STGM_SIMPLE,
                path);
  if (path.empty()) ThrowCompoundFileError(STG_E_FILENOTFOUND, path);
  const bool writable = Access(mode) != STGM_READ;
  if (writable)
    if (const int error = CompoundFileInjectedError(TCompoundFileStep::OpenForWriting)) OpenFailed(error, path);
  // Without O_NONBLOCK, opening a FIFO for reading would wait for a writer; the flag is cleared
  // once the file is known to be regular. STGM_WRITE also opens with O_RDWR, because loading has
  // to read the file.
  TFd fd(::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.Get() < 0) OpenFailed(errno, path);
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) OpenFailed(errno, path);
  // A directory can be opened for reading, so the kind has to be checked on the descriptor.
  if (!S_ISREG(st.st_mode)) OpenFailed(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, path);
  ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
  const TCore::TLock lock = LockFor(mode);
  TakeLock(fd.Get(), lock, path);
  cfb::TLoadedFile loaded = cfb::LoadCompoundFile(fd.Get(), path, static_cast<uint64_t>(st.st_size));
  auto core = std::make_shared<TCore>(fd.Release(), path, mode, loaded.Header, std::move(loaded.Sectors),
                                      std::move(loaded.Directory));
  core->Held = lock;
  return core->MakeStorage(0, mode, writable);
}

std::shared_ptr<TCompoundStorage> TCompoundStorage::CreateFile(const std::string& path, uint32_t mode,
                                                               uint16_t majorVersion) {
  CheckRootMode(mode,
                kAccessMask | kShareMask | STGM_CREATE | STGM_TRANSACTED | STGM_PRIORITY | STGM_NOSCRATCH |
                    STGM_NOSNAPSHOT | STGM_SIMPLE | STGM_DELETEONRELEASE,
                path);
  if (Access(mode) == STGM_READ) ThrowCompoundFileError(STG_E_INVALIDFLAG, path);
  if (majorVersion != 3 && majorVersion != 4) ThrowCompoundFileError(STG_E_INVALIDPARAMETER, path);
  if (const int error = CompoundFileInjectedError(TCompoundFileStep::OpenForWriting)) OpenFailed(error, path);

  std::string target = path;
  std::string written;  // the file the new content goes to first
  TFd fd;
  // umask can only be read by setting it, so the old value is put back at once. With a mask of 022
  // a new file gets 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  mode_t fileMode = 0666 & ~mask;
  if (target.empty()) {
    std::string pattern = GetSystemTempFolder() + "/zebcf-XXXXXX";
    fd.Reset(::mkstemp(pattern.data()));
    if (fd.Get() < 0) OpenFailed(errno, pattern);
    target = written = pattern;
  } else {
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && !(mode & STGM_CREATE)) ThrowCompoundFileError(STG_E_FILEALREADYEXISTS, target);
    if (exists) {
      if (!S_ISREG(st.st_mode)) OpenFailed(EISDIR, target);
      // A holder of the present file keeps it from being replaced.
      TFd probe(::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
      // LOCK_EX conflicts with shared locks too, so a reader that denies writing blocks the
      // replacement as a writer does.
      if (probe.Get() >= 0 && ::flock(probe.Get(), LOCK_EX | LOCK_NB) != 0)
        ThrowCompoundFileError(STG_E_SHAREVIOLATION, target);
      fileMode = st.st_mode & 07777;
      // Beside the target, so that rename stays within one file system. The 0600 that mkstemp
      // gives is changed below to the old file's permissions.
      std::string pattern = target + ".cftmp-XXXXXX";
      fd.Reset(::mkstemp(pattern.data()));
      if (fd.Get() < 0) OpenFailed(errno, target);
      written = pattern;
    } else {
      // O_EXCL makes the open fail with EEXIST, reported as STG_E_FILEALREADYEXISTS, if the file
      // has appeared since stat.
      fd.Reset(::open(target.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, fileMode));
      if (fd.Get() < 0) OpenFailed(errno, target);
      written = target;
    }
    ::fchmod(fd.Get(), fileMode);
  }
  std::shared_ptr<TCore> core;
  try {
    // The lock belongs to the open file, not to its name, so it stays in force across the rename.
    TakeLock(fd.Get(), TCore::TLock::Exclusive, target);
    cfb::THeader header;
    header.MajorVersion = majorVersion;
    header.SectorShift = majorVersion == 3 ? 9 : 12;
    cfb::TDirectory directory;
    cfb::TEntry root;
    root.Name = u"Root Entry";
    root.Type = cfb::kTypeRoot;
    root.Serial = directory.NextSerial++;
    // The root has to be entry 0, the index MakeStorage is given below.
    directory.Entries.push_back(std::move(root));
    auto sectors = std::make_unique<cfb::TSectorFile>(fd.Get(), target, header.SectorShift, 0);
    core = std::make_shared<TCore>(fd.Release(), target, mode, header, std::move(sectors), std::move(directory));
    core->Held = TCore::TLock::Exclusive;
    core->Changed = true;
    // Runs in transacted mode too, so the file is a whole, empty compound file before the caller
    // gets it and before rename puts it in the place of an old one.
    core->Commit();
    if (written != target && ::rename(written.c_str(), target.c_str()) != 0) OpenFailed(errno, target);
    SyncFolder(FolderOf(target));
  } catch (...) {
    // Keeps the core's destructor from committing once more to the file that is being thrown away.
    if (core) core->Changed = false;
    // What was written is this call's own file: a temporary or a file it made.
    ::unlink(written.c_str());
    throw;
  }
  // Set only after success: on a failed replacement the core's destructor would otherwise unlink
  // the target, which is still the old file.
  core->DeleteOnRelease = (mode & STGM_DELETEONRELEASE) != 0;
  return core->MakeStorage(0, mode, true);
}
