// libFuzzer target: each input is read as a constants file.
#include "tests/fuzz/LocalisationFilesWalk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WalkLocalisationConstants(data, size);
  return 0;
}
