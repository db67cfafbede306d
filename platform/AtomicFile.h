// Whole-file reads and crash-safe whole-file writes, shared by the stores that keep their data in
// one file (registry hives, INI files, exports, resource files, logs).
//
// Files are never written through a symbolic link: a link at a target's name is replaced by the
// new file (the link's own target stays untouched), and temporary files are created exclusively,
// without following links, so that a link planted at their name cannot redirect the write.
// Private data (the registry hive, keys, caches) is created with mode 0600, other files with 0644.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

// The modes of files written anew: private data readable by its user only, and the rest.
inline constexpr unsigned kPrivateFileMode = 0600;
inline constexpr unsigned kSharedFileMode = 0644;

inline constexpr uint64_t kNoReadLimit = std::numeric_limits<uint64_t>::max();

// Reads the whole file. Only a regular file is read (told by the opened descriptor, which is opened
// without waiting, so a pipe or a device never blocks nor feeds bytes without end), and only when it
// holds at most `maxBytes`. Answers false with a text naming the file and the reason when it cannot;
// `missing` tells a file that does not exist apart from one that cannot be read. With `noFollow` a
// symbolic link at the path is not followed (private data): the read fails, naming the link.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error, bool* missing = nullptr,
                   uint64_t maxBytes = kNoReadLimit, bool noFollow = false);
// The same for an open descriptor, read from its current position; `path` names it in the error.
bool ReadWholeFd(int fd, const std::string& path, std::string& bytes, std::string& error,
                 uint64_t maxBytes = kNoReadLimit);

// Replaces the file at `path` with `bytes`: writes a new temporary file "<name>.tmp.XXXXXX" in the
// same folder (created with O_EXCL and O_NOFOLLOW under a fresh name), flushes it to disk, renames
// it over the old file and flushes the folder, so that a reader sees either the old or the new
// content and a crash loses neither. A symbolic link at `path` is replaced itself, never followed.
// An existing regular file keeps its permissions, except that private data (a `newFileMode` without
// group or other bits) keeps only its owner's; a new file, or one that replaces a link, gets
// `newFileMode`. On failure the old file is untouched, the temporary file is gone and the answer is
// false with a text naming the file and the reason. When `keptFd` is given, it receives an open
// descriptor of the new file (the caller closes it).
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, unsigned newFileMode,
                           std::string& error, int* keptFd = nullptr);

// The same without the flushes to disk (neither the file nor its folder): readers still see either
// the old or the whole new content, but a system crash soon after may leave the old file, or the
// new one shorter. For a file that is appended to with unflushed writes right after (a log), where
// flushing its first lines would buy nothing its later lines have.
bool ReplaceFileAtomicallyUnflushed(const std::string& path, std::string_view bytes, unsigned newFileMode,
                                    std::string& error);

// The same as ReplaceFileAtomically, with a step between writing and replacing: `prepare` is given the temporary file's path
// (closed to others, still private) and may change the file through its own means, such as a
// database connection; a false answer (with its text in `error`) ends the replacement, leaving the
// old file untouched.
using TReplacementPreparer = std::function<bool(const std::string& temporaryPath, std::string& error)>;
bool ReplaceFileAtomicallyPrepared(const std::string& path, std::string_view bytes, unsigned newFileMode,
                                   const TReplacementPreparer& prepare, std::string& error);

// Test seam: failing replacements. The hook answers an errno value to make the replacement of that
// path fail at its rename, as if the system had answered it, or 0. Installed for the whole process;
// an empty hook removes it.
using TAtomicReplaceFaultHook = std::function<int(const std::string& path)>;
void SetAtomicReplaceFaultHook(TAtomicReplaceFaultHook hook);

// Writes a new file under a fixed name that a format or another program expects (a temporary such
// as "ZEB._RCS" that is renamed later): a regular file of the process's user left at that name is
// removed first; anything else there (a link, a folder, another user's file) is refused. The file is
// created with O_EXCL and O_NOFOLLOW and the given mode, written and flushed to disk. On failure
// nothing new is left under the name and the answer is false with a text naming the file.
bool WriteFixedNameFile(const std::string& path, std::string_view bytes, unsigned mode, std::string& error);

// Whether the name is one that ReplaceFileAtomically gives its temporary files ("<name>.tmp.XXXXXX").
bool IsReplacementTemporaryName(std::string_view fileName);
// Removes the temporary files that ReplaceFileAtomically left in the folder when a process ended in
// the middle of a write: regular files of this user named "<base>.tmp.XXXXXX" (any base when
// `baseName` is empty); nothing else is touched. Answers how many went. Call it only where no other
// process may be writing at the same time.
int RemoveStaleReplacementTemporaries(const std::string& folder, std::string_view baseName = {});

// Creates the folder and its missing parents with the given mode. Answers false with a text when
// that fails or a part of the path is not a folder.
bool ForceFolders(const std::string& folder, unsigned mode, std::string& error);
// The same for a folder of private data: missing folders are made with mode 0700, and the folder is
// refused when it (or the folder a link there leads to) belongs to another user.
bool ForcePrivateFolders(const std::string& folder, std::string& error);

// How many durable steps this process has taken through the platform's file writers: flushes to
// disk (fsync of a file or a folder) and renames (a file taking another name or its target's
// place). For measurements; counted from the process start, never reset.
struct TDurableStepCounts {
  uint64_t Syncs = 0;
  uint64_t Renames = 0;
};
TDurableStepCounts DurableStepCounts();
// Counts a flush or a rename that a writer above the platform layer makes itself.
void CountDurableSync();
void CountDurableRename();
