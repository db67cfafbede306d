/*
 * Runs the client's start-up against an installation written to test folders: .INS server
 * descriptions, .RCS resource files, a product descriptor and a fake extension registry. The usual
 * path is to write files, call InitializeFromIni, and then inspect the process-wide state behind
 * ClientRegistry(), InstalledServers() and ResourcesList(), with the reported messages in Boxes.
 * That state outlives a test, so the fixture resets it before and after, and NewStart does so in
 * mid-test to stand for a second launch. The last test needs no fixture and checks how
 * ListInstallationFiles filters and orders a folder.
 */
#include "client/ClientRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "catalog/CommandTrees.h"
#include "catalog/PLProcessLaunchers.h"
#include "catalog/ResourceCache.h"
#include "catalog/ResourceFiles.h"
#include "base/RT_Text.h"
#include "platform/Registry.h"
#include "tests/client/RegistryTestSupport.h"
#include "tests/support/HostOwned.h"
#include "tests/support/NullPluginsRegistryItem.h"

namespace fs = std::filesystem;

namespace {

// An extension entry that records the actions it is asked to run.
class TFakeExtensionItem : public TNullPluginsRegistryItem {
 public:
  TFakeExtensionItem(std::string path, TPluginsStatus status) : TNullPluginsRegistryItem(std::move(path), status) {}
  // The folder path doubles as the identifier, so two items made with the same path also share it.
  HRESULT GetHRID(std::string& hrid) override { return hrid = Path, S_OK; }
  // Built from the last path component: a path ending in "/Plain" gives "Title of Plain", the text
  // a test later looks for among the reported messages.
  HRESULT GetTitle(std::string& title) override { return title = "Title of " + fs::path(Path).filename().string(), S_OK; }
  // Counted so that a test can tell an item that was examined from one that was left alone.
  HRESULT CheckPlatformVersions() override { return ++Checks, S_OK; }
  // Kept in call order, so a test can compare the whole sequence and notice a repeated or
  // misplaced action.
  HRESULT RunFinalizeAction(uint32_t action) override { return Actions.push_back(static_cast<int32_t>(action)), S_OK; }

  int Checks = 0;
  std::vector<int32_t> Actions;
};

// An extension registry over a plain vector of borrowed pointers. The items belong to the fixture,
// so an entry dropped here can still be inspected afterwards.
class TFakeExtensions : public IPluginsRegistry {
 public:
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID, IPluginsRegistry::IID});
  }
  // The counts are constants because the object is a member of the fixture: a Release must never
  // destroy it.
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT Add(IPluginsRegistryItem*) override { return E_NOTIMPL; }
  // Only the pointer leaves the list; the item lives on. Removing an item that is not listed also
  // succeeds.
  HRESULT Remove(IPluginsRegistryItem* item) override {
    Items.erase(std::remove(Items.begin(), Items.end(), item), Items.end());
    return S_OK;
  }
  HRESULT AddOrReplace(IPluginsRegistryItem*) override { return ++Stored, S_OK; }
  HRESULT CreateItem(IPluginsRegistryItem** item) override { return *item = nullptr, E_NOTIMPL; }
  HRESULT GetCount(int32_t& count) override { return count = static_cast<int32_t>(Items.size()), S_OK; }
  // The pointer is handed out without an AddRef here. An index outside the list, a negative one
  // included, makes at() throw instead of giving a failure code.
  HRESULT GetItem(int32_t index, IPluginsRegistryItem** item) override {
    *item = Items.at(static_cast<size_t>(index));
    return S_OK;
  }
  // Success with a null item stands for "not found", as distinct from a failed call.
  HRESULT FindByGuid(const std::string&, IPluginsRegistryItem** item) override { return *item = nullptr, S_OK; }
  HRESULT FindByHRID(const std::string&, IPluginsRegistryItem** item) override { return *item = nullptr, S_OK; }
  HRESULT Save() override { return ++Saved, S_OK; }
  // Locks is a balance, not a total: it returns to 0 only when the calls to Lock and Unlock match
  // in number.
  HRESULT Lock() override { return ++Locks, S_OK; }
  HRESULT Unlock() override { return --Locks, S_OK; }

  std::vector<IPluginsRegistryItem*> Items;
  int Saved = 0, Stored = 0, Locks = 0;
};

class ClientRegistryTest : public TRegistryTest {
 protected:
  ClientRegistryTest() : FCache("XDG_CACHE_HOME", FCacheRoot.Path()) {
    // State left by an earlier test in the same process must go before the fake registry is
    // attached.
    ResetClientRegistry();
    ResourcesList().DeleteAll();
    ClientRegistry().SetPluginsRegistry(&Extensions);
  }
  // The body runs before the members are destroyed, so the client registry is reset while
  // Extensions, whose address it was given, still exists.
  ~ClientRegistryTest() override {
    ResetClientRegistry();
    ResourcesList().DeleteAll();
    // A test may have installed a reader that captures a local vector by reference; it must not
    // outlive that test.
    TFileTokenizer::SetFileReader({});
  }

  // The platform server with its default editor, the product server and its descriptor.
  void WriteInstallation(const std::string& productServer = "Prod") {
    // Start-up needs both parts: the server named Client and the DefaultEditor window kind.
    // Leaving out the second is one of the fatal cases tested below.
    WriteSystemFile("ZEB.INS", "NewInsFile 1.0\nServer EditorName = Client End\n"
                               "EditorWindowKind Name = DefaultEditor End\n");
    WriteServer(productServer, "");
    // The same name goes into the server's file and into ImplementedBy, so the two agree unless a
    // test deletes the server's file afterwards.
    WriteSystemFile("Product.Workfield", "[Workfield]\nImplementedBy=" + productServer + "\n");
  }
  std::string ExtensionsFolder() const { return SpecialFolder_KorvanExtensions(); }
  // A folder in the extensions folder holding the installation file of a server.
  std::string WriteExtension(const std::string& folder, const std::string& server) const {
    // Plain concatenation works because ExtensionsFolder() ends with a separator; the returned
    // path does not end with one.
    const std::string path = ExtensionsFolder() + folder;
    fs::create_directories(path);
    WriteTestFile(path + "/" + server + ".so", "");
    WriteTestFile(path + "/" + server + ".ins", "NewInsFile 1.0\nServer EditorName = '" + server +
                                                    "' EditorExePath = '" + server + ".dll' End\n");
    return path;
  }
  TFakeExtensionItem& AddItem(const std::string& path, TPluginsStatus status) {
    // Each item is allocated on its own, so the returned reference and the pointer in
    // Extensions.Items stay valid when FItems grows.
    FItems.push_back(std::make_unique<TFakeExtensionItem>(path, status));
    Extensions.Items.push_back(FItems.back().get());
    return *FItems.back();
  }
  static bool Installed(const std::string& name) { return InstalledServers().GetState_Editor_ByName(name) != nullptr; }
  bool Reported(const std::string& text) const {
    // Matches a part of a message, so a test need not repeat the whole text.
    return std::any_of(Boxes.begin(), Boxes.end(), [&](const std::string& m) { return m.find(text) != std::string::npos; });
  }
  // Forgets everything read, as a new start would.
  static void NewStart() {
    // Only state in memory is dropped. Files stay, the resource cache among them, which is what
    // lets a test start a second time from what the first start wrote.
    ResourcesList().DeleteAll();
    ResetInstalledServers();
    ResetProductInfo();
    ResetClientRegistry();
  }
  // Gives the position in registration order, or -1 if absent. Since -1 is less than a real index,
  // check that an entry exists before comparing positions.
  static int RegistrationIndex(const std::string& id) {
    for (int i = 0; i < ResourcesList().GetCount(); ++i)
      if (ResourcesList().GetItem(i)->ID() == id) return i;
    return -1;
  }

  TFakeExtensions Extensions;
  TTestFolder FCacheRoot;

 private:
  // Declared after FCacheRoot because members are built in declaration order and the constructor
  // passes that folder's path to this one.
  TScopedEnv FCache;
  std::vector<std::unique_ptr<TFakeExtensionItem>> FItems;
};

TEST_F(ClientRegistryTest, FatalErrorTextsInTestMode) {
  struct TCase {
    const char* Name;
    std::function<void()> Prepare;
    const char* Line;
  };
  // Each case gets further into the start: no ZEB.INS at all, one without the DefaultEditor kind,
  // then a complete installation whose product server file has been deleted.
  const TCase cases[] = {
      {"no ZEB.INS", [] {},
       "Fatal error: Cannot locate ZEB.INS! Application will now terminate."},
      {"no DefaultEditor",
       [this] { WriteSystemFile("zeb.ins", "NewInsFile 1.0\nServer EditorName = Client End\n"); },
       "Fatal error loading ZEB.INS! Could not find DefaultEditor window kind definition. Application will now "
       "terminate."},
      {"no implementing server",
       [this] {
         WriteInstallation();
         fs::remove(SystemFolder() + "Prod.INS");
       },
       "Cannot find ProductInfo module"},
  };
  ApplyInstallationFolder();
  // With this key a fatal error prints a line to stdout and ends the process with code 1. The next
  // test, which does not create it, gets a message box and a false result for the same missing
  // file.
  ASSERT_TRUE(TRegistry(HKEY_LOCAL_MACHINE).CreateKey("Software\\Korvan\\TestMode"));
  SetMessageBoxBackEnd({});
  for (const TCase& c : cases) {
    for (const auto& entry : fs::directory_iterator(SystemFolder()))  // the machine hive's folder stays
      if (entry.is_regular_file()) fs::remove(entry.path());
    c.Prepare();
    // Kept one level above the system folder, so the captured output is not part of the
    // installation being read.
    const std::string output = SystemFolder() + "../stdout.txt";
    // The statement runs in a child process, so redirecting stdout there leaves the test's own
    // output alone. Exit code 100 means the redirect failed and 0 that start-up returned; both
    // differ from the expected 1. The empty pattern accepts whatever is on stderr.
    EXPECT_EXIT(
        {
          if (!std::freopen(output.c_str(), "w", stdout)) std::_Exit(100);
          ClientRegistry().InitializeFromIni();
          std::fflush(stdout);
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(1), "")
        << c.Name;
    // The whole file is compared, so additional output from the start would fail the case too.
    EXPECT_EQ(ReadTestFile(output), std::string("ShowDialogWithCaption withError ") + c.Line + "\n") << c.Name;
  }
}

TEST_F(ClientRegistryTest, AFailedInstallationReadNeverWritesTheUserFiles) {
  EXPECT_FALSE(ClientRegistry().InitializeFromIni());
  EXPECT_EQ(Boxes, (std::vector<std::string>{"Fatal error: Cannot locate ZEB.INS! Application will now terminate."}));
  EXPECT_FALSE(ClientRegistry().InstallationRead());
  const std::string user = ClientRegistry().UserResourcePath();
  // "kept" is nothing a save would produce, so an overwrite would show.
  WriteTestFile(user, "kept");
  std::string error;
  // The save is refused because the installation was never read. It must return false with an
  // error text, leave the user file as it was and not create the allocation file.
  EXPECT_FALSE(ClientRegistry().SaveToIni(user, ClientRegistry().ResourceAllocationPath(), true, false, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadTestFile(user), "kept");
  EXPECT_FALSE(fs::exists(ClientRegistry().ResourceAllocationPath()));
}

TEST_F(ClientRegistryTest, WithoutScriptingSystemTheStartGoesOnAndABadFileIsSkipped) {
  WriteInstallation();
  WriteServer("Other", "");
  // The value 'maybe' for SystemExtension is what sets this file apart from the ones that install.
  WriteSystemFile("Bad.INS", "NewInsFile 1.0\nServer EditorName = Bad SystemExtension = 'maybe' End\n");
  EXPECT_TRUE(ClientRegistry().InitializeFromIni());
  EXPECT_TRUE(ClientRegistry().InstallationRead());
  EXPECT_TRUE(Installed("Client"));
  EXPECT_TRUE(Installed("Other"));
  EXPECT_FALSE(Installed("Bad"));
  // Exactly one message in total: the bad file is named, while the missing scripting system is not
  // announced.
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_TRUE(Reported("Bad.INS"));
}

TEST_F(ClientRegistryTest, OnlyAProductImplementedByTheDefaultWorkspaceManagerKeepsIt) {
  // Files of the first round remain on disk in the second; NewStart clears the memory, and the
  // rewritten descriptor then names Prod instead.
  for (const std::string implementing : {"Default_WorkspaceManager", "Prod"}) {
    NewStart();
    WriteInstallation(implementing);
    WriteServer("Default_WorkspaceManager", "");
    ASSERT_TRUE(ClientRegistry().InstallRequiredServer("ZEB.INS", true, true));
    ClientRegistry().InstallAllServers();
    // Its file exists in both rounds, yet the server stays installed only in the first, where the
    // descriptor names it as the implementing server.
    EXPECT_EQ(Installed("Default_WorkspaceManager"), implementing == "Default_WorkspaceManager") << implementing;
    EXPECT_TRUE(Installed(implementing));
  }
}

TEST_F(ClientRegistryTest, ExtensionsAreReadUpdatedAndRemovedOnlyAsTheirStateSays) {
  WriteInstallation();
  TFakeExtensionItem& active = AddItem(WriteExtension("Active", "ActiveServer"), psActive);
  TFakeExtensionItem& inactive = AddItem(WriteExtension("Inactive", "InactiveServer"), psInactive);
  // The folder name lacks the ".Update" ending, so there is no target folder to derive from it.
  const std::string wrongUpdate = WriteExtension("Plain", "PlainServer");
  TFakeExtensionItem& notAnUpdate = AddItem(wrongUpdate, psNeedsUpgrade);
  // The new version waits in Tool.Update while the old one sits in Tool, and only the waiting
  // folder has an entry. Applying it strips the ending, so the entry's path changes from
  // "Tool.Update" to "Tool".
  const std::string waiting = WriteExtension("Tool.Update", "NewTool");
  WriteExtension("Tool", "OldTool");
  TFakeExtensionItem& update = AddItem(waiting, psNeedsUpgrade);
  TFakeExtensionItem& removal = AddItem(WriteExtension("Gone", "GoneServer"), psNeedsRemoval);
  AddItem(ExtensionsFolder() + "Missing", psActive);

  ASSERT_TRUE(ClientRegistry().InitializeFromIni());

  // State 1: neither read nor changed.
  EXPECT_FALSE(Installed("InactiveServer"));
  EXPECT_EQ(inactive.Status, psInactive);
  EXPECT_EQ(inactive.Checks, 0);
  EXPECT_TRUE(inactive.Actions.empty());
  EXPECT_TRUE(fs::exists(inactive.Path));
  EXPECT_EQ(active.Checks, 1);
  EXPECT_TRUE(Installed("ActiveServer"));
  // An update whose folder is no ".Update" folder stays waiting and is reported.
  EXPECT_EQ(notAnUpdate.Status, psNeedsUpgrade);
  EXPECT_EQ(notAnUpdate.Path, wrongUpdate);
  EXPECT_TRUE(fs::exists(wrongUpdate + "/PlainServer.ins"));
  EXPECT_TRUE(Reported("Title of Plain"));
  EXPECT_FALSE(Installed("PlainServer"));
  // A proper update replaces the old folder and becomes active.
  EXPECT_EQ(update.Status, psActive);
  EXPECT_EQ(update.Path, ExtensionsFolder() + "Tool");
  EXPECT_TRUE(fs::exists(ExtensionsFolder() + "Tool/NewTool.ins"));
  // The old folder is replaced, not merged: a file that exists only in the old version must be
  // gone.
  EXPECT_FALSE(fs::exists(ExtensionsFolder() + "Tool/OldTool.ins"));
  EXPECT_FALSE(fs::exists(waiting));
  EXPECT_TRUE(Installed("NewTool"));
  EXPECT_EQ(update.Actions, (std::vector<int32_t>{paUpdate}));
  // A removal runs its uninstall action and deletes the folder; a missing folder drops the entry.
  EXPECT_EQ(removal.Actions, (std::vector<int32_t>{paUninstall}));
  EXPECT_FALSE(fs::exists(removal.Path));
  // Six entries were added; the removal and the missing folder each drop one, which leaves four.
  EXPECT_EQ(Extensions.Items.size(), 4u);
  // One save covers the whole pass, although an update, a removal and a dropped entry all changed
  // the list.
  EXPECT_EQ(Extensions.Saved, 1);
  EXPECT_EQ(Extensions.Locks, 0);

  // The action after an update waits until start-up is complete. It runs once: a second call
  // leaves the recorded actions at two.
  ClientRegistry().StartupComplete();
  EXPECT_EQ(update.Actions, (std::vector<int32_t>{paUpdate, paAfterUpdate}));
  ClientRegistry().StartupComplete();
  EXPECT_EQ(update.Actions.size(), 2u);
}

// An item whose folder lies outside the extensions folder (also through a link) is listed but never
// removed, updated, finalised or read, and the start-up names it.
TEST_F(ClientRegistryTest, AnExtensionOutsideTheExtensionsFolderIsNeverTouched) {
  WriteInstallation();
  // lexically_normal folds the ".." parts as text, giving the plain spelling that the reported
  // message is compared with.
  const std::string outside = fs::path(SystemFolder() + "../../outside").lexically_normal().string();
  fs::create_directories(outside);
  WriteTestFile(outside + "/OutServer.ins", "NewInsFile 1.0\nServer EditorName = 'OutServer' End\n");
  fs::create_directories(ExtensionsFolder());
  // The link's own path lies inside the extensions folder, so comparing path text alone would
  // accept it; the target has to be resolved.
  fs::create_symlink(outside, ExtensionsFolder() + "Linked");
  TFakeExtensionItem& removal = AddItem(outside, psNeedsRemoval);
  TFakeExtensionItem& linked = AddItem(ExtensionsFolder() + "Linked", psNeedsRemoval);
  TFakeExtensionItem& active = AddItem(outside, psActive);

  ASSERT_TRUE(ClientRegistry().InitializeFromIni());
  EXPECT_TRUE(fs::exists(outside + "/OutServer.ins"));
  // All three entries stay although two of them ask for removal, and with nothing changed there is
  // no save either.
  EXPECT_EQ(Extensions.Items.size(), 3u);
  for (const TFakeExtensionItem* item : {&removal, &linked, &active}) {
    EXPECT_TRUE(item->Actions.empty());
    EXPECT_EQ(item->Checks, 0);
  }
  EXPECT_EQ(removal.Status, psNeedsRemoval);
  EXPECT_FALSE(Installed("OutServer"));
  EXPECT_TRUE(Reported("\"" + outside + "\" is not inside the extensions folder"));
  EXPECT_TRUE(Reported("\"" + ExtensionsFolder() + "Linked\" is not inside the extensions folder"));
  EXPECT_EQ(Extensions.Saved, 0);
}

TEST_F(ClientRegistryTest, ADependencyLoadsItsResourcesFirst) {
  WriteInstallation();
  // Replaces the file WriteInstallation wrote for Prod, adding the dependency.
  WriteServer("Prod", "  ResourceDependencies Base End\n");
  WriteServer("Base", "");
  // The two resource files are spelled in different case from each other, and the lower-case one
  // differs from its server's name, yet both must be found.
  WriteSystemFile("prod.rcs", "PL PL_Prod Caption=P End\n");
  WriteSystemFile("Base.RCS", "PL PL_Base Caption=B End\n");
  ASSERT_TRUE(ClientRegistry().InitializeFromIni());
  std::vector<std::string> order;
  for (const TServerRecord* record : ClientRegistry().StartupLoadList()) order.push_back(record->Name);
  // The list keeps the order in which servers are reached, so Prod stands before Base. Loading
  // goes the other way round, as the registration order below shows.
  EXPECT_EQ(order, (std::vector<std::string>{"Client", "Prod", "Base"}));
  // Asserted first, because an absent PL_Base would give -1 and pass the next comparison.
  ASSERT_GE(RegistrationIndex("PL_Base"), 0);
  EXPECT_LT(RegistrationIndex("PL_Base"), RegistrationIndex("PL_Prod"));
  EXPECT_TRUE(InstalledServers().GetState_Editor_ByName("Base")->ResourcesLoaded);
}

TEST_F(ClientRegistryTest, ADependencyNeededTwiceOrInACircleIsListedOnce) {
  WriteInstallation();
  // Prod reaches Base directly and again through Mid; Mid leads back to Prod, and Base back to
  // Mid. Following this must end, with each server listed once.
  WriteServer("Prod", "  ResourceDependencies Mid Base End\n");
  WriteServer("Mid", "  ResourceDependencies Base Prod End\n");
  WriteServer("Base", "  ResourceDependencies Mid End\n");
  ASSERT_TRUE(ClientRegistry().InitializeFromIni());
  std::vector<std::string> order;
  for (const TServerRecord* record : ClientRegistry().StartupLoadList()) order.push_back(record->Name);
  EXPECT_EQ(order, (std::vector<std::string>{"Client", "Prod", "Mid", "Base"}));
}

TEST_F(ClientRegistryTest, WithAValidCacheOnlyTheUserResourceFileIsRead) {
  WriteInstallation();
  WriteSystemFile("ZEB.RCS", "PL PL_Client Caption=C End\n");
  WriteSystemFile("Prod.RCS", "PL PL_Prod Caption=P End Tree Bar TopLevel=True Link Bar_1 PLID=PL_Prod End End\n");
  const std::string user = ClientRegistry().UserResourcePath();
  WriteTestFile(user, "PL PL_Mine Caption=M End\n");
  EXPECT_EQ(ClientRegistry().ResourcesCachePath(), FCacheRoot.Path() + "/Korvan2004/resources.cache");

  // The first start reads the resource files and writes the cache that the second start relies on.
  ASSERT_TRUE(ClientRegistry().InitializeFromIni());
  ASSERT_TRUE(fs::exists(ClientRegistry().ResourcesCachePath()));

  NewStart();
  std::vector<std::string> read;
  // Files of other kinds still pass through this reader but are not noted, so the list holds
  // resource files only.
  TFileTokenizer::SetFileReader([&read](const std::string& path) {
    if (SameText(fs::path(path).extension().string(), ".RCS")) read.push_back(path);
    return ReadTestFile(path);
  });
  ASSERT_TRUE(ClientRegistry().InitializeFromIni());
  EXPECT_EQ(read, (std::vector<std::string>{user}));
  // PL_Client can only have come from the cache, since ZEB.RCS was not read this time; PL_Mine
  // comes from the user file.
  EXPECT_NE(TProcessLauncher::ProcessLauncherFromID("PL_Client"), nullptr);
  EXPECT_NE(TProcessLauncher::ProcessLauncherFromID("PL_Mine"), nullptr);
  ASSERT_NE(TPLTree::PLTreeFromID("Bar"), nullptr);
  EXPECT_EQ(TPLTree::PLTreeFromID("Bar")->NumOwnedResources(), 1);
  // The server counts as loaded even though its own resource file was not opened in this start.
  EXPECT_TRUE(InstalledServers().GetState_Editor_ByName("Prod")->ResourcesLoaded);

  // Shut-down writes both user files.
  ASSERT_TRUE(ClientRegistry().SaveToIni(user, ClientRegistry().ResourceAllocationPath(), true, false));
  EXPECT_NE(ReadTestFile(user).find("PL_Mine"), std::string::npos);
  // rfind with start position 0 tests for a prefix: it gives 0 if the text begins that way and
  // npos otherwise.
  EXPECT_EQ(ReadTestFile(ClientRegistry().ResourceAllocationPath()).rfind("Resource Allocation File - Version 2.0", 0), 0u);
}

TEST_F(ClientRegistryTest, UserResourcesAreExportedAndImported) {
  // InitializeFromIni is not called in this test, so the resource classes are registered here.
  RegisterServerResourceClasses();
  TProcessLauncher* mine = TServerResource::CreateUser<TProcessLauncher>();
  mine->SetCaptionText("Mine");
  const std::string exported = ClientRegistry().SaveUserRCSForExport();
  ASSERT_EQ(exported, SpecialFolder_ExportPreferences() + "ZEB.RCS");
  EXPECT_NE(ReadTestFile(exported).find("Caption='Mine'"), std::string::npos);

  // Emptying the list first means that the entry found later can only come from the exported file.
  ClientRegistry().RemoveNonSystemResources();
  EXPECT_EQ(ResourcesList().GetCount(), 0);
  // A folder that does not exist leaves the list as it is.
  ClientRegistry().ImportUserRCS(SpecialFolder_ExportPreferences() + "nothing-here");
  EXPECT_EQ(ResourcesList().GetCount(), 0);
  ClientRegistry().ImportUserRCS(SpecialFolder_ExportPreferences());
  ASSERT_EQ(ResourcesList().GetCount(), 1);
  EXPECT_EQ(static_cast<TProcessLauncher*>(ResourcesList().GetItem(0))->Caption, "Mine");
  // An imported resource remains a user resource, so a later export would not take it for part of
  // the system.
  EXPECT_FALSE(ResourcesList().GetItem(0)->IsSystemResource);
}

}  // namespace

// The installation files of a folder: regular files (a link followed) whose extension is ".ins" in
// any case, in name order without regard to case (ties in byte order); in the tree form, folders
// are entered in the same order, never through a link.
TEST(ClientRegistryListing, InstallationFilesInNameOrderOfTheirKinds) {
  const fs::path root = fs::path(::testing::TempDir()) / "zeb-installation-listing";
  // Clears what an interrupted earlier run may have left, since the folder name is fixed.
  fs::remove_all(root);
  fs::create_directories(root / "Sub" / "deeper");
  // A folder whose name ends in ".ins" must not be listed as a file.
  fs::create_directories(root / "Folder.ins");
  const auto touch = [](const fs::path& path) { std::ofstream(path) << "x"; };
  // Three of these must be left out: "c.txt", "x.ins.bak", whose extension is ".bak", and ".ins",
  // which as a leading-dot name has no extension at all.
  for (const char* name : {"b.INS", "B.ins", "a.ins", "C.Ins", "c.txt", ".ins", "x.ins.bak", "\xC3\xA9t\xC3\xA9.ins"})
    touch(root / name);
  touch(root / "Sub" / "z.INS");
  touch(root / "Sub" / "deeper" / "y.ins");
  fs::create_symlink("a.ins", root / "Linked.ins");
  // A link without a target leads to no regular file and is skipped.
  fs::create_symlink("missing.ins", root / "Dangling.ins");
  fs::create_directory_symlink("Sub", root / "SubLink");

  const std::string folder = root.string() + "/";
  // "B.ins" and "b.INS" are equal without regard to case, so byte order decides and upper case
  // comes first. The accented name begins with byte C3, above the ASCII letters, and therefore
  // comes last.
  const std::vector<std::string> flat = {folder + "a.ins", folder + "B.ins", folder + "b.INS", folder + "C.Ins",
                                         folder + "Linked.ins", folder + "\xC3\xA9t\xC3\xA9.ins"};
  EXPECT_EQ(ListInstallationFiles(folder, false), flat);
  std::vector<std::string> tree = flat;
  // Position 5 lies after Linked.ins and before the accented name, where "Sub" falls in the same
  // ordering. Inside it, the folder "deeper" comes before "z.INS". SubLink adds nothing, or these
  // files would appear twice.
  tree.insert(tree.begin() + 5, {folder + "Sub/deeper/y.ins", folder + "Sub/z.INS"});
  EXPECT_EQ(ListInstallationFiles(folder, true), tree);
  EXPECT_TRUE(ListInstallationFiles((root / "missing").string(), false).empty());
  fs::remove_all(root);
}
