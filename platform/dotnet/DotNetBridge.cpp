/*
 * Carries calls and values between the host's IDispatch objects and managed objects in the Mono
 * runtime. Outward, WrapManaged gives a managed object a TManagedDispatch whose calls go to static
 * methods of the bridge class; inward, HostToManaged has a proxy made whose calls return through
 * HostInvokeNative. ToManaged and ToVariant convert the values for both directions and unwrap an
 * object that comes home. LoadBridgeInto must have succeeded before a bridge method is called, and
 * WrapManaged sees to that for its object's domain. The shared state is one TBridgeState, with
 * separate locks for loading, wrappers and queued releases.
 */
#include "platform/dotnet/DotNetBridge.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <vector>

#include "base/RT_Exceptions.h"
#include "platform/dotnet/DotNetRuntime.h"
#include "platform/dotnet/MonoEntries.h"
#include "platform/SafeCall.h"

namespace {

// Answered only by the bridge's own IDispatch objects, so that one coming back is recognised.
constexpr GUID kManagedDispatchIID = MakeGUID("{96FEA504-92C1-4F30-93C2-F4A6FEA126A4}");

// Looked up once, after the first successful load, and used for every domain from then on.
struct TBridgeMethods {
  MonoMethod* GetDispId = nullptr;
  MonoMethod* Invoke = nullptr;
  MonoMethod* WrapperOf = nullptr;
  MonoMethod* Remember = nullptr;
  MonoMethod* Forget = nullptr;
  MonoMethod* MakeHost = nullptr;
  MonoMethod* NativeOf = nullptr;
};

struct TBridgeState {
  std::mutex Lock;  // the file, the loaded domains, the methods
  std::string AssemblyFile;
  std::set<MonoDomain*> Domains;
  TBridgeMethods Methods;
  bool Bound = false;
  // Held while a managed object's wrapper is looked up, made or dropped: one wrapper per object.
  std::mutex WrapperLock;
  // Host objects whose proxies the collector finalised, released on the next bridge call.
  std::mutex ReleaseLock;
  std::vector<IInterface*> Released;
};

TBridgeState& Bridge() {
  static TBridgeState* state = new TBridgeState;  // used until the process ends
  return *state;
}

const TBridgeMethods& Methods() { return Bridge().Methods; }

// Releases the host objects whose proxies were finalised (the finalizer only queues them, so that
// host objects are never released on the collector's thread).
void ReleaseFinalizedHostObjects() {
  std::vector<IInterface*> released;
  {
    // The queue is only swapped under the lock. Release can run any host code, which must not find
    // the lock taken if it leads back here.
    std::lock_guard lock(Bridge().ReleaseLock);
    released.swap(Bridge().Released);
  }
  for (IInterface* object : released) object->Release();
}

// Runs in the domain given, then back in the thread's previous one.
class TInDomain {
 public:
  explicit TInDomain(MonoDomain* domain) : FEntries(AttachedMono()), FPrevious(FEntries.domain_get()) {
    // A null domain means staying in the current one.
    if (domain && domain != FPrevious) FEntries.domain_set(domain, 0);
  }
  ~TInDomain() {
    // Compares with the domain current now, so the thread is put back whatever was entered in
    // between.
    if (FEntries.domain_get() != FPrevious) FEntries.domain_set(FPrevious, 0);
  }
  TInDomain(const TInDomain&) = delete;
  TInDomain& operator=(const TInDomain&) = delete;

 private:
  TMonoEntries& FEntries;
  MonoDomain* FPrevious;
};

// A static method of the managed half; a managed exception raises with its message.
MonoObject* CallBridge(MonoMethod* method, void** args) {
  TMonoEntries& e = AttachedMono();
  MonoObject* failure = nullptr;
  // `args` holds the object pointer itself for a reference parameter, but the address of the value
  // for a value type or an out parameter.
  MonoObject* result = e.runtime_invoke(method, nullptr, args, &failure);
  if (failure) throw Exception("The .NET bridge failed: " + ManagedExceptionText(failure));
  return result;
}

template <class T>
T Unboxed(MonoObject* boxed) {
  // A null result becomes a zero value. T has to match the boxed type exactly, as the bytes are
  // read without a test.
  return boxed ? *static_cast<T*>(AttachedMono().object_unbox(boxed)) : T{};
}

MonoObject* ArrayItem(MonoArray* array, uintptr_t index) {
  return *reinterpret_cast<MonoObject**>(AttachedMono().array_addr_with_size(array, sizeof(void*), index));
}

void SetArrayItem(MonoArray* array, uintptr_t index, MonoObject* value) {
  TMonoEntries& e = AttachedMono();
  // Storing a reference with a plain assignment would hide it from the collector, which could then
  // free or move the object unnoticed.
  e.gc_wbarrier_set_arrayref(array, e.array_addr_with_size(array, sizeof(void*), index), value);
}

std::string Utf8(MonoString* text) {
  if (!text) return {};
  TMonoEntries& e = AttachedMono();
  char* utf8 = e.string_to_utf8(text);
  std::string result = utf8 ? utf8 : "";
  // The runtime allocated this copy for the caller, so it goes back to the runtime's own free.
  e.free(utf8);
  return result;
}

// ---- Managed objects as IDispatch ----------------------------------------------------------------

MonoObject* ToManaged(const Variant& value, MonoDomain* domain);
Variant ToVariant(MonoObject* object);

// Gives a managed object the host's reference counting. A GC handle keeps the object alive while
// the wrapper exists, and calls are made in the object's own domain.
class TManagedDispatch final : public IDispatch {
 public:
  TManagedDispatch(uint32_t handle, MonoDomain* domain) : FHandle(handle), FDomain(domain) {}

  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    if (!obj) return E_POINTER;
    *obj = nullptr;
    // The private identifier is how HostToManaged finds out that a host pointer is one of these
    // wrappers.
    if (iid != IInterface::IID && iid != IDispatch::IID && iid != kManagedDispatchIID) return E_NOINTERFACE;
    AddRef();
    *obj = static_cast<IDispatch*>(this);
    return S_OK;
  }
  int32_t AddRef() override { return ++FCount; }
  int32_t Release() override {
    const int32_t count = --FCount;
    if (count != 0) return count;
    bool doomed = false;
    {
      // WrapManaged holds this lock from looking a wrapper up until it has tried to take a
      // reference. Passing through the lock before the delete ensures that it never touches a
      // wrapper already destroyed.
      std::lock_guard lock(Bridge().WrapperLock);
      doomed = FCount.load() == 0;
      if (doomed) Forget();
    }
    if (doomed) delete this;
    return 0;
  }
  // A reference unless the last one is already gone.
  bool TryAddRef() {
    // Once the count has reached 0 it is never raised again from here. A failed exchange loads the
    // present count, so the loop tests it afresh.
    int32_t count = FCount.load();
    while (count > 0)
      if (FCount.compare_exchange_weak(count, count + 1)) return true;
    return false;
  }

  HRESULT GetTypeInfoCount(uint32_t* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(uint32_t, LCID, void** typeInfo) override {
    if (typeInfo) *typeInfo = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetIDsOfNames(const GUID&, const char* const* names, uint32_t nameCount, LCID, DISPID* dispIds) override;
  HRESULT Invoke(DISPID dispId, const GUID&, LCID, uint16_t flags, DISPPARAMS* params, Variant* result,
                 EXCEPINFO* excepInfo, uint32_t* argErr) override;

  MonoDomain* Domain() const { return FDomain; }
  // Asked for anew each time, because the collector may move the object between calls.
  MonoObject* Target() const { return AttachedMono().gchandle_get_target(FHandle); }
  void MarkForgotten() { FForgotten = true; }

 private:
  // Private, so that Release is the only way to destroy a wrapper.
  ~TManagedDispatch() {
    try {
      AttachedMono().gchandle_free(FHandle);
    } catch (...) {
    }
  }
  void Forget() noexcept {
    if (FForgotten) return;
    try {
      TInDomain in(FDomain);
      void* self = this;
      // The object alone would not say which wrapper is meant: WrapManaged may have remembered a
      // newer one since this one's count reached 0.
      void* args[] = {Target(), &self};
      CallBridge(Methods().Forget, args);
    } catch (...) {
    }
  }

  // Starts at 0; the ComPtr in WrapManaged holds the first reference.
  std::atomic<int32_t> FCount{0};
  uint32_t FHandle;
  MonoDomain* FDomain;
  bool FForgotten = false;
};

HRESULT TManagedDispatch::GetIDsOfNames(const GUID&, const char* const* names, uint32_t nameCount, LCID,
                                        DISPID* dispIds) {
  if (!names || !dispIds || nameCount == 0) return E_INVALIDARG;
  // Set before anything can fail, so the caller never reads an id that was not filled in.
  for (uint32_t i = 0; i < nameCount; ++i) dispIds[i] = DISPID_UNKNOWN;
  // SafeCall turns an exception into a status, as none may leave through the IDispatch interface.
  const HRESULT status = SafeCall(
      [&] {
        ReleaseFinalizedHostObjects();
        TInDomain in(FDomain);
        TMonoEntries& e = AttachedMono();
        void* args[] = {Target(), e.string_new(FDomain, names[0] ? names[0] : "")};
        dispIds[0] = Unboxed<int32_t>(CallBridge(Methods().GetDispId, args));
      },
      FailRuntimeCallFromFrame);
  if (Failed(status)) return status;
  // Named arguments are not supported: their names are unknown.
  if (dispIds[0] == DISPID_UNKNOWN || nameCount > 1) return DISP_E_UNKNOWNNAME;
  return S_OK;
}

HRESULT TManagedDispatch::Invoke(DISPID dispId, const GUID&, LCID, uint16_t flags, DISPPARAMS* params,
                                 Variant* result, EXCEPINFO* excepInfo, uint32_t* argErr) {
  const uint32_t count = params ? params->cArgs : 0;
  if (count && !params->rgvarg) return E_INVALIDARG;
  const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
  const uint32_t named = params ? params->cNamedArgs : 0;
  // The one named argument accepted is the value of a property put, marked DISPID_PROPERTYPUT.
  if (named > 1 || (named == 1 && (!put || !params->rgdispidNamedArgs || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)))
    return DISP_E_PARAMNOTFOUND;
  // The first argument is the last array element; a put's value (element 0) comes last.
  auto argument = [&](uint32_t i) -> Variant& { return params->rgvarg[count - 1 - i]; };
  // Shared with the failure handler below, which reads it to tell which argument was in hand.
  uint32_t converting = 0;
  // A failure while the arguments are converted is a type mismatch of that argument; any later one
  // is the call's exception, with its text.
  const auto failure = [&](HRESULT) noexcept -> HRESULT {
    if (converting < count) {
      // Turned back into a place in rgvarg: of three arguments, the first is reported as 2.
      if (argErr) *argErr = count - 1 - converting;
      return DISP_E_TYPEMISMATCH;
    }
    if (excepInfo) {
      excepInfo->scode = DISP_E_EXCEPTION;
      excepInfo->Description = LocalThreadErrorInfo().Description;
    }
    return DISP_E_EXCEPTION;
  };
  return SafeCall([&]() -> HRESULT {
    ReleaseFinalizedHostObjects();
    TInDomain in(FDomain);
    TMonoEntries& e = AttachedMono();
    MonoArray* args = e.array_new(FDomain, e.get_object_class(), count);
    std::vector<MonoObject*> given(count, nullptr);
    for (converting = 0; converting < count; ++converting) {
      // The reference is noted as well as stored, for the comparison after the call.
      given[converting] = ToManaged(argument(converting), FDomain);
      SetArrayItem(args, converting, given[converting]);
    }
    // From here on the failure handler reports an exception of the call and no longer a mismatched
    // argument.
    converting = count;
    int32_t id = dispId, callFlags = flags, failing = -1;
    MonoObject* answer = nullptr;
    MonoString* error = nullptr;
    // The numbers go in by address, and the last three are filled in by the callee: the answer,
    // the error text and the number of a failing argument. `failing` keeps its -1 when no argument
    // is to blame.
    void* callArgs[] = {Target(), &id, &callFlags, args, &answer, &error, &failing};
    const HRESULT status = Unboxed<int32_t>(CallBridge(Methods().Invoke, callArgs));
    if (Failed(status)) {
      // The managed side counts arguments from the first, so the number is reversed for rgvarg;
      // with three arguments, 0 becomes 2.
      if (status == DISP_E_TYPEMISMATCH && argErr && failing >= 0) *argErr = count - 1 - static_cast<uint32_t>(failing);
      if (status == DISP_E_EXCEPTION && excepInfo) {
        excepInfo->scode = status;
        excepInfo->Source = ".NET";
        excepInfo->Description = Utf8(error);
      }
      return status;
    }
    // By-reference arguments take what the callee left where it changed them.
    for (uint32_t i = 0; i < count; ++i) {
      if (!argument(i).IsByRef()) continue;
      MonoObject* now = ArrayItem(args, i);
      // Decided by reference, not by value: an element still pointing at the object passed in
      // leaves the caller's variable alone.
      if (now != given[i]) argument(i).Deref() = ToVariant(now);
    }
    if (result) *result = ToVariant(answer);
    return S_OK;
  }, failure);
}

ComPtr<IDispatch> WrapManaged(MonoObject* object) {
  TMonoEntries& e = AttachedMono();
  MonoDomain* domain = e.object_get_domain(object);
  // The bridge methods may be unbound until this has succeeded, so it precedes every CallBridge.
  if (!LoadBridgeInto(domain)) throw Exception(RuntimeErrorText(E_FAIL));
  TInDomain in(domain);
  // Held from the lookup until the new wrapper is remembered; otherwise two threads could each
  // make a wrapper for the same object.
  std::lock_guard lock(Bridge().WrapperLock);
  void* lookup[] = {object};
  if (auto* existing = static_cast<TManagedDispatch*>(Unboxed<void*>(CallBridge(Methods().WrapperOf, lookup))))
    if (existing->TryAddRef()) return ComPtr<IDispatch>::Adopt(existing);
  // The handle is strong but not pinning: the object stays alive and may still be moved.
  auto* wrapper = new TManagedDispatch(e.gchandle_new(object, 0), domain);
  ComPtr<IDispatch> answer(wrapper);
  void* self = wrapper;
  void* remember[] = {object, &self};
  try {
    CallBridge(Methods().Remember, remember);
  } catch (...) {
    wrapper->MarkForgotten();  // never remembered: nothing to forget (and the lock is held)
    throw;
  }
  return answer;
}

// ---- Values across the bridge --------------------------------------------------------------------

MonoObject* HostToManaged(IInterface* host, MonoDomain* domain) {
  if (!host) return nullptr;
  IInterface* own = nullptr;
  // Asks for the bridge's private identifier first, so that a managed object does not end up as a
  // proxy around its own wrapper.
  if (Succeeded(host->QueryInterface(kManagedDispatchIID, reinterpret_cast<void**>(&own))) && own) {
    auto* wrapper = static_cast<TManagedDispatch*>(static_cast<IDispatch*>(own));
    // An object of another domain cannot be handed over directly; its wrapper is then treated like
    // any other host object.
    MonoObject* target = wrapper->Domain() == domain ? wrapper->Target() : nullptr;
    own->Release();
    if (target) return target;  // a managed object of this domain comes back as itself
  }
  // A host object whose AddRef and Release answer the same number counts nothing (it lives as long
  // as its owner keeps it): its proxy holds no reference and never releases one.
  const int32_t added = host->AddRef();
  // An object holding two references answers 3 and then 2, which differ, so it counts. One that
  // answers -1 both times does not.
  uint8_t counted = host->Release() != added ? 1 : 0;
  if (counted) host->AddRef();  // the proxy's reference
  void* native = host;
  void* args[] = {&native, &counted};
  try {
    return CallBridge(Methods().MakeHost, args);
  } catch (...) {
    // No proxy came into being, so the reference meant for it is given back.
    if (counted) host->Release();
    throw;
  }
}

MonoObject* ToManaged(const Variant& value, MonoDomain* domain) {
  // By-reference values are passed by what they point at; the callers write changes back
  // themselves.
  const Variant& v = value.Deref();
  TMonoEntries& e = AttachedMono();
  switch (v.Type()) {
    case varEmpty:
    case varNull:
      return nullptr;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varError: {
      int32_t number = static_cast<int32_t>(v.RawInt());
      return e.value_box(domain, e.get_int32_class(), &number);
    }
    case varLongWord:
    case varInt64:
    case varUInt64: {
      // An unsigned 32-bit value such as 4294967295 does not fit a signed 32-bit number, so it
      // travels as 64 bits.
      int64_t number = v.RawInt();
      return e.value_box(domain, e.get_int64_class(), &number);
    }
    case varSingle:
    case varDouble:
    case varCurrency:
    case varDate: {
      // Currency and date lose their kind here: .NET sees a plain double, and ToVariant makes a
      // double of it on the way back.
      double number = v.AsDouble();
      return e.value_box(domain, e.get_double_class(), &number);
    }
    case varBoolean: {
      // A managed Boolean is one byte wide, and value_box copies as many bytes as the class has.
      uint8_t flag = v.AsBool() ? 1 : 0;
      return e.value_box(domain, e.get_boolean_class(), &flag);
    }
    case varOleStr:
      return reinterpret_cast<MonoObject*>(e.string_new(domain, v.AsString().c_str()));
    case varDispatch:
    case varUnknown:
      return HostToManaged(v.AsInterface().Get(), domain);
    default:
      // When an argument of TManagedDispatch::Invoke causes this, the caller gets
      // DISP_E_TYPEMISMATCH with the argument's place.
      throw EVariantError(std::string("A value of kind ") + VarTypeName(v.Type()) + " cannot be passed to .NET");
  }
}

Variant ToVariant(MonoObject* object) {
  if (!object) return Variant();
  TMonoEntries& e = AttachedMono();
  MonoClass* type = e.object_get_class(object);
  // The class is compared exactly, so a boxed value of another type, such as a byte or an enum,
  // falls through to the object cases at the end.
  if (type == e.get_int32_class()) return Variant(Unboxed<int32_t>(object));
  if (type == e.get_boolean_class()) return Variant(Unboxed<uint8_t>(object) != 0);
  if (type == e.get_double_class()) return Variant(Unboxed<double>(object));
  if (type == e.get_int64_class()) return Variant(Unboxed<int64_t>(object));
  if (type == e.get_string_class()) return Variant(Utf8(reinterpret_cast<MonoString*>(object)));
  void* args[] = {object};
  // A proxy of a host object yields the host pointer it stands for, so the host gets its own
  // object back and not a wrapper around the proxy.
  if (auto* host = static_cast<IInterface*>(Unboxed<void*>(CallBridge(Methods().NativeOf, args)))) {
    ComPtr<IDispatch> dispatch;
    // The IDispatch form is preferred, as late-bound calls need it; without it the plain interface
    // is passed on.
    if (Succeeded(host->QueryInterface(IDispatch::IID, dispatch.PutVoid())) && dispatch) return Variant(dispatch.Get());
    return Variant(host);
  }
  return Variant(WrapManaged(object).Get());
}

// ---- The managed half's native calls -------------------------------------------------------------

// HostObject.InvokeNative: a late-bound call by name on the host object; by-reference values come
// back into the array. Never raises into managed code: failures are the status and the text.
int32_t HostInvokeNative(void* native, MonoString* name, int32_t flags, MonoArray* values, MonoArray* byRef,
                         MonoObject** result, MonoString** error) {
  TMonoEntries& e = AttachedMono();
  MonoDomain* domain = e.domain_get();
  std::string text;
  HRESULT status = S_OK;
  // A C++ exception must not unwind through the managed frames that called this function, so
  // everything that may throw runs inside.
  const HRESULT raised = SafeCall([&] {
    ReleaseFinalizedHostObjects();
    auto* host = static_cast<IInterface*>(native);
    ComPtr<IDispatch> dispatch;
    if (!host || Failed(host->QueryInterface(IDispatch::IID, dispatch.PutVoid())) || !dispatch)
      throw Exception("The host object offers no late-bound calls");
    const std::string member = Utf8(name);
    const uintptr_t count = values ? e.array_length(values) : 0;
    // `storage` gets its full size at once and is not resized later, because by-reference
    // arguments keep pointers to its elements.
    std::vector<Variant> storage(count), args(count);
    for (uintptr_t i = 0; i < count; ++i) {
      storage[i] = ToVariant(ArrayItem(values, i));
      // `byRef` is an array of one-byte flags running parallel to `values`.
      const bool reference = byRef && *e.array_addr_with_size(byRef, 1, i) != 0;
      args[i] = reference ? Variant::ByRef(&storage[i]) : storage[i];
    }
    Variant answer;
    status = DispatchCallByName(dispatch.Get(), member, static_cast<uint16_t>(flags), args, &answer, &text);
    if (Succeeded(status)) {
      // Changed values return only after a successful call; on failure the managed array stays as
      // it was.
      for (uintptr_t i = 0; i < count; ++i)
        if (args[i].IsByRef()) SetArrayItem(values, i, ToManaged(storage[i], domain));
      e.gc_wbarrier_generic_store(result, ToManaged(answer, domain));
    } else if (text.empty()) {
      char code[16];
      // Needs 10 characters including the terminator. E_FAIL, for example, reads $80004005.
      std::snprintf(code, sizeof code, "$%08X", static_cast<uint32_t>(status));
      text = status == DISP_E_UNKNOWNNAME || status == DISP_E_MEMBERNOTFOUND
                 ? "The host object has no member " + member
                 : "The host object's " + member + " answered " + code;
    }
  });
  // An exception, including one from converting the results, replaces the status and text of the
  // call itself.
  if (Failed(raised)) {
    status = E_FAIL;
    text = LocalThreadErrorInfo().Description;
  }
  // Written through the write barrier because `error` points at a managed reference. On success it
  // is left untouched.
  if (Failed(status)) e.gc_wbarrier_generic_store(error, reinterpret_cast<MonoObject*>(e.string_new(domain, text.c_str())));
  return status;
}

// HostObject's finalizer: the release waits for the next bridge call.
void HostReleaseNative(void* native) {
  if (!native) return;
  std::lock_guard lock(Bridge().ReleaseLock);
  // Only queued: this runs on the collector's thread, and the host's Release is left to
  // ReleaseFinalizedHostObjects.
  Bridge().Released.push_back(static_cast<IInterface*>(native));
}

MonoMethod* BridgeMethod(MonoClass* type, const char* name, int parameters) {
  // The number of parameters is part of the search, so a method whose parameter count has changed
  // is reported as lacking.
  MonoMethod* method = AttachedMono().class_get_method_from_name(type, name, parameters);
  if (!method) throw Exception(std::string("The .NET bridge assembly lacks ") + name);
  return method;
}

}  // namespace

void SetDotNetBridgeAssembly(const std::string& absoluteFile) {
  std::lock_guard lock(Bridge().Lock);
  // Affects only domains loaded afterwards. LoadBridgeInto checks that the path is absolute and
  // names a file.
  Bridge().AssemblyFile = absoluteFile;
}

std::string DotNetBridgeAssembly() {
  std::lock_guard lock(Bridge().Lock);
  return Bridge().AssemblyFile;
}

// Ties two managed declarations to the native functions by their full names. This has to be done
// before managed code first calls them, and the native parameters must agree with the managed
// ones.
void RegisterBridgeCalls() {
  TMonoEntries& e = AttachedMono();
  e.add_internal_call("ZebBridge.HostObject::InvokeNative", reinterpret_cast<const void*>(&HostInvokeNative));
  e.add_internal_call("ZebBridge.HostObject::ReleaseNative", reinterpret_cast<const void*>(&HostReleaseNative));
}

bool LoadBridgeInto(MonoDomain* domain) {
  TBridgeState& state = Bridge();
  std::lock_guard lock(state.Lock);
  // Makes repeated calls cheap; WrapManaged comes through here each time.
  if (state.Domains.count(domain)) return true;
  const std::string file = state.AssemblyFile;
  std::error_code ec;
  // With the error code argument is_regular_file does not throw, so a path that cannot be examined
  // counts as missing.
  if (file.empty() || !std::filesystem::path(file).is_absolute() || !std::filesystem::is_regular_file(file, ec)) {
    FailRuntimeCall("The .NET bridge assembly " + (file.empty() ? std::string("(none given)") : file) + " is missing",
                    E_FAIL);
    return false;
  }
  TMonoEntries& e = AttachedMono();
  // The assembly is opened with its domain current, and the thread's former domain returns on
  // every way out.
  TInDomain in(domain);
  MonoAssembly* assembly = e.domain_assembly_open(domain, file.c_str());
  if (!assembly) {
    FailRuntimeCall("The .NET bridge assembly " + file + " cannot be loaded", E_FAIL);
    return false;
  }
  if (!state.Bound) {
    MonoClass* type = e.class_from_name(e.assembly_get_image(assembly), "ZebBridge", "DispatchBridge");
    // Lets a missing class or method end as a recorded error and a false answer, like the failures
    // above.
    const HRESULT bound = SafeCall([&] {
      if (!type) throw Exception("The .NET bridge assembly " + file + " lacks its bridge class");
      TBridgeMethods& m = state.Methods;
      m.GetDispId = BridgeMethod(type, "GetDispId", 2);
      m.Invoke = BridgeMethod(type, "Invoke", 7);
      m.WrapperOf = BridgeMethod(type, "WrapperOf", 1);
      m.Remember = BridgeMethod(type, "Remember", 2);
      m.Forget = BridgeMethod(type, "Forget", 2);
      m.MakeHost = BridgeMethod(type, "MakeHost", 2);
      m.NativeOf = BridgeMethod(type, "NativeOf", 1);
    }, FailRuntimeCallFromFrame);
    if (Failed(bound)) return false;
    // Set only when all seven methods were found; after a failure the next call binds them again.
    state.Bound = true;
  }
  // Entered last, so a domain whose load failed is tried again and not taken for ready.
  state.Domains.insert(domain);
  return true;
}

ComPtr<IDispatch> ManagedObjectAsDispatch(MonoObject* object) {
  if (!object) return nullptr;
  return WrapManaged(object);
}
