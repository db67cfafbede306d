// libFuzzer target: each input is opened as a compound file (read only), every storage is walked
// and every stream read. The engine may refuse an input with its own error; anything else (a crash,
// a sanitizer report, another exception, a hang) is a finding.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/fuzz/CompoundFileWalk.h"

namespace {

// One file in memory, rewritten for every input and opened by its path.
struct TInputFile {
  TInputFile() {
    Fd = ::memfd_create("compound-file-input", 0);
    if (Fd < 0) {
      std::perror("memfd_create");
      std::abort();
    }
    Path = "/proc/self/fd/" + std::to_string(Fd);
  }
  void Set(const uint8_t* data, size_t size) {
    if (::ftruncate(Fd, 0) != 0 || (size > 0 && ::pwrite(Fd, data, size, 0) != static_cast<ssize_t>(size))) {
      std::perror("writing the input");
      std::abort();
    }
  }
  int Fd;
  std::string Path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TInputFile input;
  input.Set(data, size);
  WalkCompoundFile(input.Path);
  return 0;
}
