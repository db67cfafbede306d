#include "platform/UnchangedSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace {

// The innermost stage of this thread.
thread_local TStagedSave* tInnermostStage = nullptr;

}  // namespace

bool FileHoldsBytes(const std::string& path, std::string_view bytes, unsigned newFileMode) {
  // Without following a link and without waiting (a pipe in its place opens at once and is refused).
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat st;
  bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
              static_cast<uint64_t>(st.st_size) == bytes.size();
  // Private data that others could read is written anew: the replacement gives it its owner's
  // permissions only.
  const bool privateData = (newFileMode & 077) == 0;
  if (same && privateData && (st.st_mode & 077) != 0) same = false;
  if (same) {
    std::string held, error;
    // A file grown since the size was seen is more than `bytes` and fails the read.
    same = ReadWholeFd(fd, path, held, error, bytes.size()) && held == bytes;
  }
  ::close(fd);
  return same;
}

TStagedSave::TStagedSave(std::string temporaryPath, std::string finalPath, unsigned newFileMode)
    : FTemporaryPath(std::move(temporaryPath)), FFinalPath(std::move(finalPath)), FNewFileMode(newFileMode),
      FOuter(tInnermostStage) {
  tInnermostStage = this;
}

TStagedSave::~TStagedSave() {
  // Stages end in the reverse order of their start (they live on the stack of one thread).
  tInnermostStage = FOuter;
}

bool SkipUnchangedStagedSave(const std::string& path, std::string_view bytes) {
  for (TStagedSave* stage = tInnermostStage; stage; stage = stage->FOuter) {
    if (stage->FTemporaryPath != path) continue;
    stage->FUnchanged = FileHoldsBytes(stage->FFinalPath, bytes, stage->FNewFileMode);
    return stage->FUnchanged;
  }
  return false;
}
