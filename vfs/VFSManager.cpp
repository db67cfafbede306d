/*
 * Sorts paths into native, virtual-drive and unserved ones, picks the provider that makes a
 * storage from a connection string, and keeps the table of mapped drives. A path goes through
 * ClassifyVFSPath to the native storage or to a table lookup; a connection string goes through the
 * provider list, and the storage it yields enters the table under a unique name. The private
 * helpers Find, UniqueName and Insert take no lock: their callers hold FLock, and the table must
 * stay sorted for the binary search. Lifetimes nest: drives hold storages whose code may live in a
 * provider library, so the drive manager goes before the file system manager.
 */
#include "vfs/VFSManager.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <system_error>

#include "base/RT_Text.h"
#include "common/RT_WildCard.h"
#include "common/Rt_Locations.h"
#include "platform/FolderListing.h"
#include "platform/PathParts.h"
#include "vfs/VFSDesignDatabase.h"
#include "vfs/VFSNativeFileSystem.h"
#include "vfs/VFSStructuredStorage.h"

// Looks at the first colon only, and touches no table, so a name that is not mapped still counts
// as a virtual drive. The output name is emptied first and stays empty for the other two kinds.
TVFSPathKind ClassifyVFSPath(std::string_view path, std::string* drive) {
  if (drive) drive->clear();
  if (!path.empty() && path[0] == ':') return TVFSPathKind::NoFileSystem;
  size_t colon = path.find(':');
  // A colon at index 1 is a native drive letter: "C:\x" stops here, while "Work:\a.txt" has its
  // colon at index 4 and goes on.
  if (colon == std::string_view::npos || colon < 2) return TVFSPathKind::Native;
  std::string_view name = path.substr(0, colon);
  // A separator before the colon means the colon belongs to a file name: "/data/a:b.txt" gives
  // "/data/a", which is no drive name.
  if (name.find_first_of("/\\") != std::string_view::npos) return TVFSPathKind::Native;
  if (drive) drive->assign(name);
  return TVFSPathKind::VirtualDrive;
}

// ---- TVFSFileSystemProvider ---------------------------------------------------------------------

TVFSFileSystemProvider::TVFSFileSystemProvider(const std::string& path) : FPath(path) {
  // Leaving early keeps the four pointers nil, so the provider stays in the list but accepts no
  // connection string.
  if (!FHandle.Load(path)) return;
  FFactory = FHandle.Entry<TVirtualFileSystemFactory>("VirtualFileSystemFactory");
  FCreateFunc = FHandle.Entry<TCreateVirtualFileSystemFunc>("CreateVirtualFileSystemFunc");
  FIsValidConn = FHandle.Entry<TVFSIsValidConnectionStringFunc>("VFSIsValidConnectionStringFunc");
  FGetType = FHandle.Entry<TVirtualFileSystemTypeFunc>("VirtualFileSystemTypeFunc");
}

TVFSFileSystemProvider::TVFSFileSystemProvider(TVirtualFileSystemFactory factory,
                                               TCreateVirtualFileSystemFunc createFunction,
                                               TVFSIsValidConnectionStringFunc isValidConnectionFunction,
                                               TVirtualFileSystemTypeFunc getTypeFunction)
    : FFactory(factory), FCreateFunc(createFunction), FIsValidConn(isValidConnectionFunction), FGetType(getTypeFunction) {}

// The function pointers of a library provider, and the code of the storages it made, lie in the
// library, so references to such storages must be released before this runs.
TVFSFileSystemProvider::~TVFSFileSystemProvider() { FHandle.Unload(); }

ComPtr<IVirtualFileSystem> TVFSFileSystemProvider::CreateFileSystem(const std::string& connectionString) const {
  if (!FFactory) return nullptr;
  IVirtualFileSystem* raw = nullptr;
  // An exception from a provider becomes the ordinary "no result" answer here and in the three
  // methods below, so one failing provider does not break the walk over the list.
  try {
    FFactory(&raw, connectionString.c_str());
  } catch (...) {
    return nullptr;
  }
  // The factory has already counted the reference it stores in raw, so the pointer takes it over
  // as it is.
  return ComPtr<IVirtualFileSystem>::Adopt(raw);
}

bool TVFSFileSystemProvider::IsValidConnectionString(const std::string& connectionString) const {
  if (!FIsValidConn) return false;
  try {
    return FIsValidConn(connectionString.c_str()) != 0;
  } catch (...) {
    return false;
  }
}

bool TVFSFileSystemProvider::CreateNewFileSystem(const std::string& connectionString) const {
  if (!FCreateFunc) return false;
  try {
    return FCreateFunc(connectionString.c_str()) != 0;
  } catch (...) {
    return false;
  }
}

std::string TVFSFileSystemProvider::VirtualFileSystemType() const {
  if (!FGetType) return {};
  try {
    const char* name = FGetType();
    // The text belongs to the library, so it is copied and stays usable after an unload.
    return name ? std::string(name) : std::string();
  } catch (...) {
    return {};
  }
}

// ---- Library search -----------------------------------------------------------------------------

TVFSLibrarySearch GetProviderLibrarySearch() {
  if (IsPrefFolderLayout()) {
    std::string folder = GetProgramFolder();
    // Dropping the trailing slash makes the next search find the one before the last folder:
    // "/opt/app/bin/" becomes "/opt/app/bin", then "/opt/app/". A lone "/" is kept, and its parent
    // is "/" again.
    if (folder.size() > 1) folder.pop_back();
    size_t slash = folder.find_last_of('/');
    return TVFSLibrarySearch{slash == std::string::npos ? folder : folder.substr(0, slash + 1), true};
  }
  return TVFSLibrarySearch{SpecialFolder_KorvanSystem(), false};
}

std::vector<std::string> FindProviderLibraries(const TVFSLibrarySearch& search) {
  namespace fs = std::filesystem;
  std::vector<TWildCard> masks;
  for (const auto& mask : SharedLibraryFileNames("FileSystem_*.dll")) {
    TWildCard w;
    // Case counts here, so a file "filesystem_x.so" is not taken for a provider library.
    w.SetState_CaseSensitive(true);
    w.SetState_Mask(mask);
    masks.push_back(std::move(w));
  }
  std::vector<std::string> found;
  // Testing a name stores it in the mask object first, which is why the masks are taken by
  // non-const reference.
  const auto named = [&](const std::string& name) {
    return std::any_of(masks.begin(), masks.end(), [&](TWildCard& mask) {
      mask.SetState_Name(name);
      return mask.CheckAgainstWildCard();
    });
  };
  auto consider = [&](const fs::directory_entry& entry) {
    // This error code is separate from the one of the folder walk: an entry that cannot be
    // examined is passed over and the walk goes on.
    std::error_code ec;
    if (entry.is_regular_file(ec) && named(entry.path().filename().string())) found.push_back(entry.path().string());
  };
  std::error_code ec;
  if (search.Folder.empty()) return found;
  if (search.Recursive) {
    fs::recursive_directory_iterator it(search.Folder, fs::directory_options::skip_permission_denied, ec), end;
    // The loop covers a start folder that cannot be opened, where ec is set before the first step,
    // and a failing step, which ends the walk and keeps what was found so far.
    for (; !ec && it != end; it.increment(ec)) consider(*it);
  } else if (const auto listing = platform_fs::ListFolderShared(search.Folder)) {
    // One folder: the process's shared listing (the start lists the System folder once).
    for (const platform_fs::TListedEntry& entry : listing->Entries())
      if (named(entry.Name) && listing->IsRegularFile(entry)) found.push_back(platform_fs::PathJoin(search.Folder, entry.Name));
  }
  // Folder order is not defined, and the manager asks providers in list order, so sorting makes
  // the choice between two libraries accepting the same string repeatable. It also brings equal
  // paths together for unique.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

// ---- TVFSFileSystemManager ----------------------------------------------------------------------

TVFSFileSystemManager::TVFSFileSystemManager(const TVFSLibrarySearch& search) {
  // Kept outside FProviders, so no connection string can select it. Its creation function is nil,
  // so CreateNewFileSystem on it answers false.
  FNativeProvider = std::make_unique<TVFSFileSystemProvider>(&OSFS_VirtualFileSystemFactory, nullptr,
                                                             &OSFS_IsValidConnectionString,
                                                             &OSFS_VirtualFileSystemType);
  // The built-in kinds come first, the design database before the compound file; provider
  // libraries follow them.
  FProviders.push_back(std::make_unique<TVFSFileSystemProvider>(&DDBFS_VirtualFileSystemFactory,
                                                                &DDBFS_CreateVirtualFileSystem,
                                                                &DDBFS_IsValidConnectionString,
                                                                &DDBFS_VirtualFileSystemType));
  FProviders.push_back(std::make_unique<TVFSFileSystemProvider>(&SSFS_VirtualFileSystemFactory,
                                                                &SSFS_CreateVirtualFileSystem,
                                                                &SSFS_IsValidConnectionString,
                                                                &SSFS_VirtualFileSystemType));
  for (const auto& path : FindProviderLibraries(search))
    FProviders.push_back(std::make_unique<TVFSFileSystemProvider>(path));
}

TVFSFileSystemManager::~TVFSFileSystemManager() {
  FProviders.clear();
  FNativeProvider.reset();
}

ComPtr<IVirtualFileSystem> TVFSFileSystemManager::CreateFileSystem(const std::string& connectionString) const {
  // The search ends at the first provider that accepts, even if its factory then fails; later
  // providers are not tried as a fallback.
  for (const auto& provider : FProviders)
    if (provider->IsValidConnectionString(connectionString)) return provider->CreateFileSystem(connectionString);
  return nullptr;
}

bool TVFSFileSystemManager::CreateNewFileSystem(const std::string& connectionString) const {
  for (const auto& provider : FProviders)
    if (provider->IsValidConnectionString(connectionString)) return provider->CreateNewFileSystem(connectionString);
  return false;
}

ComPtr<IVirtualFileSystem> TVFSFileSystemManager::CreateNativeFileSystem() const {
  return FNativeProvider->CreateFileSystem(std::string());
}

// ---- TVFSDriveManager ---------------------------------------------------------------------------

TVFSDriveManager::TVFSDriveManager(const TVFSFileSystemManager& fileSystems)
    : FFileSystems(fileSystems), FNativeFileSystem(fileSystems.CreateNativeFileSystem()) {}

TVFSDriveManager::~TVFSDriveManager() {
  // The guard is local to this body, so the lock is released before the mutex member itself is
  // destroyed.
  std::lock_guard<std::recursive_mutex> lock(FLock);
  while (!FDriveList.empty()) FDriveList.pop_back();
}

// Binary search with the same case-blind comparison Insert uses; lower_bound gives the first entry
// not below the name, so a second comparison must tell a match from a mere neighbour. The iterator
// holds only until the table next changes.
std::vector<TVFSDriveManager::TDriveEntry>::iterator TVFSDriveManager::Find(const std::string& name) {
  auto it = std::lower_bound(FDriveList.begin(), FDriveList.end(), name,
                             [](const TDriveEntry& e, const std::string& n) { return CompareText(e.first, n) < 0; });
  return (it != FDriveList.end() && CompareText(it->first, name) == 0) ? it : FDriveList.end();
}

std::vector<TVFSDriveManager::TDriveEntry>::const_iterator TVFSDriveManager::Find(const std::string& name) const {
  // The cast only reaches the other overload, which changes nothing in the table.
  return const_cast<TVFSDriveManager*>(this)->Find(name);
}

std::string TVFSDriveManager::UniqueName(const std::string& proposedName) const {
  const std::string base = proposedName.empty() ? std::string("VFS_Drive") : proposedName;
  std::string name = base;
  // The number is added to the base, not to the last candidate: with "Work" and "Work1" taken the
  // result is "Work2", not "Work12".
  for (int n = 1; Find(name) != FDriveList.end(); ++n) name = base + std::to_string(n);
  return name;
}

// The name must not be in the table yet, which callers ensure through UniqueName; a duplicate
// would leave one of the two drives out of reach of Find.
void TVFSDriveManager::Insert(std::string name, std::unique_ptr<TVFSDriveMapping> mapping) {
  auto it = std::lower_bound(FDriveList.begin(), FDriveList.end(), name,
                             [](const TDriveEntry& e, const std::string& n) { return CompareText(e.first, n) < 0; });
  FDriveList.emplace(it, std::move(name), std::move(mapping));
}

bool TVFSDriveManager::MapDrive(const std::string& connectionString, const std::string& proposedName,
                                std::string& driveName, bool reconnectAtStartup) {
  driveName.clear();
  // Held from the lookup to the insertion, so two threads mapping the same string cannot both add
  // a drive. The lock has to be recursive because DriveNameFromConnectionString takes it again.
  std::lock_guard<std::recursive_mutex> lock(FLock);
  std::string existing = DriveNameFromConnectionString(connectionString);
  if (!existing.empty()) {
    auto it = Find(existing);
    // A new mapping starts at 1, so a second MapDrive makes it 2 and two UnmapDrive calls are
    // needed. The proposed name is not used on this path.
    ++it->second->RefCount;
    // The flag is only ever raised: a later mapping without the wish does not cancel an earlier
    // one.
    if (reconnectAtStartup) it->second->Reconnect = true;
    driveName = it->first;
    return true;
  }
  ComPtr<IVirtualFileSystem> fileSystem = FFileSystems.CreateFileSystem(connectionString);
  if (!fileSystem) return false;
  auto mapping = std::make_unique<TVFSDriveMapping>();
  mapping->FileSystem = fileSystem;
  mapping->Reconnect = reconnectAtStartup;
  std::string name = UniqueName(proposedName);
  Insert(name, std::move(mapping));
  driveName = name;
  return true;
}

bool TVFSDriveManager::UnmapDrive(const std::string& driveName) {
  std::unique_ptr<TVFSDriveMapping> released;  // freed after the lock is dropped
  {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    auto it = Find(driveName);
    if (it == FDriveList.end()) return true;
    if (--it->second->RefCount <= 0) {
      // Moved out before the erase, which would otherwise free the mapping, and perhaps the
      // storage, while the lock is held.
      released = std::move(it->second);
      FDriveList.erase(it);
    }
  }
  return true;
}

ComPtr<IVirtualFileSystem> TVFSDriveManager::FileSystemForDrive(const std::string& driveName) const {
  if (driveName.empty()) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(FLock);
  auto it = Find(driveName);
  // The reference is copied under the lock, so an unmap on another thread cannot release the
  // storage between lookup and return.
  return it == FDriveList.end() ? nullptr : it->second->FileSystem;
}

ComPtr<IVirtualFileSystem> TVFSDriveManager::FileSystemForPath(const std::string& path) const {
  std::string drive;
  // An unmapped drive name gives nil and does not fall back to the native storage. The native case
  // needs no lock, as that pointer is set in the constructor and not replaced.
  switch (ClassifyVFSPath(path, &drive)) {
    case TVFSPathKind::Native:
      return FNativeFileSystem;
    case TVFSPathKind::VirtualDrive:
      return FileSystemForDrive(drive);
    case TVFSPathKind::NoFileSystem:
      break;
  }
  return nullptr;
}

std::string TVFSDriveManager::DriveNameFromConnectionString(const std::string& connectionString) const {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  for (const auto& entry : FDriveList) {
    std::string text;
    // The storage is asked for its own string, so a mapping is recognised by what the storage
    // reports, not by the text first given to MapDrive.
    entry.second->FileSystem->GetConnectionString(text);
    if (SameText(text, connectionString)) return entry.first;
  }
  return {};
}

std::string TVFSDriveManager::RenameDrive(const std::string& oldName, const std::string& newName) {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  std::string name = UniqueName(newName);
  auto it = Find(oldName);
  if (it == FDriveList.end()) return {};
  // The entry is taken out and inserted again because the new name may sort elsewhere. The mapping
  // object stays the same, so its count and reconnect flag carry over.
  std::unique_ptr<TVFSDriveMapping> mapping = std::move(it->second);
  FDriveList.erase(it);
  Insert(name, std::move(mapping));
  return name;
}

bool TVFSDriveManager::DriveReconnects(const std::string& driveName) const {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  auto it = Find(driveName);
  return it != FDriveList.end() && it->second->Reconnect;
}

int32_t TVFSDriveManager::DriveCount() const {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  return static_cast<int32_t>(FDriveList.size());
}

std::string TVFSDriveManager::DriveName(int32_t index) const {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  // Another thread may shrink the table between DriveCount and this call, so a loop over the
  // indexes has to expect an empty name.
  if (index < 0 || static_cast<size_t>(index) >= FDriveList.size()) return {};
  return FDriveList[static_cast<size_t>(index)].first;
}

bool TVFSDriveManager::IsNativeFileName(const std::string& fileName) {
  return ClassifyVFSPath(fileName) == TVFSPathKind::Native;
}

// ---- Process-wide references --------------------------------------------------------------------

namespace {
std::atomic<TVFSFileSystemManager*> gFileSystemManager{nullptr};
std::atomic<TVFSDriveManager*> gDriveManager{nullptr};
}  // namespace

// The pointer is lent, not counted: it must not be used once FreeVFSManagers has run. Acquire
// pairs with the release store, so a thread that sees the pointer also sees the finished object.
TVFSFileSystemManager* GetVFSFileSystemManager() { return gFileSystemManager.load(std::memory_order_acquire); }
TVFSDriveManager* GetVFSDriveManager() { return gDriveManager.load(std::memory_order_acquire); }

void CreateVFSManagers(const TVFSLibrarySearch& search) {
  FreeVFSManagers();
  auto* manager = new TVFSFileSystemManager(search);
  gFileSystemManager.store(manager, std::memory_order_release);
  // The drive manager keeps a reference to the file system manager and uses it at once for the
  // native storage, so it can only be built second.
  gDriveManager.store(new TVFSDriveManager(*manager), std::memory_order_release);
}

void FreeVFSManagers() {
  // Each reference becomes nil before its object is deleted, and a repeated call deletes nil,
  // which does nothing. Drives go first, because the second delete unloads the libraries their
  // storages may run in.
  delete gDriveManager.exchange(nullptr, std::memory_order_acq_rel);
  delete gFileSystemManager.exchange(nullptr, std::memory_order_acq_rel);
}
