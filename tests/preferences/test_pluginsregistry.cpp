/*
 * Checks the registry of extensions by putting XML files into a test folder or adding items in
 * memory, then loading, saving and loading again. A second registry object is used after a save,
 * so what it holds can only have come from disk. Ordinary items live in one registry file, while
 * system items live in a file within their own subfolder, and the tests follow both routes.
 * Refusals arrive as failing statuses whose text is fetched separately. The locale, the file
 * replacement hook and the platform query are process-wide, so a test that sets one puts it back
 * before it ends.
 */
#include "preferences/PluginsRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <locale>

#include "platform/SafeCall.h"
#include "platform/AtomicFile.h"
#include "tests/preferences/PreferencesTestSupport.h"

namespace fs = std::filesystem;

namespace {

// With this facet in the global locale, a newly made stream writes 45000.5 as 45000,5. The saving
// test uses it to show that the file format does not follow the user's locale.
struct TCommaDecimals : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

class PluginsRegistryTest : public TPreferencesTest {
 protected:
  // The folder name already ends in a separator, so file names are appended to it directly.
  std::string Extensions() const { return SpecialFolder_KorvanExtensions(); }
  std::string RegistryFile() const { return Extensions() + "ExtensionsRegistry.xml"; }
  void WriteExtensionsFile(const std::string& relative, const std::string& text) const {
    WriteTestFile(Extensions() + relative, text);
  }
  static ComPtr<TPluginsRegistry> Load() { return ComPtr<TPluginsRegistry>(NewInstance<TPluginsRegistry>()); }
  // The local pointer gives up its reference on return, so the result stays valid only while the
  // registry itself holds the item. Keep the registry alive and do not use the result after the
  // item is removed or replaced. The index must be within the count.
  static TPluginsRegistryItem& At(TPluginsRegistry& registry, int32_t index) {
    ComPtr<IPluginsRegistryItem> item;
    EXPECT_EQ(registry.GetItem(index, item.Put()), S_OK);
    return *static_cast<TPluginsRegistryItem*>(item.Get());
  }
  static int32_t Count(IPluginsRegistry& registry) {
    int32_t count = -1;
    EXPECT_EQ(registry.GetCount(count), S_OK);
    return count;
  }
  static ComPtr<TPluginsRegistryItem> NewItem(const std::string& hrid, const std::string& guid,
                                              const std::string& path = {}) {
    ComPtr<TPluginsRegistryItem> item(NewInstance<TPluginsRegistryItem>());
    item->FHRID = hrid;
    item->FGuid = guid;
    item->FPath = path;
    return item;
  }
  // The status carries no text; the description is kept per thread. It has to be fetched straight
  // after the failing call, before another call on the same thread can replace it.
  static std::string FailureText(HRESULT status) {
    EXPECT_TRUE(Failed(status));
    std::string source, description;
    TakeThreadErrorInfo(source, description);
    return description;
  }
};

// Nothing is escaped here, so callers pass finished markup. Empty attributes give "<Item >", which
// is still well-formed XML.
std::string ItemXml(const std::string& attributes, const std::string& children) {
  return "<Item " + attributes + ">" + children + "</Item>";
}

TEST_F(PluginsRegistryTest, SavesTheFieldsInOrderAndReloadsThemEqual) {
  // The locale object takes ownership of the facet, so there is no delete. The comma locale covers
  // both building and saving, and the old one is back before the file is examined.
  std::locale previous = std::locale::global(std::locale(std::locale::classic(), new TCommaDecimals));
  ComPtr<TPluginsRegistry> registry = Load();
  ComPtr<TPluginsRegistryItem> item = NewItem("X", "{G}", Extensions() + "X");
  item->FStatus = psInactive;
  // The title mixes a two-byte UTF-8 letter with characters that XML must escape, so the
  // comparison after reloading covers encoding and escaping together. The hex escape ends at the
  // "t", which is not a hexadecimal digit.
  item->FTitle = "T\xC3\xADtulo & <more>";
  item->FReleasedDate = 45000.5;
  item->FDateInstalled = 45001.25;
  item->FCreatedBy = "Maker";
  item->FCategoryGuid = "{C}";
  item->FCategoryName = "Mine";
  ASSERT_EQ(item->FPlatformVersions->SetPlatformVersion("Zeb", "20.0"), S_OK);
  ASSERT_EQ(item->FPlatformVersions->SetPlatformVersion("MaxZeb", "21.9"), S_OK);
  ASSERT_EQ(registry->Add(item.Get()), S_OK);
  ASSERT_EQ(registry->Save(), S_OK);
  std::locale::global(previous);

  const std::string text = ReadTestFile(RegistryFile());
  // A reverse search starting at position 0 can match only at the very start, so a byte-order mark
  // in front of the declaration would give npos.
  EXPECT_NE(text.rfind("<?xml", 0), std::string::npos) << "no byte-order mark";
  EXPECT_NE(text.find("<Extensions>"), std::string::npos);
  EXPECT_NE(text.find("<Item HRID=\"X\" Guid=\"{G}\">"), std::string::npos) << text;
  EXPECT_NE(text.find("<ReleasedDate>45000.5</ReleasedDate>"), std::string::npos) << text;
  EXPECT_NE(text.find("<DateInstalled>45001.25</DateInstalled>"), std::string::npos) << text;
  // Zeb was set first but MaxZeb is written first: the table is ordered by name, not by insertion.
  EXPECT_LT(text.find("<MaxZeb BuildNumber=\"21.9\""), text.find("<Zeb BuildNumber=\"20.0\""));
  size_t last = 0;
  // Fields never set, such as ReadMe, must be written too, or the search fails. The names are
  // matched without a closing bracket so that empty elements also count. That makes "<Version" fit
  // "<VersionGuid" as well, yet a missing Version is still noticed: both searches would stop at
  // the same position, and the second would not be greater than the first.
  for (const char* name : {"Path", "Status", "VaultGuid", "CreatedBy", "CategoryGuid", "CategoryName", "ReadMe", "Help",
                           "Requirements", "Title", "ShortDescription", "LongDescription", "SmallImage", "LargeImage",
                           "Version", "VersionGuid", "ReleasedDate", "ReleaseNotes", "DateInstalled",
                           "PlatformVersions"}) {
    const size_t at = text.find("<" + std::string(name));
    ASSERT_NE(at, std::string::npos) << name;
    EXPECT_GT(at, last) << name << " out of order";
    last = at;
  }

  ComPtr<TPluginsRegistry> again = Load();
  ASSERT_EQ(Count(*again), 1);
  TPluginsRegistryItem& read = At(*again, 0);
  EXPECT_EQ(read.FHRID, "X");
  EXPECT_EQ(read.FPath, Extensions() + "X");
  EXPECT_EQ(read.FStatus, psInactive);
  EXPECT_EQ(read.FTitle, item->FTitle);
  EXPECT_EQ(read.FCreatedBy, "Maker");
  EXPECT_EQ(read.FCategoryName, "Mine");
  EXPECT_DOUBLE_EQ(read.FReleasedDate, 45000.5);
  EXPECT_DOUBLE_EQ(read.FDateInstalled, 45001.25);
  EXPECT_FALSE(read.FIsSystem);
  EXPECT_EQ(read.FPlatformVersions->Names(), (std::vector<std::string>{"MaxZeb", "Zeb"}));
  EXPECT_EQ(read.FPlatformVersions->Version("MaxZeb"), "21.9");
}

TEST_F(PluginsRegistryTest, SystemItemsGoToTheirOwnFolderFileWithoutPath) {
  // Both items share one folder and so end up with the same path, yet both are kept. S1 also
  // carries a stored path, which must lose to the folder the file was found in.
  WriteExtensionsFile("Sys/KorvanSystemExtension.xml",
                      "<Extensions>" + ItemXml("HRID=\"S1\" Guid=\"{S1}\"", "<Path>/elsewhere</Path>") +
                          ItemXml("HRID=\"S2\" Guid=\"{S2}\"", "") + "</Extensions>");
  ComPtr<TPluginsRegistry> registry = Load();
  ASSERT_EQ(Count(*registry), 2);
  EXPECT_TRUE(At(*registry, 0).FIsSystem);
  EXPECT_EQ(At(*registry, 0).FPath, Extensions() + "Sys") << "a system item lives where its file is";
  ASSERT_EQ(registry->Add(NewItem("Plain", "{P}", Extensions() + "Plain").Get()), S_OK);
  ASSERT_EQ(registry->Save(), S_OK);

  const std::string systemFile = ReadTestFile(Extensions() + "Sys/KorvanSystemExtension.xml");
  EXPECT_EQ(systemFile.find("<Path"), std::string::npos) << systemFile;
  EXPECT_NE(systemFile.find("HRID=\"S1\""), std::string::npos);
  EXPECT_NE(systemFile.find("HRID=\"S2\""), std::string::npos) << "both items of one folder survive";
  const std::string registryFile = ReadTestFile(RegistryFile());
  EXPECT_EQ(registryFile.find("S1"), std::string::npos);
  EXPECT_NE(registryFile.find("HRID=\"Plain\""), std::string::npos);

  ComPtr<TPluginsRegistry> again = Load();
  // Two system items and one plain item: after the save each is found in one file only, so nothing
  // is counted twice.
  EXPECT_EQ(Count(*again), 3);
}

TEST_F(PluginsRegistryTest, AFailedSaveKeepsTheOldFileAndNamesTheReason) {
  ComPtr<TPluginsRegistry> registry = Load();
  ASSERT_EQ(registry->Add(NewItem("Old", "{O}", Extensions() + "Old").Get()), S_OK);
  ASSERT_EQ(registry->Save(), S_OK);
  const std::string before = ReadTestFile(RegistryFile());
  ASSERT_EQ(registry->Add(NewItem("New", "{N}", Extensions() + "New").Get()), S_OK);
  // The hook returns an error number to make the replacement fail, or 0 to let it proceed.
  // Matching on the name limits the simulated full disk to the registry file.
  SetAtomicReplaceFaultHook([](const std::string& path) { return path.find("ExtensionsRegistry") != std::string::npos ? ENOSPC : 0; });
  const std::string failure = FailureText(registry->Save());
  SetAtomicReplaceFaultHook({});
  EXPECT_NE(failure.find("ExtensionsRegistry.xml"), std::string::npos) << failure;
  // The old content must survive byte for byte, while the list in memory is not rolled back and
  // keeps the item that could not be saved.
  EXPECT_EQ(ReadTestFile(RegistryFile()), before);
  EXPECT_EQ(Count(*registry), 2);
}

TEST_F(PluginsRegistryTest, LoadingTakesWhatItCanAndSkipsWhatItMust) {
  // Items of the registry file come before the system ones, so "Sys" is last in each expected
  // list. A file that is not well-formed contributes nothing, not even the item that was opened
  // before the break. Paths are compared without regard to letter case or a trailing slash:
  // "/X/A/" repeats "/x/a", and the first item wins.
  struct TCase {
    const char* Name;
    std::string RegistryText;  // empty: no registry file
    std::vector<std::string> HRIDs;
  } cases[] = {
      {"no registry file: the system extensions alone", "", {"Sys"}},
      {"a byte-order mark", "\xEF\xBB\xBF<Extensions>" + ItemXml("HRID=\"A\" Guid=\"{A}\"", "<Path>/x/a</Path>") +
                                "</Extensions>",
       {"A", "Sys"}},
      {"not well-formed", "<Extensions><Item HRID=\"A\">", {"Sys"}},
      {"only the first top-level Extensions",
       "<Other/><Extensions>" + ItemXml("HRID=\"A\" Guid=\"{A}\"", "<Path>/x/a</Path>") + "<Skip/></Extensions>",
       {"A", "Sys"}},
      {"a repeated path is not loaded twice",
       "<Extensions>" + ItemXml("HRID=\"A\" Guid=\"{A}\"", "<Path>/x/a</Path>") +
           ItemXml("HRID=\"B\" Guid=\"{B}\"", "<Path>/X/A/</Path>") + "</Extensions>",
       {"A", "Sys"}},
  };
  WriteExtensionsFile("Sys/KorvanSystemExtension.xml", "<Extensions>" + ItemXml("HRID=\"Sys\"", "") + "</Extensions>");
  for (const TCase& c : cases) {
    // The system file stays in place for the whole loop and only the registry file changes. It is
    // removed first so that a case with empty text does not see the file of the case before it.
    std::error_code ignored;
    fs::remove(RegistryFile(), ignored);
    if (!c.RegistryText.empty()) WriteExtensionsFile("ExtensionsRegistry.xml", c.RegistryText);
    ComPtr<TPluginsRegistry> registry = Load();
    std::vector<std::string> hrids;
    for (int32_t i = 0; i < Count(*registry); ++i) hrids.push_back(At(*registry, i).FHRID);
    EXPECT_EQ(hrids, c.HRIDs) << c.Name;
  }
}

TEST_F(PluginsRegistryTest, ASubfolderThatIsRegisteredOrHasAnUpdateIsNotReadAsSystem) {
  const std::string item = ItemXml("HRID=\"Sys\"", "");
  WriteExtensionsFile("Registered/KorvanSystemExtension.xml", "<Extensions>" + item + "</Extensions>");
  WriteExtensionsFile("Pending/KorvanSystemExtension.xml", "<Extensions>" + item + "</Extensions>");
  // An empty sibling folder with the .Update suffix is enough to hold back Pending. Registered is
  // held back by another rule: the item below has its path, spelled with a small r and a trailing
  // slash.
  fs::create_directories(Extensions() + "Pending.Update");
  WriteExtensionsFile("ExtensionsRegistry.xml", "<Extensions>" +
                                                    ItemXml("HRID=\"R\" Guid=\"{R}\"", "<Path>" + Extensions() +
                                                                                             "registered/</Path>") +
                                                    "</Extensions>");
  ComPtr<TPluginsRegistry> registry = Load();
  ASSERT_EQ(Count(*registry), 1);
  EXPECT_EQ(At(*registry, 0).FHRID, "R");
}

TEST_F(PluginsRegistryTest, FillingGivesTheDefaultsAndReadsDamagedValuesSafely) {
  WriteExtensionsFile(
      "ExtensionsRegistry.xml",
      "<Extensions>" + ItemXml("HRID=\"Board\" Guid=\"{1}\"", "<Path>/p/1</Path>") +
          ItemXml("HRID=\"mixedsimulation\" Guid=\"{2}\"", "<Path>/p/2</Path><Status>9</Status>") +
          ItemXml("HRID=\"C\" Guid=\"{3}\"", "<Path>/p/3</Path><Status>x</Status><DateInstalled>soon</DateInstalled>"
                                             "<ReleasedDate>1,5</ReleasedDate><CategoryGuid>{K}</CategoryGuid>"
                                             "<PlatformVersions><Zeb/><Zeb BuildNumber=\"2\"/><Ordan BuildNumber=\"1\"/>"
                                             "</PlatformVersions>") +
          ItemXml("", "<Path>/p/4</Path><Status>3</Status>") + "</Extensions>");
  ComPtr<TPluginsRegistry> registry = Load();
  ASSERT_EQ(Count(*registry), 4);
  // The first two items name no category and get different defaults. The third names {K} and keeps
  // it with an empty name, so a default name is not attached to a category that was given.
  const TPluginsRegistryItem& board = At(*registry, 0);
  EXPECT_EQ(board.FCreatedBy, "Korvan Limited");
  EXPECT_EQ(board.FCategoryGuid, "25495882-B34A-46D9-B9BF-360FB4642D04");
  EXPECT_EQ(board.FCategoryName, "Devices");
  EXPECT_EQ(board.FStatus, psActive);
  const TPluginsRegistryItem& software = At(*registry, 1);
  EXPECT_EQ(software.FCategoryGuid, "793A1F67-0B22-4E01-A5DE-3176A1E8C60D");
  EXPECT_EQ(software.FCategoryName, "Extensions");
  EXPECT_EQ(software.FStatus, psInactive) << "a state outside 0 to 4";
  const TPluginsRegistryItem& damaged = At(*registry, 2);
  EXPECT_EQ(damaged.FStatus, psInactive);
  // Unreadable numbers become 0 as a whole: "1,5" is not cut to 1 and not read as 1.5.
  EXPECT_EQ(damaged.FDateInstalled, 0);
  EXPECT_EQ(damaged.FReleasedDate, 0);
  EXPECT_EQ(damaged.FCategoryGuid, "{K}");
  EXPECT_EQ(damaged.FCategoryName, "");
  EXPECT_EQ(damaged.FPlatformVersions->Names(), (std::vector<std::string>{"Ordan", "Zeb"}));
  // Zeb occurs twice, first without a build number; the entries merge under one name and the later
  // build 2 is kept.
  EXPECT_EQ(damaged.FPlatformVersions->Version("Zeb"), "2");
  // An item with neither HRID nor Guid is still loaded. Its status 3 lies within the known range
  // and is taken as it is, unlike the 9 above.
  const TPluginsRegistryItem& anonymous = At(*registry, 3);
  EXPECT_EQ(anonymous.FHRID, "");
  EXPECT_EQ(anonymous.FGuid, "");
  EXPECT_EQ(anonymous.FStatus, psNeedsRemoval);
}

TEST_F(PluginsRegistryTest, AddRefusesKnownItemsAndAddOrReplaceKeepsThePlace) {
  ComPtr<TPluginsRegistry> registry = Load();
  ComPtr<TPluginsRegistryItem> first = NewItem("h1", "{a-1}");
  ComPtr<TPluginsRegistryItem> second = NewItem("", "{B}");
  ASSERT_EQ(registry->Add(first.Get()), S_OK);
  ASSERT_EQ(registry->Add(second.Get()), S_OK);
  // Guids are compared without regard to letter case, so {A-1} collides with {a-1}, and the
  // message repeats the spelling of the refused item.
  EXPECT_EQ(FailureText(registry->Add(NewItem("h2", "{A-1}").Get())), "Extension with guid {A-1} already added");
  // The same object would also collide on its own Guid, so this text shows that identity is tested
  // first.
  EXPECT_EQ(FailureText(registry->Add(first.Get())), "This extension already added");
  EXPECT_EQ(FailureText(registry->Add(NewItem("H1", "{C}").Get())), "Extension with HRID H1 already added");
  // A replacement is chosen by Guid. {D} matches nothing, so this would be an addition, and the
  // HRID held by another item then blocks it.
  EXPECT_EQ(FailureText(registry->AddOrReplace(NewItem("H1", "{D}").Get())), "Extension with HRID H1 already added");
  EXPECT_EQ(Count(*registry), 2);

  // The Guid matches the first item although the HRID differs, so the newcomer takes index 0. The
  // unknown {E} below is appended at index 2 instead.
  ComPtr<TPluginsRegistryItem> replacement = NewItem("other", "{A-1}");
  ASSERT_EQ(registry->AddOrReplace(replacement.Get()), S_OK);
  EXPECT_EQ(&At(*registry, 0), replacement.Get());
  ComPtr<TPluginsRegistryItem> fresh = NewItem("fresh", "{E}");
  ASSERT_EQ(registry->AddOrReplace(fresh.Get()), S_OK);
  EXPECT_EQ(&At(*registry, 2), fresh.Get());

  ComPtr<IPluginsRegistryItem> found;
  ASSERT_EQ(registry->FindByHRID("", found.Put()), S_OK);
  EXPECT_EQ(found.Get(), second.Get()) << "the empty HRID finds the first empty one";
  ASSERT_EQ(registry->FindByGuid("{e}", found.Put()), S_OK);
  EXPECT_EQ(found.Get(), fresh.Get());
  // Finding nothing is not a failure: the status is S_OK and the pointer, which held an item
  // before, comes back empty.
  ASSERT_EQ(registry->FindByGuid("{missing}", found.Put()), S_OK);
  EXPECT_FALSE(found);
  EXPECT_EQ(FailureText(registry->GetItem(3, found.Put())), "List index out of bounds (3)");
  EXPECT_TRUE(Failed(registry->GetItem(-1, found.Put())));

  // The second removal finds nothing to remove and still succeeds. The test's own reference keeps
  // the object alive between the two calls.
  ASSERT_EQ(registry->Remove(fresh.Get()), S_OK);
  ASSERT_EQ(registry->Remove(fresh.Get()), S_OK);
  EXPECT_EQ(Count(*registry), 2);

  // Locks are counted, so two need two unlocks, and one more without a matching Lock is refused.
  EXPECT_EQ(registry->Lock(), S_OK);
  EXPECT_EQ(registry->Lock(), S_OK);
  EXPECT_EQ(registry->Unlock(), S_OK);
  EXPECT_EQ(registry->Unlock(), S_OK);
  EXPECT_TRUE(Failed(registry->Unlock()));
}

TEST_F(PluginsRegistryTest, PlatformChecksFollowTheProductsBuilds) {
  // Only Zeb is reported as installed, at build 20.0.5; any other platform name gets false.
  SetPlatformVersionQuery([](const std::string& platform, std::string& version) {
    if (platform != "Zeb") return false;
    version = "20.0.5";
    return true;
  });
  // An entry "Zeb" is the lowest accepted build and "MaxZeb" the highest, both inclusive. Against
  // 20.0.5, a minimum of 19 passes and 20.1 does not; a maximum of 20.0.5 passes and 20.0.4 does
  // not. A table without a usable platform makes an active item invalid, and a fitting one makes
  // an invalid item active again. The inactive, upgrade and removal states stay as they are, even
  // with a minimum of 99.
  struct TCase {
    TPluginsStatus Status;
    std::vector<std::pair<std::string, std::string>> Table;
    TPluginsStatus Expected;
  } cases[] = {
      {psActive, {}, psInvalid},
      {psActive, {{"Zeb", "19"}}, psActive},
      {psActive, {{"Ordan", "1.0"}}, psInvalid},
      {psInactive, {}, psInactive},
      {psActive, {{"Zeb", "20.1"}}, psInvalid},
      {psInvalid, {{"Zeb", "20.0"}, {"MaxZeb", "20.0.5"}}, psActive},
      {psActive, {{"MaxZeb", "20.0.4"}}, psInvalid},
      {psActive, {{"Zeb", "not a build"}, {"Other", "1"}}, psActive},
      {psNeedsUpgrade, {}, psNeedsUpgrade},
      {psNeedsRemoval, {{"Zeb", "99"}}, psNeedsRemoval},
  };
  for (const TCase& c : cases) {
    ComPtr<TPluginsRegistryItem> item = NewItem("x", "{x}");
    item->FStatus = c.Status;
    for (const auto& [name, build] : c.Table) ASSERT_EQ(item->FPlatformVersions->SetPlatformVersion(name, build), S_OK);
    EXPECT_EQ(item->CheckPlatformVersions(), S_OK);
    EXPECT_EQ(item->FStatus, c.Expected) << c.Status << " with " << c.Table.size() << " entries";
  }
  SetPlatformVersionQuery({});
}

TEST_F(PluginsRegistryTest, TheItemsPlatformTableIsItsOwn) {
  ComPtr<TPluginsRegistryItem> item = NewItem("x", "{x}");
  ComPtr<IPluginsPlatformVersions> table;
  // The table handed out is the item's own and not a copy, so changes made through it show up in
  // the item's field at the end of the test.
  ASSERT_EQ(item->GetPlatformVersions(table.Put()), S_OK);
  ASSERT_EQ(table->SetPlatformVersion("zeb", "1"), S_OK);
  ASSERT_EQ(table->SetPlatformVersion("Zeb", "2"), S_OK);
  ASSERT_EQ(table->SetPlatformVersion("Zeb", "3"), S_OK);
  int32_t count = 0;
  ASSERT_EQ(table->GetCount(count), S_OK);
  EXPECT_EQ(count, 2) << "names keep their letter case";
  std::string name, build;
  // "zeb" was added first, but capitals sort before small letters, so index 0 is "Zeb". Setting
  // "Zeb" again replaced its build without adding an entry.
  ASSERT_EQ(table->GetPlatformName(0, name), S_OK);
  EXPECT_EQ(name, "Zeb");
  ASSERT_EQ(table->GetPlatformVersion("Zeb", build), S_OK);
  EXPECT_EQ(build, "3");
  // An unknown name succeeds and clears the build left from the previous call, whereas an index
  // equal to the count, as tried next, fails.
  ASSERT_EQ(table->GetPlatformVersion("ZEB", build), S_OK);
  EXPECT_EQ(build, "");
  EXPECT_TRUE(Failed(table->GetPlatformName(2, name)));
  EXPECT_EQ(item->FPlatformVersions->Names().size(), 2u);
  ASSERT_EQ(table->Clear(), S_OK);
  EXPECT_TRUE(item->FPlatformVersions->Names().empty());
}

}  // namespace
