// The font-name combo of bars: the screen's font families, sorted, each marked scalable or not,
// and a text that picks the best-matching family while one of the item's controls is active.
#pragma once

#include "bars/manager/XPBarWindowItems.h"

namespace xpbars {

class TxpBarFontNameCombo : public TxpBarCustomCombo {
 public:
  explicit TxpBarFontNameCombo(gui::TComponent* owner);
  std::string ClassName() const override { return "TxpBarFontNameCombo"; }
  static const gui::TComponentClassInfo Class;
  gui::TComponentClass ClassType() const override { return &Class; }
  // Lists the families (once). The platform has no printer device: the screen's families are
  // listed, each family's object value 1 for a scalable (outline) family, else 0.
  void LoadFontNames();
  bool FontNamesLoaded() const { return fFontNamesLoaded; }
  // While a control of the item is active: a text with a matching family takes that family's own
  // text; a non-empty text without any match is ignored. Otherwise the text is set as it is.
  void SetText(std::string_view text) override;
  // An entry: the scalable or fixed-size font picture at the left, centred vertically, the name 2
  // pixels to its right; the text field's entry (-1) and entries the application draws are drawn
  // by the combo.
  void DrawItem(int index, const gui::TRect& rect, bool focused, bool inField) override;
  // The combo's entry width and the picture's width + 1.
  void MeasureItemWidth(int index, int& width) override;
  bool DelayedFontNamesLoad = false;

 private:
  bool IsTrueTypeEntry(int index);
  bool fFontNamesLoaded = false;
};

}  // namespace xpbars
