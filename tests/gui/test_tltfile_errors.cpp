// Broken layout files: every report goes through the "Configuration Error" question, Yes keeps the
// tools layouts completed so far, No reads on; nothing is written.
#include <gtest/gtest.h>

#include "gui/layout/TLTFile.h"
#include "tests/gui/LayoutTestSupport.h"
#include "tests/support/TestFolders.h"

namespace {

// Feeds broken layout text to the workspace layout reader and checks both the questions it raises
// and the layouts it leaves. Load writes the text to a file, reads it into a fresh layout and
// confirms the file is unchanged; Question builds the matching dialog text. Dialogs records the
// questions in Shown and answers Yes at the one-based positions listed in YesAt, No elsewhere. The
// position counts from the last time Shown was cleared, so a test that loads twice must clear it
// or count on.
class TLTFileErrors : public ::testing::Test {
 protected:
  std::unique_ptr<TWorkspaceLayout> Load(const std::string& text) {
    WriteTestFile(Path, text);
    auto layout = std::make_unique<TWorkspaceLayout>();
    LoadWorkspaceLayoutFromFile(*layout, Path);
    EXPECT_EQ(ReadTestFile(Path), text) << "reading never writes";
    return layout;
  }
  static std::string Question(const std::string& error) {
    return "Configuration Error | " + error + "\rCancel loading this file?";
  }

  TFakeDisplay Display;
  TLayoutDialogs Dialogs;
  TTestFolder Folder;
  // Declared after Folder because it is initialised from it. Reports name the file as plain F
  // without its folder, so the expected texts do not depend on where the test folder lies.
  const std::string Path = Folder / "F";
};

const std::string kStray =
    "ToolsLayout\r\n"
    "  FormLayout\r\n"
    "    FormIsOpen=True\r\n"
    "    FormHandledKind='SCH'\r\n"
    "    X\r\n"
    "  End\r\n"
    "End\r\n";

TEST_F(TLTFileErrors, AStrayWordIsReportedWithItsLine) {
  const auto goneOn = Load(kStray);
  EXPECT_EQ(Dialogs.Shown, std::vector<std::string>{Question("Error reading F at line 5: unexpected token \"X\".")});
  ASSERT_EQ(goneOn->ToolsLayoutCount(), 1);
  EXPECT_TRUE(goneOn->GetToolsLayout(0)->FormLayout.IsOpen) << "No reads on";
  EXPECT_TRUE(goneOn->GetToolsLayout(0)->FormLayout.IsKindHandled("SCH"));

  Dialogs.Shown.clear();
  Dialogs.YesAt = {1};
  const auto cancelled = Load(kStray);
  ASSERT_EQ(cancelled->ToolsLayoutCount(), 1) << "nothing completed: one empty tools layout";
  EXPECT_FALSE(cancelled->GetToolsLayout(0)->FormLayout.IsOpen);
}

// Each tools layout fills one line and the stray word sits in the second, so a cancel there must
// leave exactly the layout of kind A.
TEST_F(TLTFileErrors, YesKeepsTheCompletedLayoutsNoReadsThemAll) {
  const std::string three =
      "ToolsLayout FormLayout FormHandledKind='A' End End\r\n"
      "ToolsLayout FormLayout FormHandledKind='B' Stray End End\r\n"
      "ToolsLayout FormLayout FormHandledKind='C' End End\r\n";
  const auto all = Load(three);
  ASSERT_EQ(all->ToolsLayoutCount(), 3);
  EXPECT_TRUE(all->GetToolsLayout(1)->FormLayout.IsKindHandled("B"));
  EXPECT_TRUE(all->GetToolsLayout(2)->FormLayout.IsKindHandled("C"));

  // Shown still holds the question from the first load, so the one raised by this load is number
  // 2.
  Dialogs.YesAt = {2};
  const auto first = Load(three);
  ASSERT_EQ(first->ToolsLayoutCount(), 1);
  EXPECT_TRUE(first->GetToolsLayout(0)->FormLayout.IsKindHandled("A"));
}

TEST_F(TLTFileErrors, WrongFormsAndTheEndOfTheFile) {
  const struct {
    const char* text;
    std::vector<std::string> errors;
  } cases[] = {
      {"ToolsLayout\r\n  FormLayout\r\n", {"Error reading F at line 3: unexpected end of file."}},
      {"ToolsLayout FrameLayout PanelLayout\r\nPanelKind=3 End End End",
       {"Error reading F at line 2: unexpected token \"=\".", "Error reading F at line 2: unexpected token \"3\"."}},
      {"ToolsLayout BarLayout BarDockRow='1' BarState=Right End End",
       {"Error reading F at line 1: unexpected token \"1\".", "Error reading F at line 1: unexpected token \"Right\"."}},
      {"Garbage ToolsLayout End", {"Error reading F at line 1: unexpected token \"Garbage\"."}},
      {"ToolsLayout HandledServerView 'Files' End",
       {"Error reading F at line 1: unexpected token \"Files\"."}},  // in place of the "="
  };
  for (const auto& c : cases) {
    Dialogs.Shown.clear();
    const auto read = Load(c.text);
    std::vector<std::string> expected;
    for (const std::string& e : c.errors) expected.push_back(Question(e));
    EXPECT_EQ(Dialogs.Shown, expected) << c.text;
    EXPECT_GE(read->ToolsLayoutCount(), 1) << c.text;
  }
}

TEST_F(TLTFileErrors, ANumberThatDoesNotParseReadsAsZero) {
  // The value is above 2147483647, the largest 32-bit signed integer, and gives 0 instead of a
  // clipped number or a question.
  const auto read = Load("ToolsLayout BarLayout BarDockRow=99999999999 BarDocumentKind=SCH End End");
  EXPECT_TRUE(Dialogs.Shown.empty());
  EXPECT_EQ(read->GetToolsLayout(0)->GetBarLayout(0)->DockRow, 0);
  // The comma inside 50,00 separates fields too, so four values are read: x gives 0, 10.00 gives
  // 108 (10 percent of 1080), 50 gives 960 (50 percent of 1920) and 00 gives 0.
  const auto rect = Load("ToolsLayout FormLayout FormNormalRect='x, 10.00, 50,00' End End");
  EXPECT_EQ(rect->GetToolsLayout(0)->FormLayout.NormalRect, Rect(0, 108, 960, 0));
}

// Blocks nested this deep would overflow a reader that follows them by recursion.
constexpr int kDeepLayoutBlocks = 20000;

// Three tools layouts; the second holds a frame of sections nested kDeepLayoutBlocks deep from line 3 on, the
// third a form whose documents blocks nest as deep.
std::string DeepLayoutFile() {
  std::string text = "ToolsLayout FormLayout FormHandledKind='A' End End\r\n"
                     "ToolsLayout FormLayout FormHandledKind='B' End FrameLayout\r\n";
  for (int i = 0; i < kDeepLayoutBlocks; ++i) text += "SectionLayout\r\n";
  for (int i = 0; i < kDeepLayoutBlocks; ++i) text += "End\r\n";
  text += "End End\r\nToolsLayout FormLayout FormHandledKind='C'\r\n";
  for (int i = 0; i < kDeepLayoutBlocks; ++i) text += "FrcDocsLayout\r\n";
  for (int i = 0; i < kDeepLayoutBlocks; ++i) text += "End\r\n";
  return text + "End End\r\n";
}

TEST_F(TLTFileErrors, BlocksNestedTooDeepAreReportedAndLeftOutTheOtherLayoutsStay) {
  const std::string text = DeepLayoutFile();
  const int sectionsFrom = 3, docsFrom = sectionsFrom + 2 * kDeepLayoutBlocks + 2;
  const auto layout = Load(text);
  // The 65th block of each kind is the first too deep.
  EXPECT_EQ(Dialogs.Shown,
            (std::vector<std::string>{
                Question("Error reading F at line " + std::to_string(sectionsFrom + 64) +
                         ": SectionLayout blocks nest deeper than 64 levels."),
                Question("Error reading F at line " + std::to_string(docsFrom + 64) +
                         ": FrcDocsLayout blocks nest deeper than 64 levels.")}));
  ASSERT_EQ(layout->ToolsLayoutCount(), 3) << "No reads on after the deep blocks";
  EXPECT_TRUE(layout->GetToolsLayout(0)->FormLayout.IsKindHandled("A"));
  const TToolsLayout& second = *layout->GetToolsLayout(1);
  EXPECT_TRUE(second.FormLayout.IsKindHandled("B"));
  ASSERT_EQ(second.NumPanelFrames(), 1);
  // Follows the first child at each level; the blocks within the limit stay and the deeper ones
  // add no node.
  int sections = 0;
  for (const TPanelFrameSectionLayout* at = second.GetPanelFrame(0)->TopSection.get(); at; at = at->SubNode1.get())
    ++sections;
  EXPECT_EQ(sections, 64);
  const TToolsLayout& third = *layout->GetToolsLayout(2);
  EXPECT_TRUE(third.FormLayout.IsKindHandled("C"));
  int nodes = 0;
  for (const TFractalOpenDocsLayout* at = third.FormLayout.TopDocumentNode.get(); at; at = at->SubNode1.get()) ++nodes;
  EXPECT_EQ(nodes, 64);

  // Yes at the first report keeps the tools layout completed before it.
  Dialogs.Shown.clear();
  Dialogs.YesAt = {1};
  // The first report falls inside the second tools layout, so that one is dropped although its
  // form part had been read.
  const auto cancelled = Load(text);
  ASSERT_EQ(cancelled->ToolsLayoutCount(), 1);
  EXPECT_TRUE(cancelled->GetToolsLayout(0)->FormLayout.IsKindHandled("A"));
}

}  // namespace
