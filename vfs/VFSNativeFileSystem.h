// The storage kind "OSFS": the operating system's folders and files behind IVirtualFileSystem. One
// object serves every path that lies on no virtual drive. "\" in a path is taken as "/".
#pragma once

#include <string>

#include "common/RT_AbstractObject.h"
#include "vfs/VFSFailures.h"
#include "vfs/VFSInterface.h"

// A failing operation keeps its text for LastError() (vfs/VFSFailures.h).
class TOSFileSystem : public TReferencedObject,
                      public IVFS_GetFileAttributesNew,
                      public IVirtualFileSystem,
                      public TVFSFailures {
  ZEB_CLASS(TOSFileSystem, TReferencedObject, IVFS_GetFileAttributesNew, IVirtualFileSystem)

 public:
  explicit TOSFileSystem(std::string connectionString) : FConnectionString(std::move(connectionString)) {}

  // Always empty: the native file system has no storage file.
  const std::string& Path() const { return FPath; }

  bool CreateItem(const std::string& path, TVFS_FileAttributes& attributes) noexcept override;
  bool DeleteItem(const std::string& path) noexcept override;
  bool DestroyItem(const std::string& path) noexcept override;
  void FindClose(TVFS_SearchRec& searchRec) noexcept override;
  int32_t FindFirst(const std::string& mask, int32_t attr, TVFS_SearchRec& searchRec) noexcept override;
  int32_t FindNext(TVFS_SearchRec& searchRec) noexcept override;
  bool GetAttributes(const std::string& path, TVFS_FileAttributes& attributes, uint64_t fields) noexcept override;
  void GetKindName(std::string& name) noexcept override;
  void GetPath(std::string& path) noexcept override;
  void GetConnectionString(std::string& connectionString) noexcept override;
  bool SaveToStream(const std::string& path, IStream* stream) noexcept override;
  bool MoveItem(const std::string& source, const std::string& target) noexcept override;
  bool Exists(const std::string& path) noexcept override;
  bool RenameItem(const std::string& path, const std::string& newName) noexcept override;
  bool GetShortcutInfo(const std::string& path, std::string& connection, std::string& target) noexcept override;
  bool RestoreFromRecycleBin(const std::string& path, std::string& newPath) noexcept override;
  bool LoadFromStream(const std::string& path, IStream* stream) noexcept override;
  bool SetAttributes(const std::string& path, const TVFS_FileAttributes& attributes, uint64_t fields) noexcept override;
  bool ReservedQuery() noexcept override;
  bool MakeShortcut(const std::string& path, const std::string& connection, const std::string& target) noexcept override;
  bool IsValid() noexcept override;

  // As GetAttributes, with the modification time in UTC.
  bool GetFileAttributes(const std::string& path, TVFS_FileAttributes& attributes, uint64_t fields) noexcept override;

 private:
  bool ReadAttributes(const std::string& path, TVFS_FileAttributes& attributes, bool modifiedInUtc) noexcept;

  std::string FPath;
  std::string FConnectionString;
};

// The provider functions of the native kind: the factory makes a TOSFileSystem for any string; a
// connection string is accepted when it begins with "OSFS>"; the kind's name is "Operating System
// Folder". There is no new-storage function.
extern "C" {
void OSFS_VirtualFileSystemFactory(IVirtualFileSystem** result, const char* connectionString);
int32_t OSFS_IsValidConnectionString(const char* connectionString);
const char* OSFS_VirtualFileSystemType();
}
