// The storage kind "DDBFS": a design database whose table Items holds a whole folder tree, one row
// per folder, document, shortcut or special item, a document's bytes in its row. "DDBFS>" plus a
// database location (vfs/VFSDBEngine.h) opens it.
//
// The database keeps a recycle bin ("\Recycle Bin") and a design-team area ("\Design Team" with
// "Members", "Permissions" and "Sessions") that are protected: they cannot be deleted, renamed or
// moved, nor can the root, "Design Team\Members\Admin" or anything directly inside "Recycle Bin" or
// "Design Team\Sessions". Deleted items go to the recycle bin and can be restored; items can be made
// shortcuts; contents above 1024 bytes are stored zlib-compressed unless the item has 0x400000.
//
// Every text from a path, a name or a mask reaches the database as a statement parameter. Every
// writing operation is one immediate transaction, so writers of several processes queue and a
// failure leaves nothing half-written; a failure answers false, -1 or not found and keeps an error
// naming the database file as the connection's last error (LastError). Names compare without
// regard to case for the letters "A" to "Z" only, in every operation (SameDDBName,
// vfs/VFSResolveTree.h), as the database's own index does; "É" and "é" are two names. A name
// holds no separator, no ":" and no NUL byte: a path with such a name is not found and cannot be
// created. Times are local. Each object serialises its operations with one lock.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/RT_AbstractObject.h"
#include "vfs/VFSDBEngine.h"
#include "vfs/VFSFailures.h"
#include "vfs/VFSInterface.h"

// Its failure texts (vfs/VFSFailures.h) are kept as the connection's last error.
class TDDBFileSystem : public TReferencedObject, public IVirtualFileSystem, public TVFSFailures {
  ZEB_CLASS(TDDBFileSystem, TReferencedObject, IVirtualFileSystem)

 public:
  // Connects to the location after "DDBFS>" (no connection when that cannot be done).
  explicit TDDBFileSystem(const std::string& connectionString);
  ~TDDBFileSystem() override;

  const std::string& DDBPath() const { return FPath; }
  // The connection (nil when none could be made).
  TDBEConnection* Connection() const { return FHdbc.get(); }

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

  // The ID of a path (1 for the root), -1 when not found; one query whatever the depth.
  int32_t GetPathID(const std::string& path);
  // The ID of the item of that name in the folder, -1 when none.
  int32_t GetNameID(int32_t folderId, const std::string& name);
  // "\" and the names from the root down to the item; the root's own name is not part of it.
  std::string GetIDPath(int32_t id);

 private:
  bool ReadRow(int32_t id, TVFS_FileAttributes& attributes, uint64_t fields);
  bool UpdateRow(int32_t id, const TVFS_FileAttributes& attributes, uint64_t fields);
  bool InsertRow(const TVFS_FileAttributes& attributes, uint64_t fields);
  bool RunWithId(const std::string& sql, int32_t id);
  bool IsProtected(const std::string& path);
  template <typename F>
  bool InWriteTransaction(F body);
  // The last failure's text is the connection's, or why there is no connection.
  void KeepFailure(const std::string& text) override;
  std::string KeptFailure() const override;
  std::string FailurePlace() const override { return " in the design database '" + FPath + "'"; }

  std::string FPath;
  std::string FConnectionString;
  std::unique_ptr<TDBEConnection> FHdbc;
  std::unique_ptr<TDBEQuery> FStmt;
  std::unique_ptr<TDBEQuery> FResolveStmt;
  std::unique_ptr<TDBEQuery> FProbeStmt;  // the validity probe, prepared once
  // The values bound to statement parameters, kept until the statement has run.
  TVFS_FileAttributes FBindingAttributes;
  TTimeStamp FBindingTimes[3];
  TMemoryStream FBindingData;
  int32_t FBindingId = 0;
  std::string FConnectError;
  mutable std::recursive_mutex FLock;
};

// The provider functions: connection strings beginning with "DDBFS>"; the factory drops an object
// that is not valid; the kind's name is "Access Database"; a new storage needs at least one
// character after the prefix and is TDBEConnection::CreateNewStorage of the location.
extern "C" {
void DDBFS_VirtualFileSystemFactory(IVirtualFileSystem** result, const char* connectionString);
int32_t DDBFS_CreateVirtualFileSystem(const char* connectionString);
int32_t DDBFS_IsValidConnectionString(const char* connectionString);
const char* DDBFS_VirtualFileSystemType();
}
