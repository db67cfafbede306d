/*
 * Holds the data of one extension and judges whether it fits the installed product. The accessors
 * are plain copies through two small templates; the logic lies in the platform list and in
 * CheckPlatformVersions. That method compares the version bounds kept in the list with the product
 * version, which comes from a query function installed for the whole process. Until a query is
 * installed the product version counts as 0, so it has to be set before the check can give a
 * useful answer.
 */
#include "preferences/PluginsRegistryItem.h"

#include <algorithm>

#include "base/RT_Classes.h"
#include "platform/SafeCall.h"
#include "common/Rt_Util.h"

namespace {

// A static inside the function is created at first use, so the query can be installed even during
// the start-up of other static objects.
TPlatformVersionQuery& PlatformVersionQuery() {
  static TPlatformVersionQuery query;
  return query;
}

int64_t ProductBuild(const std::string& platform) {
  std::string version;
  const TPlatformVersionQuery& query = PlatformVersionQuery();
  // No query and a query that answers false both give 0. In the check below that lies under every
  // positive lower bound but passes a positive upper one.
  if (!query || !query(platform, version)) return 0;
  return VersionTextToInt64(version);
}

// The value is copied out, so what the caller does with it leaves the item unchanged.
template <class T>
HRESULT Answer(T& out, const T& field) {
  out = field;
  return S_OK;
}

template <class T>
HRESULT Store(T& field, const T& value) {
  field = value;
  return S_OK;
}

}  // namespace

void SetPlatformVersionQuery(TPlatformVersionQuery query) { PlatformVersionQuery() = std::move(query); }

// ---- TPluginsPlatformVersions ---------------------------------------------------------------------

HRESULT TPluginsPlatformVersions::GetPlatformName(int32_t index, std::string& name) {
  return SafeCallText(name, [&] {
    // The index counts in the sorted names, so it can shift when a platform is added; with three
    // names 0 to 2 are valid.
    if (index < 0 || index >= static_cast<int32_t>(FPlatformNames.size())) RaiseListIndexError(index);
    return FPlatformNames[static_cast<size_t>(index)];
  });
}

HRESULT TPluginsPlatformVersions::GetPlatformVersion(const std::string& name, std::string& buildNumber) {
  // An unknown platform gives an empty text with success, not an error.
  return SafeCallText(buildNumber, [&] { return Version(name); });
}

HRESULT TPluginsPlatformVersions::SetPlatformVersion(const std::string& name, const std::string& buildNumber) {
  return SafeCall([&] {
    // Names stay sorted and unique, which the binary search relies on. Adding "MaxZeb" to "Ordan",
    // "Zeb" puts it at index 0; setting "Zeb" again only replaces its build.
    const auto at = std::lower_bound(FPlatformNames.begin(), FPlatformNames.end(), name);
    if (at == FPlatformNames.end() || *at != name) FPlatformNames.insert(at, name);
    FPlatformVersions[name] = buildNumber;
  });
}

HRESULT TPluginsPlatformVersions::GetCount(int32_t& count) {
  count = static_cast<int32_t>(FPlatformNames.size());
  return S_OK;
}

HRESULT TPluginsPlatformVersions::Clear() {
  // Both containers are emptied together, because a name left without a build would still be
  // counted and listed.
  FPlatformNames.clear();
  FPlatformVersions.clear();
  return S_OK;
}

std::string TPluginsPlatformVersions::Version(const std::string& name) const {
  // Uses find because a lookup with brackets would add an entry for an unknown name, and is not
  // possible in a const method.
  const auto at = FPlatformVersions.find(name);
  return at == FPlatformVersions.end() ? std::string() : at->second;
}

// ---- TPluginsRegistryItem -------------------------------------------------------------------------

TPluginsRegistryItem::TPluginsRegistryItem()
    : FStatus(psActive), FPlatformVersions(NewInstance<TPluginsPlatformVersions>()) {}

HRESULT TPluginsRegistryItem::GetHRID(std::string& value) { return Answer(value, FHRID); }
HRESULT TPluginsRegistryItem::GetGuid(std::string& value) { return Answer(value, FGuid); }
HRESULT TPluginsRegistryItem::GetPath(std::string& value) { return Answer(value, FPath); }
HRESULT TPluginsRegistryItem::GetStatus(TPluginsStatus& value) { return Answer(value, FStatus); }
HRESULT TPluginsRegistryItem::GetVaultGuid(std::string& value) { return Answer(value, FVaultGuid); }
HRESULT TPluginsRegistryItem::GetCreatedBy(std::string& value) { return Answer(value, FCreatedBy); }
HRESULT TPluginsRegistryItem::GetCategoryGuid(std::string& value) { return Answer(value, FCategoryGuid); }
HRESULT TPluginsRegistryItem::GetCategoryName(std::string& value) { return Answer(value, FCategoryName); }
HRESULT TPluginsRegistryItem::GetReadMe(std::string& value) { return Answer(value, FReadMe); }
HRESULT TPluginsRegistryItem::GetHelp(std::string& value) { return Answer(value, FHelp); }
HRESULT TPluginsRegistryItem::GetRequirements(std::string& value) { return Answer(value, FRequirements); }
HRESULT TPluginsRegistryItem::GetTitle(std::string& value) { return Answer(value, FTitle); }
HRESULT TPluginsRegistryItem::GetShortDescription(std::string& value) { return Answer(value, FShortDescription); }
HRESULT TPluginsRegistryItem::GetLongDescription(std::string& value) { return Answer(value, FLongDescription); }
HRESULT TPluginsRegistryItem::GetSmallImage(std::string& value) { return Answer(value, FSmallImage); }
HRESULT TPluginsRegistryItem::GetLargeImage(std::string& value) { return Answer(value, FLargeImage); }
HRESULT TPluginsRegistryItem::GetVersion(std::string& value) { return Answer(value, FVersion); }
HRESULT TPluginsRegistryItem::GetVersionGuid(std::string& value) { return Answer(value, FVersionGuid); }
HRESULT TPluginsRegistryItem::GetDateInstalled(TDateTime& value) { return Answer(value, FDateInstalled); }
HRESULT TPluginsRegistryItem::GetReleasedDate(TDateTime& value) { return Answer(value, FReleasedDate); }
HRESULT TPluginsRegistryItem::GetReleaseNotes(std::string& value) { return Answer(value, FReleaseNotes); }
HRESULT TPluginsRegistryItem::GetIsSystem(bool& value) { return Answer(value, FIsSystem); }

HRESULT TPluginsRegistryItem::GetPlatformVersions(IPluginsPlatformVersions** versions) {
  // The caller gets the item's own list, not a copy: a platform set through it changes this item
  // and is part of the next save.
  return SafeCallInterface(versions, [this] { return ComPtr<IPluginsPlatformVersions>(FPlatformVersions.Get()); });
}

// The setters store the value as given. Changing the HRID or GUID of an item that is already
// listed does not repeat the registry's check for duplicates, which runs when an item is added.
HRESULT TPluginsRegistryItem::SetHRID(const std::string& value) { return Store(FHRID, value); }
HRESULT TPluginsRegistryItem::SetGuid(const std::string& value) { return Store(FGuid, value); }
HRESULT TPluginsRegistryItem::SetPath(const std::string& value) { return Store(FPath, value); }
HRESULT TPluginsRegistryItem::SetStatus(TPluginsStatus value) { return Store(FStatus, value); }
HRESULT TPluginsRegistryItem::SetVaultGuid(const std::string& value) { return Store(FVaultGuid, value); }
HRESULT TPluginsRegistryItem::SetCreatedBy(const std::string& value) { return Store(FCreatedBy, value); }
HRESULT TPluginsRegistryItem::SetCategoryGuid(const std::string& value) { return Store(FCategoryGuid, value); }
HRESULT TPluginsRegistryItem::SetCategoryName(const std::string& value) { return Store(FCategoryName, value); }
HRESULT TPluginsRegistryItem::SetReadMe(const std::string& value) { return Store(FReadMe, value); }
HRESULT TPluginsRegistryItem::SetHelp(const std::string& value) { return Store(FHelp, value); }
HRESULT TPluginsRegistryItem::SetRequirements(const std::string& value) { return Store(FRequirements, value); }
HRESULT TPluginsRegistryItem::SetTitle(const std::string& value) { return Store(FTitle, value); }
HRESULT TPluginsRegistryItem::SetShortDescription(const std::string& value) { return Store(FShortDescription, value); }
HRESULT TPluginsRegistryItem::SetLongDescription(const std::string& value) { return Store(FLongDescription, value); }
HRESULT TPluginsRegistryItem::SetSmallImage(const std::string& value) { return Store(FSmallImage, value); }
HRESULT TPluginsRegistryItem::SetLargeImage(const std::string& value) { return Store(FLargeImage, value); }
HRESULT TPluginsRegistryItem::SetVersion(const std::string& value) { return Store(FVersion, value); }
HRESULT TPluginsRegistryItem::SetVersionGuid(const std::string& value) { return Store(FVersionGuid, value); }
HRESULT TPluginsRegistryItem::SetDateInstalled(TDateTime value) { return Store(FDateInstalled, value); }
HRESULT TPluginsRegistryItem::SetReleasedDate(TDateTime value) { return Store(FReleasedDate, value); }
HRESULT TPluginsRegistryItem::SetReleaseNotes(const std::string& value) { return Store(FReleaseNotes, value); }
HRESULT TPluginsRegistryItem::SetIsSystem(bool value) { return Store(FIsSystem, value); }

HRESULT TPluginsRegistryItem::CheckPlatformVersions() {
  return SafeCall([this] {
    // Only these two states are results of this check; the others are left alone. As psInvalid is
    // checked again, an item becomes active once the product fits.
    if (FStatus != psActive && FStatus != psInvalid) return;
    TPluginsStatus status = psActive;
    // An item that names no platform at all is invalid, while one that names some is judged by its
    // bounds alone.
    if (FPlatformVersions->Names().empty()) {
      status = psInvalid;
    } else {
      // The loop variable is a std::string so that "Max" + platform joins texts; with character
      // pointers it would not compile. The plain name holds the lower bound and the name with
      // "Max" the upper one.
      for (const std::string platform : {"Zeb", "Ordan"}) {
        const int64_t low = VersionTextToInt64(FPlatformVersions->Version(platform));
        const int64_t high = VersionTextToInt64(FPlatformVersions->Version("Max" + platform));
        const int64_t product = ProductBuild(platform);
        // Both bounds are inclusive and a bound of 0 is not applied. With low 10 and high 20,
        // products 10 and 20 pass while 9 and 21 fail. One failing platform is enough, since
        // nothing sets the status back to active.
        if ((low != 0 && product < low) || (high != 0 && product > high)) status = psInvalid;
      }
    }
    // Assigned once at the end, so an exception on the way leaves the earlier state in place.
    FStatus = status;
  });
}
