/*
 * Registers three bar item classes with the bar manager and holds the two font pictures for as
 * long as the registration lasts. The pictures live in one function-local static: the registration
 * fills it, the accessors read it and the unregistering empties it. An accessor that finds its
 * slot empty loads the picture again.
 */
#include "bars/items/XPBarItemsModule.h"

#include "bars/manager/XPBarsModule.h"
#include "xp/XPAlphaImageStream.h"
#include "bars/items/XPBarColorCombo.h"
#include "bars/items/XPBarContainerItem.h"
#include "bars/items/XPBarFontNameCombo.h"

namespace xpbars {

namespace {
struct TFontPictures {
  std::unique_ptr<gui::TBitmap> TrueType, NonTrueType;
};
TFontPictures& FontPictures() {
  static TFontPictures pictures;
  return pictures;
}
// The returned reference points into the slot, so it is good only until the unregistering resets
// that slot; callers should ask again rather than keep it.
const gui::TBitmap& Picture(std::unique_ptr<gui::TBitmap>& slot, std::string_view name) {
  if (!slot) slot = LoadBarItemBitmap(name);
  return *slot;
}
}  // namespace

std::unique_ptr<gui::TBitmap> LoadBarItemBitmap(std::string_view name) {
  auto bitmap = std::make_unique<gui::TBitmap>();
  bitmap->LoadFromResourceName(ControlLibraryResourceModule(), name);
  return bitmap;
}

const gui::TBitmap& TrueTypeFontPicture() { return Picture(FontPictures().TrueType, "XPDXBARTRUETYPEFONT"); }
const gui::TBitmap& NonTrueTypeFontPicture() {
  return Picture(FontPictures().NonTrueType, "XPDXBARNONTRUETYPEFONT");
}

void RegisterControlLibraryBarItems(TdxBarItemControlClass colorCombo, TdxBarItemControlClass comboControl,
                                    TdxBarItemControlClass container) {
  TrueTypeFontPicture();
  NonTrueTypeFontPicture();
  RegisterBarItemClass(&TxpBarColorCombo::Class, colorCombo);
  RegisterBarItemClass(&TxpBarFontNameCombo::Class, comboControl);
  RegisterBarItemClass(&TxpBarControlContainerItem::Class, container);
}

void UnregisterControlLibraryBarItems() {
  UnregisterBarItemClass(&TxpBarControlContainerItem::Class);
  UnregisterBarItemClass(&TxpBarFontNameCombo::Class);
  UnregisterBarItemClass(&TxpBarColorCombo::Class);
  FontPictures().TrueType.reset();
  FontPictures().NonTrueType.reset();
}

}  // namespace xpbars
