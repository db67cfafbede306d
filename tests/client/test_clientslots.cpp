// The IClient operations of the application object, reached as a server reaches them: by slot.
#include <gtest/gtest.h>

#include "catalog/PLProcessLaunchers.h"
#include "tests/client/RoutingTestSupport.h"

namespace {

using Strings = std::vector<std::string>;

// The operation in a slot of the interface's table, called as a server compiled against the
// interface calls it.
template <class Fn>
Fn Slot(IClient* client, int slot) {
  // Assumes the object begins with the pointer to its table of virtual functions, and that the
  // object itself is passed as the first ordinary argument. Slots follow declaration order, so
  // inserting an operation in the middle of the interface shifts the later numbers and breaks
  // callers already compiled.
  void** table = *reinterpret_cast<void***>(client);
  return reinterpret_cast<Fn>(table[slot]);
}

class ClientSlots : public TRoutingTest {
 protected:
  // The cast moves the pointer to the IClient part of the object. Slot reinterprets whatever
  // address it gets, so it must receive exactly this one.
  IClient* Interface() { return static_cast<IClient*>(&Client()); }
};

TEST_F(ClientSlots, SlotNumbersReachTheirOperations) {
  WriteDescriptor("Echo");
  InstallServer("Echo");
  IClient* client = Interface();
  bool running = false;
  // Slot 30 takes a server name, starts that server and reports that it runs; slot 11 then counts
  // one running server.
  EXPECT_EQ((Slot<HRESULT (*)(IClient*, const std::string&, bool&)>(client, 30)(client, "Echo", running)), S_OK);
  EXPECT_TRUE(running);
  EXPECT_NE(Running("Echo"), nullptr);
  int32_t count = 0;
  EXPECT_EQ((Slot<HRESULT (*)(IClient*, int32_t&)>(client, 11)(client, count)), S_OK);
  EXPECT_EQ(count, 1);

  IProductInfo* info = nullptr;
  EXPECT_EQ((Slot<HRESULT (*)(IClient*, IProductInfo**)>(client, 104)(client, &info)), S_OK);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info, static_cast<IProductInfo*>(GetProductInfo()));
  // The pointer came back with a reference of its own, and a plain pointer has to give it up by
  // hand.
  info->Release();

  // Reserved slots must still hold a callable operation that answers S_OK, so that the numbers
  // after them stay where they are.
  for (int reserved : {34, 35, 42, 43, 58, 92, 93, 102})
    EXPECT_EQ((Slot<HRESULT (*)(IClient*)>(client, reserved)(client)), S_OK) << "slot " << reserved;
}

TEST_F(ClientSlots, ZebAddressesThatCarryACommand) {
  // The scheme matches in any case. Text before the first "?" is the process and the rest the
  // parameters; slashes and a closing "?" drop out, so "Client:Open_url/?A=1?" gives
  // "Client:Open_url" and "A=1". The runnable cases here are the names ending in "_URL", in either
  // case. A foreign or incomplete address gives empty texts, not an error.
  struct TCase {
    const char* Address;
    const char* Process;
    const char* Parameters;
    bool Runnable;
  } cases[] = {
      {"zeb://Client:SetupPreferences_URL?Server=Client|PageName=a/b", "Client:SetupPreferences_URL",
       "Server=Client|PageName=ab", true},
      {"ZEB://Client:HelpAbout", "Client:HelpAbout", "", false},
      {"Zeb://Client:Open_url/?A=1?", "Client:Open_url", "A=1", true},
      {"zeb://?A=1", "", "A=1", false},
      {"http://x", "", "", false},
      {"zeb:/", "", "", false},
  };
  for (const TCase& c : cases) {
    // The outputs start with wrong values, so one that the call leaves untouched fails the case.
    std::string process = "stale", parameters = "stale";
    bool runnable = !c.Runnable;
    EXPECT_EQ(Client().GetZebUrlCommandData(c.Address, process, parameters, runnable), S_OK);
    EXPECT_EQ(process, c.Process) << c.Address;
    EXPECT_EQ(parameters, c.Parameters) << c.Address;
    EXPECT_EQ(runnable, c.Runnable) << c.Address;
  }
}

TEST_F(ClientSlots, RecoverySavesCountDownNotBelowZero) {
  int32_t active = 7;
  Client().BeginRecoverySave();
  Client().IsRecoverySaveActive(active);
  // True is -1 in this interface's integer flags, not 1.
  EXPECT_EQ(active, -1);
  // Three ends follow one begin. A counter without a floor would go from 1 to -2, and the next
  // begin would only reach -1; stopping at 0 lets that begin count as 1.
  for (int i = 0; i < 3; ++i) Client().EndRecoverySave();
  Client().IsRecoverySaveActive(active);
  EXPECT_EQ(active, 0);
  Client().BeginRecoverySave();
  Client().IsRecoverySaveActive(active);
  EXPECT_EQ(active, -1) << "one begin after extra ends is active again";
}

TEST_F(ClientSlots, TheHostsOwnLauncherAndProcessControl) {
  ComPtr<ICommandLauncher> launcher;
  ComPtr<IProcessControl> control;
  EXPECT_EQ(Client().GetCommandLauncher(launcher.Put()), S_OK);
  EXPECT_EQ(Client().GetProcessControl(control.Put()), S_OK);
  // Identity is compared, not behaviour: the client must hand out its own objects rather than new
  // ones.
  EXPECT_EQ(launcher.Get(), static_cast<ICommandLauncher*>(&Client().ClientCommandLauncher()));
  EXPECT_EQ(control.Get(), static_cast<IProcessControl*>(&Client().ClientProcessControl()));
}

TEST_F(ClientSlots, TheServerRegistry) {
  WriteDescriptor("Product");
  InstallServer("Product", "TestServerProduct", "",
                "EditorWindowKind Name = PRODDOC End\n"
                "OptionsSet Name = ProductSet SortName = P AllDocuments = True End\n");
  InstallServer("Echo", "TestServerEcho", "  Implements = 'Scripts'\n");
  int32_t count = 0;
  EXPECT_EQ(Client().GetServerRecordCount(count), S_OK);
  EXPECT_EQ(count, 2);
  auto nameOf = [](IServerRecord* record) {
    std::string name;
    if (record) record->GetName(name);
    return name;
  };
  ComPtr<IServerRecord> record;
  EXPECT_EQ(Client().GetServerRecord(0, record.Put()), S_OK);
  // Echo is record 0 although Product was installed first, so an index does not follow the order
  // of installation.
  EXPECT_EQ(nameOf(record.Get()), "Echo");
  // With two records, index 2 is one past the end. The call fails and leaves the pointer empty,
  // dropping the record it held before.
  EXPECT_TRUE(Failed(Client().GetServerRecord(2, record.Put())));
  EXPECT_FALSE(record);
  // Lookup by name ignores case, as do the window kind and options set lookups below.
  EXPECT_EQ(Client().GetServerRecordByEditorName("product", record.Put()), S_OK);
  EXPECT_EQ(nameOf(record.Get()), "Product");
  EXPECT_EQ(Client().GetServerRecordByFeature("Workfield", record.Put()), S_OK);
  EXPECT_EQ(nameOf(record.Get()), "Product");
  EXPECT_EQ(Client().GetServerRecordByFeature("Scripts", record.Put()), S_OK);
  EXPECT_EQ(nameOf(record.Get()), "Echo");
  // An unknown feature is success with an empty record, unlike an index out of range, which is a
  // failure.
  EXPECT_EQ(Client().GetServerRecordByFeature("Nothing", record.Put()), S_OK);
  EXPECT_FALSE(record);

  ComPtr<IServerWindowKind> kind;
  EXPECT_EQ(Client().GetWindowKindByName("proddoc", kind.Put()), S_OK);
  ASSERT_TRUE(kind);
  std::string kindName;
  kind->GetName(kindName);
  EXPECT_EQ(kindName, "PRODDOC");

  EXPECT_EQ(Client().GetOptionsSetCount(count), S_OK);
  EXPECT_EQ(count, 1);
  ComPtr<IDocumentOptionsSet> set, byName;
  EXPECT_EQ(Client().GetOptionsSet(0, set.Put()), S_OK);
  EXPECT_EQ(Client().GetOptionsSetByName("productset", byName.Put()), S_OK);
  ASSERT_TRUE(set);
  EXPECT_EQ(set.Get(), byName.Get());

  // Nothing of this started a server.
  EXPECT_EQ(Client().RunningServerCount(), 0);
}

TEST_F(ClientSlots, TextsReadOnceFromTheInstallationAndTheDescriptor) {
  WriteDescriptor("Product", "First Name");
  WriteSystemFile("Client.INS", "NewInsFile 1.0\nServer EditorName = Client Version = '21.3.1.17' End\n");
  ASSERT_NE(ClientRegistry().InstallServer("Client"), nullptr);
  // The build text comes from this file, while the platform version comes from the Client
  // description above.
  WriteSystemFile("PrefFolder.ini", "[Preference Location]\nFullBuild=21.3.1.17 Full\n");
  std::string text;
  EXPECT_EQ(Client().GetProductName(text), S_OK);
  EXPECT_EQ(text, "First Name");
  EXPECT_EQ(Client().GetPlatformVersion(text), S_OK);
  EXPECT_EQ(text, "21.3.1.17");
  EXPECT_EQ(Client().GetBuildText(text), S_OK);
  EXPECT_EQ(text, "21.3.1.17 Full");

  // The descriptor changes and its cached copy is dropped, so the old name can only come from the
  // text the client itself kept.
  WriteDescriptor("Product", "Second Name");
  ResetProductInfo();
  EXPECT_EQ(Client().GetProductName(text), S_OK);
  EXPECT_EQ(text, "First Name") << "read once";
}

TEST_F(ClientSlots, ManagersAreMadeOnceAndTheTimerManagerGroups) {
  ComPtr<ITimerManager> first, second;
  EXPECT_EQ(Client().GetTimerManager(first.Put()), S_OK);
  EXPECT_EQ(Client().GetTimerManager(second.Put()), S_OK);
  ASSERT_TRUE(first);
  EXPECT_EQ(first.Get(), second.Get());
  // Reference counts are constant because the handler lives on the stack of the test.
  struct TNoHandler : ITimerHandler {
    HRESULT QueryInterface(const GUID&, void**) override { return E_NOINTERFACE; }
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    HRESULT HandleTimerEvent(int32_t) override { return S_OK; }
  } handler;
  int32_t a = 0, b = 0;
  first->AddHandler(&handler, 100, true, a);
  first->AddHandler(&handler, 100, true, b);
  // 65537 is 65536 + 1 and 65538 is 65536 + 2. The upper half is the same because both ask for the
  // same interval; the lower half tells the two registrations apart.
  EXPECT_EQ(a, 65537);
  EXPECT_EQ(b, 65538) << "one timer for one interval";
  // The handler is a local object, so both registrations must be gone before it is.
  first->RemoveHandler(a);
  first->RemoveHandler(b);

  // Managers nothing makes yet answer nil with success.
  ComPtr<INavigationSystem> navigation;
  ComPtr<IZebKorvanPortal> portal;
  EXPECT_EQ(Client().GetNavigationSystem(navigation.Put()), S_OK);
  EXPECT_EQ(Client().GetPortalSession(portal.Put()), S_OK);
  EXPECT_FALSE(navigation);
  EXPECT_FALSE(portal);
}

TEST_F(ClientSlots, TheSourceFileOfALauncher) {
  Client();
  // Constructing the launcher is enough to make it findable by its ID; no separate registration
  // follows.
  auto* launcher = new TProcessLauncher("PLSource", true);
  launcher->SourceFile = "Echo.RCS";
  std::string file;
  EXPECT_EQ(Client().GetProcessLauncherSourceFile("plsource", file), S_OK);
  EXPECT_EQ(file, "Echo.RCS");
  // An unknown launcher is no failure, and the text left from the previous call must be cleared.
  EXPECT_EQ(Client().GetProcessLauncherSourceFile("NoSuchLauncher", file), S_OK);
  EXPECT_EQ(file, "");
}

TEST_F(ClientSlots, TheProductServerStartsOnlyWhenItsServicesAreAskedFor) {
  WriteDescriptor("Product");
  InstallServer("Product", "TestServerProduct");
  Client();
  // Asking for the product information alone must not start the server; the request for the
  // workspace below does.
  EXPECT_FALSE(GetProductServerProductInfo());
  EXPECT_EQ(Running("Product"), nullptr) << "still stopped";

  ComPtr<IZebWorkSpace> workspace;
  EXPECT_EQ(Client().GetWorkspace(workspace.Put()), S_OK);
  EXPECT_TRUE(workspace);
  EXPECT_NE(Running("Product"), nullptr);

  ComPtr<IProductInfo> provided = GetProductServerProductInfo();
  ASSERT_TRUE(provided);
  std::string value;
  int32_t found = 0;
  provided->ProductInfoTryGetValue("Provider", "Name", value, found);
  // Found is reported as -1, the interface's integer form of true.
  EXPECT_EQ(found, -1);
  EXPECT_EQ(value, "From Product: Name");
  // The descriptor asks the product server first.
  EXPECT_EQ(GetProductInfo()->GetValue("Provider", "X"), "From Product: X");
  // The product name still comes from the descriptor even with the server running.
  EXPECT_EQ(GetProductInfo()->ProductName(), "Test Product");

  ComPtr<IInterface> scene, splash;
  EXPECT_EQ(Client().GetSceneManager(scene.Put()), S_OK);
  EXPECT_TRUE(scene);
  // The product server offers no splash, which is success with an empty pointer.
  EXPECT_EQ(Client().GetCustomSplash(splash.Put()), S_OK);
  EXPECT_FALSE(splash);
  // The same input 10 gives a different result for each forwarded function, so two mixed-up
  // bindings would show.
  EXPECT_EQ(ForwardEntryProc(10), 11);
  EXPECT_EQ(ForwardGetExtensionVersion(10), 12);
  EXPECT_EQ(ForwardHttpExtensionProc(10), 13);
  EXPECT_EQ(ForwardTerminateExtension(10), 14);

  // Unloading the product server's library drops the binding with it.
  bool stopped = false;
  // These pointers refer to objects whose code is in the server's library. They must be released
  // before it is unloaded, since releasing them later would call into code that is gone.
  workspace.Reset();
  scene.Reset();
  provided.Reset();
  EXPECT_EQ(Client().StopServer("Product", true, stopped), S_OK);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(BoundProductServerLibrary(), 0u);
  EXPECT_FALSE(GetProductServerProductInfo());
}

}  // namespace
