// The bridge between late-bound plug-in objects and the host's early-bound interfaces.
//
// Dispatch to interface: a script or .NET plug-in implements a host interface as an IDispatch
// object; an adapter (a TAbstractAdapter of the class registered for the interface, see
// ZebDispAdapters.h) wraps it and turns every early-bound call into one late-bound call. Adapters
// are made on demand, one per pair of plug-in object and adapter class, and kept in the process-wide
// cache of TDispAdapterManager; the late-binding library asks for them through the three callbacks
// below, which the registration (ZebDispAdapters.h) hands to it.
//
// Interface to dispatch: a host interface passed to a plug-in travels as an IDispatch: the object's
// own when it has one, else a reverse adapter (TSDKAdapter) kept in a second, weak cache.
//
// Both caches have their own lock, held only for the look-up and insertion. Nothing here raises
// for a nil object: a nil plug-in object or host interface gives a nil adapter.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

#include "base/RT_Exceptions.h"
#include "common/RT_AbstractObject.h"
#include "common/RT_ClientServerInterface.h"
#include "platform/Dispatch.h"
#include "platform/sdk/SdkEntryPoints.h"

// ---- Adapter classes ---------------------------------------------------------------------------

// An adapter class as the registry binds it to an interface GUID and the cache keys on it: its
// descriptor and how to make one over a plug-in object.
struct TAdapterClass {
  const TClassDescriptor* Descriptor;
  // A new adapter over the object (never nil); the caller holds the first reference.
  ComPtr<IInterface> (*Create)(IDispatch* object);
};

template <class T>
ComPtr<IInterface> CreateAdapterOf(IDispatch* object);

// The one TAdapterClass of the adapter class T.
template <class T>
inline constexpr TAdapterClass AdapterClassOf{&T::StaticClassDescriptor, &CreateAdapterOf<T>};

// ---- Dispatch adapters -------------------------------------------------------------------------

// The base of every dispatch adapter: an atomically counted object over one plug-in object, whose
// IDispatch is that object itself. Concrete adapters add one early-bound interface each and no
// fields.
class TAbstractAdapter : public TReferencedObject, public ISupportService {
  ZEB_CLASS_DESCRIPTOR(TAbstractAdapter, TReferencedObject, ISupportService)

 public:
  // Takes a counted reference to the plug-in object (never nil) and records the class.
  TAbstractAdapter(IDispatch* object, const TAdapterClass* classType);

  // 1. IDispatch: the wrapped plug-in object itself.
  // 2. The adapter's own interfaces (its interface, those of its ancestor adapters, ISupportService,
  //    IInterface): the adapter.
  // 3. A GUID the late-binding library names a service for, when the plug-in object supports that
  //    service: QueryHardInterface. When either question fails, its failure is the answer (not
  //    E_NOINTERFACE), with the reason as the thread's error information: no exception leaves an
  //    interface call.
  // 4. Otherwise whatever the plug-in object's own QueryInterface answers.
  HRESULT QueryInterface(const GUID& iid, void** obj) override;
  int32_t AddRef() override { return TReferencedObject::AddRef(); }
  int32_t Release() override { return TReferencedObject::Release(); }

  // Late-bound DispID 1023 with the name; the plug-in's answer.
  HRESULT SupportsService(const std::string& serviceName, bool& supported) override;

  // The library's early-bound interface over the plug-in object, queried for the GUID: S_OK with
  // the interface, E_NOINTERFACE when there is none.
  HRESULT QueryHardInterface(const GUID& iid, void** obj);

  IDispatch* Dispatch() const { return FIntf.Get(); }
  const TAdapterClass* ClassType() const { return FClassType; }

 private:
  const TAdapterClass* FClassType;
  ComPtr<IDispatch> FIntf;
};

template <class T>
ComPtr<IInterface> CreateAdapterOf(IDispatch* object) {
  T* adapter = NewInstance<T>(object, &AdapterClassOf<T>);
  return ComPtr<IInterface>(static_cast<TReferencedObject*>(adapter));
}

// The cache key: the plug-in object's pointer (not counted) and the adapter class.
struct TConcatType {
  IDispatch* Intf = nullptr;
  const TAdapterClass* ClassType = nullptr;
  friend bool operator==(const TConcatType&, const TConcatType&) = default;
};

struct TConcatTypeHash {
  std::size_t operator()(const TConcatType& key) const noexcept;
};

// The process-wide cache of dispatch adapters. It holds a counted reference to every adapter it
// contains, and each adapter one to its plug-in object.
class TDispAdapterManager {
 public:
  // The cached adapter of the pair, made when missing; nil for a nil object.
  ComPtr<IInterface> GetAdapter(IDispatch* object, const TAdapterClass& classType);
  // Drops the pair's entry; nothing when absent.
  void Remove(IDispatch* object, const TAdapterClass& classType);
  // Drops every entry.
  void Clear();

 private:
  std::mutex FLock;
  std::unordered_map<TConcatType, ComPtr<IInterface>, TConcatTypeHash> FAdapters;
};

// Created on first use, never freed.
TDispAdapterManager& GetDispAdapterManager();
// Empties the process-wide cache; the application object's destructor runs it.
void ClearDispAdapterCache();

// ---- Reverse adapters --------------------------------------------------------------------------

// A host interface without IDispatch of its own, handed to a plug-in as an IDispatch. Names and
// calls go to the late-binding library (with the host interface as the object); asked for any other
// interface it answers the host object's own.
class TSDKAdapter : public TDispatchObject {
  ZEB_CLASS_DESCRIPTOR(TSDKAdapter, TDispatchObject)

 public:
  // Holds a counted reference to the host interface.
  explicit TSDKAdapter(IInterface* host);
  ~TSDKAdapter() override;

  HRESULT QueryInterface(const GUID& iid, void** obj) override;
  HRESULT GetIDsOfNames(const GUID& iid, const char* const* names, uint32_t nameCount, LCID locale,
                        DISPID* dispIds) override;
  HRESULT Invoke(DISPID dispId, const GUID& iid, LCID locale, uint16_t flags, DISPPARAMS* params,
                 Variant* result, EXCEPINFO* excepInfo, uint32_t* argErr) override;

  // A reference unless the adapter is already being destroyed (its count reached 0).
  bool TryAddRef();

 protected:
  TSDKAdapter() = default;
  // The wrapped host interface.
  virtual IInterface* Wrapped() const { return FIntf.Get(); }

 private:
  ComPtr<IInterface> FIntf;
};

// The reverse adapter of a host object that ignores reference counting. It keeps an uncounted
// pointer: sound only for host-owned objects that live as long as the process (the application
// object, registry records, launchers); an object that dies before its adapter leaves it dangling.
class TSDKNonRefCountedAdapter : public TSDKAdapter {
  ZEB_CLASS_DESCRIPTOR(TSDKNonRefCountedAdapter, TSDKAdapter)

 public:
  explicit TSDKNonRefCountedAdapter(IInterface* host) : FWeekReference(host) {}
  ~TSDKNonRefCountedAdapter() override;

 protected:
  IInterface* Wrapped() const override { return FWeekReference; }

 private:
  IInterface* FWeekReference;
};

// The process-wide weak cache of reverse adapters: host interface pointer to its adapter, neither
// counted; an adapter removes its own entry when it dies.
class TSDKAdapterManager {
 public:
  // Nil for nil; the interface's own IDispatch when it has one; otherwise the cached reverse
  // adapter, made when missing: a TSDKNonRefCountedAdapter when the object's AddRef and Release
  // answer the same number, else a TSDKAdapter.
  ComPtr<IDispatch> GetAdapter(IInterface* host);
  // Drops the entry of the host pointer when it is that adapter's; nothing otherwise.
  void Remove(IInterface* host, TSDKAdapter* adapter);

 private:
  std::mutex FLock;
  std::unordered_map<IInterface*, TSDKAdapter*> FAdapters;
};

TSDKAdapterManager& GetSDKAdapterManager();

// ---- Conversions -------------------------------------------------------------------------------

// A host interface as a plug-in receives it: the object inside a script engine's object wrapper
// when it is one, that object's IDispatch when it has one, else the reverse adapter of the
// interface itself. Nil for nil.
ComPtr<IDispatch> InterfaceToDispatch(IInterface* host);
// A notification as a plug-in receives it: for a typed notification of the type "korvan.zeb.SDK"
// (any case) the object it carries, otherwise the notification; both through InterfaceToDispatch.
ComPtr<IDispatch> NotificationToDispatch(INotification* notification);

// An object a plug-in answered, as the early-bound interface:
// hard: the late-binding library's interface over it; nil for nil or when the library gives none;
//   raises when what the library gives does not implement the GUID;
ComPtr<IInterface> HardInterface(const GUID& iid, IDispatch* object);
// query: the object's own answer for the GUID; nil when it has none.
ComPtr<IInterface> QueryInterfaceOf(const GUID& iid, IDispatch* object);

template <class I>
ComPtr<I> HardInterface(IDispatch* object) {
  return ComPtr<I>::Adopt(static_cast<I*>(HardInterface(I::IID, object).Detach()));
}
template <class I>
ComPtr<I> QueryInterfaceOf(IDispatch* object) {
  return ComPtr<I>::Adopt(static_cast<I*>(QueryInterfaceOf(I::IID, object).Detach()));
}

// ---- Late-bound calls --------------------------------------------------------------------------

// A late-bound call that failed: its status, and in the message the callee's exception text when it
// gave one.
class EDispatchCallError : public Exception {
 public:
  EDispatchCallError(HRESULT status, std::string message) : Exception(std::move(message)), FStatus(status) {}
  HRESULT Status() const noexcept { return FStatus; }

 private:
  HRESULT FStatus;
};

// One late-bound call as the adapters make it: IDispatch::Invoke with the null GUID, locale 0, no
// named arguments, the arguments already in IDispatch order (the last argument first) and the flags
// DISPATCH_METHOD, or DISPATCH_METHOD | DISPATCH_PROPERTYGET for a call without arguments that wants
// a result. A nil result asks for none. A failing status raises EDispatchCallError.
void InvokeAdapterCall(IDispatch* object, DISPID dispId, Variant* argsLastFirst, uint32_t argCount, Variant* result);

// ---- Registries and the library's callbacks ----------------------------------------------------

// Interface GUID to service name, and interface GUID to adapter class; each created by its first
// registration and never freed. Registering a GUID a second time raises.
void RegisterServiceName(const GUID& iid, const std::string& serviceName);
void RegisterAdapterClass(const GUID& iid, const TAdapterClass& classType);
// Look-ups (raise before the registry exists): the class, nil when none; whether a name is known.
const TAdapterClass* FindAdapterClass(const GUID& iid);
bool FindServiceName(const GUID& iid, std::string& serviceName);

// The callbacks the late-binding library calls; each answers S_OK, or E_UNEXPECTED with its outputs
// cleared when anything inside failed (before the registries exist, say).
// The plug-in object's own interface when it implements the GUID natively, else the cached adapter
// of the class registered for the GUID, else nil.
HRESULT GetAdapterCallback(const GUID* iid, IDispatch* dispatch, IInterface** out);
// Drops the cached adapter of the pair; *removed tells whether the GUID has an adapter class.
HRESULT RemoveAdapterCallback(const GUID* iid, IDispatch* dispatch, bool* removed);
// The registered service name of the GUID; *found false and an empty name when there is none.
HRESULT ResolveServiceNameCallback(const GUID* iid, std::string* name, bool* found);
