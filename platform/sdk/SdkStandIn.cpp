/*
 * Keeps a registry of names and handlers and answers late-bound calls from it. A caller first
 * registers name tables and handlers, then turns a name into a DispID with GetIDsOfNames and
 * passes that DispID to InvokeDispatch. The two maps are not checked against each other, so a name
 * can resolve to a DispID that has no handler. One mutex guards both maps, and the exported
 * functions at the end forward to the single instance.
 */
#include "platform/sdk/SdkStandIn.h"

#include <exception>
#include <type_traits>

#include "platform/Dispatch.h"
#include "platform/SafeCall.h"

// The object is on the heap and is not deleted, so a call made while other statics are being
// destroyed at exit still finds a live mutex and maps.
TSdkStandIn& TSdkStandIn::Instance() {
  static TSdkStandIn* instance = new TSdkStandIn();
  return *instance;
}

// Member and parameter names are looked up in the same table. With only Open=7 and Close=8
// registered, asking for Open, Bad, Close gives 7, DISPID_UNKNOWN, DISPID_UNKNOWN: after the first
// miss the rest are not looked up.
HRESULT TSdkStandIn::GetIDsOfNames(const GUID* iid, const char* const* names, uint32_t nameCount,
                                   DISPID* dispIds) {
  if (!iid || !names || !dispIds || nameCount == 0) return E_INVALIDARG;
  return SafeCall([&]() -> HRESULT {
    std::lock_guard<std::mutex> lock(FLock);
    auto table = FNameTables.find(*iid);
    bool all = table != FNameTables.end();
    for (uint32_t i = 0; i < nameCount; ++i) {
      dispIds[i] = DISPID_UNKNOWN;
      // Testing all first also keeps table->second from being read when the interface has no
      // table.
      if (!all || !names[i]) {
        all = false;
        continue;
      }
      auto entry = table->second.find(names[i]);
      if (entry == table->second.end())
        all = false;
      else
        dispIds[i] = entry->second;
    }
    return all ? S_OK : DISP_E_UNKNOWNNAME;
  }, Answer<E_UNEXPECTED>);
}

HRESULT TSdkStandIn::InvokeDispatch(IInterface* object, const TClassDescriptor* objectClass, DISPID dispId,
                                    uint16_t flags, DISPPARAMS* params, Variant* result, EXCEPINFO* excepInfo,
                                    uint32_t* argErr) {
  THandler handler;
  {
    // The handler is copied under the lock, so replacing or removing it does not disturb a call
    // already under way. Removal does not wait for such a call, so the context must outlive it.
    std::lock_guard<std::mutex> lock(FLock);
    auto found = FHandlers.find(dispId);
    if (found == FHandlers.end()) return DISP_E_MEMBERNOTFOUND;
    handler = found->second;
  }
  // The handler runs unlocked: it may call back into late binding. What it raises is the call's
  // exception, with its text.
  return SafeCall(
      [&] { return handler.Run(handler.Context, object, objectClass, dispId, flags, params, result, excepInfo, argErr); },
      [&](HRESULT) noexcept {
        if (excepInfo) {
          *excepInfo = EXCEPINFO();
          excepInfo->Description = LocalThreadErrorInfo().Description;
          // The status given to this lambda is unused: whatever was raised, scode is E_FAIL and
          // only the text tells errors apart.
          excepInfo->scode = E_FAIL;
        }
        return DISP_E_EXCEPTION;
      });
}

HRESULT TSdkStandIn::RegisterNameTable(const GUID* iid, const char* const* names, const DISPID* dispIds,
                                       uint32_t count) {
  if (!iid || (count > 0 && (!names || !dispIds))) return E_INVALIDARG;
  return SafeCall([&]() -> HRESULT {
    // The new table is complete before the lock is taken, so a refused name leaves the interface's
    // old table in place.
    TNameTable table;
    for (uint32_t i = 0; i < count; ++i) {
      if (!names[i] || !names[i][0]) return E_INVALIDARG;
      // A repeated name is refused even when both entries carry the same DispID.
      if (!table.emplace(names[i], dispIds[i]).second) return E_INVALIDARG;  // a name twice
    }
    std::lock_guard<std::mutex> lock(FLock);
    if (count == 0)
      FNameTables.erase(*iid);
    else
      FNameTables[*iid] = std::move(table);
    return S_OK;
  }, Answer<E_OUTOFMEMORY>);
}

// The last registration for a DispID wins. The context is stored as a bare pointer and is not
// freed on replacement or removal.
HRESULT TSdkStandIn::RegisterInvokeHandler(DISPID dispId, TSdkInvokeHandler handler, void* context) {
  return SafeCall([&] {
    std::lock_guard<std::mutex> lock(FLock);
    if (!handler)
      FHandlers.erase(dispId);
    else
      FHandlers[dispId] = THandler{handler, context};
  }, Answer<E_OUTOFMEMORY>);
}

// The entries both libraries export.

SDK_EXPORT HRESULT InvokeDispatch(IInterface* object, const TClassDescriptor* objectClass, DISPID dispId,
                                  uint16_t flags, DISPPARAMS* params, Variant* result, EXCEPINFO* excepInfo,
                                  uint32_t* argErr) {
  return TSdkStandIn::Instance().InvokeDispatch(object, objectClass, dispId, flags, params, result, excepInfo,
                                                argErr);
}

SDK_EXPORT HRESULT GetIDsOfNames(const GUID* iid, const char* const* names, uint32_t nameCount, DISPID* dispIds) {
  return TSdkStandIn::Instance().GetIDsOfNames(iid, names, nameCount, dispIds);
}

SDK_EXPORT HRESULT RegisterNameTable(const GUID* iid, const char* const* names, const DISPID* dispIds,
                                     uint32_t count) {
  return TSdkStandIn::Instance().RegisterNameTable(iid, names, dispIds, count);
}

SDK_EXPORT HRESULT RegisterInvokeHandler(DISPID dispId, TSdkInvokeHandler handler, void* context) {
  return TSdkStandIn::Instance().RegisterInvokeHandler(dispId, handler, context);
}

// The host binds these entries by name, where no signature is compared. The asserts stop the build
// when a definition no longer matches the type the host calls through.
static_assert(std::is_same_v<decltype(&InvokeDispatch), TSdkInvokeDispatch>);
static_assert(std::is_same_v<decltype(&GetIDsOfNames), TSdkGetIDsOfNames>);
static_assert(std::is_same_v<decltype(&RegisterNameTable), TSdkRegisterNameTable>);
static_assert(std::is_same_v<decltype(&RegisterInvokeHandler), TSdkRegisterInvokeHandler>);
