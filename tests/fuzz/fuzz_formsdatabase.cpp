// libFuzzer target: each input is read as a translated-forms file.
#include "tests/fuzz/LocalisationFilesWalk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WalkFormsDatabase(data, size);
  return 0;
}
