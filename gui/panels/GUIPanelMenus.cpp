// Panel menus shown through the bar manager.
#include "gui/panels/GUIPanelMenus.h"

#include <memory>

#include "bars/manager/XPBarItems.h"
#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBarPopupMenu.h"
#include "bars/manager/XPBarSubItems.h"

using namespace xpbars;

namespace {

// Turns a panel menu description into bar items, shows them as a popup and runs the picked action
// once the popup is gone. PopupPanelMenu creates a temporary holder that owns the popup and the
// items, and AddItems fills the links, calling itself for sub-menus. A click only stores its
// action in a local variable shared by the handlers. The caption search works on the description
// alone, depth first, with a parent tested before its sub-items.
const TPanelMenuItem* FindIn(const std::vector<TPanelMenuItem>& items, const std::string& caption) {
  for (const TPanelMenuItem& item : items) {
    if (item.Caption == caption) return &item;
    if (const TPanelMenuItem* inner = FindIn(item.Items, caption)) return inner;
  }
  return nullptr;
}

// The items as bar items owned by `owner`; a clicked action is kept in `chosen`.
void AddItems(TxpBarManager* manager, gui::TComponent* owner, TdxBarItemLinks* links,
              const std::vector<TPanelMenuItem>& items, std::function<void()>& chosen) {
  for (const TPanelMenuItem& item : items) {
    TxpBarItem* barItem = nullptr;
    // An item with sub-items becomes a sub-menu only; its own tick and action are not used.
    if (!item.Items.empty()) {
      auto* sub = new TxpBarSubItem(owner);
      AddItems(manager, owner, sub->ItemLinks(), item.Items, chosen);
      barItem = sub;
    } else {
      auto* button = new TxpBarButton(owner);
      if (item.CheckItem) {
        button->SetButtonStyle(bsChecked);
        button->SetDown(item.Checked);
      }
      const std::function<void()> action = item.OnClick;
      button->OnClick = [&chosen, action](::TObject*) { chosen = action; };
      barItem = button;
    }
    barItem->SetCaption(item.Caption);
    barItem->SetEnabled(item.Enabled);
    links->Add()->SetItem(barItem);
  }
  (void)manager;
}

}  // namespace

const TPanelMenuItem* TPanelMenu::Find(const std::string& caption) const { return FindIn(Items, caption); }

void PopupPanelMenu(TxpBarManager* manager, const TPanelMenu& menu, TPoint screenPoint, const TRect* exclude) {
  if (!manager || menu.Items.empty()) return;
  // The items belong to a holder freed with the menu.
  auto holder = std::make_unique<gui::TComponent>(manager->Owner());
  std::function<void()> chosen;
  auto* popup = new TdxBarPopupMenu(holder.get());
  popup->SetBarManager(manager);
  AddItems(manager, holder.get(), popup->ItemLinks(), menu.Items, chosen);
  if (exclude) {
    popup->DownDirection = true;
    popup->PopupEx(screenPoint.X, screenPoint.Y, exclude, exclude->Height(), exclude->Width());
  } else {
    popup->Popup(screenPoint.X, screenPoint.Y);
  }
  // The popup and its items go before the action runs, so the action may open another menu or
  // rebuild panels. chosen holds its own copy of the function, and stays empty when nothing with
  // an action was clicked.
  holder.reset();
  if (chosen) chosen();
}
