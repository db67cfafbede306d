// An installation in a temporary folder for the preference and portal tests: the user's folders
// (HOME, XDG_*, TMPDIR) and the program folder point into it, so the registry hives, the key file
// and the all-users folders are the test's own. The host's options export is bound for the test
// and the process-wide system preferences are freed after it.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/RT_ApiImports.h"
#include "common/RT_ClientServerInterface.h"
#include "common/Rt_Locations.h"
#include "platform/Registry.h"
#include "preferences/OptionsManager.h"
#include "preferences/SystemPreferences.h"
#include "preferences/XCeedZip.h"
#include "tests/support/TestFolders.h"
#include "tests/support/HostOwned.h"
#include "tests/support/NullClient.h"

class TPreferencesTest : public ::testing::Test {
 protected:
  TPreferencesTest() {
    std::filesystem::create_directories(FRoot / "inst/System");
    ResetLocations(FRoot / "inst/");
    BindClientAPI();
  }
  ~TPreferencesTest() override {
    FreeSystemPreferences();
    UnbindClientAPI();
    ResetLocations();
  }

  std::string Root() const { return FRoot.Path(); }
  std::string Path(const std::string& relative) const { return FRoot / relative; }
  std::string SystemFolder() const { return FRoot / "inst/System/"; }

  // The registry key of a server's options, from the root of the user's hive.
  static std::string ServerKey(const std::string& server) { return GetPreferencesKeyPath() + server; }

  static void WriteUserString(const std::string& key, const std::string& name, const std::string& value) {
    TRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteString(name, value);
  }
  static void WriteUserInteger(const std::string& key, const std::string& name, int32_t value) {
    TRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteInteger(name, value);
  }
  // The value's kind and its text ("s:" + string, "n:" + decimal number, "?" when missing or another
  // kind), so one comparison checks both.
  static std::string UserValue(const std::string& key, const std::string& name) {
    TRegistry reg(HKEY_CURRENT_USER);
    if (!reg.OpenKeyReadOnly(key)) return "?";
    switch (reg.GetDataType(name)) {
      case TRegDataType::rdString:
        return "s:" + reg.ReadString(name);
      case TRegDataType::rdInteger:
        return "n:" + std::to_string(reg.ReadInteger(name));
      default:
        return "?";
    }
  }
  static bool UserKeyExists(const std::string& key) { return TRegistry(HKEY_CURRENT_USER).KeyExists(key); }

 private:
  TTestUserFolders FRoot;
};

// A product descriptor that answers the UI features it is given and the caller's default for others.
class TFeatureProductInfo : public IProductInfo {
 public:
  std::map<std::string, bool> Features;
  std::vector<std::string> DisabledPages;  // form names

  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID, IProductInfo::IID});
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT ImplementingServerName(std::string& name) override {
    name.clear();
    return S_OK;
  }
  HRESULT CustomSplash(IInterface** splash) override { return Nil(splash); }
  HRESULT ProductInfoGetValue(const std::string&, const std::string&, std::string& value) override {
    value.clear();
    return S_OK;
  }
  HRESULT ProductInfoTryGetValue(const std::string&, const std::string&, std::string&, int32_t& found) override {
    found = 0;
    return S_OK;
  }
  HRESULT SupportsUIFeature(const std::string& feature, int32_t defaultValue, int32_t& on) override {
    auto it = Features.find(feature);
    on = it == Features.end() ? defaultValue : (it->second ? -1 : 0);
    return S_OK;
  }
  HRESULT SupportsOptionsPage(const std::string& form, int32_t defaultValue, int32_t& on) override {
    on = defaultValue;
    for (const std::string& disabled : DisabledPages)
      if (disabled == form) on = 0;
    return S_OK;
  }
  HRESULT MainImageListHandle(HANDLE& handle) override {
    handle = 0;
    return S_OK;
  }
  HRESULT GetBrdDocumentKind(std::string& kind) override {
    kind = "PCB";
    return S_OK;
  }
};

// A client that gives a product descriptor and, when set, an options manager.
class TPreferencesClient : public TNullClient {
 public:
  TFeatureProductInfo Product;
  ComPtr<IOptionsManager> OptionsManager;

  HRESULT GetProductInfo(IProductInfo** info) override {
    if (!info) return E_POINTER;
    *info = &Product;
    return S_OK;
  }
  HRESULT GetOptionsManager(IOptionsManager** manager) override {
    if (!manager) return E_POINTER;
    OptionsManager.CopyTo(manager);
    return S_OK;
  }
};

// The entry names of a ZIP archive in archive order.
inline std::vector<std::string> ArchiveEntries(const std::string& archive) {
  TXCeedZip zip(archive);
  EXPECT_EQ(xcsSuccess, zip.List()) << zip.ErrorText();
  std::vector<std::string> names;
  for (int i = 0; i < zip.ListResults.Count(); ++i) names.push_back(zip.ListResults.Strings(i));
  return names;
}
