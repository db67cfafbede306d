#include "preferences/PluginsRegistry.h"

#include <algorithm>

#include "base/RT_Classes.h"
#include "common/RT_ErrorInfo.h"
#include "base/RT_Numbers.h"
#include "base/RT_Text.h"

namespace {

TPlatformVersionQuery& PlatformVersionQuery() {
  static TPlatformVersionQuery query;
  return query;
}

std::vector<std::string> VersionParts(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t dot = text.find('.', start);
    parts.push_back(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return parts;
}

// The entry's identifier: its GUID, else its HRID.
std::string IdentifierOf(IPluginsRegistryItem* item) {
  std::string id;
  if (item && Succeeded(item->GetGuid(id)) && !id.empty()) return id;
  id.clear();
  if (item) item->GetHRID(id);
  return id;
}

}  // namespace

void SetPlatformVersionQuery(TPlatformVersionQuery query) { PlatformVersionQuery() = std::move(query); }

int ComparePlatformVersions(const std::string& a, const std::string& b) {
  const std::vector<std::string> pa = VersionParts(a), pb = VersionParts(b);
  for (size_t i = 0; i < std::max(pa.size(), pb.size()); ++i) {
    const int64_t va = i < pa.size() ? StrToIntDef(pa[i], 0) : 0;
    const int64_t vb = i < pb.size() ? StrToIntDef(pb[i], 0) : 0;
    if (va != vb) return va < vb ? -1 : 1;
  }
  return 0;
}

// ---- TPluginsRegistryItem -------------------------------------------------------------------------

HRESULT TPluginsRegistryItem::GetHRID(std::string& hrid) { return hrid = HRID, S_OK; }
HRESULT TPluginsRegistryItem::GetGuid(std::string& guid) { return guid = Guid, S_OK; }
HRESULT TPluginsRegistryItem::GetPath(std::string& path) { return path = Path, S_OK; }
HRESULT TPluginsRegistryItem::GetStatus(TPluginsStatus& status) { return status = Status, S_OK; }
HRESULT TPluginsRegistryItem::SetPath(const std::string& path) { return Path = path, S_OK; }
HRESULT TPluginsRegistryItem::SetStatus(TPluginsStatus status) { return Status = status, S_OK; }
HRESULT TPluginsRegistryItem::GetTitle(std::string& title) { return title = Title, S_OK; }

HRESULT TPluginsRegistryItem::CheckPlatformCompatibility() {
  return SafeCall([this] {
    bool compatible = true;
    const TPlatformVersionQuery& query = PlatformVersionQuery();
    for (const char* platform : {"ZEB", "ORDAN"}) {
      std::string version;
      if (!query || !query(platform, version) || version.empty()) continue;
      for (const auto& [name, range] : PlatformVersions) {
        if (!AsciiSameText(name, platform)) continue;
        if (!range.first.empty() && ComparePlatformVersions(version, range.first) < 0) compatible = false;
        if (!range.second.empty() && ComparePlatformVersions(version, range.second) > 0) compatible = false;
      }
    }
    Status = compatible ? psActive : psInvalid;
  });
}

HRESULT TPluginsRegistryItem::RunAutoRunAction(int32_t action) {
  return SafeCall([action] {
    if (action < paInstall || action > paAfterUpdate)
      throw EListError("There is no extension action " + std::to_string(action));
  });
}

// ---- TPluginsRegistry -----------------------------------------------------------------------------

HRESULT TPluginsRegistry::Add(IPluginsRegistryItem* item) {
  return SafeCall([&] {
    if (!item) throw Exception("A nil extension cannot be added");
    FItems.emplace_back(item);
  });
}

HRESULT TPluginsRegistry::Remove(IPluginsRegistryItem* item) {
  return SafeCall([&] {
    const auto at = std::find_if(FItems.begin(), FItems.end(), [&](const auto& p) { return p.Get() == item; });
    if (at != FItems.end()) FItems.erase(at);
  });
}

HRESULT TPluginsRegistry::AddOrReplace(IPluginsRegistryItem* item) {
  return SafeCall([&] {
    if (!item) throw Exception("A nil extension cannot be stored");
    const std::string id = IdentifierOf(item);
    for (auto& entry : FItems)
      if (entry.Get() == item || (!id.empty() && SameText(IdentifierOf(entry.Get()), id))) {
        entry = item;
        return;
      }
    FItems.emplace_back(item);
  });
}

HRESULT TPluginsRegistry::CreateItem(IPluginsRegistryItem** item) {
  return SafeCallInterface(item, [] { return ComPtr<IPluginsRegistryItem>(NewInstance<TPluginsRegistryItem>()); });
}

HRESULT TPluginsRegistry::GetCount(int32_t& count) { return count = static_cast<int32_t>(FItems.size()), S_OK; }

HRESULT TPluginsRegistry::GetItem(int32_t index, IPluginsRegistryItem** item) {
  return SafeCallInterface(item, [&] {
    if (index < 0 || index >= static_cast<int32_t>(FItems.size())) RaiseListIndexError(index);
    return FItems[static_cast<size_t>(index)];
  });
}

HRESULT TPluginsRegistry::FindByGuid(const std::string& guid, IPluginsRegistryItem** item) {
  return SafeCallInterface(item, [&] {
    for (const auto& entry : FItems) {
      std::string value;
      entry->GetGuid(value);
      if (SameText(value, guid)) return entry;
    }
    return ComPtr<IPluginsRegistryItem>();
  });
}

HRESULT TPluginsRegistry::FindByHRID(const std::string& hrid, IPluginsRegistryItem** item) {
  return SafeCallInterface(item, [&] {
    for (const auto& entry : FItems) {
      std::string value;
      entry->GetHRID(value);
      if (SameText(value, hrid)) return entry;
    }
    return ComPtr<IPluginsRegistryItem>();
  });
}

HRESULT TPluginsRegistry::Save() { return S_OK; }

HRESULT TPluginsRegistry::Lock() {
  ++FLockCount;
  return S_OK;
}

HRESULT TPluginsRegistry::Unlock() {
  return SafeCall([this] {
    if (FLockCount == 0) throw Exception("The extensions registry is not locked");
    --FLockCount;
  });
}

ComPtr<IPluginsRegistry> CreatePluginsRegistry() { return ComPtr<IPluginsRegistry>(NewInstance<TPluginsRegistry>()); }
