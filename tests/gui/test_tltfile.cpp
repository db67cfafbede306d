// The layout file: what the writer puts into a file, how the reader takes it back, and that every
// written layout reads back equal in the fields the file carries.
#include "gui/layout/TLTFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <locale>

#include "catalog/ServerRecords.h"
#include "tests/gui/LayoutTestSupport.h"
#include "tests/support/TestFolders.h"

namespace {

// Writes workspace layouts to one file in a test folder and reads them back, under a fake display
// with two monitors. Save and LoadText both overwrite that file, and Load reads whatever was put
// there last, so the order of calls decides what a test sees. Complaints of the reader are checked
// through the dialogs recorded in Dialogs. The installed servers and the file replacer are set
// through free functions, so the destructor resets them for the next test.
class TLTFile : public ::testing::Test {
 protected:
  ~TLTFile() override {
    ResetInstalledServers();
    SetLayoutFileReplacer({});
  }

  // Saves the workspace layout and answers the file's text.
  std::string Save(const TWorkspaceLayout& layout, bool documents = true, bool form = true) {
    std::string error;
    EXPECT_TRUE(SaveWorkspaceLayoutToFile(layout, Path, documents, form, &error)) << error;
    return ReadTestFile(Path);
  }
  // Each call fills a new layout, so nothing from an earlier read can show up in the result. The
  // tests keep references into it, so the returned pointer has to stay alive as long as they are
  // used.
  std::unique_ptr<TWorkspaceLayout> Load() {
    auto layout = std::make_unique<TWorkspaceLayout>();
    LoadWorkspaceLayoutFromFile(*layout, Path);
    return layout;
  }
  std::unique_ptr<TWorkspaceLayout> LoadText(const std::string& text) {
    WriteTestFile(Path, text);
    return Load();
  }

  TFakeDisplay Display;
  TLayoutDialogs Dialogs;
  TTestFolder Folder;
  // Initialised from Folder, which therefore has to be declared before it.
  const std::string Path = Folder / "User.TLT";
};

// The tools layout takes ownership of the bar, and the returned pointer is for setting further
// fields. The width goes into FloatWidth, which together with the offset decides where the bar
// ends in its row.
TBarLayout* AddBar(TToolsLayout& tools, const std::string& name, const std::string& kind, int32_t offset,
                   int32_t width, int32_t row = 0) {
  auto bar = std::make_unique<TBarLayout>();
  bar->BarName = name;
  bar->DocumentKind = kind;
  bar->DockOffset = offset;
  bar->FloatWidth = width;
  bar->DockRow = row;
  return tools.AddBarLayout(std::move(bar));
}

// The bar names in the order of their "BarName" lines, "+" marking a right-aligned bar.
std::vector<std::string> WrittenBars(const std::string& text) {
  std::vector<std::string> bars;
  // The 9 used below is the length of "BarName='", so the name runs from there to the next quote.
  for (size_t at = text.find("BarName='"); at != std::string::npos; at = text.find("BarName='", at + 1)) {
    const size_t end = text.find('\'', at + 9);
    // The search for the alignment stops at the bar's own End. Without that limit a right-aligned
    // bar would also mark the bars written before it.
    const size_t block = text.find("  End", at);
    const bool right = text.substr(at, block - at).find("BarAlign=Right") != std::string::npos;
    bars.push_back(text.substr(at + 9, end - at - 9) + (right ? "+" : ""));
  }
  return bars;
}

TEST_F(TLTFile, RightAlignedBarsAreWrittenLastAndReadAtTheRowsEnd) {
  TWorkspaceLayout layout;
  TToolsLayout& tools = *layout.AddNewLayout(std::make_unique<TToolsLayout>());
  AddBar(tools, "C", "SCH", 900, 1000);  // offsets from a live window: put in row order
  AddBar(tools, "B", "SCH", 300, 250);
  // A ends at 250 and B starts at 300, a gap of 50, so B stays on the left. B ends at 550 and C
  // starts at 900, a gap of 350, and C is written as right-aligned.
  AddBar(tools, "A", "SCH", 0, 250);
  AddBar(tools, "Free", "", 0, 250);  // no kind: not written
  EXPECT_EQ(WrittenBars(Save(layout)), (std::vector<std::string>{"A", "B", "C+"}));
  const auto read = Load();
  const TToolsLayout& back = *read->GetToolsLayout(0);
  ASSERT_EQ(back.NumBars(), 3);
  EXPECT_EQ(back.GetBarLayout(0)->BarName, "A");
  EXPECT_EQ(back.GetBarLayout(0)->DockOffset, 0);
  // B was at 300 and comes back at 0, because the file keeps the order of the bars and not their
  // offsets.
  EXPECT_EQ(back.GetBarLayout(1)->DockOffset, 0);
  EXPECT_EQ(back.GetBarLayout(2)->BarName, "C");
  // The offsets expected for right-aligned bars in this test equal 10000 minus the bar's index in
  // the list: 9998 for index 2 here, then 9997 and 9996 for indexes 3 and 4 below.
  EXPECT_EQ(back.GetBarLayout(2)->DockOffset, 9998);
  // A and B now both have offset 0, so their order in this save has to come from their places in
  // the list.
  EXPECT_EQ(WrittenBars(Save(*read)), (std::vector<std::string>{"A", "B", "C+"})) << "stable on a second save";

  // A shortcut table of the window kind takes no room in the row.
  auto server = std::make_unique<TServerRecord>();
  server->Name = "Sch";
  auto kind = std::make_unique<TServerWindowKind>();
  kind->Name = "SCH";
  kind->SetBarType("Keys", btHotkeyTable);
  server->AddWindowKind(std::move(kind));
  InstalledServers().AddServer(std::move(server));
  // Counted as a normal bar, Keys would reach from 100 to 2100 and cover the gap in front of C at
  // 900, so C would no longer be right-aligned. The kind is written in lower case here and still
  // has to match the server's "SCH".
  AddBar(tools, "Keys", "sch", 100, 2000);
  AddBar(tools, "D", "SCH", 1200, 100);
  // C runs from 900 to 1900, so there is no gap before D at 1200, but a bar that follows a
  // right-aligned one is right-aligned as well. Those bars are written from the right end inwards,
  // D before C.
  EXPECT_EQ(WrittenBars(Save(layout)), (std::vector<std::string>{"A", "Keys", "B", "D+", "C+"}));
  const auto reread = Load();
  const TToolsLayout& again = *reread->GetToolsLayout(0);
  ASSERT_EQ(again.NumBars(), 5);
  EXPECT_EQ(again.GetBarLayout(3)->BarName, "D");
  EXPECT_EQ(again.GetBarLayout(3)->DockOffset, 9997);
  EXPECT_EQ(again.GetBarLayout(4)->DockOffset, 9996) << "C stays left of D at the row's end";
}

TEST_F(TLTFile, MinimalMissingAndOtherCaseFiles) {
  // Keywords are read in any case, and line breaks count as plain white space.
  for (const char* text : {"ToolsLayout\r\nEnd\r\n", "toolslayout\nend", "TOOLSLAYOUT END", "tOOLSlAYOUT\r\n  eNd"}) {
    const auto read = LoadText(text);
    ASSERT_EQ(read->ToolsLayoutCount(), 1) << text;
    const TToolsLayout& tools = *read->GetToolsLayout(0);
    EXPECT_EQ(tools.NumBars() + tools.NumPanelFrames(), 0);
    EXPECT_FALSE(tools.FormLayout.IsLoaded);
  }
  EXPECT_TRUE(Dialogs.Shown.empty());

  const std::string proper =
      "ToolsLayout\r\n  FormLayout\r\n    FormIsOpen=True\r\n    FormHandledKind='SCH'\r\n  End\r\n"
      "  BarLayout\r\n    BarName='Main'\r\n    BarDockSite=DockSiteLeft\r\n    BarDocumentKind=SCH\r\n  End\r\nEnd\r\n";
  const std::string expected = DescribeLayout(*LoadText(proper));
  EXPECT_TRUE(LoadText(proper)->GetToolsLayout(0)->FormLayout.IsLoaded);
  // The same content on one line, with keys, True and DockSiteLeft in lower case. The quoted name
  // and the kinds keep their case, since those are texts and are compared as such.
  const std::string lowered =
      "toolslayout formlayout formisopen=true formhandledkind='SCH' END "
      "barlayout barname='Main' bardocksite=docksiteleft bardocumentkind=SCH END END";
  EXPECT_EQ(DescribeLayout(*LoadText(lowered)), expected);
  EXPECT_TRUE(Dialogs.Shown.empty());

  std::filesystem::remove(Path);
  const auto missing = Load();
  // A missing file gives the same result as an empty one: a single tools layout.
  ASSERT_EQ(missing->ToolsLayoutCount(), 1);
  EXPECT_FALSE(std::filesystem::exists(Path)) << "reading never writes";
}

TEST_F(TLTFile, DefaultFormWritesOnlyItsRectangleDocumentAndKinds) {
  TWorkspaceLayout layout;
  layout.AddNewLayout(std::make_unique<TToolsLayout>())->FormLayout.DoHandleKind("SCH");
  // The default rectangle of 20, 20, 1000, 850 is written in percent of a 1920 by 1080 monitor:
  // 20/1920 is 1.04, 20/1080 is 1.85, 1000/1920 is 52.08 and 850/1080 is 78.70. No Monitor line
  // appears for the first monitor.
  EXPECT_EQ(Save(layout, false),
            "ToolsLayout\r\n"
            "  FormLayout\r\n"
            "    FormNormalRect='1.04, 1.85, 52.08, 78.70'\r\n"
            "    FormActiveDoc=''\r\n"
            "    FormHandledKind='SCH'\r\n"
            "  End\r\n"
            "End\r\n");
  // Two decimals are not exact, so the reader has to round: 1.04 percent of 1920 is 19.97, which
  // cutting off would turn into 19.
  EXPECT_EQ(Load()->GetToolsLayout(0)->FormLayout.NormalRect, Rect(20, 20, 1000, 850));
  // The document tree lies inside the form block, so asking for documents has no effect when the
  // form is left out.
  EXPECT_EQ(Save(layout, true, false), "ToolsLayout\r\nEnd\r\n") << "without form information";
}

TEST_F(TLTFile, RectanglesAreRelativeToTheirMonitor) {
  TWorkspaceLayout layout;
  TToolsLayout& tools = *layout.AddNewLayout(std::make_unique<TToolsLayout>());
  tools.FormLayout.NormalRect = Rect(2020, 108, 2980, 648);
  TPanelFrameLayout* onSecond = tools.AddPanelFrameLayout(std::make_unique<TPanelFrameLayout>(nullptr));
  onSecond->State = ePSFloating;
  onSecond->FloatLeft = 2016;
  onSecond->FloatTop = 54;
  // With the default height of 400 this frame ends at 1300, below the monitor's 1080.
  TPanelFrameLayout* offBottom = tools.AddPanelFrameLayout(std::make_unique<TPanelFrameLayout>(nullptr));
  offBottom->FloatLeft = 2200;
  offBottom->FloatTop = 900;
  const std::string text = Save(layout);
  // The second monitor starts at 1920, so the left edge is 100 pixels into it, 5.21 percent, and
  // the right edge is 1060, or 55.21 percent.
  EXPECT_NE(text.find("    Monitor=1\r\n    FormNormalRect='5.21, 10.00, 55.21, 60.00'\r\n"), std::string::npos) << text;
  // The four numbers are edges and not sizes: 96 + 400 = 496 is 25.83 percent of 1920, and 54 +
  // 400 = 454 is 42.04 percent of 1080.
  EXPECT_NE(text.find("    Monitor=1\r\n    FrameFloatRect='5.00, 5.00, 25.83, 42.04'\r\n"), std::string::npos) << text;

  const auto two = Load();
  EXPECT_EQ(two->GetToolsLayout(0)->FormLayout.NormalRect, Rect(2020, 108, 2980, 648));
  const TPanelFrameLayout& second = *two->GetToolsLayout(0)->GetPanelFrame(0);
  EXPECT_EQ(Bounds(second.FloatLeft, second.FloatTop, second.FloatingWidth, second.FloatingHeight),
            Bounds(2016, 54, 400, 400));
  EXPECT_EQ(two->GetToolsLayout(0)->GetPanelFrame(1)->FloatTop, 200) << "off the desktop: the default stays";

  // Needs a name to live until the end of the test; an unnamed object would be gone before the
  // file is read.
  const TFakeDisplay one(TFakeDisplay::OneMonitor());
  const auto single = Load();
  EXPECT_EQ(single->GetToolsLayout(0)->FormLayout.NormalRect, Rect(100, 108, 1060, 648)) << "the last monitor";
  const TPanelFrameLayout& moved = *single->GetToolsLayout(0)->GetPanelFrame(0);
  // The file says monitor 1, which does not exist now, so the same percentages apply to the one
  // that does: 2016 becomes 96.
  EXPECT_EQ(Bounds(moved.FloatLeft, moved.FloatTop, moved.FloatingWidth, moved.FloatingHeight), Bounds(96, 54, 400, 400));
  const TPanelFrameLayout& kept = *single->GetToolsLayout(0)->GetPanelFrame(1);
  EXPECT_EQ(Bounds(kept.FloatLeft, kept.FloatTop, kept.FloatingWidth, kept.FloatingHeight), Bounds(100, 200, 400, 400));
}

TEST_F(TLTFile, SectionsBarsWithoutKindAndIncompleteDocuments) {
  TWorkspaceLayout layout;
  TToolsLayout& tools = *layout.AddNewLayout(std::make_unique<TToolsLayout>());
  TPanelFrameLayout* frame = tools.AddPanelFrameLayout(std::make_unique<TPanelFrameLayout>(nullptr));
  frame->TopSection->Split(true);
  AddBar(tools, "Loose", "", 0, 1000);
  const std::string text = Save(layout);
  // The search text is also the start of SectionSplitRatio, so this shows that a split with
  // default values writes neither key.
  EXPECT_EQ(text.find("SectionSplit"), std::string::npos);
  EXPECT_NE(text.find("    SectionLayout\r\n      ActivePanels\r\n      End\r\n"
                      "      SectionLayout\r\n        ActivePanels\r\n        End\r\n      End\r\n"
                      "      SectionLayout\r\n        ActivePanels\r\n        End\r\n      End\r\n    End\r\n"),
            std::string::npos)
      << text;
  const auto read = Load();
  EXPECT_EQ(read->GetToolsLayout(0)->NumBars(), 0);
  EXPECT_FALSE(read->GetToolsLayout(0)->GetPanelFrame(0)->TopSection->IsLeaf());

  // The first document has no view and the second has no path. Both are dropped, and the third
  // becomes number 0.
  const auto docs = LoadText(
      "ToolsLayout FormLayout FrcDocsLayout\r\n"
      "  OpenDocLayout OpenDocPath='/d/a.SchSheet' End\r\n"
      "  OpenDocLayout OpenDocView=SheetEditor End\r\n"
      "  OpenDocLayout OpenDocPath='/d/b.SchSheet' OpenDocView=SheetEditor OpenDocViewState='z' End\r\n"
      "End End End");
  const TFractalOpenDocsLayout& node = *docs->GetToolsLayout(0)->FormLayout.TopDocumentNode;
  ASSERT_EQ(node.OpenDocumentCount(), 1);
  EXPECT_EQ(node.GetOpenDocument(0), "/d/b.SchSheet");
  EXPECT_EQ(node.GetOpenDocumentViewState(0), "z");
}

TEST_F(TLTFile, OlderKeysAndLoneChildSections) {
  // These older keys hold plain pixels, one edge or size per key, and are taken without any
  // scaling to a monitor. The text also holds keys such as PanelBitmap and FrameStuckOffset, which
  // must not raise a dialog.
  const auto read = LoadText(
      "ToolsLayout\r\n FormLayout FormNormalLeft=10 FormNormalTop=20 FormNormalRight=300 FormNormalBottom=400 End\r\n"
      " FrameLayout FrameFloatLeft=5 FrameFloatTop=6 FrameFloatWidth=7 FrameFloatHeight=8 FrameStuckOffset=3\r\n"
      "  NormalPosition='1, 2, 3' PanelLayout PanelName='Top' PanelBitmap='x.bmp' PanelCanDockVertically=False End\r\n"
      "  SectionLayout SectionSplitRatio=30 SectionLayout End End\r\n"
      " End\r\nEnd\r\n");
  // The first dialog's text is evaluated only when the check fails, and then the list has an entry
  // to show.
  EXPECT_TRUE(Dialogs.Shown.empty()) << Dialogs.Shown[0];
  const TToolsLayout& tools = *read->GetToolsLayout(0);
  EXPECT_EQ(tools.FormLayout.NormalRect, Rect(10, 20, 300, 400));
  const TPanelFrameLayout& frame = *tools.GetPanelFrame(0);
  EXPECT_EQ(Bounds(frame.FloatLeft, frame.FloatTop, frame.FloatingWidth, frame.FloatingHeight), Bounds(5, 6, 7, 8));
  EXPECT_TRUE(frame.NormalPosition.IsEmpty()) << "three numbers give an empty rectangle";
  const TPanelFrameSectionLayout& top = *frame.TopSection;
  ASSERT_TRUE(top.SubNode1 && top.SubNode2) << "a lone child gets an empty sibling";
  EXPECT_EQ(top.SubNode1->SplitRatio, 30) << "inherited from its parent";
  ASSERT_EQ(top.NumLocalPanelLayouts(), 1) << "read before the children, kept by the node";
  EXPECT_EQ(top.GetPanelLayouts(0)->ViewName, "Top");
}

// Every kind of content the file carries, on two monitors.
std::unique_ptr<TWorkspaceLayout> FullLayout() {
  auto layout = std::make_unique<TWorkspaceLayout>();
  TToolsLayout& tools = *layout->AddNewLayout(std::make_unique<TToolsLayout>());
  tools.HandleServerView("Projects");
  tools.HandleServerView("Files");
  TFormLayout& form = tools.FormLayout;
  form.Maximized = false;
  form.MaxTopLeft = {-8, -9};
  form.NormalRect = Rect(1940, 30, 3000, 700);
  form.PanelButtonsVisible = false;
  form.ActiveDocument = "/home/ann/boards/main.BrdDoc";
  form.IsOpen = form.IsActive = form.IsFullScreen = true;
  form.StatusPanelWidth1 = 123;
  form.StatusPanelWidth2 = 456;
  form.DoHandleKind("SCH");
  form.DoHandleKind("PCB");
  TFractalOpenDocsLayout& docs = *form.TopDocumentNode;
  docs.Split(300, eSTHorizontal);
  // The view state holds an apostrophe, the character that also ends a quoted text in the file, so
  // it has to survive quoting and reading.
  docs.SubNode1->AddDocument("/home/ann/boards/main.BrdDoc", "BoardEditor", "zoom=2;it's");
  docs.SubNode2->Split(0, eSTVertical);
  docs.SubNode2->SubNode1->AddDocument("/home/ann/a b/c.SchSheet", "End", "");
  docs.SubNode2->SubNode2->AddDocument("/home/ann/x.SchSheet", "SheetEditor", "");
  docs.SubNode2->SubNode2->AddDocument("/home/ann/y.SchSheet", "3D View", "s");

  AddBar(tools, "Wiring", "PCB", 0, 300, 1)->State = eBSFloating;
  // A right-aligned bar, 9699 pixels behind the end of Wiring. As the second bar its offset
  // already equals 10000 minus its index, the value the reader gives such a bar.
  TBarLayout* right = AddBar(tools, "Nav", "PCB", 9999, 200, 1);
  right->DockSite = eDSBottom;
  right->Active = false;
  AddBar(tools, "Main", "SCH", 0, 400)->FloatLeft = 12;
  AddBar(tools, "Utilities", "SCH", 0, 1000, 2)->FloatTop = 13;

  TPanelFrameLayout* docked = tools.AddPanelFrameLayout(std::make_unique<TPanelFrameLayout>(nullptr));
  docked->DockSite = eDSRight;
  docked->DockedWidth = 321;
  docked->DockedHeight = 654;
  TPanelFrameSectionLayout& top = *docked->TopSection;
  top.SplitRatio = 30;
  top.FSplitType = eSTHorizontal;
  top.Split(true);
  auto panel = std::make_unique<TPanelLayout>();
  panel->ViewName = "Files";
  panel->FloatingWidth = 333;
  top.SubNode1->AddPanelLayout(std::move(panel));
  panel = std::make_unique<TPanelLayout>();
  panel->ViewName = "Projects";
  panel->Visible = false;
  panel->FloatingHeight = 222;
  top.SubNode1->AddPanelLayout(std::move(panel));
  top.SubNode1->SetActivePageByKind("SCH", "Projects");
  top.SubNode1->SetActivePageByKind("DefaultEditor", "Files");
  top.SubNode2->SplitRatio = 50;  // differs from its parent's 30
  top.SubNode2->FSplitType = eSTVertical;
  top.SubNode2->Split(false);
  top.SubNode2->SubNode1->AddPanelLayout(std::make_unique<TPanelLayout>())->ViewName = "Nets";
  top.SubNode2->SubNode2->AddPanelLayout(std::make_unique<TPanelLayout>())->ViewName = "Layers";

  TPanelFrameLayout* floating = tools.AddPanelFrameLayout(std::make_unique<TPanelFrameLayout>(nullptr));
  floating->State = ePSFloating;
  floating->DockSite = eDSNone;
  // Chosen for round numbers on the second monitor: 2112 - 1920 = 192 is 10 percent of its width
  // and 192 + 576 = 768 is 40 percent, while 108 and 432 are 10 and 40 percent of its height.
  floating->FloatLeft = 2112;
  floating->FloatTop = 108;
  floating->FloatingWidth = 576;
  floating->FloatingHeight = 324;
  floating->NormalPosition = Rect(10, 20, 810, 620);
  floating->TopSection->AddPanelLayout(std::make_unique<TPanelLayout>())->ViewName = "Messages";

  TPanelFrameLayout* unpinned = tools.AddPanelFrameLayout(std::make_unique<TPanelFrameLayout>(nullptr));
  unpinned->State = ePSUnpinned;
  unpinned->DockSite = eDSBottom;
  unpinned->TopSection->AddPanelLayout(std::make_unique<TPanelLayout>())->ViewName = "Output";

  TToolsLayout& second = *layout->AddNewLayout(std::make_unique<TToolsLayout>());
  second.FormLayout.DoHandleKind("Text");
  return layout;
}

// Reads a comma as the decimal separator, as some users' locales do.
struct TCommaDecimals : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

TEST_F(TLTFile, EveryWrittenLayoutReadsBackEqual) {
  // With this locale a writer that follows the global one would put "10,00" into a list that is
  // itself separated by commas. The locale object owns the facet and deletes it. The previous
  // locale is back before anything is read, so the test covers writing alone.
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new TCommaDecimals));
  const auto layout = FullLayout();
  const std::string text = Save(*layout);
  std::locale::global(previous);
  EXPECT_NE(text.find("FrameFloatRect='10.00, 10.00, 40.00, 40.00'"), std::string::npos) << text;
  EXPECT_NE(text.find("    FrameState=FrameStateUnpinned\r\n"), std::string::npos);
  EXPECT_NE(text.find("NormalPosition='10, 20, 810, 620'"), std::string::npos);
  EXPECT_NE(text.find("OpenDocView='End'"), std::string::npos) << "a keyword is quoted";
  EXPECT_NE(text.find("OpenDocView=SheetEditor"), std::string::npos);
  EXPECT_EQ(text.find("Hotkey"), std::string::npos);
  EXPECT_EQ(text.find("BarDockOffset"), std::string::npos);

  // The right-aligned bar comes back at the end of its row's list.
  std::string expected = DescribeLayout(*layout);
  const auto read = Load();
  EXPECT_EQ(DescribeLayout(*read), expected);
  EXPECT_TRUE(Dialogs.Shown.empty());
  // Comparing the whole text also catches small drifts, such as a percentage that changes by a
  // hundredth with each round.
  EXPECT_EQ(Save(*read), text) << "a second save writes the same";
}

TEST_F(TLTFile, TextsOutsideTheCodePageAreWrittenAsUtf8) {
  TWorkspaceLayout layout;
  TToolsLayout& tools = *layout.AddNewLayout(std::make_unique<TToolsLayout>());
  // The two bytes C3 A9 are one UTF-8 character that Windows-1252 has as the single byte E9, so
  // the file can stay in that code page. In memory the text is UTF-8 before and after.
  tools.FormLayout.ActiveDocument = "/home/ann/caf\xC3\xA9.SchSheet";
  std::string text = Save(layout);
  EXPECT_NE(text.find("caf\xE9.SchSheet"), std::string::npos) << "Windows-1252";
  EXPECT_EQ(Load()->GetToolsLayout(0)->FormLayout.ActiveDocument, tools.FormLayout.ActiveDocument);

  // These Cyrillic letters do not exist in Windows-1252. One such text switches the whole file to
  // UTF-8 with a byte order mark, so the accented letter that was one byte above now takes two.
  tools.FormLayout.TopDocumentNode->AddDocument("/home/ann/\xD0\xBF\xD0\xBB\xD0\xB0\xD1\x82\xD1\x8B/main.BrdDoc",
                                                "BoardEditor", "");
  text = Save(layout);
  EXPECT_TRUE(text.starts_with("\xEF\xBB\xBFToolsLayout\r\n"));
  EXPECT_NE(text.find("caf\xC3\xA9.SchSheet"), std::string::npos);
  EXPECT_EQ(DescribeLayout(*Load()), DescribeLayout(layout));
}

TEST_F(TLTFile, AFailedSaveKeepsTheOldFile) {
  WriteTestFile(Path, "old layout\r\n");
  const auto layout = FullLayout();

  // Midway: the new file cannot grow past a few bytes.
  struct rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Exceeding the limit raises SIGXFSZ, which ends the process by default. It has to be ignored
  // before the limit is set, so that the write fails with an error instead.
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Only the soft limit is lowered; with the hard limit unchanged the process may raise it again.
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error;
  const bool saved1 = SaveWorkspaceLayoutToFile(*layout, Path, true, true, &error);
  // The limit holds for the whole process, so it is lifted before any check, which might have to
  // write output of its own.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(saved1);
  EXPECT_NE(error.find(Path), std::string::npos) << error;
  EXPECT_EQ(ReadTestFile(Path), "old layout\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder.Path()), {}), 1) << "no temporary file left";

  // At the replacement.
  SetLayoutFileReplacer([](const std::string& path, std::string_view, std::string& reason) {
    reason = "cannot replace '" + path + "': injected failure";
    return false;
  });
  // Cleared so that the text compared below can come only from the second attempt.
  error.clear();
  EXPECT_FALSE(SaveWorkspaceLayoutToFile(*layout, Path, true, true, &error));
  EXPECT_EQ(error, "cannot replace '" + Path + "': injected failure");
  EXPECT_EQ(ReadTestFile(Path), "old layout\r\n");
}

TEST_F(TLTFile, MergingTakesWindowLayoutsAndServerDefaults) {
  TWorkspaceLayout workspace;
  // This reference is still used after merging has added a second layout, so the workspace must
  // not move its existing layouts when it grows.
  TToolsLayout& schematic = *workspace.AddNewLayout(std::make_unique<TToolsLayout>());
  schematic.FormLayout.DoHandleKind("SCH");
  schematic.GetOrCreateBarLayoutByName("Main", "SCH");
  // The first block finds the existing SCH layout in spite of its lower-case kind and gives its
  // bar a hotkey. The second has a new kind and becomes a layout of its own. The third names no
  // kind and acts as a server default. Reading ends at the stray word.
  WriteTestFile(Path,
                "ToolsLayout FormLayout FormHandledKind='sch' End\r\n"
                "  BarLayout BarName='Main' BarHotkey='Ctrl+M' BarDocumentKind=SCH End End\r\n"
                "ToolsLayout FormLayout FormHandledKind='PCB' End End\r\n"
                "ToolsLayout FrameLayout PanelLayout PanelName='Files' End End End\r\n"
                "Garbage ToolsLayout End\r\n");
  MergeLayoutFile(Path, workspace);
  ASSERT_EQ(workspace.ToolsLayoutCount(), 2) << "the block after the stray word is not merged";
  EXPECT_EQ(schematic.GetBarLayoutByName("Main", "SCH")->Hotkey, "Ctrl+M");
  EXPECT_TRUE(workspace.GetToolsLayout(1)->FormLayout.IsKindHandled("PCB"));
  EXPECT_NE(schematic.GetPanelLayoutByViewName("Files"), nullptr) << "a server default reaches every layout";
  EXPECT_NE(workspace.GetToolsLayout(1)->GetPanelLayoutByViewName("Files"), nullptr);
  EXPECT_TRUE(Dialogs.Shown.empty());

  // A file that does not start with ToolsLayout and a file that does not exist both leave the
  // workspace as it was, with two layouts.
  WriteTestFile(Path, "FormLayout ToolsLayout End");
  MergeLayoutFile(Path, workspace);
  MergeLayoutFile(Folder / "none.TLT", workspace);
  EXPECT_EQ(workspace.ToolsLayoutCount(), 2);
}

}  // namespace
