/*
 * Implements interface lookup, reference counting, late-bound dispatch and adapter detachment for
 * the base objects, plus a reversible text scrambling. QueryInterface and the late-bound calls
 * both start from the virtual ClassDescriptor(), so they see the most derived class even when run
 * from base code. Dispatch calls go through SafeCall to the SDK functions, which forward to the
 * shared library object from GetSDKLibraries(). An adapted object and its adapter point at each
 * other, and the adapted object's destructor cuts the link so that the adapter can outlive it.
 */
#include "common/RT_AbstractObject.h"

#include "base/RT_Exceptions.h"
#include "platform/SafeCall.h"
#include "common/RT_SDKLibraries.h"
#include "base/RT_Text.h"
#include "platform/CodePages.h"

// ---- Class descriptors -------------------------------------------------------------------------

const TInterfaceEntry* TClassDescriptor::FindInterface(const GUID& iid) const {
  // Starts at the most derived class, so an interface declared again in a descendant is answered
  // with the descendant's cast.
  for (const TClassDescriptor* cls = this; cls; cls = cls->Parent)
    for (uint32_t i = 0; i < cls->InterfaceCount; ++i)
      if (cls->Interfaces[i].IID == iid) return &cls->Interfaces[i];
  return nullptr;
}

// The root must be the address of the DescriptorRoot subobject, because Cast turns the untyped
// pointer straight back into that class; another base's address would give a wrong interface
// pointer. On E_NOINTERFACE the output is already nil.
HRESULT TClassDescriptor::GetInterface(void* root, const GUID& iid, void** obj) const {
  if (!obj) return E_POINTER;
  *obj = nullptr;
  const TInterfaceEntry* entry = FindInterface(iid);
  if (!entry) return E_NOINTERFACE;
  IInterface* intf = entry->Cast(root);
  intf->AddRef();
  // Interfaces form single-inheritance chains, so an interface and its IInterface share one address.
  *obj = intf;
  return S_OK;
}

// ---- TReferencedObject -------------------------------------------------------------------------

TReferencedObject::~TReferencedObject() = default;

HRESULT TReferencedObject::QueryInterface(const GUID& iid, void** obj) {
  return ClassDescriptor().GetInterface(static_cast<DescriptorRoot*>(this), iid, obj);
}

// Relaxed order is enough because taking a further reference publishes no data; destruction is
// ordered by Release.
int32_t TReferencedObject::AddRef() { return FRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }

int32_t TReferencedObject::Release() {
  // Acquire-release order makes writes by threads that dropped their references earlier visible to
  // the destructor. The count is kept in a local because the member is gone after the delete.
  int32_t count = FRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (count == 0) delete this;
  return count;
}

void TReferencedObject::Free() {
  if (FRefCount.load(std::memory_order_acquire) != 0) throw EInvalidPointer();
  delete this;
}

// Drops the construction count without Release, which would destroy the object at 0. If a
// constructor left one reference held elsewhere, the count goes from 2 to 1 and that reference
// stays valid.
void TReferencedObject::AfterConstruction() { FRefCount.fetch_sub(1, std::memory_order_acq_rel); }

// ---- TDispatchObject ---------------------------------------------------------------------------

HRESULT TDispatchObject::GetTypeInfoCount(uint32_t* count) {
  if (count) *count = 0;
  return E_NOTIMPL;
}

HRESULT TDispatchObject::GetTypeInfo(uint32_t, LCID, void** typeInfo) {
  if (typeInfo) *typeInfo = nullptr;
  return E_NOTIMPL;
}

HRESULT TDispatchObject::GetIDsOfNames(const GUID&, const char* const* names, uint32_t nameCount, LCID,
                                       DISPID* dispIds) {
  return SafeCall([&] { return SDKGetIDsOfNames(ClassDescriptor(), names, nameCount, dispIds); });
}

HRESULT TDispatchObject::Invoke(DISPID dispId, const GUID&, LCID, uint16_t flags, DISPPARAMS* params,
                                Variant* result, EXCEPINFO* excepInfo, uint32_t* argErr) {
  return SafeCall([&] {
    // The cast picks one of the object's two IInterface bases, the counted one; a bare this would
    // be ambiguous.
    return SDKInvoke(static_cast<TReferencedObject*>(this), &ClassDescriptor(), dispId, flags, params, result,
                     excepInfo, argErr);
  });
}

// ---- TAdaptedObject / TAdapterObject -----------------------------------------------------------

TAdaptedObject::~TAdaptedObject() { DetachAdapter(); }

HRESULT TAdaptedObject::QueryInterface(const GUID& iid, void** obj) {
  return ClassDescriptor().GetInterface(static_cast<DescriptorRoot*>(this), iid, obj);
}

void TAdaptedObject::KeepAdapter(IAdapter* adapter) {
  ComPtr<IAdapter> fresh(adapter);  // the first reference, before anything else can fail
  // The old adapter is detached before the new one replaces it, so it can no longer reach this
  // object.
  DetachAdapter();
  FAdapter = std::move(fresh);
}

void TAdaptedObject::DetachAdapter() noexcept {
  if (!FAdapter) return;
  // Must precede the Reset: a server may still hold the adapter, and this is the last use of the
  // pointer through which it can be told.
  FAdapter->DetachObject();
  FAdapter.Reset();
}

HRESULT TAdapterObject::DetachObject() {
  // Only the pointer is cleared; the adapter never counted a reference to the object, so there is
  // none to release.
  FAdaptedObject = nullptr;
  return S_OK;
}

void TAdapterObject::CheckObjectAlive() const {
  if (!FAdaptedObject) throw EInvalidAccessToObject();
}

TAdaptedObject* TAdapterObject::AdaptedObject() const {
  CheckObjectAlive();
  return FAdaptedObject;
}

// ---- Late binding ------------------------------------------------------------------------------

HRESULT SDKGetIDsOfNames(const TClassDescriptor& objectClass, const char* const* names, uint32_t nameCount,
                         DISPID* dispIds) {
  // This and the wrappers below pass their arguments on unchanged, and the library object decides
  // which library answers.
  return GetSDKLibraries().GetIDsOfNames(objectClass, names, nameCount, dispIds);
}

HRESULT SDKGetIDsOfNamesForInterface(const GUID& iid, const char* const* names, uint32_t nameCount,
                                     DISPID* dispIds) {
  return GetSDKLibraries().GetIDsOfNamesForInterface(iid, names, nameCount, dispIds);
}

HRESULT SDKInvoke(IInterface* object, const TClassDescriptor* objectClass, DISPID dispId, uint16_t flags,
                  DISPPARAMS* params, Variant* result, EXCEPINFO* excepInfo, uint32_t* argErr) {
  return GetSDKLibraries().Invoke(object, objectClass, dispId, flags, params, result, excepInfo, argErr);
}

HRESULT SDKGetHardInterfaceByDispatch(const GUID& iid, IDispatch* dispatch, IInterface** out) {
  return GetSDKLibraries().GetHardInterfaceByDispatch(iid, dispatch, out);
}

bool SDKResolveServiceName(const GUID& iid, std::string& name) {
  return GetSDKLibraries().ResolveServiceName(iid, name);
}

void SDKRegisterHardInterfaceAdaptersFactory(TSdkGetAdapterCallback getAdapter,
                                             TSdkRemoveAdapterCallback removeAdapter,
                                             TSdkResolveServiceNameCallback resolveServiceName) {
  GetSDKLibraries().RegisterHardInterfaceAdaptersFactory(getAdapter, removeAdapter, resolveServiceName);
}

// ---- Stored-password scrambling ----------------------------------------------------------------

namespace {
// Shared by both directions; changing them makes every stored value unreadable.
constexpr uint16_t ScrambleStartKey = 0x7C3E;
constexpr uint16_t ScrambleMultiplier = 0x5A6D;
constexpr uint16_t ScrambleAddend = 0x2F19;

// The sum is computed as int and cannot overflow: at most (255 + 65535) * 23149 + 12057, about
// 1.52 billion. The cast then keeps the low 16 bits.
uint16_t NextKey(uint16_t key, uint8_t scrambled) {
  return static_cast<uint16_t>((scrambled + key) * ScrambleMultiplier + ScrambleAddend);
}
}  // namespace

std::string EncryptString(const std::string& text) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string ansi = Utf8ToAnsi(text);
  std::string hex;
  hex.reserve(ansi.size() * 2);
  uint16_t key = ScrambleStartKey;
  for (unsigned char plain : ansi) {
    // Only the key's high byte masks the text. "AA" gives 41 xor 7C = 3D, the key becomes 6D78,
    // and 41 xor 6D = 2C, so the result is "3D2C".
    auto scrambled = static_cast<uint8_t>(plain ^ (key >> 8));
    // The key advances on the scrambled byte, not the plain one, so DecryptString can rebuild the
    // same key sequence from its input.
    key = NextKey(key, scrambled);
    hex += Digits[scrambled >> 4];
    hex += Digits[scrambled & 0x0F];
  }
  return hex;
}

std::string DecryptString(const std::string& text) {
  if (text.size() % 2 != 0) return {};
  std::string ansi;
  ansi.reserve(text.size() / 2);
  uint16_t key = ScrambleStartKey;
  for (size_t i = 0; i < text.size(); i += 2) {
    int hi = guid_detail::HexDigit(text[i]), lo = guid_detail::HexDigit(text[i + 1]);
    // One bad digit discards everything decoded so far, so the caller gets an empty text rather
    // than a partial one.
    if (hi < 0 || lo < 0) return {};
    auto scrambled = static_cast<uint8_t>(hi * 16 + lo);
    // Unmask with the current key before advancing it; the reverse order would apply the next
    // byte's key.
    ansi += static_cast<char>(scrambled ^ (key >> 8));
    key = NextKey(key, scrambled);
  }
  return AnsiToUtf8(ansi);
}
