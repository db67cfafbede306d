// The bar builder: the command trees of a window kind become the bars of a document window's bar
// manager (one bar per tree, one link per node), placed by the kind's bar layouts; sub-menus fill
// from their sub-trees on demand; one-shot popup menus come from a tree; tree bars are shown and
// hidden row by row, emptied when their resources change, and their positions go back into the
// layout. A bar whose Data holds its tree is a tree bar; other bars are never touched. The builder
// never frees the trees, launchers or layouts it reads. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "bars/manager/XPBarSubItems.h"
#include "bars/manager/XPItemControls.h"
#include "platform/Geometry.h"

class TPLTree;
class TPLTreeNode;
class TServerWindowKind;
class TToolsLayout;
class TBarLayout;

namespace xpbars {
class TdxBarPopupMenu;
}

namespace plbars {

// The offset that marks a bar at the right end of its row.
inline constexpr int kRightAlignedDockOffset = 100000;

// A sub-menu of a sub-tree, filled lazily: the first child only (QuickLoad) until it opens, when the
// rest follows once.
class TZebSubItem : public xpbars::TxpBarSubItem {
 public:
  explicit TZebSubItem(gui::TComponent* owner) : xpbars::TxpBarSubItem(owner) {}
  std::string ClassName() const override { return "TZebSubItem"; }
  static const gui::TComponentClassInfo Class;
  gui::TComponentClass ClassType() const override { return &Class; }

  TPLTree* PLTree = nullptr;
  bool ShortcutsOnly = false;
  bool IgnoreHidden = false;
  int LastLoadedIndex = -1;
  bool IsLoaded = false;

  // Turns the children after LastLoadedIndex into links; with quickLoad it stops once the sub-menu
  // has a link. Inside an image-list batch and the manager's items-loading state.
  void FillLinksFromPLTree(bool quickLoad);
  // The rest of the children, once.
  void LoadAllLinks();
  void Popup() override;
  // The host's sub-menu window, which takes drags like the bar windows.
  xpbars::TdxBarSubMenuControl* CreateSubMenuControl(xpbars::TxpBarManager* manager,
                                                     xpbars::TdxBarItemLinks* links) override;
  // Shows only buttons, in that many columns.
  void ShowOnlyButtons(int columns) {
    fDisplayOnlyButtons = true;
    fColumnCount = columns;
  }
};

// The sub-item control that loads all links before its sub-menu opens.
class TZebSubItemControl : public xpbars::TdxBarSubItemControl {
 public:
  using TdxBarSubItemControl::TdxBarSubItemControl;
  void Activate(bool immediately) override;
  void MouseDown(bool byMouse) override;
};

// Registers TZebSubItem with TZebSubItemControl and the dynamic sub-item with the plain sub-item
// control.
void RegisterBarBuilderItems();

// ---- The operations ----

void BuildBarsForWindowKind(xpbars::TxpBarManager* manager, TServerWindowKind* kind, TToolsLayout* layout,
                            bool rebuildItems, bool customizing, xpbars::TxpBarItem* leadingMenuItem, bool ribbonMode);
xpbars::TxpBar* BuildBarFromTree(xpbars::TxpBarManager* manager, TPLTree* tree, TBarLayout* layout,
                                 xpbars::TxpBarItem* leadingMenuItem, bool applyLayout, bool rebuildItems,
                                 bool shortcutsOnly, bool mainMenu);
void FillBarFromTree(xpbars::TxpBarManager* manager, xpbars::TxpBar* bar, TPLTree* tree,
                     xpbars::TxpBarItem* leadingMenuItem, bool shortcutsOnly);
void ApplyBarLayout(xpbars::TxpBarManager* manager, xpbars::TxpBar* bar, const TBarLayout& layout);
// Nothing for an ID that names no command tree.
void ShowHideBarByTreeID(xpbars::TxpBarManager* manager, const std::string& treeID, TBarLayout* layout);
void HideTreeBars(xpbars::TxpBarManager* manager);
void HideFloatingTreeBars(xpbars::TxpBarManager* manager);
// Every tree bar of the kind loses its links (the items the builder made for them are freed).
void ClearBarsOfWindowKind(xpbars::TxpBarManager* manager, TServerWindowKind* kind);
// Frees the items of the links, last first, descending first into the links of sub-menu items.
void FreeLinkedItems(xpbars::TdxBarItemLinks* links);
// Shows a temporary popup menu of the tree's visible commands at the screen point; answers whether
// it was shown. The items and the menu are freed in every case.
bool PopupMenuFromTree(xpbars::TxpBarManager* manager, TPLTree* tree, TPoint screenPoint);
// How a tree popup is shown (default: the menu's own Popup, which returns when it closes); empty
// restores the default.
using TTreePopupShower = std::function<void(xpbars::TdxBarPopupMenu& menu, TPoint screenPoint)>;
void SetTreePopupShower(TTreePopupShower shower);
void StoreBarPositionsInLayout(xpbars::TxpBarManager* manager, TToolsLayout* layout, const std::string& kindName);

void AddNodeLink(xpbars::TxpBarManager* manager, TPLTreeNode* node, xpbars::TdxBarItemLinks* links,
                 bool ignoreHidden, bool& pendingSeparator, bool shortcutsOnly);
// The item for the node given to the link; nil (the link left without item) when none results.
xpbars::TxpBarItem* BuildNodeItem(xpbars::TxpBarManager* manager, xpbars::TdxBarItemLink* link, TPLTreeNode* node,
                                  bool ignoreHidden, bool shortcutsOnly);

// ---- Links back to the trees ----

// The tree of a bar (by the bar's name) or of a sub-menu item (its tag); nil otherwise.
TPLTree* TreeOfLinks(const xpbars::TdxBarItemLinks* links);
// The tree node the link's item was built from; nil when its tag holds none.
TPLTreeNode* TreeNodeOfLink(const xpbars::TdxBarItemLink* link);
// The child index of the tree that corresponds to the link's position (see the .cpp).
int TreeIndexOfLink(const TPLTree* tree, const xpbars::TdxBarItemLink* link, bool groupSide);

}  // namespace plbars
