// The host's exported functions as the shared runtime reaches them: looked up by name in the running
// program, so that the same runtime works inside the host, inside a server library and in a program
// without the exports. Every wrapper answers its default while its export is not bound.
//
// Only the entries the preferences need are bound so far: "ClientAPI_GetOptionsManager".
#pragma once

#include <string>

#include "common/RT_ClientServerInterface.h"

// The export's signature: stores a new options manager (one counted reference) into *manager.
using TClientAPI_GetOptionsManager = void (*)(IOptionsManager** manager);

// Looks the exports up in the running program once; later calls return at once.
void BindClientAPI();
// Forgets the binding (for tests): the wrappers answer their defaults until BindClientAPI runs again.
void UnbindClientAPI();
bool IsClientAPIBound();
// Binds "ClientAPI_GetOptionsManager" to the given function instead of the program's export (for
// tests that need a storage of their own); nil unbinds it.
void BindClientAPI_GetOptionsManager(TClientAPI_GetOptionsManager entry);

// A new options manager from the host's export; nil while the export is not bound.
ComPtr<IOptionsManager> CallClientAPI_GetOptionsManager();

// Whether the product descriptor's "UI" section switches the feature on, asked through the client's
// product information; the default without a client or product information. A failing status of
// the client or the product information raises EOleError.
bool ClientProductSupportsUIFeature(const std::string& feature, bool defaultValue);
