// The first run of this installation for the user and the migration of an earlier installation's
// settings. The migration itself is not built yet: IsFirstRun answers false, so it never runs, and
// the start-up's offer to import the earlier preferences does nothing.
#pragma once

// Whether this is the user's first run of this installation. Answers false for now.
bool IsFirstRun();
// Copies the most recent earlier installation's settings into this installation's locations.
// Not available yet: raises Exception saying so.
void MigratePreviousVersionSettings();
// The start-up's offer to import the previous installation's preferences (when the product asks
// for it on the user's first run). Nothing to offer in this build: it does nothing.
void ImportPreviousVersionPreferencesAtStartup();
