// Libraries loaded at the first call of one of their functions: the function is found and runs, the
// load goes through the host's loader (its floating-point set-up restored), and a missing library or
// function is refused with a text naming them, every time it is asked for.
#include <gtest/gtest.h>

#include <string>

#include "platform/FloatingPoint.h"
#include "platform/OnDemandLibrary.h"

namespace {

std::string OnDemandErrorOf(TOnDemandLibrary& library, const char* function) {
  try {
    library.Function(function);
  } catch (const EOnDemandLibraryError& error) {
    return error.Message();
  }
  return "no error";
}

TEST(OnDemandLibrary, TheFirstCallLoadsTheLibraryAndMissingPartsAreNamed) {
  ResetFloatingPointControl();
  TOnDemandLibrary library(ZEB_FPTRAP_LIBRARY);
  auto loaded = reinterpret_cast<int (*)()>(library.Function("FloatingPointTrapLibraryLoaded"));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded(), 1);
  EXPECT_EQ(EnabledFloatingPointTraps(), 0u);  // loaded through the host's loader
  EXPECT_EQ(OnDemandErrorOf(library, "NoSuchFunction"),
            std::string("The library ") + ZEB_FPTRAP_LIBRARY + " has no function NoSuchFunction");

  TOnDemandLibrary missing("libzeb_no_such_library.so.7");
  const std::string said = "The library libzeb_no_such_library.so.7 cannot be loaded (needed for zeb_open): ";
  for (int attempt = 0; attempt < 2; ++attempt) {
    const std::string error = OnDemandErrorOf(missing, "zeb_open");
    EXPECT_EQ(error.rfind(said, 0), 0u) << error;
    EXPECT_GT(error.size(), said.size()) << "the loader's reason follows";
  }
}

}  // namespace
