// The operating system's files and folders as the virtual file system and the file helpers need
// them: item information (through statx, with the birth time where the file system keeps one),
// creating and removing folders, creating files, moving items without overwriting, and file times.
// Listing, removing files and replacing renames are in platform/FileSystem.h. Paths are native ("/"
// separated, UTF-8). Nothing here raises.
#pragma once

#include <cstdint>
#include <string>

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
// A file or a folder exists at the path (links followed).
bool Exists(const std::string& path);

bool CreateFolder(const std::string& path);  // the parent must exist
bool RemoveFolder(const std::string& path);  // only an empty folder
// Moves an item; refuses when something already exists at the target (nothing is overwritten).
bool MoveItem(const std::string& source, const std::string& target);
// Creates the file or empties an existing one.
bool CreateOrTruncateFile(const std::string& path);
// Opens the file for writing (creating it when asked) and closes it again; answers whether that worked.
bool CanOpenForWriting(const std::string& path, bool createWhenMissing);
// Sets the modification time, leaving the access time.
bool SetModifiedTime(const std::string& path, const TFileTime& time);

// The mode a file gets that is written anew through a temporary file (an existing file keeps its own).
inline constexpr unsigned kNewFileMode = 0644;

}  // namespace platform_files
