// The container item of bars: places any control of the class library on a bar. While the item is
// on a bar its control sits on a borderless holder form that the item owns; the control's window
// procedure is wrapped so that the item records the control's own size changes.
#pragma once

#include <memory>

#include "bars/manager/XPBarItems.h"
#include "platform/gui/Forms.h"

namespace xpbars {

class TxpBarControlContainerItem : public TxpBarItem {
 public:
  explicit TxpBarControlContainerItem(gui::TComponent* owner);
  // Releases the control and frees the holder.
  ~TxpBarControlContainerItem() override;
  std::string ClassName() const override { return "TxpBarControlContainerItem"; }
  static const gui::TComponentClassInfo Class;
  gui::TComponentClass ClassType() const override { return &Class; }

  gui::TControl* Control() const { return FControl; }
  // Raises EInvalidOperation "You cannot assign the same control to more than one
  // TxpBarControlContainerItem." for a control another container of the manager holds; the held
  // control again changes nothing.
  void SetControl(gui::TControl* control);
  gui::TSize PrevControlSize() const { return FPrevControlSize; }
  // The holder form (made on first use).
  gui::TCustomForm* Place();
  bool HasPlace() const { return FPlace != nullptr; }
  // Set by the bar control while it places the control: size changes are not recorded then.
  bool Placing = false;

  bool CanClick() const override { return false; }
  bool AccessKeyAllowed(TdxBarItemLink*) const override { return false; }
  bool HideWhenNotShown() const override { return true; }
  // Hides the holder and detaches it from the bar.
  void HideNotShown(TdxBarItemLink* link) override;
  void Notification(gui::TComponent* component, gui::TOperation operation) override;

 private:
  void ReleaseControl(bool controlGoing);
  void ControlWindowProc(gui::TMessage& msg);
  gui::TControl* FControl = nullptr;
  std::unique_ptr<gui::TForm> FPlace;
  gui::TSize FPrevControlSize;
  gui::TWndMethod FPrevControlWndProc;
};

}  // namespace xpbars
