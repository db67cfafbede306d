// The demonstration installation as the build lays it out, copied into a test installation: every
// file of its System folder goes into the test's System folder, and the servers are installed
// through the installation-file reader.
#pragma once

#include <filesystem>
#include <string>

#include "tests/client/RegistryTestSupport.h"

#ifndef ZEB_INSTALLATION_SYSTEM_DIR
#error "ZEB_INSTALLATION_SYSTEM_DIR names the System folder of the laid-out installation"
#endif

class TInstallationTest : public TRegistryTest {
 protected:
  TInstallationTest() {
    for (const auto& entry : std::filesystem::directory_iterator(ZEB_INSTALLATION_SYSTEM_DIR))
      if (entry.is_regular_file())
        std::filesystem::copy_file(entry.path(), SystemFolder() + entry.path().filename().string(),
                                   std::filesystem::copy_options::overwrite_existing);
  }
};
