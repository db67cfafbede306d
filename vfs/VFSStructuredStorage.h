// The storage kind "SSFS": one compound file seen as a folder tree, sub-storages as folders and
// streams as files, on the compound-file engine (platform/CompoundFile.h). "SSFS>" plus the file's
// path opens it for reading, "SSFSWRITE>" plus the path for reading and writing; a writer holds the
// file's writer lock (or the file exclusively) for its whole life, so a second writer's object is
// refused and dropped by the factory.
//
// Stream contents carry a marker byte: 0 plain, 1 plain and never compressed, 2 one zlib stream
// (contents above 1024 bytes are compressed). Names in paths are stored with the characters
// " * / : < > ? \ | replaced by "_" and cut to 31 characters. Times are UTC. Every change is on disk
// when its operation returns.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/RT_AbstractObject.h"
#include "platform/CompoundFile.h"
#include "vfs/VFSFailures.h"
#include "vfs/VFSInterface.h"

// The search state in a search record's FindHandle.
struct TFindRec {
  int32_t Index = 0;
  std::vector<TVFS_FileAttributes> Elements;
};

// A failing operation keeps its text for LastError() (vfs/VFSFailures.h).
class TSSFileSystem : public TReferencedObject, public IVirtualFileSystem, public TVFSFailures {
  ZEB_CLASS(TSSFileSystem, TReferencedObject, IVirtualFileSystem)

 public:
  // Opens the file as the connection string's prefix says; any other string opens nothing.
  explicit TSSFileSystem(const std::string& connectionString);
  // Gives the writer lock back.
  ~TSSFileSystem() override;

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

 private:
  struct TPlace;
  // The storage of the path's folder part and the path's translated last name; nil storage when a
  // folder does not open.
  TPlace Locate(const std::string& path);
  std::shared_ptr<TCompoundStream> OpenStreamOf(const TPlace& place, uint32_t mode);
  bool ElementExists(const TPlace& place);
  TVFS_FileAttributes ItemRecord(const TCompoundStat& stat);

  std::string FailurePlace() const override { return " in the compound file '" + FPath + "'"; }

  std::string FPath;
  std::string FConnectionString;
  std::shared_ptr<TCompoundStorage> FStorage;
  bool FReadOnlyMode = false;
  // One operation at a time: an element is open only once inside a file.
  std::recursive_mutex FLock;
};

// A name as the provider stores it: the nine characters replaced by "_", cut to 31 characters
// (and to 31 UTF-16 units).
std::string SSFS_TranslateName(const std::string& name);
// The mask test of FindFirst: "*", "?" and bracketed sets ("[abc]", "[a-c]"), without regard to
// case.
bool SSFS_MatchesMask(const std::string& mask, const std::string& name);

// The provider functions: connection strings beginning with "SSFS>" or "SSFSWRITE>"; the factory
// drops an object that is not valid; the kind's name is "Structured Storage"; the new-storage
// function writes a new, empty compound file at the path after either prefix (replacing a file
// there through a temporary beside it).
extern "C" {
void SSFS_VirtualFileSystemFactory(IVirtualFileSystem** result, const char* connectionString);
int32_t SSFS_CreateVirtualFileSystem(const char* connectionString);
int32_t SSFS_IsValidConnectionString(const char* connectionString);
const char* SSFS_VirtualFileSystemType();
}
