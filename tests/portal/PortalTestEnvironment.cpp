// Every portal test runs after the portal client's early-start step, with the user locale pinned.
#include <gtest/gtest.h>

#include "platform/UserLocale.h"
#include "portal/PortalStartup.h"

namespace {

class PortalEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    SetUserLocaleSettings(TUserLocaleSettings{});
    portal::PortalEarlyStart();
  }
};

[[maybe_unused]] ::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new PortalEnvironment);

}  // namespace
