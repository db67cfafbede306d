// The drop-down list of list combos: a topmost tool window under the combo's field, owner-drawn
// with the rows the combo measures and paints, drawn as focused while the keyboard focus stays in
// the combo's edit. A press on the combo's drop button hands the mouse to the list, so releasing
// over a row selects it into the combo and closes the menus.
#pragma once

#include "platform/gui/ListBox.h"

namespace xpbars {

class TxpBarCustomCombo;

class TdxBarDropDownListBox : public gui::TCustomListBox {
 public:
  explicit TdxBarDropDownListBox(TxpBarCustomCombo* combo);
  std::string ClassName() const override { return "TdxBarDropDownListBox"; }
  TxpBarCustomCombo* Combo() const { return FCombo; }
  // Set while the list holds the mouse capture taken at the drop and the pointer has not yet
  // entered its client area; the first move inside starts tracking as if the list was pressed.
  bool WaitForCapture = false;

 protected:
  void CreateParams(gui::TCreateParams& params) override;
  void CreateWnd() override;
  void MeasureItem(int index, int& height) override;
  void DrawItem(int index, const gui::TRect& rect, gui::TOwnerDrawStates state) override;
  void WndProc(gui::TMessage& msg) override;
  // A row chosen by the mouse or the keys becomes the combo control's local index.
  void Click() override;

 private:
  void ButtonUp(gui::TMessage& msg);
  TxpBarCustomCombo* FCombo;
};

}  // namespace xpbars
