// A library for the loader's tests whose initialiser enables a floating-point trap, as some
// plug-in libraries do.
#include "platform/FloatingPoint.h"

namespace {
const bool gTrapEnabled = [] {
  EnableFloatingPointTraps(kFPTrapDivideByZero);
  return true;
}();
}  // namespace

extern "C" int FloatingPointTrapLibraryLoaded() { return gTrapEnabled ? 1 : 0; }
