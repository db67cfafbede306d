// The workspace layout model: look-ups, handled kinds, split trees, pruning, merging defaults,
// placement and the visibility queries.
#include "gui/layout/GUIToolsLayout.h"

#include <gtest/gtest.h>

#include "catalog/ServerRecords.h"
#include "tests/gui/LayoutTestSupport.h"
#include "tests/support/FakeLayoutViewQueries.h"
#include "tests/support/NullServerDocument.h"

namespace {

// Returned by unique_ptr because AddPanelLayout takes the panel over.
std::unique_ptr<TPanelLayout> Panel(const std::string& name, bool visible = true) {
  auto panel = std::make_unique<TPanelLayout>();
  panel->ViewName = name;
  panel->Visible = visible;
  return panel;
}

// Lists the section's own panels in tab order. Panels in sub-sections are not included, so tests
// on a split section name the leaf they mean.
std::vector<std::string> Names(const TPanelFrameSectionLayout& section) {
  std::vector<std::string> names;
  for (int i = 0; i < section.NumLocalPanelLayouts(); ++i) names.push_back(section.GetPanelLayouts(i)->ViewName);
  return names;
}

using TNames = std::vector<std::string>;

TEST(LayoutModel, BarLayoutsAndHandledKindsIgnoreCase) {
  TToolsLayout tools;
  TBarLayout* stored = tools.GetOrCreateBarLayoutByName("MAINBAR", "SCH");
  EXPECT_EQ(tools.GetBarLayoutByName("mainbar", "sch"), stored);
  // The creating call must return the stored entry for a name in another case; a second entry
  // would raise the count checked below.
  EXPECT_EQ(tools.GetOrCreateBarLayoutByName("MainBar", "Sch"), stored);
  EXPECT_EQ(tools.GetBarLayoutByName("mainbar", "PCB"), nullptr);
  EXPECT_EQ(tools.NumBars(), 1);

  TWorkspaceLayout workspace;
  // The workspace owns the layout from here on; the returned pointer is borrowed.
  TToolsLayout* a = workspace.AddNewLayout(std::make_unique<TToolsLayout>());
  TToolsLayout* b = workspace.AddNewLayout(std::make_unique<TToolsLayout>());
  a->FormLayout.DoHandleKind("SCH");
  a->FormLayout.DoHandleKind("SCH");
  a->FormLayout.DoHandleKind("sch");
  EXPECT_EQ(a->FormLayout.HandledKindCount(), 1);
  // "Abc" was added after "SCH" but stands at index 0.
  a->FormLayout.DoHandleKind("Abc");
  EXPECT_EQ(a->FormLayout.GetHandledKind(0), "Abc") << "sorted";
  // Handling a kind is exclusive: giving SCH to b takes it away from a.
  workspace.MakeLayoutHandle(b, "SCH");
  EXPECT_FALSE(a->FormLayout.IsKindHandled("SCH"));
  EXPECT_TRUE(b->FormLayout.IsKindHandled("SCH"));
  EXPECT_EQ(workspace.LayoutWhichHandles("sch"), b);
  EXPECT_EQ(workspace.LayoutWhichHandles("PCB"), nullptr);
}

// The optional name says which panel to insert in front of, whatever its case: B goes before "c",
// giving A, B, C. An unknown name appends, so D comes last.
TEST(LayoutModel, AddAndMovePanelsInTabOrder) {
  TPanelFrameLayout frame(nullptr);
  TPanelFrameSectionLayout& top = *frame.TopSection;
  top.AddPanelLayout(Panel("A"));
  top.AddPanelLayout(Panel("C"));
  top.AddPanelLayout(Panel("B"), "c");
  top.AddPanelLayout(Panel("D"), "missing");
  EXPECT_EQ(Names(top), (TNames{"A", "B", "C", "D"}));
  // The panel is taken out before the target is looked up: A, B, C, D becomes B, C, D, and A then
  // goes in front of D.
  top.MovePanelLayout(top.GetPanelLayouts(0), "D");
  EXPECT_EQ(Names(top), (TNames{"B", "C", "A", "D"})) << "placed before D once taken out";
  // An empty name moves the panel to the end.
  top.MovePanelLayout(top.GetPanelLayouts(0), "");
  EXPECT_EQ(Names(top), (TNames{"C", "A", "D", "B"}));

  // With true, the existing panels go to the first sub-section and the second starts empty.
  top.Split(true);
  top.SubNode2->AddPanelLayout(Panel("A"));
  top.AddPanelLayout(Panel("E"));
  EXPECT_EQ(Names(*top.SubNode1), (TNames{"C", "A", "D", "B", "E"})) << "added to the leftmost leaf";
  const TPanelLayout* keep = top.SubNode2->GetPanelLayouts(0);
  // Called on the split section, it removes each panel of that name in the tree apart from the one
  // passed as the exception. Four panels remain on the left and one on the right.
  top.RemovePanelLayout("a", keep);
  EXPECT_EQ(Names(*top.SubNode1), (TNames{"C", "D", "B", "E"}));
  EXPECT_EQ(top.GetPanelLayoutByName("A"), keep);
  EXPECT_EQ(frame.NumPanelLayouts(), 5);
}

TEST(LayoutModel, ActivePagesPerKind) {
  TPanelFrameSectionLayout section(nullptr, nullptr);
  class TDocument : public TNullServerDocument {
    HRESULT GetKind(std::string& kind) override { return kind = "PCB", S_OK; }
  } document;
  // Without a document the page is filed under "DefaultEditor".
  section.SetActivePage(nullptr, "Files");
  section.SetActivePage(&document, "Layers");
  // Replaces "Layers", set through the document just above, since "pcb" and "PCB" are one kind.
  // That leaves two known kinds.
  section.SetActivePageByKind("pcb", "Nets");
  EXPECT_EQ(section.GetActivePageByKind("DefaultEditor"), "Files");
  EXPECT_EQ(section.GetActivePage(&document), "Nets");
  EXPECT_EQ(section.NumKnownKinds(), 2) << "an existing kind's page is replaced";
  EXPECT_EQ(section.GetActivePageByKind("SCH"), "");
}

TEST(LayoutModel, SplitMergeAndCombine) {
  TPanelFrameLayout frame(nullptr);
  TPanelFrameSectionLayout& top = *frame.TopSection;
  top.AddPanelLayout(Panel("A"));
  top.SetActivePageByKind("SCH", "A");
  // With false, the content moves to the second sub-section and the new empty first one is
  // returned. The pages per kind move along, so the split section itself knows none.
  TPanelFrameSectionLayout* other = top.Split(false);
  EXPECT_EQ(other, top.SubNode1.get());
  EXPECT_EQ(Names(*top.SubNode2), TNames{"A"});
  EXPECT_EQ(top.SubNode2->GetActivePageByKind("SCH"), "A");
  EXPECT_EQ(top.NumKnownKinds(), 0);
  other->AddPanelLayout(Panel("B"));

  // Sibling a leaf: the parent becomes a leaf, the named leaf's content first.
  top.MergeLeafNode(top.SubNode2.get());
  ASSERT_TRUE(top.IsLeaf());
  EXPECT_EQ(Names(top), (TNames{"A", "B"}));
  EXPECT_EQ(top.GetActivePageByKind("SCH"), "A");

  // Sibling split: the leaf's panels go to the sibling's leftmost leaf, the sibling's tree moves up.
  top.Split(true);
  // Builds a leaf with A and B beside a split sibling holding C and D, the sibling having a ratio
  // of 30.
  top.SubNode2->AddPanelLayout(Panel("C"));
  top.SubNode2->SplitRatio = 30;
  top.SubNode2->Split(true);
  top.SubNode2->SubNode2->AddPanelLayout(Panel("D"));
  // The leaf's A and B are appended after C, and then the sibling's two sections and its ratio
  // take the place of the parent's own.
  top.MergeLeafNode(top.SubNode1.get());
  EXPECT_EQ(top.SplitRatio, 30);
  EXPECT_EQ(Names(*top.SubNode1), (TNames{"C", "A", "B"}));
  EXPECT_EQ(Names(*top.SubNode2), TNames{"D"});
  // Sections that move up must be given their new parent, or walking upwards would reach the node
  // that was dissolved.
  EXPECT_EQ(top.SubNode1->ParentNode, &top);

  TPanelFrameLayout second(nullptr);
  second.TopSection->AddPanelLayout(Panel("E"));
  second.TopSection->SetActivePageByKind("PCB", "E");
  // The combined content goes beside the leftmost leaf: C, A, B stay in the first half and a copy
  // of E fills the second, split horizontally at 50.
  frame.CombineWith(second);
  TPanelFrameSectionLayout* leaf = top.SubNode1.get();
  ASSERT_FALSE(leaf->IsLeaf());
  EXPECT_EQ(leaf->FSplitType, eSTHorizontal);
  EXPECT_EQ(leaf->SplitRatio, 50);
  EXPECT_EQ(Names(*leaf->SubNode1), (TNames{"C", "A", "B"}));
  EXPECT_EQ(Names(*leaf->SubNode2), TNames{"E"});
  EXPECT_EQ(leaf->SubNode2->GetActivePageByKind("PCB"), "E");
  EXPECT_EQ(Names(*second.TopSection), TNames{"E"}) << "the other frame is copied, not taken";
}

// The second argument decides whether the section tree is copied. With true, the ratio, the split
// and the pages survive without panels; with false, the copy has a single leaf.
TEST(LayoutModel, ReplicateCopiesStructureAndPagesWithoutPanels) {
  TPanelFrameLayout frame(nullptr);
  frame.State = ePSUnpinned;
  frame.NormalPosition = Rect(1, 2, 3, 4);
  frame.TopSection->SplitRatio = 70;
  frame.TopSection->Split(true);
  frame.TopSection->SubNode1->AddPanelLayout(Panel("A"));
  frame.TopSection->SubNode2->SetActivePageByKind("SCH", "B");
  const auto copy = frame.Replicate(nullptr, true);
  EXPECT_EQ(copy->State, ePSUnpinned);
  EXPECT_EQ(copy->NormalPosition, Rect(1, 2, 3, 4));
  ASSERT_FALSE(copy->TopSection->IsLeaf());
  EXPECT_EQ(copy->TopSection->SplitRatio, 70);
  EXPECT_EQ(copy->NumPanelLayouts(), 0);
  EXPECT_EQ(copy->TopSection->SubNode2->GetActivePageByKind("SCH"), "B");
  // Nested sections must point at the new frame, not at the one they were copied from.
  EXPECT_EQ(copy->TopSection->SubNode2->FFrameLayout, copy.get());
  EXPECT_TRUE(frame.Replicate(nullptr, false)->TopSection->IsLeaf());
}

TEST(LayoutModel, OpenDocumentsTree) {
  TFractalOpenDocsLayout top;
  top.AddDocument("/x/a.SchSheet", "SheetEditor", "s1");
  // Unlike a panel section, this tree does not move its entries into a child when it splits; they
  // stay on the node.
  top.Split(200, eSTHorizontal);
  EXPECT_EQ(top.OpenDocumentCount(), 1) << "a split keeps the leaf's entries";
  top.Clear();
  top.Split(200, eSTHorizontal);
  top.SubNode1->AddDocument("A", "V", "");
  top.SubNode1->AddDocument("B", "V", "");
  // The second child is empty, so the first child's entries move up in order and the parent
  // becomes a leaf again.
  top.RemoveEmptyLeafs();
  ASSERT_TRUE(top.IsLeaf());
  ASSERT_EQ(top.OpenDocumentCount(), 2);
  EXPECT_EQ(top.GetOpenDocument(0), "A");
  EXPECT_EQ(top.GetOpenDocument(1), "B");

  // A split child left after an empty one keeps its tab groups.
  top.Clear();
  top.Split(100, eSTVertical);
  top.SubNode2->Split(300, eSTHorizontal);
  top.SubNode2->SubNode1->AddDocument("C", "V", "");
  top.SubNode2->SubNode2->AddDocument("D", "V", "");
  top.RemoveEmptyLeafs();
  ASSERT_FALSE(top.IsLeaf());
  // The position comes from the child that moved up; the parent's own 100 is gone.
  EXPECT_EQ(top.SplitPosition, 300);
  EXPECT_EQ(top.SubNode2->GetOpenDocument(0), "D");

  TFractalOpenDocsLayout copy;
  // Has to vanish: CopyTo replaces the target's content instead of adding to it.
  copy.AddDocument("old", "V", "");
  top.CopyTo(copy);
  ASSERT_FALSE(copy.IsLeaf());
  EXPECT_EQ(copy.OpenDocumentCount(), 0);
  EXPECT_EQ(copy.SubNode1->GetOpenDocument(0), "C");
  // Matches "C" despite the case. The emptied child stays in the tree, as removing a document does
  // not collapse anything.
  copy.SubNode1->RemoveDocument("c");
  EXPECT_TRUE(copy.SubNode1->IsEmpty());
  // Only the node's own entries are indexed, and this split node has none.
  EXPECT_THROW(copy.GetOpenDocument(0), EListError);
}

// Pruning works at several levels here: the idle layout goes, the frame without panels goes, and
// the half that holds only a page entry is folded away so that its sibling becomes the whole
// frame.
TEST(LayoutModel, PruningCollapsesEmptySectionsAndFrames) {
  TWorkspaceLayout workspace;
  workspace.AddNewLayout(std::make_unique<TToolsLayout>());  // handles nothing, not open: deleted
  TToolsLayout* tools = workspace.AddNewLayout(std::make_unique<TToolsLayout>());
  tools->FormLayout.DoHandleKind("SCH");
  TPanelFrameLayout* split = tools->AddPanelFrameLayout(std::make_unique<TPanelFrameLayout>(nullptr));
  split->TopSection->Split(true);
  TPanelFrameSectionLayout& left = *split->TopSection->SubNode1;
  left.AddPanelLayout(Panel("A"));
  left.AddPanelLayout(Panel("B"));
  left.SetActivePageByKind("SCH", "B");
  // A kind with an empty page name, which pruning drops; only SCH is left.
  left.SetActivePageByKind("PCB", "");
  split->TopSection->SubNode2->SetActivePageByKind("SCH", "X");
  tools->AddPanelFrameLayout(std::make_unique<TPanelFrameLayout>(nullptr))->TopSection->SetActivePageByKind("SCH", "Y");

  workspace.RemoveUnneededInfo();
  ASSERT_EQ(workspace.ToolsLayoutCount(), 1);
  ASSERT_EQ(tools->NumPanelFrames(), 1) << "a frame with kinds but no panels goes";
  // Reached again through the frame, because the collapse dissolves the section that the earlier
  // reference named.
  const TPanelFrameSectionLayout& top = *tools->GetPanelFrame(0)->TopSection;
  ASSERT_TRUE(top.IsLeaf());
  EXPECT_EQ(Names(top), (TNames{"A", "B"}));
  ASSERT_EQ(top.NumKnownKinds(), 1) << "kinds without a page are dropped";
  // The page comes from the half with the panels; "X", set on the empty half, is discarded.
  EXPECT_EQ(top.GetActivePageByKind("SCH"), "B");
}

TEST(LayoutModel, DefaultFrameAndCascade) {
  TPanelFrameLayout frame(nullptr);
  frame.SetDefaults();
  EXPECT_TRUE(frame.IsDefault());
  // One changed field is enough for the frame to lose its default status. A newly built frame does
  // not have it either until SetDefaults is called.
  frame.FloatingWidth = 400;
  EXPECT_FALSE(frame.IsDefault());
  EXPECT_FALSE(TPanelFrameLayout(nullptr).IsDefault());

  TToolsLayout tools;
  bool created = false;
  // The flag reports whether a frame had to be made. The second call finds the default frame and
  // adds its panel there.
  tools.AddToDefaultFrame("Files", created);
  EXPECT_TRUE(created);
  tools.AddToDefaultFrame("Nets", created);
  EXPECT_FALSE(created);
  ASSERT_EQ(tools.NumPanelFrames(), 1);
  EXPECT_TRUE(tools.GetPanelFrame(0)->IsDefault());
  EXPECT_EQ(Names(*tools.GetPanelFrame(0)->TopSection), (TNames{"Files", "Nets"}));
  // Panels added this way start out hidden.
  EXPECT_FALSE(tools.GetPanelLayoutByViewName("nets")->Visible);

  const TFakeDisplay display;  // work area 0, 0, 1920, 1040
  // Each window moves by 30 both ways if it still fits the work area, and otherwise goes to the
  // corner at its old size. A right edge of 1890 reaches exactly 1920 and fits; 1891 would reach
  // 1921, so the window restarts at 0, 0 with its width of 1791. Likewise a bottom of 1011 would
  // reach 1041, beyond 1040.
  const struct {
    TRect from, to;
  } cases[] = {
      {Rect(20, 20, 1000, 850), Rect(50, 50, 1030, 880)},
      {Rect(100, 100, 1890, 900), Rect(130, 130, 1920, 930)},  // exactly 30 left to the edge
      {Rect(100, 100, 1891, 900), Rect(0, 0, 1791, 800)},
      {Rect(100, 200, 900, 1011), Rect(0, 0, 800, 811)},
      {Rect(2000, 100, 3000, 900), Rect(2030, 130, 3030, 930)},  // the second monitor's work area
  };
  for (const auto& c : cases) {
    TFormLayout form;
    form.NormalRect = c.from;
    form.Cascade();
    EXPECT_EQ(form.NormalRect, c.to) << DescribeRect(c.from);
  }
}

TEST(LayoutModel, DockSitesMapToDockingStyles) {
  const struct {
    TDockSite site;
    TxpBarDockingStyle style;
  } pairs[] = {{eDSLeft, dsLeft}, {eDSTop, dsTop}, {eDSRight, dsRight}, {eDSBottom, dsBottom}, {eDSNone, dsNone}};
  for (const auto& p : pairs) {
    EXPECT_EQ(DockSiteToDockingStyle(p.site), p.style);
    EXPECT_EQ(DockingStyleToDockSite(p.style), p.site);
  }
  // Values outside the enumeration map to "none" in both directions, so a damaged number gives an
  // undocked bar rather than an error.
  EXPECT_EQ(DockSiteToDockingStyle(static_cast<TDockSite>(17)), dsNone);
  EXPECT_EQ(DockingStyleToDockSite(static_cast<TxpBarDockingStyle>(-3)), eDSNone);
}

// A default layout with a frame docked left (two leaves) and a floating frame.
std::unique_ptr<TToolsLayout> Defaults() {
  auto defaults = std::make_unique<TToolsLayout>();
  TBarLayout* bar = defaults->GetOrCreateBarLayoutByName("Main", "SCH");
  bar->Hotkey = "Ctrl+M";
  // Differs from the row in the merge test, which shows that the default does not overwrite it.
  bar->DockRow = 3;
  defaults->GetOrCreateBarLayoutByName("Extra", "SCH");
  TPanelFrameLayout* left = defaults->AddPanelFrameLayout(std::make_unique<TPanelFrameLayout>(nullptr));
  left->TopSection->Split(true);
  left->TopSection->SubNode1->AddPanelLayout(Panel("Files"));
  left->TopSection->SubNode1->AddPanelLayout(Panel("Projects"));
  left->TopSection->SubNode1->SetActivePageByKind("SCH", "Projects");
  left->TopSection->SubNode2->AddPanelLayout(Panel("Nets"));
  TPanelFrameLayout* floating = defaults->AddPanelFrameLayout(std::make_unique<TPanelFrameLayout>(nullptr));
  floating->State = ePSFloating;
  floating->TopSection->AddPanelLayout(Panel("Messages"));
  // "Files" is in both frames on purpose: a merge must take it from neither when the target
  // already has it.
  floating->TopSection->AddPanelLayout(Panel("Files"));
  return defaults;
}

TEST(LayoutModel, UpdateFromMergesDefaultsIntoMatchingFrames) {
  TToolsLayout mine;
  TBarLayout* main = mine.GetOrCreateBarLayoutByName("MAIN", "sch");
  main->DockRow = 1;
  TPanelFrameLayout* frame = mine.AddPanelFrameLayout(std::make_unique<TPanelFrameLayout>(nullptr));
  frame->TopSection->Split(true);
  // Sits in the other leaf than in the defaults, so the check for held panels has to cover the
  // whole layout and not just the paired section.
  frame->TopSection->SubNode2->AddPanelLayout(Panel("Files"));
  frame->TopSection->SubNode1->SetActivePageByKind("SCH", "Mine");

  // Both frames are split alike, so leaves pair up one to one. The first receives Projects without
  // Files, the second gets Nets after its own Files. The floating frame has no partner and is
  // added with Messages alone.
  mine.UpdateFrom(*Defaults());
  EXPECT_EQ(main->Hotkey, "Ctrl+M");
  EXPECT_EQ(main->DockRow, 1) << "only the hot key is taken";
  ASSERT_EQ(mine.NumBars(), 2);
  EXPECT_EQ(mine.GetBarLayout(1)->BarName, "Extra");

  ASSERT_EQ(mine.NumPanelFrames(), 2) << "the left frame matched, the floating one was appended";
  const TPanelFrameSectionLayout& top = *frame->TopSection;
  EXPECT_EQ(Names(*top.SubNode1), TNames{"Projects"}) << "Files is held already";
  EXPECT_EQ(Names(*top.SubNode2), (TNames{"Files", "Nets"}));
  EXPECT_EQ(top.SubNode1->GetActivePageByKind("SCH"), "Mine") << "a page set is kept";
  const TPanelFrameLayout& added = *mine.GetPanelFrame(1);
  EXPECT_EQ(added.State, ePSFloating);
  EXPECT_EQ(Names(*added.TopSection), TNames{"Messages"});
  // The added frame must belong to this layout, not to the temporary defaults, which are gone
  // after the merge.
  EXPECT_EQ(added.FToolsLayout, &mine);

  // Trees that differ in ratio pair a default leaf with the first leaf of the subtree reached.
  TToolsLayout other;
  TPanelFrameLayout* uneven = other.AddPanelFrameLayout(std::make_unique<TPanelFrameLayout>(nullptr));
  // A ratio of 20 no longer matches the default tree, so its leaves cannot be paired one to one.
  // Both are merged into the first leaf, which gives Files, Projects, Nets.
  uneven->TopSection->SplitRatio = 20;
  uneven->TopSection->Split(true);
  other.UpdateFrom(*Defaults());
  EXPECT_EQ(Names(*uneven->TopSection->SubNode1), (TNames{"Files", "Projects", "Nets"}));
}

TEST(LayoutModel, ReplicasForWindowsAndServerDefaults) {
  const std::unique_ptr<TToolsLayout> defaults = Defaults();
  defaults->FormLayout.DoHandleKind("SCH");
  defaults->FormLayout.IsOpen = true;
  defaults->FormLayout.NormalRect = Rect(5, 6, 700, 800);
  defaults->FormLayout.TopDocumentNode->AddDocument("a", "b", "");
  // A replica for a new window keeps bars, frames, panels and position, but not what belongs to
  // one window: the handled kinds, the open state and the open documents.
  const auto copy = defaults->Replicate();
  EXPECT_EQ(copy->FormLayout.NormalRect, Rect(5, 6, 700, 800));
  EXPECT_EQ(copy->FormLayout.HandledKindCount(), 0);
  EXPECT_FALSE(copy->FormLayout.IsOpen);
  EXPECT_EQ(copy->FormLayout.TopDocumentNode->OpenDocumentCount(), 0);
  ASSERT_EQ(copy->NumPanelFrames(), 2);
  EXPECT_EQ(Names(*copy->GetPanelFrame(0)->TopSection->SubNode2), TNames{"Nets"});
  EXPECT_EQ(copy->GetBarLayoutByName("Main", "SCH")->Hotkey, "Ctrl+M");

  // The server has the kind SCH and the panel Nets; the reduced copy keeps what matches these.
  TServerRecord server;
  server.Name = "Sch";
  auto kind = std::make_unique<TServerWindowKind>();
  kind->Name = "SCH";
  server.AddWindowKind(std::move(kind));
  server.AddPanelInfo(std::make_unique<TServerPanelInfo>("Nets", "", "", "", true, true, true, "", ""));
  defaults->GetOrCreateBarLayoutByName("Other", "PCB");
  // Gives the kept section a page for a foreign kind, which must be filtered out while its SCH
  // page stays.
  defaults->GetPanelFrame(0)->TopSection->SubNode1->SetActivePageByKind("PCB", "Files");
  const auto reduced = defaults->ReplicateForServerDefaults(server);
  // Main and Extra belong to SCH; the PCB bar is left out.
  ASSERT_EQ(reduced->NumBars(), 2);
  EXPECT_EQ(reduced->GetBarLayoutByName("Other", "PCB"), nullptr);
  ASSERT_EQ(reduced->NumPanelFrames(), 1) << "the floating frame held none of the server's panels";
  const TPanelFrameSectionLayout& top = *reduced->GetPanelFrame(0)->TopSection;
  ASSERT_FALSE(top.IsLeaf()) << "a section with kinds counts as content";
  // Files and Projects are not the server's panels, yet the empty leaf survives because it still
  // has a page for SCH.
  EXPECT_EQ(top.SubNode1->NumLocalPanelLayouts(), 0);
  EXPECT_EQ(top.SubNode1->GetActivePageByKind("SCH"), "Projects");
  EXPECT_EQ(top.SubNode1->GetActivePageByKind("PCB"), "");
  EXPECT_EQ(Names(*top.SubNode2), TNames{"Nets"});
}

TEST(LayoutModel, VisibilityAsksTheViewQueries) {
  TFakeLayoutViewQueries queries;
  TNullServerDocument sch, pcb;
  // Made-up addresses that serve as distinct identities. They are compared but must not be
  // followed.
  TViewComponent* const files = reinterpret_cast<TViewComponent*>(0x10);
  TViewComponent* const nets = reinterpret_cast<TViewComponent*>(0x20);
  TViewComponent* const remote = reinterpret_cast<TViewComponent*>(0x30);
  // Files and Nets suit the schematic and Layers suits the board; the queries know nothing else.
  queries.Suit(&sch, nullptr, "Files", files);
  queries.Suit(&sch, nullptr, "Nets", nets);
  queries.Suit(&pcb, nullptr, "Layers", remote);

  TToolsLayout here, there;
  TPanelFrameLayout* frame = here.AddPanelFrameLayout(std::make_unique<TPanelFrameLayout>(nullptr));
  TPanelFrameSectionLayout& top = *frame->TopSection;
  top.Split(true);
  top.SubNode1->AddPanelLayout(Panel("Files"));
  // Its own flag is off, so it stays out of each count below.
  top.SubNode1->AddPanelLayout(Panel("Hidden", false));
  top.SubNode2->AddPanelLayout(Panel("Layers"));
  top.SubNode2->AddPanelLayout(Panel("Nets"));

  std::vector<TPanelLayout*> shown;
  top.GetAllVisiblePanelLayouts(&sch, nullptr, shown);
  ASSERT_EQ(shown.size(), 2u) << "Layers does not suit the schematic and no other window wants it";
  EXPECT_EQ(top.NumVisibleSections(&sch, nullptr), 2);

  // Another window showing the board document does not show Layers itself: it counts as shown here.
  queries.Windows = {{&here, &sch, nullptr}, {&there, &pcb, nullptr}};
  // Files and Nets as before, plus Layers on behalf of the other window.
  EXPECT_EQ(top.NumVisiblePanelLayouts(&sch, nullptr), 3);
  there.AddPanelFrameLayout(std::make_unique<TPanelFrameLayout>(nullptr))->TopSection->AddPanelLayout(Panel("Layers"));
  EXPECT_EQ(top.NumVisiblePanelLayouts(&sch, nullptr), 2) << "the other window shows it";

  // Layers has a view in some window, but with the window list empty no document asks for it. Nets
  // is switched off, which leaves the view of Files alone.
  queries.ViewsInAnyForm = {{"Layers", remote}};
  queries.Windows.clear();
  top.SubNode2->GetPanelLayoutByName("Nets")->Visible = false;
  std::vector<TViewComponent*> views;
  top.GetAllVisibleViews(&sch, nullptr, views);
  EXPECT_EQ(views, std::vector<TViewComponent*>{files});

  // With one visible side there is nothing to split: that leaf comes back as First and Parent is
  // null. Once Nets is visible again, both sides are returned with the section as Parent.
  const auto alone = top.GetDisplayNodes(&sch, nullptr);
  EXPECT_EQ(alone.Parent, nullptr);
  EXPECT_EQ(alone.First, top.SubNode1.get());
  top.SubNode2->GetPanelLayoutByName("Nets")->Visible = true;
  const auto split = top.GetDisplayNodes(&sch, nullptr);
  EXPECT_EQ(split.Parent, &top);
  EXPECT_EQ(split.Second, top.SubNode2.get());
  // Only Layers suits the board, so the second leaf is returned as First.
  EXPECT_EQ(top.GetDisplayNodes(&pcb, nullptr).First, top.SubNode2.get());

  // Hiding for the schematic hides its panels in every tools layout of the current workspace.
  auto workspace = std::make_unique<TWorkspaceLayout>();
  // This pointer remains usable after the workspace is handed over below, until the current
  // workspace is cleared.
  TToolsLayout* current = workspace->AddNewLayout(std::make_unique<TToolsLayout>());
  current->AddPanelFrameLayout(std::make_unique<TPanelFrameLayout>(nullptr))->TopSection->AddPanelLayout(Panel("Nets"));
  SetCurrentWorkspaceLayout(std::move(workspace));
  EXPECT_TRUE(HasCurrentWorkspaceLayout());
  top.HideAll(&sch, nullptr);
  EXPECT_EQ(top.NumVisiblePanelLayouts(&sch, nullptr), 0);
  // The section hidden above is not part of this workspace, so its panel must have been reached by
  // name through the current one.
  EXPECT_FALSE(current->GetPanelLayoutByViewName("Nets")->Visible);
  SetCurrentWorkspaceLayout(nullptr);
  EXPECT_FALSE(HasCurrentWorkspaceLayout());
}

// Without installed queries nothing is known to suit, so counts of visible panels and views are
// zero. IsPanelLayoutVisible looks at the panel's own flag and still says yes. The test needs
// earlier ones to leave no queries behind.
TEST(LayoutModel, NothingSuitsWithoutViewQueries) {
  TPanelFrameSectionLayout section(nullptr, nullptr);
  section.AddPanelLayout(Panel("Files"));
  EXPECT_EQ(section.NumVisiblePanelLayouts(nullptr, nullptr), 0);
  EXPECT_EQ(section.NumVisibleViews(nullptr, nullptr), 0);
  EXPECT_TRUE(section.IsPanelLayoutVisible("files"));
}

}  // namespace
