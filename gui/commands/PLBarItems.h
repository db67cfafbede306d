// The bar items of commands: a plain button and the five combo kinds, each bound to its form's
// server action through IPLBarItem. Besides enabled, checked and visible, a command hands its items
// a value ("_Value_") or a list ("_ListItems_") through the action's extra state, and an item sends
// a value back ("_Value_=", "_Edit_=True"); the drop-down and dynamic items are in
// PLBarDynamicItems.h. RegisterPLBarItems registers every kind by its editor-kind name.
#pragma once

#include <string>

#include "bars/manager/XPBarItems.h"
#include "bars/manager/XPBarWindowItems.h"
#include "gui/commands/PLControls.h"
#include "bars/items/XPBarColorCombo.h"
#include "bars/items/XPBarFontNameCombo.h"

namespace plbars {

// The shared binding of SetServerAction: unregisters the item from its old action, registers it
// with the new one, stores the new one and, when there is one, passes it its current extra state.
void BindBarItemToServerAction(gui::TComponent* item, TCustomServerAction*& stored, TCustomServerAction* action);

// The class descriptor of an item class made with its owner.
template <class T>
gui::TComponentClassInfo PLClassInfoOf(const char* name) {
  return {name, [](gui::TComponent* owner) -> gui::TComponent* { return new T(owner); }};
}

// Runs the step with the flag set (cleared again on every exit).
template <class F>
void WhileChanging(bool& flag, F&& step) {
  const bool old = flag;
  flag = true;
  try {
    step();
  } catch (...) {
    flag = old;
    throw;
  }
  flag = old;
}

// IPLBarItem over a bar item class: the item is host-owned (no counting), unregisters from its
// action when it goes, and takes the extra state through TakeExtraState.
template <class Base>
class TPLBarItem : public Base, public IPLBarItem {
 public:
  explicit TPLBarItem(gui::TComponent* owner) : Base(owner) {}
  ~TPLBarItem() override {
    if (FServerAction) FServerAction->UnregisterExtraStateHandler(this);
  }
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    if (iid == IPLBarItem::IID || iid == IInterface::IID) return *obj = static_cast<IPLBarItem*>(this), S_OK;
    return *obj = nullptr, E_NOINTERFACE;
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT SetServerAction(TCustomServerAction* action) override;
  HRESULT ExtraStateChanged(const std::string& extraState) override;
  TCustomServerAction* ServerAction() const { return FServerAction; }
  bool Changing() const { return FChanging; }

 protected:
  virtual void BindServerAction(TCustomServerAction* action) { BindBarItemToServerAction(this, FServerAction, action); }
  virtual void TakeExtraState(const std::string& extraState) { (void)extraState; }
  TCustomServerAction* FServerAction = nullptr;
  bool FChanging = false;
};

// A checked-style button; the extra state is not used.
class TPLBarButton : public TPLBarItem<xpbars::TxpBarButton> {
 public:
  explicit TPLBarButton(gui::TComponent* owner);
  std::string ClassName() const override { return "TPLBarButton"; }
  static const gui::TComponentClassInfo Class;
  gui::TComponentClass ClassType() const override { return &Class; }
};

// The 256 colours of the client colour table as entries "0" to "255", the custom colour button
// shown. Sends the colour as its text on a change the user made; its button opens the colour dialog.
class TPLBarColorCombo : public TPLBarItem<xpbars::TxpBarColorCombo> {
 public:
  explicit TPLBarColorCombo(gui::TComponent* owner);
  std::string ClassName() const override { return "TPLBarColorCombo"; }
  static const gui::TComponentClassInfo Class;
  gui::TComponentClass ClassType() const override { return &Class; }
  void FillColorItems() override;
  gui::TColor ColorOfIndex(int index) const override;
  // The first table index of that colour; -1 when none.
  int IndexOfColor(gui::TColor color) const override;
  void Change() override;
  void DoClick() override;

 protected:
  void TakeExtraState(const std::string& extraState) override;
};

// The screen's font names, loaded on first use; sends the text on a change, "_Edit_=True" on a click.
class TPLBarFontNameCombo : public TPLBarItem<xpbars::TxpBarFontNameCombo> {
 public:
  explicit TPLBarFontNameCombo(gui::TComponent* owner);
  std::string ClassName() const override { return "TPLBarFontNameCombo"; }
  static const gui::TComponentClassInfo Class;
  gui::TComponentClass ClassType() const override { return &Class; }
  void Change() override;
  void DoClick() override;

 protected:
  void TakeExtraState(const std::string& extraState) override;
};

// The sixteen font sizes "8" to "72"; sends the text on a change, "_Edit_=True" on a click.
class TPLBarFontSizeCombo : public TPLBarItem<xpbars::TxpBarCustomCombo> {
 public:
  explicit TPLBarFontSizeCombo(gui::TComponent* owner);
  std::string ClassName() const override { return "TPLBarFontSizeCombo"; }
  static const gui::TComponentClassInfo Class;
  gui::TComponentClass ClassType() const override { return &Class; }
  void Change() override;
  void DoClick() override;

 protected:
  void TakeExtraState(const std::string& extraState) override;
};

// A list the command fills ("_ListItems_", a comma text, taken whole) and a text it may set; the
// entries compare without regard to case. Sends the text on a change (Enter commits one) and on a
// click, and asks for the list before it drops down.
class TPLBarCombo : public TPLBarItem<xpbars::TxpBarCustomCombo> {
 public:
  explicit TPLBarCombo(gui::TComponent* owner);
  std::string ClassName() const override { return "TPLBarCombo"; }
  static const gui::TComponentClassInfo Class;
  gui::TComponentClass ClassType() const override { return &Class; }
  void Change() override;
  void DoClick() override;
  void DropDown(int x, int y) override;

 protected:
  // Sends the text as the value.
  virtual void SendText();
  void TakeExtraState(const std::string& extraState) override;
};

// A combo that moves each text it sends to the top of its list.
class TPLBarHistoryCombo : public TPLBarCombo {
 public:
  using TPLBarCombo::TPLBarCombo;
  std::string ClassName() const override { return "TPLBarHistoryCombo"; }
  static const gui::TComponentClassInfo Class;
  gui::TComponentClass ClassType() const override { return &Class; }

 protected:
  void SendText() override;

 private:
  bool FExecuting = false;
};

// The sixteen sizes of the font size combo, in list order.
extern const char* const FontSizes[16];

// Registers, in this order, the empty kind (TPLBarButton), "ColorCombo", "FontNameCombo",
// "FontSizeCombo", "Combo", "HistoryCombo", "DropDown", the dynamic button's control, and the
// builder's sub-items; and lets the hotkey overview find the current window's actions. Idempotent.
void RegisterPLBarItems();

}  // namespace plbars
