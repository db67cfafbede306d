// An installation in a temporary folder for the tests of locations and runtime utilities: the
// user's folders (HOME, XDG_*, TMPDIR) and the program folder point into it, and the kept answers of
// the locations module are forgotten before and after each test; the test mode can be switched on
// and a call run in a child process for its output. Also a client with a product name, a product
// descriptor and an extensions registry.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/RT_ClientServerInterface.h"
#include "common/Rt_Locations.h"
#include "platform/Registry.h"
#include "tests/support/TestFolders.h"
#include "tests/support/HostOwned.h"
#include "tests/support/NullPluginsRegistryItem.h"
#include "tests/support/NullClient.h"

// The fixture keeps the module's global state tied to one temporary folder for one test. Setup
// happens in the constructor and cleanup in the destructor, so a derived fixture may already use
// the folder and the locations in its own constructor.
class TInstallationTest : public ::testing::Test {
 protected:
  // LC_ALL, LC_MESSAGES and LANG are covered for the whole test because they select the message
  // language, which would otherwise vary with the machine that runs it.
  TInstallationTest()
      : FLcAll("LC_ALL", std::nullopt), FLcMessages("LC_MESSAGES", std::nullopt), FLang("LANG", std::nullopt) {
    // The members are complete when this body runs, so FRoot can already be used to build the
    // path.
    UseProgramFolder("inst/");
  }
  // This body runs before the members are destroyed, so the module is reset while the folder still
  // exists. The ini path and the version query are process-wide settings; one left set by a test
  // would reach the next.
  ~TInstallationTest() override {
    SetGivenIniPath({});
    SetClientVersionQuery(nullptr);
    ResetLocations();
  }

  // The program (and this module) now lie in Root()/relative.
  void UseProgramFolder(const std::string& relative) {
    // The folder is made before ResetLocations is given its path. Missing parents are created too,
    // and an existing folder is accepted, so a test may call this again to move the program
    // midway.
    std::filesystem::create_directories(FRoot / relative);
    ResetLocations(FRoot / relative);
  }

  std::string Root() const { return FRoot.Path(); }
  std::string Path(const std::string& relative) const { return FRoot / relative; }
  std::string Config() const { return FRoot / "config"; }

  void WriteFile(const std::string& relative, const std::string& text) { WriteTestFile(FRoot / relative, text); }

  static void WriteUserValue(const std::string& key, const std::string& name, const std::string& value) {
    TRegistry reg(HKEY_CURRENT_USER);
    // A failed ASSERT leaves only this helper, not the calling test, which carries on without the
    // value.
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteString(name, value);
  }
  static void WriteMachineValue(const std::string& key, const std::string& name, const std::string& value) {
    // Unlike the user's values, machine values need the current program folder applied first. Keep
    // this ahead of opening HKEY_LOCAL_MACHINE, also after a change of program folder.
    ApplyInstallationFolder();
    TRegistry reg(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteString(name, value);
  }

  // Creates the machine key that switches every modal box to its test-mode line.
  static void SetTestMode() {
    ApplyInstallationFolder();
    ASSERT_TRUE(TRegistry(HKEY_LOCAL_MACHINE).CreateKey("Software\\Korvan\\TestMode"));
  }
  // Runs the call in a child process whose standard output goes to a file; answers that output.
  std::string ChildOutput(const std::function<void()>& call, int expectedExitCode) {
    // The name is the same for each call and "w" empties the file, so a second call in one test
    // replaces the first output.
    const std::string file = Path("stdout.txt");
    // The death test isolates the call: changes it makes to memory are lost to the test, and only
    // the file and the exit code come back. A call that returns ends with 0, so expecting 3
    // requires the call itself to exit with 3; 100 means the redirection failed. The flush is
    // needed because _Exit need not write out buffered text. The empty pattern accepts whatever
    // goes to stderr.
    EXPECT_EXIT(
        {
          if (!std::freopen(file.c_str(), "w", stdout)) std::_Exit(100);
          call();
          std::fflush(stdout);
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(expectedExitCode), "");
    return ReadTestFile(file);
  }

 private:
  // Declared first and so destroyed last, after the three variables below.
  TTestUserFolders FRoot;
  TScopedEnv FLcAll, FLcMessages, FLang;
};

// ---- A client with a product ------------------------------------------------------------------------

class TFakeProductInfo : public IProductInfo {
 public:
  // Keyed by section and name; both must match exactly, including case.
  std::map<std::pair<std::string, std::string>, std::string> Values;

  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID, IProductInfo::IID});
  }
  // Counting is a constant because the object is a plain member of its client. Pointers to it must
  // not be used after the client is gone.
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT ImplementingServerName(std::string& name) override {
    name.clear();
    return S_OK;
  }
  HRESULT CustomSplash(IInterface** splash) override { return Nil(splash); }
  HRESULT ProductInfoGetValue(const std::string& section, const std::string& name, std::string& value) override {
    int32_t found = 0;
    // The found flag is dropped here, so a missing value also gives S_OK and leaves the caller's
    // string as it was.
    return ProductInfoTryGetValue(section, name, value, found);
  }
  HRESULT ProductInfoTryGetValue(const std::string& section, const std::string& name, std::string& value,
                                 int32_t& found) override {
    auto it = Values.find({section, name});
    // Found is reported as -1, the COM form of true, so callers should test for non-zero and not
    // for 1.
    found = it == Values.end() ? 0 : -1;
    if (found) value = it->second;
    return S_OK;
  }
  HRESULT SupportsUIFeature(const std::string&, int32_t defaultValue, int32_t& on) override {
    // Echoing the default lets the code under test decide each feature as if the product had no
    // opinion.
    return on = defaultValue, S_OK;
  }
  HRESULT SupportsOptionsPage(const std::string&, int32_t defaultValue, int32_t& on) override {
    return on = defaultValue, S_OK;
  }
  HRESULT MainImageListHandle(HANDLE& handle) override { return handle = 0, S_OK; }
  HRESULT GetBrdDocumentKind(std::string& kind) override { return kind = "PCB", S_OK; }
};

// The path also serves as HRID and title, so a test can recognise an extension by whichever of
// them the code prints.
class TFakeExtension : public TNullPluginsRegistryItem {
 public:
  TFakeExtension(std::string path, TPluginsStatus status) : TNullPluginsRegistryItem(std::move(path), status) {}
  HRESULT GetHRID(std::string& hrid) override { return hrid = Path, S_OK; }
  HRESULT GetTitle(std::string& title) override { return title = Path, S_OK; }
};

class TFakePluginsRegistry : public IPluginsRegistry {
 public:
  // Each item is a separate allocation, so pointers handed out by GetItem stay valid when
  // AddExtension makes the vector grow.
  std::vector<std::unique_ptr<TFakeExtension>> Items;

  void AddExtension(const std::string& path, TPluginsStatus status) {
    Items.push_back(std::make_unique<TFakeExtension>(path, status));
  }
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID, IPluginsRegistry::IID});
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT Add(IPluginsRegistryItem*) override { return E_NOTIMPL; }
  HRESULT Remove(IPluginsRegistryItem*) override { return E_NOTIMPL; }
  HRESULT AddOrReplace(IPluginsRegistryItem*) override { return E_NOTIMPL; }
  HRESULT CreateItem(IPluginsRegistryItem** item) override { return Nil(item), E_NOTIMPL; }
  HRESULT GetCount(int32_t& count) override { return count = static_cast<int32_t>(Items.size()), S_OK; }
  HRESULT GetItem(int32_t index, IPluginsRegistryItem** item) override {
    // The negative check must come before the cast, which would turn -1 into a huge index. With
    // two items, 0 and 1 are answered and 2 gives a null item and E_FAIL.
    if (index < 0 || static_cast<size_t>(index) >= Items.size()) return Nil(item), E_FAIL;
    *item = Items[static_cast<size_t>(index)].get();
    return S_OK;
  }
  // Lookups find nothing even for an item that was added; code under test reaches the items
  // through GetCount and GetItem.
  HRESULT FindByGuid(const std::string&, IPluginsRegistryItem** item) override { return Nil(item); }
  HRESULT FindByHRID(const std::string&, IPluginsRegistryItem** item) override { return Nil(item); }
  HRESULT Save() override { return S_OK; }
  HRESULT Lock() override { return S_OK; }
  HRESULT Unlock() override { return S_OK; }
};

// Tests fill the public fields directly, and the getters hand out pointers to those same fields.
// Later changes are therefore seen through pointers already given out, and the client must outlive
// them.
class TProductClient : public TNullClient {
 public:
  std::string ProductName;
  TFakeProductInfo ProductInfo;
  TFakePluginsRegistry Extensions;

  HRESULT GetProductName(std::string& name) override { return name = ProductName, S_OK; }
  HRESULT GetProductInfo(IProductInfo** info) override {
    *info = &ProductInfo;
    return S_OK;
  }
  HRESULT GetPluginsRegistry(IPluginsRegistry** registry) override {
    *registry = &Extensions;
    return S_OK;
  }
};
