// The base objects behind every host object handed to a server: counted objects, objects that also
// answer late-bound calls through the late-binding libraries, host-owned objects that ignore counting,
// and the adapted/adapter pair that lets an object hand itself out through an adapter outliving it.
//
// Interface tables. C++ has no run-time table of the interfaces a class implements, so every
// implementing class declares a class descriptor: its name, its parent's descriptor and its own
// interfaces in declaration order, each with a cast from the object to that interface. QueryInterface,
// the late-bound name lookup and the notification type all walk the most derived descriptor and then
// its ancestors. A class declares its descriptor with one line at the top of its body:
//
//   class TFoo : public TDispatchObject, public IFoo, public IBar {
//     ZEB_CLASS(TFoo, TDispatchObject, IFoo, IBar)
//    public:
//     ...
//   };
//
// ZEB_CLASS also supplies the IInterface operations (forwarded to the parent), which C++ needs once
// per class that adds interface bases. A class that writes its own QueryInterface, AddRef or Release
// uses ZEB_CLASS_DESCRIPTOR (the descriptor alone) instead. A class that adds no interfaces still
// declares its descriptor (ZEB_CLASS_DESCRIPTOR(TBar, TFoo)) so that it reports its own name and the
// walks start at it. The macros end in `private:`. A parent whose name holds a comma goes in through
// an alias; local classes cannot declare one (they may not have static members). A class adding an
// interface that derives from IDispatch forwards the four IDispatch operations to its parent itself.
// The first described class of a hierarchy that does not derive from these bases (a form, say) uses
// ZEB_ROOT_CLASS_DESCRIPTOR. QueryInterface answers exactly the declared interfaces: an interface's
// parents are answered only when they are declared too.
//
// Lifetime of counted objects: create them with NewInstance<T>(...), never with a plain `new` (which
// does not compile outside the class's own members). The count stands at 1 while the constructors
// run, so a reference a constructor takes and drops does not destroy the object, and then drops to 0
// without destroying it. The last Release destroys it; Free() destroys an object nobody references
// and raises EInvalidPointer otherwise. Destructors never throw.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/ComBase.h"
#include "platform/Dispatch.h"
#include "platform/sdk/SdkEntryPoints.h"

// ---- Class descriptors -------------------------------------------------------------------------

struct TInterfaceEntry {
  GUID IID;
  // The object, given as a pointer to its descriptor root class, as this interface.
  IInterface* (*Cast)(void* root);
};

struct TClassDescriptor {
  const char* ClassName;
  const TClassDescriptor* Parent;  // nil for a root class
  const TInterfaceEntry* Interfaces;
  uint32_t InterfaceCount;

  // The entry of the interface in this class or the nearest ancestor declaring it; nil when none does.
  const TInterfaceEntry* FindInterface(const GUID& iid) const;
  // QueryInterface over the descriptor: the object as its root, the AddRef'ed interface into *obj.
  HRESULT GetInterface(void* root, const GUID& iid, void** obj) const;
};

namespace zeb_descriptor {
template <class C, class I>
IInterface* CastTo(void* root) {
  return static_cast<I*>(static_cast<C*>(static_cast<typename C::DescriptorRoot*>(root)));
}

template <class C, class... I>
constexpr std::array<TInterfaceEntry, sizeof...(I)> InterfaceTable() {
  return {TInterfaceEntry{I::IID, &CastTo<C, I>}...};
}
}  // namespace zeb_descriptor

#define ZEB_DESCRIPTOR_MEMBERS_(Class, ParentDescriptor, ...)                                           \
  static constexpr auto ClassInterfaces = ::zeb_descriptor::InterfaceTable<Class __VA_OPT__(, ) __VA_ARGS__>(); \
  static constexpr ::TClassDescriptor StaticClassDescriptor{                                             \
      #Class, ParentDescriptor, ClassInterfaces.data(), static_cast<uint32_t>(ClassInterfaces.size())};

// The first described class of a hierarchy: `DescriptorRoot` names it and ClassDescriptor() is
// introduced. Its IInterface operations are its own to write.
#define ZEB_ROOT_CLASS_DESCRIPTOR(Class, ...)                                 \
 public:                                                                      \
  using DescriptorRoot = Class;                                               \
  ZEB_DESCRIPTOR_MEMBERS_(Class, nullptr __VA_OPT__(, ) __VA_ARGS__)          \
  virtual const ::TClassDescriptor& ClassDescriptor() const { return StaticClassDescriptor; } \
                                                                              \
 private:

#define ZEB_CLASS_DESCRIPTOR(Class, Parent, ...)                                                \
 public:                                                                                        \
  ZEB_DESCRIPTOR_MEMBERS_(Class, &Parent::StaticClassDescriptor __VA_OPT__(, ) __VA_ARGS__)     \
  const ::TClassDescriptor& ClassDescriptor() const override { return StaticClassDescriptor; } \
                                                                                                \
 private:

#define ZEB_CLASS(Class, Parent, ...)                                                                        \
  ZEB_CLASS_DESCRIPTOR(Class, Parent __VA_OPT__(, ) __VA_ARGS__)                                             \
 public:                                                                                                     \
  HRESULT QueryInterface(const GUID& iid, void** obj) override { return Parent::QueryInterface(iid, obj); } \
  int32_t AddRef() override { return Parent::AddRef(); }                                                    \
  int32_t Release() override { return Parent::Release(); }                                                 \
                                                                                                             \
 private:

// ---- Counted objects ---------------------------------------------------------------------------

class TReferencedObject;

// Creates a counted object: holds its count at 1 while the constructors run, then drops it to 0
// without destroying it. The caller takes the first reference (usually by putting it in a ComPtr).
template <class T, class... Args>
T* NewInstance(Args&&... args);

class TReferencedObject : public IInterface {
  ZEB_ROOT_CLASS_DESCRIPTOR(TReferencedObject, IInterface)

 public:
  TReferencedObject() = default;
  TReferencedObject(const TReferencedObject&) = delete;
  TReferencedObject& operator=(const TReferencedObject&) = delete;
  virtual ~TReferencedObject();

  HRESULT QueryInterface(const GUID& iid, void** obj) override;
  // Atomic; answer the new count. The Release that reaches 0 destroys the object.
  int32_t AddRef() override;
  int32_t Release() override;

  // Destroys an object that nobody references; raises EInvalidPointer ("Invalid Pointer") and
  // leaves the object alive when references remain.
  void Free();
  int32_t RefCount() const { return FRefCount.load(std::memory_order_acquire); }

  static void operator delete(void* p) { ::operator delete(p); }

 protected:
  // Only NewInstance (and the class's own members) may allocate a counted object.
  static void* operator new(std::size_t size) { return ::operator new(size); }
  // Run by NewInstance once the most derived constructor has finished.
  virtual void AfterConstruction();

  std::atomic<int32_t> FRefCount{1};

  template <class T, class... Args>
  friend T* NewInstance(Args&&... args);
};

template <class T, class... Args>
T* NewInstance(Args&&... args) {
  static_assert(std::is_base_of_v<TReferencedObject, T>, "NewInstance creates counted objects");
  T* object = new T(std::forward<Args>(args)...);
  static_cast<TReferencedObject*>(object)->AfterConstruction();
  return object;
}

// ---- Dispatch objects --------------------------------------------------------------------------

// A counted object that also answers late-bound calls: names and calls are resolved by the
// late-binding libraries (SDKGetIDsOfNames, SDKInvoke); no type information is offered.
class TDispatchObject : public TReferencedObject, public IDispatch {
  ZEB_CLASS(TDispatchObject, TReferencedObject, IDispatch)

 public:
  HRESULT GetTypeInfoCount(uint32_t* count) override;
  HRESULT GetTypeInfo(uint32_t index, LCID locale, void** typeInfo) override;
  HRESULT GetIDsOfNames(const GUID& iid, const char* const* names, uint32_t nameCount, LCID locale,
                        DISPID* dispIds) override;
  HRESULT Invoke(DISPID dispId, const GUID& iid, LCID locale, uint16_t flags, DISPPARAMS* params,
                 Variant* result, EXCEPINFO* excepInfo, uint32_t* argErr) override;
};

// A host-owned dispatch object: AddRef and Release answer 0 and change nothing; its owner creates it
// (plainly, or as a member) and frees it.
class TDispatchObjectNoRef : public TDispatchObject {
  ZEB_CLASS_DESCRIPTOR(TDispatchObjectNoRef, TDispatchObject)

 public:
  TDispatchObjectNoRef() { FRefCount.store(0, std::memory_order_release); }

  int32_t AddRef() override { return 0; }
  int32_t Release() override { return 0; }

  static void* operator new(std::size_t size) { return ::operator new(size); }
  static void operator delete(void* p) { ::operator delete(p); }

 protected:
  void AfterConstruction() override {}
};

// ---- Adapted objects and their adapters --------------------------------------------------------

struct IAdapter : IInterface {
  static constexpr GUID IID = MakeGUID("{D5FCB102-3344-4F9A-B86F-5B65ADE61F33}");
  // The adapted object is gone: every later forwarded call fails.
  virtual HRESULT DetachObject() = 0;

 protected:
  ~IAdapter() = default;
};

class TAdapterObject;

// A plain object (owned by whoever created it, not counted) that hands itself out through an adapter.
// Destroying it detaches the adapter, which may live on in a server.
class TAdaptedObject : public IInterface {
  ZEB_ROOT_CLASS_DESCRIPTOR(TAdaptedObject, IInterface)

 public:
  TAdaptedObject() = default;
  TAdaptedObject(const TAdaptedObject&) = delete;
  TAdaptedObject& operator=(const TAdaptedObject&) = delete;
  virtual ~TAdaptedObject();

  HRESULT QueryInterface(const GUID& iid, void** obj) override;
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }

  // Detaches the current adapter, then creates a new adapter of class TAdapter (constructed with this
  // object) and keeps a reference to it.
  template <class TAdapter>
  TAdapter* CreateAdapter() {
    static_assert(std::is_base_of_v<TAdapterObject, TAdapter>, "adapters derive from TAdapterObject");
    TAdapter* adapter = NewInstance<TAdapter>(this);
    KeepAdapter(adapter);
    return adapter;
  }

  // The current adapter, nil before CreateAdapter.
  IAdapter* Adapter() const { return FAdapter.Get(); }

 private:
  void KeepAdapter(IAdapter* adapter);
  void DetachAdapter() noexcept;

  ComPtr<IAdapter> FAdapter;
};

// The base of concrete adapters: every forwarding operation starts with CheckObjectAlive (or takes
// the object through AdaptedObject()), so a server keeping the adapter after the object died gets an
// error status instead of a crash.
class TAdapterObject : public TDispatchObject, public IAdapter {
  ZEB_CLASS(TAdapterObject, TDispatchObject, IAdapter)

 public:
  explicit TAdapterObject(TAdaptedObject* adapted) : FAdaptedObject(adapted) {}

  HRESULT DetachObject() override;

  // Raises EInvalidAccessToObject ("Object accessed after being destroyed") once detached.
  void CheckObjectAlive() const;
  // The adapted object; raises like CheckObjectAlive once detached.
  TAdaptedObject* AdaptedObject() const;

 private:
  TAdaptedObject* FAdaptedObject;  // not counted; nil once the object is gone
};

// ---- Late binding ------------------------------------------------------------------------------
// Through the process-wide late-binding libraries (RT_SDKLibraries.h). None of these raises when a
// library is missing: lookups and calls answer DISP_E_MEMBERNOTFOUND.

// The name lookup of every own dispatch object: walks the class and its ancestors; for each class
// declaring interfaces asks OrdanSDK with each interface in declaration order, then ZebSDK.
HRESULT SDKGetIDsOfNames(const TClassDescriptor& objectClass, const char* const* names, uint32_t nameCount,
                         DISPID* dispIds);
// OrdanSDK first, then ZebSDK, for one known interface.
HRESULT SDKGetIDsOfNamesForInterface(const GUID& iid, const char* const* names, uint32_t nameCount,
                                     DISPID* dispIds);
// DispIDs below 500000 go to ZebSDK, the others to OrdanSDK.
HRESULT SDKInvoke(IInterface* object, const TClassDescriptor* objectClass, DISPID dispId, uint16_t flags,
                  DISPPARAMS* params, Variant* result, EXCEPINFO* excepInfo, uint32_t* argErr);
// ZebSDK's early-bound interface over a plug-in's dispatch object; *out is cleared first and stays nil
// when there is none.
HRESULT SDKGetHardInterfaceByDispatch(const GUID& iid, IDispatch* dispatch, IInterface** out);
// Whether ZebSDK knows the interface, its service name into `name` (cleared first). False without
// ZebSDK; a failing status of the library raises Exception.
bool SDKResolveServiceName(const GUID& iid, std::string& name);
// Hands the host's three adapter callbacks to ZebSDK; nothing without it. A failing status of the
// library raises Exception.
void SDKRegisterHardInterfaceAdaptersFactory(TSdkGetAdapterCallback getAdapter,
                                             TSdkRemoveAdapterCallback removeAdapter,
                                             TSdkResolveServiceNameCallback resolveServiceName);

// ---- Stored-password scrambling ----------------------------------------------------------------
// Only obscures a value: new secrets are not written with EncryptString (stored passwords are
// protected with the per-user key); DecryptString reads values stored in this form.

// The text as Windows-1252 (unmappable characters become "?"), scrambled, as upper-case hex: two
// digits per byte. Empty gives empty.
std::string EncryptString(const std::string& text);
// The reverse; a text that is not whole hex pairs gives an empty text.
std::string DecryptString(const std::string& text);
