// The bar item classes of the control library and their registration with the bar manager.
#pragma once

#include "bars/manager/XPBarTypes.h"

namespace xpbars {

// Registers the colour combo, the font combo and the container item with the bar-control classes
// given (the colour combo's control, the plain combo control, the container's control); without
// controls the classes are registered by name only.
void RegisterControlLibraryBarItems(TdxBarItemControlClass colorCombo, TdxBarItemControlClass comboControl,
                                    TdxBarItemControlClass container);
// Unregisters them in the reverse order: container, font combo, colour combo.
void UnregisterControlLibraryBarItems();

}  // namespace xpbars
