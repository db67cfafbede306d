// The bar builder: trees to links with their group breaks, the bars of a window kind by type,
// layout and row, lazy sub-menus, tree popups, positions back into the layout, links back to trees.
#include "tests/gui/commands/CommandBarsTestSupport.h"

#include "bars/manager/XPBarControls.h"
#include "bars/manager/XPBarPopupMenu.h"
#include "catalog/ServerRecords.h"
#include "gui/layout/BarLayout.h"
#include "gui/layout/GUIToolsLayout.h"

namespace cmdbars {
namespace {

using Strings = std::vector<std::string>;
using namespace plbars;

// Tests name trees by ID, give them a bar type in Kind and a place in Layout, and Build() turns
// the three into bars of Form->Manager. Bar() then finds a bar by its tree's ID. The launchers
// come from the constructor, so a tree can name any of them; a name without a launcher, such as
// "Missing", stands for a broken link.
class BarBuilder : public CommandBarsTest {
 protected:
  BarBuilder() {
    Command("Cmd");
    // Answers every state request with Visible off, so a link to it counts as nothing to show in a
    // tree popup.
    Command("Hidden", [](const std::string&) {
      TCommandState state;
      state.Visible = false;
      return state;
    });
    for (const char* id : {"A", "B", "C", "D"}) Launcher(id, "Cmd");
    // A command whose editor kind gives no link on a bar; the group break test uses it as a node
    // that drops out.
    Launcher("Slider", "Cmd", {{"EditorKind", "Slider"}});
    Launcher("Keyed", "Cmd", {{"Shortcut1", "Ctrl+K"}});
    Launcher("Hid", "Hidden");
    Kind.Name = "TEXT";
  }
  // A tree of the nodes ("-" a separator, else a launcher ID).
  TPLTree* TreeOf(const std::string& id, const Strings& nodes) {
    TPLTree* tree = Tree(id);
    for (const std::string& node : nodes) Add(tree, node);
    return tree;
  }
  // The entry is found or made under the kind name "TEXT", the same as Kind.Name. The pointer goes
  // back to the test, which may still change it before Build(), as for Active or the floating
  // position.
  TBarLayout* LayoutOf(const std::string& bar, int row, TDockSite site = eDSTop, int offset = 0) {
    TBarLayout* layout = Layout.GetOrCreateBarLayoutByName(bar, "TEXT");
    layout->DockRow = row;
    layout->DockSite = site;
    layout->DockOffset = offset;
    return layout;
  }
  // Can be called again in one test: later calls work on the bars the earlier ones left, which the
  // shortcut table, show order and clearing tests rely on.
  void Build(bool customizing = false, bool ribbon = false) {
    BuildBarsForWindowKind(Form->Manager, &Kind, &Layout, false, customizing, nullptr, ribbon);
  }
  xpbars::TxpBar* Bar(const std::string& name) { return Form->Manager->BarByName(name); }

  TServerWindowKind Kind;
  TToolsLayout Layout;
};

// A separator makes no link of its own; it marks the next link that is really made. In "A", "-",
// "Missing", "B" the missing launcher gives no link, so the break passes on to B and the captions
// are "A", "|B". Two separators in a row give one break, and a trailing one leaves no trace.
TEST_F(BarBuilder, SeparatorsAndDroppedLinksGiveGroupBreaks) {
  struct TCase {
    Strings Nodes, Captions;
  } cases[] = {
      {{"-", "A", "B"}, {"|A", "B"}},
      {{"A", "-", "-", "B"}, {"A", "|B"}},
      {{"A", "B", "-"}, {"A", "B"}},
      {{"A", "-", "Missing", "B"}, {"A", "|B"}},
      {{"A", "-", "Slider", "B"}, {"A", "|B"}},
      {{"-", "-"}, {}},
  };
  int n = 0;
  for (const TCase& c : cases) {
    // The number keeps the IDs apart (T1, T2 and so on), since each bar takes its name from its
    // tree's ID.
    TPLTree* tree = TreeOf("T" + std::to_string(++n), c.Nodes);
    xpbars::TxpBar* bar = BuildBarFromTree(Form->Manager, tree, nullptr, nullptr, false, false, false, false);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(Captions(bar->ItemLinks()), c.Captions) << "case " << n;
    EXPECT_EQ(bar->Data.As<TPLTree>(), tree);
    EXPECT_EQ(bar->Name(), tree->ID());
  }
}

// Separators count as nodes but not as links. The nodes are A 0, "-" 1, B 2, "-" 3, "-" 4, C 5, so
// links 0, 1 and 2 map back to the nodes 0, 2 and 5.
TEST_F(BarBuilder, ItemsKnowTheirNodesAndLinksMapBackToTheTree) {
  TPLTree* tree = TreeOf("Main", {"A", "-", "B", "-", "-", "C"});
  xpbars::TxpBar* bar = BuildBarFromTree(Form->Manager, tree, nullptr, nullptr, false, false, false, false);
  xpbars::TdxBarItemLinks* links = bar->ItemLinks();
  ASSERT_EQ(links->Count(), 3);
  EXPECT_EQ(TreeOfLinks(links), tree);
  EXPECT_EQ(TreeNodeOfLink(links->GetItem(1)), tree->GetChildNode(2));
  EXPECT_EQ(TreeIndexOfLink(tree, links->GetItem(0), false), 0);
  EXPECT_EQ(TreeIndexOfLink(tree, links->GetItem(1), false), 2) << "past the separator before a group";
  // With the last argument true the answer is the index of the separator in front of B, which is
  // 1, instead of B's own 2.
  EXPECT_EQ(TreeIndexOfLink(tree, links->GetItem(1), true), 1) << "the group side stays before it";
  EXPECT_EQ(TreeIndexOfLink(tree, links->GetItem(2), false), 5);
  // A resized editor link writes its width back into the launcher through the link's change.
  TProcessLauncher* launcher = TProcessLauncher::ProcessLauncherFromID("A");
  links->GetItem(0)->SetUserWidth(120);
  EXPECT_EQ(launcher->EditorWidth, 120);
}

TEST_F(BarBuilder, AKindWithoutCreatedBarsBuildsNothingAndAnUnknownTreeIsIgnored) {
  Kind.SetBarType("NoSuchTree", btToolbar);
  Build();
  EXPECT_EQ(Form->Manager->Bars()->Count(), 0);
  ShowHideBarByTreeID(Form->Manager, "NoSuchTree", LayoutOf("NoSuchTree", 0));
  EXPECT_EQ(Form->Manager->Bars()->Count(), 0);
}

// Of the three launchers only "Keyed" has a shortcut, so A and B must be missing from the table.
// The first build, without customising, must make no bar at all.
TEST_F(BarBuilder, AShortcutTableIsBuiltOnlyWhileCustomisingWithCommandsThatHaveAShortcut) {
  TreeOf("Keys", {"A", "Keyed", "B"});
  Kind.SetBarType("Keys", btHotkeyTable);
  Build();
  EXPECT_EQ(Bar("Keys"), nullptr);
  Build(true);
  ASSERT_NE(Bar("Keys"), nullptr);
  EXPECT_EQ(Captions(Bar("Keys")->ItemLinks()), (Strings{"Keyed"}));
  EXPECT_TRUE(Bar("Keys")->Visible());
}

// Row and docking side are checked although the bars stay hidden: ribbon mode suppresses only the
// showing, not the placing.
TEST_F(BarBuilder, InRibbonModeMenusAndToolbarsAreBuiltAndPlacedButHidden) {
  TreeOf("Menu", {"A"});
  TreeOf("Tools", {"B"});
  Kind.SetBarType("Menu", btMenu);
  Kind.SetBarType("Tools", btToolbar);
  LayoutOf("Tools", 2, eDSBottom);
  Build(false, true);
  ASSERT_TRUE(Bar("Menu") && Bar("Tools"));
  EXPECT_TRUE(Bar("Menu")->IsMainMenu());
  EXPECT_EQ(Bar("Tools")->Row(), 2);
  EXPECT_EQ(Bar("Tools")->GetDockingStyle(), dsBottom);
  EXPECT_FALSE(Bar("Menu")->Visible());
  EXPECT_FALSE(Bar("Tools")->Visible());
}

// R0a and R0b share row 0 and were laid out in that order, so R0b shows first, then R0a, and R1 of
// row 1 comes last, although its layout was made first.
TEST_F(BarBuilder, BarsShowFromTheTopRowDownAndWithinARowInReverseLayoutOrder) {
  for (const char* id : {"R1", "R0a", "R0b", "Off"}) {
    TreeOf(id, {"A"});
    Kind.SetBarType(id, btToolbar);
  }
  LayoutOf("R1", 1);
  LayoutOf("R0a", 0);
  LayoutOf("R0b", 0);
  LayoutOf("Off", 0)->Active = false;
  Build();
  Strings shown;
  for (const char* id : {"R1", "R0a", "R0b"})
    Bar(id)->OnVisibleChanged = [&shown, id](::TObject*) { shown.push_back(id); };
  // The handlers can only be attached once the first build has made the bars. Hiding them lets a
  // second build show them again, this time with the order recorded.
  HideTreeBars(Form->Manager);
  for (const char* id : {"R1", "R0a", "R0b"}) EXPECT_FALSE(Bar(id)->Visible()) << id;
  // Drops whatever the hiding itself recorded, so that only the second build's changes are
  // compared.
  shown.clear();
  Build();
  EXPECT_EQ(shown, (Strings{"R0b", "R0a", "R1"}));
  EXPECT_EQ(Bar("Off"), nullptr) << "an inactive layout is skipped";
}

TEST_F(BarBuilder, PositionsGoBackIntoTheLayout) {
  TreeOf("Left", {"A"});
  TreeOf("Right", {"B"});
  TreeOf("Float", {"C"});
  for (const char* id : {"Left", "Right", "Float"}) Kind.SetBarType(id, btToolbar);
  LayoutOf("Left", 0, eDSLeft, 7);
  LayoutOf("Right", 0, eDSTop, kRightAlignedDockOffset);
  TBarLayout* floating = LayoutOf("Float", 0, eDSNone);
  floating->FloatLeft = 30;
  floating->FloatTop = 40;
  Build();
  // A fresh layout with bare entries, so that the values read back can only come from the bars and
  // not from the layout they were built with.
  TToolsLayout stored;
  for (const char* id : {"Left", "Right", "Float"}) stored.GetOrCreateBarLayoutByName(id, "TEXT");
  StoreBarPositionsInLayout(Form->Manager, &stored, "TEXT");
  const TBarLayout* left = stored.GetBarLayoutByName("Left", "TEXT");
  EXPECT_EQ(left->DockSite, eDSLeft);
  // Compared with where the bar really sits, not with the 7 asked for; for a bar docked at the
  // left the offset runs down the side, hence the top.
  EXPECT_EQ(left->DockOffset, Bar("Left")->DockedTop());
  EXPECT_EQ(stored.GetBarLayoutByName("Right", "TEXT")->DockOffset, kRightAlignedDockOffset)
      << "a toolbar at the right end of its row";
  const TBarLayout* floated = stored.GetBarLayoutByName("Float", "TEXT");
  EXPECT_EQ(floated->State, eBSFloating);
  EXPECT_EQ(floated->DockSite, eDSNone);
  EXPECT_EQ(floated->FloatLeft, 30);
  EXPECT_EQ(floated->FloatTop, 40);
}

// Both sub-trees hold the same three commands and differ only in EmptyAction. The lazy one has a
// single link until it is opened, while the one that hides when empty has its three links as soon
// as the bar is built.
TEST_F(BarBuilder, SubMenusLoadLazilyUnlessTheyHideOrDisableWhenEmpty) {
  TPLTree* lazy = TreeOf("Lazy", {"A", "B", "C"});
  TPLTree* whole = TreeOf("Whole", {"A", "B", "C"});
  whole->EmptyAction = TEmptyAction::eHideOnEmpty;
  TPLTree* top = Tree("Top");
  Add(top, lazy);
  Add(top, whole);
  xpbars::TxpBar* bar = BuildBarFromTree(Form->Manager, top, nullptr, nullptr, false, false, false, false);
  ASSERT_EQ(bar->ItemLinks()->Count(), 2);
  auto* lazyItem = dynamic_cast<TZebSubItem*>(bar->ItemLinks()->GetItem(0)->Item());
  auto* wholeItem = dynamic_cast<TZebSubItem*>(bar->ItemLinks()->GetItem(1)->Item());
  ASSERT_TRUE(lazyItem && wholeItem);
  EXPECT_EQ(lazyItem->ItemLinks()->Count(), 1);
  EXPECT_EQ(lazyItem->EmptyAction(), xpbars::eNoActionOnEmpty);
  EXPECT_EQ(wholeItem->ItemLinks()->Count(), 3);
  EXPECT_EQ(wholeItem->EmptyAction(), xpbars::eHideOnEmpty);
  // Opening the sub-menu is what replaces the single link by the three real ones and sets
  // IsLoaded.
  lazyItem->Popup();
  EXPECT_EQ(Captions(lazyItem->ItemLinks()), (Strings{"A", "B", "C"}));
  EXPECT_TRUE(lazyItem->IsLoaded);
  // Loading must close what it opens: the manager's loading state and the image list's update
  // count are both back at rest afterwards.
  EXPECT_FALSE(Form->Manager->InItemsLoading());
  EXPECT_EQ(ClientImageList().UpdateCount(), 0);
}

TEST_F(BarBuilder, ATreePopupShowsOnlyWithAVisibleCommandAndLeavesNothing) {
  std::vector<int> shownWith;
  // The shower stands in for the real popup and notes how many links the menu has at that moment.
  // It is called only when there is something to show.
  SetTreePopupShower([&](xpbars::TdxBarPopupMenu& menu, TPoint) { shownWith.push_back(menu.ItemLinks()->Count()); });
  const int components = Form->ComponentCount();
  EXPECT_FALSE(PopupMenuFromTree(Form->Manager, TreeOf("AllHidden", {"Hid", "-", "Hid"}), {10, 10}));
  EXPECT_TRUE(shownWith.empty());
  EXPECT_TRUE(PopupMenuFromTree(Form->Manager, TreeOf("Some", {"Hid", "A", "-", "B"}), {10, 10}));
  // Of "Hid", "A", "-", "B" only A and B count, the separator being no link, which makes 2.
  EXPECT_EQ(shownWith, (std::vector<int>{2}));
  EXPECT_EQ(Form->ComponentCount(), components + 3) << "the items went; the commands' actions (Hid, A, B) belong to the form";
  // The shower refers to a local of this test, so it must be taken out before the test returns.
  SetTreePopupShower({});
}

// Clearing removes the links and their items but keeps the bar, so Bar("Tools") is still found and
// the next build fills it again with the same two commands.
TEST_F(BarBuilder, ClearingAKindEmptiesItsBarsAndARebuildRefillsThem) {
  TreeOf("Tools", {"A", "B"});
  Kind.SetBarType("Tools", btToolbar);
  Build();
  ASSERT_EQ(Bar("Tools")->ItemLinks()->Count(), 2);
  const int components = Form->ComponentCount();
  ClearBarsOfWindowKind(Form->Manager, &Kind);
  EXPECT_EQ(Bar("Tools")->ItemLinks()->Count(), 0);
  EXPECT_EQ(Form->ComponentCount(), components - 2) << "the items made for the links are freed";
  Build();
  EXPECT_EQ(Bar("Tools")->ItemLinks()->Count(), 2);
}

}  // namespace
}  // namespace cmdbars
