/*
 * Finds, loads and keeps the portal library, and hands out its interface. GetPortalInterface looks
 * up the entry under the lock, then calls it outside the lock; a successful lookup is cached, a
 * failed one is tried again on the next call. The cache folder functions stand apart and share
 * none of this state.
 */
#include "portal/PortalLibrary.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "common/Rt_Locations.h"
#include "platform/AtomicFile.h"
#include "platform/DynamicLibrary.h"
#include "portal/PortalCall.h"

namespace {

// Guards the three variables below; they belong together and are touched only while it is held.
std::mutex gPortalLock;
TDynamicLibrary gPortalLibrary;
TGetPortalEntry gGetPortal = nullptr;
std::string gLastLoadError;

// Under gPortalLock: the cached entry, or a new attempt to find it.
TGetPortalEntry FindGetPortalEntry() {
  if (gGetPortal) return gGetPortal;
  const std::string file = FindPortalLibraryFile();
  if (file.empty()) return nullptr;
  TDynamicLibrary library;
  if (!library.Load(file)) {
    // Reported once per distinct failure: callers ask again and again.
    if (library.LastError() != gLastLoadError) {
      gLastLoadError = library.LastError();
      std::fprintf(stderr, "The portal library \"%s\" cannot be loaded: %s\n", file.c_str(), gLastLoadError.c_str());
    }
    return nullptr;
  }
  auto entry = library.Entry<TGetPortalEntry>("GetPortal");
  // A library without the export is dropped again, so the next call starts afresh.
  if (!entry) {
    library.Unload();
    return nullptr;
  }
  // Moved to process-wide storage because the cached entry points into this library's code and is
  // valid only while it stays loaded.
  gPortalLibrary = std::move(library);
  gGetPortal = entry;
  return entry;
}

}  // namespace

std::string FindPortalLibraryFile() {
  const std::string system = SpecialFolder_KorvanSystem();
  // Only an absolute path: a relative one would be looked up from wherever the process stands.
  if (system.empty() || system.front() != '/') return {};
  return FindSharedLibraryFile(system + "KorvanPortalCache.dll");
}

HRESULT GetPortalInterface(IPortal** portal) {
  if (!portal) return E_POINTER;
  *portal = nullptr;
  return portal::PortalCall([&] {
    TGetPortalEntry entry;
    {
      // The lock ends with this block: GetPortal runs without it, so a slow call does not hold up
      // other threads.
      std::lock_guard<std::mutex> lock(gPortalLock);
      entry = FindGetPortalEntry();
    }
    if (!entry) return S_OK;
    IPortal* result = nullptr;
    const HRESULT status = entry(&result);
    if (Failed(status)) {
      // A failing call may still have set the pointer; its reference is given back and the caller
      // keeps null.
      if (result) result->Release();
      return status;
    }
    *portal = result;
    return S_OK;
  });
}

std::string PortalTableCacheFolder() {
  const std::string base = SpecialFolder_KorvanAllUserApplicationData();
  if (base.empty()) return {};
  return base + "/PortalTableCache";
}

bool CreatePortalTableCacheFolder() {
  try {
    const std::string folder = PortalTableCacheFolder();
    if (folder.empty()) {
      std::fprintf(stderr, "The portal cache folder cannot be made: the all-users data folder is not known\n");
      return false;
    }
    std::string error;
    if (!ForceFolders(folder, 0755, error)) {
      std::fprintf(stderr, "The portal cache folder cannot be made: %s\n", error.c_str());
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "The portal cache folder cannot be made: %s\n", e.what());
    return false;
  }
}
