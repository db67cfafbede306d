/*
 * Gives items a link collection of their own, which makes either a sub-menu or a list that another
 * menu splices in. A menu calls AddListedItemLinks to put copies of a container's visible links
 * into its own collection, and DeleteListedItemLinks at the same index to take them out. The
 * container's visible count must not change between the two calls, because the second deletes by
 * count.
 */
#include "bars/manager/XPBarSubItems.h"

#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBarSubMenu.h"

namespace xpbars {

const gui::TComponentClassInfo TxpBarSubItem::Class = gui::ComponentClassOf<TxpBarSubItem>("TxpBarSubItem");
const gui::TComponentClassInfo TdxBarContainerItem::Class =
    gui::ComponentClassOf<TdxBarContainerItem>("TdxBarContainerItem");

TdxBarSubMenuControl* TCustomxpBarSubItem::NewSubMenuControl(TxpBarManager* manager) {
  return new TdxBarSubMenuControl(manager, ItemLinks());
}

TCustomxpBarSubItem::TCustomxpBarSubItem(gui::TComponent* owner)
    : TxpBarItem(owner),
      FItemLinks(std::make_unique<TdxBarItemLinks>(BarManager(), TTypedRef::Of<TCustomxpBarSubItem>(this))) {}

TCustomxpBarSubItem::~TCustomxpBarSubItem() { FItemLinks.reset(); }

void TCustomxpBarSubItem::BarManagerChanged() {
  if (FItemLinks) FItemLinks->SetBarManager(BarManager());
}

// Guards against menus that hold themselves. If A's menu holds B, asking B whether it can contain
// A gives false, because A's links already reach B.
bool TCustomxpBarSubItem::CanContainItem(const TxpBarItem* item) const {
  const auto* sub = dynamic_cast<const TCustomxpBarSubItem*>(item);
  if (!sub) return true;
  return sub != this && !sub->ItemLinks()->HasItem(this);
}

void TxpBarSubItem::UpdateEmpty() {
  TxpBarManager* manager = BarManager();
  if (manager && manager->GetIsCustomizing()) {
    SetEnabled(true);
    return;
  }
  if (FEmptyAction == eNoActionOnEmpty) return;
  // Actions are updated before the scan, so any visibility they change still counts.
  ItemLinks()->UpdateActions();
  bool anyShown = false;
  for (int i = 0; i < ItemLinks()->Count() && !anyShown; ++i) {
    TxpBarItem* item = ItemLinks()->GetItem(i)->Item();
    anyShown = item && item->GetActuallyVisible();
  }
  if (anyShown) {
    SetVisible(ivAlways);
    SetEnabled(true);
  } else if (FEmptyAction == eHideOnEmpty) {
    SetVisible(ivNever);
  } else {
    SetVisible(ivAlways);
    SetEnabled(false);
  }
}

TCustomdxBarContainerItem::~TCustomdxBarContainerItem() {
  if (NeedClearItemList) ClearItemList();
}

void TCustomdxBarContainerItem::AddListedItemLinks(TdxBarItemLinks* links, int index, TdxBarItemLink* link,
                                                   bool getData) {
  if (NeedClearItemList) ClearItemList();
  if (getData && OnGetData) OnGetData(this);
  if (!links || links == ItemLinks()) return;
  bool first = true;
  for (int i = 0; i < ItemLinks()->VisibleItemCount(); ++i) {
    TdxBarItemLink* source = ItemLinks()->GetVisibleItem(i);
    TdxBarItemLink* copy = links->Insert(index++);
    copy->Assign(source);
    copy->SetOriginalItemLink(link);
    if (first && FirstListedBeginsGroup()) copy->SetBeginGroup(true);
    first = false;
  }
}

void TCustomdxBarContainerItem::DeleteListedItemLinks(TdxBarItemLinks* links, int index) {
  if (!links) return;
  // The index stays put because each deletion moves the next link down: with three visible links
  // and index 5, it frees the links that stood at 5, 6 and 7.
  for (int n = ItemLinks()->VisibleItemCount(); n > 0 && index < links->Count(); --n) delete links->GetItem(index);
}

}  // namespace xpbars
