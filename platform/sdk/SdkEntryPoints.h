// The entry points of the two late-binding libraries, ZebSDK and OrdanSDK, that resolve and carry out
// late-bound calls of script and .NET objects. The host binds them by name at run time; the stand-in
// libraries of this folder export them. Everything here crosses a shared-object boundary: plain
// pointers, our own interface, variant and dispatch types, the 32-bit status as the answer.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ComBase.h"

struct IDispatch;
class Variant;
struct DISPPARAMS;
struct EXCEPINFO;
struct TClassDescriptor;  // the calling object's class, opaque to the libraries
using DISPID = int32_t;

// The DispIDs from here on belong to OrdanSDK; the ones below to ZebSDK.
constexpr DISPID SDK_ORDAN_FIRST_DISPID = 500000;

namespace SdkEntryName {
// Both libraries.
constexpr char InvokeDispatch[] = "InvokeDispatch";
constexpr char GetIDsOfNames[] = "GetIDsOfNames";
// ZebSDK only.
constexpr char GetHardInterfaceByDispatch[] = "GetHardInterfaceByDispatch";
constexpr char RegisterHardInterfaceAdaptersFactory[] = "RegisterHardInterfaceAdaptersFactory";
constexpr char RemoveHardInterfaceAdapter[] = "RemoveHardInterfaceAdapter";
constexpr char ResolveServiceName[] = "ResolveServiceName";
// The stand-in libraries' registration entries (name tables and invoke handlers).
constexpr char RegisterNameTable[] = "RegisterNameTable";
constexpr char RegisterInvokeHandler[] = "RegisterInvokeHandler";
}  // namespace SdkEntryName

extern "C" {

// Carries out a late-bound call on a host object: the object's IInterface, its class, then the
// arguments of IDispatch::Invoke without the interface GUID and the locale.
using TSdkInvokeDispatch = HRESULT (*)(IInterface* object, const TClassDescriptor* objectClass, DISPID dispId,
                                       uint16_t flags, DISPPARAMS* params, Variant* result, EXCEPINFO* excepInfo,
                                       uint32_t* argErr);
// Resolves names (the member first, then its parameter names) of one interface into DispIDs.
using TSdkGetIDsOfNames = HRESULT (*)(const GUID* iid, const char* const* names, uint32_t nameCount,
                                      DISPID* dispIds);
// An object implementing the early-bound interface over a plug-in's dispatch object; *out is
// AddRef'ed and owned by the caller, nil when there is none.
using TSdkGetHardInterfaceByDispatch = HRESULT (*)(const GUID* iid, IDispatch* dispatch, IInterface** out);

// The host's adapter callbacks, handed to ZebSDK once at start-up.
using TSdkGetAdapterCallback = HRESULT (*)(const GUID* iid, IDispatch* dispatch, IInterface** out);
using TSdkRemoveAdapterCallback = HRESULT (*)(const GUID* iid, IDispatch* dispatch, bool* removed);
using TSdkResolveServiceNameCallback = HRESULT (*)(const GUID* iid, std::string* name, bool* found);

using TSdkRegisterHardInterfaceAdaptersFactory = HRESULT (*)(TSdkGetAdapterCallback getAdapter,
                                                             TSdkRemoveAdapterCallback removeAdapter,
                                                             TSdkResolveServiceNameCallback resolveServiceName);
using TSdkRemoveHardInterfaceAdapter = HRESULT (*)(const GUID* iid, IDispatch* dispatch, bool* removed);
// *found tells whether the library knows the interface; *name is its service name.
using TSdkResolveServiceName = HRESULT (*)(const GUID* iid, std::string* name, bool* found);

// Stand-in libraries: what a registered DispID runs. The context is the one given at registration.
using TSdkInvokeHandler = HRESULT (*)(void* context, IInterface* object, const TClassDescriptor* objectClass,
                                      DISPID dispId, uint16_t flags, DISPPARAMS* params, Variant* result,
                                      EXCEPINFO* excepInfo, uint32_t* argErr);
// Replaces the name table of one interface (count 0 removes it). Names match exactly.
using TSdkRegisterNameTable = HRESULT (*)(const GUID* iid, const char* const* names, const DISPID* dispIds,
                                          uint32_t count);
// Sets what a DispID runs; a nil handler removes the DispID.
using TSdkRegisterInvokeHandler = HRESULT (*)(DISPID dispId, TSdkInvokeHandler handler, void* context);

}  // extern "C"
