/*
 * Bridges plug-in objects and host interfaces in both directions, with one process-wide cache for
 * each. A request of the library enters at GetAdapterCallback, which asks the object itself first,
 * then finds the adapter class by GUID and takes the adapter from the strong cache. The other way,
 * InterfaceToDispatch falls back on the weak cache, whose entries the adapters remove in their
 * destructors. Registration must come before the look-ups, since an empty registry raises.
 * Registries and managers are never destroyed, so adapters that die during shutdown can still
 * reach them.
 */
#include "api/DispAdaptersManager.h"

#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "api/DispAdapterCall.h"
#include "base/RT_Text.h"
#include "platform/SafeCall.h"

namespace {

// The cast prints a negative status as its bit pattern: -2147467262 becomes "0x80004002". That is
// 10 characters and the terminator, so 16 bytes are enough.
std::string StatusText(HRESULT status) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(status));
  return text;
}

constexpr DISPID kSupportsServiceDispId = 1023;
constexpr char kSDKNotificationType[] = "korvan.zeb.SDK";

// A registry from interface GUID to a value: created by its first registration and never freed.
template <class T>
class TGuidRegistry {
 public:
  explicit TGuidRegistry(const char* what) : FWhat(what) {}

  void Add(const GUID& iid, T value) {
    std::lock_guard<std::mutex> lock(FLock);
    // A null map means that nothing was ever registered, which Find reports as an error, unlike a
    // GUID that is merely unknown.
    if (!FMap) FMap = new std::unordered_map<GUID, T>();
    // emplace does not overwrite: when a second registration raises, the first value stays in
    // force.
    if (!FMap->emplace(iid, std::move(value)).second)
      throw Exception("The interface " + GUIDToString(iid) + " is registered twice as " + FWhat);
  }

  // Raises while nothing has been registered.
  bool Find(const GUID& iid, T& value) {
    // The value is copied out under the lock, so the caller keeps no reference into the map. When
    // the GUID is unknown, value stays as the caller set it.
    std::lock_guard<std::mutex> lock(FLock);
    if (!FMap) throw Exception(std::string("No interface is registered as ") + FWhat + " yet");
    auto found = FMap->find(iid);
    if (found == FMap->end()) return false;
    value = found->second;
    return true;
  }

 private:
  // Only the pointer is kept, so the text must outlive the registry; the string literals passed
  // below do.
  const char* FWhat;
  std::mutex FLock;
  std::unordered_map<GUID, T>* FMap = nullptr;
};

TGuidRegistry<std::string>& ServiceNames() {
  static auto* registry = new TGuidRegistry<std::string>("a late-bound service");
  return *registry;
}

TGuidRegistry<const TAdapterClass*>& AdapterClasses() {
  static auto* registry = new TGuidRegistry<const TAdapterClass*>("an adapter class");
  return *registry;
}

}  // namespace

// ---- TAbstractAdapter --------------------------------------------------------------------------

TAbstractAdapter::TAbstractAdapter(IDispatch* object, const TAdapterClass* classType)
    : FClassType(classType), FIntf(object) {
  if (!object) throw Exception("A late-bound adapter needs a plug-in object");
}

HRESULT TAbstractAdapter::QueryInterface(const GUID& iid, void** obj) {
  if (!obj) return E_POINTER;
  *obj = nullptr;
  if (iid == IDispatch::IID) {
    // The caller receives a reference of its own, separate from the one FIntf holds.
    FIntf->AddRef();
    *obj = FIntf.Get();
    return S_OK;
  }
  if (Succeeded(ClassDescriptor().GetInterface(static_cast<DescriptorRoot*>(this), iid, obj))) return S_OK;
  // A failing answer of the library or of the plug-in reaches the requester as this failure status
  // (with its text as the thread's error information), not as "no such interface".
  bool supported = false;
  // With no service name for the GUID the lambda answers S_OK and leaves supported false, so the
  // request goes on to the plug-in object.
  HRESULT status = SafeCall([&]() -> HRESULT {
    std::string serviceName;
    if (!SDKResolveServiceName(iid, serviceName)) return S_OK;
    return SupportsService(serviceName, supported);
  });
  if (Failed(status)) return status;
  // Once the service is supported this answer is final: E_NOINTERFACE from here does not fall back
  // on the plug-in object's own QueryInterface.
  if (supported) return QueryHardInterface(iid, obj);
  return FIntf->QueryInterface(iid, obj);
}

HRESULT TAbstractAdapter::SupportsService(const std::string& serviceName, bool& supported) {
  return adapter_call::TAdapterCall<adapter_kind::Text, adapter_kind::RBool<>>::Status(
      ClassDescriptor(), "SupportsService", Dispatch(), kSupportsServiceDispId, serviceName, supported);
}

HRESULT TAbstractAdapter::QueryHardInterface(const GUID& iid, void** obj) {
  if (!obj) return E_POINTER;
  *obj = nullptr;
  IInterface* hard = nullptr;
  SDKGetHardInterfaceByDispatch(iid, FIntf.Get(), &hard);
  // Takes over the reference the library handed out, so it is released on every path; the
  // requester's reference comes from the QueryInterface below.
  ComPtr<IInterface> held = ComPtr<IInterface>::Adopt(hard);
  if (!held || Failed(held->QueryInterface(iid, obj)) || !*obj) {
    *obj = nullptr;
    return E_NOINTERFACE;
  }
  return S_OK;
}

// ---- The dispatch adapter cache ----------------------------------------------------------------

std::size_t TConcatTypeHash::operator()(const TConcatType& key) const noexcept {
  const auto a = reinterpret_cast<uintptr_t>(key.Intf);
  const auto b = reinterpret_cast<uintptr_t>(key.ClassType);
  // The multiplication binds before the XOR: with a = 0x80 and b = 0x10 the right-hand side is
  // 0x10 + 1 = 0x11. Keys are compared by both pointers, so a hash collision costs time but cannot
  // mix up two adapters.
  return std::hash<uintptr_t>()(a * 0x9E3779B97F4A7C15ull ^ (b + (a >> 7)));
}

ComPtr<IInterface> TDispAdapterManager::GetAdapter(IDispatch* object, const TAdapterClass& classType) {
  if (!object) return nullptr;
  std::lock_guard<std::mutex> lock(FLock);
  // Inserts an empty entry when the pair is new. The key's object pointer is uncounted, but the
  // cached adapter holds a reference to the object, so its address cannot be reused while the
  // entry exists.
  ComPtr<IInterface>& entry = FAdapters[TConcatType{object, &classType}];
  if (!entry) {
    try {
      // Runs with the lock held, so two threads asking for the same pair get one adapter. The
      // mutex is not recursive: an adapter's constructor must not call this manager.
      entry = classType.Create(object);
    } catch (...) {
      // Takes the empty entry out again. The reference entry is dangling from here on and must not
      // be touched.
      FAdapters.erase(TConcatType{object, &classType});
      throw;
    }
  }
  // The returned copy is counted before the lock is released, so a concurrent Remove cannot
  // destroy the adapter first.
  return entry;
}

void TDispAdapterManager::Remove(IDispatch* object, const TAdapterClass& classType) {
  ComPtr<IInterface> dropped;  // released after the lock: the adapter's death may call back here
  {
    std::lock_guard<std::mutex> lock(FLock);
    auto found = FAdapters.find(TConcatType{object, &classType});
    if (found == FAdapters.end()) return;
    // Only the cache's reference goes. An adapter still used elsewhere lives on, and the next
    // GetAdapter for the pair makes a second one beside it.
    dropped = std::move(found->second);
    FAdapters.erase(found);
  }
}

void TDispAdapterManager::Clear() {
  // Declared outside the locked block, so the adapters are released after the lock is free and
  // their destructors may call back. An entry added after the swap goes into the new map and
  // survives this call.
  std::unordered_map<TConcatType, ComPtr<IInterface>, TConcatTypeHash> dropped;
  {
    std::lock_guard<std::mutex> lock(FLock);
    dropped.swap(FAdapters);
  }
}

TDispAdapterManager& GetDispAdapterManager() {
  static auto* manager = new TDispAdapterManager();
  return *manager;
}

void ClearDispAdapterCache() { GetDispAdapterManager().Clear(); }

// ---- Reverse adapters --------------------------------------------------------------------------

TSDKAdapter::TSDKAdapter(IInterface* host) : FIntf(host) {}

TSDKAdapter::~TSDKAdapter() {
  // FIntf is empty in a TSDKNonRefCountedAdapter, whose own destructor has already removed its
  // entry. Otherwise FIntf is released after this body, so the host's address stays taken until
  // the entry is gone.
  if (!FIntf) return;
  try {
    GetSDKAdapterManager().Remove(FIntf.Get(), this);
  } catch (...) {
  }
}

// The base destructor cannot do this, as Wrapped() would resolve to the base version there. The
// pointer serves as a map key and is not dereferenced. An exception must not leave a destructor,
// hence the catch.
TSDKNonRefCountedAdapter::~TSDKNonRefCountedAdapter() {
  try {
    GetSDKAdapterManager().Remove(FWeekReference, this);
  } catch (...) {
  }
}

HRESULT TSDKAdapter::QueryInterface(const GUID& iid, void** obj) {
  HRESULT status = TDispatchObject::QueryInterface(iid, obj);
  // Only E_NOINTERFACE passes the question on to the host object; any other failure is returned as
  // it is.
  if (status != E_NOINTERFACE || !Wrapped()) return status;
  return Wrapped()->QueryInterface(iid, obj);
}

HRESULT TSDKAdapter::GetIDsOfNames(const GUID& iid, const char* const* names, uint32_t nameCount, LCID,
                                   DISPID* dispIds) {
  return SafeCall([&] { return SDKGetIDsOfNamesForInterface(iid, names, nameCount, dispIds); });
}

HRESULT TSDKAdapter::Invoke(DISPID dispId, const GUID&, LCID, uint16_t flags, DISPPARAMS* params, Variant* result,
                            EXCEPINFO* excepInfo, uint32_t* argErr) {
  return SafeCall([&] {
    // Wrapped() is virtual, so this one method serves counted and uncounted hosts alike.
    return SDKInvoke(Wrapped(), &ClassDescriptor(), dispId, flags, params, result, excepInfo, argErr);
  });
}

// Never raises a count from 0, which would hand out an object whose destructor is running. A
// failed exchange reloads count: if it was 1 and another thread releases the last reference
// meanwhile, count becomes 0 and the answer is false.
bool TSDKAdapter::TryAddRef() {
  int32_t count = FRefCount.load(std::memory_order_acquire);
  while (count > 0)
    if (FRefCount.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel)) return true;
  return false;
}

ComPtr<IDispatch> TSDKAdapterManager::GetAdapter(IInterface* host) {
  if (!host) return nullptr;
  ComPtr<IDispatch> own;
  if (Supports(host, own)) return own;
  // Also keeps a dying adapter's memory valid while TryAddRef reads its count: its destructor has
  // to pass through Remove, which waits for this lock.
  std::lock_guard<std::mutex> lock(FLock);
  auto [entry, inserted] = FAdapters.try_emplace(host, nullptr);
  // An adapter whose count already reached 0 is dying: its entry goes to a new one, and its own
  // removal then leaves the new entry alone.
  if (!inserted && entry->second && entry->second->TryAddRef())
    return ComPtr<IDispatch>::Adopt(static_cast<IDispatch*>(entry->second));
  TSDKAdapter* adapter = nullptr;
  try {
    // A balanced probe that leaves the count unchanged: an object with 4 references answers 5,
    // then 4, while one that ignores counting may answer -1 both times.
    const int32_t afterAddRef = host->AddRef();
    const int32_t afterRelease = host->Release();
    if (afterAddRef == afterRelease)
      adapter = NewInstance<TSDKNonRefCountedAdapter>(host);
    else
      adapter = NewInstance<TSDKAdapter>(host);
  } catch (...) {
    // A reused entry stays: it still names the dying adapter, which removes it itself.
    if (inserted) FAdapters.erase(entry);
    throw;
  }
  // The map's pointer is uncounted, so the cache does not keep the adapter alive; the returned
  // reference does.
  entry->second = adapter;
  return ComPtr<IDispatch>(static_cast<IDispatch*>(adapter));
}

void TSDKAdapterManager::Remove(IInterface* host, TSDKAdapter* adapter) {
  std::lock_guard<std::mutex> lock(FLock);
  auto found = FAdapters.find(host);
  if (found != FAdapters.end() && found->second == adapter) FAdapters.erase(found);
}

TSDKAdapterManager& GetSDKAdapterManager() {
  static auto* manager = new TSDKAdapterManager();
  return *manager;
}

// ---- Conversions -------------------------------------------------------------------------------

ComPtr<IDispatch> InterfaceToDispatch(IInterface* host) {
  if (!host) return nullptr;
  // Starts as the host itself, so the IDispatch query below works with or without a wrapper.
  ComPtr<IInterface> inner(host);
  ComPtr<IDCompWrapper> wrapper;
  if (Supports(host, wrapper)) OleCheck(wrapper->GetWrappedObject(inner.Put()));
  ComPtr<IDispatch> own;
  if (Supports(inner.Get(), own)) return own;
  return GetSDKAdapterManager().GetAdapter(host);
}

ComPtr<IDispatch> NotificationToDispatch(INotification* notification) {
  ComPtr<ITypedNotification> typed;
  if (Supports(notification, typed)) {
    std::string type;
    // A notification that fails to tell its type is passed on as an ordinary one, whereas a
    // failure to deliver the data of a matching type raises.
    if (Succeeded(typed->GetNotificationType(type)) && SameText(type, kSDKNotificationType)) {
      ComPtr<IInterface> data;
      OleCheck(typed->GetNotificationData(data.Put()));
      return InterfaceToDispatch(data.Get());
    }
  }
  return InterfaceToDispatch(notification);
}

ComPtr<IInterface> HardInterface(const GUID& iid, IDispatch* object) {
  if (!object) return nullptr;
  IInterface* answer = nullptr;
  const HRESULT status = SDKGetHardInterfaceByDispatch(iid, object, &answer);
  // Adopted before the status is checked, so a reference that came with a failing status is
  // released when the exception leaves.
  ComPtr<IInterface> held = ComPtr<IInterface>::Adopt(answer);
  // Without the library (DISP_E_MEMBERNOTFOUND) there is simply no interface.
  if (Failed(status) && status != DISP_E_MEMBERNOTFOUND)
    throw EOleError(status, "The late-binding library could not give the interface " + GUIDToString(iid) +
                                " over a plug-in object (status " + StatusText(status) + ")");
  if (!held) return nullptr;
  // The HardInterface template casts this result statically to its interface type, so it must be
  // the pointer queried for exactly this GUID.
  ComPtr<IInterface> typed;
  if (Failed(held->QueryInterface(iid, typed.PutVoid())) || !typed)
    throw Exception("The object the late-binding library gave does not implement " + GUIDToString(iid));
  return typed;
}

ComPtr<IInterface> QueryInterfaceOf(const GUID& iid, IDispatch* object) {
  ComPtr<IInterface> typed;
  // A refusal gives nil here instead of raising, whatever the failing status was.
  if (object && (Failed(object->QueryInterface(iid, typed.PutVoid())))) typed.Reset();
  return typed;
}

// ---- Late-bound calls --------------------------------------------------------------------------

void InvokeAdapterCall(IDispatch* object, DISPID dispId, Variant* argsLastFirst, uint32_t argCount,
                       Variant* result) {
  if (!object) throw EDispatchCallError(E_POINTER, "A late-bound call of DispID " + std::to_string(dispId) +
                                                       " has no object to go to");
  DISPPARAMS params;
  params.rgvarg = argCount ? argsLastFirst : nullptr;
  params.cArgs = argCount;
  uint16_t flags = DISPATCH_METHOD;
  // Without arguments, a member that yields a value may be a method or a property, so both flags
  // are offered. With arguments, or with no result wanted, the call is a plain method call.
  if (argCount == 0 && result) flags |= DISPATCH_PROPERTYGET;
  EXCEPINFO excepInfo;
  uint32_t argErr = 0;
  const HRESULT status = object->Invoke(dispId, GUID{}, 0, flags, &params, result, &excepInfo, &argErr);
  if (Succeeded(status)) return;
  std::string message =
      "The late-bound call of DispID " + std::to_string(dispId) + " failed (status " + StatusText(status) + ")";
  // The callee fills in EXCEPINFO for DISP_E_EXCEPTION; for other statuses the message ends after
  // the status.
  if (status == DISP_E_EXCEPTION && !excepInfo.Description.empty()) message += ": " + excepInfo.Description;
  throw EDispatchCallError(status, std::move(message));
}

void adapter_call::SetAdapterFailureText(const TClassDescriptor& adapter, const char* operation,
                                         DISPID dispId) noexcept {
  // Building the text can itself throw, which would end the process in a noexcept function. The
  // text is then lost. For SupportsService it ends in ".SupportsService: the late-bound call
  // (DispID 1023) failed".
  try {
    SetThreadErrorInfo(std::string(adapter.ClassName) + "." + operation + ": the late-bound call (DispID " +
                       std::to_string(dispId) + ") failed");
  } catch (...) {
  }
}

// ---- Registries and callbacks ------------------------------------------------------------------

void RegisterServiceName(const GUID& iid, const std::string& serviceName) { ServiceNames().Add(iid, serviceName); }

// Stores the address, so classType must live as long as the process, as the AdapterClassOf
// constants do. The same address is part of the cache key, so a class needs one single
// TAdapterClass.
void RegisterAdapterClass(const GUID& iid, const TAdapterClass& classType) { AdapterClasses().Add(iid, &classType); }

const TAdapterClass* FindAdapterClass(const GUID& iid) {
  const TAdapterClass* classType = nullptr;
  return AdapterClasses().Find(iid, classType) ? classType : nullptr;
}

bool FindServiceName(const GUID& iid, std::string& serviceName) {
  serviceName.clear();
  return ServiceNames().Find(iid, serviceName);
}

HRESULT GetAdapterCallback(const GUID* iid, IDispatch* dispatch, IInterface** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  const HRESULT status = SafeCall([&] {
    if (!iid) throw Exception("An adapter was asked for without an interface GUID");
    // A null object is no failure: the answer is S_OK with a null interface, as it is for a GUID
    // without an adapter class.
    if (!dispatch) return;
    void* native = nullptr;
    if (Succeeded(dispatch->QueryInterface(*iid, &native)) && native) {
      *out = static_cast<IInterface*>(native);
      return;
    }
    if (const TAdapterClass* classType = FindAdapterClass(*iid)) {
      ComPtr<IInterface> adapter = GetDispAdapterManager().GetAdapter(dispatch, *classType);
      // The answer is the interface asked for (the library hands it on as that interface).
      OleCheck(adapter->QueryInterface(*iid, reinterpret_cast<void**>(out)));
    }
  }, Answer<E_UNEXPECTED>);
  // A failing answer must carry no reference, since the caller would not release it.
  if (Failed(status) && *out) {
    (*out)->Release();
    *out = nullptr;
  }
  return status;
}

HRESULT RemoveAdapterCallback(const GUID* iid, IDispatch* dispatch, bool* removed) {
  if (!removed) return E_POINTER;
  *removed = false;
  const HRESULT status = SafeCall([&] {
    if (!iid) throw Exception("An adapter was removed without an interface GUID");
    if (const TAdapterClass* classType = FindAdapterClass(*iid)) {
      // Does nothing when the pair is not cached, yet *removed still becomes true. A null dispatch
      // is never cached, so it matches no entry.
      GetDispAdapterManager().Remove(dispatch, *classType);
      *removed = true;
    }
  }, Answer<E_UNEXPECTED>);
  if (Failed(status)) *removed = false;
  return status;
}

HRESULT ResolveServiceNameCallback(const GUID* iid, std::string* name, bool* found) {
  if (!name || !found) return E_POINTER;
  name->clear();
  *found = false;
  // An unknown GUID gives S_OK with *found false; asking before any name is registered raises
  // inside and comes out as E_UNEXPECTED.
  const HRESULT status = SafeCall([&] {
    if (!iid) throw Exception("A service name was asked for without an interface GUID");
    *found = FindServiceName(*iid, *name);
  }, Answer<E_UNEXPECTED>);
  if (Failed(status)) {
    name->clear();
    *found = false;
  }
  return status;
}
