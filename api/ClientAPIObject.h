// The client API as one interface object (IClientAPI_Interface) for plug-ins that work through
// interfaces, including script and .NET plug-ins that call it late-bound by name: the operations of
// the exports with status results, and some of its own (common/RT_ClientAPITable.h lists them).
// The object holds no state: every object acts on the process-wide state of the exports. Its
// late-bound names are the operations' names, with the DispIDs kClientAPIFirstDispId + slot; the
// first object registers them with the late-binding library.
//
// Every operation empties its out-texts and out-interfaces, does the work, and answers 0 or the
// failure status of the error raised inside (the error's text becomes the thread's error text).
// Where they differ from their exports: GetUseExternalWebBrowser answers the stored preference; the
// three setters of the document windows' look only store; GetPrefNoRestoreKind empties its text and
// fills it for an index below the count; CheckSynchronize answers no Boolean and fails off the main
// thread; GetStringFromFile, SetFileFromString, the output generator, the translation manager and
// the font replacement go through the runtime's export bindings.
#pragma once

#include "common/RT_ClientServerInterface.h"

class TClientAPI : public TDispatchObject, public IClientAPI_Interface {
  ZEB_CLASS(TClientAPI, TDispatchObject, IClientAPI_Interface)

 public:
  TClientAPI();

#define ZEB_CAPI_OVERRIDE(Name, Slot, Flat, Shape, Params) HRESULT Name Params override;
  ZEB_CLIENT_API_TABLE(ZEB_CAPI_OVERRIDE)
#undef ZEB_CAPI_OVERRIDE
};

// Registers the object's late-bound names and invoke handlers with the late-binding library (once;
// later calls do nothing). False when the library is not available.
bool RegisterClientAPIDispatch();
// Makes the application object hand out a new TClientAPI for every CreateClientAPI.
void InstallClientAPIFactory();
