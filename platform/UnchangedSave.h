// Whole-file saves that find nothing to change. A store that writes its whole file through the
// atomic replace (platform/AtomicFile.h) asks first whether the file already holds exactly the bytes
// it would write; when it does, the file is left as it is: no temporary file, no flush, no rename,
// so its inode, its date and the folder stay untouched, and a reader or a watcher sees no change
// because there is none. When the bytes differ, or the file cannot be read, the save runs in full.
//
// Savers that write under a temporary name which their caller renames to the final name afterwards
// (the tools layout's "UserTools._TLT", the resource files' "ZEB._RCS" and "ZEB._RAF") compare with
// the final file: the caller names the pair with a TStagedSave for the length of the save, the saver
// asks SkipUnchangedStagedSave before it writes, and the caller skips its rename when the stage
// stayed unchanged.
#pragma once

#include <string>
#include <string_view>

#include "platform/AtomicFile.h"

// Whether the file at `path` already is what ReplaceFileAtomically(path, bytes, newFileMode) would
// leave: a regular file (a symbolic link there is never followed: the replacement would put a file
// in its place) of this process's user, holding exactly `bytes`, and, for private data (a
// `newFileMode` without group or other bits), readable by its owner only. Reads the file once, and
// only when its size matches; any failure to read answers false, so the caller writes.
bool FileHoldsBytes(const std::string& path, std::string_view bytes, unsigned newFileMode = kSharedFileMode);

// Names, for the saves on this thread while it lives, the final file that a temporary name becomes.
// Stages nest; the innermost naming a temporary counts.
class TStagedSave {
 public:
  TStagedSave(std::string temporaryPath, std::string finalPath, unsigned newFileMode = kSharedFileMode);
  ~TStagedSave();
  TStagedSave(const TStagedSave&) = delete;
  TStagedSave& operator=(const TStagedSave&) = delete;

  // Whether a saver found the final file holding its bytes and wrote nothing under the temporary
  // name; the caller then leaves the final file alone.
  bool Unchanged() const { return FUnchanged; }

  const std::string& TemporaryPath() const { return FTemporaryPath; }
  const std::string& FinalPath() const { return FFinalPath; }

 private:
  friend bool SkipUnchangedStagedSave(const std::string& path, std::string_view bytes);

  std::string FTemporaryPath;
  std::string FFinalPath;
  unsigned FNewFileMode;
  bool FUnchanged = false;
  TStagedSave* FOuter = nullptr;
};

// Asked by a saver about to write `bytes` under `path`: true when a TStagedSave of this thread
// names `path` as its temporary and the final file holds exactly those bytes (FileHoldsBytes). The
// stage is then marked unchanged and the saver writes nothing and reports success. False otherwise:
// the saver writes as it always does (and a stage marked before is cleared, as its temporary now
// holds new bytes).
bool SkipUnchangedStagedSave(const std::string& path, std::string_view bytes);
