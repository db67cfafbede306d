/*
 * Loads the Mono shared library at run time, resolves its embedding functions into one table, and
 * offers the runtime through counted, COM-style interfaces. CorBindToRuntimeEx binds the library
 * and makes a host; the host's Start boots the root domain, after which it hands out domains; a
 * domain creates an object from an assembly file and returns a handle, whose Unwrap gives the
 * bridge's dispatch object. The binding is one process-wide record, while error text is kept per
 * thread and read back through RuntimeErrorText. Loading must come before Start, and Start before
 * any work on domains.
 */
#include "platform/dotnet/DotNetRuntime.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>

#include "base/RT_Exceptions.h"
#include "platform/dotnet/DotNetBridge.h"
#include "platform/dotnet/MonoEntries.h"
#include "platform/SafeCall.h"

namespace {

// The states follow in order: Bound means Entries is completely filled, Started means Root is set
// as well. Neither flag is ever reset.
struct TBinding {
  std::mutex Lock;
  std::string LibraryName = "libmonosgen-2.0.so.1";
  void* Library = nullptr;
  TMonoEntries Entries{};
  bool Bound = false;
  bool Started = false;
  MonoDomain* Root = nullptr;
};

// The static is initialised once even if threads race here. As the object is never deleted, no
// destructor runs at exit, and a handle released late still finds the function table.
TBinding& Binding() {
  static TBinding* binding = new TBinding;  // the runtime is never unloaded
  return *binding;
}

// Per thread, so a failure's text must be fetched on the thread that made the failing call.
thread_local std::string tLastError;

HRESULT Fail(const std::string& text, HRESULT status = E_FAIL) {
  tLastError = text;
  return status;
}

// Fn is deduced from the table's field, so the field's declared signature is all that gives the
// bare dlsym address a type; a mismatch there would go unnoticed by the compiler.
template <class Fn>
void BindEntry(void* library, Fn& entry, const char* name) {
  entry = reinterpret_cast<Fn>(::dlsym(library, name));
  if (!entry) throw Exception(std::string("Unable to get address : ") + name);
}

// Every entry is required: a library lacking one of them raises at the first missing name. A new
// runtime function needs both a field in TMonoEntries and a line here.
void BindAll(void* library, TMonoEntries& e) {
  BindEntry(library, e.set_signal_chaining, "mono_set_signal_chaining");
  BindEntry(library, e.jit_init_version, "mono_jit_init_version");
  BindEntry(library, e.config_parse, "mono_config_parse");
  BindEntry(library, e.get_root_domain, "mono_get_root_domain");
  BindEntry(library, e.domain_create_appdomain, "mono_domain_create_appdomain");
  BindEntry(library, e.domain_set, "mono_domain_set");
  BindEntry(library, e.domain_get, "mono_domain_get");
  BindEntry(library, e.domain_get_friendly_name, "mono_domain_get_friendly_name");
  BindEntry(library, e.domain_assembly_open, "mono_domain_assembly_open");
  BindEntry(library, e.assembly_get_image, "mono_assembly_get_image");
  BindEntry(library, e.class_from_name, "mono_class_from_name");
  BindEntry(library, e.object_new, "mono_object_new");
  BindEntry(library, e.class_get_method_from_name, "mono_class_get_method_from_name");
  BindEntry(library, e.runtime_invoke, "mono_runtime_invoke");
  BindEntry(library, e.get_exception_class, "mono_get_exception_class");
  BindEntry(library, e.object_get_virtual_method, "mono_object_get_virtual_method");
  BindEntry(library, e.string_to_utf8, "mono_string_to_utf8");
  BindEntry(library, e.free, "mono_free");
  BindEntry(library, e.gchandle_new, "mono_gchandle_new");
  BindEntry(library, e.gchandle_free, "mono_gchandle_free");
  BindEntry(library, e.thread_attach, "mono_thread_attach");
  BindEntry(library, e.gc_collect, "mono_gc_collect");
  BindEntry(library, e.gc_max_generation, "mono_gc_max_generation");
  BindEntry(library, e.add_internal_call, "mono_add_internal_call");
  BindEntry(library, e.gchandle_get_target, "mono_gchandle_get_target");
  BindEntry(library, e.object_get_domain, "mono_object_get_domain");
  BindEntry(library, e.object_get_class, "mono_object_get_class");
  BindEntry(library, e.object_unbox, "mono_object_unbox");
  BindEntry(library, e.value_box, "mono_value_box");
  BindEntry(library, e.string_new, "mono_string_new");
  BindEntry(library, e.get_object_class, "mono_get_object_class");
  BindEntry(library, e.get_int32_class, "mono_get_int32_class");
  BindEntry(library, e.get_int64_class, "mono_get_int64_class");
  BindEntry(library, e.get_boolean_class, "mono_get_boolean_class");
  BindEntry(library, e.get_double_class, "mono_get_double_class");
  BindEntry(library, e.get_string_class, "mono_get_string_class");
  BindEntry(library, e.array_new, "mono_array_new");
  BindEntry(library, e.array_length, "mono_array_length");
  BindEntry(library, e.array_addr_with_size, "mono_array_addr_with_size");
  BindEntry(library, e.gc_wbarrier_set_arrayref, "mono_gc_wbarrier_set_arrayref");
  BindEntry(library, e.gc_wbarrier_generic_store, "mono_gc_wbarrier_generic_store");
}

// The binding once the runtime runs; the calling thread attached to it.
TMonoEntries& Attached() {
  TBinding& b = Binding();
  // Mono requires a thread to be attached before it touches managed objects. Attaching again is
  // harmless, so callers on any thread simply go through here each time; Root must already be set.
  b.Entries.thread_attach(b.Root);
  return b.Entries;
}

}  // namespace

TMonoEntries& AttachedMono() { return Attached(); }

MonoDomain* MonoRootDomain() { return Binding().Root; }

HRESULT FailRuntimeCall(const std::string& text, HRESULT status) { return Fail(text, status); }

// The incoming status is dropped: the answer is E_FAIL, with the text taken from the thread's
// error record.
HRESULT FailRuntimeCallFromFrame(HRESULT) noexcept { return Fail(LocalThreadErrorInfo().Description); }

// Uses the table without attaching, so the calling thread must be attached already. A fixed text
// stands in whenever the message cannot be obtained.
std::string ManagedExceptionText(MonoObject* exception) {
  TMonoEntries& e = Binding().Entries;
  MonoMethod* getMessage = e.class_get_method_from_name(e.get_exception_class(), "get_Message", 0);
  if (!getMessage) return "a managed exception";
  // The lookup above finds the base class getter; this resolves the override, so an exception type
  // with its own Message is asked for that one.
  MonoMethod* method = e.object_get_virtual_method(exception, getMessage);
  MonoObject* failure = nullptr;
  // The failure pointer makes the invoke hand back an exception thrown by the getter itself
  // instead of leaving it unhandled.
  auto* text = reinterpret_cast<MonoString*>(e.runtime_invoke(method ? method : getMessage, exception, nullptr, &failure));
  if (!text || failure) return "a managed exception";
  char* utf8 = e.string_to_utf8(text);
  // The buffer belongs to Mono's allocator, so it is copied first and then released with
  // mono_free.
  std::string result = utf8 ? utf8 : "";
  e.free(utf8);
  return result;
}

namespace {

// ---- Objects over the runtime -------------------------------------------------------------------

class TCounted {
 public:
  // Drop deletes through this base, so the destructor must be virtual for the derived one to run.
  virtual ~TCounted() = default;

 protected:
  int32_t Add() { return ++FCount; }
  int32_t Drop() {
    // Kept in a local because the object, counter included, may be gone by the return.
    const int32_t count = --FCount;
    if (count == 0) delete this;
    return count;
  }

 private:
  // Starts at zero, so whoever creates an object must call AddRef before handing it out.
  std::atomic<int32_t> FCount{0};
};

// QueryInterface of an object with one interface of its own.
template <class I>
HRESULT QueryOne(I* self, const GUID& iid, void** obj) {
  // The parameter is typed as the interface, not the implementing class, so that the address
  // stored in the untyped result is that of the interface part. The reference added belongs to the
  // caller.
  if (!obj) return E_POINTER;
  *obj = nullptr;
  if (iid != I::IID && iid != IInterface::IID) return E_NOINTERFACE;
  *obj = self;
  self->AddRef();
  return S_OK;
}

#define ZEB_RUNTIME_COUNTING                                   \
  int32_t AddRef() override { return Add(); }                  \
  int32_t Release() override { return Drop(); }

// Owns one GC handle, which keeps the managed object alive until the last Release.
class TObjectHandle : public IObjectHandle, public TCounted {
 public:
  explicit TObjectHandle(uint32_t gcHandle) : FHandle(gcHandle) {}
  // The last Release may come from any thread, hence the attach before freeing.
  ~TObjectHandle() override { Attached().gchandle_free(FHandle); }
  ZEB_RUNTIME_COUNTING
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return QueryOne<IObjectHandle>(this, iid, obj);
  }
  HRESULT Unwrap(Variant& object) override {
    object = Variant();
    return SafeCall(
        [&]() -> HRESULT {
          // Looked up on each call because the handle does not pin: the collector may move the
          // object between calls, so a raw pointer must not be stored.
          MonoObject* target = Attached().gchandle_get_target(FHandle);
          if (!target) return Fail("The managed object is gone", E_UNEXPECTED);
          object = Variant(ManagedObjectAsDispatch(target).Get());
          return S_OK;
        },
        FailRuntimeCallFromFrame);
  }

 private:
  uint32_t FHandle;
};

// Borrows its domain: releasing the wrapper does not unload it, and several wrappers may stand for
// the same domain.
class TAppDomain : public IAppDomain, public TCounted {
 public:
  explicit TAppDomain(MonoDomain* domain) : FDomain(domain) {}
  ZEB_RUNTIME_COUNTING
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return QueryOne<IAppDomain>(this, iid, obj);
  }
  HRESULT GetFriendlyName(std::string& name) override {
    const char* text = Attached().domain_get_friendly_name(FDomain);
    name = text ? text : "";
    return S_OK;
  }
  HRESULT CreateInstanceFrom(const std::string& assemblyFile, const std::string& typeName,
                             IObjectHandle** handle) override {
    if (!handle) return E_POINTER;
    *handle = nullptr;
    tLastError.clear();
    TMonoEntries& e = Attached();
    MonoDomain* previous = e.domain_get();
    e.domain_set(FDomain, 0);
    // The current domain is a per-thread setting, so the guard puts the previous one back on every
    // way out, early failures included.
    struct TRestore {
      TMonoEntries& E;
      MonoDomain* Domain;
      ~TRestore() { E.domain_set(Domain, 0); }
    } restore{e, previous};
    {
      // Probing first answers a missing or unreadable file before the runtime is asked to load
      // anything.
      std::ifstream probe(assemblyFile, std::ios::binary);
      if (!probe) return Fail("Could not load file or assembly '" + assemblyFile + "'", E_INVALIDARG);
    }
    // The bridge first, so that assemblies written against its proxy find it loaded.
    LoadBridgeInto(FDomain);
    // Drops any text the bridge load left, so that what is reported afterwards concerns this
    // creation.
    tLastError.clear();
    MonoAssembly* assembly = e.domain_assembly_open(FDomain, assemblyFile.c_str());
    if (!assembly) return Fail("Could not load file or assembly '" + assemblyFile + "'", E_INVALIDARG);
    // Splits at the last dot: "Shop.Orders.Cart" gives namespace "Shop.Orders" and name "Cart",
    // while plain "Cart" gives an empty namespace.
    const std::size_t dot = typeName.rfind('.');
    const std::string nameSpace = dot == std::string::npos ? "" : typeName.substr(0, dot);
    const std::string name = dot == std::string::npos ? typeName : typeName.substr(dot + 1);
    MonoClass* type = e.class_from_name(e.assembly_get_image(assembly), nameSpace.c_str(), name.c_str());
    if (!type)
      return Fail("Could not load type '" + typeName + "' from assembly '" + assemblyFile + "'", E_INVALIDARG);
    MonoMethod* constructor = e.class_get_method_from_name(type, ".ctor", 0);
    if (!constructor) return Fail("No parameterless constructor defined for type '" + typeName + "'", E_INVALIDARG);
    // This only allocates; the constructor has not run until the invoke below.
    MonoObject* object = e.object_new(FDomain, type);
    if (!object) return Fail("Cannot create an object of type '" + typeName + "'", E_OUTOFMEMORY);
    MonoObject* failure = nullptr;
    e.runtime_invoke(constructor, object, nullptr, &failure);
    if (failure) return Fail(ManagedExceptionText(failure));
    // From here the handle, not this stack frame, keeps the object alive. The 0 asks for an
    // unpinned handle.
    auto* result = new TObjectHandle(e.gchandle_new(object, 0));
    result->AddRef();
    *handle = result;
    return S_OK;
  }

 private:
  MonoDomain* FDomain;
};

// Two interfaces share one count, so a reference taken through either keeps the whole host alive.
class TRuntimeHost : public ICorRuntimeHost, public IGCHost, public TCounted {
 public:
  ZEB_RUNTIME_COUNTING
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    if (!obj) return E_POINTER;
    *obj = nullptr;
    // IInterface is answered from the ICorRuntimeHost side whichever interface is asked, so
    // identity comparisons agree. The casts matter because the two bases lie at different
    // addresses.
    if (iid == ICorRuntimeHost::IID || iid == IInterface::IID)
      *obj = static_cast<ICorRuntimeHost*>(this);
    else if (iid == IGCHost::IID)
      *obj = static_cast<IGCHost*>(this);
    else
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  // Repeated calls succeed without effect, across all hosts, since the state is in the shared
  // binding.
  HRESULT Start() override {
    TBinding& b = Binding();
    std::lock_guard lock(b.Lock);
    if (b.Started) return S_OK;
    // Must precede the JIT's initialisation, which installs Mono's signal handlers; chaining lets
    // signals Mono does not handle reach the handlers installed earlier.
    b.Entries.set_signal_chaining(1);
    b.Entries.config_parse(nullptr);
    b.Root = b.Entries.jit_init_version("zeb", "v4.0.30319");
    if (!b.Root) return Fail("The .NET runtime did not start");
    // Needs the running runtime, and comes before Started lets CreateDomain and the others
    // through.
    RegisterBridgeCalls();
    b.Started = true;
    return S_OK;
  }
  HRESULT CreateDomain(const std::string& name, IAppDomain** domain) override {
    if (!domain) return E_POINTER;
    *domain = nullptr;
    if (!Binding().Started) return Fail("The .NET runtime is not started", E_UNEXPECTED);
    // Mono's parameter is a non-const char pointer, so it gets a private, writable copy.
    std::string friendly = name;
    MonoDomain* made = Attached().domain_create_appdomain(friendly.data(), nullptr);
    if (!made) return S_OK;
    return Answer(made, domain);
  }
  HRESULT GetDefaultDomain(IAppDomain** domain) override {
    if (!domain) return E_POINTER;
    *domain = nullptr;
    if (!Binding().Started) return Fail("The .NET runtime is not started", E_UNEXPECTED);
    return Answer(Binding().Root, domain);
  }
  HRESULT Collect(int32_t generation) override {
    if (!Binding().Started) return Fail("The .NET runtime is not started", E_UNEXPECTED);
    TMonoEntries& e = Attached();
    const int largest = e.gc_max_generation();
    // Out-of-range values mean a full collection: with a largest generation of 1, both -1 and 5
    // collect generation 1, while 0 stays 0.
    e.gc_collect(generation < 0 || generation > largest ? largest : generation);
    return S_OK;
  }

 private:
  static HRESULT Answer(MonoDomain* made, IAppDomain** domain) {
    auto* answer = new TAppDomain(made);
    answer->AddRef();
    *domain = answer;
    return S_OK;
  }
};

}  // namespace

// Has effect only until a load succeeds; later names are ignored. After a failed load another name
// can still be tried.
void SetDotNetRuntimeLibrary(const std::string& fileName) {
  TBinding& b = Binding();
  std::lock_guard lock(b.Lock);
  if (!b.Bound) b.LibraryName = fileName;
}

const std::string& DotNetRuntimeLibrary() { return Binding().LibraryName; }

// Tells that the library is bound, not that the runtime has been started.
bool DotNetRuntimeLoaded() {
  TBinding& b = Binding();
  std::lock_guard lock(b.Lock);
  return b.Bound;
}

void LoadDotNetRuntime() {
  TBinding& b = Binding();
  std::lock_guard lock(b.Lock);
  if (b.Bound) return;
  // RTLD_NOW brings unresolved symbols to light here rather than at a later call; RTLD_GLOBAL
  // offers Mono's symbols to libraries loaded afterwards.
  void* library = ::dlopen(b.LibraryName.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (!library) throw Exception("Unable to load library : " + b.LibraryName);
  // Filled locally and copied only when complete, so a raise halfway leaves the shared table
  // untouched and Bound false.
  TMonoEntries entries{};
  BindAll(library, entries);  // a missing entry raises; the library stays mapped (never unloaded)
  b.Library = library;
  b.Entries = entries;
  b.Bound = true;
}

// The two strings and the number are ignored. A library that cannot be loaded or bound raises an
// Exception instead of answering a status.
HRESULT CorBindToRuntimeEx(const std::string&, const std::string&, uint32_t, const GUID& clsid, const GUID& iid,
                           void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  LoadDotNetRuntime();
  if (clsid != CLSID_CorRuntimeHost) return E_NOINTERFACE;
  auto* host = new TRuntimeHost;
  // A temporary reference for the query: on success the count goes 1, 2, then back to 1 for the
  // caller; for an unsupported interface the Release takes it from 1 to 0 and deletes the host.
  host->AddRef();
  const HRESULT status = host->QueryInterface(iid, out);
  host->Release();
  return status;
}

// The thread's stored text wins over the status, which is used only when no text is stored. A
// status of -1 would then read "$FFFFFFFF".
std::string RuntimeErrorText(HRESULT status) {
  if (!tLastError.empty()) return tLastError;
  char text[48];
  std::snprintf(text, sizeof text, "The .NET runtime answered $%08X", static_cast<uint32_t>(status));
  return text;
}
