// The application object's preferences through the vault, on the fake vault library placed in the
// test installation's System folder: loading from a revision, following the environment
// configuration (system notification 24) and releasing to a vault item.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/RT_Text.h"
#include "common/Rt_EDMS.h"
#include "common/rt_FileUtil.h"
#include "preferences/PreferenceImportDialogs.h"
#include "preferences/VaultRelease.h"
#include "preferences/XCeedZip.h"
#include "tests/client/HostCoreTestSupport.h"
#include "tests/fakes/FakeEDMSControl.h"
#include "tests/support/TestFolders.h"

namespace client_vault_tests {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Upper case matters here: these values are compared as plain text with the fake's call lines, and
// the first test passes kVault in lower case yet expects this spelling in the log.
const std::string kVault = "{3C0D7E52-8A41-4F6B-9E2D-5B17A6C3F801}";
const std::string kRevision = "{91A4B2C6-0D3E-4F58-A7B9-C2D1E0F3A465}";
const std::string kItem = "{5E6F7A8B-9C0D-4E1F-8A2B-3C4D5E6F7A8B}";

// Records the codes of the system notifications broadcast.
class TSystemCodes : public INotificationHandler {
 public:
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID, INotificationHandler::IID});
  }
  // No counting takes place, because the handler is a plain member of the fixture. A holder that
  // gives up its reference must not delete it.
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT HandleNotification(INotification* notification) override {
    // A notification of another kind gives an empty pointer and is left unrecorded, but is still
    // answered with S_OK.
    if (ComPtr<ISystemNotification> system = ComPtr<INotification>(notification).As<ISystemNotification>()) {
      // Starts at -1 so that a GetCode that writes nothing would show up in Codes as a value no
      // test expects.
      int32_t code = -1;
      system->GetCode(code);
      Codes.push_back(code);
    }
    return S_OK;
  }
  std::vector<int32_t> Codes;
};

// The page pick of a release: answers Pick without showing anything.
class TReleasePick : public TPreferenceImportDialogs {
 public:
  // The caller's list goes back empty, so a release goes ahead with no page picked. Returning
  // false plays the user who cancels, and the question is counted either way.
  bool ExportPreferences_PreferencesFileVault(TPageRecordList& pages) override {
    pages.clear();
    ++Asked;
    return Pick;
  }
  bool Pick = true;
  int Asked = 0;
};

// The constructor makes the fake library reachable and gives it one vault, then hooks the
// recording handler and the page pick into the client. Revisions are left to the tests. A test
// must assert Control before using it, since the constructor can only note a failure and carry on.
class ClientVault : public THostCoreTest {
 protected:
  ClientVault() {
    // With the error code a failed link does not throw. The check of the server manager below
    // reports a library that cannot be used.
    std::error_code ec;
    fs::create_symlink(ZEB_FAKE_EDMS_FILE, SystemFolder() + "EDMSInterface.so", ec);
    ComPtr<IEDMS_ZebServerManager> servers;
    EXPECT_EQ(GetEDMSZebServerManager(servers.Put()), S_OK);
    // Stays empty when the loaded library does not offer the fake's control interface, which is
    // why the tests begin by asserting Control.
    if (servers) Control = servers.As<IFakeEDMSControl>();
    if (Control) {
      // The fake is reset at both ends of a test, so that vaults, revisions and logged calls do
      // not pass from one test to the next.
      Control->Reset();
      Control->AddVault(kVault);
    }
    Client().RegisterNotificationHandler(&Handler);
    SetPreferenceImportDialogs(Pick);
  }
  ~ClientVault() override {
    // The replaced dialogs and the handler belong to this test, so both are taken out of the
    // process before the members go away.
    SetPreferenceImportDialogs(nullptr);
    Client().UnregisterNotificationHandler(&Handler);
    if (Control) Control->Reset();
  }

  // A revision of the vault whose cached folder holds the preferences archive (when withArchive)
  // listing the given preference sets.
  std::string AddRevision(const std::string& revision, bool withArchive, const Strings& sets = {}) {
    // The path depends on the revision alone. A second call for the same revision therefore meets
    // the files that the first one wrote.
    const std::string folder = (fs::path(Cache.Path()) / revision).string();
    // Made even without an archive, so a bare revision is one whose folder exists while
    // preferences.zip is missing from it.
    fs::create_directories(folder + "/released");
    if (withArchive) {
      // The two listing files are written beside the revision's folder and not inside it, so the
      // cached revision holds nothing but the archive.
      const std::string work = (fs::path(Cache.Path()) / ("work" + revision)).string();
      fs::create_directories(work);
      std::string included;
      // Each set becomes a section without files: "Space:General" gives "[Space:General]", then
      // "FileCount=0", with CRLF line ends.
      for (const std::string& set : sets) included += "[" + set + "]\r\nFileCount=0\r\n";
      WriteTestFile(work + "/IncludedFiles.ini", included);
      WriteTestFile(work + "/InstallDetails.ini", "[InstallDetails]\r\nDocumentsInstallPath=\r\n");
      EXPECT_EQ(ZipFiles(folder + "/released/preferences.zip", {work + "/IncludedFiles.ini", work + "/InstallDetails.ini"},
                         false),
                xcsSuccess);
    }
    // Each revision added here belongs to kItem, which is the item the release tests expect to
    // find in the log.
    Control->AddRevision(kVault, revision, kItem, folder);
    return folder;
  }
  Strings LoadedSets() {
    Strings sets;
    for (int i = 0; i < Client().LoadedPreferenceSets().Count(); ++i)
      sets.push_back(Client().LoadedPreferenceSets().Strings(i));
    return sets;
  }
  std::string Calls() {
    // The log holds one line for each call, ended by a line feed, so comparing the whole text
    // checks the order and number of calls too.
    std::string calls;
    Control->GetCalls(calls);
    return calls;
  }
  void Notify(int32_t code) {
    ComPtr<TSystemNotification> notification(NewInstance<TSystemNotification>(code));
    // A failed ASSERT leaves only this helper; the calling test goes on with its own checks.
    ASSERT_EQ(Client().BroadcastNotification(notification->AsNotification()), S_OK);
  }
  // The whole chain of the environment configuration: configuration, part, revision, connection.
  void Configure(bool configuration, bool part, const std::string& revision, const std::string& connection) {
    // Each link of the chain can be broken alone: by a false flag, or by an empty revision or
    // connection text.
    Control->SetConfiguration(configuration, part, true);
    Control->SetConfigurationRevision(revision);
    Control->SetConnection(connection);
  }

  ComPtr<IFakeEDMSControl> Control;
  TSystemCodes Handler;
  // Shared with the registration in the constructor, so a test can still change the answer or read
  // the count through this pointer.
  std::shared_ptr<TReleasePick> Pick = std::make_shared<TReleasePick>();
  TTestFolder Cache;
};

TEST_F(ClientVault, ARevisionWithItsArchiveReplacesTheLoadedSetsAndOneWithoutItShowsTheError) {
  ASSERT_TRUE(Control);
  AddRevision(kRevision, true, {"Space:General", "Client:System Preferences"});
  // An entry that the archive does not list. It has to be gone afterwards, which tells replacing
  // from adding.
  Client().LoadedPreferenceSets().Add("Old:Set");
  ASSERT_EQ(Client().LoadPreferencesFromVault(AsciiLowerCase(kVault), kRevision), S_OK);
  EXPECT_EQ(Calls(), "Fetch " + kVault + " " + kRevision + " 1 0 0\n");
  // The archive lists "Space:General" first, so this order shows that the client keeps its sets
  // sorted and not in the order of the file.
  EXPECT_EQ(LoadedSets(), (Strings{"Client:System Preferences", "Space:General"}));
  // One successful load broadcasts code 22 exactly once; the failed load further down broadcasts
  // nothing.
  EXPECT_EQ(Handler.Codes, std::vector<int32_t>{22});
  EXPECT_TRUE(Boxes.empty());
  int32_t loaded = 0;
  // The lookup ignores case in both halves of the name.
  Client().IsPreferenceSetLoaded("SPACE", "general", loaded);
  EXPECT_NE(loaded, 0);

  const std::string bare = "{0B1C2D3E-4F50-4617-A8B9-CADBECFD0E1F}";
  AddRevision(bare, false);
  Handler.Codes.clear();
  // The call answers S_OK even though the load fails. The failure shows only in the message box
  // and in the untouched list.
  ASSERT_EQ(Client().LoadPreferencesFromVault(kVault, bare), S_OK);
  EXPECT_EQ(Boxes, Strings{"Failed to load revision data"});
  EXPECT_EQ(LoadedSets(), (Strings{"Client:System Preferences", "Space:General"})) << "the loaded sets stay";
  EXPECT_TRUE(Handler.Codes.empty());
}

TEST_F(ClientVault, WithoutTheVaultOrAFetchedRevisionNothingHappens) {
  ASSERT_TRUE(Control);
  Control->AddVault("{A1A1A1A1-0000-4000-8000-000000000001}");
  Control->AddRevision("{A1A1A1A1-0000-4000-8000-000000000001}", kRevision, kItem, "");  // cannot be fetched
  Client().LoadedPreferenceSets().Add("Old:Set");
  struct Case {
    std::string Vault;
    bool Fetched;
  } cases[] = {{"{FFFFFFFF-0000-4000-8000-000000000000}", false}, {"{A1A1A1A1-0000-4000-8000-000000000001}", true}};
  // Fetched tells whether a fetch is attempted, not whether it succeeds: an unknown vault is not
  // even asked. The loop does not reset the fake, so the case that expects an empty log comes
  // first.
  for (const Case& c : cases) {
    ASSERT_EQ(Client().LoadPreferencesFromVault(c.Vault, kRevision), S_OK);
    EXPECT_EQ(Calls().empty(), !c.Fetched) << c.Vault;
  }
  EXPECT_TRUE(Boxes.empty());
  EXPECT_TRUE(Handler.Codes.empty());
  EXPECT_EQ(LoadedSets(), Strings{"Old:Set"});
}

TEST_F(ClientVault, TheConfigurationsPreferencesAreImportedOnlyWhenTheWholeChainAnswers) {
  ASSERT_TRUE(Control);
  AddRevision(kRevision, true, {"Space:General"});
  // The first four rows each break one link, in the order flag, flag, revision, connection. Only
  // the last row leaves the chain whole.
  struct Case {
    bool Configuration, Part;
    std::string Revision, Connection;
    bool Imported;
  } cases[] = {
      {false, true, kRevision, kVault, false}, {true, false, kRevision, kVault, false},
      {true, true, "", kVault, false},         {true, true, kRevision, "", false},
      {true, true, kRevision, kVault, true},
  };
  for (const Case& c : cases) {
    // The reset also forgets the vault and its revision, so both are registered again for each
    // row.
    Control->Reset();
    Control->AddVault(kVault);
    AddRevision(kRevision, false);  // the archive of the first call is still in the cache folder
    Configure(c.Configuration, c.Part, c.Revision, c.Connection);
    // Starts as the opposite of the expected answer, so the call has to write it in both cases.
    bool imported = !c.Imported;
    ASSERT_EQ(Client().ImportPreferencesFromConfiguration(imported), S_OK);
    EXPECT_EQ(imported, c.Imported) << c.Configuration << c.Part << c.Revision << c.Connection;
    EXPECT_EQ(Calls(), c.Imported ? "Fetch " + kVault + " " + kRevision + " 1 0 0\n" : "");
  }
  EXPECT_EQ(LoadedSets(), Strings{"Space:General"});
  std::string guid;
  Client().GetPreferencesVaultGUID(guid);
  EXPECT_EQ(guid, "") << "only the configuration's notification remembers the vault";
}

TEST_F(ClientVault, AnAppliedConfigurationLoadsItsPreferencesAndHandsTheVaultAndConnectionOver) {
  ASSERT_TRUE(Control);
  AddRevision(kRevision, true, {"Space:General"});
  Configure(true, true, kRevision, kVault);
  Notify(24);
  // The order counts: the preferences are fetched first, then the vault is handed over, then the
  // connection.
  EXPECT_EQ(Calls(), "Fetch " + kVault + " " + kRevision + " 1 0 0\nTakeVault " + kVault + "\nTakeConnection " + kVault + "\n");
  // The handler hears the 24 that was sent here, then the 22 that comes from the load it set off.
  EXPECT_EQ(Handler.Codes, (std::vector<int32_t>{24, 22}));
  std::string vault, revision;
  Client().GetPreferencesVaultGUID(vault);
  Client().GetPreferencesRevisionGUID(revision);
  EXPECT_EQ(vault, kVault);
  EXPECT_EQ(revision, kRevision);
  EXPECT_EQ(LoadedSets(), Strings{"Space:General"});

  // Code 25 undoes what 24 set up: the remembered vault and the loaded set are both gone.
  Notify(25);
  Client().GetPreferencesVaultGUID(vault);
  EXPECT_EQ(vault, "");
  int32_t loaded = 1;
  Client().IsPreferenceSetLoaded("Space", "General", loaded);
  EXPECT_EQ(loaded, 0);

  // A connection to a vault this computer does not have: nothing to fetch from and no vault to
  // take, but the connection is still handed over; without a connection nothing at all.
  Control->Reset();
  Configure(true, true, kRevision, kVault);
  Notify(24);
  EXPECT_EQ(Calls(), "TakeConnection " + kVault + "\n");
  Control->Reset();
  Configure(true, true, kRevision, "");
  Notify(24);
  EXPECT_EQ(Calls(), "");
}

TEST_F(ClientVault, ReleasingWritesTheArchiveAndReleasesItsFolderAsANewRevision) {
  ASSERT_TRUE(Control);
  // No archive is needed, since a release uses the revision only to find the item it belongs to.
  AddRevision(kRevision, false);
  const std::string folder = TClient2001::PreferencesReleaseFolder();
  ASSERT_EQ(Client().ReleasePreferencesToVault(kVault, kRevision), S_OK);
  EXPECT_TRUE(FileExists(folder + "preferences.zip"));
  EXPECT_EQ(Calls(), "Release " + kVault + " item=" + kItem + " context=no 1=" + folder + " 3=\n");
  EXPECT_EQ(Boxes, Strings{"Preferences have been released to Vault"});
  // Exactly read, write and search for the owner, and nothing for group or others.
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);

  struct Case {
    std::string Vault, Revision;
    bool Succeeds;
    std::string Box;
  } cases[] = {
      {kVault, kRevision, false, "The item is locked."},
      {"{FFFFFFFF-0000-4000-8000-000000000000}", kRevision, true, "Target vault is not installed."},
      {kVault, "{FFFFFFFF-0000-4000-8000-000000000000}", true, "Failed to retrieve item revision."},
  };
  for (const Case& c : cases) {
    Boxes.clear();
    // Only the first row lets the vault refuse, and its box repeats the vault's own message. In
    // the other two a release would succeed, so their boxes must come from the lookup of the vault
    // or the revision.
    Control->SetReleaseOutcome(c.Succeeds, c.Succeeds ? "" : c.Box);
    ASSERT_EQ(Client().ReleasePreferencesToVault(c.Vault, c.Revision), S_OK);
    EXPECT_EQ(Boxes, Strings{c.Box});
  }

  // The user cancels the pick: nothing is released and nothing shown.
  Control->Reset();
  Control->AddVault(kVault);
  AddRevision(kRevision, false);
  Boxes.clear();
  Pick->Pick = false;
  ASSERT_EQ(Client().ReleasePreferencesToVault(kVault, kRevision), S_OK);
  // One successful release, three table rows and this cancelled one make five. The pick is thus
  // asked even when the vault or the revision turns out to be unknown.
  EXPECT_EQ(Pick->Asked, 5);
  EXPECT_EQ(Calls(), "");
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(ClientVault, AReleaseCarriesTheContextAndTheSecondTextAndAFolderOnlyWhenGiven) {
  ASSERT_TRUE(Control);
  AddRevision(kRevision, false);
  // Old text that a successful release has to clear.
  std::string error = "stale";
  ComPtr<TSystemNotification> object(NewInstance<TSystemNotification>(0));
  EXPECT_TRUE(ReleaseToVaultItem(kVault, kRevision, "", error, object->AsNotification(), "note"));
  EXPECT_EQ(error, "");
  EXPECT_EQ(Calls(), "Release " + kVault + " item=" + kItem + " context=yes 1= 3=note\n");
  // A refusal without a message still says what happened.
  Control->SetReleaseOutcome(false, "");
  EXPECT_FALSE(ReleaseToVaultItem(kVault, kRevision, "/f/", error));
  EXPECT_EQ(error, "The vault refused the release.");
  // A revision that belongs to no item.
  Control->AddRevision(kVault, kItem, "", "");
  // The refusal set above still holds, yet the text is a different one: the missing item is
  // noticed before a release is tried.
  EXPECT_FALSE(ReleaseToVaultItem(kVault, kItem, "/f/", error));
  EXPECT_EQ(error, "Failed to retrieve item revision.");
}

}  // namespace client_vault_tests
