// The extensions registry: the installed extensions in registry order, each with its folder, state,
// title and platform-version range. This registry keeps its entries in memory only and starts empty;
// installing extensions, their catalogue file and their "AutoRun.ini" programs come with the
// extensions manager, so Save and the actions answer success without doing anything.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/RT_AbstractObject.h"
#include "common/RT_ClientServerInterface.h"
#include "platform/ComBase.h"

// The product's version of a platform ("ZEB", "ORDAN"); false when the product names none.
using TPlatformVersionQuery = std::function<bool(const std::string& platform, std::string& version)>;
// Sets the query every compatibility check asks (an empty function: the product names none).
void SetPlatformVersionQuery(TPlatformVersionQuery query);

// Compares dotted version texts part by part as numbers ("10.2" < "10.10"); a part that is no
// number compares as 0, missing parts as 0. Negative, 0 or positive.
int ComparePlatformVersions(const std::string& a, const std::string& b);

class TPluginsRegistryItem : public TReferencedObject, public IPluginsRegistryItem {
  ZEB_CLASS(TPluginsRegistryItem, TReferencedObject, IPluginsRegistryItem)
 public:
  HRESULT GetHRID(std::string& hrid) override;
  HRESULT GetGuid(std::string& guid) override;
  HRESULT GetPath(std::string& path) override;
  HRESULT GetStatus(TPluginsStatus& status) override;
  HRESULT SetPath(const std::string& path) override;
  HRESULT SetStatus(TPluginsStatus status) override;
  HRESULT GetTitle(std::string& title) override;
  // For each of "ZEB" and "ORDAN" that the product names: a version below the entry's minimum or
  // above its maximum (an empty bound does not count) makes the state psInvalid; otherwise psActive.
  HRESULT CheckPlatformCompatibility() override;
  // No extension programs run in this build: success, nothing done.
  HRESULT RunAutoRunAction(int32_t action) override;

  std::string HRID;
  std::string Guid;
  std::string Path;
  std::string Title;
  TPluginsStatus Status = psActive;
  // Per platform name ("ZEB", "ORDAN"): the minimum and maximum product version, empty for none.
  std::vector<std::pair<std::string, std::pair<std::string, std::string>>> PlatformVersions;
};

class TPluginsRegistry : public TReferencedObject, public IPluginsRegistry {
  ZEB_CLASS(TPluginsRegistry, TReferencedObject, IPluginsRegistry)
 public:
  HRESULT Add(IPluginsRegistryItem* item) override;
  HRESULT Remove(IPluginsRegistryItem* item) override;
  // Replaces the entry with the same identifier (GUID, else HRID, compared without regard to case),
  // else adds it.
  HRESULT AddOrReplace(IPluginsRegistryItem* item) override;
  HRESULT CreateItem(IPluginsRegistryItem** item) override;
  HRESULT GetCount(int32_t& count) override;
  // An index outside the list fails with the list's range error as error information.
  HRESULT GetItem(int32_t index, IPluginsRegistryItem** item) override;
  HRESULT FindByGuid(const std::string& guid, IPluginsRegistryItem** item) override;
  HRESULT FindByHRID(const std::string& hrid, IPluginsRegistryItem** item) override;
  // Nothing is stored between runs in this build: success.
  HRESULT Save() override;
  // Nestable; every Lock is matched by an Unlock.
  HRESULT Lock() override;
  HRESULT Unlock() override;

  int LockCount() const { return FLockCount; }

 private:
  std::vector<ComPtr<IPluginsRegistryItem>> FItems;
  int FLockCount = 0;
};

// A new, empty extensions registry.
ComPtr<IPluginsRegistry> CreatePluginsRegistry();
