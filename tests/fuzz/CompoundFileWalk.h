// What the fuzz target and the corpus test do with one input: open it as a compound file (read
// only), walk every storage and read every stream, bounded in sizes and counts. Stands on the
// engine alone.
#pragma once

#include <string>
#include <vector>

#include "platform/CompoundFile.h"

namespace cfb_walk {

inline void WalkStorage(TCompoundStorage& storage, int depth, size_t& budget) {
  if (depth > 64) return;
  for (const TCompoundStat& stat : storage.Enumerate()) {
    if (budget == 0) return;
    --budget;
    if (stat.Type == STGTY_STORAGE) {
      auto child = storage.OpenStorage(stat.Name, STGM_SHARE_EXCLUSIVE | STGM_READ);
      WalkStorage(*child, depth + 1, budget);
    } else {
      auto stream = storage.OpenStream(stat.Name, STGM_SHARE_EXCLUSIVE | STGM_READ);
      std::vector<char> buffer(65536);
      uint64_t read = 0;
      while (read < (64u << 20)) {
        const uint64_t n = stream->Read(buffer.data(), buffer.size());
        if (n == 0) break;
        read += n;
      }
      stream->Seek(0, STREAM_SEEK_SET);
      stream->Stat(true);
    }
  }
}

}  // namespace cfb_walk

// True when the file opened and was walked; false when the engine refused it with its error. Any
// other outcome (a crash, another exception) is a finding.
inline bool WalkCompoundFile(const std::string& path) {
  try {
    auto root = TCompoundStorage::OpenFile(path, STGM_SHARE_DENY_WRITE | STGM_READ);
    size_t budget = 100000;
    cfb_walk::WalkStorage(*root, 0, budget);
    root->Stat(true);
    return true;
  } catch (const ECompoundFileError&) {
    return false;
  }
}
