#include <gtest/gtest.h>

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
