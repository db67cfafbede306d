/*
 * Checks the functions that call the client API, the VFS and the product server through entries
 * looked up by exported name. The program exports some of those names itself, so binding finds
 * them in its own module, while names it lacks leave nil entries and default answers. Bound
 * entries are global and outlive a test, so the fixtures unbind before and after each one. For the
 * product server the path is longer: a fake client starts the server and supplies its module, the
 * module's handle leads to the exports, and these hand out the objects that the fixture placed in
 * fake_exports.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "common/RT_ApiImports.h"
#include "platform/SystemInfo.h"
#include "tests/common/LocationsTestSupport.h"
#include "tests/support/HostOwned.h"
#include "tests/support/NullClient.h"
#include "tests/support/NullServerModule.h"

// ---- What this test program exports ------------------------------------------------------------------
// Some client-API and VFS names (the runtime-utilities tests export a few more), and the product
// server's exports: the tests hand the program's own handle out as the product server's library.

namespace fake_exports {
// The exports have fixed signatures and cannot be given a test's objects, so they read them from
// here. The pointers are not owned: whoever sets one must set it back to null before the object
// goes.
int ProductInfoCalls = 0;
IProductInfo* ProductInfo = nullptr;
IZebWorkSpace* Workspace = nullptr;
// Paths received by the VFS exports, in call order. The test that fills it also clears it, because
// another test expects it to be empty.
std::vector<std::string> Paths;
}  // namespace fake_exports

extern "C" {
// This export and the next answer the opposite of their unbound defaults, which are false here and
// true there, so a test can tell whether a call reached the export.
bool ClientAPI_GetPrefUseLuna() { return true; }
bool ClientAPI_GetUseExternalWebBrowser() { return false; }
void ClientAPI_FilePathInShort(const char* path, char* buffer, int32_t capacity) {
  std::string shortened = std::string("..\\") + path;
  std::strncpy(buffer, shortened.c_str(), static_cast<size_t>(capacity) - 1);
}

bool VFSAPI_VFS_FileExists(const char* path) {
  fake_exports::Paths.push_back(path);
  return true;
}
// Answers 0 where the unbound wrapper answers -1, and leaves the record untouched, so plain
// storage can stand in for one.
int32_t VFSAPI_VFS_FindFirst(const char* path, int32_t, TVFS_SearchRec&) {
  fake_exports::Paths.push_back(path);
  return 0;
}

IProductInfo* GetProductInfo() {
  // Counted even when there is nothing to hand out, so that a test can prove the export was not
  // asked at all.
  ++fake_exports::ProductInfoCalls;
  // The returned pointer carries a reference of its own for the caller, so it is added before the
  // pointer leaves.
  if (fake_exports::ProductInfo) fake_exports::ProductInfo->AddRef();
  return fake_exports::ProductInfo;
}
IZebWorkSpace* GetZebWorkspace() {
  if (fake_exports::Workspace) fake_exports::Workspace->AddRef();
  return fake_exports::Workspace;
}
// The two entry points calculate differently, so that mixed-up entries show: 21 doubled is 42 but
// would be 22 through the other one, and 41 plus one is 42 but would be 82 through this one.
intptr_t EntryProc(intptr_t argument) { return argument * 2; }
intptr_t HttpExtensionProc(intptr_t argument) { return argument + 1; }
}

// Entries are kept as untyped addresses and called through these pointer types, so a signature
// that differs would not be noticed when the name is resolved. These checks stop the build
// instead.
static_assert(std::is_same_v<decltype(&ClientAPI_GetPrefUseLuna), TClientAPI_GetBoolean>);
static_assert(std::is_same_v<decltype(&ClientAPI_FilePathInShort), TClientAPI_PathToBuffer>);
static_assert(std::is_same_v<decltype(&VFSAPI_VFS_FileExists), TVFSAPI_VFS_FileExists>);
static_assert(std::is_same_v<decltype(&VFSAPI_VFS_FindFirst), TVFSAPI_VFS_FindFirst>);
static_assert(std::is_same_v<decltype(&GetProductInfo), TProductServer_GetProductInfo>);
static_assert(std::is_same_v<decltype(&GetZebWorkspace), TProductServer_GetZebWorkspace>);
static_assert(std::is_same_v<decltype(&EntryProc), TProductServer_Entry>);

namespace {

// A search record stands here for the file system's own, which these tests never look into.
TVFS_SearchRec& SomeSearchRecord() {
  // The storage is aligned for any type because it is passed off as a record, and static so that
  // the returned reference stays valid after the call.
  alignas(std::max_align_t) static unsigned char storage[256];
  return *reinterpret_cast<TVFS_SearchRec*>(storage);
}

// Unbinding in the constructor removes what earlier tests left bound, and unbinding in the
// destructor keeps this test's entries, including those it replaced by hand, from reaching later
// ones.
class ApiImports : public ::testing::Test {
 protected:
  ApiImports() {
    UnbindClientAPI();
    UnbindVFSAPI();
  }
  ~ApiImports() override {
    UnbindClientAPI();
    UnbindVFSAPI();
  }
};

// ---- Bindings -----------------------------------------------------------------------------------------

struct TDefaultCase {
  const char* Name;
  // True when the unbound wrapper gave its default. For a wrapper without a result the lambda
  // calls it and then answers true through the comma operator, so such a case only shows that the
  // call returns without an entry behind it.
  std::function<bool()> AnswersDefault;
};

// The defaults are not simply zero: GetUseExternalWebBrowser answers true and VFS_FindFirst
// answers -1. A new wrapper needs a row here with the default it is meant to give.
const TDefaultCase kDefaultCases[] = {
    {"GetClientInterface", [] { return !CallClientAPI_GetClientInterface(); }},
    {"GetPrefUseLuna", [] { return !CallClientAPI_GetPrefUseLuna(); }},
    {"AddStartupMessage", [] { return CallClientAPI_AddStartupMessage("x"), true; }},
    {"AddShutdownMessage", [] { return CallClientAPI_AddShutdownMessage("x"), true; }},
    {"GetCurrentOutputGenerator", [] { return !CallClientAPI_GetCurrentOutputGenerator(); }},
    {"SetCurrentOutputGenerator", [] { return CallClientAPI_SetCurrentOutputGenerator(nullptr), true; }},
    {"GetUseExternalWebBrowser", [] { return CallClientAPI_GetUseExternalWebBrowser(); }},
    {"RemoveSynchronize", [] { return CallClientAPI_RemoveSynchronize(nullptr), true; }},
    {"GetUseSystemLocaleLanguage", [] { return !CallClientAPI_GetUseSystemLocaleLanguage(); }},
    {"GetUseLocalizedDialogs", [] { return !CallClientAPI_GetUseLocalizedDialogs(); }},
    {"ExtractFileNameFromPath", [] { return CallClientAPI_ExtractFileNameFromPath("C:\\a.b").empty(); }},
    {"ExtractWholeFileNameFromPath", [] { return CallClientAPI_ExtractWholeFileNameFromPath("C:\\a.b").empty(); }},
    {"FilePathInShort", [] { return CallClientAPI_FilePathInShort("C:\\a\\b").empty(); }},
    {"GetPCharFromFile", [] { return CallClientAPI_GetPCharFromFile("a.txt", "").empty(); }},
    {"SetFileFromPChar", [] { return CallClientAPI_SetFileFromPChar("t", "a.txt", ""), true; }},
    {"GetTranslationManager", [] { return !CallClientAPI_GetTranslationManager(); }},
    {"GetOptionsManager", [] { return !CallClientAPI_GetOptionsManager(); }},
    {"UpdateFont", [] { return !CallClientAPI_UpdateFont(nullptr); }},
    {"IsErrorInfoSet", [] { return !CallClientAPI_IsErrorInfoSet(); }},
    {"SetErrorInfo", [] { return CallClientAPI_SetErrorInfo("m", "d", nullptr), true; }},
    {"SetSoftErrorInfo", [] { return CallClientAPI_SetSoftErrorInfo("m"), true; }},
    {"ClearErrorInfo", [] { return CallClientAPI_ClearErrorInfo(), true; }},
    {"HandleException", [] { return CallClientAPI_HandleException("m"), true; }},
    {"GetHelpTopic",
     [] {
       // Starts with a text, so the case holds only if the wrapper empties the output as well as
       // answering false.
       std::string topic = "old";
       return !CallClientAPI_GetHelpTopic("alias", topic) && topic.empty();
     }},
    {"GetServerName", [] { return CallClientAPI_GetServerName("PCB.dll").empty(); }},
    {"GetAnalyticsMonitor", [] { return !GetAnalyticsMonitor(); }},
    {"VFS_ExtractFileExt", [] { return CallVFSAPI_VFS_ExtractFileExt("a.txt").empty(); }},
    {"VFS_FileExists", [] { return !CallVFSAPI_VFS_FileExists("a.txt"); }},
    {"VFS_FindFirst", [] { return CallVFSAPI_VFS_FindFirst("*.*", 511, SomeSearchRecord()) == -1; }},
    {"VFS_FindClose", [] { return CallVFSAPI_VFS_FindClose(SomeSearchRecord()), true; }},
};

TEST_F(ApiImports, WrappersAnswerTheirDefaultsBeforeBinding) {
  EXPECT_FALSE(IsClientAPIBound());
  for (const TDefaultCase& c : kDefaultCases) EXPECT_TRUE(c.AnswersDefault()) << c.Name;
  // VFS_FileExists and VFS_FindFirst are exported by this program, so if either entry were still
  // bound its path would have been recorded.
  EXPECT_TRUE(fake_exports::Paths.empty());
}

TEST_F(ApiImports, BindingResolvesTheProgramsExportsOnce) {
  // The indices run from 0 to 156. Checking the count together with the first and the last name
  // catches a name that was added or lost in between.
  EXPECT_EQ(ClientAPINameCount(), 157);
  EXPECT_EQ(ClientAPIName(0), "ClientAPI_GetClientInterface");
  EXPECT_EQ(ClientAPIName(156), "ClientAPI_IsKorvanViewer");
  BindClientAPI();
  EXPECT_TRUE(IsClientAPIBound());
  EXPECT_TRUE(CallClientAPI_GetPrefUseLuna());
  EXPECT_FALSE(CallClientAPI_GetUseExternalWebBrowser());
  EXPECT_EQ(CallClientAPI_FilePathInShort("Main.BrdDoc"), "..\\Main.BrdDoc");
  EXPECT_EQ(ClientAPIEntry("ClientAPI_GetHelpTopic"), nullptr);  // not exported here
  EXPECT_EQ(ClientAPIEntry("ClientAPI_BeginCursor"), nullptr);   // not a name of the table

  // A second binding resolves nothing again: an entry set in between stays.
  static bool lunaOff = false;
  // The plus sign turns the lambda into a plain function pointer, which works only without
  // captures; it can still read lunaOff because that variable is static. The replacement answers
  // false where the export answers true, so the next call shows which of them is in the entry.
  ASSERT_TRUE(SetClientAPIEntry("ClientAPI_GetPrefUseLuna", reinterpret_cast<void*>(+[] { return lunaOff; })));
  BindClientAPI();
  EXPECT_FALSE(CallClientAPI_GetPrefUseLuna());
  // A name outside the table is refused and does not get an entry.
  EXPECT_FALSE(SetClientAPIEntry("ClientAPI_NoSuchExport", nullptr));

  // Unbinding is what allows the names to be resolved again, so the replaced entry gives way to
  // the export and the answer is true once more.
  UnbindClientAPI();
  BindClientAPI();
  EXPECT_TRUE(CallClientAPI_GetPrefUseLuna());
}

TEST_F(ApiImports, AVFSNameTheProgramDoesNotExportStaysNil) {
  EXPECT_EQ(VFSAPINameCount(), 79);
  BindVFSAPI();
  EXPECT_NE(VFSAPIEntry("VFSAPI_VFS_FileExists"), nullptr);
  EXPECT_EQ(VFSAPIEntry("VFSAPI_VFS_ExtractFileOffset"), nullptr);
  EXPECT_TRUE(CallVFSAPI_VFS_FileExists("Temp:\\a.txt"));
  // The 0 comes from the export, as an unbound entry would give -1.
  EXPECT_EQ(CallVFSAPI_VFS_FindFirst("Temp:\\*.*", 511, SomeSearchRecord()), 0);
  EXPECT_EQ(CallVFSAPI_VFS_ExtractFileExt("a.txt"), "");  // not exported here
  EXPECT_EQ(fake_exports::Paths, (std::vector<std::string>{"Temp:\\a.txt", "Temp:\\*.*"}));
  // Cleared for the test of the defaults, which expects no paths and may run after this one.
  fake_exports::Paths.clear();
  UnbindVFSAPI();
  EXPECT_EQ(VFSAPIEntry("VFSAPI_VFS_FileExists"), nullptr);
}

// ---- Product information through the client -----------------------------------------------------------

class TAnsweringProductInfo : public TFakeProductInfo {
 public:
  // A name that is not in the map counts as unknown to the product, which differs from one that is
  // mapped to false.
  std::map<std::string, bool> Features;
  std::map<std::string, bool> Pages;
  IInterface* Splash = nullptr;

  HRESULT SupportsUIFeature(const std::string& feature, int32_t defaultValue, int32_t& on) override {
    auto it = Features.find(feature);
    // An unknown feature echoes the caller's default; a known one answers -1 for true and 0 for
    // false. Code reading the result must therefore test for nonzero and not for 1.
    on = it == Features.end() ? defaultValue : (it->second ? -1 : 0);
    return S_OK;
  }
  HRESULT SupportsOptionsPage(const std::string& page, int32_t defaultValue, int32_t& on) override {
    auto it = Pages.find(page);
    // The map wins over the default: TSystemOptionsForm is mapped to false and gives 0 even when
    // the caller passes true.
    on = it == Pages.end() ? defaultValue : (it->second ? -1 : 0);
    return S_OK;
  }
  HRESULT CustomSplash(IInterface** splash) override {
    *splash = Splash;
    return S_OK;
  }
};

// Succeeds even when it has nothing to give: with Info left null the call answers S_OK and a null
// pointer, so callers must check the pointer as well as the status.
class TProductInfoClient : public TNullClient {
 public:
  IProductInfo* Info = nullptr;
  HWND Window = nullptr;
  HRESULT GetProductInfo(IProductInfo** info) override {
    *info = Info;
    return S_OK;
  }
  HRESULT GetApplicationWindow(HWND& handle) override {
    handle = Window;
    return S_OK;
  }
};

TEST(ProductHelpers, DefaultsWithoutAClientOrProductInformation) {
  for (bool withClient : {false, true}) {
    TProductInfoClient client;
    // Held in an optional so that the first pass runs with no client at all and the second with a
    // client that has no product information; both must give the same defaults. It is declared
    // after the client and so destroyed before it.
    std::optional<TScopedClient> scoped;
    if (withClient) scoped.emplace(&client);
    EXPECT_EQ(GetClientProductInfoValue("Workfield", "ProductName"), "") << withClient;
    EXPECT_TRUE(ClientProductSupportsUIFeature("Panel_Favorites", true)) << withClient;
    EXPECT_FALSE(ClientProductSupportsUIFeature("Panel_Favorites", false)) << withClient;
    EXPECT_TRUE(ClientProductSupportsOptionsPage("TSystemOptionsForm", false)) << withClient;
    EXPECT_FALSE(GetClientCustomSplash()) << withClient;
    EXPECT_EQ(GetClientOwnerWindow(), nullptr) << withClient;
  }
}

TEST(ProductHelpers, AnswersOfTheProductInformation) {
  TAnsweringProductInfo info;
  info.Values[{"Workfield", "ProductName"}] = "Designer";
  info.Features["LoginViaWebUI"] = true;
  info.Pages["TSystemOptionsForm"] = false;
  TFakeProductInfo splash;
  info.Splash = &splash;
  TProductInfoClient client;
  client.Info = &info;
  client.Window = reinterpret_cast<HWND>(0x1234);
  // Declared last, so it is destroyed first, while the client and the objects the client points to
  // still exist.
  TScopedClient scoped(&client);
  EXPECT_EQ(GetClientProductInfoValue("Workfield", "ProductName"), "Designer");
  EXPECT_TRUE(ClientProductSupportsUIFeature("LoginViaWebUI", false));
  EXPECT_FALSE(ClientProductSupportsUIFeature("Panel_Snippets", false));
  EXPECT_FALSE(ClientProductSupportsOptionsPage("TSystemOptionsForm", true));
  EXPECT_TRUE(ClientProductSupportsOptionsPage("TOtherForm", true));
  EXPECT_EQ(GetClientCustomSplash().Get(), static_cast<IInterface*>(&splash));
  EXPECT_EQ(GetClientOwnerWindow(), reinterpret_cast<HWND>(0x1234));
}

// ---- The product server -------------------------------------------------------------------------------

class TServerProductInfo : public TFakeProductInfo {
 public:
  // This name ties the fakes together: it is the server the client is asked to start and the only
  // one for which it has a module.
  HRESULT ImplementingServerName(std::string& name) override {
    name = "Product";
    return S_OK;
  }
};

// The fixture owns this object, so the reference count is a constant and releasing it does not
// delete anything.
class TFakeWorkspace : public IZebWorkSpace {
 public:
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID, IZebWorkSpace::IID});
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
};

// The product server's module: its library is this test program.
class TProductModule : public TNullServerModule {
 public:
  HRESULT GetHandle(HMODULE& handle) override {
    handle = GetProgramModuleHandle();
    return S_OK;
  }
};

class TProductServerClient : public TNullClient {
 public:
  TServerProductInfo Info;
  TProductModule Module;
  // Set either directly by a test or by StartServer. With CanStart false, StartServer still
  // answers S_OK but reports a server that is not running.
  bool Running = false;
  bool CanStart = true;
  std::vector<std::string> Started;

  HRESULT GetProductInfo(IProductInfo** info) override {
    *info = &Info;
    return S_OK;
  }
  HRESULT StartServer(const std::string& name, bool& running) override {
    // Recorded before the outcome is known, so failed attempts are counted too.
    Started.push_back(name);
    if (CanStart) Running = true;
    running = Running;
    return S_OK;
  }
  // The module exists only while the server runs and only under the name Product; otherwise the
  // answer is S_OK with a null module.
  HRESULT GetServerModuleByName(const std::string& name, IServerModule** module) override {
    *module = Running && name == "Product" ? &Module : nullptr;
    return S_OK;
  }
};

class ProductServer : public ::testing::Test {
 protected:
  // Members are built in the order of their declaration, so FClient exists when FScoped receives
  // its address. The old binding is dropped before the exports are pointed at this test's objects.
  ProductServer() : FScoped(&FClient) {
    UnbindProductServerLibrary();
    fake_exports::ProductInfo = &FProvided;
    fake_exports::Workspace = &FWorkspace;
    fake_exports::ProductInfoCalls = 0;
  }
  ~ProductServer() override {
    // The destructor body runs before the members are destroyed, so the library is unbound and the
    // exports are cleared while the objects they refer to still exist.
    UnbindProductServerLibrary();
    fake_exports::ProductInfo = nullptr;
    fake_exports::Workspace = nullptr;
  }

  TProductServerClient FClient;
  TScopedClient FScoped;
  // Handed out by the library's export, whereas FClient.Info is handed out by the client. They are
  // two objects, so comparing addresses shows which source answered.
  TFakeProductInfo FProvided;
  TFakeWorkspace FWorkspace;
};

TEST_F(ProductServer, ItsProductInformationStartsNothingWhileItIsStopped) {
  // Asking for the product information must not start the server as a side effect: no start is
  // requested and the export is not called.
  EXPECT_FALSE(GetProductServerProductInfo());
  EXPECT_TRUE(FClient.Started.empty());
  EXPECT_FALSE(FClient.Running);
  EXPECT_EQ(fake_exports::ProductInfoCalls, 0);

  // Asking for the workspace binds the library, which starts the server.
  EXPECT_EQ(GetProductServerWorkspace().Get(), static_cast<IZebWorkSpace*>(&FWorkspace));
  EXPECT_EQ(FClient.Started, (std::vector<std::string>{"Product"}));
  EXPECT_EQ(GetProductServerProductInfo().Get(), static_cast<IProductInfo*>(&FProvided));
  EXPECT_EQ(fake_exports::ProductInfoCalls, 1);
  EXPECT_FALSE(GetProductServerSceneManager());  // not exported
  EXPECT_EQ(FClient.Started.size(), 1u);           // bound once
}

TEST_F(ProductServer, ARunningProductServerAnswersAtOnce) {
  // Set without going through StartServer, so this time the module is there from the start and the
  // query that gave nothing for a stopped server reaches the export.
  FClient.Running = true;
  EXPECT_EQ(GetProductServerProductInfo().Get(), static_cast<IProductInfo*>(&FProvided));
}

TEST_F(ProductServer, ForwardedEntriesCallTheLibrarysOwnAndAnswerZeroWithoutOne) {
  EXPECT_EQ(ForwardEntryProc(21), 42);
  EXPECT_EQ(ForwardHttpExtensionProc(41), 42);
  EXPECT_EQ(ForwardGetExtensionVersion(1), 0);
  EXPECT_EQ(ForwardTerminateExtension(1), 0);
}

TEST_F(ProductServer, BindingIsTriedAgainWhileNoLibraryIsBound) {
  FClient.CanStart = false;
  EXPECT_FALSE(GetProductServerWorkspace());
  EXPECT_EQ(ForwardEntryProc(1), 0);
  FClient.CanStart = true;
  EXPECT_TRUE(GetProductServerWorkspace());
  // Two attempts failed, one for the workspace and one for the forwarded entry, and the third
  // succeeded. A failed attempt is not remembered as final.
  EXPECT_EQ(FClient.Started.size(), 3u);
}

TEST(ProductServerWithoutClient, EverythingAnswersNil) {
  // There is no fixture here to install a client or to drop a library that an earlier test left
  // bound.
  UnbindProductServerLibrary();
  EXPECT_FALSE(GetProductServerProductInfo());
  EXPECT_FALSE(GetProductServerWorkspace());
  EXPECT_EQ(ForwardEntryProc(1), 0);
}

}  // namespace
