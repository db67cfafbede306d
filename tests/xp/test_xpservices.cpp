#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>

#include "platform/FloatingPoint.h"
#include "xp/XPServices.h"

namespace {

TEST(StatusBar, PanesKeepTheirTextsAndTheKeptSetComesBack) {
  SetStatusBarText(-1, "");
  SetStatusBarText(1, "Starting Echo ...");
  SetStatusBarText(4, "Place Part");
  EXPECT_EQ(GetStatusBarText(1), "Starting Echo ...");
  EXPECT_EQ(GetStatusBarText(2), "");

  SetStatusBarText(-3, "");  // keep them aside
  SetStatusBarText(1, "other");
  SetStatusBarText(-2, "ignored");
  EXPECT_EQ(GetStatusBarText(1), "other");
  SetStatusBarText(-4, "");  // and back
  EXPECT_EQ(GetStatusBarText(1), "Starting Echo ...");
  EXPECT_EQ(GetStatusBarText(4), "Place Part");

  // Keeping nests: the inner -4 gives the inner set back, the outer one the outer set.
  SetStatusBarText(-3, "");
  SetStatusBarText(1, "Starting Outer ...");
  SetStatusBarText(-3, "");
  SetStatusBarText(1, "Starting Inner ...");
  SetStatusBarText(-4, "");
  EXPECT_EQ(GetStatusBarText(1), "Starting Outer ...");
  SetStatusBarText(-4, "");
  EXPECT_EQ(GetStatusBarText(1), "Starting Echo ...");
  SetStatusBarText(-4, "");  // nothing kept: nothing changes
  EXPECT_EQ(GetStatusBarText(1), "Starting Echo ...");

  SetStatusBarText(-1, "");
  EXPECT_EQ(GetStatusBarText(1), "");
  EXPECT_EQ(GetStatusBarText(4), "");
}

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
