#include "preferences/PreferenceMigration.h"

#include "base/RT_Exceptions.h"

bool IsFirstRun() { return false; }

void MigratePreviousVersionSettings() {
  throw Exception("Importing the settings of an earlier installation is not available in this build");
}

void ImportPreviousVersionPreferencesAtStartup() {}
