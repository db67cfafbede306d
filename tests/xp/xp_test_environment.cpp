// The control library's start-up for its tests: once the windowing layer's environment has started
// the application, the controls' colour scheme and metrics are set up as the program's start-up
// does.
#include <gtest/gtest.h>

#include "xp/XPModule.h"

namespace {

class TControlMetricsStart : public ::testing::EmptyTestEventListener {
  void OnEnvironmentsSetUpEnd(const ::testing::UnitTest&) override { StartControlLibrary(); }
};

const bool gRegistered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new TControlMetricsStart);
  return true;
}();

}  // namespace
