// The operating system's files and folders as the virtual file system and the file helpers need
// them: item information (through statx, with the birth time where the file system keeps one),
// folder listings, creating, removing and moving items, and moving a finished temporary file over
// its target. Paths are native ("/" separated, UTF-8). Nothing here raises.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform_files {

// A point in time as seconds and nanoseconds since 1970-01-01 UTC.
struct TFileTime {
  int64_t Seconds = 0;
  int32_t Nanoseconds = 0;
};

struct TFileInfo {
  bool IsFolder = false;
  bool IsLink = false;         // the path itself is a symbolic link (only with followLinks false)
  bool OwnerWritable = false;  // the owner's write permission bit
  uint32_t Permissions = 0;    // the permission bits (mode & 07777)
  int64_t Size = 0;
  TFileTime Modified;
  TFileTime Accessed;
  TFileTime Created;  // the birth time; the modification time where the file system keeps none
};

// False when nothing exists at the path. With followLinks a link reports its target (a dangling
// link does not exist).
bool GetFileInfo(const std::string& path, TFileInfo& info, bool followLinks = true);
bool Exists(const std::string& path);
bool FileExists(const std::string& path);    // exists and is no folder
bool FolderExists(const std::string& path);

// Every entry of a folder as the system lists it, "." and ".." included, in no particular order.
// False when the folder cannot be listed.
bool ListFolder(const std::string& folder, std::vector<std::string>& names);

bool CreateFolder(const std::string& path);  // the parent must exist
bool RemoveFolder(const std::string& path);  // only an empty folder
bool DeleteFile(const std::string& path);    // a link is removed, never its target
// Moves an item; refuses when something already exists at the target (nothing is overwritten).
bool MoveItem(const std::string& source, const std::string& target);
// Moves an item, replacing a file at the target.
bool RenameReplacing(const std::string& source, const std::string& target);
// Creates the file or empties an existing one.
bool CreateOrTruncateFile(const std::string& path);
// Opens the file for writing (creating it when asked) and closes it again; answers whether that worked.
bool CanOpenForWriting(const std::string& path, bool createWhenMissing);
// Sets the modification time, leaving the access time.
bool SetModifiedTime(const std::string& path, const TFileTime& time);

// The path with symbolic links resolved when it names an existing item; otherwise unchanged.
std::string ResolveLinks(const std::string& path);

// A new, empty, uniquely named file in the folder ("prefix" + random hex + extension), created
// exclusively with the given permission bits (less the process's mask). Empty on failure.
std::string CreateUniqueFile(const std::string& folder, const std::string& prefix, const std::string& extension,
                             uint32_t permissions);

// The mode a file gets that is written anew through a temporary file (an existing file keeps its own).
inline constexpr unsigned kNewFileMode = 0644;

// Moves a finished temporary file over a target: an atomic rename in place; a temporary file on
// another file system is first copied beside the target. On failure the target keeps its content,
// the temporary file stays, and `error` names both.
bool ReplaceFileWith(const std::string& temporaryFile, const std::string& target, std::string& error);

// Whether two paths name the same existing file (same device and inode).
bool IsSameFile(const std::string& a, const std::string& b);

}  // namespace platform_files
