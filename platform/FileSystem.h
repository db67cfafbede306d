// The file-system calls the runtime's file utilities are built on: entry facts without following
// links, private folders, exclusive creation, listing, guarded tree removal, durable renames.
//
// Paths are native ("/"-separated, UTF-8). Every operation that can fail answers false (or a
// failure value) and, where it takes one, fills `error` with a text naming the path and the reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform_fs {

enum class TEntryKind { Missing, File, Folder, Link, Other };

struct TEntryInfo {
  TEntryKind Kind = TEntryKind::Missing;
  uint64_t Device = 0;
  uint64_t Inode = 0;
  uint32_t Permissions = 0;  // the twelve mode bits (rwx for owner, group, others; set-id, sticky)
  uint32_t Owner = 0;        // user id
  uint64_t Size = 0;
};

// Facts about the entry at the path. With followLinks false a link is reported as a link. False
// (and Kind Missing) when nothing is there or it cannot be examined.
bool GetEntryInfo(const std::string& path, TEntryInfo& info, bool followLinks);

// The variable's value; empty when it is not set.
std::string GetEnvironmentValue(const char* name);
// The user id that owns what the process creates.
uint32_t GetEffectiveUserId();
int GetCurrentProcessId();
// The working folder without a trailing "/"; empty when it cannot be read.
std::string GetCurrentFolder();
// The path with every link and "." / ".." resolved; empty when it does not resolve.
std::string ResolvePath(const std::string& path);

// What a folder of the user's own must be besides a folder owned by the process's user.
struct TOwnFolderRule {
  bool FollowLinks = false;     // a link there is followed and its folder checked; else it is no folder
  unsigned ForbiddenBits = 077;  // mode bits that refuse it
  const char* ForbiddenReason = "other users may open it";  // what they mean, for the message
};
// Makes the folder (its parent must exist) with mode 0700, or accepts the one that is there when
// it keeps the rule; false with a message naming the folder and what is wrong.
bool EnsureOwnFolder(const std::string& folder, const TOwnFolderRule& rule, std::string& error);
// Makes the folder (its parent must exist) with mode 0700, or accepts the one that is there when
// it is a real folder (not a link) owned by the process's user that no other user may open.
bool EnsurePrivateFolder(const std::string& folder, std::string& error);

// Creates a new empty file; fails when anything already exists under that name (links included).
bool CreateNewFile(const std::string& path, unsigned mode, std::string& error);

// The names in the folder, "." and ".." left out.
bool ListFolder(const std::string& folder, std::vector<std::string>& names, std::string& error);

// Removes a file or a link (never what a link points to, never a folder).
bool RemoveFile(const std::string& path, std::string& error);

// Removes the folder with everything in it. Links are removed, never followed; a folder on another
// file system than its parent is not entered (and counts as a failure); a folder without the
// owner's write bit gets it so that its entries can go. The result is true only when every entry
// and the folder itself went. continueOnError false stops at the first failure. A path naming a
// link removes the link only.
bool RemoveFolderTree(const std::string& folder, bool continueOnError);

// Adds the owner's write bit to a file or folder that lacks it; a link is left alone.
bool AddOwnerWritePermission(const std::string& path, std::string& error);
bool SetPermissions(const std::string& path, uint32_t permissions, std::string& error);

// Up to maxBytes from the start of the file.
bool ReadFileHead(const std::string& path, std::size_t maxBytes, std::string& bytes, std::string& error);

// Every byte the file gives from its start to its end, whatever kind of file it is (as a stream
// reading it would), sized from the file's length when it has one. On failure answers false with
// the system's error number; `openFailed` tells a file that could not be opened from one that
// could not be read.
bool ReadAllFileBytes(const std::string& path, std::string& bytes, int& errorNumber, bool& openFailed);

// Flushes a file's (a folder's) content and facts to the disk.
bool SyncFile(const std::string& path, std::string& error);
bool SyncFolder(const std::string& folder, std::string& error);

enum class TRenameResult { Done, CrossDevice, Failed };
// Atomically gives `from` the name `to`, replacing a file (or link) of that name.
TRenameResult RenameEntry(const std::string& from, const std::string& to, std::string& error);

// Copies the file's content into a new file `to` (created exclusively with the given mode) and
// flushes it; on failure nothing is left under `to`.
bool CopyFileToNew(const std::string& from, const std::string& to, uint32_t permissions, std::string& error);

}  // namespace platform_fs
