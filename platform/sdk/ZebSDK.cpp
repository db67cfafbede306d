// Stand-in for the ZebSDK late-binding library: besides the shared entries (DispIDs below 500000), the
// adapter side. It builds no adapters itself: an early-bound interface over a dispatch object comes
// from the host's adapter factory when one is registered, else from the object itself; service
// names and adapter removal are answered through the host's callbacks.
#include <type_traits>

#include "platform/Dispatch.h"
#include "platform/SafeCall.h"
#include "platform/sdk/SdkStandIn.h"

namespace {
struct TAdapterCallbacks {
  TSdkGetAdapterCallback GetAdapter = nullptr;
  TSdkRemoveAdapterCallback RemoveAdapter = nullptr;
  TSdkResolveServiceNameCallback ResolveServiceName = nullptr;
};

struct TRegisteredCallbacks {
  std::mutex Lock;
  TAdapterCallbacks Callbacks;
};

TRegisteredCallbacks& Registered() {
  static TRegisteredCallbacks* registered = new TRegisteredCallbacks();
  return *registered;
}

TAdapterCallbacks CurrentCallbacks() {
  std::lock_guard<std::mutex> lock(Registered().Lock);
  return Registered().Callbacks;
}
}  // namespace

// With the host's adapter factory registered, the factory answers; without one the dispatch object
// answers for itself (its own QueryInterface for the interface).
SDK_EXPORT HRESULT GetHardInterfaceByDispatch(const GUID* iid, IDispatch* dispatch, IInterface** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!iid || !dispatch) return S_OK;
  TAdapterCallbacks callbacks = CurrentCallbacks();
  return SafeCall(
      [&]() -> HRESULT {
        if (callbacks.GetAdapter) return callbacks.GetAdapter(iid, dispatch, out);
        return dispatch->QueryInterface(*iid, reinterpret_cast<void**>(out));
      },
      [&](HRESULT) noexcept {
        *out = nullptr;
        return E_UNEXPECTED;
      });
}

SDK_EXPORT HRESULT RegisterHardInterfaceAdaptersFactory(TSdkGetAdapterCallback getAdapter,
                                                        TSdkRemoveAdapterCallback removeAdapter,
                                                        TSdkResolveServiceNameCallback resolveServiceName) {
  if (!getAdapter || !removeAdapter || !resolveServiceName) return E_INVALIDARG;
  std::lock_guard<std::mutex> lock(Registered().Lock);
  Registered().Callbacks = TAdapterCallbacks{getAdapter, removeAdapter, resolveServiceName};
  return S_OK;
}

SDK_EXPORT HRESULT RemoveHardInterfaceAdapter(const GUID* iid, IDispatch* dispatch, bool* removed) {
  if (!iid || !removed) return E_POINTER;
  *removed = false;
  TAdapterCallbacks callbacks = CurrentCallbacks();
  if (!callbacks.RemoveAdapter) return S_OK;
  return SafeCall([&] { return callbacks.RemoveAdapter(iid, dispatch, removed); },
                  [&](HRESULT) noexcept {
                    *removed = false;
                    return E_UNEXPECTED;
                  });
}

SDK_EXPORT HRESULT ResolveServiceName(const GUID* iid, std::string* name, bool* found) {
  if (!iid || !name || !found) return E_POINTER;
  name->clear();
  *found = false;
  TAdapterCallbacks callbacks = CurrentCallbacks();
  if (!callbacks.ResolveServiceName) return S_OK;
  return SafeCall([&] { return callbacks.ResolveServiceName(iid, name, found); },
                  [&](HRESULT) noexcept {
                    name->clear();
                    *found = false;
                    return E_UNEXPECTED;
                  });
}

static_assert(std::is_same_v<decltype(&GetHardInterfaceByDispatch), TSdkGetHardInterfaceByDispatch>);
static_assert(std::is_same_v<decltype(&RegisterHardInterfaceAdaptersFactory),
                             TSdkRegisterHardInterfaceAdaptersFactory>);
static_assert(std::is_same_v<decltype(&RemoveHardInterfaceAdapter), TSdkRemoveHardInterfaceAdapter>);
static_assert(std::is_same_v<decltype(&ResolveServiceName), TSdkResolveServiceName>);
