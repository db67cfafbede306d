// The settings archive: what a write packs and lists, which pages take part, refused writes, what a
// read hands to the pages, the older archive's redirected import, hostile archives, the silent
// page choice and a whole round trip.
#include <gtest/gtest.h>

#include "common/CommonFileUtils.h"
#include "platform/AtomicFile.h"
#include "platform/FileText.h"
#include "platform/IniFiles.h"
#include "platform/ZipArchive.h"
#include "preferences/SettingsArchive.h"
#include "preferences/XCeedZip.h"
#include "tests/preferences/SettingsArchiveTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Stands in for an installed program: client.Servers holds the fake pages that save and load
// files, and Trees holds the page records that the archive code walks. AddPage keeps the two in
// step, since a page takes part through its record and does its work through the server. Scripted
// dialogs answer the choice of pages and note which dialog was called.
class SettingsArchiveTest : public TPreferencesTest {
 protected:
  SettingsArchiveTest() {
    client.OptionsManager = ComPtr<IOptionsManager>(NewInstance<TOptionsManager>());
    // The list is built anew on each query, so pages that a test adds later are seen. It hands out
    // plain pointers; Trees keeps the ownership.
    SetInstalledPageTreesQuery([this] {
      std::vector<TServerPageTree> trees;
      for (auto& [name, root] : Trees) trees.push_back({name, root.get()});
      return trees;
    });
    SetPreferenceImportDialogs(Dialogs);
  }
  ~SettingsArchiveTest() override {
    // The page query captures this fixture, so it must be withdrawn before the members go.
    SetInstalledPageTreesQuery(nullptr);
    SetPreferenceImportDialogs(nullptr);
    SetAtomicReplaceFaultHook(nullptr);
  }

  // Server "Srv" with the pages (form name, files it saves) below its root, in order.
  TFakePage* AddPage(const std::string& form, std::vector<std::string> files, TOptionsPageRecord* parent = nullptr,
                     const std::string& server = "Srv") {
    auto& s = client.Servers[server];
    if (!s) s = std::make_unique<TFakeServer>();
    // Each page gets a folder of its own, named after its form, so two pages can save files of the
    // same name without overwriting each other before they are packed.
    s->Pages.push_back(std::make_unique<TFakePage>(server, form, std::move(files), Path("pagefiles/" + form)));
    (parent ? parent : Root(server))->AddChildPage(NewPageRecord(form, form));
    // The pointer stays good when more pages are added, because the growing vector moves the
    // unique_ptr and not the page.
    return s->Pages.back().get();
  }
  // Creates the server's root on first use and returns the same record afterwards. Trees is a
  // vector of pairs and not a map, so the servers keep the order in which the test names them. The
  // root has an empty form name, which makes its ID "Srv:".
  TOptionsPageRecord* Root(const std::string& server = "Srv") {
    for (auto& [name, root] : Trees)
      if (name == server) return root.get();
    Trees.emplace_back(server, std::unique_ptr<TOptionsPageRecord>(NewPageRecord("", "", server)));
    return Trees.back().second.get();
  }
  // Finds a record by its ID, the server and form name joined by a colon, such as "Srv:PageA". An
  // unknown ID gives null.
  TOptionsPageRecord* Record(const std::string& id) {
    TOptionsPageRecord* found = nullptr;
    ForEachInstalledPageRecord([&](TOptionsPageRecord& r) {
      if (r.GetID() == id) found = &r;
    });
    return found;
  }
  // An archive of the named files with the given contents.
  std::string MakeArchive(const std::vector<std::pair<std::string, std::string>>& files, const std::string& name = "in.ZEBPrf") {
    // Writes the entries exactly as given, without the lists a real export adds, so a test can
    // leave out or distort each part.
    TZipWriter writer;
    for (const auto& [entry, bytes] : files) writer.Add(entry, bytes);
    const std::string archive = Path(name);
    writer.Finish(archive);
    return archive;
  }
  static std::string E() { return SpecialFolder_ExportPreferences(); }

  TArchiveClient client;
  // Declared after client so that it is destroyed first, and the client is no longer the current
  // one when it goes away.
  TScopedClient scope{&client};
  std::vector<std::pair<std::string, std::unique_ptr<TOptionsPageRecord>>> Trees;
  // Shared with the registered dialogs, so a test can change the answers and read the calls while
  // the import code uses the same object.
  std::shared_ptr<TScriptedDialogs> Dialogs = std::make_shared<TScriptedDialogs>();
};

TEST_F(SettingsArchiveTest, WritingListsEveryPageThatSavedFiles) {
  AddPage("PageA", {"a.xml", "b.xml"});
  // A page that saves no file gets neither an entry nor a section in the list; the same goes for
  // the folder record below, which has no form.
  AddPage("PageB", {});
  Root()->AddChildPage(NewPageRecord("A folder", ""));
  const std::string archive = Path("out.ZEBPrf");
  SavePreferencesToArchiveFile(archive);

  EXPECT_EQ((std::vector<std::string>{"IncludedFiles.ini", "InstallDetails.ini", "a.xml", "b.xml"}), ArchiveEntries(archive));
  // The lists are read from the export folder, where the write leaves them after packing.
  const TIniFile included(E() + "IncludedFiles.ini");
  EXPECT_EQ(std::vector<std::string>{"Srv:PageA"}, included.ReadSections());
  // The names are numbered from 0, so a FileCount of 2 goes with FileName0 and FileName1.
  EXPECT_EQ((std::vector<std::string>{"FileCount", "FileName0", "FileName1"}), included.ReadSection("Srv:PageA"));
  EXPECT_EQ(2, included.ReadInteger("Srv:PageA", "FileCount", 0));
  EXPECT_EQ("a.xml", included.ReadString("Srv:PageA", "FileName0", ""));
  EXPECT_EQ("b.xml", included.ReadString("Srv:PageA", "FileName1", ""));
  EXPECT_EQ(SpecialFolder_KorvanAllUserDocuments(),
            TIniFile(E() + "InstallDetails.ini").ReadString("InstallDetails", "DocumentsInstallPath", "?"));
}

TEST_F(SettingsArchiveTest, APageListAndTheCloudSelectionChooseThePages) {
  AddPage("PageA", {"a.xml"});
  AddPage("PageB", {"c.xml"});
  AddPage("Child", {"d.xml"}, Record("Srv:PageA"));
  AddPage("Other", {"o.xml"}, nullptr, "Second");

  // The list decides alone: PageA, its child and the second server's page have files too but stay
  // out.
  TPageRecordList only = {Record("Srv:PageB")};
  TManageSettings_SaveLoad(false).SavePreferencesToPrefFile(Path("one.zip"), &only);
  EXPECT_EQ((std::vector<std::string>{"IncludedFiles.ini", "InstallDetails.ini", "c.xml"}), ArchiveEntries(Path("one.zip")));

  TOptionsPageRecord* child = Record("Srv:Child");
  ASSERT_NE(nullptr, child);
  child->SetCanSaveToCloud(true);  // marked; its parent cannot be saved to the cloud
  // Just d.xml is packed, so a parent that does not take part does not keep its child out.
  TManageSettings_SaveLoad(false).SaveSettingsToCloud(Path("cloud.zip"));
  EXPECT_EQ((std::vector<std::string>{"IncludedFiles.ini", "InstallDetails.ini", "d.xml"}), ArchiveEntries(Path("cloud.zip")));
}

TEST_F(SettingsArchiveTest, TwoPagesSavingOneNameAreRefusedAndTheOldArchiveStays) {
  AddPage("PageA", {"a.xml"});
  // The archive has no folders per page, so a second a.xml would collide with the first. The error
  // has to name both pages and the file.
  AddPage("PageB", {"a.xml"});
  const std::string archive = Path("old.ZEBPrf");
  std::ofstream(archive) << "old";
  try {
    SavePreferencesToArchiveFile(archive);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_NE(std::string::npos, e.Message().find("\"Srv:PageA\" and \"Srv:PageB\"")) << e.Message();
    EXPECT_NE(std::string::npos, e.Message().find("a.xml"));
  }
  // The refusal must come before the target is touched, so the old bytes are still there.
  std::string bytes, error;
  ASSERT_TRUE(ReadWholeFile(archive, bytes, error));
  EXPECT_EQ("old", bytes);
}

TEST_F(SettingsArchiveTest, ReadingHandsEachChosenPageItsFilesThatExist) {
  TFakePage* a = AddPage("PageA", {});
  Root()->AddChildPage(NewPageRecord("A folder", ""));
  // Of the three listed names only a.xml may reach the page: gone.xml is listed but not packed,
  // and ../../x leads out of the folder. Neither one makes the import fail.
  const std::string archive = MakeArchive({{"IncludedFiles.ini",
                                            "[Srv:PageA]\nFileCount=3\nFileName0=a.xml\nFileName1=gone.xml\n"
                                            "FileName2=../../x\n[Srv:Empty]\nFileCount=0\n"},
                                           {"InstallDetails.ini", "[InstallDetails]\nDocumentsInstallPath=/src/docs\n"},
                                           {"a.xml", "Name\ts\tfrom archive\n"}});
  Dialogs->Choose = {"Srv:", "Srv:PageA"};  // the folder record has no page and is skipped
  EXPECT_TRUE(ImportPreferencesArchiveFile(archive));
  EXPECT_EQ(std::vector<std::string>{"File"}, Dialogs->Calls);
  EXPECT_EQ(std::vector<std::string>{E() + "a.xml"}, a->LoadedFiles);
  // The documents folder comes from InstallDetails.ini in the archive, so the page learns where
  // the exporting installation kept its documents.
  EXPECT_EQ("/src/docs", a->LoadedDocuments);
  EXPECT_EQ("s:from archive", UserValue(a->Key(), "Name"));
  // One notification follows the whole import; the failing imports in the next test send none.
  EXPECT_EQ(std::vector<int32_t>{15}, client.ViewCodes);
}

TEST_F(SettingsArchiveTest, ArchivesWithoutPagesOrWithoutTheirListAnswerFalse) {
  AddPage("PageA", {});
  struct TCase {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Files;
  };
  const TCase cases[] = {
      {"no page with files", {{"IncludedFiles.ini", "[Srv:PageA]\nFileCount=0\n"}}},
      {"no list", {{"a.xml", "x"}}},
      {"older kind without its key file", {{"OptionsBackup.Reg", "\xFF\xFE"}, {"ZEB.RAF", "r"}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The fixture is shared by the cases, so the calls are cleared for each one. ViewCodes needs
    // no clearing because it has to stay empty throughout.
    Dialogs->Calls.clear();
    EXPECT_FALSE(ImportPreferencesArchiveFile(MakeArchive(c.Files)));
    // With nothing to offer, the user is not even asked.
    EXPECT_TRUE(Dialogs->Calls.empty());
    EXPECT_TRUE(client.ViewCodes.empty());
  }
  // A missing file is answered with false, not with an exception.
  EXPECT_FALSE(ImportPreferencesArchiveFile(Path("missing.ZEBPrf")));
}

TEST_F(SettingsArchiveTest, ACloudImportSetsTheCloudFlagsToTheArchivesPages) {
  AddPage("PageA", {});
  AddPage("PageB", {});
  AddPage("Local", {});
  Record("Srv:PageA")->SetCanSaveToCloud(true);
  // PageA starts unmarked and PageB marked, the opposite of what is expected afterwards, so both
  // flags have to change for the test to pass.
  Record("Srv:PageA")->MarkSaveToCloud(false);
  Record("Srv:PageB")->SetCanSaveToCloud(true);  // marked, but not in the archive
  const std::string archive =
      MakeArchive({{"IncludedFiles.ini", "[Srv:PageA]\nFileCount=1\nFileName0=a.xml\n[Srv:Local]\nFileCount=1\nFileName0=l.xml\n"},
                   {"a.xml", ""}, {"l.xml", ""}});
  EXPECT_TRUE(ImportCloudPreferencesFile(archive));
  EXPECT_EQ(std::vector<std::string>{"Cloud"}, Dialogs->Calls);
  // PageB is not offered because the archive has no section for it. Local is offered and can be
  // imported although it cannot be saved to the cloud.
  EXPECT_EQ((std::vector<std::string>{"Srv:Local", "Srv:PageA"}), Dialogs->AvailableSeen);
  EXPECT_TRUE(Record("Srv:PageA")->SaveToCloud());
  EXPECT_FALSE(Record("Srv:PageB")->SaveToCloud());
  EXPECT_FALSE(Record("Srv:Local")->SaveToCloud());  // cannot be saved to the cloud

  Dialogs->Answer = false;  // a cancelled choice changes no flag
  // Marked again so that a flag update after the cancelled choice would be noticed.
  Record("Srv:PageB")->MarkSaveToCloud(true);
  EXPECT_FALSE(ImportCloudPreferencesFile(archive));
  EXPECT_TRUE(Record("Srv:PageB")->SaveToCloud());
}

TEST_F(SettingsArchiveTest, AnOlderArchiveIsImportedThroughTheTemporaryKey) {
  TFakePage* a = AddPage("PageA", {});
  WriteUserString(a->Key(), "Name", "Ω older");
  const std::string archive = Path("older.zip");
  // The system preferences write the older kind of archive, with the registry export and its key
  // file instead of a list of pages.
  GetSystemPreferences().SavePreferencesToFile(archive);
  // With the key deleted, the value checked below can only come from the archive.
  TRegistry(HKEY_CURRENT_USER).DeleteKey(a->Key());

  Dialogs->Choose = {"Srv:PageA"};
  EXPECT_TRUE(ImportPreferencesArchiveFile(archive));
  const std::string t = SpecialKey_SoftwareKorvanApp() + "\\TemporarySettings";
  // Stops here if the page was not called, since the next lines index the first call.
  ASSERT_EQ(1u, a->PreR10Calls.size());
  EXPECT_EQ(t + "\\Preferences", a->PreR10Calls[0].first);
  EXPECT_EQ(E(), a->PreR10Calls[0].second);
  // The temporary key has to exist while the page imports from it and be gone once the import
  // returns, which is why the fake page notes it during the call.
  EXPECT_TRUE(a->TemporaryKeyExisted);
  EXPECT_EQ("s:Ω older", UserValue(a->Key(), "Name"));
  EXPECT_FALSE(UserKeyExists(t));
  EXPECT_EQ(std::vector<int32_t>{15}, client.ViewCodes);
}

TEST_F(SettingsArchiveTest, HostileArchivesAreRefusedBeforeAnythingIsWritten) {
  TFakePage* a = AddPage("PageA", {});
  const std::string list = "[Srv:PageA]\nFileCount=1\nFileName0=a.xml\n";
  // Covers a parent step, an absolute path, a parent step hidden behind a folder, a link and a
  // plain subfolder. The last one would stay inside the target folder, yet it is refused as well
  // because entries must not name folders.
  for (const char* entry : {"../x", "/abs/x", "a/../../x", "link", "sub/a.xml"}) {
    SCOPED_TRACE(entry);
    TZipWriter writer;
    writer.Add("IncludedFiles.ini", list);
    // The good file comes before the bad entry. An import that checked each entry just before
    // extracting it would already have written a.xml, so all names have to be checked first.
    writer.Add("a.xml", "Name\ts\tbad\n");
    if (std::string(entry) == "link")
      writer.AddLink(entry, "/");
    else
      writer.Add(entry, "x");
    writer.Finish(Path("hostile.zip"));
    // The reader is used directly because the plain import function returns only true or false,
    // and the message has to name the refused entry.
    TManageSettings_SaveLoad reader(true);
    EXPECT_FALSE(reader.ImportPreferences_FromFile(Path("hostile.zip")));
    EXPECT_NE(std::string::npos, reader.LastError().find(std::string("\"") + entry + "\"")) << reader.LastError();
    EXPECT_EQ(0, a->Loads);
    EXPECT_FALSE(fs::exists(E() + "a.xml"));
    EXPECT_FALSE(fs::exists(Path("x")));
    EXPECT_TRUE(Dialogs->Calls.empty());
  }

  // An older archive naming a key outside the one it claims is refused before any import.
  const std::string k = "HKEY_CURRENT_USER\\" + SpecialKey_SoftwareKorvanAppZeb() + "\\Preferences";
  // The four cases are a foreign key, the same with the short root name, a deletion line and a
  // sibling key. The last begins with the same text as the claimed key, so comparing prefixes is
  // not enough: the match must end at a backslash or at the end of the name.
  for (const std::string& keyLines : std::vector<std::string>{
           "[HKEY_CURRENT_USER\\Software\\Elsewhere]\r\n\"V\"=\"1\"", "[HKCU\\Software\\Elsewhere]\r\n\"V\"=\"1\"",
           "[-" + k + "\\Srv]", "[" + k + "Evil]\r\n\"V\"=\"1\""}) {
    SCOPED_TRACE(keyLines);
    // A valid section stands in front of the refused one, so an import working line by line would
    // have written "Name" before it reached the bad key.
    const std::string reg = "\xFF\xFE" + Utf8ToUtf16Bytes("Windows Registry Editor Version 5.00\r\n\r\n[" + k +
                                                              "\\Srv\\PageA]\r\n\"Name\"=\"ok\"\r\n\r\n" + keyLines +
                                                              "\r\n",
                                                          false);
    TManageSettings_SaveLoad reader(true);
    EXPECT_FALSE(reader.ImportPreferences_FromFile(MakeArchive(
        {{"OptionsBackup.Reg", reg}, {"OptionsBackup.Ini", "[Preference Key]\nKeyFullPath=" + k + "\n"}})));
    EXPECT_NE(std::string::npos, reader.LastError().find("refused")) << reader.LastError();
    EXPECT_FALSE(UserKeyExists("Software\\Elsewhere"));
    EXPECT_FALSE(UserKeyExists(SpecialKey_SoftwareKorvanApp() + "\\TemporarySettings"));
    EXPECT_FALSE(UserKeyExists(SpecialKey_SoftwareKorvanAppZeb() + "\\PreferencesEvil"));
    EXPECT_TRUE(a->PreR10Calls.empty());
    EXPECT_TRUE(Dialogs->Calls.empty());
  }
}

TEST_F(SettingsArchiveTest, TheSilentChoiceFollowsTheTreeOrderAndLeavesOutWhatCannotBeLoaded) {
  // Without the scripted dialogs the built-in ones answer, and they choose the pages without
  // asking.
  SetPreferenceImportDialogs(nullptr);
  TOptionsPageRecord* general = NewPageRecord("General", "");
  Root("Srv")->AddChildPage(general);
  general->AddChildPage(NewPageRecord("Zeta", "Zeta"));
  TOptionsPageRecord* alpha = NewPageRecord("Alpha", "Alpha");
  alpha->FOrderIndex = 5;
  general->AddChildPage(alpha);
  TOptionsPageRecord* first = NewPageRecord("First", "First");
  first->FOrderIndex = 1;
  general->AddChildPage(first);
  TOptionsPageRecord* startup = NewPageRecord("Startup", "Startup");
  // Left out of the ordinary choice; it turns up below when SilentlyChosenPages is asked with
  // true.
  startup->FOnlyImportAtStartup = true;
  general->AddChildPage(startup);
  TOptionsPageRecord* locked = NewPageRecord("Locked", "Locked");
  locked->SetCanLoadPage(false);
  general->AddChildPage(locked);
  general->AddChildPage(NewPageRecord("Hidden", "Hidden"));
  // The product switches this page off by its form name, while the Locked page above is kept out
  // by its own record.
  client.Product.DisabledPages = {"Hidden"};
  // Differs from "General" in case alone, so the merge of folder rows must ignore case.
  TOptionsPageRecord* general2 = NewPageRecord("general", "");  // merged with the first server's
  Root("Two")->AddChildPage(general2);
  general2->AddChildPage(NewPageRecord("Beta", "Beta"));
  TOptionsPageRecord* moved = NewPageRecord("Moved", "Moved", "Two");
  // The parent belongs to the other server. The row is placed by this ID and not by the root it
  // was added to, and so follows Zeta.
  moved->FParentID = "Srv:Zeta";
  Root("Two")->AddChildPage(moved);

  auto ids = [](const TPageRecordList& list) {
    std::vector<std::string> out;
    for (const TOptionsPageRecord* r : list) out.push_back(r->GetID());
    return out;
  };
  TPageRecordList chosen;
  ASSERT_TRUE(PreferenceImportDialogs().ImportPreferences_PreferencesFileSilent(chosen));
  // The folder row is the second server's record after the merge; its ID "Two:" is available.
  // Rows without an order index (-1) come first, by caption; a row moves under its parent ID.
  EXPECT_EQ((std::vector<std::string>{"Two:", "Two:Beta", "Srv:Zeta", "Two:Moved", "Srv:First", "Srv:Alpha"}), ids(chosen));
  // Startup has no order index and therefore sorts by caption between Beta and Zeta, ahead of
  // First with 1 and Alpha with 5.
  EXPECT_EQ((std::vector<std::string>{"Two:", "Two:Beta", "Srv:Startup", "Srv:Zeta", "Two:Moved", "Srv:First", "Srv:Alpha"}),
            ids(SilentlyChosenPages(true)));
  EXPECT_FALSE(PreferenceImportDialogs().ImportPreferences_PreferencesFile(chosen));  // no window yet
}

TEST_F(SettingsArchiveTest, ARoundTripBringsEveryValueBack) {
  // The built-in dialogs take every page that can be loaded, so both pages come back without a
  // scripted choice.
  SetPreferenceImportDialogs(nullptr);
  TFakePage* a = AddPage("PageA", {"a.xml", "b.xml"});
  TFakePage* b = AddPage("PageB", {"pageb.dat"});
  // The values cover text beyond ASCII, a positive and a negative number and both switch states,
  // since each could be damaged in its own way when it passes through the page files.
  WriteUserString(a->Key(), "Title", "Ω-board ±5%");
  WriteUserInteger(a->Key(), "Layers", 12);
  WriteUserString(a->Key(), "Snap", "1");
  WriteUserInteger(b->Key(), "Grid", -25);
  WriteUserString(b->Key(), "Visible", "0");
  const std::string archive = Path("round.ZEBPrf");
  SavePreferencesToArchiveFile(archive);

  // Registry and application data are both wiped, so no value can survive by simply having been
  // left in place.
  TRegistry(HKEY_CURRENT_USER).DeleteKey(ServerKey("Srv"));
  DeleteDirectoryTree(SpecialFolder_KorvanApplicationData(), true);
  // Success is reported as the path of the extracted page list, not as a flag.
  EXPECT_EQ(E() + "IncludedFiles.ini", ImportPreferencesFromFile(archive));
  EXPECT_EQ("s:Ω-board ±5%", UserValue(a->Key(), "Title"));
  EXPECT_EQ("n:12", UserValue(a->Key(), "Layers"));
  EXPECT_EQ("s:1", UserValue(a->Key(), "Snap"));
  EXPECT_EQ("n:-25", UserValue(b->Key(), "Grid"));
  EXPECT_EQ("s:0", UserValue(b->Key(), "Visible"));
  EXPECT_EQ(std::vector<int32_t>{15}, client.ViewCodes);
}

}  // namespace

namespace {

TEST_F(SettingsArchiveTest, EarlierInstallationsLoadTheChosenPagesAndTheFirstRunReadsTheirFlags) {
  TFakePage* a = AddPage("PageA", {});
  AddPage("PageB", {});
  // The temporary stream closes at the end of the statement, so the file is complete before
  // ResetLocations runs. It describes one earlier installation, numbered 1 here but addressed as 0
  // in the calls below.
  std::ofstream(SystemFolder() + "PrefFolder.ini")
      << "[Preference Location]\nName=Bench\nFullBuild=21.0\n[Previous Locations]\n"
         "Name1=Bench 19\nApplication1=Korvan19\nReleaseDate1=43000\nBuild1=19.0\n";
  fs::create_directories(Path("config/Korvan19"));
  ResetLocations(Path("inst/"));
  // The flag's name is the page ID followed by "_Load", kept under the earlier application's name
  // Korvan19. PageA has no such value and stays loadable.
  WriteUserString("Software\\Korvan19\\BenchPilot\\Preferences\\Client\\Options Pages", "Srv:PageB_Load", "0");

  Dialogs->Choose = {"Srv:PageA"};
  EXPECT_TRUE(ImportPreviousVersionPreferences(0));
  EXPECT_EQ(std::vector<int32_t>{0}, a->PreviousVersions);
  EXPECT_EQ(std::vector<int32_t>{15}, client.ViewCodes);

  ImportPreviousVersionPreferencesAtStartup();  // the product does not ask for it
  EXPECT_EQ(std::vector<std::string>{"Previous"}, Dialogs->Calls);
  // Neither the import on request nor the skipped startup import has read the earlier flags, so
  // PageB is still set to load.
  EXPECT_TRUE(Record("Srv:PageB")->LoadPage());

  client.Product.Features["UsePreviousPreferences"] = true;
  ImportPreviousVersionPreferencesAtStartup();
  EXPECT_EQ((std::vector<std::string>{"Previous", "Startup"}), Dialogs->Calls);
  EXPECT_FALSE(Record("Srv:PageB")->LoadPage());  // the earlier installation's flag
  EXPECT_TRUE(Record("Srv:PageA")->LoadPage());
  // The second 0 comes from the startup import, which loaded PageA once more.
  EXPECT_EQ((std::vector<int32_t>{0, 0}), a->PreviousVersions);

  Dialogs->Answer = false;  // cancelled: nothing loads
  EXPECT_FALSE(ImportPreviousVersionPreferences(0));
  EXPECT_EQ((std::vector<int32_t>{0, 0}), a->PreviousVersions);
}

}  // namespace
