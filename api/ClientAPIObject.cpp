/*
 * Puts the client API behind an interface whose methods answer an HRESULT, and makes the same
 * methods callable by late binding. Shaped table rows expand into methods that run a client_api
 * function inside SafeCall or SafeCallText, so errors become statuses; some hand-written methods
 * go through the exports bound by BindClientAPI instead. For late binding, each row also gets an
 * invoke handler built from the method's parameter types, which converts the arguments, calls the
 * method and writes the outputs back. The constructor has the handlers registered, once per
 * process, and a factory installed at program start creates the objects.
 */
#include "api/ClientAPIObject.h"

#include <mutex>
#include <tuple>
#include <type_traits>

#include "api/ClientAPIImpl.h"
#include "base/RT_Exceptions.h"
#include "common/RT_ApiImports.h"
#include "common/RT_ClientImplementation.h"
#include "platform/SafeCall.h"
#include "common/RT_SDKLibraries.h"

// ---- Shaped operations --------------------------------------------------------------------------

#define ZEB_CAPI_OBJ_PathVoid(Name) \
  HRESULT TClientAPI::Name(const std::string& text) { return SafeCall([&] { client_api::Name(text); }); }
#define ZEB_CAPI_OBJ_PathText(Name)                                    \
  HRESULT TClientAPI::Name(const std::string& path, std::string& result) { \
    return SafeCallText(result, [&] { return client_api::Name(path); });   \
  }
// The output is set before the call, so a failing operation leaves false and not whatever the
// caller had there. The number shapes do the same with 0.
#define ZEB_CAPI_OBJ_PathBool(Name)                                   \
  HRESULT TClientAPI::Name(const std::string& path, bool& result) {    \
    result = false;                                                    \
    return SafeCall([&] { result = client_api::Name(path); });         \
  }
#define ZEB_CAPI_OBJ_PathInt(Name)                                    \
  HRESULT TClientAPI::Name(const std::string& path, int32_t& result) { \
    result = 0;                                                        \
    return SafeCall([&] { result = client_api::Name(path); });         \
  }
#define ZEB_CAPI_OBJ_Void(Name) \
  HRESULT TClientAPI::Name() { return SafeCall([&] { client_api::Name(); }); }
#define ZEB_CAPI_OBJ_GetBool(Name)                             \
  HRESULT TClientAPI::Name(bool& value) {                      \
    value = false;                                             \
    return SafeCall([&] { value = client_api::Name(); });      \
  }
#define ZEB_CAPI_OBJ_SetBool(Name) \
  HRESULT TClientAPI::Name(bool value) { return SafeCall([&] { client_api::Name(value); }); }
#define ZEB_CAPI_OBJ_GetInt(Name)                              \
  HRESULT TClientAPI::Name(int32_t& value) {                   \
    value = 0;                                                 \
    return SafeCall([&] { value = client_api::Name(); });      \
  }
#define ZEB_CAPI_OBJ_SetInt(Name) \
  HRESULT TClientAPI::Name(int32_t value) { return SafeCall([&] { client_api::Name(value); }); }
#define ZEB_CAPI_OBJ_Text(Name) \
  HRESULT TClientAPI::Name(std::string& text) { return SafeCallText(text, [&] { return client_api::Name(); }); }
#define ZEB_CAPI_OBJ_Custom(Name)
// Flat is ignored: the object calls client_api::Name even for a row marked 2, whose export calls
// the Flat function, so the two may answer differently.
#define ZEB_CAPI_OBJ_ROW(Name, Slot, Flat, Shape, Params) ZEB_CAPI_OBJ_##Shape(Name)

TClientAPI::TClientAPI() { RegisterClientAPIDispatch(); }

ZEB_CLIENT_API_TABLE(ZEB_CAPI_OBJ_ROW)

// ---- Custom operations --------------------------------------------------------------------------

HRESULT TClientAPI::GetStringFromFile(const std::string& fileName, const std::string& unused, std::string& text) {
  return SafeCallText(text, [&] {
    // This method goes through the bound export rather than straight to client_api, so
    // BindClientAPI has to come before the call.
    BindClientAPI();
    return CallClientAPI_GetPCharFromFile(fileName, unused);
  });
}

HRESULT TClientAPI::SetFileFromString(const std::string& fileName, const std::string& unused,
                                      const std::string& text) {
  return SafeCall([&] {
    BindClientAPI();
    // The order changes here: the method takes the file name first and the text last, while the
    // export takes the text first. All three are strings, so the compiler would not notice a swap.
    CallClientAPI_SetFileFromPChar(text, fileName, unused);
  });
}

HRESULT TClientAPI::SameFileName(const std::string& name1, const std::string& name2, int32_t mode, bool& same) {
  same = false;
  return SafeCall([&] { same = client_api::SameFileName(name1, name2, mode); });
}

HRESULT TClientAPI::ForceFileNameExtension(const std::string& fileName, const std::string& extension,
                                           std::string& result) {
  return SafeCallText(result, [&] { return client_api::ForceFileNameExtension(fileName, extension); });
}

HRESULT TClientAPI::GetPrefNoRestoreKind(int32_t index, std::string& kind) {
  // An index past the last kind gives an empty text here, while the export leaves the caller's
  // buffer untouched.
  return SafeCallText(kind, [&] { return client_api::GetPrefNoRestoreKind(index).value_or(std::string()); });
}

HRESULT TClientAPI::GetFavoritesThumbnailSize(TSize& size) {
  size = TSize{};
  return SafeCall([&] { size = client_api::GetFavoritesThumbnailSize(); });
}

HRESULT TClientAPI::SetFavoritesThumbnailSize(int32_t width, int32_t height) {
  return SafeCall([&] { client_api::SetFavoritesThumbnailSize(width, height); });
}

HRESULT TClientAPI::Synchronize(IThreadSynchronize* item) {
  return SafeCall([&] { client_api::Synchronize(item); });
}

HRESULT TClientAPI::CheckSynchronize() {
  return SafeCall([&] { client_api::CheckSynchronize(); });
}

HRESULT TClientAPI::RemoveSynchronize(IThreadSynchronize* item) {
  return SafeCall([&] { client_api::RemoveSynchronize(item); });
}

HRESULT TClientAPI::GetCurrentOutputGenerator(IInterface** generator) {
  return SafeCallInterface(generator, [] {
    BindClientAPI();
    return CallClientAPI_GetCurrentOutputGenerator();
  });
}

HRESULT TClientAPI::SetCurrentOutputGenerator(IInterface* generator) {
  return SafeCall([&] {
    BindClientAPI();
    CallClientAPI_SetCurrentOutputGenerator(generator);
  });
}

HRESULT TClientAPI::GetPrevSettings_SpecialKey_SoftwareKorvanAppZeb(int32_t index, std::string& key) {
  return SafeCallText(key, [&] { return client_api::GetPrevSettings_SpecialKey_SoftwareKorvanAppZeb(index); });
}

HRESULT TClientAPI::GetHelpTopic(const std::string& alias, std::string& topic, bool& found) {
  topic.clear();
  found = false;
  return SafeCall([&] { found = client_api::GetHelpTopic(alias, topic); });
}

HRESULT TClientAPI::GetServerName(const std::string& libraryName, std::string& serverName, bool& found) {
  serverName.clear();
  found = false;
  return SafeCall([&] { found = client_api::GetServerName(libraryName, serverName); });
}

HRESULT TClientAPI::GetTranslationManager(ITranslationManager** manager) {
  return SafeCallInterface(manager, [] {
    BindClientAPI();
    return CallClientAPI_GetTranslationManager();
  });
}

HRESULT TClientAPI::GetOptionsManager(IOptionsManager** manager) {
  return SafeCallInterface(manager, [] { return client_api::GetOptionsManager(); });
}

HRESULT TClientAPI::UpdateFont(void* logFont, int32_t& changed) {
  changed = 0;
  return SafeCall([&] {
    BindClientAPI();
    changed = Bool32(CallClientAPI_UpdateFont(logFont));
  });
}

HRESULT TClientAPI::GetRecentLayout(int32_t index, std::string& layout) {
  return SafeCallText(layout, [&] { return client_api::GetRecentLayout(index); });
}

HRESULT TClientAPI::GetAnalyticsMonitor(IInterface** monitor) {
  // Hands SafeCallInterface an empty pointer, so the caller gets no monitor object.
  return SafeCallInterface(monitor, [] { return ComPtr<IInterface>(); });
}

// ---- Late binding -------------------------------------------------------------------------------
// One invoke handler per operation, made from the operation's parameter list: the parameters that go
// in are read from the call's arguments in their natural order; an out-parameter is written back
// into its argument when the caller passed one by reference, and the last out-parameter is the
// call's result.

namespace {

// Describes how one parameter type travels through a late-bound call. Storage owns the value while
// the call runs, Read makes it from an argument, Pass gives the method what its signature asks
// for, and Result turns an output into a Variant. The general template has no body, so an
// operation with an unsupported parameter type fails to compile.
template <class T>
struct TDispParam;

template <class T>
struct TDispInParam {
  static constexpr bool IsOut = false;
};
template <class T>
struct TDispOutParam {
  static constexpr bool IsOut = true;
};

template <>
struct TDispParam<const std::string&> : TDispInParam<std::string> {
  using Storage = std::string;
  static Storage Read(const Variant& v) { return v.Deref().AsString(); }
  static const std::string& Pass(Storage& s) { return s; }
};
template <>
struct TDispParam<int32_t> : TDispInParam<int32_t> {
  using Storage = int32_t;
  static Storage Read(const Variant& v) { return v.Deref().AsInt(); }
  static int32_t Pass(Storage& s) { return s; }
};
template <>
struct TDispParam<bool> : TDispInParam<bool> {
  using Storage = bool;
  static Storage Read(const Variant& v) { return v.Deref().AsBool(); }
  static bool Pass(Storage& s) { return s; }
};
template <>
struct TDispParam<void*> : TDispInParam<void*> {
  using Storage = void*;
  static Storage Read(const Variant& v) { return reinterpret_cast<void*>(static_cast<intptr_t>(v.Deref().AsInt64())); }
  static void* Pass(Storage& s) { return s; }
};
template <>
struct TDispParam<IInterface*> : TDispInParam<IInterface*> {
  using Storage = ComPtr<IInterface>;
  static Storage Read(const Variant& v) { return v.Deref().AsInterface(); }
  static IInterface* Pass(Storage& s) { return s.Get(); }
};
template <>
struct TDispParam<IThreadSynchronize*> : TDispInParam<IThreadSynchronize*> {
  using Storage = ComPtr<IThreadSynchronize>;
  static Storage Read(const Variant& v) {
    ComPtr<IInterface> object = v.Deref().AsInterface();
    if (!object) return nullptr;
    ComPtr<IThreadSynchronize> item = object.As<IThreadSynchronize>();
    // A null argument is passed on as a null item, but an object of the wrong kind is refused
    // here, before the method is called.
    if (!item) throw Exception("The argument is not a main-thread call item");
    return item;
  }
  static IThreadSynchronize* Pass(Storage& s) { return s.Get(); }
};
template <class T>
struct TDispValueOut : TDispOutParam<T> {
  using Storage = T;
  static Storage Read(const Variant&) { return T{}; }
  static T& Pass(Storage& s) { return s; }
};
template <>
struct TDispParam<std::string&> : TDispValueOut<std::string> {
  static Variant Result(Storage& s) { return Variant(s); }
};
template <>
struct TDispParam<bool&> : TDispValueOut<bool> {
  static Variant Result(Storage& s) { return Variant(s); }
};
template <>
struct TDispParam<int32_t&> : TDispValueOut<int32_t> {
  static Variant Result(Storage& s) { return Variant(s); }
};
template <>
struct TDispParam<TSize&> : TDispValueOut<TSize> {
  static Variant Result(Storage& s) { return Variant::Array({Variant(s.cx), Variant(s.cy)}); }
};
template <class I>
struct TDispParam<I**> : TDispOutParam<I*> {
  using Storage = ComPtr<I>;
  static Storage Read(const Variant&) { return nullptr; }
  static I** Pass(Storage& s) { return s.Put(); }
  static Variant Result(Storage& s) {
    if (ComPtr<IDispatch> dispatch = s.template As<IDispatch>()) return Variant(dispatch.Get());
    return Variant(static_cast<IInterface*>(s.Get()));
  }
};

template <class Method>
struct TDispOperation;

template <class... Params>
struct TDispOperation<HRESULT (IClientAPI_Interface::*)(Params...)> {
  static constexpr size_t kCount = sizeof...(Params);
  // For SameFileName, with two names, a mode and the output same, kCount is 4 and kInCount is 3.
  static constexpr size_t kInCount = (0 + ... + (TDispParam<Params>::IsOut ? 0 : 1));

  template <auto Method>
  static HRESULT Invoke(IClientAPI_Interface* api, DISPPARAMS* params, Variant* result) {
    const uint32_t given = params ? params->cArgs - params->cNamedArgs : 0;
    // Outputs may be left out together but not in part: SameFileName accepts 3 or 4 arguments and
    // rejects 2 or 5. Named arguments are not counted.
    if (given != kInCount && given != kCount) return DISP_E_BADPARAMCOUNT;
    // Arguments arrive last first.
    auto argument = [&](size_t index) -> Variant* {
      if (index >= given) return nullptr;
      // Named arguments sit at the front of rgvarg and the positional ones follow in reverse, so
      // counting back from cArgs finds them: with three positional arguments and no named ones,
      // index 0 is rgvarg[2] and index 2 is rgvarg[0].
      return &params->rgvarg[params->cArgs - 1 - index];
    };
    return InvokeWith<Method>(api, argument, result, std::index_sequence_for<Params...>());
  }

  template <auto Method, class Argument, size_t... I>
  static HRESULT InvokeWith(IClientAPI_Interface* api, Argument& argument, Variant* result, std::index_sequence<I...>) {
    // Holds one value per parameter until the outputs have been written back. The comma fold below
    // fills them from left to right, and next++ runs only in the branch for inputs, so it counts
    // those alone: in GetHelpTopic, alias reads argument 0 while topic and found start out empty.
    std::tuple<typename TDispParam<Params>::Storage...> storage;
    // In-parameters are read from the leading arguments; out-parameters take the positions after
    // the inputs when they are passed at all.
    size_t next = 0;
    ((std::get<I>(storage) = TDispParam<Params>::IsOut ? typename TDispParam<Params>::Storage{}
                                                       : TDispParam<Params>::Read(*ArgumentOrEmpty(argument(next++)))),
     ...);
    const HRESULT status = (api->*Method)(TDispParam<Params>::Pass(std::get<I>(storage))...);
    // A failing call returns before anything is written, so by-reference arguments keep their old
    // values.
    if (Failed(status)) return status;
    // Outputs are looked up after the inputs: in SameFileName, same has index 3, which gives null
    // when 3 arguments came. Input parameters ask for index kCount, which is never below given, so
    // they get null too.
    size_t outIndex = kInCount;
    // Each output overwrites last, so the final one becomes the result: GetHelpTopic returns
    // found, and topic reaches the caller only through a by-reference argument.
    Variant last;
    (WriteOut<Params>(std::get<I>(storage), argument(TDispParam<Params>::IsOut ? outIndex++ : kCount), last), ...);
    if (result) *result = last;
    return S_OK;
  }

  static Variant* ArgumentOrEmpty(Variant* v) {
    static Variant empty;
    return v ? v : &empty;
  }

  template <class P, class S>
  static void WriteOut(S& storage, Variant* argument, Variant& last) {
    // The compile-time test is needed because the input traits have no Result function to call.
    if constexpr (TDispParam<P>::IsOut) {
      last = TDispParam<P>::Result(storage);
      // An argument passed by value has no variable of the caller's behind it, so only a
      // by-reference one is written.
      if (argument && argument->IsByRef()) argument->Deref() = last;
    }
  }
};

template <auto Method>
HRESULT InvokeClientAPIOperation(void*, IInterface* object, const TClassDescriptor*, DISPID, uint16_t, DISPPARAMS* params,
                                 Variant* result, EXCEPINFO* excepInfo, uint32_t*) {
  if (result) result->Clear();
  ComPtr<IClientAPI_Interface> api;
  if (!object || Failed(object->QueryInterface(IClientAPI_Interface::IID, reinterpret_cast<void**>(api.Put())))
      || !api)
    return DISP_E_MEMBERNOTFOUND;
  HRESULT status;
  // The methods of this object answer their own errors as statuses, so what is caught here comes
  // chiefly from converting arguments, which is why the answer is a type mismatch.
  try {
    status = TDispOperation<decltype(Method)>::template Invoke<Method>(api.Get(), params, result);
  } catch (const std::exception& e) {
    if (excepInfo) excepInfo->Description = e.what();
    return DISP_E_TYPEMISMATCH;
  }
  std::string source, description;
  // The order of the tests matters: the thread's error record is taken only when the call failed
  // and there is a place to put it.
  if (Failed(status) && excepInfo && TakeThreadErrorInfo(source, description)) {
    excepInfo->Source = source;
    excepInfo->Description = description;
  }
  return status;
}

#define ZEB_CAPI_DISP_NAME(Name, Slot, Flat, Shape, Params) #Name,
#define ZEB_CAPI_DISP_ID(Name, Slot, Flat, Shape, Params) kClientAPIFirstDispId + Slot,
#define ZEB_CAPI_DISP_HANDLER(Name, Slot, Flat, Shape, Params) &InvokeClientAPIOperation<&IClientAPI_Interface::Name>,
// The three arrays are expanded from the same table in the same order, so an index means the same
// operation in each; the registration loop below relies on it.
const char* const kDispNames[] = {ZEB_CLIENT_API_TABLE(ZEB_CAPI_DISP_NAME)};
const DISPID kDispIds[] = {ZEB_CLIENT_API_TABLE(ZEB_CAPI_DISP_ID)};
const TSdkInvokeHandler kDispHandlers[] = {ZEB_CLIENT_API_TABLE(ZEB_CAPI_DISP_HANDLER)};
static_assert(std::size(kDispNames) == kClientAPIOperationCount, "the client-API object has 179 operations");

ComPtr<IClientAPI_Interface> NewClientAPI() {
  return ComPtr<IClientAPI_Interface>(static_cast<IClientAPI_Interface*>(NewInstance<TClientAPI>()));
}

}  // namespace

bool RegisterClientAPIDispatch() {
  // Concurrent calls wait for the first one, and later calls reuse its outcome. A refused name
  // table counts as done: no handlers are registered, and later calls return false without another
  // attempt.
  static std::once_flag once;
  static bool registered = false;
  std::call_once(once, [] {
    TSDKLibraries& libraries = GetSDKLibraries();
    if (!libraries.RegisterNameTable(IClientAPI_Interface::IID, kDispNames, kDispIds, std::size(kDispIds))) return;
    for (size_t i = 0; i < std::size(kDispIds); ++i) libraries.RegisterInvokeHandler(kDispIds[i], kDispHandlers[i], nullptr);
    registered = true;
  });
  return registered;
}

void InstallClientAPIFactory() { SetClientAPIFactory(&NewClientAPI); }

namespace {
// The application object hands out client-API objects from the program's start on.
const bool gFactoryInstalled = [] {
  // Runs while the program's globals are being initialised, so SetClientAPIFactory must not depend
  // on a global of another source file that may not be set up yet.
  InstallClientAPIFactory();
  return true;
}();
}  // namespace
