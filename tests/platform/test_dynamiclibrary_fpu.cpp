// The host's loader puts the floating-point set-up back after a library's initialisers changed it.
#include <gtest/gtest.h>

#include "platform/DynamicLibrary.h"
#include "platform/FloatingPoint.h"

TEST(DynamicLibraryFloatingPoint, LoadingALibraryThatEnablesATrapLeavesNoTrapEnabled) {
  ResetFloatingPointControl();
  TDynamicLibrary library;
  ASSERT_TRUE(library.Load(ZEB_FPTRAP_LIBRARY)) << library.LastError();
  auto loaded = library.Entry<int (*)()>("FloatingPointTrapLibraryLoaded");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded(), 1);  // the initialiser ran and enabled its trap
  EXPECT_EQ(EnabledFloatingPointTraps(), 0u);
  EXPECT_TRUE(RoundsToNearest());
  EXPECT_EQ(X87PrecisionControl(), 3);
}
