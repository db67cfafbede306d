#include "preferences/TextEditorSearchSettings.h"

// No search settings are kept in this build.
void FreeTextEditorSearchSettings() {}
