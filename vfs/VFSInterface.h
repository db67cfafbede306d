// The virtual file system's storage interface and its item records. One IVirtualFileSystem object
// stands for one storage (the native file system, a design database, a compound file, a storage of
// a provider library) and is made from a connection string by a provider. Items of every storage are
// described by TVFS_FileAttributes and enumerated with TVFS_SearchRec.
//
// Paths inside a mapped storage are the drive name, ":", "\" and the item's folder path and name;
// "/" is accepted as a separator too. Texts are UTF-8. Operations never let an exception escape.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/RT_DateTime.h"
#include "platform/ComBase.h"
#include "platform/Streams.h"

// ---- Connection strings -------------------------------------------------------------------------
// A prefix ending with ">" at the first character (case-sensitive) chooses the storage kind.

inline constexpr const char* VFS_PREFIX_OSFS = "OSFS>";              // the native file system
inline constexpr const char* VFS_PREFIX_DDBFS = "DDBFS>";            // a design database
inline constexpr const char* VFS_PREFIX_SSFS = "SSFS>";              // a compound file, read only
inline constexpr const char* VFS_PREFIX_SSFSWRITE = "SSFSWRITE>";    // a compound file, read and write

// ---- Field mask ---------------------------------------------------------------------------------
// Bit n names field n when attributes are read or written; bits 32 to 63 are always zero. The bit
// order is the design database's column order, which differs from the record's order for 5 to 10.

inline constexpr uint64_t VFS_FIELD_ID = 1ull << 0;
inline constexpr uint64_t VFS_FIELD_PARENTID = 1ull << 1;
inline constexpr uint64_t VFS_FIELD_NAME = 1ull << 2;
inline constexpr uint64_t VFS_FIELD_ATTRIBUTES = 1ull << 3;
inline constexpr uint64_t VFS_FIELD_SIZE = 1ull << 4;
inline constexpr uint64_t VFS_FIELD_CREATED = 1ull << 5;
inline constexpr uint64_t VFS_FIELD_MODIFIED = 1ull << 6;
inline constexpr uint64_t VFS_FIELD_ACCESSED = 1ull << 7;
inline constexpr uint64_t VFS_FIELD_DESCRIPTION = 1ull << 8;
inline constexpr uint64_t VFS_FIELD_COMMENTS = 1ull << 9;
inline constexpr uint64_t VFS_FIELD_EDITORNAME = 1ull << 10;
// Text field n (1 to 10) and number field n (1 to 10).
constexpr uint64_t VFS_FIELD_TEXT(int n) { return 1ull << (10 + n); }
constexpr uint64_t VFS_FIELD_NUMBER(int n) { return 1ull << (20 + n); }
// The item's content (column "Data"); never part of the mask of all fields.
inline constexpr uint64_t VFS_FIELD_CONTENT = 1ull << 31;
inline constexpr uint64_t VFS_FIELDS_ALL = 0x7FFFFFFFull;

// ---- Attribute bits -----------------------------------------------------------------------------
// Other bits are carried as the storage gives them.

inline constexpr int32_t VFS_ATTR_READONLY = 0x00000001;         // native: the owner may not write
inline constexpr int32_t VFS_ATTR_HIDDEN = 0x00000002;           // native: the name begins with "."
inline constexpr int32_t VFS_ATTR_SYSTEM = 0x00000004;           // design-team or recycle-bin item; copies skip it
inline constexpr int32_t VFS_ATTR_FOLDER = 0x00000010;
inline constexpr int32_t VFS_ATTR_SHORTCUT = 0x00010000;         // stands for another item
inline constexpr int32_t VFS_ATTR_COMPRESSED = 0x00200000;       // content stored zlib-compressed
inline constexpr int32_t VFS_ATTR_NEVERCOMPRESS = 0x00400000;    // never compress the content
// Every kind of item, as a search filter.
inline constexpr int32_t VFS_ATTR_ANYFILE = 0x0000003F;

// Kind words of EditorName.
inline constexpr const char* VFS_KIND_FOLDER = "Folder";

// One item. Dates are automation dates (days since 1899-12-30); which clock a provider reports is
// stated per provider.
struct TVFS_FileAttributes {
  int32_t ID = 0;        // identity inside the storage (design database row); 0 elsewhere
  int32_t ParentID = 0;  // identity of the holding folder (design database); 0 elsewhere
  std::string Name;      // without folder
  int32_t Attributes = 0;
  int32_t Size = 0;      // content size in bytes (low 32 bits)
  std::string Description;
  std::string Comments;
  std::string EditorName;  // the item's kind word
  TDateTime Created = 0;
  TDateTime Modified = 0;
  TDateTime Accessed = 0;
  std::array<std::string, 10> TextFields;  // fields 1 to 10 at indexes 0 to 9
  std::array<double, 10> NumberFields{};

  void Clear() { *this = TVFS_FileAttributes{}; }
};

struct IVirtualFileSystem;

// The state of one enumeration.
struct TVFS_SearchRec {
  intptr_t FindHandle = 0;                   // the provider's own search state
  ComPtr<IVirtualFileSystem> Internal;       // the storage that runs the search
  TVFS_FileAttributes Attrs;                 // the item found by the last successful step
};

// {FAAF0A76-9B24-48BF-905D-A50C997D4EF7}. Boolean results answer whether the operation worked.
// Out-texts are set by the provider (callers hand them in empty).
struct IVirtualFileSystem : IInterface {
  static constexpr GUID IID = MakeGUID("{FAAF0A76-9B24-48BF-905D-A50C997D4EF7}");
  // A folder when Attributes has VFS_ATTR_FOLDER, else an empty item; the name is the path's last
  // part; a provider may fill ID. False when the folder part does not exist or nothing can be made.
  virtual bool CreateItem(const std::string& path, TVFS_FileAttributes& attributes) noexcept = 0;
  // Removes the item (into the storage's recycle bin when it has one).
  virtual bool DeleteItem(const std::string& path) noexcept = 0;
  // Removes the item for good.
  virtual bool DestroyItem(const std::string& path) noexcept = 0;
  virtual void FindClose(TVFS_SearchRec& searchRec) noexcept = 0;
  // Mask: folder path and name mask. 0 when an item was found (in Attrs), non-zero otherwise. Sets
  // FindHandle and Internal (the storage itself).
  virtual int32_t FindFirst(const std::string& mask, int32_t attr, TVFS_SearchRec& searchRec) noexcept = 0;
  virtual int32_t FindNext(TVFS_SearchRec& searchRec) noexcept = 0;
  // Fills at least the masked fields.
  virtual bool GetAttributes(const std::string& path, TVFS_FileAttributes& attributes, uint64_t fields) noexcept = 0;
  // "OSFS", "DDBFS", "SSFS" for the built-in kinds.
  virtual void GetKindName(std::string& name) noexcept = 0;
  // The storage's location on disk; empty for the native file system.
  virtual void GetPath(std::string& path) noexcept = 0;
  virtual void GetConnectionString(std::string& connectionString) noexcept = 0;
  // Writes the item's whole content into the stream.
  virtual bool SaveToStream(const std::string& path, IStream* stream) noexcept = 0;
  // Provider-specific move; no part of the host calls it.
  virtual bool MoveItem(const std::string& source, const std::string& target) noexcept = 0;
  virtual bool Exists(const std::string& path) noexcept = 0;
  // Renames the item inside its folder.
  virtual bool RenameItem(const std::string& path, const std::string& newName) noexcept = 0;
  // The connection string and path of the item the item stands for; for an item that is no shortcut
  // the connection is empty or the storage's own and the target the item's own path.
  virtual bool GetShortcutInfo(const std::string& path, std::string& connection, std::string& target) noexcept = 0;
  // Puts a recycled item back and gives where it went.
  virtual bool RestoreFromRecycleBin(const std::string& path, std::string& newPath) noexcept = 0;
  // Replaces the item's content with the whole stream (from its start).
  virtual bool LoadFromStream(const std::string& path, IStream* stream) noexcept = 0;
  // Stores the masked fields the storage supports.
  virtual bool SetAttributes(const std::string& path, const TVFS_FileAttributes& attributes, uint64_t fields) noexcept = 0;
  // Every built-in provider answers false.
  virtual bool ReservedQuery() noexcept = 0;
  // Turns the item into a shortcut to the target; only the design database supports it.
  virtual bool MakeShortcut(const std::string& path, const std::string& connection, const std::string& target) noexcept = 0;
  // The storage was opened and answers; a factory drops an object that answers false.
  virtual bool IsValid() noexcept = 0;

 protected:
  ~IVirtualFileSystem() = default;
};

// {9972C42B-62C3-45D9-8140-3BD3A8E8B085}: the attribute reader that reports the modification time
// in UTC. Only the native provider offers it.
struct IVFS_GetFileAttributesNew : IInterface {
  static constexpr GUID IID = MakeGUID("{9972C42B-62C3-45D9-8140-3BD3A8E8B085}");
  virtual bool GetFileAttributes(const std::string& path, TVFS_FileAttributes& attributes, uint64_t fields) noexcept = 0;

 protected:
  ~IVFS_GetFileAttributesNew() = default;
};

// ---- Provider library exports -------------------------------------------------------------------
// A provider library ("FileSystem_*.so" or "libFileSystem_*.so") exports these C functions. Texts
// are zero-terminated UTF-8; Booleans are non-zero for true.
extern "C" {
// "VirtualFileSystemFactory": sets *result (nil on entry) to a counted reference, or leaves it nil
// when the storage cannot be opened.
typedef void (*TVirtualFileSystemFactory)(IVirtualFileSystem** result, const char* connectionString);
// "CreateVirtualFileSystemFunc": creates a new, empty storage.
typedef int32_t (*TCreateVirtualFileSystemFunc)(const char* connectionString);
// "VFSIsValidConnectionStringFunc": whether the provider serves the connection string.
typedef int32_t (*TVFSIsValidConnectionStringFunc)(const char* connectionString);
// "VirtualFileSystemTypeFunc": the kind's display name, owned by the library.
typedef const char* (*TVirtualFileSystemTypeFunc)();
}
