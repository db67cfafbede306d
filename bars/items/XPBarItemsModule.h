// The bar item classes of the control library, their registration with the bar manager, and the
// bitmaps they draw with (embedded into the runtime with the control library's other images).
#pragma once

#include <memory>
#include <string_view>

#include "bars/manager/XPBarTypes.h"
#include "platform/gui/Graphics.h"

namespace xpbars {

// Registers the colour combo, the font combo and the container item with the bar-control classes
// given (the colour combo's control, the plain combo control, the container's control); without
// controls the classes are registered by name only. Loads the two font kind pictures.
void RegisterControlLibraryBarItems(TdxBarItemControlClass colorCombo, TdxBarItemControlClass comboControl,
                                    TdxBarItemControlClass container);
// Unregisters them in the reverse order: container, font combo, colour combo; frees the font kind
// pictures.
void UnregisterControlLibraryBarItems();

// One of the bar items' bitmaps ("XPDXBARCOLORCOMBO", "XPDXBARFONTNAMECOMBO",
// "XPDXBARTRUETYPEFONT", "XPDXBARNONTRUETYPEFONT"), read from the control library's resources;
// raises an error naming the resource when there is none of that name.
std::unique_ptr<gui::TBitmap> LoadBarItemBitmap(std::string_view name);

// The pictures the font-name combo draws before a scalable font's name and before another one.
// Loaded by the registration; loaded on first use when asked for before it or after
// unregistering.
const gui::TBitmap& TrueTypeFontPicture();
const gui::TBitmap& NonTrueTypeFontPicture();

}  // namespace xpbars
