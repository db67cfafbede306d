// Panel sections and their node tree, offscreen: sizing a split, the splitter, showing and hiding
// views, collapsing a split, following a document change and the header buttons; the panel frame
// that holds them: its menus, the deferred free of collapsed nodes and hiding when empty.
#include <gtest/gtest.h>

#include <memory>

#include "gui/layout/PanelFrameLayout.h"
#include "gui/panels/GUIPanel.h"
#include "gui/panels/GUIPanelSection.h"
#include "gui/panels/GUIViewComponent.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Messages.h"
#include "platform/gui/testing/GuiTesting.h"
#include "tests/gui/GUIManagerTestSupport.h"
#include "tests/support/FakeLayoutViewQueries.h"
#include "tests/support/NullClient.h"
#include "tests/support/RecordingSectionOwner.h"
#include "xp/XPExtPanels.h"
#include "xp/controls/XPButton.h"
#include "xp/controls/XPTabSet.h"

using namespace gui;

namespace {

// The client: whether the "DesktopLayout" preference set of "WorkspaceManager" is loaded.
class TSectionTestClient : public TNullClient {
 public:
  HRESULT IsPreferenceSetLoaded(const std::string& group, const std::string& name, int32_t& loaded) override {
    loaded = DesktopLayoutLoaded && group == "WorkspaceManager" && name == "DesktopLayout" ? -1 : 0;
    return S_OK;
  }
  bool DesktopLayoutLoaded = false;
};

class PanelSections : public ::testing::Test {
 protected:
  PanelSections() : FScoped(&Client) {
    Application->Initialize();
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(0, 0, 320, 420);
    Parent = new TXPExtPanel(Form.get());
    Parent->SetParent(Form.get());
    Parent->SetKind(epkSimple);
    Parent->SetBounds(0, 0, 300, 404);
    Owner = std::make_unique<TRecordingSectionOwner>(Form.get());
    Form->Show();
    test::PumpPending();
  }
  ~PanelSections() override {
    Root.reset();
    Owner->FreePending();
    Form.reset();
  }

  // A view of that name with that caption, suiting no document.
  TViewComponent* View(const std::string& name, const std::string& caption = {}) {
    FServerViews.push_back(std::make_unique<TGuiTestPanel>(name, true, caption.empty() ? name : caption));
    auto* view = new TViewComponent(Form.get());
    view->SetExternalForm(FServerViews.back().get());
    Views.Suit(nullptr, nullptr, name, view);
    return view;
  }
  // A leaf holding the named panels.
  static void AddPanels(TPanelFrameSectionLayout& section, std::initializer_list<const char*> names) {
    for (const char* name : names) {
      auto panel = std::make_unique<TPanelLayout>();
      panel->ViewName = name;
      section.InsertLocalPanelLayout(std::move(panel));
    }
  }
  // The top section split in two leaves holding the given panels.
  void MakeSplit(TSplitType type, int ratio, std::initializer_list<const char*> first,
                 std::initializer_list<const char*> second) {
    TPanelFrameSectionLayout& top = *Layout.TopSection;
    top.Split(true);
    top.FSplitType = type;
    top.SplitRatio = ratio;
    AddPanels(*top.SubNode1, first);
    AddPanels(*top.SubNode2, second);
  }
  void Build() { Root = std::make_unique<TSectionNode>(Owner.get(), nullptr, nullptr, Layout.TopSection.get(), Parent); }

  TSectionTestClient Client;
  TFakeLayoutViewQueries Views;
  std::unique_ptr<TForm> Form;
  TXPExtPanel* Parent = nullptr;
  std::unique_ptr<TRecordingSectionOwner> Owner;
  TPanelFrameLayout Layout{nullptr};
  std::unique_ptr<TSectionNode> Root;

 private:
  TScopedClient FScoped;
  std::vector<std::unique_ptr<TGuiTestPanel>> FServerViews;
};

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
    Root.reset();
    Layout.TopSection = std::make_unique<TPanelFrameSectionLayout>(&Layout, nullptr);
    MakeSplit(c.Type, 50, {"A"}, {"B"});
    Build();
    ASSERT_TRUE(Root->IsSplit());
    EXPECT_EQ(Root->Half1()->BoundsRect(), c.Panel1);
    EXPECT_EQ(Root->GetSplitter()->BoundsRect(), c.Splitter);
    EXPECT_EQ(Root->Half2()->BoundsRect(), c.Panel2);
    EXPECT_EQ(Root->GetSplitter()->Kind(), c.Type == eSTHorizontal ? skHorizontal : skVertical);
    EXPECT_EQ(Root->GetSplitter()->Cursor(), c.Type == eSTHorizontal ? crVSplit : crHSplit);
  }
}

TEST_F(PanelSections, AMovedSplitterStoresTheRatioRoundedHalfToEven) {
  View("A");
  View("B");
  MakeSplit(eSTHorizontal, 50, {"A"}, {"B"});
  Build();
  const struct {
    int Position, Ratio;
  } cases[] = {{98, 24}, {102, 26}, {200, 50}, {0, 0}};
  for (const auto& c : cases) {
    Root->SplitterMoved(Root->GetSplitter(), c.Position);
    EXPECT_EQ(Layout.TopSection->SplitRatio, c.Ratio) << c.Position;
    EXPECT_EQ(Root->Half1()->Height(), c.Ratio * 400 / 100) << c.Position;
  }
}

TEST_F(PanelSections, ShowingAViewGivesItsHalfAtLeastAQuarter) {
  View("A");
  View("B");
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
  test::PumpPending();
  test::MouseMove(window, {50, 21});
  test::PumpPending();
  test::MouseRelease(window, {50, 21});
  test::PumpPending();
  EXPECT_EQ(Layout.TopSection->SplitRatio, 0);
  EXPECT_EQ(Root->Half1()->Height(), 0);

  Root->SplitterMoved(Root->GetSplitter(), 200);
  ASSERT_EQ(Layout.TopSection->SplitRatio, 50);
  // Escape during the drag goes to the active control, whose key event the splitter borrowed.
  auto* edit = new TXPExtPanel(Form.get());
  edit->SetParent(Form.get());
  edit->SetBounds(0, 404, 10, 10);
  Form->ActiveControl = edit;
  WORD seen = 0;
  edit->OnKeyDown = [&](::TObject*, WORD& key, TShiftState) { seen = key; };
  test::MousePress(window, {50, 201});
  test::PumpPending();
  test::MouseMove(window, {50, 300});
  test::PumpPending();
  WORD escape = VK_ESCAPE;
  edit->OnKeyDown(edit, escape, {});
  test::MouseRelease(window, {50, 300});
  test::PumpPending();
  EXPECT_EQ(Layout.TopSection->SplitRatio, 50);
  EXPECT_FALSE(Root->GetSplitter()->Sizing());
  // The borrowed event is given back.
  WORD other = 'A';
  edit->OnKeyDown(edit, other, {});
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
  upper->SetCurrentPageIndex(2);
  EXPECT_EQ(upper->CurrentPageName(), "C");
  EXPECT_TRUE(upper->PageTabs->Visible());
  Root->HideView("C");
  EXPECT_EQ(upper->CurrentPageIndex(), 1);
  EXPECT_EQ(upper->CurrentPageName(), "B");
  EXPECT_FALSE(Layout.TopSection->IsPanelLayoutVisible("C"));

  // The lower section's only page: it closes and the split collapses; its layout leaf keeps the
  // hidden panel.
  Root->HideView("D");
  EXPECT_FALSE(Root->IsSplit());
  ASSERT_TRUE(Root->IsLeaf());
  EXPECT_EQ(Root->Frame()->PageCount(), 2);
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
  Layout.TopSection->SubNode2->RemovePanelLayout("C");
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
  Views.Suit(&board, nullptr, "A", a);
  // For the schematic only B suits: one section over the whole frame.
  auto* b = new TViewComponent(Form.get());
  TGuiTestPanel bPanel("B", true, "B");
  b->SetExternalForm(&bPanel);
  Views.Suit(&schematic, nullptr, "B", b);
  Views.Suit(&board, nullptr, "B", b);
  MakeSplit(eSTVertical, 30, {"A"}, {"B"});
  Root = std::make_unique<TSectionNode>(Owner.get(), &schematic, nullptr, Layout.TopSection.get(), Parent);
  ASSERT_TRUE(Root->IsLeaf());
  EXPECT_EQ(Root->Frame()->BoundsRect(), Bounds(0, 0, 300, 404));
  EXPECT_EQ(Root->Frame()->CurrentPageName(), "B");
  EXPECT_EQ(Root->GetSplitter(), nullptr);

  Root->SetCurrentDocument(&board, &board, nullptr);
  ASSERT_TRUE(Root->IsSplit());
  EXPECT_EQ(Root->Half1()->Width(), 30 * 296 / 100);
  EXPECT_EQ(Root->Node2()->Frame()->CurrentPageName(), "B");
  Root.reset();
}

TEST_F(PanelSections, TheCurrentPageFollowsTheActivePageOfTheDocumentKind) {
  TGuiTestDocument schematic("SCH", "/a.SchDoc");
  TViewComponent* a = View("A");
  TViewComponent* b = View("B");
  Views.Suit(&schematic, nullptr, "A", a);
  Views.Suit(&schematic, nullptr, "B", b);
  AddPanels(*Layout.TopSection, {"A", "B"});
  Layout.TopSection->SetActivePageByKind("DefaultEditor", "B");
  Layout.TopSection->SetActivePageByKind("SCH", "a");
  Build();
  TPanelFrameSection* section = Root->Frame();
  EXPECT_EQ(section->CurrentPageName(), "B");
  section->SetCurrentDocument(&schematic, &schematic, nullptr);
  EXPECT_EQ(section->CurrentPageName(), "A");
  section->SetCurrentPageName("b");
  EXPECT_EQ(section->CurrentPageName(), "B");
  section->SetCurrentDocument(nullptr, nullptr, nullptr);
  // Back without a document: the default editor's page, and the schematic's choice was kept.
  EXPECT_EQ(section->CurrentPageName(), "B");
  EXPECT_EQ(Layout.TopSection->GetActivePageByKind("SCH"), "B");
  // Any case finds the section of a panel layout.
  EXPECT_EQ(Root->GetSectionWithView("a"), section);
  EXPECT_TRUE(Root->IsPanelVisible("b"));
  EXPECT_FALSE(Root->IsPanelVisible("a"));
}

TEST_F(PanelSections, OnlyTheCornerSectionShowsCloseAndPinButtonsWhileTheLayoutMayChange) {
  for (const char* name : {"A", "B", "C"}) View(name);
  // Side by side; the right half split one above the other: its upper section is the corner.
  MakeSplit(eSTVertical, 50, {"A"}, {"B"});
  TPanelFrameSectionLayout& right = *Layout.TopSection->SubNode2;
  right.Split(true);
  right.FSplitType = eSTHorizontal;
  AddPanels(*right.SubNode2, {"C"});
  Build();
  TPanelFrameSection* left = Root->Node1()->Frame();
  TPanelFrameSection* corner = Root->Node2()->Node1()->Frame();
  TPanelFrameSection* lower = Root->Node2()->Node2()->Frame();
  ASSERT_TRUE(left && corner && lower);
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
    Root->UpdateButtonsVisibility();
    EXPECT_EQ(corner->CloseButton->Visible(), c.Close) << c.Name;
    EXPECT_EQ(corner->UnpinButton->Visible(), c.Unpin) << c.Name;
    EXPECT_EQ(corner->PinButton->Visible(), c.Pin) << c.Name;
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
  const TPanelDragStarter previous =
      SetPanelDragStarter([&](TSectionNode* node, bool activeTabOnly, ISectionTreeOwner*) {
        drags.emplace_back(node, activeTabOnly);
      });
  TPanelFrameSection* section = Root->Frame();
  section->TabsMouseDown(section->pnlHeader, TMouseButton::mbLeft, {}, 1, 1);
  Client.DesktopLayoutLoaded = true;
  section->TabsMouseDown(section->pnlHeader, TMouseButton::mbLeft, {}, 1, 1);
  SetPanelDragStarter(previous);
  ASSERT_EQ(drags.size(), 1u);
  EXPECT_EQ(drags[0].first, Root.get());
  EXPECT_FALSE(drags[0].second);
}

TEST_F(PanelSections, ThePanelListTicksTheCurrentPageAndShowsTheChosenView) {
  View("A", "Files");
  View("B", "Messages");
  AddPanels(*Layout.TopSection, {"A", "B"});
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
  menu.Items[1].OnClick();
  EXPECT_EQ(section->PageCount(), 2);
  EXPECT_EQ(section->CurrentPageName(), "B");
}

// A frame over the fixture's layout, inside the form.
TPanelFrame* MakeFrame(TForm& form, TPanelFrameLayout& layout) {
  auto* frame = new TPanelFrame(&form);
  frame->SetParent(&form);
  frame->Hide();
  frame->Initialize(&layout);
  return frame;
}

TEST_F(PanelSections, TheCloseMenuOffersRemoveOnlyForADuplicateAndAllowDockByTheDockSite) {
  TViewComponent* files = View("A", "Files");
  TViewComponent* copy = View("A 1", "Files");
  copy->SetSuffix(" 1");
  AddPanels(*Layout.TopSection, {"A"});
  Layout.DockSite = eDSTop;
  TPanelFrame* frame = MakeFrame(*Form, Layout);
  const TPanelMenu plain = frame->CloseMenu(files);
  ASSERT_NE(plain.Find("Close 'Files'"), nullptr);
  EXPECT_TRUE(plain.Find("Close 'Files'")->Enabled);
  EXPECT_EQ(plain.Find("Remove 'Files'"), nullptr);
  ASSERT_NE(plain.Find("Horizontally"), nullptr);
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
  EXPECT_EQ(frame->PendingNodeCount(), 2);
  test::PumpPending();
  EXPECT_EQ(frame->PendingNodeCount(), 0);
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
  ASSERT_TRUE(frame->SectionNode()->IsSplit());
  hidden.clear();
  TPanelFrameSection* corner = frame->SectionNode()->Node1()->Frame();
  ASSERT_TRUE(corner->CloseButton->Visible());
  corner->CloseButtonClick(nullptr);
  EXPECT_TRUE(frame->Visible());
  test::PumpPending();
  EXPECT_FALSE(frame->Visible());
  EXPECT_EQ(hidden, std::vector<TPanelFrame*>{frame});
  EXPECT_FALSE(Layout.TopSection->IsPanelLayoutVisible("A") || Layout.TopSection->IsPanelLayoutVisible("B"));
  EXPECT_EQ(frame->PendingNodeCount(), 0);
  frame->ShowView("A");
  int width = 10, height = 100;
  frame->GetFullBounds("a", width, height);
  EXPECT_EQ(width, 10);
  EXPECT_EQ(height, 100 + frame->GetFirstSection()->pnlHeader->Height());
}

}  // namespace
