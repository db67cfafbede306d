// The Mono runtime's entries as the binding resolves them from the library it loads, for the
// binding's own files (DotNetRuntime, DotNetBridge); nothing outside platform/dotnet includes this.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ComBase.h"
#include "platform/Dispatch.h"

struct MonoDomain;
struct MonoAssembly;
struct MonoImage;
struct MonoClass;
struct MonoObject;
struct MonoMethod;
struct MonoThread;
struct MonoString;
struct MonoArray;

struct TMonoEntries {
  void (*set_signal_chaining)(int);
  MonoDomain* (*jit_init_version)(const char*, const char*);
  void (*config_parse)(const char*);
  MonoDomain* (*get_root_domain)();
  MonoDomain* (*domain_create_appdomain)(char*, char*);
  int (*domain_set)(MonoDomain*, int);
  MonoDomain* (*domain_get)();
  const char* (*domain_get_friendly_name)(MonoDomain*);
  MonoAssembly* (*domain_assembly_open)(MonoDomain*, const char*);
  MonoImage* (*assembly_get_image)(MonoAssembly*);
  MonoClass* (*class_from_name)(MonoImage*, const char*, const char*);
  MonoObject* (*object_new)(MonoDomain*, MonoClass*);
  MonoMethod* (*class_get_method_from_name)(MonoClass*, const char*, int);
  MonoObject* (*runtime_invoke)(MonoMethod*, void*, void**, MonoObject**);
  MonoClass* (*get_exception_class)();
  MonoMethod* (*object_get_virtual_method)(MonoObject*, MonoMethod*);
  char* (*string_to_utf8)(MonoString*);
  void (*free)(void*);
  uint32_t (*gchandle_new)(MonoObject*, int);
  void (*gchandle_free)(uint32_t);
  MonoThread* (*thread_attach)(MonoDomain*);
  void (*gc_collect)(int);
  int (*gc_max_generation)();
  // The dispatch bridge's.
  void (*add_internal_call)(const char*, const void*);
  MonoObject* (*gchandle_get_target)(uint32_t);
  MonoDomain* (*object_get_domain)(MonoObject*);
  MonoClass* (*object_get_class)(MonoObject*);
  void* (*object_unbox)(MonoObject*);
  MonoObject* (*value_box)(MonoDomain*, MonoClass*, void*);
  MonoString* (*string_new)(MonoDomain*, const char*);
  MonoClass* (*get_object_class)();
  MonoClass* (*get_int32_class)();
  MonoClass* (*get_int64_class)();
  MonoClass* (*get_boolean_class)();
  MonoClass* (*get_double_class)();
  MonoClass* (*get_string_class)();
  MonoArray* (*array_new)(MonoDomain*, MonoClass*, uintptr_t);
  uintptr_t (*array_length)(MonoArray*);
  char* (*array_addr_with_size)(MonoArray*, int, uintptr_t);
  void (*gc_wbarrier_set_arrayref)(MonoArray*, void*, MonoObject*);
  void (*gc_wbarrier_generic_store)(void*, MonoObject*);
};

// The entries once the runtime runs, with the calling thread attached to it.
TMonoEntries& AttachedMono();
// The runtime's root domain (nil before the start).
MonoDomain* MonoRootDomain();
// A managed exception's Message.
std::string ManagedExceptionText(MonoObject* exception);
// Records the text as the calling thread's last runtime failure (RuntimeErrorText) and answers
// the status.
HRESULT FailRuntimeCall(const std::string& text, HRESULT status);
// For SafeCall's onFailure (platform/SafeCall.h): the frame's text becomes the thread's last
// runtime failure too, and the answer is E_FAIL.
HRESULT FailRuntimeCallFromFrame(HRESULT) noexcept;

// ---- The dispatch bridge (DotNetBridge.cpp) ----

// Registers the managed half's native calls; once, right after the runtime starts.
void RegisterBridgeCalls();
// Loads the managed half into the domain when its file exists (once per domain); false when it
// does not, with the reason as the thread's runtime failure.
bool LoadBridgeInto(MonoDomain* domain);
// The managed object as the host sees it: its one bridge IDispatch while that lives. Raises
// Exception when the managed half is missing or fails.
ComPtr<IDispatch> ManagedObjectAsDispatch(MonoObject* object);
