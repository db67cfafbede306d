/*
 * Tests how the product descriptor in the system folder is found, how it answers questions about
 * features, options pages and values, and how a product server's own provider overrides it. Each
 * test writes descriptor files, lets GetProductInfo search for them and then asks the descriptor
 * object, the free functions or both. Two shared stubs stand for the client's options and the
 * provider; they take part only after a test binds them, and the fixture unbinds and resets them
 * afterwards. Files have to be written before the search that should see them, and a descriptor
 * already found is dropped with ResetProductInfo before the set of files changes.
 */
#include "catalog/ProductInfo.h"

#include <gtest/gtest.h>

#include <map>

#include "common/RT_ApiImports.h"
#include "tests/client/RegistryTestSupport.h"
#include "tests/support/HostOwned.h"

namespace {

// The client's options: only the descriptor extension is answered.
class TExtensionOptions : public IOptionsManager, public IOptionsReader {
 public:
  std::string Extension;

  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    // The class has two interface bases, so the cast settles which of them the returned pointer
    // comes from. The reader is handed out by GetOptionsReader, not here.
    return AnswerInterface(static_cast<IOptionsManager*>(this), iid, obj, {IInterface::IID, IOptionsManager::IID});
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT GetOptionsReader(const std::string& server, const std::string& file, IOptionsReader** reader) override {
    // Answers only for the server "Client" with no file name; a request for other options fails
    // instead of quietly getting this reader.
    if (server != "Client" || !file.empty()) return E_INVALIDARG;
    *reader = this;
    return S_OK;
  }
  HRESULT GetOptionsWriter(const std::string&, IOptionsWriter** writer) override { return Nil(writer); }
  HRESULT OptionsExist(const std::string&, const std::string&, int32_t&) override { return E_NOTIMPL; }
  HRESULT GetOptionsWriter_ForIniFile(const std::string&, IOptionsWriter** writer) override { return Nil(writer); }
  HRESULT ReadBoolean(const std::string&, const std::string&, int32_t, int32_t&) override { return E_NOTIMPL; }
  HRESULT ReadFloat(const std::string&, const std::string&, double, double&) override { return E_NOTIMPL; }
  HRESULT ReadInteger(const std::string&, const std::string&, int32_t, int32_t&) override { return E_NOTIMPL; }
  HRESULT ReadString(const std::string& section, const std::string& name, const std::string& defaultValue,
                     std::string& value) override {
    // With Extension "Prod", Workfield/Workfield reads as "Prod". For other names, or while
    // Extension is empty, the caller's default comes back, as if the option were not stored.
    value = section == "Workfield" && name == "Workfield" && !Extension.empty() ? Extension : defaultValue;
    return S_OK;
  }
  HRESULT ReadSectionText(const std::string&, std::string&) override { return E_NOTIMPL; }
  HRESULT SectionExists(const std::string&, int32_t&) override { return E_NOTIMPL; }
  HRESULT ValueExists(const std::string&, const std::string&, int32_t&) override { return E_NOTIMPL; }
};

// The product server's own product information.
class TProvider : public IProductInfo {
 public:
  std::map<std::string, std::string> Values;  // section + "/" + name
  // Returned by the value lookup and the options page query after their results are filled in, so
  // a test can combine a found value with a failing status.
  HRESULT Status = S_OK;

  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID, IProductInfo::IID});
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT ImplementingServerName(std::string& name) override {
    // Differs from the names in the descriptors, so a test would notice if this answer were used.
    name = "FromProvider";
    return S_OK;
  }
  HRESULT CustomSplash(IInterface** splash) override { return Nil(splash); }
  HRESULT ProductInfoGetValue(const std::string&, const std::string&, std::string&) override { return E_NOTIMPL; }
  HRESULT ProductInfoTryGetValue(const std::string& section, const std::string& name, std::string& value,
                                 int32_t& found) override {
    // The key is compared exactly, case included. A missing key gives found 0 and leaves the value
    // untouched; a present one gives -1, the interface's form of true.
    const auto it = Values.find(section + "/" + name);
    found = it == Values.end() ? 0 : -1;
    if (found) value = it->second;
    return Status;
  }
  HRESULT SupportsUIFeature(const std::string&, int32_t, int32_t&) override { return E_NOTIMPL; }
  HRESULT SupportsOptionsPage(const std::string&, int32_t, int32_t& on) override {
    // Ignores the default passed in, so an answer of true to a default of false must have come
    // from here.
    on = -1;
    return Status;
  }
  HRESULT MainImageListHandle(HANDLE& handle) override {
    handle = 42;
    return S_OK;
  }
  HRESULT GetBrdDocumentKind(std::string& kind) override {
    kind = "BOARD";
    return S_OK;
  }
};

// Kept at namespace scope so that the fixture's binding lambdas can reach them without capturing
// anything.
TExtensionOptions gOptions;
TProvider gProvider;

class ProductInfo : public TRegistryTest {
 protected:
  // Runs after each test. The bindings go first, then the stubs return to their initial state, so
  // no extension, value or failing status leaks into the next test.
  ~ProductInfo() override {
    BindClientAPI_GetOptionsManager(nullptr);
    BindProductServer_GetProductInfo(nullptr);
    gOptions.Extension.clear();
    gProvider = TProvider();
  }
  static void UseOptions() {
    BindClientAPI_GetOptionsManager([](IOptionsManager** manager) { *manager = &gOptions; });
  }
  static void UseProvider() {
    BindProductServer_GetProductInfo([]() -> IProductInfo* { return &gProvider; });
  }
  // Writes the file first and searches afterwards. The text becomes the only descriptor as long as
  // the test has written no other.
  TProductInfo& Descriptor(const std::string& text) {
    WriteSystemFile("Product.Workfield", text);
    TProductInfo* info = GetProductInfo();
    EXPECT_NE(info, nullptr);
    return *info;
  }
};

TEST_F(ProductInfo, Search) {
  EXPECT_EQ(GetProductInfo(), nullptr);
  // Without a descriptor both questions return the default they were given; one is asked with true
  // and one with false to show it.
  EXPECT_TRUE(ProductSupportsUIFeature("Panel_Favorites", true));
  EXPECT_FALSE(ProductSupportsOptionsPage("X", false));
  EXPECT_EQ(ImplementingServer(), nullptr);
  WriteSystemFile("b.WORKFIELD", "[Workfield]\nProductName=B\n");  // the search repeats
  ASSERT_NE(GetProductInfo(), nullptr);
  EXPECT_EQ(GetProductInfo()->ProductName(), "B");
  EXPECT_EQ(GetProductInfo()->BasePath(), SystemFolder());

  ResetProductInfo();
  // An empty file counts as a descriptor too, since the search goes by the extension, in any case.
  // Together with b.WORKFIELD that makes two.
  WriteSystemFile("A.Workfield", "");
  try {
    GetProductInfo();
    ADD_FAILURE() << "two descriptors were accepted";
  } catch (const EProductInfoError& e) {
    EXPECT_STREQ(e.what(), "More then one .Workfield files found");
  }
  EXPECT_THROW(GetProductInfo(), EProductInfoError);  // raised again at the next call

  // The extension comes from the client's options.
  gOptions.Extension = "Prod";
  UseOptions();
  // The two .Workfield files are still there but no longer match the extension "Prod", so this is
  // the only candidate. No reset is needed after the failed searches.
  WriteSystemFile("Mine.PROD", "[workfield]\nproductname=Mine\n");
  ASSERT_NE(GetProductInfo(), nullptr);
  EXPECT_EQ(GetProductInfo()->ProductName(), "Mine");  // sections and names in any case
}

TEST_F(ProductInfo, Features) {
  TProductInfo& info = Descriptor(
      "[UI]\nPanel_Favorites=TRUE\nPanel_Snippets=yes\nCustomSplash=False\nEmpty=\n"
      "[DisabledOptionsPages]\nVersionControl:LocalHistorySetupForm=\nOther=1\n");
  // Each row holds the feature, the default passed in and the expected answer. "TRUE" in any case
  // is on; another value that is present, such as "yes" or an empty one, is off even with a
  // default of true. RequiresRibbon is not in the file, so its default comes back.
  const struct {
    const char* feature;
    bool defaultValue, on;
  } features[] = {
      {"Panel_Favorites", false, true}, {"panel_favorites", false, true}, {"Panel_Snippets", true, false},
      {"CustomSplash", true, false},    {"Empty", true, false},           {"RequiresRibbon", true, true},
      {"RequiresRibbon", false, false},
  };
  for (const auto& f : features) {
    EXPECT_EQ(info.SupportsUIFeature(f.feature, f.defaultValue), f.on) << f.feature;
    EXPECT_EQ(ProductSupportsUIFeature(f.feature, f.defaultValue), f.on) << f.feature;
    int32_t on = 0;
    // The std::string argument selects the interface form, which takes and returns -1 or 0 in
    // place of bool and must agree with the plain form.
    EXPECT_EQ(info.SupportsUIFeature(std::string(f.feature), f.defaultValue ? -1 : 0, on), S_OK);
    EXPECT_EQ(on, f.on ? -1 : 0) << f.feature;
  }
  // Being listed is what disables a page: one entry has no value and the other has 1, and both are
  // off. Pages not listed return the default.
  EXPECT_FALSE(info.SupportsOptionsPage("VersionControl:LocalHistorySetupForm", true));
  EXPECT_FALSE(info.SupportsOptionsPage("other", true));
  EXPECT_TRUE(info.SupportsOptionsPage("EDMSInterface:InstalledVaults", true));
  EXPECT_FALSE(ProductSupportsOptionsPage("EDMSInterface:InstalledVaults", false));
}

TEST_F(ProductInfo, Values) {
  TProductInfo& info = Descriptor(
      "[Workfield]\nImplementedBy=SCH\nProductName=Zeb Designer\nHRIDVersion=21.0\nLayoutsListFileName=Layouts.ini\n"
      "[Splash]\nSplashImage=plain.png\n"
      "[HelpAbout]\nHelpAboutImagePrefix=p_\nHelpAboutImage=ignored.png\n");
  EXPECT_EQ(info.ImplementingServerName(), "SCH");
  EXPECT_EQ(info.ProductName(), "Zeb Designer");
  EXPECT_EQ(info.HRIDVersion(), "21.0");
  EXPECT_EQ(info.LayoutsListFilePath(), SpecialFolder_DesktopLayouts() + "Layouts.ini");
  EXPECT_EQ(info.SplashImageMain(), SystemFolder() + "plain.png");
  // The prefix wins over HelpAboutImage: "p_" and "main_center.png" are joined and the image named
  // in the file is ignored. The splash section has no prefix, so its plain name is used.
  EXPECT_EQ(info.HelpAboutImageMain(), SystemFolder() + "p_main_center.png");
  std::string value = "kept";
  // Starts as found, so the 0 expected below must have been written by the call.
  int32_t found = -1;
  EXPECT_EQ(info.ProductInfoTryGetValue("Splash", "Missing", value, found), S_OK);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(value, "kept");  // set only when found
  EXPECT_EQ(info.ProductInfoGetValue("workfield", "hridversion", value), S_OK);
  EXPECT_EQ(value, "21.0");

  std::string kind;
  EXPECT_EQ(info.GetBrdDocumentKind(kind), S_OK);
  // With no provider bound, the board kind falls back to "PCB".
  EXPECT_EQ(kind, "PCB");
  HANDLE handle = 5;
  EXPECT_EQ(info.MainImageListHandle(handle), S_OK);
  EXPECT_EQ(handle, 0u);
  // Any non-null pointer would do; it shows that the call clears the result.
  IInterface* splash = &gProvider;
  EXPECT_EQ(info.CustomSplash(&splash), S_OK);
  EXPECT_EQ(splash, nullptr);

  // The implementing server, also behind the feature "Workfield".
  auto sch = std::make_unique<TServerRecord>();
  sch->Name = "SCH";
  // The list takes ownership, so the test keeps only the returned pointer. The record is found
  // because its name equals ImplementedBy.
  TServerRecord* record = InstalledServers().AddServer(std::move(sch));
  EXPECT_EQ(ImplementingServer(), record);
  EXPECT_EQ(InstalledServers().GetState_Editor_ByFeature("WORKFIELD"), record);
}

TEST_F(ProductInfo, ProviderAnswersFirst) {
  TProductInfo& info = Descriptor("[Workfield]\nImplementedBy=SCH\nProductName=Descriptor\n[UI]\nRibbon=True\n");
  // Bound after the descriptor was loaded and still effective, so the provider is asked at each
  // question and not only during the search.
  UseProvider();
  gProvider.Values = {{"Workfield/ProductName", "Provider"}, {"UI/Ribbon", "no"}};
  EXPECT_EQ(info.ProductName(), "Provider");
  // The provider's "no" beats both the descriptor's True and the default of true.
  EXPECT_FALSE(info.SupportsUIFeature("Ribbon", true));
  EXPECT_EQ(info.GetValue("Workfield", "ImplementedBy"), "SCH");  // not found there: the descriptor's
  std::string name;
  EXPECT_EQ(info.ImplementingServerName(name), S_OK);
  EXPECT_EQ(name, "SCH");  // never the provider's
  EXPECT_TRUE(info.SupportsOptionsPage("Anything", false));
  std::string kind;
  EXPECT_EQ(info.GetBrdDocumentKind(kind), S_OK);
  EXPECT_EQ(kind, "BOARD");
  HANDLE handle = 0;
  EXPECT_EQ(info.MainImageListHandle(handle), S_OK);
  EXPECT_EQ(handle, 42u);

  gProvider.Status = E_UNEXPECTED;  // a provider error comes back as a failing status
  std::string value;
  EXPECT_EQ(info.ProductInfoGetValue("Workfield", "ProductName", value), E_UNEXPECTED);
  // The provider did fill in "Provider" before failing, but a value that comes with a failing
  // status is not passed on.
  EXPECT_EQ(value, "");
  int32_t on = 0;
  EXPECT_EQ(info.SupportsOptionsPage(std::string("Anything"), 0, on), E_UNEXPECTED);
  // The form without a status result raises the provider's failure as an exception instead.
  EXPECT_THROW(info.TryGetValue("Workfield", "ProductName", value), EOleError);
}

}  // namespace
