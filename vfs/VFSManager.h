// The file system manager with its providers (one per storage kind: built-in kinds and provider
// libraries found on disk) and the drive manager with its table of virtual drives, plus the two
// process-wide references every virtual-file-system routine uses.
//
// Threads: the drive table is guarded by one lock; lookups hand out counted references, so a
// storage stays usable by whoever holds it while another thread unmaps its drive.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/DynamicLibrary.h"
#include "vfs/VFSInterface.h"

// ---- Path rule ----------------------------------------------------------------------------------
// One rule decides which storage a path belongs to: a path beginning with ":" has no file system;
// the text before the first ":" names a virtual drive when it has at least two characters and holds
// no "/" or "\"; every other path is native ("C:\x", "/data/a:b.txt", "\\srv\share\x", "a.txt").
enum class TVFSPathKind { Native, VirtualDrive, NoFileSystem };
// The kind of the path; for a virtual drive its name (without the colon) into `drive`.
TVFSPathKind ClassifyVFSPath(std::string_view path, std::string* drive = nullptr);

// ---- Providers ----------------------------------------------------------------------------------

class TVFSFileSystemProvider {
 public:
  // A provider library: loads it and takes its four exports by name (a missing export stays nil; a
  // library that does not load leaves all four nil and the provider answers nothing).
  explicit TVFSFileSystemProvider(const std::string& path);
  // A built-in provider from four functions of the program (any may be nil).
  TVFSFileSystemProvider(TVirtualFileSystemFactory factory, TCreateVirtualFileSystemFunc createFunction,
                         TVFSIsValidConnectionStringFunc isValidConnectionFunction,
                         TVirtualFileSystemTypeFunc getTypeFunction);
  ~TVFSFileSystemProvider();
  TVFSFileSystemProvider(const TVFSFileSystemProvider&) = delete;
  TVFSFileSystemProvider& operator=(const TVFSFileSystemProvider&) = delete;

  // The factory's result; nil without a factory.
  ComPtr<IVirtualFileSystem> CreateFileSystem(const std::string& connectionString) const;
  // False without such a function.
  bool IsValidConnectionString(const std::string& connectionString) const;
  bool CreateNewFileSystem(const std::string& connectionString) const;
  // The kind's display name; empty without such a function.
  std::string VirtualFileSystemType() const;

  // The library's path, empty for a built-in kind; whether the library is loaded.
  const std::string& Path() const { return FPath; }
  bool IsLibraryLoaded() const { return FHandle.Loaded(); }
  bool HasFactory() const { return FFactory != nullptr; }
  bool HasIsValidConnectionString() const { return FIsValidConn != nullptr; }

 private:
  TVirtualFileSystemFactory FFactory = nullptr;
  TCreateVirtualFileSystemFunc FCreateFunc = nullptr;
  TVFSIsValidConnectionStringFunc FIsValidConn = nullptr;
  TVirtualFileSystemTypeFunc FGetType = nullptr;
  TDynamicLibrary FHandle;
  std::string FPath;
};

// Where provider libraries are looked for.
struct TVFSLibrarySearch {
  std::string Folder;
  bool Recursive = false;
};

// The installation's search: in the preference-folder layout the parent of the program folder with
// all its subfolders, otherwise the System folder alone.
TVFSLibrarySearch GetProviderLibrarySearch();
// The provider libraries of a search: files "FileSystem_*.so" and "libFileSystem_*.so" (the library
// names of "FileSystem_*.dll"), sorted by path; no folder link is followed.
std::vector<std::string> FindProviderLibraries(const TVFSLibrarySearch& search);

class TVFSFileSystemManager {
 public:
  // The native provider, then the built-in providers, then one provider per library found.
  explicit TVFSFileSystemManager(const TVFSLibrarySearch& search = GetProviderLibrarySearch());
  ~TVFSFileSystemManager();
  TVFSFileSystemManager(const TVFSFileSystemManager&) = delete;
  TVFSFileSystemManager& operator=(const TVFSFileSystemManager&) = delete;

  // The first provider of the list that accepts the string makes the result, even when that is nil;
  // nil when none accepts. The native provider is never asked.
  ComPtr<IVirtualFileSystem> CreateFileSystem(const std::string& connectionString) const;
  // The first accepting provider's new storage; false when none accepts.
  bool CreateNewFileSystem(const std::string& connectionString) const;
  // The native provider's factory with an empty connection string.
  ComPtr<IVirtualFileSystem> CreateNativeFileSystem() const;

  const TVFSFileSystemProvider& NativeProvider() const { return *FNativeProvider; }
  size_t ProviderCount() const { return FProviders.size(); }
  const TVFSFileSystemProvider& Provider(size_t index) const { return *FProviders.at(index); }

 private:
  std::unique_ptr<TVFSFileSystemProvider> FNativeProvider;
  std::vector<std::unique_ptr<TVFSFileSystemProvider>> FProviders;
};

// ---- Drives -------------------------------------------------------------------------------------

struct TVFSDriveMapping {
  int32_t RefCount = 1;  // mappings not yet undone
  ComPtr<IVirtualFileSystem> FileSystem;
  bool Reconnect = false;  // set by any mapping asking to reconnect at start-up
};

class TVFSDriveManager {
 public:
  // Makes the one native file system object through the manager.
  explicit TVFSDriveManager(const TVFSFileSystemManager& fileSystems);
  // Frees every mapping, the last first.
  ~TVFSDriveManager();
  TVFSDriveManager(const TVFSDriveManager&) = delete;
  TVFSDriveManager& operator=(const TVFSDriveManager&) = delete;

  // A connection string already mapped gives its drive again (one more mapping to undo); otherwise a
  // new storage under a unique name made from the proposed one ("VFS_Drive" when empty). False with
  // an empty name when no storage could be made.
  bool MapDrive(const std::string& connectionString, const std::string& proposedName, std::string& driveName,
                bool reconnectAtStartup);
  // Undoes one mapping; the last one removes the drive. Always true.
  bool UnmapDrive(const std::string& driveName);
  // Nil for an empty or unknown name. Names compare without regard to case.
  ComPtr<IVirtualFileSystem> FileSystemForDrive(const std::string& driveName) const;
  // The storage that serves a path by the path rule: the native file system, a mapped drive's, or nil.
  ComPtr<IVirtualFileSystem> FileSystemForPath(const std::string& path) const;
  // The first drive in table order whose storage has this connection string, case ignored; empty when none.
  std::string DriveNameFromConnectionString(const std::string& connectionString) const;
  bool IsDriveVirtual(const std::string& driveName) const { return FileSystemForDrive(driveName) != nullptr; }
  // Moves a drive to a unique name made from the new one (checked before the old name goes, so a
  // drive renamed to its own name gets a number); empty, changing nothing, for an unknown old name.
  std::string RenameDrive(const std::string& oldName, const std::string& newName);
  // Whether the drive was asked to reconnect at start-up; false for an unknown name.
  bool DriveReconnects(const std::string& driveName) const;

  // The table, sorted by name without regard to case.
  int32_t DriveCount() const;
  // Empty outside the table.
  std::string DriveName(int32_t index) const;

  // The path lies on the native file system by the path rule.
  static bool IsNativeFileName(const std::string& fileName);

 private:
  using TDriveEntry = std::pair<std::string, std::unique_ptr<TVFSDriveMapping>>;
  std::vector<TDriveEntry>::iterator Find(const std::string& name);
  std::vector<TDriveEntry>::const_iterator Find(const std::string& name) const;
  std::string UniqueName(const std::string& proposedName) const;
  void Insert(std::string name, std::unique_ptr<TVFSDriveMapping> mapping);

  const TVFSFileSystemManager& FFileSystems;
  ComPtr<IVirtualFileSystem> FNativeFileSystem;
  mutable std::recursive_mutex FLock;
  std::vector<TDriveEntry> FDriveList;
};

// ---- Process-wide references --------------------------------------------------------------------

// Nil before CreateVFSManagers and after FreeVFSManagers.
TVFSFileSystemManager* GetVFSFileSystemManager();
TVFSDriveManager* GetVFSDriveManager();
// The file system manager, then the drive manager (the application object does this while it is
// built). Managers that exist already are freed first.
void CreateVFSManagers(const TVFSLibrarySearch& search = GetProviderLibrarySearch());
// The drive manager, then the file system manager.
void FreeVFSManagers();
