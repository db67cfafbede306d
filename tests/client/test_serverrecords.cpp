/*
 * Exercises the registry of server records and the lookups that run over it. A test fills a record
 * with commands, window kinds, panels or options pages, hands it to InstalledServers() by
 * unique_ptr, and goes on with the plain pointer that AddServer answers. Lookups by name, command,
 * feature, panel and file are then checked for case, order and missing entries. Later tests call
 * the same objects through their interface tables by slot number, and move options page flags
 * through an in-memory reader and writer. File lookups work on real files in SystemFolder(), so
 * the spelling of names on disk is part of the expected results.
 */
#include "catalog/ServerRecords.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "platform/SafeCall.h"
#include "tests/client/RegistryTestSupport.h"

namespace {

class ServerRecords : public TRegistryTest {
 protected:
  // Only the name is set, so whatever else such a record answers comes from the defaults or from
  // lines in the test itself.
  static std::unique_ptr<TServerRecord> NewRecord(const std::string& name) {
    auto record = std::make_unique<TServerRecord>();
    record->Name = name;
    return record;
  }
  // The kind moves into the record; the pointer that comes back does not own it and is good only
  // while the record lives.
  static TServerWindowKind* AddKind(TServerRecord& record, const std::string& name, const std::string& icon = {}) {
    auto kind = std::make_unique<TServerWindowKind>();
    kind->Name = name;
    kind->IconName = icon;
    return record.AddWindowKind(std::move(kind));
  }
  // The name goes into OriginalId, the field by which GetCommandByID finds the command later. The
  // result of AddCommand is dropped, so a refused duplicate shows only in NumCommands().
  static void AddCommand(TServerRecord& record, const std::string& name) {
    auto command = std::make_unique<TServerProcess>();
    command->OriginalId = name;
    record.AddCommand(std::move(command));
  }
};

TEST_F(ServerRecords, NewRecordDefaults) {
  TServerRecord record;
  std::string text;
  EXPECT_EQ(record.GetVersion(text), S_OK);
  EXPECT_EQ(text, "Version 1.00");
  EXPECT_EQ(record.GetDate(text), S_OK);
  EXPECT_EQ(text, "July 1,1995");
  // Only checked for being present, so the wording of these two texts can change without breaking
  // the test.
  EXPECT_FALSE(record.CopyRight.empty());
  EXPECT_FALSE(record.GeneralInfo.empty());
  EXPECT_EQ(record.StartUpMode, eStartUpMode_OnCall);
  // Both counting calls answer 0 whatever came before, so holding an interface pointer does not
  // keep a record alive; whoever holds the object itself decides how long it lives.
  EXPECT_EQ(record.AddRef(), 0);  // host-owned
  EXPECT_EQ(record.Release(), 0);
  TOptionsPageRecord page;
  EXPECT_EQ(page.FOrderIndex, -1);
  EXPECT_TRUE(page.CanLoadPage() && page.LoadPage() && page.FShowInOptionsDialog);
  EXPECT_FALSE(page.CanSaveToCloud() || page.SaveToCloud());
}

TEST_F(ServerRecords, ServerFileExists) {
  // The records below ask for .dll names while the files on disk end in .so. "Plain.dll" has to be
  // found as Plain.so, and "Prefixed.dll" as libPrefixed.so, with "lib" put before the name.
  WriteSystemFile("Plain.so", "");
  WriteSystemFile("libPrefixed.so", "");
  const struct {
    std::string name, library, comServer;
    bool exists;
  } cases[] = {
      {"Client", "", "", true},
      {"client", "", "", false},  // only the exact name
      {"Other", "", "", false},
      {"Other", "Missing.dll", "", false},
      {"Other", "Plain.dll", "", true},
      {"Other", "Prefixed.dll", "", true},
      {"Other", "", "Other.Server", true},
  };
  for (const auto& c : cases) {
    TServerRecord record;
    record.Name = c.name;
    // An empty library must stay an empty path; with the folder put before it, the record would
    // name the folder itself.
    record.ExePath = c.library.empty() ? "" : SystemFolder() + c.library;
    record.COMServer = c.comServer;
    // 7 is neither of the two possible answers, so an out parameter that was not written fails the
    // comparison below.
    int32_t exists = 7;
    EXPECT_EQ(record.GetServerFileExist(exists), S_OK);
    // The interfaces carry a Boolean in an int32_t, with -1 for true and 0 for false.
    EXPECT_EQ(exists, c.exists ? -1 : 0) << c.name << " " << c.library << " " << c.comServer;
  }
}

TEST_F(ServerRecords, CommandLookups) {
  auto sch = NewRecord("SCH");
  AddCommand(*sch, "Place");
  AddCommand(*sch, "place");  // a second command of the name is not added
  EXPECT_EQ(sch->NumCommands(), 1);
  auto client = NewRecord("Client");
  AddCommand(*client, "Place");
  AddCommand(*client, "Zoom");
  // The unique_ptr is empty after the move, so the answered pointer is kept for the comparisons
  // below.
  TServerRecord* schRecord = InstalledServers().AddServer(std::move(sch));
  TServerRecord* clientRecord = InstalledServers().AddServer(std::move(client));
  // Names are compared without regard to case: "sch" counts as the "SCH" already there, and the
  // refusal is a null pointer, not an exception.
  EXPECT_EQ(InstalledServers().AddServer(NewRecord("sch")), nullptr);
  // The record named Client gets a handle to the executable when it is added; the other one stays
  // at 0.
  EXPECT_NE(clientRecord->HandleToExe, 0u);
  EXPECT_EQ(schRecord->HandleToExe, 0u);

  // Both servers have a "Place" command, so the owning server is compared. Without a colon the
  // Client record is searched: "Place" gives clientRecord. With a server part only that server
  // counts: "SCH:Zoom" finds nothing although Client has Zoom, and an empty server part as in
  // ":Place" does not fall back to Client either.
  const struct {
    const char* processString;
    TServerRecord* server;
  } cases[] = {
      {"SCH:Place", schRecord}, {"sch:PLACE", schRecord}, {"Place", clientRecord}, {"Zoom", clientRecord},
      {"SCH:Zoom", nullptr},    {"PCB:Place", nullptr},   {":Place", nullptr},    {"SCH:", nullptr},
  };
  for (const auto& c : cases) {
    // A null result is turned into a null server, so one comparison covers both found and missing
    // commands.
    const TServerProcess* command = InstalledServers().GetState_Command(c.processString);
    EXPECT_EQ(command ? command->Server : nullptr, c.server) << c.processString;
  }
  EXPECT_EQ(InstalledServers().GetState_PlatformServer(), clientRecord);
}

TEST_F(ServerRecords, WindowKindsOfOneNameInTwoServers) {
  // The record named "Second" is added first, so adding order and name order disagree and the
  // expectations below can tell which of them decides.
  auto first = NewRecord("First");
  AddKind(*first, "K", "FirstIcon");
  auto second = NewRecord("Second");
  AddKind(*second, "k", "SecondIcon");
  TServerRecord* a = InstalledServers().AddServer(std::move(second));
  TServerRecord* b = InstalledServers().AddServer(std::move(first));
  ASSERT_TRUE(a && b);  // adding never fails on the icon of a known kind
  EXPECT_EQ(a->NumWindowKinds(), 1);
  EXPECT_EQ(b->NumWindowKinds(), 1);
  // Each record keeps its own kind, but the registry counts "K" and "k" as one name.
  EXPECT_EQ(InstalledServers().NumWindowKinds(), 1);
  EXPECT_EQ(InstalledServers().GetState_WindowKind_ByName("K")->Editor, a);  // the first added
  // The icon library also keeps what came first for a name: "SecondIcon" stays, and "FirstIcon"
  // does not replace it.
  EXPECT_EQ(IconLibrary().FindIcon("K")->IconName, "SecondIcon");
  // Asking the record itself goes past the registry's choice and finds the record's own kind.
  EXPECT_EQ(b->GetState_WindowKindByName("K")->Editor, b);
}

TEST_F(ServerRecords, SetBarType) {
  using Bars = TServerWindowKind::TBarList;
  // Each row builds the bars of `before`, makes one SetBarType call and compares the whole result.
  // In the second row "M" gives up the main menu to become a hotkey table; "K" is passed over
  // because it is a hotkey table itself, so T1, the first toolbar, becomes the menu and T2 stays
  // as it was.
  const struct {
    const char* what;
    Bars before;
    const char* bar;
    TBarType type;
    Bars after;
  } cases[] = {
      {"the only bar keeps the main menu", {{"M", btMenu}}, "M", btToolbar, {{"M", btMenu}}},
      {"a toolbar takes the menu's place",
       {{"M", btMenu}, {"K", btHotkeyTable}, {"T1", btToolbar}, {"T2", btToolbar}},
       "m",
       btHotkeyTable,
       {{"M", btHotkeyTable}, {"K", btHotkeyTable}, {"T1", btMenu}, {"T2", btToolbar}}},
      {"a new main menu demotes the old", {{"M", btMenu}, {"T", btToolbar}}, "T", btMenu, {{"M", btToolbar}, {"T", btMenu}}},
      {"a missing bar is added", {{"M", btMenu}}, "N", btHotkeyTable, {{"M", btMenu}, {"N", btHotkeyTable}}},
      {"unchanged", {{"T", btToolbar}}, "t", btToolbar, {{"T", btToolbar}}},
      {"an empty ID does nothing", {{"T", btToolbar}}, "", btMenu, {{"T", btToolbar}}},
  };
  for (const auto& c : cases) {
    TServerWindowKind kind;
    for (const auto& [id, type] : c.before) {
      kind.SetIsBarAvailable(id, true);
      // A bar that was just made available is a toolbar already, so only the two other types need
      // a call.
      if (type == btMenu)
        kind.SetBarType(id, btMenu);
      else if (type == btHotkeyTable)
        kind.SetBarType(id, btHotkeyTable);
    }
    kind.SetBarType(c.bar, c.type);
    Bars after;
    kind.GetAvailableBars(after);
    EXPECT_EQ(after, c.after) << c.what;
  }
  TServerWindowKind kind;
  // An unknown ID answers btMenu as well, so this type alone does not prove that the bar exists.
  EXPECT_EQ(kind.GetBarType("none"), btMenu);
  kind.SetIsBarAvailable("A", true);
  // IDs ignore case here too: switching off "a" removes "A" and leaves the list empty, so that
  // even index 0 throws below.
  kind.SetIsBarAvailable("a", false);
  EXPECT_EQ(kind.GetBarCount(), 0);
  EXPECT_THROW(kind.GetBarIDs(0), EListError);
}

TEST_F(ServerRecords, RegistryLookups) {
  // B is added before A, so that a result in name order cannot be mistaken for one in adding
  // order.
  auto b = NewRecord("B");
  b->InsPath = "/x/b.ins";
  b->SetImplemented({"Feature", "Other"});
  b->AddPanelInfo(std::make_unique<TServerPanelInfo>("Panel", "", "", "", false, false, false, "", ""));
  auto a = NewRecord("A");
  a->InsPath = "/y/B.INS";
  a->SetImplemented({"feature"});
  a->AddPanelInfo(std::make_unique<TServerPanelInfo>("panel", "", "", "", false, false, false, "", ""));
  TServerRecord* recordB = InstalledServers().AddServer(std::move(b));
  TServerRecord* recordA = InstalledServers().AddServer(std::move(a));
  // The argument is cut down to its bare file name before comparing: outer blanks, the folder with
  // its backslashes and the case all drop out, which leaves "b.ins" to match both records.
  EXPECT_EQ(InstalledServers().GetState_Editor_ByInsFileName("  C:\\z\\b.Ins "), recordA);  // first in name order
  EXPECT_EQ(InstalledServers().GetState_Editor_ByInsFileName("c.ins"), nullptr);
  EXPECT_EQ(InstalledServers().GetState_Editor_ByFeature("FEATURE"), recordB);  // last in name order
  EXPECT_EQ(InstalledServers().GetState_Editor_ByFeature("other"), recordB);
  EXPECT_EQ(InstalledServers().GetState_Editor_ByFeature("none"), nullptr);
  EXPECT_EQ(InstalledServers().GetState_Editor_ForPanelInfo("PANEL"), recordA);
  // Index 0 is A although it was added last. The registry is indexed in name order, so adding a
  // server can shift the indexes of others.
  EXPECT_EQ(InstalledServers().GetServer(0), recordA);
  // With two records the highest index is 1, so 2 is the first one that throws.
  EXPECT_THROW(InstalledServers().GetServer(2), EListError);

  TDocumentOptionsSet* set = InstalledServers().GetOrCreateOptionsSet("Set", "A", "1");
  // The name is there already in another case, so the existing set comes back and the new host and
  // sort name are ignored; "A" and "1" from the first call remain.
  EXPECT_EQ(InstalledServers().GetOrCreateOptionsSet("SET", "B", "2"), set);
  EXPECT_EQ(set->HostServer, "A");
  EXPECT_EQ(set->SortName, "1");
  EXPECT_EQ(InstalledServers().GetOptionsSetCount(), 1);
}

TEST_F(ServerRecords, ResourceFilePath) {
  TServerRecord record;
  // Without an install file there is nothing to derive a resource path from, so the answer is
  // empty.
  EXPECT_EQ(record.RCSFilePath(), "");
  record.InsPath = SystemFolder() + "Sch.INS";
  // No such file exists yet: the extension is simply replaced, so a path in the answer does not
  // mean that the file is there.
  EXPECT_EQ(record.RCSFilePath(), SystemFolder() + "Sch.RCS");
  WriteSystemFile("SCH.rcs", "");
  // Once a file differing only in case exists, its spelling on disk is answered, which a
  // case-sensitive file system needs for opening it.
  EXPECT_EQ(record.RCSFilePath(), SystemFolder() + "SCH.rcs");
  std::string text;
  EXPECT_EQ(record.GetDescription(text), S_OK);  // answers the resource file, not the description
  EXPECT_EQ(text, SystemFolder() + "SCH.rcs");
  // The resource file is empty, yet the record still counts as loaded afterwards.
  record.LoadResources();
  EXPECT_TRUE(record.ResourcesLoaded);
}

// Inside a lookup scope a library's existence and a folder's listing are taken once: files that
// come or go meanwhile are seen once the scope ends, while a file named exactly is always looked at.
TEST_F(ServerRecords, ALookupScopeTakesLibrariesAndListingsOnce) {
  WriteSystemFile("Kept.so", "");
  TServerRecord record;
  record.Name = "Other";
  record.ExePath = SystemFolder() + "Kept.dll";
  TServerRecord resources;
  resources.InsPath = SystemFolder() + "Late.INS";
  {
    const TFileLookupScope scope;
    const TFileLookupScope inner;  // nested: the outer scope keeps the answers
    EXPECT_TRUE(record.GetState_ServerFileExist());
    EXPECT_EQ(resources.RCSFilePath(), SystemFolder() + "Late.RCS");  // not there: the folder is listed
    // From here on disk and remembered answers differ: the library is gone and a resource file of
    // another case appears, but the checks up to the end of the scope still see the first state.
    std::filesystem::remove(SystemFolder() + "Kept.so");
    WriteSystemFile("LATE.rcs", "");
    EXPECT_TRUE(record.GetState_ServerFileExist());
    EXPECT_EQ(resources.RCSFilePath(), SystemFolder() + "Late.RCS");
    WriteSystemFile("Late.RCS", "");
    EXPECT_EQ(resources.RCSFilePath(), SystemFolder() + "Late.RCS");
    // Removed while the scope lasts, so that LATE.rcs is the only match left when the folder is
    // read again below.
    std::filesystem::remove(SystemFolder() + "Late.RCS");
  }
  // Both scopes have ended, so the disk is looked at afresh: the library is missing now and the
  // other spelling is found.
  EXPECT_FALSE(record.GetState_ServerFileExist());
  EXPECT_EQ(resources.RCSFilePath(), SystemFolder() + "LATE.rcs");
}

// ---- Options pages -------------------------------------------------------------------------------

// Keeps the Booleans written and answers those it was given.
class TMemoryOptions : public IOptionsReader, public IOptionsWriter {
 public:
  std::map<std::string, bool> Values;  // section + "/" + name
  // Kept apart from Values, so that an export can be compared as a whole without the entries that
  // were put in for reading.
  std::map<std::string, bool> Written;

  // Answers no interface at all and clears the pointer, as COM expects from a failing query.
  HRESULT QueryInterface(const GUID&, void** obj) override {
    *obj = nullptr;
    return E_NOINTERFACE;
  }
  // The object lives on the test's stack, so the count is fixed and Release deletes nothing.
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  // A missing key hands back the caller's default unchanged and still answers S_OK; a stored value
  // becomes -1 or 0. An import therefore cannot tell a missing key from one equal to the default.
  HRESULT ReadBoolean(const std::string& section, const std::string& name, int32_t defaultValue,
                      int32_t& value) override {
    const auto it = Values.find(section + "/" + name);
    value = it == Values.end() ? defaultValue : (it->second ? -1 : 0);
    return S_OK;
  }
  // The operations that options pages do not need here fail with E_NOTIMPL, so code that came to
  // depend on one would get an error and not an invented value.
  HRESULT ReadFloat(const std::string&, const std::string&, double, double&) override { return E_NOTIMPL; }
  HRESULT ReadInteger(const std::string&, const std::string&, int32_t, int32_t&) override { return E_NOTIMPL; }
  HRESULT ReadString(const std::string&, const std::string&, const std::string&, std::string&) override {
    return E_NOTIMPL;
  }
  HRESULT ReadSectionText(const std::string&, std::string&) override { return E_NOTIMPL; }
  HRESULT SectionExists(const std::string&, int32_t&) override { return E_NOTIMPL; }
  HRESULT ValueExists(const std::string&, const std::string&, int32_t&) override { return E_NOTIMPL; }
  HRESULT EraseSection(const std::string&) override { return E_NOTIMPL; }
  // Any value other than 0 counts as true, so -1 and 1 are recorded alike.
  HRESULT WriteBoolean(const std::string& section, const std::string& name, int32_t value) override {
    Written[section + "/" + name] = value != 0;
    return S_OK;
  }
  HRESULT WriteFloat(const std::string&, const std::string&, double) override { return E_NOTIMPL; }
  HRESULT WriteInteger(const std::string&, const std::string&, int32_t) override { return E_NOTIMPL; }
  HRESULT WriteString(const std::string&, const std::string&, const std::string&) override { return E_NOTIMPL; }
};

TEST_F(ServerRecords, OptionsPageFlagsFollowTheirPermissions) {
  auto record = NewRecord("Srv");
  TOptionsPageRecord& root = record->RootOptionsPage();
  // The parent takes over the page made with new, so no delete follows in this test.
  auto* cloudless = new TOptionsPageRecord();
  root.AddChildPage(cloudless);
  cloudless->FServerName = "Srv";
  cloudless->FFormName = "Cloudless";
  auto* loadable = new TOptionsPageRecord();
  cloudless->AddChildPage(loadable);
  // No server name is set on this page; the "Srv" in its keys below comes from the page above it.
  loadable->FFormName = "Loadable";
  loadable->SetCanSaveToCloud(true);
  auto* fixed = new TOptionsPageRecord();
  root.AddChildPage(fixed);
  fixed->FServerName = "Srv";
  fixed->FFormName = "Fixed";
  fixed->SetCanLoadPage(false);
  // Moving the unique_ptr does not move the record, so the page pointers taken above remain good.
  InstalledServers().AddServer(std::move(record));

  TMemoryOptions options;
  // A key is the section, then server and form name, then the flag. The SaveToCloud entry of
  // Cloudless and the Load entry of Fixed are true on purpose: the pages lack those permissions,
  // so the import must not let them through.
  options.Values = {{"Options Pages/Srv:Cloudless_SaveToCloud", true},
                    {"Options Pages/Srv:Cloudless_Load", false},
                    {"Options Pages/Srv:Loadable_SaveToCloud", true},
                    {"Options Pages/Srv:Fixed_Load", true}};
  ImportAllOptionsPageSettings(options);
  EXPECT_FALSE(cloudless->SaveToCloud());  // never without the permission
  EXPECT_FALSE(cloudless->LoadPage());
  EXPECT_TRUE(loadable->SaveToCloud());
  // No "_Load" entry was given for this page, so it keeps its default of true.
  EXPECT_TRUE(loadable->LoadPage());
  // The stored true loses against SetCanLoadPage(false).
  EXPECT_FALSE(fixed->LoadPage());

  ExportAllOptionsPageSettings(options);
  // Cloudless may be loaded but not saved to the cloud, which gives one entry; Loadable may do
  // both, which gives two; Fixed may do neither and is left out altogether.
  const std::map<std::string, bool> expected = {{"Options Pages/Srv:Cloudless_Load", false},
                                                {"Options Pages/Srv:Loadable_Load", true},
                                                {"Options Pages/Srv:Loadable_SaveToCloud", true}};
  EXPECT_EQ(options.Written, expected);  // "_Load" only for loadable pages
}

TEST_F(ServerRecords, OptionsPageTree) {
  TOptionsPageRecord root;
  root.FServerName = "S";
  root.FImage = "RootImage";
  auto* a = new TOptionsPageRecord();
  auto* b = new TOptionsPageRecord();
  root.AddChildPage(a);
  a->AddChildPage(b);
  a->FFormName = "FormA";
  b->FServerImage = "Own";
  // Neither b nor its parent a names a server, so the search climbs two levels to the root. The
  // image is found the same way, while a page's own value, as with FServerImage, wins over those
  // above.
  EXPECT_EQ(b->ResolvedServerName(), "S");
  EXPECT_EQ(b->ResolvedImage(), "RootImage");
  EXPECT_EQ(b->ResolvedServerImage(), "Own");
  EXPECT_EQ(root.GetPageByFormName("forma"), a);
  EXPECT_EQ(root.GetPageByFormName("FormB"), nullptr);  // direct children only
  // b is a child of a, so this would close a loop. The refused call leaves the tree as it was: a
  // is still under the root, which is why the root counts 2 pages below.
  EXPECT_THROW(b->AddChildPage(a), EListError);          // below itself
  root.AddChildPage(b);                                  // moved, not freed
  EXPECT_EQ(a->PageCount(), 0);
  EXPECT_EQ(root.PageCount(), 2);
  EXPECT_EQ(b->Parent(), &root);

  TOptionsPageRecord x, y;
  x.FOrderIndex = 1;
  y.FOrderIndex = 2;
  // A lower order index comes first, and captions matter only when the indexes are equal: with 1
  // against 1, "beta" sorts after "Alpha".
  EXPECT_LT(CompareOptionsPageRecords(x, y), 0);
  y.FOrderIndex = 1;
  x.FCaption = "beta";
  y.FCaption = "Alpha";
  EXPECT_GT(CompareOptionsPageRecords(x, y), 0);
}

// ---- The five interfaces by slot number ----------------------------------------------------------

// Calls operation `slot` of the interface through its table, as a server's compiler would.
template <class Fn, class... Args>
HRESULT CallSlot(IInterface* object, int slot, Args&&... args) {
  // Relies on the usual object layout, where an object with virtual functions begins with the
  // pointer to its table. Slots 0 to 2 are QueryInterface, AddRef and Release, so an interface's
  // own operations begin at 3.
  void** table = *reinterpret_cast<void***>(object);
  // The object goes in as an ordinary first argument in place of `this`. Nothing checks Fn against
  // the real operation, so its parameter types have to match exactly.
  return reinterpret_cast<Fn*>(table[slot])(object, std::forward<Args>(args)...);
}

using TextSlot = HRESULT(void*, std::string&);
using IntSlot = HRESULT(void*, int32_t&);
using BoolSlot = HRESULT(void*, bool&);
using IndexTextSlot = HRESULT(void*, int32_t, std::string&);
using NameBoolSlot = HRESULT(void*, const std::string&, bool&);

// Indexing the map creates the entry for the slot, and the call writes straight into it. A failing
// slot is reported by its number and the rest are still called.
std::map<int, std::string> TextSlots(IInterface* object, std::initializer_list<int> slots) {
  std::map<int, std::string> texts;
  for (int slot : slots) EXPECT_EQ(CallSlot<TextSlot>(object, slot, texts[slot]), S_OK) << slot;
  return texts;
}
// A new entry starts at 0, so an expected 0 cannot tell an answer of 0 from a slot that wrote
// nothing.
std::map<int, int32_t> IntSlots(IInterface* object, std::initializer_list<int> slots) {
  std::map<int, int32_t> values;
  for (int slot : slots) EXPECT_EQ(CallSlot<IntSlot>(object, slot, values[slot]), S_OK) << slot;
  return values;
}
// Needs its own signature: an operation that writes an int32_t would write past the end of a bool.
std::map<int, bool> BoolSlots(IInterface* object, std::initializer_list<int> slots) {
  std::map<int, bool> values;
  for (int slot : slots) EXPECT_EQ(CallSlot<BoolSlot>(object, slot, values[slot]), S_OK) << slot;
  return values;
}

TEST_F(ServerRecords, InterfacesBySlot) {
  WriteSystemFile("Client.so", "");
  auto owned = NewRecord("Client");
  // Taken before the record is handed to the registry, because `owned` is empty after that.
  TServerRecord* record = owned.get();
  record->Version = "v";
  record->CopyRight = "c";
  record->Date = "d";
  record->GeneralInfo = "g";
  record->SupportsDDBRead = true;
  record->SystemExtension = true;
  record->InsPath = SystemFolder() + "Client.INS";
  record->ExePath = SystemFolder() + "Client.dll";
  record->Description = "not answered";
  record->DocumentFilters() = {{"PCB", "*.a"}, {"All", "*.b"}};
  AddCommand(*record, "Cmd");
  AddCommand(*record, "RunDocumentWizard");
  record->GetCommandByID("Cmd")->LongSummary = "summary";
  record->GetCommandByID("Cmd")->FParameters = {"P0", "P1", "P2"};
  TServerWindowKind* kind = AddKind(*record, "Kind", "Icon");
  AddKind(*record, "Second");
  kind->NewWindowCaption = "caption";
  kind->NewWindowExtension = "ext";
  kind->WindowKindDescription = "description";
  // The five lists have 1, 2, 3, 4 and 5 entries, so each count slot has its own expected number
  // and two swapped slots would show.
  kind->FileLoadDescriptions = {"L0"};
  kind->FileSaveDescriptions = {"S0", "S1"};
  kind->WindowKindClasses = {"C0", "C1", "C2"};
  kind->FileImportDescriptions = {"I0", "I1", "I2", "I3"};
  kind->FileExportDescriptions = {"E0", "E1", "E2", "E3", "E4"};
  // The last two texts are lists. "P1, P2" is split at the comma and loses its blank, so slot 16
  // counts 2 and slot 17 answers "P2" for index 1.
  TServerPanelInfo* panel = record->AddPanelInfo(
      std::make_unique<TServerPanelInfo>("Panel", "category", "bitmap", "F9", true, false, true, "SCH", "P1, P2"));
  panel->FMultipleCreation = false;
  panel->FCreationClassName = "TPanelClass";
  InstalledServers().AddServer(std::move(owned));
  TDocumentOptionsSet* set = InstalledServers().GetOrCreateOptionsSet("Set", "Host", "Sort");
  set->AllProjects = true;
  set->FKinds = {"SCH"};

  IServerRecord* r = record;
  const std::string rcs = SystemFolder() + "Client.RCS";
  // Slots 13 and 16 both give the resource file's path; the Description set above appears in no
  // slot.
  EXPECT_EQ(TextSlots(r, {3, 4, 5, 6, 10, 11, 12, 13, 16}),
            (std::map<int, std::string>{{3, "v"}, {4, "c"}, {5, "d"}, {6, "g"}, {10, "Client"},
                                        {11, record->InsPath}, {12, record->ExePath}, {13, rcs}, {16, rcs}}));
  // Here -1 and 0 are Booleans, while slots 17, 18, 19 and 25 are counts.
  EXPECT_EQ(IntSlots(r, {7, 8, 9, 14, 15, 17, 18, 19, 25}),
            (std::map<int, int32_t>{{7, -1}, {8, 0}, {9, -1}, {14, -1}, {15, -1}, {17, 2}, {18, 2}, {19, 1}, {25, 2}}));
  IServerProcess* command = nullptr;
  EXPECT_EQ((CallSlot<HRESULT(void*, int32_t, IServerProcess**)>(r, 20, 0, &command)), S_OK);
  // The cast compares both sides as interface pointers, whose address can differ from that of the
  // whole object.
  EXPECT_EQ(command, static_cast<IServerProcess*>(record->GetCommandByID("Cmd")));
  IServerWindowKind* windowKind = nullptr;
  EXPECT_EQ((CallSlot<HRESULT(void*, int32_t, IServerWindowKind**)>(r, 21, 1, &windowKind)), S_OK);
  EXPECT_EQ(windowKind, static_cast<IServerWindowKind*>(record->GetServerWindowKind(1)));
  EXPECT_EQ((CallSlot<HRESULT(void*, const std::string&, IServerWindowKind**)>(r, 22, std::string("KIND"), &windowKind)),
            S_OK);
  EXPECT_EQ(windowKind, static_cast<IServerWindowKind*>(kind));
  IServerPanelInfo* panelInfo = nullptr;
  EXPECT_EQ((CallSlot<HRESULT(void*, int32_t, IServerPanelInfo**)>(r, 23, 0, &panelInfo)), S_OK);
  EXPECT_EQ(panelInfo, static_cast<IServerPanelInfo*>(panel));
  // An unknown name is no failure but S_OK with a null pointer. The variable still holds the panel
  // from the call before, so the null must have been written by this one.
  EXPECT_EQ((CallSlot<HRESULT(void*, const std::string&, IServerPanelInfo**)>(r, 24, std::string("none"), &panelInfo)),
            S_OK);
  EXPECT_EQ(panelInfo, nullptr);
  std::string filterKind, filter;
  EXPECT_EQ((CallSlot<HRESULT(void*, int32_t, std::string&, std::string&)>(r, 26, 1, filterKind, filter)), S_OK);
  EXPECT_EQ(filterKind + " " + filter, "All *.b");
  // There are two filters, so index 2 is the first past the end and must come back as a failing
  // result, not as an exception through the table.
  EXPECT_TRUE(Failed(CallSlot<HRESULT(void*, int32_t, std::string&, std::string&)>(r, 26, 2, filterKind, filter)));
  EXPECT_TRUE(Failed(CallSlot<HRESULT(void*, int32_t, IServerProcess**)>(r, 20, 5, &command)));

  IServerWindowKind* k = kind;
  IServerRecord* editor = nullptr;
  EXPECT_EQ((CallSlot<HRESULT(void*, IServerRecord**)>(k, 3, &editor)), S_OK);
  EXPECT_EQ(editor, r);
  EXPECT_EQ(TextSlots(k, {4, 5, 6, 7, 8}), (std::map<int, std::string>{
                                                {4, "Kind"}, {5, "caption"}, {6, "ext"}, {7, "description"}, {8, "Icon"}}));
  EXPECT_EQ(IntSlots(k, {9, 11, 12, 15, 18, 19}),
            (std::map<int, int32_t>{{9, 0}, {11, 1}, {12, 2}, {15, 3}, {18, 4}, {19, 5}}));
  EXPECT_EQ(BoolSlots(k, {10}), (std::map<int, bool>{{10, true}}));
  for (const auto& [slot, expected] : std::map<int, std::string>{{13, "L0"}, {14, "S0"}, {16, "C0"}, {20, "I0"}, {21, "E0"}}) {
    std::string text;
    EXPECT_EQ(CallSlot<IndexTextSlot>(k, slot, 0, text), S_OK);
    EXPECT_EQ(text, expected) << slot;
  }
  bool isOfClass = false;
  EXPECT_EQ(CallSlot<NameBoolSlot>(k, 17, std::string("c2"), isOfClass), S_OK);
  EXPECT_TRUE(isOfClass);

  IServerProcess* p = record->GetCommandByID("Cmd");
  EXPECT_EQ(TextSlots(p, {3, 4}), (std::map<int, std::string>{{3, "Cmd"}, {4, "summary"}}));
  std::string parameter;
  EXPECT_EQ(CallSlot<IndexTextSlot>(p, 5, 2, parameter), S_OK);
  EXPECT_EQ(parameter, "P2");
  EXPECT_EQ(IntSlots(p, {6}), (std::map<int, int32_t>{{6, 3}}));

  IServerPanelInfo* i = panel;
  EXPECT_EQ(TextSlots(i, {3, 4, 5, 6, 9}), (std::map<int, std::string>{
                                               {3, "Panel"}, {4, "category"}, {5, "bitmap"}, {6, "F9"}, {9, "TPanelClass"}}));
  EXPECT_EQ(BoolSlots(i, {7, 8, 10, 11}), (std::map<int, bool>{{7, true}, {8, false}, {10, false}, {11, true}}));
  // Starts as true, so the false expected for "PCB" has to come from the call; the second call
  // then has to turn it back.
  bool supports = true;
  EXPECT_EQ(CallSlot<NameBoolSlot>(i, 12, std::string("PCB"), supports), S_OK);
  EXPECT_FALSE(supports);
  EXPECT_EQ(CallSlot<NameBoolSlot>(i, 13, std::string("p2"), supports), S_OK);
  EXPECT_TRUE(supports);
  EXPECT_EQ(IntSlots(i, {14, 16}), (std::map<int, int32_t>{{14, 1}, {16, 2}}));
  std::string kindText;
  EXPECT_EQ(CallSlot<IndexTextSlot>(i, 15, 0, kindText), S_OK);
  EXPECT_EQ(kindText, "SCH");
  EXPECT_EQ(CallSlot<IndexTextSlot>(i, 17, 1, kindText), S_OK);
  EXPECT_EQ(kindText, "P2");

  IDocumentOptionsSet* s = set;
  EXPECT_EQ(TextSlots(s, {3, 4, 5}), (std::map<int, std::string>{{3, "Set"}, {4, "Host"}, {5, "Sort"}}));
  EXPECT_EQ(BoolSlots(s, {6, 7}), (std::map<int, bool>{{6, false}, {7, true}}));
  bool isFor = false;
  EXPECT_EQ(CallSlot<NameBoolSlot>(s, 8, std::string("sch"), isFor), S_OK);
  EXPECT_TRUE(isFor);

  // The interfaces are answered by QueryInterface too.
  void* answered = nullptr;
  EXPECT_EQ(record->QueryInterface(IServerRecord::IID, &answered), S_OK);
  EXPECT_EQ(answered, r);
}

TEST_F(ServerRecords, AnIndexOutOfRangeAnswersInvalidArgumentAndNamesTheIndex) {
  auto record = NewRecord("SCH");
  AddCommand(*record, "Place");
  TServerProcess* place = record->GetCommandByID("Place");
  place->FParameters = {"P0"};
  record->DocumentFilters() = {{"PCB", "*.a"}};
  IServerRecord* r = record.get();
  IServerProcess* p = place;
  // Starts as a valid pointer, so the null checked after the loop shows that the failing
  // GetCommand cleared it.
  IServerProcess* command = p;
  IServerWindowKind* kind = nullptr;
  std::string text, filter;
  const struct {
    const char* call;
    std::function<HRESULT()> run;
    const char* message;
  } cases[] = {
      {"GetCommand(99)", [&] { return r->GetCommand(99, &command); }, "List index out of bounds (99)"},
      {"GetWindowKind(-1)", [&] { return r->GetWindowKind(-1, &kind); }, "List index out of bounds (-1)"},
      {"GetDocumentFilter(1)", [&] { return r->GetDocumentFilter(1, text, filter); }, "List index out of bounds (1)"},
      {"GetParameter(3)", [&] { return p->GetParameter(3, text); }, "List index out of bounds (3)"},
  };
  for (const auto& c : cases) {
    // Leaves a foreign message on the thread first. An operation that failed without setting its
    // own text would then be caught answering this one.
    SetThreadErrorInfo("An earlier, unrelated failure");
    EXPECT_EQ(c.run(), E_INVALIDARG) << c.call;
    std::string source, description;
    EXPECT_TRUE(TakeThreadErrorInfo(source, description)) << c.call;
    EXPECT_EQ(description, c.message) << c.call;
  }
  EXPECT_EQ(command, nullptr);
  // The caller's check raises the operation's own message.
  SetThreadErrorInfo("An earlier, unrelated failure");
  try {
    // OleCheck turns the failing result into an exception that carries both the code and the text
    // the operation left on the thread.
    OleCheck(r->GetCommand(99, &command));
    ADD_FAILURE() << "no exception";
  } catch (const EOleError& e) {
    EXPECT_EQ(e.ErrorCode(), E_INVALIDARG);
    EXPECT_EQ(e.Message(), "List index out of bounds (99)");
  }
}

}  // namespace

// A name's spelling on disk, found the same way inside a lookup scope (from the folder's listing)
// and outside one: the path itself when that file is there, else the first file of another case,
// else the path unchanged; folders and dangling links are no files.
TEST_F(ServerRecords, FileNameCaseIsResolvedAlikeInsideAndOutsideALookupScope) {
  namespace fs = std::filesystem;
  const std::string folder = SystemFolder();
  WriteSystemFile("Exact.rcs", "");
  WriteSystemFile("OTHER.Rcs", "");
  WriteSystemFile("target.txt", "");
  fs::create_directory(folder + "Folder.RCS");
  // A link to a file counts as a file, and the answer is the link's own name, not that of its
  // target.
  fs::create_symlink(folder + "target.txt", folder + "LINKED.rcs");
  fs::create_symlink(folder + "missing.txt", folder + "DANGLING.rcs");
  // Each pair is the path asked for and the answer. "folder.rcs" and "dangling.rcs" come back as
  // asked although entries of another case exist, since neither of those entries is a file; a
  // missing folder and an empty path pass through unchanged as well.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {folder + "Exact.rcs", folder + "Exact.rcs"},       {folder + "other.rcs", folder + "OTHER.Rcs"},
      {folder + "linked.RCS", folder + "LINKED.rcs"},     {folder + "folder.rcs", folder + "folder.rcs"},
      {folder + "dangling.rcs", folder + "dangling.rcs"}, {folder + "None.rcs", folder + "None.rcs"},
      {folder + "missing/x.rcs", folder + "missing/x.rcs"}, {"", ""}};
  for (int scoped = 0; scoped < 2; ++scoped) {
    // The optional lets the scope exist only in the second pass and still last until the end of
    // that pass.
    std::optional<TFileLookupScope> scope;
    if (scoped) scope.emplace();
    for (const auto& [asked, answer] : cases) {
      SCOPED_TRACE(std::to_string(scoped) + ": " + asked);
      EXPECT_EQ(ResolveFileNameCase(asked), answer);
    }
  }
}

// A server is found by its name in any case, also a name of other characters than ASCII or a long
// one; a second record of such a name is not added.
TEST_F(ServerRecords, ServersAreFoundByNameInAnyCase) {
  const std::string longName(80, 'L');
  std::vector<TServerRecord*> added;
  // The second name begins with a two-byte UTF-8 letter whose small form differs in its second
  // byte, 84 against A4, so folding ASCII letters alone would not match them. The empty name is
  // accepted as a name too.
  for (const std::string& name : {std::string("Sch"), std::string("\xC3\x84rger"), longName, std::string("")})
    added.push_back(InstalledServers().AddServer(NewRecord(name)));
  EXPECT_EQ(InstalledServers().AddServer(NewRecord("SCH")), nullptr);
  // Only whole names match: "Sc" is too short, "Schx" too long, and 81 letters do not find the
  // name of 80.
  const std::vector<std::pair<std::string, TServerRecord*>> cases = {
      {"SCH", added[0]}, {"sch", added[0]}, {"\xC3\xA4RGER", added[1]}, {"\xC3\x84rger", added[1]},
      {std::string(80, 'l'), added[2]}, {"", added[3]}, {"Sc", nullptr}, {"Schx", nullptr}, {std::string(81, 'l'), nullptr}};
  for (const auto& [name, record] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(InstalledServers().GetState_Editor_ByName(name), record);
  }
}
