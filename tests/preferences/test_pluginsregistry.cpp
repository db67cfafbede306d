#include "preferences/PluginsRegistry.h"

#include <gtest/gtest.h>

#include <map>

#include "common/RT_ErrorInfo.h"

namespace {

ComPtr<IPluginsRegistryItem> NewItem(IPluginsRegistry& registry, const std::string& guid, const std::string& path) {
  ComPtr<IPluginsRegistryItem> item;
  EXPECT_EQ(registry.CreateItem(item.Put()), S_OK);
  auto* entry = static_cast<TPluginsRegistryItem*>(item.Get());
  entry->Guid = guid;
  entry->Path = path;
  return item;
}

TEST(PluginsRegistry, StartsEmptyAndStoresByIdentifier) {
  ComPtr<IPluginsRegistry> registry = CreatePluginsRegistry();
  int32_t count = -1;
  EXPECT_EQ(registry->GetCount(count), S_OK);
  EXPECT_EQ(count, 0);

  ComPtr<IPluginsRegistryItem> first = NewItem(*registry, "{A}", "/ext/a");
  ComPtr<IPluginsRegistryItem> second = NewItem(*registry, "{B}", "/ext/b");
  ComPtr<IPluginsRegistryItem> newer = NewItem(*registry, "{a}", "/ext/a2");
  EXPECT_EQ(registry->AddOrReplace(first.Get()), S_OK);
  EXPECT_EQ(registry->AddOrReplace(second.Get()), S_OK);
  EXPECT_EQ(registry->AddOrReplace(newer.Get()), S_OK);  // the same identifier replaces in place
  EXPECT_EQ(registry->GetCount(count), S_OK);
  ASSERT_EQ(count, 2);
  ComPtr<IPluginsRegistryItem> at;
  EXPECT_EQ(registry->GetItem(0, at.Put()), S_OK);
  EXPECT_EQ(at.Get(), newer.Get());

  EXPECT_TRUE(Failed(registry->GetItem(2, at.Put())));
  std::string source, description;
  EXPECT_TRUE(TakeThreadErrorInfo(source, description));
  EXPECT_EQ(description, "List index out of bounds (2)");

  EXPECT_EQ(registry->Remove(newer.Get()), S_OK);
  EXPECT_EQ(registry->GetCount(count), S_OK);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(registry->Lock(), S_OK);
  EXPECT_EQ(registry->Unlock(), S_OK);
  EXPECT_TRUE(Failed(registry->Unlock()));
}

TEST(PluginsRegistry, CompatibilityFollowsTheProductsPlatformVersions) {
  std::map<std::string, std::string> product = {{"ZEB", "21.4"}};
  SetPlatformVersionQuery([&](const std::string& platform, std::string& version) {
    const auto at = product.find(platform);
    if (at == product.end()) return false;
    version = at->second;
    return true;
  });
  struct TCase {
    std::string Min, Max;
    TPluginsStatus Expected;
  } cases[] = {{"21.0", "21.10", psActive}, {"21.5", "", psInvalid}, {"", "21.3.9", psInvalid}, {"", "", psActive}};
  for (const TCase& c : cases) {
    ComPtr<TPluginsRegistryItem> item(NewInstance<TPluginsRegistryItem>());
    item->Status = psInvalid;
    item->PlatformVersions = {{"ZEB", {c.Min, c.Max}}, {"ORDAN", {"99", ""}}};  // the product names no ORDAN
    EXPECT_EQ(item->CheckPlatformCompatibility(), S_OK);
    EXPECT_EQ(item->Status, c.Expected) << c.Min << ".." << c.Max;
  }
  SetPlatformVersionQuery({});
}

}  // namespace
