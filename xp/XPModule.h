// The control library's start and end, in one order: the program's start-up calls
// StartControlLibrary once the application object is initialised, and its shut-down calls
// EndControlLibrary after the last window is gone. The test environment calls the start too.
#pragma once

// The colour scheme and the control metrics (InitControlMetrics), then the control manager's
// substitute colours, then the form bases' hooks (InstallBaseFormHooks).
void StartControlLibrary();

// Stops the fade timer, frees the control manager's list and hidden window, then the glyph caches'
// images.
void EndControlLibrary();
