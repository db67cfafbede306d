/*
 * Lets processes of one user share mutexes and memory blocks by name, with flock on files in the
 * runtime folder deciding who holds what. A mutex first settles the turn among the threads of its
 * own process through owner_ and cv_, then locks its file against other processes. A memory block
 * is joined and left under an exclusive guard lock, while each holder keeps a shared lock on a
 * second file; a failed try for the exclusive lock there shows that the block is in use.
 */
#include "platform/NamedObjects.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileSystem.h"
#include "platform/PosixFd.h"
#include "platform/SpecialFolders.h"

namespace {

// Leaves room for what is added within the 255 bytes Linux allows a file name: the longest
// shared-memory name has "zeb-" (4), a user id (10), a dash, the folder tag (33), a dash and the
// name (200), 249 in all.
constexpr std::size_t kMaxObjectName = 200;

// Answers an empty text when the variable is unset or not an absolute path. Trailing slashes go,
// so "/run/user/1000//" becomes "/run/user/1000", but a lone "/" stays.
std::string AbsoluteEnv(const char* name) {
  const char* v = std::getenv(name);
  if (!v || v[0] != '/') return {};
  std::string s = v;
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

// Creates the file when missing and leaves an existing one's content alone. The caller owns the
// returned descriptor; -1 means failure, with the text in error.
int OpenLockFile(const std::string& path, std::string& error) {
  int fd = RetryOnEintr([&] { return ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600); });
  if (fd < 0) {
    error = SystemErrorText("Cannot open the lock file " + path);
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    ::close(fd);
    error = "The lock file " + path + " is not a file of this user";
    return -1;
  }
  return fd;
}

namespace {

// Takes an exclusive lock on the guard file, which serialises creating, joining and removing a block.
class TGuardLock {
 public:
  // Waits without limit for the guard. When the lock fails the descriptor is dropped, so Locked()
  // is true only while the lock is really held.
  TGuardLock(const std::string& path, std::string& error) {
    fd_.Reset(OpenLockFile(path, error));
    if (fd_.Valid() && RetryOnEintr([&] { return ::flock(fd_.Get(), LOCK_EX); }) != 0) {
      error = SystemErrorText("Cannot lock " + path);
      fd_.Reset();
    }
  }
  bool Locked() const { return fd_.Valid(); }

 private:
  TUniqueFd fd_;
};

// True when no process holds a shared lock on the holders file.
bool NoHolders(const std::string& holdersPath) {
  // A holders file that cannot be opened counts as held: the object is then left in place.
  std::string ignored;
  TUniqueFd probe(OpenLockFile(holdersPath, ignored));
  if (!probe.Valid()) return false;
  // flock locks belong to each separate opening of a file, so this probe also collides with a
  // shared lock held by this very process. Callers must therefore probe before taking their own
  // shared lock or after closing it.
  return ::flock(probe.Get(), LOCK_EX | LOCK_NB) == 0;  // closing the probe frees the lock again
}

}  // namespace

bool GetRuntimeFolder(std::string& folder, std::string& error) {
  std::string runtime = AbsoluteEnv("XDG_RUNTIME_DIR");
  std::string path;
  if (!runtime.empty()) {
    // The root folder is treated apart to avoid a double slash: "/" gives "/zeb", "/run/user/1000"
    // gives "/run/user/1000/zeb".
    path = (runtime == "/" ? "" : runtime) + "/zeb";
  } else {
    std::string base;
    if (!GetUserTempFolder(base, error)) return false;
    path = base + "/run";
  }
  if (!platform_fs::EnsurePrivateFolder(path, error)) return false;
  folder = path + "/";
  return true;
}

bool IsValidObjectName(const std::string& name, std::string& error) {
  if (name.empty()) {
    error = "An object name must not be empty";
    return false;
  }
  if (name.size() > kMaxObjectName) {
    error = "The object name \"" + name.substr(0, 40) + "...\" is longer than " + std::to_string(kMaxObjectName) +
            " bytes";
    return false;
  }
  // Names become parts of paths: a slash would lead to another folder, and a zero character would
  // cut the path short where it is passed as a C string.
  if (name == "." || name == ".." || name.find('/') != std::string::npos || name.find('\0') != std::string::npos) {
    error = "The object name \"" + name + "\" must not hold \"/\" or a zero character, nor be \".\" or \"..\"";
    return false;
  }
  return true;
}

// ---- TNamedMutex -------------------------------------------------------------------------------

TNamedMutex::~TNamedMutex() {
  if (fd_ >= 0) ::close(fd_);  // closing the lock file frees a lock still held
}

bool TNamedMutex::Create(const std::string& name) {
  error_.clear();
  if (fd_ >= 0) {
    error_ = "The mutex " + name_ + " is already open";
    return false;
  }
  std::string folder;
  if (!IsValidObjectName(name, error_) || !GetRuntimeFolder(folder, error_)) return false;
  // Opening takes no lock. The file also stays in the folder afterwards: were it removed, one
  // process could hold the old file while another locks a new one of the same name, and both would
  // own the mutex.
  int fd = OpenLockFile(folder + name + ".mutex", error_);
  if (fd < 0) return false;
  fd_ = fd;
  name_ = name;
  return true;
}

bool TNamedMutex::IsOpen() const { return fd_ >= 0; }

// Called by Acquire once owner_ names the calling thread and m_ is released, so at most one thread
// of the process is in here. A timeout answers false without setting error_.
bool TNamedMutex::LockFile(int timeoutMs) {
  if (timeoutMs < 0) {
    if (RetryOnEintr([&] { return ::flock(fd_, LOCK_EX); }) == 0) return true;
    error_ = SystemErrorText("Cannot lock the mutex " + name_);
    return false;
  }
  // flock has no time limit of its own: try, then sleep a little longer each round (at most 20 ms).
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The pauses run 1, 2, 4, 8, 16, 20, 20 ms and so on, each cut to the time left. With a timeout
  // of 0 the lock is tried once.
  int pauseMs = 1;
  for (;;) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) {
      error_ = SystemErrorText("Cannot lock the mutex " + name_);
      return false;
    }
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(pauseMs)));
    pauseMs = std::min(pauseMs * 2, 20);
  }
}

bool TNamedMutex::Acquire(int timeoutMs) {
  if (fd_ < 0) {
    error_ = "The mutex is not open";
    return false;
  }
  const auto me = std::this_thread::get_id();
  // Both stages share one time limit counted from here: with 100 ms, of which 30 pass waiting for
  // another thread, the file lock gets the remaining 70.
  const auto start = std::chrono::steady_clock::now();
  std::unique_lock lock(m_);
  // A nested acquisition only counts up; the file is locked already.
  if (owner_ == me) {
    ++count_;
    return true;
  }
  // Threads of this process take turns on the object first; the file lock then decides between processes.
  auto free = [&] { return owner_ == std::thread::id(); };
  if (timeoutMs < 0) {
    cv_.wait(lock, free);
  } else if (!cv_.wait_until(lock, start + std::chrono::milliseconds(timeoutMs), free)) {
    return false;
  }
  // Claimed before the file is locked, so that m_ can be released during a long wait. Other
  // threads must stay out meanwhile, because flock on the same descriptor would succeed for them
  // too.
  owner_ = me;
  lock.unlock();
  int left = -1;
  if (timeoutMs >= 0) {
    auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    left = std::max(0, timeoutMs - static_cast<int>(spent.count()));
  }
  bool locked = LockFile(left);
  lock.lock();
  if (!locked) {
    // The turn is given back and one waiting thread woken, which then tries the file lock for
    // itself.
    owner_ = std::thread::id();
    lock.unlock();
    cv_.notify_one();
    return false;
  }
  count_ = 1;
  return true;
}

bool TNamedMutex::Release() {
  std::unique_lock lock(m_);
  if (fd_ < 0 || owner_ != std::this_thread::get_id()) {
    error_ = "The mutex " + name_ + " is not owned by this thread";
    return false;
  }
  // After three acquisitions the first two releases only count down; the third unlocks the file.
  if (--count_ > 0) return true;
  ::flock(fd_, LOCK_UN);
  // The file is unlocked before m_ is let go. Done later, the unlock could free the lock that the
  // next thread had just taken on the same descriptor.
  owner_ = std::thread::id();
  lock.unlock();
  cv_.notify_one();
  return true;
}

// ---- TSharedMemory -----------------------------------------------------------------------------

bool TSharedMemory::Create(const std::string& name, std::size_t size) { return Join(name, size, true); }

bool TSharedMemory::Open(const std::string& name) { return Join(name, 0, false); }

// The members that describe the block are set only at the end, so a failed join leaves the object
// closed. A size of 0 is passed by Open, which never makes a block.
bool TSharedMemory::Join(const std::string& name, std::size_t size, bool create) {
  error_.clear();
  if (IsOpen()) {
    error_ = "The shared memory " + name_ + " is already open";
    return false;
  }
  if (create && size == 0) {
    error_ = "The shared memory " + name + " needs a size of at least one byte";
    return false;
  }
  std::string folder;
  if (!IsValidObjectName(name, error_) || !GetRuntimeFolder(folder, error_)) return false;
  // The object's name carries the user and the runtime folder, so that blocks of sessions with
  // different runtime folders (whose holder files differ) never meet.
  struct stat folderStat;
  if (::stat(folder.c_str(), &folderStat) != 0) {
    error_ = SystemErrorText("Cannot read the folder " + folder);
    return false;
  }
  // Device and inode in hexadecimal, such as "2a-1f". Two 16-digit numbers, the dash and the
  // closing zero need 34 characters.
  char tag[40];
  std::snprintf(tag, sizeof tag, "%llx-%llx", static_cast<unsigned long long>(folderStat.st_dev),
                static_cast<unsigned long long>(folderStat.st_ino));
  const std::string shmName = "/zeb-" + std::to_string(::geteuid()) + "-" + tag + "-" + name;
  const std::string holdersPath = folder + name + ".shm";
  const std::string guardPath = folder + name + ".shm.guard";

  TGuardLock guard(guardPath, error_);
  if (!guard.Locked()) return false;
  // Opened here but locked only at the end; a shared lock taken now would make the check for dead
  // holders find this process itself.
  TUniqueFd holders(OpenLockFile(holdersPath, error_));
  if (!holders.Valid()) return false;

  // A block whose holders all died is stale: remove it before looking for a live one.
  if (NoHolders(holdersPath)) ::shm_unlink(shmName.c_str());

  int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0);
  TUniqueFd shm(::shm_open(shmName.c_str(), flags, 0600));
  if (!shm.Valid()) {
    error_ = errno == ENOENT ? "No shared memory " + name + " exists"
                             : SystemErrorText("Cannot open the shared memory " + name);
    return false;
  }
  struct stat st;
  if (::fstat(shm.Get(), &st) != 0) {
    error_ = SystemErrorText("Cannot read the shared memory " + name);
    return false;
  }
  if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
    // Someone else made an object of our name: never share data with it.
    error_ = "The shared memory " + name + " is refused: it belongs to another user or is open to others";
    return false;
  }
  // A new object has size zero, and the guard keeps other joiners out until it is sized. An
  // existing block keeps its size: Create with 100 bytes on a live block of 4096 gives Size()
  // 4096.
  bool existed = st.st_size > 0;
  if (!existed) {
    if (!create) {
      error_ = "No shared memory " + name + " exists";
      return false;
    }
    if (::ftruncate(shm.Get(), static_cast<off_t>(size)) != 0) {
      error_ = SystemErrorText("Cannot size the shared memory " + name);
      ::shm_unlink(shmName.c_str());
      return false;
    }
  } else {
    size = static_cast<std::size_t>(st.st_size);
  }
  // The mapping stays valid after shm is closed on return, so that descriptor is not kept.
  void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, shm.Get(), 0);
  if (data == MAP_FAILED) {
    error_ = SystemErrorText("Cannot map the shared memory " + name);
    if (!existed) ::shm_unlink(shmName.c_str());
    return false;
  }
  // Still under the guard, so this process counts as a holder before anyone else can probe the
  // file and remove the block.
  if (RetryOnEintr([&] { return ::flock(holders.Get(), LOCK_SH); }) != 0) {
    error_ = SystemErrorText("Cannot lock " + holdersPath);
    ::munmap(data, size);
    if (!existed) ::shm_unlink(shmName.c_str());
    return false;
  }
  name_ = name;
  shmName_ = shmName;
  holdersPath_ = holdersPath;
  guardPath_ = guardPath;
  // Release hands the descriptor over to the object; its shared lock must last until Close.
  holdersFd_ = holders.Release();
  data_ = data;
  size_ = size;
  existed_ = existed;
  return true;
}

void TSharedMemory::Close() {
  if (!data_) return;
  ::munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
  // Without the guard the object is only closed, not removed: the next user finds it again.
  std::string ignored;
  // The guard comes before the shared lock is dropped, so no other process can join between the
  // check for holders and the removal.
  TGuardLock guard(guardPath_, ignored);
  ::close(holdersFd_);
  holdersFd_ = -1;
  // The own holders descriptor has to be closed by now, or its lock would make the block look in
  // use and it would never be removed.
  if (guard.Locked() && NoHolders(holdersPath_)) ::shm_unlink(shmName_.c_str());
}
