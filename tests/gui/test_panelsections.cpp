// Panel sections and their node tree, offscreen: sizing a split, the splitter, showing and hiding
// views, collapsing a split, following a document change and the header buttons; the panel frame
// that holds them: its menus, the deferred free of collapsed nodes, hiding when empty and the
// unpinned strip.
#include "tests/gui/PanelTestSupport.h"

namespace panelsections {

using namespace gui;
using namespace paneltest;

// The parent is 300 by 404. The splitter's 4 pixels come off first and the ratio divides the rest:
// 404 - 4 = 400 gives two rows of 200, and 300 - 4 = 296 gives two columns of 148. The second half
// starts after the splitter, at 204 or 152.
TEST_F(PanelSections, SizingASplitGivesEachHalfItsShareAroundAFourPixelSplitter) {
  struct TCase {
    TSplitType Type;
    TRect Panel1, Splitter, Panel2;
  } const cases[] = {
      {eSTHorizontal, Bounds(0, 0, 300, 200), Bounds(0, 200, 300, 4), Bounds(0, 204, 300, 200)},
      {eSTVertical, Bounds(0, 0, 148, 404), Bounds(148, 0, 4, 404), Bounds(152, 0, 148, 404)},
  };
  View("A");
  View("B");
  for (const TCase& c : cases) {
    // The nodes point into the layout, so the old tree goes before the layout it was built from is
    // replaced.
    Root.reset();
    Layout.TopSection = std::make_unique<TPanelFrameSectionLayout>(&Layout, nullptr);
    MakeSplit(c.Type, 50, {"A"}, {"B"});
    Build();
    ASSERT_TRUE(Root->IsSplit());
    EXPECT_EQ(Root->Half1()->BoundsRect(), c.Panel1);
    EXPECT_EQ(Root->GetSplitter()->BoundsRect(), c.Splitter);
    EXPECT_EQ(Root->Half2()->BoundsRect(), c.Panel2);
    // A horizontal split lies one half above the other. Its splitter moves up and down and so has
    // the crVSplit cursor; the names only seem to contradict each other.
    EXPECT_EQ(Root->GetSplitter()->Kind(), c.Type == eSTHorizontal ? skHorizontal : skVertical);
    EXPECT_EQ(Root->GetSplitter()->Cursor(), c.Type == eSTHorizontal ? crVSplit : crHSplit);
  }
}

TEST_F(PanelSections, AMovedSplitterStoresTheRatioRoundedHalfToEven) {
  View("A");
  View("B");
  MakeSplit(eSTHorizontal, 50, {"A"}, {"B"});
  Build();
  // The ratio is the position as a percentage of the 400 pixels shared by the halves. 98 gives
  // 24.5 and becomes 24, 102 gives 25.5 and becomes 26; rounding halves up would turn the first
  // into 25.
  const struct {
    int Position, Ratio;
  } cases[] = {{98, 24}, {102, 26}, {200, 50}, {0, 0}};
  for (const auto& c : cases) {
    Root->SplitterMoved(Root->GetSplitter(), c.Position);
    EXPECT_EQ(Layout.TopSection->SplitRatio, c.Ratio) << c.Position;
    // The height follows the stored whole percentage and not the position: a splitter moved to 98
    // ends at 24 * 400 / 100 = 96.
    EXPECT_EQ(Root->Half1()->Height(), c.Ratio * 400 / 100) << c.Position;
  }
}

TEST_F(PanelSections, ShowingAViewGivesItsHalfAtLeastAQuarter) {
  View("A");
  View("B");
  // The ratio is the first half's share. Showing A at 10 raises it to 25; showing B at 90, where B
  // has only 10, lowers it to 75. With 40 and 90 A already has its quarter, so the ratio stays.
  const struct {
    int Ratio;
    const char* Shown;
    int Expected;
  } cases[] = {{10, "A", 25}, {90, "B", 75}, {40, "A", 40}, {90, "A", 90}};
  for (const auto& c : cases) {
    Root.reset();
    Layout.TopSection = std::make_unique<TPanelFrameSectionLayout>(&Layout, nullptr);
    MakeSplit(eSTVertical, c.Ratio, {"A"}, {"B"});
    Build();
    EXPECT_TRUE(Root->ShowView(c.Shown));
    EXPECT_EQ(Layout.TopSection->SplitRatio, c.Expected) << c.Ratio << " " << c.Shown;
  }
}

TEST_F(PanelSections, DraggingTheSplitterSnapsNearTheStartAndEscapeKeepsTheRatio) {
  View("A");
  View("B");
  MakeSplit(eSTHorizontal, 50, {"A"}, {"B"});
  Build();
  HWND window = Parent->Handle();
  // Down on the splitter (rows 200 to 203), up to 20 pixels from the top: within the minimum size.
  test::MousePress(window, {50, 201});
  // Each mouse step is pumped before the next one, so that the splitter handles press, move and
  // release in turn.
  test::PumpPending();
  test::MouseMove(window, {50, 21});
  test::PumpPending();
  test::MouseRelease(window, {50, 21});
  test::PumpPending();
  EXPECT_EQ(Layout.TopSection->SplitRatio, 0);
  EXPECT_EQ(Root->Half1()->Height(), 0);

  // The first drag left the upper half without height; position 200 of 400 puts the ratio back to
  // 50 for the second drag.
  Root->SplitterMoved(Root->GetSplitter(), 200);
  ASSERT_EQ(Layout.TopSection->SplitRatio, 50);
  // Escape during the drag goes to the active control, whose key event the splitter borrowed.
  auto* edit = new TXPExtPanel(Form.get());
  edit->SetParent(Form.get());
  edit->SetBounds(0, 404, 10, 10);
  // The active control and its handler must be in place before the press, because the splitter
  // takes over the key event of whichever control is active when the drag starts.
  Form->ActiveControl = edit;
  WORD seen = 0;
  edit->OnKeyDown = [&](::TObject*, WORD& key, TShiftState) { seen = key; };
  test::MousePress(window, {50, 201});
  test::PumpPending();
  test::MouseMove(window, {50, 300});
  test::PumpPending();
  WORD escape = VK_ESCAPE;
  // During the drag this calls the splitter's handler, not the lambda above. Had the drag gone on,
  // the release at row 300 would have stored about 75, so a ratio of 50 shows that it was
  // cancelled.
  edit->OnKeyDown(edit, escape, {});
  test::MouseRelease(window, {50, 300});
  test::PumpPending();
  EXPECT_EQ(Layout.TopSection->SplitRatio, 50);
  EXPECT_FALSE(Root->GetSplitter()->Sizing());
  // The borrowed event is given back.
  WORD other = 'A';
  edit->OnKeyDown(edit, other, {});
  // The lambda sees the key again, which proves that the original handler is back on the control.
  EXPECT_EQ(seen, 'A');
}

TEST_F(PanelSections, HidingTheCurrentPageChoosesTheNextAndTheLastPageCollapsesTheSplit) {
  View("A");
  View("B");
  View("C");
  View("D");
  MakeSplit(eSTHorizontal, 50, {"A", "B", "C"}, {"D"});
  Build();
  TPanelFrameSection* upper = Root->Node1()->Frame();
  ASSERT_EQ(upper->PageCount(), 3);
  // The last of three pages is chosen on purpose: when C goes, no page follows it, so the
  // selection falls back to index 1, the new last page.
  upper->SetCurrentPageIndex(2);
  EXPECT_EQ(upper->CurrentPageName(), "C");
  EXPECT_TRUE(upper->PageTabs->Visible());
  Root->HideView("C");
  EXPECT_EQ(upper->CurrentPageIndex(), 1);
  EXPECT_EQ(upper->CurrentPageName(), "B");
  // Hiding a view is also written to its panel layout, so a later build from the layout would not
  // bring the page back.
  EXPECT_FALSE(Layout.TopSection->IsPanelLayoutVisible("C"));

  // The lower section's only page: it closes and the split collapses; its layout leaf keeps the
  // hidden panel.
  Root->HideView("D");
  // Root takes over the remaining section with A and B, while the layout stays split. The two
  // trees may differ in shape, so code must not assume that a leaf node has a leaf layout.
  EXPECT_FALSE(Root->IsSplit());
  ASSERT_TRUE(Root->IsLeaf());
  EXPECT_EQ(Root->Frame()->PageCount(), 2);
  // The log covers both calls. Hiding C left the tree's shape alone and added nothing; only the
  // collapse tells the owner.
  EXPECT_EQ(Owner->Log, std::vector<std::string>{"SectionChanging"});
  EXPECT_FALSE(Layout.TopSection->IsLeaf());
  // The collapsed nodes wait for the owner to free them.
  ASSERT_EQ(Owner->Pending.size(), 2u);
}

TEST_F(PanelSections, ASectionWhoseLayoutLeafEmptiedClosesAndTheLeafIsMergedAway) {
  for (const char* name : {"A", "B", "C"}) View(name);
  MakeSplit(eSTHorizontal, 50, {"A", "B"}, {"C"});
  Build();
  ASSERT_TRUE(Root->IsSplit());
  // Here the panel is removed from the layout, not just hidden. Its leaf is then empty and need
  // not be kept, so the layout collapses along with the nodes, unlike after HideView.
  Layout.TopSection->SubNode2->RemovePanelLayout("C");
  // Changing the layout does not move the nodes by itself; this call brings them into line, and
  // here it returns true.
  EXPECT_TRUE(Root->SynchronizeWithLayout());
  EXPECT_TRUE(Layout.TopSection->IsLeaf());
  EXPECT_EQ(Layout.TopSection->NumPanelLayouts(), 2);
  ASSERT_TRUE(Root->IsLeaf());
  EXPECT_EQ(Root->Frame()->PageCount(), 2);
  EXPECT_EQ(Owner->Pending.size(), 2u);
}

TEST_F(PanelSections, ASplitWithOneVisibleSideShowsOneSectionUntilTheDocumentShowsBoth) {
  TGuiTestDocument schematic("SCH", "/a.SchDoc"), board("PCB", "/b.PcbDoc");
  TViewComponent* a = View("A");
  View("B");
  // A suits the board only, whereas B is registered below for both documents. The change of
  // document therefore has to add A's half and keep B's.
  Views.Suit(&board, nullptr, "A", a);
  // For the schematic only B suits: one section over the whole frame.
  FServerViews.push_back(std::make_unique<TGuiTestPanel>("B", true, "B"));
  auto* b = new TViewComponent(Form.get());
  b->SetExternalForm(FServerViews.back().get());
  Views.Suit(&schematic, nullptr, "B", b);
  Views.Suit(&board, nullptr, "B", b);
  MakeSplit(eSTVertical, 30, {"A"}, {"B"});
  // The node is made directly so that it starts with the schematic as its current document.
  Root = std::make_unique<TSectionNode>(Owner.get(), &schematic, nullptr, Layout.TopSection.get(), Parent);
  ASSERT_TRUE(Root->IsLeaf());
  // The single section covers the whole parent, with no 4 pixels set aside, as there is no
  // splitter.
  EXPECT_EQ(Root->Frame()->BoundsRect(), Bounds(0, 0, 300, 404));
  EXPECT_EQ(Root->Frame()->CurrentPageName(), "B");
  EXPECT_EQ(Root->GetSplitter(), nullptr);

  Root->SetCurrentDocument(&board, &board, nullptr);
  ASSERT_TRUE(Root->IsSplit());
  // The split uses the layout's ratio, untouched while only one side showed: 30 percent of 300 - 4
  // = 296 is 88.8, cut down to 88.
  EXPECT_EQ(Root->Half1()->Width(), 30 * 296 / 100);
  EXPECT_EQ(Root->Node2()->Frame()->CurrentPageName(), "B");
  // Root belongs to the fixture and would outlive the documents declared in this test, which it
  // still refers to.
  Root.reset();
}

TEST_F(PanelSections, TheCurrentPageFollowsTheActivePageOfTheDocumentKind) {
  TGuiTestDocument schematic("SCH", "/a.SchDoc");
  TViewComponent* a = View("A");
  TViewComponent* b = View("B");
  Views.Suit(&schematic, nullptr, "A", a);
  Views.Suit(&schematic, nullptr, "B", b);
  AddPanels(*Layout.TopSection, {"A", "B"});
  // The active page is kept for each document kind, with "DefaultEditor" used while there is no
  // document. The lower case "a" for SCH checks that the stored name finds its page in any case.
  Layout.TopSection->SetActivePageByKind("DefaultEditor", "B");
  Layout.TopSection->SetActivePageByKind("SCH", "a");
  Build();
  TPanelFrameSection* section = Root->Frame();
  EXPECT_EQ(section->CurrentPageName(), "B");
  section->SetCurrentDocument(&schematic, &schematic, nullptr);
  EXPECT_EQ(section->CurrentPageName(), "A");
  // The schematic is current, so this choice is stored under SCH and leaves the default editor's
  // entry alone.
  section->SetCurrentPageName("b");
  EXPECT_EQ(section->CurrentPageName(), "B");
  section->SetCurrentDocument(nullptr, nullptr, nullptr);
  // Back without a document: the default editor's page, and the schematic's choice was kept.
  EXPECT_EQ(section->CurrentPageName(), "B");
  // The stored name is the panel's own "B", though the page was asked for as "b".
  EXPECT_EQ(Layout.TopSection->GetActivePageByKind("SCH"), "B");
  // Any case finds the section of a panel layout.
  EXPECT_EQ(Root->GetSectionWithView("a"), section);
  EXPECT_TRUE(Root->IsPanelVisible("b"));
  // A has a page in this section but lies behind B's tab; a panel counts as visible only while its
  // page is the current one.
  EXPECT_FALSE(Root->IsPanelVisible("a"));
}

TEST_F(PanelSections, OnlyTheCornerSectionShowsCloseAndPinButtonsWhileTheLayoutMayChange) {
  for (const char* name : {"A", "B", "C"}) View(name);
  // Side by side; the right half split one above the other: its upper section is the corner.
  MakeSplit(eSTVertical, 50, {"A"}, {"B"});
  TPanelFrameSectionLayout& right = *Layout.TopSection->SubNode2;
  // Split(true) leaves B in the first sub node, so only the second needs a panel. The new split is
  // given its own direction, one above the other.
  right.Split(true);
  right.FSplitType = eSTHorizontal;
  AddPanels(*right.SubNode2, {"C"});
  Build();
  TPanelFrameSection* left = Root->Node1()->Frame();
  TPanelFrameSection* corner = Root->Node2()->Node1()->Frame();
  TPanelFrameSection* lower = Root->Node2()->Node2()->Frame();
  ASSERT_TRUE(left && corner && lower);
  // Pin and Unpin exclude each other: an unpinned frame offers Pin, a docked one Unpin, and that
  // only if popup buttons can be made. A loaded desktop layout takes away both and Close as well.
  const struct {
    const char* Name;
    bool Locked, Unpinned, Unpinnable;
    bool Close, Unpin, Pin;
  } cases[] = {
      {"docked", false, false, true, true, true, false},
      {"unpinned", false, true, true, true, false, true},
      {"without popup buttons", false, false, false, true, false, false},
      {"desktop layout loaded", true, false, true, false, false, false},
  };
  for (const auto& c : cases) {
    Client.DesktopLayoutLoaded = c.Locked;
    Owner->Unpinned = c.Unpinned;
    Owner->Unpinnable = c.Unpinnable;
    // Setting the flags on the client and the owner tells the sections nothing, so the buttons
    // must be updated explicitly for each case.
    Root->UpdateButtonsVisibility();
    EXPECT_EQ(corner->CloseButton->Visible(), c.Close) << c.Name;
    EXPECT_EQ(corner->UnpinButton->Visible(), c.Unpin) << c.Name;
    EXPECT_EQ(corner->PinButton->Visible(), c.Pin) << c.Name;
    // The list button moves no panels about, so it stays even while the layout is locked.
    EXPECT_TRUE(corner->PaneListButton->Visible()) << c.Name;
    for (TPanelFrameSection* other : {left, lower}) {
      EXPECT_FALSE(other->CloseButton->Visible()) << c.Name;
      EXPECT_FALSE(other->UnpinButton->Visible() || other->PinButton->Visible()) << c.Name;
    }
  }
}

TEST_F(PanelSections, HeaderPressesStartADragOnlyWhileTheLayoutIsUnlocked) {
  View("A");
  View("B");
  AddPanels(*Layout.TopSection, {"A", "B"});
  Build();
  std::vector<std::pair<TSectionNode*, bool>> drags;
  // The starter is shared by all sections and replaced here by one that only records. The previous
  // one is kept so that it can be put back.
  const TPanelDragStarter previous =
      SetPanelDragStarter([&](TSectionNode* node, bool activeTabOnly, ISectionTreeOwner*) {
        drags.emplace_back(node, activeTabOnly);
      });
  TPanelFrameSection* section = Root->Frame();
  section->TabsMouseDown(section->pnlHeader, TMouseButton::mbLeft, {}, 1, 1);
  Client.DesktopLayoutLoaded = true;
  section->TabsMouseDown(section->pnlHeader, TMouseButton::mbLeft, {}, 1, 1);
  // The starter is put back before the first assertion: a failed ASSERT leaves the test at once,
  // and the lambda refers to the local drags.
  SetPanelDragStarter(previous);
  // Two presses were made, but the second came while a desktop layout was loaded and must start
  // nothing.
  ASSERT_EQ(drags.size(), 1u);
  EXPECT_EQ(drags[0].first, Root.get());
  // A press on the header drags the whole section with its pages, so activeTabOnly is false.
  EXPECT_FALSE(drags[0].second);
}

TEST_F(PanelSections, ThePanelListTicksTheCurrentPageAndShowsTheChosenView) {
  View("A", "Files");
  View("B", "Messages");
  AddPanels(*Layout.TopSection, {"A", "B"});
  // B is hidden while the tree is built and made visible in the layout only afterwards. The
  // section then has one page but two panels to list, which shows that the menu is filled from the
  // layout and not from the pages.
  Layout.TopSection->GetPanelLayoutByName("B")->Visible = false;
  Build();
  TPanelFrameSection* section = Root->Frame();
  ASSERT_EQ(section->PageCount(), 1);
  Layout.TopSection->GetPanelLayoutByName("B")->Visible = true;
  TPanelMenu menu = section->PanelListMenu();
  ASSERT_EQ(menu.Items.size(), 2u);
  EXPECT_EQ(menu.Items[0].Caption, "Files");
  EXPECT_TRUE(menu.Items[0].Checked);
  EXPECT_FALSE(menu.Items[1].Checked);
  // Choosing an entry without a page creates the page and makes it current.
  menu.Items[1].OnClick();
  EXPECT_EQ(section->PageCount(), 2);
  EXPECT_EQ(section->CurrentPageName(), "B");
}

TEST_F(PanelSections, TheCloseMenuOffersRemoveOnlyForADuplicateAndAllowDockByTheDockSite) {
  TViewComponent* files = View("A", "Files");
  TViewComponent* copy = View("A 1", "Files");
  // The suffix marks this view as a duplicate of A; the plain view has none, so its menu offers no
  // "Remove".
  copy->SetSuffix(" 1");
  AddPanels(*Layout.TopSection, {"A"});
  Layout.DockSite = eDSTop;
  TPanelFrame* frame = MakeFrame(*Form, Layout);
  const TPanelMenu plain = frame->CloseMenu(files);
  ASSERT_NE(plain.Find("Close 'Files'"), nullptr);
  EXPECT_TRUE(plain.Find("Close 'Files'")->Enabled);
  EXPECT_EQ(plain.Find("Remove 'Files'"), nullptr);
  ASSERT_NE(plain.Find("Horizontally"), nullptr);
  // Docking at the top is horizontal docking. That direction is in use, so it is ticked and cannot
  // be switched off; the other may be changed freely.
  EXPECT_FALSE(plain.Find("Horizontally")->Enabled);
  EXPECT_TRUE(plain.Find("Vertically")->Enabled);
  EXPECT_TRUE(plain.Find("Horizontally")->Checked);
  const TPanelMenu duplicate = frame->CloseMenu(copy);
  EXPECT_NE(duplicate.Find("Remove '" + copy->Text() + "'"), nullptr);
  // The duplicate has no panel layout of its own name here: no "Allow Dock".
  EXPECT_EQ(duplicate.Find("Allow Dock"), nullptr);
  // Without popup buttons the frame menu offers no "Unpin".
  const TPanelMenu frameMenu = frame->FrameMenu();
  EXPECT_NE(frameMenu.Find("Close Frame"), nullptr);
  EXPECT_EQ(frameMenu.Find("Unpin"), nullptr);
}

TEST_F(PanelSections, AFrameFreesCollapsedNodesWhenItsMessageArrivesAndHidesWhenEmpty) {
  View("A");
  View("B");
  MakeSplit(eSTHorizontal, 50, {"A"}, {"B"});
  TPanelFrame* frame = MakeFrame(*Form, Layout);
  frame->SetBounds(0, 0, 300, 404);
  EXPECT_TRUE(frame->Visible());
  std::vector<TPanelFrame*> hidden;
  frame->OnFrameHidden = [&](::TObject*, TPanelFrame* f) { hidden.push_back(f); };
  frame->HideView("B");
  EXPECT_TRUE(frame->SectionNode()->IsLeaf());
  // Both nodes of the former split are still alive here. They are freed when the frame's own
  // message arrives, so a call that runs inside one of their sections can finish first.
  EXPECT_EQ(frame->PendingNodeCount(), 2);
  test::PumpPending();
  EXPECT_EQ(frame->PendingNodeCount(), 0);
  // A is still showing, so the collapse must not be reported as the frame being hidden.
  EXPECT_TRUE(hidden.empty());
  // The last visible panel goes: the frame hides itself and says so.
  frame->HideView("A");
  EXPECT_FALSE(frame->Visible());
  EXPECT_EQ(hidden, std::vector<TPanelFrame*>{frame});
  // The frame is the corner of its own tree: its header shows Close.
  frame->ShowView("A");
  EXPECT_TRUE(frame->Visible());
  EXPECT_TRUE(frame->GetFirstSection()->CloseButton->Visible());
  // Close from the header, of a split: every panel hidden and the frame hides once the message
  // arrives.
  frame->ShowView("B");
  // The layout kept its split while the panels were hidden, so showing B next to A builds two
  // sections again.
  ASSERT_TRUE(frame->SectionNode()->IsSplit());
  hidden.clear();
  TPanelFrameSection* corner = frame->SectionNode()->Node1()->Frame();
  ASSERT_TRUE(corner->CloseButton->Visible());
  corner->CloseButtonClick(nullptr);
  // Close is deferred as well: the frame stays visible until its message is handled, and only then
  // are the panels hidden and OnFrameHidden called.
  EXPECT_TRUE(frame->Visible());
  test::PumpPending();
  EXPECT_FALSE(frame->Visible());
  EXPECT_EQ(hidden, std::vector<TPanelFrame*>{frame});
  EXPECT_FALSE(Layout.TopSection->IsPanelLayoutVisible("A") || Layout.TopSection->IsPanelLayoutVisible("B"));
  EXPECT_EQ(frame->PendingNodeCount(), 0);
  frame->ShowView("A");
  int width = 10, height = 100;
  // The sizes passed in are those of the panel and are enlarged in place. With a single page only
  // the header's height is added and the width stays. The name is again found in any case.
  frame->GetFullBounds("a", width, height);
  EXPECT_EQ(width, 10);
  EXPECT_EQ(height, 100 + frame->GetFirstSection()->pnlHeader->Height());
}

TEST_F(PanelSections, UnpinningADockedFrameReplacesItsSectionsByPopupButtons) {
  for (const char* name : {"A", "B", "C"}) View(name);
  AddPanels(*Layout.TopSection, {"A", "B"});
  std::vector<std::string> hidden;
  {
    // Without popup buttons nothing unpins, and an unpinned layout shows docked, kept as it is.
    TPanelFrame* frame = MakeFrame(*Form, Layout);
    frame->SetUnpinned(true);
    EXPECT_FALSE(frame->Unpinned());
    EXPECT_EQ(Layout.State, ePSDocked);
    Layout.State = ePSUnpinned;
    frame->UpdateFromLayout();
    EXPECT_FALSE(frame->Unpinned());
    EXPECT_TRUE(frame->ExplorerFramePanel->Visible());
    EXPECT_EQ(Layout.State, ePSUnpinned);
    Layout.State = ePSDocked;
    // The next frame uses the same Layout, so this one must not remain attached to it.
    delete frame;
  }
  // While this object exists, popup buttons can be made, and only then does SetUnpinned have an
  // effect.
  TRecordingPopupButtonFactory buttons;
  TPanelFrame* frame = MakeFrame(*Form, Layout);
  frame->OnFrameHidden = [&](::TObject*, TPanelFrame*) { hidden.push_back("hidden"); };
  // A floating frame cannot be unpinned.
  Layout.State = ePSFloating;
  frame->SetUnpinned(true);
  EXPECT_FALSE(frame->Unpinned());
  EXPECT_EQ(Layout.State, ePSFloating);
  EXPECT_TRUE(hidden.empty());

  Layout.State = ePSDocked;
  Layout.DockSite = eDSLeft;
  frame->SetUnpinned(true);
  EXPECT_TRUE(frame->Unpinned());
  EXPECT_EQ(Layout.State, ePSUnpinned);
  // Unpinning reports the frame as hidden, although its strip remains: the sections are no longer
  // on show.
  EXPECT_EQ(hidden, std::vector<std::string>{"hidden"});
  EXPECT_FALSE(frame->ExplorerFramePanel->Visible());
  EXPECT_TRUE(frame->UnpinnedPanel->Visible());
  // With one section each page gets its own button, here for A and B.
  ASSERT_EQ(frame->PopupButtonCount(), 2);
  EXPECT_TRUE(frame->PopupButtons(0)->ShowsExactly(frame->GetFirstSection()->GetPages(0)));
  EXPECT_EQ(frame->Width(), TPanelFrame::UnpinnedThickness());
  EXPECT_EQ(TPanelFrame::UnpinnedThickness(), 28);

  // A second section: one button for the whole tree.
  frame->SetUnpinned(false);
  EXPECT_FALSE(frame->Unpinned());
  EXPECT_EQ(Layout.State, ePSDocked);
  EXPECT_TRUE(frame->ExplorerFramePanel->Visible());
  Layout.TopSection->Split(true);
  AddPanels(*Layout.TopSection->SubNode2, {"C"});
  frame->SynchronizeWithLayout();
  // The layout was split by hand, so the node tree is cleared and built again from it to get the
  // second section.
  frame->SectionNode()->Clear();
  frame->SectionNode()->Initialize(nullptr);
  ASSERT_EQ(frame->SectionNode()->GetSectionCount(), 2);
  // The first unpinning has already logged its buttons; clearing leaves only those of the next
  // one.
  buttons.Log.clear();
  frame->SetUnpinned(true);
  ASSERT_EQ(frame->PopupButtonCount(), 1);
  EXPECT_EQ(buttons.Log, std::vector<std::string>{"CreateSection 3"});
}

TEST_F(PanelSections, TheUnpinnedStripGrowsWithTheMainFormsFont) {
  TForm main(nullptr);
  main.Font().SetHeight(-22);
  int current = 0, stored = 0;
  SetFormTextHeight(&main, 1);
  // The first call stores a design height of 1 just so that the form's current text height can be
  // read. Half of that then becomes the design height, which makes the form look scaled to about
  // twice its size.
  ASSERT_TRUE(GetFormTextHeights(&main, current, stored));
  // The design-time height is that of a font half as high.
  SetFormTextHeight(&main, current / 2);
  TCustomForm* previous = Application->MainForm();
  Application->SetMainForm(&main);
  const int thickness = TPanelFrame::UnpinnedThickness();
  // The main form is a local variable, so the application gets its previous one back as soon as
  // the thickness has been read.
  Application->SetMainForm(previous);
  // This is 28 * current / design, rounded to the nearest by adding half the divisor first. If
  // current were 27, the design height would be 13 and the result (756 + 6) / 13 = 58.
  EXPECT_EQ(thickness, (28 * current + (current / 2) / 2) / (current / 2));
  EXPECT_GT(thickness, 28);
}

TEST_F(PanelSections, TheDropIndexAndTabInsertionOfAnUnpinnedLeftStrip) {
  TRecordingPopupButtonFactory buttons;
  View("A");
  View("B");
  AddPanels(*Layout.TopSection, {"A", "B"});
  Layout.DockSite = eDSLeft;
  TPanelFrame* frame = MakeFrame(*Form, Layout);
  frame->SetUnpinned(true);
  ASSERT_EQ(frame->PopupButtonCount(), 2);
  // The buttons are 24 wide with 2 pixels left free on either side of the 28 pixel strip, and they
  // follow each other downwards in steps of 40.
  EXPECT_EQ(frame->PopupButtons(0)->Control()->BoundsRect(), Bounds(2, 0, 24, 40));
  EXPECT_EQ(frame->PopupButtons(1)->Control()->BoundsRect(), Bounds(2, 40, 24, 40));
  const TPoint origin = frame->UnpinnedPanel->ClientToScreen({0, 0});
  // The Y values fall on the first button, on the second and below the last, which gives the index
  // after it. Across the strip both 2 and 26 count as inside, whereas 1 and 27 give -1.
  const struct {
    int X, Y, Index;
  } cases[] = {{10, 10, 0}, {10, 50, 1}, {10, 90, 2}, {2, 10, 0}, {26, 10, 0}, {1, 10, -1}, {27, 50, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(frame->GetDropIndex({origin.X + c.X, origin.Y + c.Y}), c.Index) << c.X << "," << c.Y;
  EXPECT_EQ(frame->GetTabInsertion(0), (TPoint{origin.X + 26, origin.Y}));
  // An index equal to the number of buttons is valid and marks the lower end of the last one, 2 *
  // 40 = 80.
  EXPECT_EQ(frame->GetTabInsertion(2), (TPoint{origin.X + 26, origin.Y + 80}));
}

TEST_F(PanelSections, ClosingAPopupsLastViewHidesItFiftyMillisecondsLaterAndThenTheFrame) {
  // The fake clock has to be there before the timer starts, so that the delay can be stepped
  // through exactly.
  test::TFakeClock clock;
  TRecordingPopupButtonFactory buttons;
  View("A");
  AddPanels(*Layout.TopSection, {"A"});
  TPanelFrame* frame = MakeFrame(*Form, Layout);
  frame->SetUnpinned(true);
  std::vector<TPanelFrame*> hidden;
  frame->OnFrameHidden = [&](::TObject*, TPanelFrame* f) { hidden.push_back(f); };
  ASSERT_EQ(frame->PopupButtonCount(), 1);
  auto* button = static_cast<TRecordingPopupButton*>(frame->PopupButtons(0));
  button->ShowPopup(false);
  // The test raises the event as the popup would. The button still shows straight after it,
  // because the event only starts the timer.
  button->Events.OnPopupClose(button);
  EXPECT_TRUE(button->Shown);
  // Another identifier changes nothing.
  frame->HandleTimerEvent(12345);
  EXPECT_TRUE(button->Shown);
  clock.Advance(49);
  EXPECT_TRUE(button->Shown);
  // This completes the 50 milliseconds. The popup closes and, as it held the last panel, the frame
  // hides too. The frame then has no buttons left, so the button pointer must not be used after
  // this step.
  clock.Advance(1);
  EXPECT_FALSE(frame->Visible());
  EXPECT_EQ(hidden, std::vector<TPanelFrame*>{frame});
  EXPECT_EQ(frame->PopupButtonCount(), 0);
  EXPECT_FALSE(Layout.TopSection->IsPanelLayoutVisible("A"));
}

// A hosted form's window that records the activation message it gets.
class TRecordingForm : public TPanel {
 public:
  using TPanel::TPanel;
  std::vector<std::pair<WPARAM, LPARAM>> Activations;

 protected:
  // The message is recorded first and then passed on, so the window behaves as any other panel.
  void WndProc(TMessage& msg) override {
    if (msg.Msg == WM_PANEL_SECTION_ACTIVATED) Activations.emplace_back(msg.WParam, msg.LParam);
    TPanel::WndProc(msg);
  }
};

TEST_F(PanelSections, AMousePressIntoAnUnfocusedSectionsFormFocusesItAndTellsTheForm) {
  View("A");
  TViewComponent* b = View("B");
  auto* form = new TRecordingForm(Form.get());
  // Making the form a child of B's view places it in the lower section, while the focus starts in
  // the upper one.
  form->SetParent(b);
  form->SetAlign(TAlign::alClient);
  MakeSplit(eSTHorizontal, 50, {"A"}, {"B"});
  Build();
  TPanelFrameSection* upper = Root->Node1()->Frame();
  TPanelFrameSection* lower = Root->Node2()->Frame();
  upper->SetFocus();
  ASSERT_TRUE(upper->IsFocused());
  ASSERT_TRUE(form->HandleAllocated());
  // Windows sends this message to the window under the mouse before it delivers the click, with
  // the top-level window and the hit test in its parameters. Sending it directly stands for a left
  // click inside the form.
  SendMessage(form->Handle(), WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(Form->Handle()),
              MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
  EXPECT_TRUE(lower->IsFocused());
  EXPECT_FALSE(upper->IsFocused());
  // Exactly one activation message is expected, with both parameters zero.
  EXPECT_EQ(form->Activations, (std::vector<std::pair<WPARAM, LPARAM>>{{0, 0}}));
}

TEST_F(PanelSections, SplittingALeafForADropAtASideGivesTheNewPanelItsShare) {
  View("A");
  View("B");
  // The share of 30 is the new panel's, but the layout stores that of the first half. Dropped left
  // or top, the new panel comes first and the ratio is 30; dropped right or bottom, it comes
  // second and the ratio is 100 - 30 = 70.
  const struct {
    TDropType Drop;
    TSplitType Type;
    int Ratio;
    bool OldFirst;
  } cases[] = {
      {eDTLeft, eSTVertical, 30, false},
      {eDTRight, eSTVertical, 70, true},
      {eDTTop, eSTHorizontal, 30, false},
      {eDTBottom, eSTHorizontal, 70, true},
  };
  for (const auto& c : cases) {
    Root.reset();
    // Nodes still waiting from the previous case are freed before the layout they were made for is
    // replaced.
    Owner->FreePending();
    Layout.TopSection = std::make_unique<TPanelFrameSectionLayout>(&Layout, nullptr);
    AddPanels(*Layout.TopSection, {"A"});
    Build();
    auto dropped = std::make_unique<TPanelFrameSectionLayout>(&Layout, nullptr);
    AddPanels(*dropped, {"B"});
    TPanelFrameSection *newFrame = nullptr, *oldFrame = nullptr;
    // The dropped layout is handed over and becomes part of the split one, so it must not be used
    // afterwards. The two sections come back through the last arguments.
    Root->SplitSection(c.Drop, std::move(dropped), 30, newFrame, oldFrame);
    ASSERT_TRUE(Root->IsSplit()) << c.Drop;
    EXPECT_EQ(Layout.TopSection->FSplitType, c.Type) << c.Drop;
    EXPECT_EQ(Layout.TopSection->SplitRatio, c.Ratio) << c.Drop;
    ASSERT_TRUE(newFrame && oldFrame) << c.Drop;
    EXPECT_EQ(oldFrame, (c.OldFirst ? Root->Node1() : Root->Node2())->Frame()) << c.Drop;
    EXPECT_EQ(oldFrame->CurrentPageName(), "A") << c.Drop;
    EXPECT_EQ(newFrame->CurrentPageName(), "B") << c.Drop;
  }
  // Adding as tabs changes nothing.
  TPanelFrameSection *newFrame = nullptr, *oldFrame = nullptr;
  Root->Node1()->SplitSection(eDTAddTabs, nullptr, 30, newFrame, oldFrame);
  // Callers have to expect two null sections for this drop type, which does not split.
  EXPECT_FALSE(newFrame || oldFrame);
}

TEST_F(PanelSections, TheTabInsertionPointAndTheDropIndexFollowTheTabs) {
  View("A", "First");
  View("B", "Second");
  AddPanels(*Layout.TopSection, {"A", "B"});
  Build();
  TPanelFrameSection* section = Root->Frame();
  test::PumpPending();
  TXpNiceTabSet* tabs = section->PageTabs;
  ASSERT_TRUE(tabs->Visible());
  const TRect first = tabs->TabRect(0), second = tabs->TabRect(1);
  // The mark stands 4 pixels inside the tab it goes before. After the last tab there is none to go
  // before, so index 2 uses that tab's right edge less 2.
  EXPECT_EQ(section->GetTabInsertion(0), tabs->ClientToScreen({first.Left + 4, 12}));
  EXPECT_EQ(section->GetTabInsertion(1), tabs->ClientToScreen({second.Left + 4, 12}));
  EXPECT_EQ(section->GetTabInsertion(2), tabs->ClientToScreen({second.Right - 2, 12}));
  // Both results start with values that are wrong for the first check, so a call that left them
  // alone would be noticed.
  TDropType type = eDTLeft;
  int index = -1;
  section->GetDropType(tabs->ClientToScreen({second.Left + 3, 5}), type, index);
  EXPECT_EQ(type, eDTAddTabs);
  EXPECT_EQ(index, 1);
  // Over the scroll box, outside the strip: after the last tab.
  section->GetDropType(section->ScrollBox->ClientToScreen({20, 20}), type, index);
  EXPECT_EQ(index, 2);
  // Unpinned, the owner's strip answers.
  Owner->Unpinned = true;
  Owner->DropIndex = 7;
  // The point no longer matters here: the index is whatever the owner answers.
  section->GetDropType({0, 0}, type, index);
  EXPECT_EQ(index, 7);
}

TEST_F(PanelSections, PaintingASectionIntoADcDrawsItsHeaderFormAndTabsAtTheirPlaces) {
  TViewComponent* a = View("A");
  View("B");
  auto* form = new TPanel(Form.get());
  form->SetParent(a);
  form->SetAlign(TAlign::alClient);
  form->SetBevelOuter(TPanelBevel::bvNone);
  auto* child = new TPanel(Form.get());
  child->SetParent(form);
  // The child is wider than the 300 pixel parent and 40 high, so it covers the point at 10, 10 in
  // the scroll box but not the one at 10, 100.
  child->SetBounds(0, 0, 500, 40);
  child->SetBevelOuter(TPanelBevel::bvNone);
  child->SetColor(static_cast<TColor>(0x2040E0));
  AddPanels(*Layout.TopSection, {"A", "B"});
  Build();
  TPanelFrameSection* section = Root->Frame();
  test::PumpPending();
  TBitmap picture;
  picture.SetSize(Parent->Width(), Parent->Height());
  // The whole picture starts in fuchsia, so a pixel that still has this colour was not painted.
  picture.Canvas().Brush().SetColor(clFuchsia);
  picture.Canvas().FillRect(Rect(0, 0, Parent->Width(), Parent->Height()));
  section->PaintToDC(picture.Canvas().Handle(), Parent);
  // The hosted form's child, inside the scroll box.
  const TPoint inForm = Parent->ScreenToClient(section->ScrollBox->ClientToScreen({10, 10}));
  EXPECT_EQ(test::PixelAt(picture, inForm.X, inForm.Y), static_cast<TColor>(0x2040E0));
  // The caption's place in the header: no longer the background.
  const TPoint inCaption = Parent->ScreenToClient(section->pnlCaption->ClientToScreen({section->pnlCaption->Width() - 2, 2}));
  EXPECT_NE(test::PixelAt(picture, inCaption.X, inCaption.Y), clFuchsia);
  // The tab strip.
  const TPoint inTabs = Parent->ScreenToClient(section->PageTabs->ClientToScreen({section->PageTabs->Width() - 2, 10}));
  EXPECT_NE(test::PixelAt(picture, inTabs.X, inTabs.Y), clFuchsia);
  // Nothing outside the section's controls is drawn: the scroll box's own face is left out.
  const TPoint belowForm = Parent->ScreenToClient(section->ScrollBox->ClientToScreen({10, 100}));
  EXPECT_EQ(test::PixelAt(picture, belowForm.X, belowForm.Y), clFuchsia);
}

}  // namespace panelsections
