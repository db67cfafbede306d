// One record of the extensions registry and its table of platform build numbers. The registry
// (preferences/PluginsRegistry.h) stores, finds and saves these records; an item acts only when
// asked to check its platform builds or to run one of its finalisation actions.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/RT_AbstractObject.h"
#include "common/RT_ClientServerInterface.h"
#include "platform/ComBase.h"

// The product's build text of a platform ("Zeb", "Ordan"); false when the product names none. The
// product descriptor looks the name up without regard to case.
using TPlatformVersionQuery = std::function<bool(const std::string& platform, std::string& version)>;
// Sets the query every platform check asks (an empty function: the product names no build, which
// fails every lower bound).
void SetPlatformVersionQuery(TPlatformVersionQuery query);

// Platform names to build-number texts, both with letter case; the names listed sorted by their
// bytes, each once.
class TPluginsPlatformVersions : public TReferencedObject, public IPluginsPlatformVersions {
  ZEB_CLASS(TPluginsPlatformVersions, TReferencedObject, IPluginsPlatformVersions)
 public:
  HRESULT GetPlatformName(int32_t index, std::string& name) override;
  HRESULT GetPlatformVersion(const std::string& name, std::string& buildNumber) override;
  HRESULT SetPlatformVersion(const std::string& name, const std::string& buildNumber) override;
  HRESULT GetCount(int32_t& count) override;
  HRESULT Clear() override;

  // The build number of a name; empty when absent.
  std::string Version(const std::string& name) const;
  // The names in list order.
  const std::vector<std::string>& Names() const { return FPlatformNames; }

 private:
  std::vector<std::string> FPlatformNames;
  std::map<std::string, std::string> FPlatformVersions;
};

class TPluginsRegistryItem : public TReferencedObject, public IPluginsRegistryItem {
  ZEB_CLASS(TPluginsRegistryItem, TReferencedObject, IPluginsRegistryItem)
 public:
  TPluginsRegistryItem();

  HRESULT GetHRID(std::string& value) override;
  HRESULT GetGuid(std::string& value) override;
  HRESULT GetPath(std::string& value) override;
  HRESULT GetStatus(TPluginsStatus& value) override;
  HRESULT GetVaultGuid(std::string& value) override;
  HRESULT GetCreatedBy(std::string& value) override;
  HRESULT GetCategoryGuid(std::string& value) override;
  HRESULT GetCategoryName(std::string& value) override;
  HRESULT GetReadMe(std::string& value) override;
  HRESULT GetHelp(std::string& value) override;
  HRESULT GetRequirements(std::string& value) override;
  HRESULT GetTitle(std::string& value) override;
  HRESULT GetShortDescription(std::string& value) override;
  HRESULT GetLongDescription(std::string& value) override;
  HRESULT GetSmallImage(std::string& value) override;
  HRESULT GetLargeImage(std::string& value) override;
  HRESULT GetVersion(std::string& value) override;
  HRESULT GetVersionGuid(std::string& value) override;
  HRESULT GetDateInstalled(TDateTime& value) override;
  HRESULT GetReleasedDate(TDateTime& value) override;
  HRESULT GetReleaseNotes(std::string& value) override;
  HRESULT GetIsSystem(bool& value) override;
  HRESULT GetPlatformVersions(IPluginsPlatformVersions** versions) override;
  HRESULT SetHRID(const std::string& value) override;
  HRESULT SetGuid(const std::string& value) override;
  HRESULT SetPath(const std::string& value) override;
  HRESULT SetStatus(TPluginsStatus value) override;
  HRESULT SetVaultGuid(const std::string& value) override;
  HRESULT SetCreatedBy(const std::string& value) override;
  HRESULT SetCategoryGuid(const std::string& value) override;
  HRESULT SetCategoryName(const std::string& value) override;
  HRESULT SetReadMe(const std::string& value) override;
  HRESULT SetHelp(const std::string& value) override;
  HRESULT SetRequirements(const std::string& value) override;
  HRESULT SetTitle(const std::string& value) override;
  HRESULT SetShortDescription(const std::string& value) override;
  HRESULT SetLongDescription(const std::string& value) override;
  HRESULT SetSmallImage(const std::string& value) override;
  HRESULT SetLargeImage(const std::string& value) override;
  HRESULT SetVersion(const std::string& value) override;
  HRESULT SetVersionGuid(const std::string& value) override;
  HRESULT SetDateInstalled(TDateTime value) override;
  HRESULT SetReleasedDate(TDateTime value) override;
  HRESULT SetReleaseNotes(const std::string& value) override;
  HRESULT SetIsSystem(bool value) override;
  // Only psActive and psInvalid items change. The new state is psInvalid when the table is empty,
  // or when for "Zeb" or "Ordan" the product's build (VersionTextToInt64 of the query's answer, 0
  // when it names none) lies below the platform's non-zero lower bound or above the non-zero bound
  // of "Max" + the name; else psActive.
  HRESULT CheckPlatformVersions() override;
  // See preferences/ExtensionFinalization.h.
  HRESULT RunFinalizeAction(uint32_t action) override;

  std::string FHRID;
  std::string FGuid;
  std::string FPath;
  TPluginsStatus FStatus;
  std::string FVaultGuid;
  std::string FCreatedBy;
  std::string FCategoryGuid;
  std::string FCategoryName;
  std::string FReadMe;
  std::string FHelp;
  std::string FRequirements;
  std::string FTitle;
  std::string FShortDescription;
  std::string FLongDescription;
  std::string FSmallImage;
  std::string FLargeImage;
  std::string FVersion;
  std::string FVersionGuid;
  TDateTime FReleasedDate = 0;
  std::string FReleaseNotes;
  TDateTime FDateInstalled = 0;
  bool FIsSystem = false;
  ComPtr<TPluginsPlatformVersions> FPlatformVersions;
};
