/*
 * Ties three bar item classes to the control classes that display them and removes them again in
 * reverse order. The caller supplies the control classes, so this code needs no knowledge of them.
 */
#include "xp/baritems/XPBarItemsModule.h"

#include "bars/manager/XPBarsModule.h"
#include "xp/baritems/XPBarColorCombo.h"
#include "xp/baritems/XPBarContainerItem.h"
#include "xp/baritems/XPBarFontNameCombo.h"

namespace xpbars {

void RegisterControlLibraryBarItems(TdxBarItemControlClass colorCombo, TdxBarItemControlClass comboControl,
                                    TdxBarItemControlClass container) {
  // Each item class is identified by the address of its static Class record, and the same address
  // is used to unregister it.
  RegisterBarItemClass(&TxpBarColorCombo::Class, colorCombo);
  RegisterBarItemClass(&TxpBarFontNameCombo::Class, comboControl);
  RegisterBarItemClass(&TxpBarControlContainerItem::Class, container);
}

void UnregisterControlLibraryBarItems() {
  UnregisterBarItemClass(&TxpBarControlContainerItem::Class);
  UnregisterBarItemClass(&TxpBarFontNameCombo::Class);
  UnregisterBarItemClass(&TxpBarColorCombo::Class);
}

}  // namespace xpbars
