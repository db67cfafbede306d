// The bar controls of the control library's bar items: the colour combo's control, which draws a
// custom-colour button at the right of the combo, and the container item's control, which places
// the item's control on the bar (or shows a hatched placeholder with the item's name). Their
// registration with the bar manager pairs them with their items.
#pragma once

#include "bars/manager/XPItemControls.h"

namespace xpbars {

class TxpBarColorCombo;
class TxpBarControlContainerItem;

class TdxBarColorComboControl : public TdxBarComboControl {
 public:
  using TdxBarComboControl::TdxBarComboControl;
  TxpBarColorCombo* ColorCombo() const;
  // The button's face in the bar window's client coordinates; empty when no button shows.
  gui::TRect CustomColorButtonRect() const { return FCustomColorButtonRect; }
  gui::TRect FieldRect() const override;
  void Draw(gui::HDC dc, const gui::TRect& r, TdxBarDrawMode mode) override;
  bool DrawSelected() const override;
  void MouseDown(bool byMouse) override;
  void Click() override;

 protected:
  bool EditMessage(gui::TMessage& msg) override;

 private:
  // The button's layout for the link's rectangle (not shown without ShowCustomColorButton).
  bool ButtonShown(gui::TRect* button = nullptr, gui::TRect* face = nullptr) const;
  gui::TRect FCustomColorButtonRect;
  bool FPressedOnButton = false;
};

class TdxBarControlContainerControl : public TdxBarItemControl {
 public:
  using TdxBarItemControl::TdxBarItemControl;
  // Hides the holder and detaches it from the bar.
  ~TdxBarControlContainerControl() override;
  TxpBarControlContainerItem* Container() const;
  int GetWidth() override;
  int GetHeight() override;
  bool CanSelect() const override;
  bool CanClickItem() const override { return false; }
  void Draw(gui::HDC dc, const gui::TRect& r, TdxBarDrawMode mode) override;
  void BeforeDestroyParentHandle() override;
  // Puts the holder with the control over the link's rectangle.
  void PlaceControl();

 private:
  void DetachHolder(bool recreateControl);
  bool FInPlaceControl = false;
};

extern const TdxBarItemControlClassInfo ColorComboControlClass;
extern const TdxBarItemControlClassInfo ControlContainerControlClass;

// Registers the colour combo, the font-name combo and the container item with their bar controls
// (the font-name combo with the plain combo control); unregistering goes in the reverse order.
void RegisterControlLibraryBarControls();
void UnregisterControlLibraryBarControls();

}  // namespace xpbars
