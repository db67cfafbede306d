// Named objects shared between processes of one user: mutexes and shared-memory blocks.
//
// Both live in the user's runtime folder (`$XDG_RUNTIME_DIR/zeb`, else "run" in the user's temporary
// folder, `$TMPDIR/zeb-<uid>/run` or its stand-in, see GetUserTempFolder), which is created with
// mode 0700 and refused when another user owns it or others may open it. A mutex is a
// lock file held with `flock`, so a process that dies frees it. A shared-memory block is a POSIX
// shared-memory object (mode 0600, the name carries the user id and the runtime folder) with a companion file on which each
// holder keeps a shared lock: the block exists while any holder lives, and a block left behind by
// dead holders is removed when the name is next used.
//
// Names are texts without "/" (and not "." or ".."), at most 200 bytes; case matters.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

// Waits without a time limit.
inline constexpr int kWaitForever = -1;

// The user's runtime folder, ending in "/", created when missing. False with a message naming the
// folder when it cannot be created or is refused (owned by another user, open to others, not a folder).
bool GetRuntimeFolder(std::string& folder, std::string& error);

// Checks a name for a named object; false with a message saying what is wrong.
bool IsValidObjectName(const std::string& name, std::string& error);

// A mutex shared by name between processes. Ownership belongs to a thread, counts nested acquisitions
// like the system's mutexes, and ends when the owner releases it as often as it acquired it, when the
// object is destroyed, or when the owning process dies.
class TNamedMutex {
 public:
  TNamedMutex() = default;
  TNamedMutex(const TNamedMutex&) = delete;
  TNamedMutex& operator=(const TNamedMutex&) = delete;
  ~TNamedMutex();

  // Opens the mutex of that name, creating it when no process has it yet. The mutex starts unowned.
  bool Create(const std::string& name);
  bool IsOpen() const;

  // Waits up to timeoutMs milliseconds (kWaitForever: no limit, 0: only tries). True when the calling
  // thread owns the mutex afterwards.
  bool Acquire(int timeoutMs = kWaitForever);
  // False when the calling thread does not own the mutex.
  bool Release();

  const std::string& Name() const { return name_; }
  const std::string& LastError() const { return error_; }

 private:
  bool LockFile(int timeoutMs);

  std::string name_;
  std::string error_;
  int fd_ = -1;
  std::mutex m_;
  std::condition_variable cv_;
  std::thread::id owner_;
  int count_ = 0;
};

// A block of memory shared by name between processes.
class TSharedMemory {
 public:
  TSharedMemory() = default;
  TSharedMemory(const TSharedMemory&) = delete;
  TSharedMemory& operator=(const TSharedMemory&) = delete;
  ~TSharedMemory() { Close(); }

  // Joins the live block of that name (keeping its size), or makes a new zero-filled block of `size`
  // bytes (at least 1) when no live holder has one.
  bool Create(const std::string& name, std::size_t size);
  // Joins the live block of that name only; false when there is none.
  bool Open(const std::string& name);
  // Leaves the block; the last holder to leave removes it.
  void Close();

  bool IsOpen() const { return data_ != nullptr; }
  // True after Create when the block was already there.
  bool AlreadyExisted() const { return existed_; }
  void* Data() const { return data_; }
  std::size_t Size() const { return size_; }
  const std::string& Name() const { return name_; }
  const std::string& LastError() const { return error_; }

 private:
  bool Join(const std::string& name, std::size_t size, bool create);

  std::string name_;
  std::string error_;
  std::string shmName_;
  std::string holdersPath_;
  std::string guardPath_;
  int holdersFd_ = -1;
  void* data_ = nullptr;
  std::size_t size_ = 0;
  bool existed_ = false;
};
