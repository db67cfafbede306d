/*
 * Loads two late-binding libraries on demand and forwards calls to the entry points found in them.
 * The operations get their library from TState::Use, which answers null when it cannot serve; that
 * becomes DISP_E_MEMBERNOTFOUND, false or a plain return. Name lookup asks Ordan before Zeb,
 * Invoke picks one of them by DispID, and the adapter, service-name and registration calls go to
 * Zeb alone. Lookup, Invoke and GetHardInterfaceByDispatch hand a failing status back, whereas the
 * service-name and registration calls raise Exception.
 */
#include "common/RT_SDKLibraries.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include "common/RT_AbstractObject.h"
#include "base/RT_Exceptions.h"
#include "platform/Dispatch.h"
#include "platform/DynamicLibrary.h"
#include "platform/SafeCall.h"

namespace {

// One late-binding library: its file, its module once loaded and its entry points. Written only
// under the load lock before `Loaded` is set; read without a lock afterwards.
struct TSDKLibrary {
  // Only the pointer to fileName is kept, so the text must outlive the record, as the string
  // literals in TState do.
  explicit TSDKLibrary(const char* fileName, bool adapterEntries)
      : FileName(fileName), AdapterEntries(adapterEntries) {}

  const char* FileName;  // as the installation names it ("ZebSDK.dll")
  bool AdapterEntries;   // resolves the adapter-side entries too (ZebSDK)
  // Set last, with release order: a thread that reads true with acquire order also sees the module
  // and the entry pointers.
  std::atomic<bool> Loaded{false};
  TDynamicLibrary Module;
  TSdkInvokeDispatch InvokeDispatch = nullptr;
  TSdkGetIDsOfNames GetIDsOfNames = nullptr;
  TSdkGetHardInterfaceByDispatch GetHardInterfaceByDispatch = nullptr;
  TSdkRegisterHardInterfaceAdaptersFactory RegisterHardInterfaceAdaptersFactory = nullptr;
  TSdkRemoveHardInterfaceAdapter RemoveHardInterfaceAdapter = nullptr;
  TSdkResolveServiceName ResolveServiceName = nullptr;
  TSdkRegisterNameTable RegisterNameTable = nullptr;
  TSdkRegisterInvokeHandler RegisterInvokeHandler = nullptr;
};

// An empty folder stays empty; a lone slash would make Load search the root folder.
std::string WithTrailingSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// Keeps the slash: "/opt/app/run" gives "/opt/app/". A path without a slash gives an empty text,
// which Load skips.
std::string FolderOf(const std::string& path) {
  size_t sep = path.rfind('/');
  return sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
}

// The cast keeps the bit pattern of a negative status, so E_UNEXPECTED prints as 0x8000FFFF. That
// is 10 characters and a terminator, which fit into the 16 bytes.
std::string StatusText(HRESULT status) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(status));
  return text;
}

void ClearDispIds(DISPID* dispIds, uint32_t nameCount) {
  for (uint32_t i = 0; i < nameCount; ++i) dispIds[i] = DISPID_UNKNOWN;
}

}  // namespace

struct TSDKLibraries::TState {
  std::string ProgramFolder;
  std::string ModuleFolder;
  std::mutex LoadLock;
  TSDKLibrary Zeb{"ZebSDK.dll", true};
  TSDKLibrary Ordan{"OrdanSDK.dll", false};

  // Use calls this with LoadLock held. An early return leaves Loaded false, so the next Use tries
  // again.
  void Load(TSDKLibrary& lib) {
    std::string path;
    if (!ProgramFolder.empty()) path = FindSharedLibraryFile(ProgramFolder + "System/" + lib.FileName);
    // Tried only when the first search found no file. A file found there that then fails to load
    // does not lead to this folder.
    if (path.empty() && !ModuleFolder.empty()) path = FindSharedLibraryFile(ModuleFolder + lib.FileName);
    if (path.empty() || !lib.Module.Load(path)) return;
    lib.InvokeDispatch = lib.Module.Entry<TSdkInvokeDispatch>(SdkEntryName::InvokeDispatch);
    lib.GetIDsOfNames = lib.Module.Entry<TSdkGetIDsOfNames>(SdkEntryName::GetIDsOfNames);
    if (lib.AdapterEntries) {
      lib.GetHardInterfaceByDispatch =
          lib.Module.Entry<TSdkGetHardInterfaceByDispatch>(SdkEntryName::GetHardInterfaceByDispatch);
      lib.RegisterHardInterfaceAdaptersFactory = lib.Module.Entry<TSdkRegisterHardInterfaceAdaptersFactory>(
          SdkEntryName::RegisterHardInterfaceAdaptersFactory);
      lib.RemoveHardInterfaceAdapter =
          lib.Module.Entry<TSdkRemoveHardInterfaceAdapter>(SdkEntryName::RemoveHardInterfaceAdapter);
      lib.ResolveServiceName = lib.Module.Entry<TSdkResolveServiceName>(SdkEntryName::ResolveServiceName);
      lib.RegisterNameTable = lib.Module.Entry<TSdkRegisterNameTable>(SdkEntryName::RegisterNameTable);
      lib.RegisterInvokeHandler = lib.Module.Entry<TSdkRegisterInvokeHandler>(SdkEntryName::RegisterInvokeHandler);
    }
    // Reached even when InvokeDispatch or GetIDsOfNames did not resolve: such a library counts as
    // loaded, is not tried again, and Use keeps answering null for it.
    lib.Loaded.store(true, std::memory_order_release);
  }

  // The library when it is available, loading it on first need (and again after a failed load);
  // nil otherwise. Never raises: a failure while loading counts as unavailable (its text is the
  // thread's error information).
  const TSDKLibrary* Use(TSDKLibrary& lib) {
    const HRESULT loading = SafeCall([&] {
      if (!lib.Loaded.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(LoadLock);
        // Checks again under the lock, because another thread may have finished loading while this
        // one waited. Relaxed order is enough here, as the mutex already orders the two threads.
        if (!lib.Loaded.load(std::memory_order_relaxed)) Load(lib);
      }
    });
    if (Failed(loading)) return nullptr;
    // Load returns normally when it finds no file or the module does not load, so a successful
    // SafeCall alone does not prove that the library is there.
    if (!lib.Loaded.load(std::memory_order_acquire)) return nullptr;
    return lib.InvokeDispatch && lib.GetIDsOfNames ? &lib : nullptr;
  }
};

TSDKLibraries::TSDKLibraries(std::string programFolder, std::string moduleFolder) : F(new TState()) {
  F->ProgramFolder = WithTrailingSlash(std::move(programFolder));
  F->ModuleFolder = WithTrailingSlash(std::move(moduleFolder));
}

// Defined here, where TState is complete; the unique_ptr could not delete it from the header's
// forward declaration.
TSDKLibraries::~TSDKLibraries() = default;

bool TSDKLibraries::ZebAvailable() { return F->Use(F->Zeb) != nullptr; }

bool TSDKLibraries::OrdanAvailable() { return F->Use(F->Ordan) != nullptr; }

HRESULT TSDKLibraries::GetIDsOfNames(const TClassDescriptor& objectClass, const char* const* names,
                                     uint32_t nameCount, DISPID* dispIds) {
  if (!names || !dispIds || nameCount == 0) return E_INVALIDARG;
  // Both libraries are requested before the search, so a name that Ordan knows still causes Zeb to
  // load. The array order makes Ordan win within a class when both know the names.
  const TSDKLibrary* libraries[] = {F->Use(F->Ordan), F->Use(F->Zeb)};
  const HRESULT status = SafeCall(
      [&]() -> HRESULT {
        // Goes from the class up through its parents, so the nearest class that knows the names
        // wins, even if only Zeb knows them there and Ordan knows them for a parent. One interface
        // has to accept the whole name list in a single call; ids are not combined from several
        // interfaces.
        for (const TClassDescriptor* cls = &objectClass; cls; cls = cls->Parent) {
          for (const TSDKLibrary* lib : libraries) {
            if (!lib) continue;
            for (uint32_t i = 0; i < cls->InterfaceCount; ++i)
              if (Succeeded(lib->GetIDsOfNames(&cls->Interfaces[i].IID, names, nameCount, dispIds))) return S_OK;
          }
        }
        return DISP_E_MEMBERNOTFOUND;
      },
      Answer<DISP_E_MEMBERNOTFOUND>);
  // Failed attempts may have written some ids, so the whole array is reset rather than left half
  // filled.
  if (Failed(status)) ClearDispIds(dispIds, nameCount);
  return status;
}

// Same library order and failure answer as GetIDsOfNames, but for one interface, without a walk
// through parent classes.
HRESULT TSDKLibraries::GetIDsOfNamesForInterface(const GUID& iid, const char* const* names, uint32_t nameCount,
                                                 DISPID* dispIds) {
  if (!names || !dispIds || nameCount == 0) return E_INVALIDARG;
  const TSDKLibrary* libraries[] = {F->Use(F->Ordan), F->Use(F->Zeb)};
  const HRESULT status = SafeCall(
      [&]() -> HRESULT {
        for (const TSDKLibrary* lib : libraries)
          if (lib && Succeeded(lib->GetIDsOfNames(&iid, names, nameCount, dispIds))) return S_OK;
        return DISP_E_MEMBERNOTFOUND;
      },
      Answer<DISP_E_MEMBERNOTFOUND>);
  if (Failed(status)) ClearDispIds(dispIds, nameCount);
  return status;
}

HRESULT TSDKLibraries::Invoke(IInterface* object, const TClassDescriptor* objectClass, DISPID dispId,
                              uint16_t flags, DISPPARAMS* params, Variant* result, EXCEPINFO* excepInfo,
                              uint32_t* argErr) {
  // The id alone decides: SDK_ORDAN_FIRST_DISPID itself goes to Ordan, the number below it to Zeb.
  // If the chosen library is unavailable, the other one is not asked.
  const TSDKLibrary* lib = dispId < SDK_ORDAN_FIRST_DISPID ? F->Use(F->Zeb) : F->Use(F->Ordan);
  if (!lib) {
    // Cleared so that an old value cannot pass for a result; excepInfo and argErr stay untouched
    // on this path.
    if (result) result->Clear();
    return DISP_E_MEMBERNOTFOUND;
  }
  return SafeCall([&] { return lib->InvokeDispatch(object, objectClass, dispId, flags, params, result, excepInfo, argErr); },
                  Answer<E_UNEXPECTED>);
}

HRESULT TSDKLibraries::GetHardInterfaceByDispatch(const GUID& iid, IDispatch* dispatch, IInterface** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  const TSDKLibrary* lib = F->Use(F->Zeb);
  if (!lib || !lib->GetHardInterfaceByDispatch) return DISP_E_MEMBERNOTFOUND;
  const HRESULT status =
      SafeCall([&] { return lib->GetHardInterfaceByDispatch(&iid, dispatch, out); }, Answer<E_UNEXPECTED>);
  // A failing call may still have handed out a reference. It is released here, so the caller has
  // one to release only after success.
  if (Failed(status) && *out) {
    (*out)->Release();
    *out = nullptr;
  }
  return status;
}

bool TSDKLibraries::ResolveServiceName(const GUID& iid, std::string& name) {
  name.clear();
  const TSDKLibrary* lib = F->Use(F->Zeb);
  if (!lib || !lib->ResolveServiceName) return false;
  // Starts false, so a library that returns success without writing it counts as not having found
  // the name.
  bool found = false;
  HRESULT status = lib->ResolveServiceName(&iid, &name, &found);
  // Done before the exception below, so a partly written name does not reach the caller in that
  // case either.
  if (Failed(status) || !found) name.clear();
  if (Failed(status))
    throw Exception("The late-binding library could not resolve the service name of " + GUIDToString(iid) +
                    " (status " + StatusText(status) + ")");
  return found;
}

void TSDKLibraries::RegisterHardInterfaceAdaptersFactory(TSdkGetAdapterCallback getAdapter,
                                                         TSdkRemoveAdapterCallback removeAdapter,
                                                         TSdkResolveServiceNameCallback resolveServiceName) {
  const TSDKLibrary* lib = F->Use(F->Zeb);
  // Returns without a sign when Zeb or the entry is unavailable; unlike with the two bool
  // functions below, the caller cannot tell that nothing was registered.
  if (!lib || !lib->RegisterHardInterfaceAdaptersFactory) return;
  HRESULT status = lib->RegisterHardInterfaceAdaptersFactory(getAdapter, removeAdapter, resolveServiceName);
  if (Failed(status))
    throw Exception("The late-binding library refused the adapter factories (status " + StatusText(status) + ")");
}

bool TSDKLibraries::RegisterNameTable(const GUID& iid, const char* const* names, const DISPID* dispIds,
                                      uint32_t count) {
  const TSDKLibrary* lib = F->Use(F->Zeb);
  if (!lib || !lib->RegisterNameTable) return false;
  HRESULT status = lib->RegisterNameTable(&iid, names, dispIds, count);
  if (Failed(status))
    throw Exception("The late-binding library refused the names of " + GUIDToString(iid) + " (status " +
                    StatusText(status) + ")");
  return true;
}

// The handler and context go straight to the library; this class keeps neither.
bool TSDKLibraries::RegisterInvokeHandler(DISPID dispId, TSdkInvokeHandler handler, void* context) {
  const TSDKLibrary* lib = F->Use(F->Zeb);
  if (!lib || !lib->RegisterInvokeHandler) return false;
  HRESULT status = lib->RegisterInvokeHandler(dispId, handler, context);
  if (Failed(status))
    throw Exception("The late-binding library refused the member of DispID " + std::to_string(dispId) +
                    " (status " + StatusText(status) + ")");
  return true;
}

TSDKLibraries& GetSDKLibraries() {
  // Its address lies inside the module this code is linked into, which lets GetModuleFilePathOf
  // find that module, be it the program or a plug-in.
  static const char moduleAnchor = 0;
  // Concurrent first calls wait for the one initialisation. As the object is not deleted, the
  // libraries stay usable while other statics are destroyed at exit.
  static TSDKLibraries* instance =
      new TSDKLibraries(FolderOf(GetProgramFilePath()), FolderOf(GetModuleFilePathOf(&moduleAnchor)));
  return *instance;
}
