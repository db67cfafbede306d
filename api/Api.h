// The host's exported functions (the "ClientAPI_" family) that plug-in libraries and the shared
// runtime find by name in the running program. Only the options export exists so far.
#pragma once

#include "common/RT_ClientServerInterface.h"

extern "C" {
// Stores a new options manager into *manager; the caller's reference is its only one. Nothing is
// stored for a nil pointer.
void ClientAPI_GetOptionsManager(IOptionsManager** manager);
}
