#include "platform/Registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "base/RT_Text.h"
#include "platform/AtomicFile.h"
#include "platform/PosixFd.h"
#include "platform/RegistryText.h"
#include "platform/SpecialFolders.h"
#include "platform/UnchangedSave.h"

using namespace registry_text;

// ---- Damage reports ------------------------------------------------------------------------------

namespace {

std::mutex damageHandlerMutex;
std::function<void(const TRegistryDamage&)> damageHandler;

void DefaultDamageHandler(const TRegistryDamage& d) {
  if (d.Unreadable) {
    const std::string line = "Registry hive '" + d.HivePath + "' cannot be read (" + d.Reason +
                             "); it reads as empty, changes are kept for this session only and the file is left unchanged";
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    return;
  }
  std::string line = "Registry hive '" + d.HivePath + "' is damaged";
  if (d.Line > 0) line += " at line " + std::to_string(d.Line);
  line += ": " + d.Reason + "; ";
  line += d.MovedTo.empty() ? std::string("it could not be moved aside and is left unchanged")
                            : "it was moved to '" + d.MovedTo + "'";
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

// Collects the damage found while a hive is locked and reports it once the lock is gone (declare
// before the lock).
class TDamageReports {
 public:
  std::vector<TRegistryDamage> Items;
  ~TDamageReports() {
    if (Items.empty()) return;
    std::function<void(const TRegistryDamage&)> handler;
    {
      std::lock_guard lock(damageHandlerMutex);
      handler = damageHandler;
    }
    for (const auto& d : Items) {
      try {
        if (handler)
          handler(d);
        else
          DefaultDamageHandler(d);
      } catch (...) {
        // A report must never take the registry call down with it.
      }
    }
  }
};

}  // namespace

void SetRegistryDamageHandler(std::function<void(const TRegistryDamage&)> handler) {
  std::lock_guard lock(damageHandlerMutex);
  damageHandler = std::move(handler);
}

// ---- Hives ---------------------------------------------------------------------------------------

namespace {
// The user hive's folder below the user's configuration folder.
constexpr const char* kUserHiveFolder = "Korvan/registry";
}  // namespace

std::string RegistryHivePath(HKEY rootKey) {
  if (rootKey == HKEY_CURRENT_USER) {
    std::string config = SpecialFolder_ApplicationData();
    if (config.empty()) throw ERegistryException("The user's configuration folder is unknown (no home folder)");
    return config + "/" + kUserHiveFolder + "/user.reg";
  }
  if (rootKey == HKEY_LOCAL_MACHINE) {
    std::string installation = GetInstallationFolder();
    if (installation.empty()) throw ERegistryException("The installation folder is unknown");
    return installation + "System/registry/machine.reg";
  }
  throw ERegistryException("Unsupported registry root key " + std::to_string(rootKey));
}

namespace {

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The exclusive lock beside a hive that serialises its writers across processes.
class THiveLock {
 public:
  ~THiveLock() { Release(); }
  void Release() {
    if (FFd >= 0) ::close(FFd);
    FFd = -1;
  }
  bool Acquire(const std::string& lockPath, unsigned mode, std::string& error) {
    Release();
    FFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
    if (FFd < 0 && (errno == EACCES || errno == EROFS)) FFd = ::open(lockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (FFd < 0) {
      error = "cannot open the lock file '" + lockPath + "': " + std::strerror(errno);
      return false;
    }
    while (::flock(FFd, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      error = "cannot lock '" + lockPath + "': " + std::strerror(errno);
      return false;
    }
    return true;
  }

 private:
  int FFd = -1;
};

// Moves a damaged file aside without replacing anything already there.
std::string MoveAside(const std::string& path) {
  for (int n = 0; n < 1000; ++n) {
    std::string aside = path + ".damaged" + (n ? "." + std::to_string(n) : std::string());
    if (CountedRenameNoReplace(path.c_str(), aside.c_str()) == 0) return aside;
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) return {};
    // A file system without the no-replace rename: the hive's lock keeps others away meanwhile.
    struct stat st;
    if (::lstat(aside.c_str(), &st) == 0) continue;
    return CountedRename(path.c_str(), aside.c_str()) == 0 ? aside : std::string();
  }
  return {};
}

}  // namespace

namespace registry_store {

class THive {
 public:
  THive(std::string path, HKEY root)
      : FPath(std::move(path)), FRoot(root), FPrivate(root == HKEY_CURRENT_USER),
        FFileMode(FPrivate ? kPrivateFileMode : kSharedFileMode) {}

  // Held by each call and, for its whole life, by an open transaction.
  std::recursive_mutex Mutex;

  // Brings the tree up to date with the file (inside a transaction the tree is already the newest).
  // Call with Mutex held.
  TKeyNode& Current(TDamageReports& reports) {
    if (FTransactionDepth == 0 && !FSnapshotCurrent) {
      Refresh(reports, false);
      FSnapshotCurrent = FSnapshotDepth > 0;
    }
    return FTree;
  }

  // Read snapshots (TRegistryReadSnapshot). Call with Mutex held (a snapshot holds it for its life).
  void BeginReadSnapshot() { ++FSnapshotDepth; }
  void EndReadSnapshot() {
    if (--FSnapshotDepth == 0) FSnapshotCurrent = false;
  }

  // Runs `change` on the up-to-date tree under the hive's file lock and stores the hive when it
  // answers true; inside a transaction the change stays in the tree until the commit. Call with
  // Mutex held.
  template <class F>
  bool Modify(TDamageReports& reports, F&& change) {
    if (FTransactionDepth > 0) {
      bool changed;
      try {
        changed = change(FTree);
      } catch (...) {
        FTransactionAbandoned = true;  // the tree may hold part of the change
        throw;
      }
      FTransactionChanged = FTransactionChanged || changed;
      return changed;
    }
    THiveLock lock;
    LockForChange(lock, reports);
    if (FUnreadable) return change(FTree);  // kept for this process only
    bool changed;
    try {
      changed = change(FTree);
    } catch (...) {
      Forget();
      throw;
    }
    if (changed) Store();
    return changed;
  }

  // Transactions (TRegistryTransaction). Call with Mutex held.
  void BeginTransaction(TDamageReports& reports) {
    if (FTransactionDepth > 0) {
      ++FTransactionDepth;
      return;
    }
    try {
      LockForChange(FTransactionLock, reports);
    } catch (...) {
      FTransactionLock.Release();
      throw;
    }
    FTransactionDepth = 1;
    FTransactionChanged = false;
    FTransactionAbandoned = false;
  }
  void CommitTransaction() {
    if (--FTransactionDepth > 0) return;
    struct TRelease {
      THiveLock& Lock;
      ~TRelease() { Lock.Release(); }
    } release{FTransactionLock};
    if (FTransactionAbandoned) {
      Forget();
      throw ERegistryException("The changes to the registry hive '" + FPath +
                               "' were not stored: a part of them failed and was abandoned");
    }
    if (FTransactionChanged && !FUnreadable) Store();  // an unreadable hive keeps its changes in memory
  }
  void AbandonTransaction() {
    if (--FTransactionDepth > 0) {
      FTransactionAbandoned = true;
      return;
    }
    Forget();
    FTransactionLock.Release();
  }

 private:
  // Takes the writers' lock and brings the tree up to date under it.
  void LockForChange(THiveLock& lock, TDamageReports& reports) {
    std::string error;
    // The user's hive folder, every folder of it below the configuration folder, is the user's
    // own before the lock is made in it.
    std::string userFolder;
    const bool folder = FPrivate ? ForceUserFolder(TUserFolderKind::Configuration, kUserHiveFolder, userFolder, error)
                                 : ForceFolders(FolderOf(FPath), 0755, error);
    if (!folder) throw ERegistryException("Cannot store the registry: " + error);
    if (!lock.Acquire(FPath + ".lock", FFileMode, error)) throw ERegistryException("Cannot store the registry: " + error);
    Refresh(reports, true);
    if (FDamaged && !FUnreadable)
      throw ERegistryException("The registry hive '" + FPath + "' is damaged and could not be moved aside; it is not changed");
  }

  // Writes the tree over the file in one replacement.
  // A file that already holds the text is left as it is (its date and inode too): the tree was
  // brought up to date with it under the lock, so another process that reads it has what this one
  // would write.
  void Store() {
    std::string text = FormatHive(FTree, RootKeyName(FRoot));
    if (FKnown && FFd >= 0 && FileHoldsBytes(FPath, text, FFileMode)) return;
    std::string error;
    int fd = -1;
    if (!ReplaceFileAtomically(FPath, text, FFileMode, error, &fd)) {
      Forget();
      throw ERegistryException("Cannot store the registry: " + error);
    }
    Hold(fd);
  }

  void Forget() {
    Hold(-1);
    FKnown = false;
    FSnapshotCurrent = false;  // the tree may hold part of a change: the next read looks again
  }

  void Hold(int fd) {
    if (FFd >= 0) ::close(FFd);
    FFd = fd;
    if (fd >= 0 && ::fstat(fd, &FStat) != 0) FKnown = false;
  }

  void Empty() {
    Hold(-1);
    FTree = TKeyNode();
    FDamaged = false;
    FUnreadable = false;
    FKnown = true;
  }

  // Why the entry at the hive's path is not read as the hive; empty when it may be.
  std::string Refusal(const struct stat& st) const {
    if (!FPrivate) return {};
    if (S_ISLNK(st.st_mode)) return "it is a symbolic link, which is not followed";
    if (st.st_uid != ::geteuid()) return "it belongs to another user";
    return {};
  }

  void Refresh(TDamageReports& reports, bool lockHeld) {
    for (int attempt = 0;; ++attempt) {
      struct stat st;
      if (::lstat(FPath.c_str(), &st) != 0) {
        if (errno != ENOENT && errno != ENOTDIR)
          throw ERegistryException("Cannot read the registry hive '" + FPath + "': " + std::strerror(errno));
        if (!(FKnown && FFd < 0)) Empty();
        return;
      }
      if (FKnown && FFd >= 0 && SameFile(st, FStat)) return;
      if (FKnown && FUnreadable && SameFile(st, FUnreadableStat)) return;

      const std::string refusal = Refusal(st);
      int fd = -1;
      if (refusal.empty()) {
        // Without waiting, so that a pipe in its place never blocks.
        fd = ::open(FPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (FPrivate ? O_NOFOLLOW : 0));
        if (fd < 0) {
          // replaced or removed just now
          if ((errno == ENOENT || errno == ELOOP) && attempt < 100) continue;
          HandleUnreadable(st, "cannot open '" + FPath + "': " + std::strerror(errno), reports);
          return;
        }
      }
      std::string bytes, error;
      if (fd >= 0 && !ReadWholeFd(fd, FPath, bytes, error)) {
        ::close(fd);
        HandleUnreadable(st, error, reports);
        return;
      }
      TKeyNode tree;
      TTextError damage;
      if (fd >= 0 && LoadHive(bytes, FRoot, tree, damage)) {
        FTree = std::move(tree);
        FDamaged = false;
        FUnreadable = false;
        FKnown = true;
        Hold(fd);
        return;
      }
      if (fd < 0) damage = TTextError{0, refusal};
      if (lockHeld) {
        HandleDamage(fd, damage, reports);
        return;
      }
      // Moving the file aside needs the writers' lock, and the file may have been replaced
      // meanwhile by a good one: look again under the lock.
      if (fd >= 0) ::close(fd);
      THiveLock lock;
      std::string lockError;
      lock.Acquire(FPath + ".lock", FFileMode, lockError);  // without it, still report the damage
      Refresh(reports, true);
      return;
    }
  }

  // A hive that cannot be read at all (a folder, a file without read access) reads as empty, keeps
  // its changes in memory only and is never written; reported once for as long as it stays the same.
  void HandleUnreadable(const struct stat& st, const std::string& reason, TDamageReports& reports) {
    TRegistryDamage report;
    report.HivePath = FPath;
    report.Reason = reason;
    report.Unreadable = true;
    reports.Items.push_back(report);
    Hold(-1);
    FTree = TKeyNode();
    FDamaged = true;
    FKnown = true;
    FUnreadable = true;
    FUnreadableStat = st;
  }

  void HandleDamage(int fd, const TTextError& damage, TDamageReports& reports) {
    TRegistryDamage report;
    report.HivePath = FPath;
    report.Line = damage.Line;
    report.Reason = damage.Reason;
    report.MovedTo = MoveAside(FPath);
    FUnreadable = false;
    reports.Items.push_back(report);
    if (!report.MovedTo.empty()) {
      if (fd >= 0) ::close(fd);
      Empty();
      return;
    }
    // Keep the damaged file as it is; writes are refused until it is repaired or removed.
    FTree = TKeyNode();
    FDamaged = true;
    FKnown = true;
    Hold(fd);
  }

  std::string FPath;
  HKEY FRoot;
  bool FPrivate;  // the user's hive: read only from a file of the user's own, never through a link
  unsigned FFileMode;
  TKeyNode FTree;
  int FFd = -1;        // the file the tree was read from, held open so its identity stays unique
  struct stat FStat {};
  bool FKnown = false;  // the tree reflects the file (or its absence) as last seen
  bool FDamaged = false;
  int FTransactionDepth = 0;
  bool FTransactionChanged = false;
  bool FTransactionAbandoned = false;
  THiveLock FTransactionLock;
  bool FUnreadable = false;  // the tree stands for a file that could not be read, as FUnreadableStat saw it
  struct stat FUnreadableStat {};
  int FSnapshotDepth = 0;
  bool FSnapshotCurrent = false;  // inside a read snapshot, the tree was brought up to date already
};

}  // namespace registry_store

namespace {

using registry_store::THive;

std::mutex hivesMutex;

THive& HiveFor(HKEY root) {
  std::string path = RegistryHivePath(root);
  std::lock_guard lock(hivesMutex);
  static std::map<std::string, std::unique_ptr<THive>> hives;
  auto& hive = hives[path];
  if (!hive) hive = std::make_unique<THive>(path, root);
  return *hive;
}

// Runs a read on a hive's up-to-date tree.
template <class F>
auto ReadHive(HKEY root, F&& read) {
  THive& hive = HiveFor(root);
  TDamageReports reports;
  std::lock_guard lock(hive.Mutex);
  return read(hive.Current(reports));
}

// Runs a change on a hive (see THive::Modify).
template <class F>
bool ChangeHive(HKEY root, F&& change) {
  THive& hive = HiveFor(root);
  TDamageReports reports;
  std::lock_guard lock(hive.Mutex);
  return hive.Modify(reports, std::forward<F>(change));
}

std::string FullPath(HKEY root, const std::string& path) {
  std::string name = RootKeyName(root);
  return path.empty() ? name : name + "\\" + path;
}

void CheckValueName(std::string_view name, const std::string& owner) {
  std::string reason;
  if (!IsValidValueName(name, reason))
    throw ERegistryException("Invalid value name '" + std::string(name) + "' in registry key '" + owner + "': " + reason);
}

void CheckText(std::string_view text, std::string_view name, const std::string& owner) {
  if (!IsValidUtf8(text))
    throw ERegistryException("The text for value '" + std::string(name) + "' of registry key '" + owner + "' is not UTF-8");
  if (text.find('\0') != std::string_view::npos)
    throw ERegistryException("The text for value '" + std::string(name) + "' of registry key '" + owner +
                             "' holds a zero character");
}

template <class T>
std::vector<uint8_t> LittleEndian(T value) {
  std::vector<uint8_t> data(sizeof(T));
  for (size_t i = 0; i < sizeof(T); ++i) data[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
  return data;
}

template <class T>
T FromLittleEndian(const std::vector<uint8_t>& data) {
  uint64_t v = 0;
  for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<uint64_t>(data[i]) << (8 * i);
  return static_cast<T>(v);
}

TRegDataType DataTypeOf(uint32_t kind) {
  switch (kind) {
    case REG_SZ: return TRegDataType::rdString;
    case REG_EXPAND_SZ: return TRegDataType::rdExpandString;
    case REG_DWORD: return TRegDataType::rdInteger;
    case REG_BINARY: return TRegDataType::rdBinary;
    case REG_MULTI_SZ: return TRegDataType::rdMultiString;
    case REG_QWORD: return TRegDataType::rdInt64;
    default: return TRegDataType::rdUnknown;
  }
}

// A key path short enough for a message: its first 200 bytes (whole characters) and "...".
std::string Abbreviated(std::string_view key) {
  if (key.size() <= 200) return std::string(key);
  return std::string(key.substr(0, Utf8BoundaryBefore(key, 200))) + "...";
}

void CheckRoot(HKEY root) {
  if (root != HKEY_CURRENT_USER && root != HKEY_LOCAL_MACHINE)
    throw ERegistryException("Unsupported registry root key " + std::to_string(root));
}

}  // namespace

// ---- TRegistry -------------------------------------------------------------------------------

struct TRegistry::TResolved {
  std::vector<std::string> Parts;
  std::string Path;
  std::string BeyondLimits;  // why the path lies beyond the store's limits (Resolve answered false)
};

// ---- TRegistryTransaction ------------------------------------------------------------------------

TRegistryTransaction::TRegistryTransaction(HKEY rootKey) {
  CheckRoot(rootKey);
  THive& hive = HiveFor(rootKey);
  TDamageReports reports;
  std::unique_lock lock(hive.Mutex);
  hive.BeginTransaction(reports);
  lock.release();  // held until the transaction ends
  FHive = &hive;
}

TRegistryTransaction::~TRegistryTransaction() {
  if (!FHive) return;
  FHive->AbandonTransaction();
  FHive->Mutex.unlock();
}

void TRegistryTransaction::Commit() {
  if (!FHive) throw ERegistryException("The registry transaction has ended already");
  THive* hive = std::exchange(FHive, nullptr);
  std::unique_lock lock(hive->Mutex, std::adopt_lock);
  hive->CommitTransaction();
}

// ---- TRegistryReadSnapshot -----------------------------------------------------------------------

TRegistryReadSnapshot::TRegistryReadSnapshot(HKEY rootKey) {
  try {
    CheckRoot(rootKey);
    THive& hive = HiveFor(rootKey);
    std::unique_lock lock(hive.Mutex);
    hive.BeginReadSnapshot();
    lock.release();  // held until the snapshot ends
    FHive = &hive;
  } catch (const std::exception&) {
    // No snapshot: every read looks at the file, and reports what is wrong, as it always does.
  }
}

TRegistryReadSnapshot::~TRegistryReadSnapshot() {
  if (!FHive) return;
  FHive->EndReadSnapshot();
  FHive->Mutex.unlock();
}

TRegistry::TRegistry(HKEY rootKey) : FRootKey(rootKey) { CheckRoot(rootKey); }

void TRegistry::SetRootKey(HKEY rootKey) {
  CheckRoot(rootKey);
  CloseKey();
  FRootKey = rootKey;
}

bool TRegistry::Resolve(std::string_view key, TResolved& out) const {
  bool absolute = !key.empty() && key.front() == '\\';
  if (absolute) key.remove_prefix(1);
  if (!key.empty() && key.back() == '\\') key.remove_suffix(1);
  out.Parts = (absolute || !FOpen) ? std::vector<std::string>() : FCurrentParts;
  if (!key.empty()) {
    std::vector<std::string> parts;
    // A key path that does not split names no key: the caller answers it as not found.
    std::string reason;
    if (!SplitKeyPath(key, parts, reason)) return false;
    out.Parts.insert(out.Parts.end(), parts.begin(), parts.end());
  }
  std::string reason;
  if (!WithinKeyPathLimits(out.Parts, reason)) {
    out.BeyondLimits = "The registry key '" + Abbreviated(key) + "' cannot be stored: " + reason;
    return false;
  }
  out.Path = JoinKeyPath(out.Parts);
  return true;
}

std::string TRegistry::ValueOwner() const { return FullPath(FRootKey, FOpen ? FCurrentPath : std::string()); }

bool TRegistry::OpenKey(std::string_view key, bool canCreate) {
  TResolved r;
  if (!Resolve(key, r)) {
    if (canCreate && !r.BeyondLimits.empty()) throw ERegistryException(r.BeyondLimits);
    return false;
  }
  bool exists = ReadHive(FRootKey, [&](TKeyNode& tree) { return FindKey(tree, r.Parts) != nullptr; });
  if (!exists) {
    if (!canCreate) return false;
    ChangeHive(FRootKey, [&](TKeyNode& tree) { return EnsureKey(tree, r.Parts).second; });
  }
  FOpen = true;
  FReadOnly = false;
  FCurrentParts = std::move(r.Parts);
  FCurrentPath = std::move(r.Path);
  return true;
}

bool TRegistry::OpenKeyReadOnly(std::string_view key) {
  TResolved r;
  if (!Resolve(key, r)) return false;
  if (!ReadHive(FRootKey, [&](TKeyNode& tree) { return FindKey(tree, r.Parts) != nullptr; })) return false;
  FOpen = true;
  FReadOnly = true;
  FCurrentParts = std::move(r.Parts);
  FCurrentPath = std::move(r.Path);
  return true;
}

void TRegistry::CloseKey() {
  FOpen = false;
  FReadOnly = false;
  FCurrentParts.clear();
  FCurrentPath.clear();
}

bool TRegistry::CreateKey(std::string_view key) {
  TResolved r;
  if (!Resolve(key, r)) {
    if (!r.BeyondLimits.empty()) throw ERegistryException(r.BeyondLimits);
    return false;
  }
  if (ReadHive(FRootKey, [&](TKeyNode& tree) { return FindKey(tree, r.Parts) != nullptr; })) return true;
  ChangeHive(FRootKey, [&](TKeyNode& tree) { return EnsureKey(tree, r.Parts).second; });
  return true;
}

bool TRegistry::KeyExists(std::string_view key) const {
  TResolved r;
  if (!Resolve(key, r)) return false;
  return ReadHive(FRootKey, [&](TKeyNode& tree) { return FindKey(tree, r.Parts) != nullptr; });
}

bool TRegistry::DeleteKey(std::string_view key) {
  TResolved r;
  if (!Resolve(key, r) || r.Parts.empty()) return false;
  if (!KeyExists("\\" + r.Path)) return false;
  return ChangeHive(FRootKey, [&](TKeyNode& tree) { return RemoveKey(tree, r.Parts); });
}

std::vector<std::string> TRegistry::GetKeyNames() const {
  return ReadHive(FRootKey, [&](TKeyNode& tree) {
    std::vector<std::string> names;
    if (const TKeyNode* node = FindKey(tree, FCurrentParts))
      for (const auto& [name, sub] : node->SubKeys) names.push_back(sub->Name);
    return names;
  });
}

std::vector<std::string> TRegistry::GetValueNames() const {
  return ReadHive(FRootKey, [&](TKeyNode& tree) {
    std::vector<std::string> names;
    if (const TKeyNode* node = FindKey(tree, FCurrentParts))
      for (const auto& v : node->Values) names.push_back(v.Name);
    return names;
  });
}

bool TRegistry::HasSubKeys() const {
  TRegKeyInfo info;
  return GetKeyInfo(info) && info.NumSubKeys > 0;
}

bool TRegistry::GetKeyInfo(TRegKeyInfo& info) const {
  info = TRegKeyInfo();
  return ReadHive(FRootKey, [&](TKeyNode& tree) {
    const TKeyNode* node = FindKey(tree, FCurrentParts);
    if (!node) return false;
    info.NumSubKeys = static_cast<int>(node->SubKeys.size());
    info.NumValues = static_cast<int>(node->Values.size());
    return true;
  });
}

bool TRegistry::ReadRaw(std::string_view name, uint32_t& kind, std::vector<uint8_t>& data) const {
  return ReadHive(FRootKey, [&](TKeyNode& tree) {
    const TKeyNode* node = FindKey(tree, FCurrentParts);
    const TRegValue* value = node ? node->FindValue(name) : nullptr;
    if (!value) return false;
    kind = value->Kind;
    data = value->Data;
    return true;
  });
}

bool TRegistry::ValueExists(std::string_view name) const {
  return ReadHive(FRootKey, [&](TKeyNode& tree) {
    const TKeyNode* node = FindKey(tree, FCurrentParts);
    return node && node->FindValue(name);
  });
}

bool TRegistry::DeleteValue(std::string_view name) {
  if (FReadOnly) throw ERegistryException("The registry key '" + ValueOwner() + "' is open for reading only");
  if (!ValueExists(name)) return false;
  return ChangeHive(FRootKey, [&](TKeyNode& tree) {
    TKeyNode* node = FindKey(tree, FCurrentParts);
    return node && node->RemoveValue(name);
  });
}

bool TRegistry::GetDataInfo(std::string_view name, TRegDataInfo& info) const {
  info = TRegDataInfo();
  uint32_t kind;
  std::vector<uint8_t> data;
  if (!ReadRaw(name, kind, data)) return false;
  info.RegData = DataTypeOf(kind);
  info.Kind = kind;
  info.DataSize = static_cast<uint32_t>(data.size());
  return true;
}

TRegDataType TRegistry::GetDataType(std::string_view name) const {
  TRegDataInfo info;
  GetDataInfo(name, info);
  return info.RegData;
}

int TRegistry::GetDataSize(std::string_view name) const {
  TRegDataInfo info;
  return GetDataInfo(name, info) ? static_cast<int>(info.DataSize) : -1;
}

void TRegistry::InvalidType(std::string_view name) const {
  throw ERegistryException("Invalid data type for '" + std::string(name) + "' in registry key '" + ValueOwner() + "'");
}

std::string TRegistry::ReadString(std::string_view name) const {
  uint32_t kind;
  std::vector<uint8_t> data;
  if (!ReadRaw(name, kind, data)) return {};
  if (kind != REG_SZ && kind != REG_EXPAND_SZ) InvalidType(name);
  return DecodeStringData(data);
}

int32_t TRegistry::ReadInteger(std::string_view name) const {
  uint32_t kind;
  std::vector<uint8_t> data;
  if (!ReadRaw(name, kind, data) || kind != REG_DWORD || data.size() != 4) InvalidType(name);
  return FromLittleEndian<int32_t>(data);
}

int64_t TRegistry::ReadInt64(std::string_view name) const {
  uint32_t kind;
  std::vector<uint8_t> data;
  if (!ReadRaw(name, kind, data) || kind != REG_QWORD || data.size() != 8) InvalidType(name);
  return FromLittleEndian<int64_t>(data);
}

std::vector<std::string> TRegistry::ReadMultiString(std::string_view name) const {
  uint32_t kind;
  std::vector<uint8_t> data;
  if (!ReadRaw(name, kind, data) || kind != REG_MULTI_SZ) InvalidType(name);
  return DecodeMultiStringData(data);
}

std::vector<uint8_t> TRegistry::ReadBinaryData(std::string_view name) const {
  uint32_t kind;
  std::vector<uint8_t> data;
  if (!ReadRaw(name, kind, data)) InvalidType(name);
  TRegDataType type = DataTypeOf(kind);
  if (type != TRegDataType::rdBinary && type != TRegDataType::rdUnknown) InvalidType(name);
  return data;
}

double TRegistry::ReadFloat(std::string_view name) const {
  std::vector<uint8_t> data = ReadBinaryData(name);
  if (data.size() != sizeof(double)) InvalidType(name);
  double value;
  std::memcpy(&value, data.data(), sizeof value);
  return value;
}

void TRegistry::WriteRaw(std::string_view name, uint32_t kind, std::vector<uint8_t> data) {
  const std::string owner = ValueOwner();
  if (FReadOnly) throw ERegistryException("The registry key '" + owner + "' is open for reading only");
  CheckValueName(name, owner);
  ChangeHive(FRootKey, [&](TKeyNode& tree) {
    TKeyNode* node = FindKey(tree, FCurrentParts);
    if (!node) throw ERegistryException("The registry key '" + owner + "' no longer exists");
    return node->SetValue(name, kind, std::move(data));
  });
}

void TRegistry::WriteString(std::string_view name, std::string_view value) {
  CheckText(value, name, ValueOwner());
  WriteRaw(name, REG_SZ, EncodeStringData(value));
}

void TRegistry::WriteExpandString(std::string_view name, std::string_view value) {
  CheckText(value, name, ValueOwner());
  WriteRaw(name, REG_EXPAND_SZ, EncodeStringData(value));
}

void TRegistry::WriteInteger(std::string_view name, int32_t value) { WriteRaw(name, REG_DWORD, LittleEndian(value)); }

void TRegistry::WriteInt64(std::string_view name, int64_t value) { WriteRaw(name, REG_QWORD, LittleEndian(value)); }

void TRegistry::WriteMultiString(std::string_view name, const std::vector<std::string>& value) {
  for (const auto& item : value) CheckText(item, name, ValueOwner());
  WriteRaw(name, REG_MULTI_SZ, EncodeMultiStringData(value));
}

void TRegistry::WriteBinaryData(std::string_view name, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  WriteRaw(name, REG_BINARY, std::vector<uint8_t>(bytes, bytes + size));
}

void TRegistry::WriteFloat(std::string_view name, double value) { WriteBinaryData(name, &value, sizeof value); }

void RemoveStaleHiveTemporaries() {
  try {
    const std::string hive = RegistryHivePath(HKEY_CURRENT_USER);
    THiveLock lock;
    // Cleaning up is best effort: without the lock the leftovers stay for the next start.
    std::string error;
    struct stat st;
    std::string folder;
    // Nothing is made in a folder that is not the user's own (ForceUserFolder refuses it).
    if (::stat(FolderOf(hive).c_str(), &st) != 0 ||
        !ForceUserFolder(TUserFolderKind::Configuration, kUserHiveFolder, folder, error) ||
        !lock.Acquire(hive + ".lock", kPrivateFileMode, error))
      return;
    RemoveStaleReplacementTemporaries(FolderOf(hive), hive.substr(hive.rfind('/') + 1));
  } catch (const std::exception&) {
    // Leftovers stay for the next start.
  }
}

// ---- Export, import, delete ------------------------------------------------------------------

namespace {

void ParseFullPath(std::string_view fullKeyPath, HKEY& root, std::vector<std::string>& parts) {
  std::string reason;
  if (!SplitFullKeyPath(fullKeyPath, root, parts, reason))
    throw ERegistryException("Invalid registry key '" + std::string(fullKeyPath) + "': " + reason);
}

}  // namespace

void RegExportKey(std::string_view fullKeyPath, const std::string& fileName, bool overwrite) {
  HKEY root;
  std::vector<std::string> parts;
  ParseFullPath(fullKeyPath, root, parts);
  struct stat st;
  if (!overwrite && ::lstat(fileName.c_str(), &st) == 0)
    throw ERegistryException("Cannot export to '" + fileName + "': the file exists");
  std::string text = ReadHive(root, [&](TKeyNode& tree) {
    const TKeyNode* node = FindKey(tree, parts);
    if (!node) throw ERegistryException("The registry key '" + std::string(fullKeyPath) + "' does not exist");
    // The stored spelling of every name, with the root's full name.
    std::string path = RootKeyName(root);
    const TKeyNode* walk = &tree;
    for (const auto& part : parts) {
      walk = walk->FindSubKey(part);
      path += "\\" + walk->Name;
    }
    return FormatExport(*node, path);
  });
  // The user's hive is private (its file is 0600): so are its exports. An existing export keeps
  // only its owner's bits.
  const unsigned mode = root == HKEY_CURRENT_USER ? kPrivateFileMode : kSharedFileMode;
  std::string error;
  if (!ReplaceFileAtomically(fileName, EncodeUtf16File(text), mode, error))
    throw ERegistryException("Cannot export registry key '" + std::string(fullKeyPath) + "': " + error);
}

void RegImportFile(const std::string& fileName) {
  std::string bytes, error;
  if (!ReadWholeFile(fileName, bytes, error)) throw ERegistryException("Cannot import registry file: " + error);
  std::vector<TRegOp> ops;
  TTextError bad;
  if (!ParseRegFile(bytes, ops, bad)) {
    std::string where = bad.Line > 0 ? " line " + std::to_string(bad.Line) : std::string();
    throw ERegistryException("Cannot import registry file '" + fileName + "'" + where + ": " + bad.Reason);
  }
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    bool any = false;
    for (const auto& op : ops) any = any || op.Root == root;
    if (!any) continue;
    ChangeHive(root, [&](TKeyNode& tree) {
      bool changed = false;
      for (const auto& op : ops)
        if (op.Root == root && ApplyOp(tree, op)) changed = true;
      return changed;
    });
  }
}

bool RegDeleteKeyTree(std::string_view fullKeyPath) {
  HKEY root;
  std::vector<std::string> parts;
  ParseFullPath(fullKeyPath, root, parts);
  if (parts.empty()) throw ERegistryException("The root of a registry hive cannot be deleted");
  if (!ReadHive(root, [&](TKeyNode& tree) { return FindKey(tree, parts) != nullptr; })) return false;
  return ChangeHive(root, [&](TKeyNode& tree) { return RemoveKey(tree, parts); });
}
