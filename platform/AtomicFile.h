// Whole-file reads and crash-safe whole-file replacement, shared by the stores that keep their data
// in one file (registry hives, INI files, exports).
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

inline constexpr uint64_t kNoReadLimit = std::numeric_limits<uint64_t>::max();

// Reads the whole file. Only a regular file is read (told by the opened descriptor, which is opened
// without waiting, so a pipe or a device never blocks nor feeds bytes without end), and only when it
// holds at most `maxBytes`. Answers false with a text naming the file and the reason when it cannot;
// `missing` tells a file that does not exist apart from one that cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error, bool* missing = nullptr,
                   uint64_t maxBytes = kNoReadLimit);
// The same for an open descriptor, read from its current position; `path` names it in the error.
bool ReadWholeFd(int fd, const std::string& path, std::string& bytes, std::string& error,
                 uint64_t maxBytes = kNoReadLimit);

// Replaces the file at `path` (a link is followed to its target) with `bytes`: writes a new
// temporary file in the same folder, flushes it to disk, renames it over the old file and flushes
// the folder, so that a reader sees either the old or the new content and a crash loses neither.
// The new file keeps the old file's permissions; a new file gets `newFileMode`. On failure the old
// file is untouched, the temporary file is gone and the answer is false with a text naming the file
// and the reason. When `keptFd` is given, it receives an open descriptor of the new file (the caller closes it).
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, unsigned newFileMode,
                           std::string& error, int* keptFd = nullptr);

// Creates the folder and its missing parents with the given mode. Answers false with a text when
// that fails or a part of the path is not a folder.
bool ForceFolders(const std::string& folder, unsigned mode, std::string& error);
