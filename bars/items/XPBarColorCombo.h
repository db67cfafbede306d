// The colour combo of bars: the sixteen standard colours (optionally after an "automatic" entry),
// the chosen colour kept beside the list, entries drawn with a colour box; and the rules of the
// custom-colour button that its bar control shows and of that button's click.
#pragma once

#include "bars/manager/XPBarWindowItems.h"

namespace xpbars {

class TxpBarColorCombo : public TxpBarCustomCombo {
 public:
  explicit TxpBarColorCombo(gui::TComponent* owner);
  std::string ClassName() const override { return "TxpBarColorCombo"; }
  static const gui::TComponentClassInfo Class;
  gui::TComponentClass ClassType() const override { return &Class; }

  gui::TColor Color() const { return FColor; }
  // Selects the colour's entry; an entry already selected still runs the change step.
  void SetColor(gui::TColor color);
  // The colour of the entry the focused control shows, else of ItemIndex.
  gui::TColor CurColor() const { return ColorOfIndex(GetCurItemIndex()); }
  gui::TColor AutoColor() const { return FAutoColor; }
  void SetAutoColor(gui::TColor color);
  const std::string& AutoColorText() const { return FAutoColorText; }
  void SetAutoColorText(std::string_view text);
  const std::string& CustomColorText() const { return FCustomColorText; }
  void SetCustomColorText(std::string_view text);
  bool ShowAutoColor() const { return FShowAutoColor; }
  // Inserts or deletes the automatic entry; a drop-down count of 16 becomes 17 and back.
  void SetShowAutoColor(bool value);
  bool ShowCustomColorButton() const { return FShowCustomColorButton; }
  void SetShowCustomColorButton(bool value);
  gui::TColor ExchangeColor = 0;
  bool HasExchangeColor = false;

  virtual void FillColorItems();
  virtual gui::TColor ColorOfIndex(int index) const;
  virtual int IndexOfColor(gui::TColor color) const;
  void DrawItem(int index, const gui::TRect& rect, bool focused, bool inField) override;
  void MeasureItem(int index, int& height) override;
  void MeasureItemWidth(int index, int& width) override;
  void Change() override;

 private:
  gui::TColor FAutoColor = gui::clWindowText;
  std::string FAutoColorText = "(automatic)";
  gui::TColor FColor = 0;
  std::string FCustomColorText = "(custom)";
  bool FSettingColor = false;
  bool FShowAutoColor = false;
  bool FShowCustomColorButton = false;
};

// The sixteen standard colours and their names, in list order.
struct TStandardColor {
  const char* Name;
  gui::TColor Color;
};
extern const TStandardColor StandardBarColors[16];

// Where the custom-colour button goes in a control's drawing rectangle: b = ((h - 4) div 7) x 7 + 4
// wide at the right, shown only when b is less than half the width; the face inset by 1 on every
// side, three square dots of side w = face width div 7 along its bottom.
struct TCustomColorButtonLayout {
  bool Shown = false;
  gui::TRect Combo, Button, Face;
  gui::TRect Dots[3];
};
TCustomColorButtonLayout LayoutCustomColorButton(const gui::TRect& rect);

// The custom-colour button's click: remembers the current colour as the exchange colour, presses
// the control on a toolbar (else closes all menus), runs the item's click and releases the control
// again; a failure of the click is ignored.
void ClickCustomColorButton(TxpBarColorCombo& combo, TdxBarItemControl* control);

}  // namespace xpbars
