// The inside of the stand-in late-binding libraries: name tables (interface GUID, name -> DispID) and
// invoke handlers (DispID -> callback), filled through the libraries' registration entries. Each
// library links its own copy, so the two libraries keep separate registrations.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/sdk/SdkEntryPoints.h"

#define SDK_EXPORT extern "C" __attribute__((visibility("default")))

class TSdkStandIn {
 public:
  // The library's one registry; created on first use and kept until the process ends.
  static TSdkStandIn& Instance();

  HRESULT GetIDsOfNames(const GUID* iid, const char* const* names, uint32_t nameCount, DISPID* dispIds);
  HRESULT InvokeDispatch(IInterface* object, const TClassDescriptor* objectClass, DISPID dispId, uint16_t flags,
                         DISPPARAMS* params, Variant* result, EXCEPINFO* excepInfo, uint32_t* argErr);
  HRESULT RegisterNameTable(const GUID* iid, const char* const* names, const DISPID* dispIds, uint32_t count);
  HRESULT RegisterInvokeHandler(DISPID dispId, TSdkInvokeHandler handler, void* context);

 private:
  using TNameTable = std::unordered_map<std::string, DISPID>;
  struct THandler {
    TSdkInvokeHandler Run = nullptr;
    void* Context = nullptr;
  };
  std::mutex FLock;
  std::unordered_map<GUID, TNameTable> FNameTables;
  std::unordered_map<DISPID, THandler> FHandlers;
};
