// The client API's two localisation exports: the process's translation manager and the font
// replacement of a logical-font record. Plug-ins and the shared runtime find them by name
// (common/RT_ApiImports.h, whose export signatures these are). Main thread.
#pragma once

#include <cstdint>

#include "common/RT_ClientServerInterface.h"

extern "C" {
// Stores the process's one translation manager into *manager (a counted reference), making it on
// the first call over "Forms.fdb" of the localised-resources folder. Nothing for a nil pointer.
ZEB_EXPORT void ClientAPI_GetTranslationManager(ITranslationManager** manager);
// Applies the font replacement to the logical-font record (a gui::TLogFont) in place: -1 when the
// record changed, else 0 (also for a nil record).
ZEB_EXPORT int32_t ClientAPI_UpdateFont(void* logFont);
}
