// The binding to the two late-binding libraries, ZebSDK and OrdanSDK. Each library is looked for in
// the program folder's "System" folder first and, when no file exists there, in the folder of the
// module holding this code; it is loaded on first need under one lock, a failed load is tried again
// at the next need, and nothing is unloaded. A library is available only when it loaded and both
// "InvokeDispatch" and "GetIDsOfNames" resolved; an operation whose entry is missing behaves as when
// its library is unavailable. Calls into the libraries are not locked.
//
// The process is served by one instance (GetSDKLibraries, behind the SDK… functions of
// RT_AbstractObject.h); tests build their own over chosen folders.
#pragma once

#include <memory>
#include <string>

#include "platform/sdk/SdkEntryPoints.h"

class TSDKLibraries {
 public:
  // Folders end in "/" or are empty; an empty folder is not searched (a library is never taken
  // from the current directory).
  TSDKLibraries(std::string programFolder, std::string moduleFolder);
  ~TSDKLibraries();
  TSDKLibraries(const TSDKLibraries&) = delete;
  TSDKLibraries& operator=(const TSDKLibraries&) = delete;

  bool ZebAvailable();
  bool OrdanAvailable();

  // See the SDK… functions of RT_AbstractObject.h.
  HRESULT GetIDsOfNames(const TClassDescriptor& objectClass, const char* const* names, uint32_t nameCount,
                        DISPID* dispIds);
  HRESULT GetIDsOfNamesForInterface(const GUID& iid, const char* const* names, uint32_t nameCount,
                                    DISPID* dispIds);
  HRESULT Invoke(IInterface* object, const TClassDescriptor* objectClass, DISPID dispId, uint16_t flags,
                 DISPPARAMS* params, Variant* result, EXCEPINFO* excepInfo, uint32_t* argErr);
  HRESULT GetHardInterfaceByDispatch(const GUID& iid, IDispatch* dispatch, IInterface** out);
  bool ResolveServiceName(const GUID& iid, std::string& name);
  void RegisterHardInterfaceAdaptersFactory(TSdkGetAdapterCallback getAdapter,
                                            TSdkRemoveAdapterCallback removeAdapter,
                                            TSdkResolveServiceNameCallback resolveServiceName);
  // ZebSDK's registration entries, which tell it what the host's own late-bound members are: the
  // name table of one interface and what a DispID runs. False when ZebSDK is unavailable or lacks
  // the entry (nothing is registered); a failing status raises Exception.
  bool RegisterNameTable(const GUID& iid, const char* const* names, const DISPID* dispIds, uint32_t count);
  bool RegisterInvokeHandler(DISPID dispId, TSdkInvokeHandler handler, void* context);

 private:
  struct TState;
  std::unique_ptr<TState> F;
};

// The process-wide instance: the running program's folder and the folder of the module (program or
// plug-in library) this code is linked into. Created on first use, never destroyed.
TSDKLibraries& GetSDKLibraries();
