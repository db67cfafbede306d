// The host's own preferences: defaults, where they are read from, the enumerations and lists, the
// product's switches, the two process-wide switches and what happens when the storage fails.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <set>
#include <thread>

#include "preferences/BarHideFloating.h"
#include "xp/XPLookSwitch.h"
#include "tests/preferences/PreferencesTestSupport.h"

namespace {

const char* const kMain = "Client Preferences";

class SystemPreferencesTest : public TPreferencesTest {
 protected:
  static std::string Section(const std::string& section) { return ServerKey("Client") + "\\" + section; }
  static std::string Stored(const std::string& name, const std::string& section = kMain) {
    return UserValue(Section(section), name);
  }
  static void Store(const std::string& name, const std::string& value, const std::string& section = kMain) {
    WriteUserString(Section(section), name, value);
  }
  static void ForgetStore() { TRegistry(HKEY_CURRENT_USER).DeleteKey(ServerKey("Client")); }
};

TEST_F(SystemPreferencesTest, TheClientKeysValuesAreReadOnceWithThePreferences) {
  const std::string key = SpecialKey_SoftwareKorvanAppZeb() + "\\Client";
  {
    TSystemPreferences prefs;
    EXPECT_FALSE(prefs.ClientKey.DocumentationMode);
    EXPECT_EQ(prefs.ClientKey.TitleBarOverride, "");
  }
  EXPECT_FALSE(TRegistry(HKEY_CURRENT_USER).KeyExists(key)) << "reading creates no key";

  const struct {
    bool Integer;
    int Number;
    const char* Text;
    bool On;
  } cases[] = {
      {true, 1, "", true},         {true, -5, "", true},     {true, 0, "", false},
      {false, 0, " true\r\n", true}, {false, 0, "1", true},    {false, 0, "yes", false},
      {false, 0, "0", false},      {false, 0, "", false},
  };
  for (const auto& c : cases) {
    {
      TRegistry registry(HKEY_CURRENT_USER);
      ASSERT_TRUE(registry.OpenKey(key, true));
      if (c.Integer)
        registry.WriteInteger("Documentation Mode", c.Number);
      else
        registry.WriteString("Documentation Mode", c.Text);
      registry.WriteString("Title Bar Hack", "Fixed caption");
    }
    TSystemPreferences prefs;
    EXPECT_EQ(prefs.ClientKey.DocumentationMode, c.On) << c.Integer << " " << c.Number << " '" << c.Text << "'";
    EXPECT_EQ(prefs.ClientKey.TitleBarOverride, "Fixed caption");
    {
      TRegistry registry(HKEY_CURRENT_USER);
      ASSERT_TRUE(registry.OpenKey(key, false));
      registry.WriteString("Title Bar Hack", "Changed");
    }
    EXPECT_EQ(prefs.ClientKey.TitleBarOverride, "Fixed caption") << "kept for the run";
    EXPECT_EQ(ReadClientKeyValues().TitleBarOverride, "Changed");
  }
}

TEST_F(SystemPreferencesTest, EmptyStoreGivesTheDefaultsAndExportWritesThem) {
  TSystemPreferences prefs;
  EXPECT_FALSE(prefs.HideFloatingPanels());
  EXPECT_TRUE(prefs.UseLuna());
  EXPECT_EQ(dbgByDocKind, prefs.GroupingInDocumentsBar);
  EXPECT_EQ(coAskIfModified, prefs.ReloadDocumentsModifiedOutside);
  prefs.Export_ToIniFile();

  const std::pair<const char*, const char*> expected[] = {
      {"Hide floating panels", "s:0"},
      {"Emulate XP Look", "s:1"},
      {"Highest Transparency", "n:90"},
      {"Lowest Transparency", "n:10"},
      {"Transparency Force", "n:25"},
      {"System Font Name", "s:MS Sans Serif"},
      {"System Font Size", "n:8"},
      {"System Font Color", "n:-16777208"},
      {"System Font Charset", "n:1"},
      {"Favorites Thumbnail X-Size", "n:96"},
      {"Favorites Thumbnail Y-Size", "n:72"},
      {"LookAndFeel", "s:Default"},
      {"Grouping In Documents Bar", "s:1"},
      {"Grouping In Documents Bar Ex", "s:By Document Kind"},
      {"ReloadDocumentsModifiedOutside", "s:AskIfModified"},
      {"Remember form for kin", "s:0"},
      {"DocumnetInsight", "s:0"},
      {"ConnectivityInsightHoverDelay", "n:1000"},
      {"Win7TaskbarThumbnails", "s:1"},
  };
  for (const auto& [name, value] : expected) EXPECT_EQ(value, Stored(name)) << name;
  EXPECT_EQ("s:0", Stored("ClearRestoreOpenDocuments", "WebUpdate"));
  EXPECT_EQ("s:0", Stored("{9E2C7A14-6B3F-4D58-A0E7-31C5F8B2D96A}", "Access"));
  EXPECT_EQ("?", Stored("No Restore Kind 0"));
}

TEST_F(SystemPreferencesTest, ValuesOfTheEarlierLayoutAreReadOnceAndWrittenToTheCurrentOne) {
  const std::string oldSection = "\\" + SpecialKey_SoftwareKorvanAppZeb() + "\\Client Preferences";
  WriteUserString(oldSection, "Status Bar Visible", "0");
  WriteUserInteger(oldSection, "Highest Transparency", 55);
  {
    TSystemPreferences prefs;
    EXPECT_FALSE(prefs.StatusBarVisible);
    EXPECT_EQ(55, prefs.TransparencyHighest);
    prefs.Export_ToIniFile();
  }
  EXPECT_EQ("s:0", Stored("Status Bar Visible"));
  EXPECT_EQ("n:55", Stored("Highest Transparency"));

  // From now on the current location is the one read.
  WriteUserString(oldSection, "Status Bar Visible", "1");
  TSystemPreferences later;
  EXPECT_FALSE(later.StatusBarVisible);
}

TEST_F(SystemPreferencesTest, StoredEnumerationTexts) {
  struct {
    std::optional<std::string> ex, older, reload;
    TDocumentsBarGrouping grouping;
    TConfirmationOption option;
  } cases[] = {
      {"by project", std::nullopt, "always", dbgByProject, coAlways},
      {"True", std::nullopt, "", dbgByDocKind, coAskIfModified},
      {"1", "0", "unknown", dbgByDocKind, coAskIfModified},
      {"xyz", std::nullopt, "NEVER", dbgNone, coNever},
      {std::nullopt, "0", "AskFirst", dbgNone, coAskFirst},
      {std::nullopt, "1", std::nullopt, dbgByDocKind, coAskIfModified},
  };
  for (const auto& c : cases) {
    ForgetStore();
    if (c.ex) Store("Grouping In Documents Bar Ex", *c.ex);
    if (c.older) Store("Grouping In Documents Bar", *c.older);
    if (c.reload) Store("ReloadDocumentsModifiedOutside", *c.reload);
    TSystemPreferences prefs;
    EXPECT_EQ(c.grouping, prefs.GroupingInDocumentsBar) << c.ex.value_or("(no Ex)") << " / " << c.older.value_or("-");
    EXPECT_EQ(c.option, prefs.ReloadDocumentsModifiedOutside) << c.reload.value_or("(none)");
  }
}

TEST_F(SystemPreferencesTest, NoRestoreKindsStopAtTheFirstGapAndExportRenumbers) {
  Store("No Restore Kind 0", "SCH");
  Store("No Restore Kind 2", "PCB");
  TSystemPreferences prefs;
  ASSERT_EQ(1, prefs.NoRestoreKindCount());
  EXPECT_EQ("SCH", prefs.GetNoRestoreKind(0));
  EXPECT_THROW(prefs.GetNoRestoreKind(1), EListError);
  EXPECT_FALSE(prefs.DoRestoreKind("sch"));
  EXPECT_TRUE(prefs.DoRestoreKind("PCB"));

  prefs.AddNoRestoreKind("");
  prefs.AddNoRestoreKind("TEXT");
  prefs.Export_ToIniFile();
  EXPECT_EQ("s:SCH", Stored("No Restore Kind 0"));
  EXPECT_EQ("s:TEXT", Stored("No Restore Kind 1"));  // the empty entry is not written
  EXPECT_EQ("?", Stored("No Restore Kind 2"));
}

TEST_F(SystemPreferencesTest, RecentLayoutsKeepTheFiveLatest) {
  TSystemPreferences prefs;
  for (const char* layout : {"/l/1.TLT", "/l/2.TLT", "/l/3.TLT", "/l/4.TLT", "/l/5.TLT", "/l/6.TLT"})
    prefs.AddRecentLayout(layout);
  auto layouts = [&] {
    std::vector<std::string> list;
    for (int i = 0; i < prefs.RecentLayouts->Count(); ++i) list.push_back(prefs.RecentLayouts->Strings(i));
    return list;
  };
  EXPECT_EQ((std::vector<std::string>{"/l/6.TLT", "/l/5.TLT", "/l/4.TLT", "/l/3.TLT", "/l/2.TLT"}), layouts());
  prefs.AddRecentLayout("/L/4.tlt");
  EXPECT_EQ((std::vector<std::string>{"/l/4.TLT", "/l/6.TLT", "/l/5.TLT", "/l/3.TLT", "/l/2.TLT"}), layouts());

  prefs.Export_ToIniFile();
  EXPECT_EQ("s:/l/4.TLT", Stored("Recent Layout 0"));
  EXPECT_EQ("s:/l/2.TLT", Stored("Recent Layout 4"));
  TSystemPreferences reread;
  EXPECT_EQ(5, reread.RecentLayouts->Count());
}

TEST_F(SystemPreferencesTest, ProductSwitchesOverrideTheStoredValues) {
  Store("SupplyChainInsight", "0");
  Store("HyperlinkInsight", "1");
  Store("ConnectivityInsightHoverDelay", "300");
  TPreferencesClient client;
  client.Product.Features["ViewSettings"] = false;
  TScopedClient scope(&client);

  TSystemPreferences prefs;
  EXPECT_TRUE(prefs.EnableHyperlinkInsight);
  prefs.InitProductSpecifiedPrefs();
  EXPECT_FALSE(prefs.PathInTitleBar);
  EXPECT_TRUE(prefs.MiddleClickClosesDocumentTab);
  EXPECT_TRUE(prefs.RestoreOpenDocuments);  // "RestoreDocuments" is not named: on
  EXPECT_EQ(1000, prefs.ConnectivityInsightHoverDelay);
  for (bool value : {prefs.EnableDocumentInsight, prefs.EnableProjectInsight, prefs.EnableConnectivityInsight,
                     prefs.EnableHyperlinkInsight, prefs.ConnectivityInsightHoverTree,
                     prefs.ConnectivityInsightHoverPreview, prefs.ConnectivityInsightHoverTextHint,
                     prefs.ConnectivityInsightClickTree, prefs.ConnectivityInsightClickPreview,
                     prefs.ConnectivityInsightClickTextHint, prefs.HyperlinkInsightHoverEnabled,
                     prefs.HyperlinkInsightClickEnabled})
    EXPECT_FALSE(value);
  EXPECT_FALSE(prefs.EnableSupplyChainInsight);  // stored "0", not touched

  prefs.Export_ToIniFile();
  EXPECT_EQ("s:0", Stored("HyperlinkInsight"));
  EXPECT_EQ("s:0", Stored("HyperlinkInsightClickEnabled"));
  EXPECT_EQ("s:0", Stored("Path In Title Bar"));
  EXPECT_EQ("s:0", Stored("SupplyChainInsight"));

  client.Product.Features["RestoreDocuments"] = false;
  prefs.InitProductSpecifiedPrefs();
  EXPECT_FALSE(prefs.RestoreOpenDocuments);
}

TEST_F(SystemPreferencesTest, WithoutProductSwitchesNothingChanges) {
  TSystemPreferences prefs;
  prefs.InitProductSpecifiedPrefs();  // no client: every switch takes its default, on
  EXPECT_TRUE(prefs.PathInTitleBar);
  EXPECT_TRUE(prefs.EnableHyperlinkInsight);
  EXPECT_TRUE(prefs.RestoreOpenDocuments);
}

TEST_F(SystemPreferencesTest, OneTimeRestoreIsSwitchedOffAfterTheDocumentsAreBack) {
  Store("Restore open documents", "1");
  Store("ClearRestoreOpenDocuments", "1", "WebUpdate");
  TSystemPreferences prefs;
  EXPECT_TRUE(prefs.RestoreOpenDocuments);
  EXPECT_TRUE(prefs.ClearRestoreOpenDocuments);
  prefs.OpenDocumentsRestored();
  prefs.Export_ToIniFile();
  EXPECT_EQ("s:0", Stored("Restore open documents"));
  EXPECT_EQ("s:0", Stored("ClearRestoreOpenDocuments", "WebUpdate"));
}

TEST_F(SystemPreferencesTest, StoredSwitchesReachTheBarsAndTheControlsDuringCreation) {
  Store("Hide floating panels", "1");
  Store("Emulate XP Look", "0");
  SetBarsHideFloatingPanels(false);
  SetXPLookSwitch(true);
  TSystemPreferences prefs;
  EXPECT_TRUE(GetBarsHideFloatingPanels());
  EXPECT_FALSE(GetXPLookSwitch());
  prefs.SetHideFloatingPanels(false);
  prefs.SetUseLuna(true);
  EXPECT_FALSE(GetBarsHideFloatingPanels());
  EXPECT_TRUE(GetXPLookSwitch());
}

TEST_F(SystemPreferencesTest, TheProcessWideObjectIsMadeOnceAndFreedWithAnExport) {
  TSystemPreferences& prefs = GetSystemPreferences();
  EXPECT_EQ(&prefs, &GetSystemPreferences());
  prefs.TransparencyForce = 33;
  FreeSystemPreferences();
  EXPECT_EQ("n:33", Stored("Transparency Force"));
  EXPECT_EQ(33, GetSystemPreferences().TransparencyForce);
}

TEST_F(SystemPreferencesTest, WithoutTheBindingImportAndExportChangeNothing) {
  Store("Highest Transparency", "70");
  UnbindClientAPI();
  TSystemPreferences prefs;
  EXPECT_EQ(90, prefs.TransparencyHighest);
  ForgetStore();
  prefs.Export_ToIniFile();
  EXPECT_FALSE(UserKeyExists(ServerKey("Client")));
}

// ---- A storage whose writer fails on its n-th write --------------------------------------------

int gFailAtWrite = 0;

class TCountingWriter : public TDispatchObject, public IOptionsWriter {
  ZEB_CLASS(TCountingWriter, TDispatchObject, IOptionsWriter)

 public:
  explicit TCountingWriter(IOptionsWriter* real) : FReal(real) {}

  HRESULT EraseSection(const std::string& section) override { return FReal->EraseSection(section); }
  HRESULT WriteBoolean(const std::string& s, const std::string& n, int32_t v) override {
    return Count() ? FReal->WriteBoolean(s, n, v) : E_ACCESSDENIED;
  }
  HRESULT WriteFloat(const std::string& s, const std::string& n, double v) override {
    return Count() ? FReal->WriteFloat(s, n, v) : E_ACCESSDENIED;
  }
  HRESULT WriteInteger(const std::string& s, const std::string& n, int32_t v) override {
    return Count() ? FReal->WriteInteger(s, n, v) : E_ACCESSDENIED;
  }
  HRESULT WriteString(const std::string& s, const std::string& n, const std::string& v) override {
    return Count() ? FReal->WriteString(s, n, v) : E_ACCESSDENIED;
  }

 private:
  bool Count() { return ++FWrites != gFailAtWrite; }
  ComPtr<IOptionsWriter> FReal;
  int FWrites = 0;
};

class TCountingManager : public TOptionsManager {
  ZEB_CLASS_DESCRIPTOR(TCountingManager, TOptionsManager)

 public:
  HRESULT GetOptionsWriter(const std::string& serverName, IOptionsWriter** writer) override {
    ComPtr<IOptionsWriter> real;
    HRESULT status = TOptionsManager::GetOptionsWriter(serverName, real.Put());
    if (Failed(status)) return status;
    ComPtr<IOptionsWriter>(NewInstance<TCountingWriter>(real.Get())).CopyTo(writer);
    return S_OK;
  }
};

void GetCountingManager(IOptionsManager** manager) {
  ComPtr<IOptionsManager>(NewInstance<TCountingManager>()).CopyTo(manager);
}

TEST_F(SystemPreferencesTest, AFailingWriteEndsTheExportAndKeepsTheStoredGeneration) {
  TSystemPreferences prefs;
  prefs.StatusBarVisible = false;
  prefs.TransparencyHighest = 70;
  prefs.Export_ToIniFile();
  prefs.StatusBarVisible = true;
  prefs.TransparencyHighest = 80;
  BindClientAPI_GetOptionsManager(&GetCountingManager);
  gFailAtWrite = 3;  // "Hide floating panels", "Emulate XP Look", then "Status Bar Visible" fails
  try {
    prefs.Export_ToIniFile();
    ADD_FAILURE() << "the export did not raise";
  } catch (const EOleError& e) {
    EXPECT_EQ(E_ACCESSDENIED, e.ErrorCode());
    EXPECT_NE(std::string::npos, e.Message().find("\"Status Bar Visible\"")) << e.Message();
  }
  gFailAtWrite = 0;
  // Nothing of the failed export is stored: the section holds the earlier export whole.
  EXPECT_EQ("s:0", Stored("Status Bar Visible"));
  EXPECT_EQ("n:70", Stored("Highest Transparency"));
  EXPECT_EQ("s:1", Stored("Win7TaskbarThumbnails"));
}

// The values one export writes, each set to the generation's number where it is a number.
std::vector<int32_t TSystemPreferences::*> GenerationFields() {
  return {&TSystemPreferences::TransparencyHighest, &TSystemPreferences::TransparencyLowest,
          &TSystemPreferences::TransparencyForce,   &TSystemPreferences::AnimationSpeed,
          &TSystemPreferences::PopupDelay,          &TSystemPreferences::HideDelay,
          &TSystemPreferences::SysFontSize,         &TSystemPreferences::ConnectivityInsightHoverDelay};
}

TEST_F(SystemPreferencesTest, AKillDuringTheExportLeavesOneWholeGeneration) {
  const std::vector<const char*> keys = {"Highest Transparency", "Lowest Transparency", "Transparency Force",
                                         "Animation Speed",      "Popup delay",         "Hide delay",
                                         "System Font Size",     "ConnectivityInsightHoverDelay"};
  TSystemPreferences prefs;
  for (auto field : GenerationFields()) prefs.*field = 100;
  prefs.Export_ToIniFile();
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(Section(kMain)));
  const size_t valueCount = reg.GetValueNames().size();
  ASSERT_GT(valueCount, 60u);

  // A child exports generation after generation until it is killed, after a different time each round.
  std::set<std::string> seen;
  for (int round = 0; round < 30; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int32_t generation = 1;; generation = 3 - generation) {
        for (auto field : GenerationFields()) prefs.*field = generation;
        try {
          prefs.Export_ToIniFile();
        } catch (...) {
          ::_exit(3);
        }
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(3000 + 1700 * round));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the exporting child ended by itself: " << status;

    TRegistry after;
    ASSERT_TRUE(after.OpenKeyReadOnly(Section(kMain))) << "round " << round;
    EXPECT_EQ(after.GetValueNames().size(), valueCount) << "round " << round;
    const std::string first = Stored(keys.front());
    for (const char* key : keys) EXPECT_EQ(Stored(key), first) << key << " in round " << round;
    seen.insert(first);
  }
  EXPECT_GT(seen.size(), 1u) << "the kills all came before the first export ended";
}

}  // namespace
