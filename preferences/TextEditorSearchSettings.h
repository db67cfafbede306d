// The text editor's search settings, which the end of the process frees. This build keeps none
// (no text editor searches yet), so freeing them has nothing to release.
#pragma once

// Frees the search settings when they exist; safe to call more than once.
void FreeTextEditorSearchSettings();
