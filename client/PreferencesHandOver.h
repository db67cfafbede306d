// The preference code's hand-over to the main thread (the cloud download's status texts, error box
// and import), over the main-thread call queue. After the message loop has ended, waiting calls are
// withdrawn and new ones are not queued, so a download thread never waits for a loop that is gone.
#pragma once

void InstallPreferencesMainThreadHandOver();
// Withdraws the waiting calls and refuses new ones. Called once the message loop has ended.
void EndPreferencesMainThreadHandOvers();
