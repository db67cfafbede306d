// The GUI's tools layouts: the maker's defaults merged into a layout (the monitor layout file and the
// System folder's defaults), the windows made and placed at start, a layout applied to open windows
// with the documents following their kinds, saving, and the "Documentation Mode" flag.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/Rt_Locations.h"
#include "gui/layout/TLTFile.h"
#include "platform/Registry.h"
#include "tests/gui/GUIManagerTestSupport.h"
#include "tests/gui/LayoutTestSupport.h"
#include "tests/support/TestFolders.h"

namespace {

namespace fs = std::filesystem;

// Writes a layout file of one tools layout holding a bar of kind "SCH" (and handling the kinds
// given, which makes it a window layout when written with its form part).
void WriteBarLayoutFile(const std::string& path, const std::string& bar, std::initializer_list<const char*> kinds = {},
                        bool withForm = false) {
  // The folder may not exist yet, and saving into a missing folder fails, as a later test of this
  // file shows.
  fs::create_directories(fs::path(path).parent_path());
  TWorkspaceLayout layout;
  TToolsLayout* tools = layout.AddNewLayout(std::make_unique<TToolsLayout>());
  tools->GetOrCreateBarLayoutByName(bar, "SCH");
  for (const char* kind : kinds) tools->FormLayout.DoHandleKind(kind);
  std::string error;
  // ASSERT_TRUE needs a function that returns void and leaves just this helper: the calling test
  // is marked as failed but goes on.
  ASSERT_TRUE(SaveWorkspaceLayoutToFile(layout, path, false, withForm, &error)) << error;
}

// Looks under the kind "SCH", the one WriteBarLayoutFile gives its bars; a bar filed under another
// kind would not be found.
bool HasBar(const TToolsLayout& layout, const std::string& bar) { return layout.GetBarLayoutByName(bar, "SCH"); }

std::vector<TMonitorRecord> ThreeMonitors() {
  std::vector<TMonitorRecord> monitors = TFakeDisplay::TwoMonitors();
  // Stands to the right of the two others, which end at x = 3840. Its work area is 40 shorter than
  // the monitor, 1040 of 1080.
  monitors.push_back({Rect(3840, 0, 5760, 1080), Rect(3840, 0, 5760, 1040), false});
  return monitors;
}

using ToolsLayouts = TGUIManagerTest;

// The search starts at the number of monitors and goes down until an entry has an existing file.
// Three monitors have no entry, so the one for two is taken; two monitors whose file is gone fall
// back to the one for one.
TEST_F(ToolsLayouts, TheLayoutFileOfTheMostMonitorsThatExistsIsMerged) {
  const std::string folder = SpecialFolder_DesktopLayouts();
  fs::create_directories(folder);
  // The entries name .lay files while the files written below end in .TLT, so the merge has to
  // look for the same base name with the other extension.
  WriteTestFile(folder + "Layouts.ini", "1=One.lay\r\n2=Two.lay\r\n");
  WriteBarLayoutFile(folder + "One.TLT", "BarOne");
  WriteBarLayoutFile(folder + "Two.TLT", "BarTwo");
  struct TCase {
    const char* Name;
    std::vector<TMonitorRecord> Monitors;
    bool RemoveTwo;
    const char* Expected;
  } const cases[] = {
      {"three monitors, files for one and two", ThreeMonitors(), false, "BarTwo"},
      {"two monitors, the file for two missing", TFakeDisplay::TwoMonitors(), true, "BarOne"},
  };
  for (const TCase& c : cases) {
    // The file stays deleted, so the case that removes it has to come after the one that needs it.
    if (c.RemoveTwo) fs::remove(folder + "Two.TLT");
    TFakeDisplay display(c.Monitors);
    // A new layout for each case, or a bar merged by the case before would still be in it.
    TWorkspaceLayout layout;
    TToolsLayout* tools = layout.AddNewLayout(std::make_unique<TToolsLayout>());
    ASSERT_EQ(Manager->MergeDefaultLayouts(&layout), S_OK) << c.Name;
    EXPECT_TRUE(HasBar(*tools, c.Expected)) << c.Name;
    // The two bools add up to 1 when exactly one file was merged, so merging both files would fail
    // here.
    EXPECT_EQ(HasBar(*tools, "BarOne") + HasBar(*tools, "BarTwo"), 1) << c.Name;
  }
}

// Two default files with different reach: ServerDefaults names no kinds and goes into both tools
// layouts, while PcbWindow handles "PCB" and goes just into the layout that does too, even though
// that one is not open.
TEST_F(ToolsLayouts, SystemDefaultsUpdateEveryToolsLayoutOrTheOneOfTheirKind) {
  const std::string system = SpecialFolder_KorvanSystem();
  WriteBarLayoutFile(system + "/ServerDefaults.TLT", "ServerBar");
  // The kinds are kept in the form part, so this file has to be written with it, or it would not
  // be tied to "PCB".
  WriteBarLayoutFile(system + "/PcbWindow.TLT", "PcbBar", {"PCB"}, true);
  TWorkspaceLayout layout;
  TToolsLayout* general = layout.AddNewLayout(std::make_unique<TToolsLayout>());
  general->FormLayout.IsOpen = true;
  TToolsLayout* pcb = layout.AddNewLayout(std::make_unique<TToolsLayout>());
  pcb->FormLayout.DoHandleKind("PCB");  // not open
  ASSERT_EQ(Manager->MergeDefaultLayouts(&layout), S_OK);
  // The defaults are merged into the layouts already there; none is added.
  EXPECT_EQ(layout.ToolsLayoutCount(), 2);
  EXPECT_TRUE(HasBar(*general, "ServerBar"));
  EXPECT_TRUE(HasBar(*pcb, "ServerBar"));
  EXPECT_TRUE(HasBar(*pcb, "PcbBar"));
  EXPECT_FALSE(HasBar(*general, "PcbBar"));
}

// Writes the user's layout with the tools layouts given.
void WriteUserLayout(const std::function<void(TWorkspaceLayout&)>& fill) {
  TWorkspaceLayout layout;
  fill(layout);
  const std::string path = GetUserToolsLayoutFileName();
  fs::create_directories(fs::path(path).parent_path());
  std::string error;
  ASSERT_TRUE(SaveWorkspaceLayoutToFile(layout, path, true, true, &error)) << error;
}

// Neither layout written here is marked open, and the start must still end with a window. It makes
// one, for the first layout, and none for the "PCB" layout.
TEST_F(ToolsLayouts, StartWithoutAnOpenFormMakesOneWindowForTheFirstToolsLayout) {
  TFakeDisplay display;
  TServerWindowKind* sch = AddWindowKind("Sch", "SCH");
  TServerWindowKind* pcb = AddWindowKind("Pcb", "PCB");
  GetSystemPreferences().BuiltInNavigationBar = false;
  WriteUserLayout([](TWorkspaceLayout& layout) {
    layout.AddNewLayout(std::make_unique<TToolsLayout>())->FormLayout.DoHandleKind("SCH");
    layout.AddNewLayout(std::make_unique<TToolsLayout>())->FormLayout.DoHandleKind("PCB");
  });
  // Notes how many windows exist at each message the client is sent. The expected {1} shows two
  // things at once: a single message, and that it came after the window was made.
  std::vector<size_t> windowsAtRefresh;
  Client.OnSend = [&] { windowsAtRefresh.push_back(Factory.Windows.size()); };
  ASSERT_EQ(Manager->StartGUI(), S_OK);

  ASSERT_EQ(Factory.Windows.size(), 1u);
  EXPECT_EQ(Factory.Window(0).Layout, CurrentWorkspaceLayout().GetToolsLayout(0));
  EXPECT_TRUE(Factory.Window(0).Layout->FormLayout.IsKindHandled("SCH"));
  // The whole log is compared, so order counts: bounds and documents are in place before the
  // window is shown.
  EXPECT_EQ(Factory.LogOf("W1"),
            (std::vector<std::string>{"Initialize opening", "SetBounds", "RestoreDocumentsState", "Show"}));
  EXPECT_EQ(Factory.Window(0).Bounds, Rect(0, 0, 1920, 1040));  // maximised on the first monitor
  EXPECT_EQ(Client.Sent, std::vector<std::string>{"HelpAdvisor:UpdateHotkeysPanel|"});
  EXPECT_EQ(windowsAtRefresh, std::vector<size_t>{1});
  EXPECT_TRUE(sch->GetIsBarAvailable("TBNavigation"));
  EXPECT_TRUE(pcb->GetIsBarAvailable("TBNavigation"));
}

// The first window's corner (2000, 100) lies on the second monitor, which spans x from 1920 to
// 3840, so the window gets that monitor's work area and not its own 600 by 500. The second window
// is not maximised and keeps its rectangle as it stands.
TEST_F(ToolsLayouts, AMaximizedWindowTakesTheWorkAreaOfTheMonitorNearestItsCorner) {
  TFakeDisplay display;
  GetSystemPreferences().BuiltInNavigationBar = true;
  TServerWindowKind* sch = AddWindowKind("Sch", "SCH");
  // Set to available first, so that the false expected at the end must come from StartGUI and not
  // from the starting state.
  sch->SetIsBarAvailable("TBNavigation", true);
  WriteUserLayout([](TWorkspaceLayout& layout) {
    TToolsLayout* first = layout.AddNewLayout(std::make_unique<TToolsLayout>());
    first->FormLayout.IsOpen = true;
    first->FormLayout.Maximized = true;
    first->FormLayout.NormalRect = Rect(2000, 100, 2600, 600);
    first->FormLayout.IsActive = true;
    TToolsLayout* second = layout.AddNewLayout(std::make_unique<TToolsLayout>());
    second->FormLayout.IsOpen = true;
    second->FormLayout.Maximized = false;
    second->FormLayout.NormalRect = Rect(10, 20, 300, 400);
  });
  ASSERT_EQ(Manager->StartGUI(), S_OK);
  ASSERT_EQ(Factory.Windows.size(), 2u);
  EXPECT_EQ(Factory.Window(0).Bounds, Rect(1920, 0, 3840, 1040));
  EXPECT_EQ(Factory.Window(1).Bounds, Rect(10, 20, 300, 400));
  const auto first = Factory.LogOf("W1");
  // Looks for the line anywhere in the log: that the active form's window got the focus matters
  // here, not when.
  EXPECT_NE(std::find(first.begin(), first.end(), "SetFocus"), first.end());
  EXPECT_NE(std::find(first.begin(), first.end(), "UpdateNavigationTarget"), first.end());
  EXPECT_FALSE(sch->GetIsBarAvailable("TBNavigation"));
  // The preferences are not part of the fixture, so the value is put back for the tests that
  // follow.
  GetSystemPreferences().BuiltInNavigationBar = false;
}

TEST_F(ToolsLayouts, ApplyingALayoutMovesDocumentsToTheWindowOfTheirKind) {
  TToolsLayout* start = AddToolsLayout({}, true);
  TFakeDocumentWindow& first = NewCurrentWindow(start);
  // While this is off, both documents stay in the one window whatever their kind. It is switched
  // on before the new layout is applied, so the move comes from ApplyWorkspaceLayout.
  GetSystemPreferences().RememberFormForDocKind = false;
  TGuiTestDocument& a = MakeDocument("SCH", "/work/a.SchDoc");
  TGuiTestDocument& b = MakeDocument("SCH", "/work/b.SchDoc");
  for (TGuiTestDocument* document : {&a, &b}) {
    document->AddTestView("Editor", false);
    ASSERT_EQ(Manager->ShowDocument(document), S_OK);
  }
  ASSERT_EQ(first.Documents.size(), 2u);

  GetSystemPreferences().RememberFormForDocKind = true;
  auto layout = std::make_unique<TWorkspaceLayout>();
  TToolsLayout* general = layout->AddNewLayout(std::make_unique<TToolsLayout>());
  general->FormLayout.IsOpen = true;
  TToolsLayout* schematic = layout->AddNewLayout(std::make_unique<TToolsLayout>());
  schematic->FormLayout.IsOpen = true;
  schematic->FormLayout.DoHandleKind("SCH");
  // The manager takes over the layout, hence release(). The pointers general and schematic stay
  // usable, as they point into the layout that is now current.
  ASSERT_EQ(Manager->ApplyWorkspaceLayout(layout.release()), S_OK);

  ASSERT_EQ(Factory.Windows.size(), 2u);
  TFakeDocumentWindow& second = Factory.Window(1);
  EXPECT_EQ(second.Layout, schematic);
  // The documents arrive in the order in which they were shown, a before b.
  EXPECT_EQ(second.Documents, (std::vector<IServerDocument*>{&a, &b}));
  EXPECT_TRUE(first.Closed);  // left without documents
  IDocumentWindow* current = nullptr;
  Manager->GetCurrentDocumentForm(current);
  EXPECT_EQ(current, &second);

  // Saving: every window writes its layout first; only the current one's form is active.
  const std::string file = Path("saved.TLT");
  int32_t saved = 0;
  // Leaves just the lines of the save. The first window is closed by now, so W2 alone is asked to
  // write its layout.
  Factory.Log.clear();
  ASSERT_EQ(Manager->SaveWorkspaceLayout(file, -1, 0, -1, saved), S_OK);
  EXPECT_EQ(saved, -1);
  EXPECT_EQ(Factory.Log, std::vector<std::string>{"W2:UpdateLayout"});
  EXPECT_FALSE(general->FormLayout.IsActive);
  EXPECT_TRUE(schematic->FormLayout.IsActive);
  TWorkspaceLayout read;
  LoadWorkspaceLayoutFromFile(read, file);
  // An ASSERT, since the two lines after it dereference the tools layouts at 0 and 1.
  ASSERT_EQ(read.ToolsLayoutCount(), 2);
  EXPECT_FALSE(read.GetToolsLayout(0)->FormLayout.IsActive);
  EXPECT_TRUE(read.GetToolsLayout(1)->FormLayout.IsActive);
}

// Two windows meet an applied layout with a single tools layout. The first window takes it; for
// the second, a copy of its own layout is added to the new workspace layout, so the count becomes
// 2 and the window stays usable.
TEST_F(ToolsLayouts, WindowsBeyondTheAppliedLayoutKeepACopyOfTheirOwnLayout) {
  TToolsLayout* own = AddToolsLayout({"PCB"}, true);
  own->GetOrCreateBarLayoutByName("PcbBar", "PCB");
  // Made before the PCB window on purpose: windows take the applied layouts in order, so this one
  // uses up the only layout there is.
  NewCurrentWindow(AddToolsLayout({}, true));
  TFakeDocumentWindow& pcbWindow = NewCurrentWindow(own);
  auto layout = std::make_unique<TWorkspaceLayout>();
  layout->AddNewLayout(std::make_unique<TToolsLayout>())->FormLayout.IsOpen = true;
  ASSERT_EQ(Manager->ApplyWorkspaceLayout(layout.release()), S_OK);  // frees the former layout
  ASSERT_TRUE(pcbWindow.Layout);
  EXPECT_EQ(CurrentWorkspaceLayout().ToolsLayoutCount(), 2);
  // Compared with the entry in the current workspace layout and not with own, which was freed
  // together with the former layout.
  EXPECT_EQ(pcbWindow.Layout, CurrentWorkspaceLayout().GetToolsLayout(1));
  EXPECT_TRUE(pcbWindow.Layout->GetBarLayoutByName("PcbBar", "PCB"));
  EXPECT_TRUE(pcbWindow.Layout->FormLayout.IsKindHandled("PCB"));
}

TEST_F(ToolsLayouts, ALayoutThatCannotBeWrittenAnswersNotSaved) {
  NewCurrentWindow(AddToolsLayout({}, true));
  // Starts at -1, the value for saved, so the 0 checked below must have been written by the call.
  // The failure shows in this answer alone; the result is still S_OK.
  int32_t saved = -1;
  EXPECT_EQ(Manager->SaveWorkspaceLayout(Path("no/such/folder/x.TLT"), -1, -1, -1, saved), S_OK);
  EXPECT_EQ(saved, 0);
}

// The flag is cached at its first reading, so a change in the registry shows only after
// ForgetDocumentationMode. The test changes the value in both directions, to 1 and back to 0, and
// sees the old answer each time until the cache is dropped.
TEST_F(ToolsLayouts, DocumentationModeIsReadOncePerProcessAndCreatesNoKey) {
  // The user's registry in a folder of the test's own: other test programs
  // running beside this one read the shared one.
  const TTestUserFolders user;
  const std::string key = SpecialKey_SoftwareKorvanAppZeb() + "\\Client";
  ForgetDocumentationMode();
  EXPECT_FALSE(IsDocumentationMode());
  // The reading before this line must not have created the key as a side effect.
  EXPECT_FALSE(TRegistry(HKEY_CURRENT_USER).KeyExists(key));
  {
    TRegistry registry(HKEY_CURRENT_USER);
    // The second argument lets OpenKey create the key, which does not exist yet. The later call
    // passes false, as the key is there by then.
    ASSERT_TRUE(registry.OpenKey(key, true));
    registry.WriteInteger("Documentation Mode", 1);
  }
  EXPECT_FALSE(IsDocumentationMode());  // read already
  ForgetDocumentationMode();
  EXPECT_TRUE(IsDocumentationMode());
  {
    TRegistry registry(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKey(key, false));
    registry.WriteInteger("Documentation Mode", 0);
  }
  EXPECT_TRUE(IsDocumentationMode());
  ForgetDocumentationMode();
  EXPECT_FALSE(IsDocumentationMode());
  // The cache belongs to the process and not to the test, so it is dropped once more; otherwise
  // later tests would get the value read from this test's own registry.
  ForgetDocumentationMode();
}

}  // namespace
