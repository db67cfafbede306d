/*
 * Turns the command trees of a window kind into bars and links, and maps bar state back to layouts
 * and tree nodes. BuildBarsForWindowKind orders the trees by layout and passes each to
 * BuildBarFromTree, which finds or makes the bar and fills it through FillBarFromTree, AddNodeLink
 * and BuildNodeItem; a popup menu uses the last two as well. Sub-trees become TZebSubItem items
 * that call AddNodeLink for their own children, partly at once and the rest on opening. What ties
 * it together is the Data tag: a bar holds its tree, a built item holds its node, and freeing,
 * hiding and link lookup go by these tags.
 */
#include "gui/commands/BarBuilder.h"

#include <algorithm>
#include <vector>

#include "gui/commands/GUIPanelControls.h"
#include "gui/commands/PLBarDynamicItems.h"
#include "gui/commands/PLBarItems.h"
#include "bars/manager/XPBarControls.h"
#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBarPopupMenu.h"
#include "bars/manager/XPBars.h"
#include "bars/manager/XPBarsModule.h"
#include "bars/manager/XPDockControls.h"
#include "catalog/CommandTrees.h"
#include "gui/commands/PLControls.h"
#include "catalog/PLProcessLaunchers.h"
#include "catalog/ServerRecords.h"
#include "gui/layout/BarLayout.h"
#include "gui/layout/GUIToolsLayout.h"
#include "gui/layout/LayoutTypes.h"

namespace plbars {

using xpbars::TdxBarItemLink;
using xpbars::TdxBarItemLinks;
using xpbars::TxpBar;
using xpbars::TxpBarItem;
using xpbars::TxpBarManager;

namespace {

// The manager's items-loading state, left on every exit.
class TItemsLoading {
 public:
  explicit TItemsLoading(TxpBarManager* manager) : FManager(manager) {
    if (FManager) FManager->BeginItemsLoading();
  }
  ~TItemsLoading() {
    if (FManager) FManager->EndItemsLoading();
  }
  TItemsLoading(const TItemsLoading&) = delete;
  TItemsLoading& operator=(const TItemsLoading&) = delete;

 private:
  TxpBarManager* FManager;
};

gui::TComponent* ItemOwner(TxpBarManager* manager) { return manager ? manager->Owner() : nullptr; }

xpbars::TdxBarEmptyAction EmptyActionOf(TEmptyAction action) {
  switch (action) {
    case TEmptyAction::eHideOnEmpty:
      return xpbars::eHideOnEmpty;
    case TEmptyAction::eDisableOnEmpty:
      return xpbars::eDisableOnEmpty;
    default:
      return xpbars::eNoActionOnEmpty;
  }
}

// The link's change writes a user-resized width back into the launcher (looked up when it fires:
// the launcher may have gone meanwhile).
void BindLinkToLauncher(TdxBarItemLink* link, const TProcessLauncher* launcher) {
  // Capturing the link itself is sound because the handler is stored in that same link. The
  // launcher is captured by ID only, since its lifetime is not tied to the link.
  link->OnChange = [link, id = launcher->ID()](::TObject*) {
    if (TProcessLauncher* now = TProcessLauncher::ProcessLauncherFromID(id)) now->LinkChanged(link->UserWidthInForce());
  };
}

// The tag is read as the type BuildBarFromTree stores, TPLTree. Items are tagged as TPLTreeNode
// instead, so the two kinds of tag must not be mixed up.
TPLTree* TreeOfBar(const TxpBar* bar) { return bar ? bar->Data.As<TPLTree>() : nullptr; }

bool IsTreeBar(const TxpBar* bar) { return TreeOfBar(bar) != nullptr; }

// Frees the items the builder made for the links (those whose tag holds a tree node).
void FreeBuiltItems(TdxBarItemLinks* links) {
  for (int i = links->Count() - 1; i >= 0; --i) {
    // A delete in an earlier round may have shortened the list by more than one link, so the index
    // is tested again before it is used.
    if (i >= links->Count()) continue;
    TxpBarItem* item = links->GetItem(i)->Item();
    // Items without a node tag, such as the leading menu item, belong to someone else and stay
    // alive.
    if (!item || !item->Data.As<TPLTreeNode>()) continue;
    // The contents of a sub-menu go first, while its link list still exists.
    if (auto* sub = dynamic_cast<xpbars::TCustomxpBarSubItem*>(item)) FreeBuiltItems(sub->ItemLinks());
    delete item;
  }
}

TTreePopupShower& TreePopupShower() {
  // Returned by reference, so that SetTreePopupShower can replace the function that
  // PopupMenuFromTree later calls.
  static TTreePopupShower shower;
  return shower;
}

}  // namespace

// ---- TZebSubItem ----

const gui::TComponentClassInfo TZebSubItem::Class{
    "TZebSubItem", [](gui::TComponent* owner) -> gui::TComponent* { return new TZebSubItem(owner); }};

void TZebSubItem::FillLinksFromPLTree(bool quickLoad) {
  if (!PLTree) return;
  TClientImageListBatch batch;
  TItemsLoading loading(BarManager());
  bool pending = false;
  // Continues where the last fill stopped. For the children separator, A, B a quick load passes
  // the separator, links A with a group start and stops with LastLoadedIndex at 1; the next call
  // begins at 2 with B. The local pending flag loses nothing between the two calls, because the
  // quick load stops right after a link was made, which has cleared the flag.
  for (int i = LastLoadedIndex + 1; i < PLTree->NumOwnedResources(); ++i) {
    AddNodeLink(BarManager(), PLTree->GetChildNode(i), ItemLinks(), IgnoreHidden, pending, ShortcutsOnly);
    LastLoadedIndex = i;
    if (quickLoad && ItemLinks()->Count() > 0) break;
  }
}

void TZebSubItem::LoadAllLinks() {
  // Children added to the tree after this first full load are not picked up here. When the item
  // was filled completely on creation, the call finds no child left and just sets the flag.
  if (IsLoaded) return;
  FillLinksFromPLTree(false);
  IsLoaded = true;
}

xpbars::TdxBarSubMenuControl* TZebSubItem::CreateSubMenuControl(TxpBarManager* manager, TdxBarItemLinks* links) {
  return new xpbars::TxpBarSubMenuControl(manager, links);
}

void TZebSubItem::Popup() {
  // The links must be complete before the base class shows the menu.
  LoadAllLinks();
  xpbars::TxpBarSubItem::Popup();
}

void TZebSubItemControl::Activate(bool immediately) {
  // Activate and MouseDown both load first, because either may be the one that opens the sub-menu;
  // whichever comes second finds IsLoaded set and does nothing.
  if (auto* sub = dynamic_cast<TZebSubItem*>(SubItem())) sub->LoadAllLinks();
  TdxBarSubItemControl::Activate(immediately);
}

void TZebSubItemControl::MouseDown(bool byMouse) {
  if (auto* sub = dynamic_cast<TZebSubItem*>(SubItem())) sub->LoadAllLinks();
  TdxBarSubItemControl::MouseDown(byMouse);
}

namespace {
const xpbars::TdxBarItemControlClassInfo ZebSubItemControlClass{
    "TZebSubItemControl",
    [](TdxBarItemLink* link) -> xpbars::TdxBarItemControl* { return new TZebSubItemControl(link); }};
}  // namespace

void RegisterBarBuilderItems() {
  // Each registration is skipped when the lookup already finds a control class for the item class,
  // so the function can be called repeatedly.
  if (!xpbars::BarItemControlClassOf(&TZebSubItem::Class))
    xpbars::RegisterBarItemClass(&TZebSubItem::Class, &ZebSubItemControlClass);
  if (!xpbars::BarItemControlClassOf(&TZebDynamicSubItem::Class))
    xpbars::RegisterBarItemClass(&TZebDynamicSubItem::Class, &xpbars::SubItemControlClass);
}

// ---- Nodes ----

void AddNodeLink(TxpBarManager* manager, TPLTreeNode* node, TdxBarItemLinks* links, bool ignoreHidden,
                 bool& pendingSeparator, bool shortcutsOnly) {
  if (!node) return;
  // A separator makes no link; it only marks the next link that gets an item as the start of a
  // group. Several separators in a row therefore count as one, and a trailing one has no effect.
  if (dynamic_cast<TPLTreeSeparator*>(node)) {
    pendingSeparator = true;
    return;
  }
  // The link must exist first, since BuildNodeItem assigns the item to it. When no item results,
  // the link is removed and pendingSeparator stays set: with A, separator, B, C and no item for B,
  // the group starts at C.
  TdxBarItemLink* link = links->Add();
  if (!BuildNodeItem(manager, link, node, ignoreHidden, shortcutsOnly)) {
    delete link;
    return;
  }
  if (pendingSeparator) link->SetBeginGroup(true);
  pendingSeparator = false;
}

TxpBarItem* BuildNodeItem(TxpBarManager* manager, TdxBarItemLink* link, TPLTreeNode* node, bool ignoreHidden,
                          bool shortcutsOnly) {
  gui::TComponent* owner = ItemOwner(manager);
  TxpBarItem* item = nullptr;
  // A sub-tree gets an item in every case, even when none of its children passes the shortcutsOnly
  // or ignoreHidden test; both settings are handed to the sub-item, which applies them to its
  // children.
  if (auto* tree = dynamic_cast<TPLTree*>(node)) {
    auto* sub = new TZebSubItem(owner);
    sub->ShortcutsOnly = shortcutsOnly;
    sub->IgnoreHidden = ignoreHidden;
    sub->PLTree = tree;
    sub->SetEmptyAction(EmptyActionOf(tree->EmptyAction));
    sub->SetCaption(tree->Caption);
    sub->SetImageIndex(ClientImageList().GetImageIndex(tree->ImageFile));
    sub->SetHint(tree->Hint);
    if (tree->ColumnCount > 0) sub->ShowOnlyButtons(tree->ColumnCount);
    // The tag is what lets FreeBuiltItems recognize the item as the builder's and TreeNodeOfLink
    // find the node again.
    sub->Data = xpbars::TTypedRef::Of<TPLTreeNode>(node);
    link->SetItem(sub);
    // A sub-tree may carry a launcher of its own; its item then follows that launcher's action
    // like a command does.
    if (TProcessLauncher* own = tree->ProcessLauncher()) {
      TCustomServerAction* action = FindOrCreateServerAction(own, manager ? manager->MainForm() : nullptr);
      action->UpdateState();
      sub->SetAction(action);
      BindLinkToLauncher(link, own);
    }
    // Only a tree without an action on empty is content with the quick load. One that hides or
    // disables itself when empty gets all its children now.
    sub->FillLinksFromPLTree(tree->EmptyAction == TEmptyAction::eNoActionOnEmpty);
    return sub;
  }
  auto* treeLink = dynamic_cast<TPLLink*>(node);
  if (!treeLink) return nullptr;
  TProcessLauncher* launcher = treeLink->ProcessLauncher();
  if (!launcher) return nullptr;
  // In shortcutsOnly mode a command needs at least one of its two shortcuts to get an item.
  if (shortcutsOnly && launcher->ShortCut1().Text().empty() && launcher->ShortCut2().Text().empty()) return nullptr;
  TCustomServerAction* action = FindOrCreateServerAction(launcher, manager ? manager->MainForm() : nullptr);
  // The state is refreshed before Visible is asked below, so that the decision does not rest on an
  // outdated value.
  action->UpdateState();
  if (ignoreHidden && !action->Visible()) return nullptr;
  // A dynamic launcher becomes a sub-menu item that gets its caption and image here; for the
  // others CreatePLBarItem chooses the kind of item, and no item means no link.
  if (launcher->IsDynamic()) {
    auto* dynamic = new TZebDynamicSubItem(owner);
    dynamic->SetCaption(launcher->Caption);
    dynamic->SetImageIndex(ClientImageList().GetImageIndex(launcher->ImageFile));
    item = dynamic;
  } else {
    item = dynamic_cast<TxpBarItem*>(CreatePLBarItem(launcher, action, owner));
    if (!item) return nullptr;
  }
  item->Data = xpbars::TTypedRef::Of<TPLTreeNode>(node);
  link->SetItem(item);
  // The stored width is set before the change handler is bound, so that it is not written back to
  // the launcher as if the user had resized the link. A width of 0 leaves the link's own default.
  if (launcher->EditorWidth != 0) link->SetUserWidth(launcher->EditorWidth);
  item->SetAction(action);
  BindLinkToLauncher(link, launcher);
  return item;
}

// ---- Bars ----

void FillBarFromTree(TxpBarManager* manager, TxpBar* bar, TPLTree* tree, TxpBarItem* leadingMenuItem,
                     bool shortcutsOnly) {
  TdxBarItemLinks* links = bar->ItemLinks();
  // The items made for the old links go with them (the leading item is not the builder's).
  FreeBuiltItems(links);
  // Clearing also drops links to items that FreeBuiltItems spared, so the leading item is linked
  // anew below.
  links->Clear();
  // It has to be the first link: TreeIndexOfLink recognizes it by its position and its missing
  // node tag and leaves it out of the count.
  if (bar->IsMainMenu() && leadingMenuItem) links->Add()->SetItem(leadingMenuItem);
  // Hidden commands keep their links on a bar (ignoreHidden is false below), in contrast to a
  // popup menu, where they are left out.
  bool pending = false;
  for (int i = 0; i < tree->NumOwnedResources(); ++i)
    AddNodeLink(manager, tree->GetChildNode(i), links, false, pending, shortcutsOnly);
}

void ApplyBarLayout(TxpBarManager*, TxpBar* bar, const TBarLayout& layout) {
  const TxpBarDockingStyle style = DockSiteToDockingStyle(layout.DockSite);
  bar->SetDockingStyle(style);
  bar->SetFloatLeft(layout.FloatLeft);
  bar->SetFloatTop(layout.FloatTop);
  bar->SetRow(layout.DockRow);
  bar->SetFloatClientWidth(layout.FloatWidth);
  // A negative offset becomes 0; kRightAlignedDockOffset passes unchanged, as there is no upper
  // limit here.
  const int offset = std::max(0, layout.DockOffset);
  // The one stored offset runs along the dock edge: it is the top on a vertical side and the left
  // everywhere else. StoreBarPositionsInLayout reads it back by the same rule.
  if (xpbars::IsVerticalStyle(style)) bar->SetDockedTop(offset);
  else bar->SetDockedLeft(offset);
  bar->SetOneOnRow(false);
}

TxpBar* BuildBarFromTree(TxpBarManager* manager, TPLTree* tree, TBarLayout* layout, TxpBarItem* leadingMenuItem,
                         bool applyLayout, bool rebuildItems, bool shortcutsOnly, bool mainMenu) {
  // The tree's ID serves as the bar's name, so a later call finds the same bar again instead of
  // making a second one.
  TxpBar* bar = manager->BarByName(tree->ID());
  const bool isNew = bar == nullptr;
  if (isNew) {
    bar = new xpbars::TxpDxBar();
    bar->SetCollection(manager->Bars());
    bar->SetName(tree->ID());
    // This tag makes it a tree bar; without it HideTreeBars and HideFloatingTreeBars would pass it
    // over.
    bar->Data = xpbars::TTypedRef::Of<TPLTree>(tree);
  }
  // Must come before the fill, because FillBarFromTree adds the leading menu item only to a bar
  // already marked as the main menu.
  bar->SetIsMainMenu(mainMenu);
  bar->SetCaption(tree->Caption);
  // An empty bar is filled even without rebuildItems. That is how a bar emptied by
  // ClearBarsOfWindowKind gets its links back on the next build.
  if (rebuildItems || isNew || bar->ItemLinks()->Count() == 0)
    FillBarFromTree(manager, bar, tree, leadingMenuItem, shortcutsOnly);
  // A new bar is placed whenever there is a layout; an existing one moves only when applyLayout
  // asks for it.
  if ((applyLayout || isNew) && layout) ApplyBarLayout(manager, bar, *layout);
  return bar;
}

void BuildBarsForWindowKind(TxpBarManager* manager, TServerWindowKind* kind, TToolsLayout* layout, bool rebuildItems,
                            bool customizing, TxpBarItem* leadingMenuItem, bool ribbonMode) {
  if (!manager || !kind || !layout) return;
  std::vector<TServerWindowKind::TCreatedBar> bars;
  kind->GetAvailableBars(bars);
  // Bars with a layout come first, in layout order.
  size_t j = 0;
  // The first j entries are already in place, and each match is swapped to position j. With bars
  // A, B, C, D and layouts for C, then A, the first swap gives C, B, A, D and the second C, A, B,
  // D.
  for (int i = 0; i < layout->NumBars() && j < bars.size(); ++i) {
    const TBarLayout* barLayout = layout->GetBarLayout(i);
    if (!SameText(barLayout->DocumentKind, kind->Name)) continue;
    auto found = std::find_if(bars.begin() + static_cast<std::ptrdiff_t>(j), bars.end(),
                              [&](const auto& bar) { return SameText(bar.ID, barLayout->BarName); });
    if (found == bars.end()) continue;
    std::iter_swap(bars.begin() + static_cast<std::ptrdiff_t>(j), found);
    ++j;
  }
  std::vector<TxpBar*> toShow;
  {
    TClientImageListBatch batch;
    // Bars are built from the last to the first. Asking for the layout creates a missing one, so
    // even a bar skipped below ends up with a layout.
    for (auto entry = bars.rbegin(); entry != bars.rend(); ++entry) {
      TBarLayout* barLayout = layout->GetOrCreateBarLayoutByName(entry->ID, kind->Name);
      const TBarType type = kind->GetBarType(entry->ID);
      // Hotkey tables are built only while customizing. An inactive bar is just skipped: one that
      // is already visible is not hidden here.
      if ((type == btHotkeyTable && !customizing) || !barLayout->Active) continue;
      TxpBar* bar = BuildBarFromTree(manager, entry->Tree, barLayout, leadingMenuItem, true, rebuildItems,
                                     type == btHotkeyTable, type == btMenu);
      // In ribbon mode the other bars are still built and filled, but not made visible.
      if (!ribbonMode || type == btHotkeyTable) toShow.push_back(bar);
    }
  }
  // Bars are shown only after all are built and the image-list batch has ended, in ascending row
  // order and, within a row, in the order they were built.
  int lastRow = 0;
  for (TxpBar* bar : toShow) lastRow = std::max(lastRow, bar->Row());
  for (int row = 0; row <= lastRow; ++row)
    for (TxpBar* bar : toShow)
      if (bar->Row() == row) bar->SetVisible(true);
}

void ShowHideBarByTreeID(TxpBarManager* manager, const std::string& treeID, TBarLayout* layout) {
  TPLTree* tree = TPLTree::PLTreeFromID(treeID);
  if (!manager || !tree) return;
  // Neither layout nor items are forced, so an existing bar with links keeps its place and
  // content, while a new one is filled and placed. Without a layout the visibility stays as it is.
  TxpBar* bar = BuildBarFromTree(manager, tree, layout, nullptr, false, false, false, false);
  if (layout) bar->SetVisible(layout->Active);
}

namespace {
// Whether the bar is one of the builder's and carries no panel frame.
bool IsPlainTreeBar(const TxpBar* bar) { return IsTreeBar(bar) && bar->IsRegularBar(); }
}  // namespace

void HideTreeBars(TxpBarManager* manager) {
  if (!manager) return;
  // The bars to hide are collected before the first one is hidden, then hidden from the highest
  // row down, the reverse of the order in which BuildBarsForWindowKind shows them.
  std::vector<TxpBar*> shown;
  int lastRow = 0;
  for (int i = 0; i < manager->Bars()->Count(); ++i) {
    TxpBar* bar = manager->Bars()->GetItem(i);
    if (!bar->Visible() || !IsPlainTreeBar(bar)) continue;
    shown.push_back(bar);
    lastRow = std::max(lastRow, bar->Row());
  }
  for (int row = lastRow; row >= 0; --row)
    for (TxpBar* bar : shown)
      if (bar->Row() == row) {
        bar->SetVisible(false);
        bar->SetOneOnRow(false);
      }
}

void HideFloatingTreeBars(TxpBarManager* manager) {
  if (!manager) return;
  for (int i = 0; i < manager->Bars()->Count(); ++i) {
    TxpBar* bar = manager->Bars()->GetItem(i);
    // The docking style dsNone means floating; docked tree bars stay visible.
    if (bar->Visible() && IsPlainTreeBar(bar) && bar->GetDockingStyle() == dsNone) {
      bar->SetVisible(false);
      bar->SetOneOnRow(false);
    }
  }
}

void ClearBarsOfWindowKind(TxpBarManager* manager, TServerWindowKind* kind) {
  if (!manager || !kind) return;
  std::vector<TServerWindowKind::TCreatedBar> bars;
  kind->GetAvailableBars(bars);
  for (const auto& entry : bars)
    if (TxpBar* bar = manager->BarByName(entry.ID)) {
      // The items are freed before their links go, since they are found through the links. The bar
      // itself remains, empty, and is refilled by the next build.
      FreeBuiltItems(bar->ItemLinks());
      bar->ItemLinks()->Clear();
    }
}

void FreeLinkedItems(TdxBarItemLinks* links) {
  for (int i = links->Count() - 1; i >= 0; --i) {
    if (i >= links->Count()) continue;
    TxpBarItem* item = links->GetItem(i)->Item();
    if (!item) continue;
    // Unlike FreeBuiltItems this asks for no node tag and deletes every linked item, so it suits
    // only links whose items all belong to the caller, like those of the temporary popup menu.
    if (auto* sub = dynamic_cast<xpbars::TxpBarSubItem*>(item)) FreeLinkedItems(sub->ItemLinks());
    delete item;
  }
}

void SetTreePopupShower(TTreePopupShower shower) { TreePopupShower() = std::move(shower); }

bool PopupMenuFromTree(TxpBarManager* manager, TPLTree* tree, TPoint screenPoint) {
  if (!manager || !tree) return false;
  TClientImageListBatch batch;
  auto menu = std::make_unique<xpbars::TdxBarPopupMenu>(nullptr);
  menu->SetBarManager(manager);
  bool shown = false;
  // The outer try frees the items when building or showing fails; the inner one makes sure that
  // BeginActionUpdate is matched by EndActionUpdate before the exception travels on.
  try {
    manager->BeginActionUpdate();
    try {
      bool pending = false;
      for (int i = 0; i < tree->NumOwnedResources(); ++i)
        AddNodeLink(manager, tree->GetChildNode(i), menu->ItemLinks(), true, pending, false);
      menu->ItemLinks()->UpdateActions();
    } catch (...) {
      manager->EndActionUpdate();
      throw;
    }
    manager->EndActionUpdate();
    // The menu is shown only if at least one item is not ivNever; otherwise nothing pops up and
    // the answer is false.
    bool anyVisible = false;
    for (int i = 0; i < menu->ItemLinks()->Count(); ++i) {
      TxpBarItem* item = menu->ItemLinks()->GetItem(i)->Item();
      if (item && item->Visible() != xpbars::ivNever) anyVisible = true;
    }
    if (anyVisible) {
      shown = true;
      // The items are freed right after this call and the menu goes when the function returns, so
      // a shower must not return while the menu is still in use, nor keep a reference to it.
      if (TreePopupShower()) TreePopupShower()(*menu, screenPoint);
      else menu->Popup(screenPoint.X, screenPoint.Y);
    }
  } catch (...) {
    FreeLinkedItems(menu->ItemLinks());
    throw;
  }
  FreeLinkedItems(menu->ItemLinks());
  return shown;
}

void StoreBarPositionsInLayout(TxpBarManager* manager, TToolsLayout* layout, const std::string& kindName) {
  if (!manager || !layout) return;
  for (int i = 0; i < manager->Bars()->Count(); ++i) {
    TxpBar* bar = manager->Bars()->GetItem(i);
    TBarLayout* barLayout = layout->GetBarLayoutByName(bar->Name(), kindName);
    // Bars without a layout for this window kind are passed over; none is created here.
    if (!barLayout) continue;
    const TxpBarDockingStyle style = bar->GetDockingStyle();
    barLayout->State = style != dsNone ? eBSDocked : eBSFloating;
    barLayout->DockSite = DockingStyleToDockSite(style);
    barLayout->FloatLeft = bar->FloatLeft();
    barLayout->FloatTop = bar->FloatTop();
    barLayout->FloatWidth = bar->FloatClientWidth();
    barLayout->DockRow = bar->Row();
    if (xpbars::IsVerticalStyle(style)) {
      barLayout->DockOffset = bar->DockedTop();
      continue;
    }
    barLayout->DockOffset = bar->DockedLeft();
    xpbars::TCustomdxBarControl* control = bar->GetControl();
    xpbars::TdxDockControl* dock = bar->GetRealDockControl();
    // A docked bar that reaches the end of its dock is stored with the marker instead of its
    // position: at left 500 with width 300 in a dock 800 wide, 500 + 300 >= 800 gives 100000,
    // while at left 400 it stays 400.
    if (control && dock && style != dsNone && control->Width() + bar->DockedLeft() >= dock->Width())
      barLayout->DockOffset = kRightAlignedDockOffset;
  }
}

// ---- Links back to the trees ----

TPLTree* TreeOfLinks(const TdxBarItemLinks* links) {
  if (!links) return nullptr;
  if (TxpBar* bar = links->OwnerBar()) return TPLTree::PLTreeFromID(bar->Name());
  // A sub-menu item whose tag is a node but not a tree gives nil through the second cast.
  if (auto* item = links->Owner().As<TxpBarItem>())
    if (dynamic_cast<xpbars::TCustomxpBarSubItem*>(item)) return dynamic_cast<TPLTree*>(item->Data.As<TPLTreeNode>());
  return nullptr;
}

TPLTreeNode* TreeNodeOfLink(const TdxBarItemLink* link) {
  TxpBarItem* item = link ? link->Item() : nullptr;
  return item ? item->Data.As<TPLTreeNode>() : nullptr;
}

// Links and the tree's non-separator children correspond one to one in order; the leading
// application-menu link of a main-menu bar is not counted. The first link stands for the first
// non-separator child; a later one for the child just after its predecessor's, past the separators
// that follow when it begins a group (group side off) or does not begin one (group side on).
int TreeIndexOfLink(const TPLTree* tree, const TdxBarItemLink* link, bool groupSide) {
  if (!tree || !link || !link->Links()) return -1;
  const TdxBarItemLinks* links = link->Links();
  int position = links->IndexOf(link);
  const TxpBar* bar = links->OwnerBar();
  // The leading link is known by its missing node tag. On such a bar the link at index 1 counts as
  // position 0, and the leading link itself becomes -1 and has no tree index.
  if (bar && bar->IsMainMenu() && links->Count() > 0 && !TreeNodeOfLink(links->GetItem(0))) --position;
  if (position < 0) return -1;
  const int count = tree->NumOwnedResources();
  auto isSeparator = [&](int i) { return dynamic_cast<TPLTreeSeparator*>(tree->GetChildNode(i)) != nullptr; };
  // The child of the position-th non-separator, or count when there are fewer.
  auto childOf = [&](int n) {
    // The counter drops only at non-separators, because the first test cuts the expression short.
    // For A, separator, B, C, childOf(1) passes A and the separator and answers 2.
    for (int i = 0; i < count; ++i)
      if (!isSeparator(i) && n-- == 0) return i;
    return count;
  };
  if (position == 0) return childOf(0);
  // The limit matters when childOf finds too few children and answers count, which plus one would
  // lie past the end.
  int index = std::min(count, childOf(position - 1) + 1);
  // For A, separator, B, C, the link of B begins a group and index starts at 1, the separator.
  // With groupSide off it moves on to 2, B itself; with groupSide on it stays at 1, before the
  // separator.
  if (link->BeginGroup() != groupSide)
    while (index < count && isSeparator(index)) ++index;
  return index;
}

}  // namespace plbars
