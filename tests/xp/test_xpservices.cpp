#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>

#include "platform/FloatingPoint.h"
#include "xp/XPServices.h"

namespace {

TEST(ControlLibrary, SixteenPixelImagesAndTheLayersSystemVersion) {
  EXPECT_EQ(GetImageScaleMode(), 0);
  EXPECT_TRUE(IsWindows7OrLater());  // the windowing layer's version is 10.0
}

}  // namespace

namespace {

// The floating-point set-up masks every trap, rounds to nearest and keeps extended precision,
// whatever state it finds.
TEST(FloatingPoint, ResetMasksExceptionsAndRoundsToNearest) {
  const int savedRounding = std::fegetround();
  std::fesetround(FE_UPWARD);
  EnableFloatingPointTraps(kFPTrapDivideByZero | kFPTrapInvalid);
  ASSERT_NE(EnabledFloatingPointTraps(), 0u);

  ResetFPUControl();
  EXPECT_EQ(EnabledFloatingPointTraps(), 0u);
  EXPECT_TRUE(RoundsToNearest());
  EXPECT_EQ(X87PrecisionControl(), 3);
  volatile double zero = 0.0;
  EXPECT_TRUE(std::isinf(1.0 / zero));  // a masked division by zero gives infinity, no signal
  volatile double third = 1.0 / 3.0;
  EXPECT_EQ(third, 0.33333333333333331);  // rounded to nearest, not up

  std::fesetround(savedRounding);
}

}  // namespace
