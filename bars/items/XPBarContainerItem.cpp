/*
 * Lends a foreign control to a bar by wrapping its window procedure and keeping a holder form for
 * it. SetControl takes the control and saves what it replaces, ReleaseControl puts that back, and
 * ControlWindowProc records size changes in between. Bar controls are refreshed when the held
 * control changes or is destroyed.
 */
#include "bars/items/XPBarContainerItem.h"

#include "bars/manager/XPBarControls.h"
#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarManager.h"

namespace xpbars {

const gui::TComponentClassInfo TxpBarControlContainerItem::Class =
    gui::ComponentClassOf<TxpBarControlContainerItem>("TxpBarControlContainerItem");

TxpBarControlContainerItem::TxpBarControlContainerItem(gui::TComponent* owner) : TxpBarItem(owner) {}

TxpBarControlContainerItem::~TxpBarControlContainerItem() {
  // The control must leave the holder and lose the wrapper, which captures this item, before
  // either goes away.
  ReleaseControl(false);
  FPlace.reset();
}

gui::TCustomForm* TxpBarControlContainerItem::Place() {
  if (!FPlace) {
    FPlace = std::make_unique<gui::TForm>(nullptr);
    FPlace->SetBorderStyle(gui::TFormBorderStyle::bsNone);
  }
  return FPlace.get();
}

void TxpBarControlContainerItem::SetControl(gui::TControl* control) {
  if (control == FControl) return;
  // The search comes before the release, so a refused control leaves the present one in place. A
  // null control, or an item without a manager, skips it.
  if (control && BarManager())
    for (int i = 0; i < BarManager()->GetItemCount(); ++i) {
      auto* other = dynamic_cast<TxpBarControlContainerItem*>(BarManager()->GetItem(i));
      if (other && other != this && other->FControl == control)
        throw gui::EInvalidOperation("You cannot assign the same control to more than one TxpBarControlContainerItem.");
    }
  ReleaseControl(false);
  FControl = control;
  if (control) {
    control->FreeNotification(this);
    FPrevControlSize = {control->Width(), control->Height()};
    // Saved before the wrapper is installed, since the wrapper forwards each message to it.
    FPrevControlWndProc = control->WindowProc;
    control->WindowProc = [this](gui::TMessage& msg) { ControlWindowProc(msg); };
  }
  ForEachControl([](TdxBarItemLink*, TdxBarItemControl* c) { c->Refresh(); });
}

void TxpBarControlContainerItem::ReleaseControl(bool controlGoing) {
  gui::TControl* control = FControl;
  if (!control) return;
  FControl = nullptr;
  // A control being destroyed is only forgotten; its procedure and parent are left untouched.
  if (controlGoing) return;
  control->WindowProc = FPrevControlWndProc;
  control->RemoveFreeNotification(this);
  // Only a control still on this item's holder is detached; one that was moved to another parent
  // stays there.
  if (!(control->ComponentState() & gui::csDestroying) && FPlace && control->Parent() == FPlace.get())
    control->SetParent(nullptr);
}

void TxpBarControlContainerItem::ControlWindowProc(gui::TMessage& msg) {
  gui::TControl* control = FControl;
  if (FPrevControlWndProc) FPrevControlWndProc(msg);
  // The original procedure may have run code that released or swapped the control, so its size is
  // recorded only if it is still the held one.
  if (!control || Placing || FControl != control) return;
  const bool sized = msg.Msg == gui::WM_SIZE || (msg.Msg == gui::WM_WINDOWPOSCHANGED && msg.LParam == 0);
  if (sized && (control->Width() != FPrevControlSize.cx || control->Height() != FPrevControlSize.cy))
    FPrevControlSize = {control->Width(), control->Height()};
}

void TxpBarControlContainerItem::HideNotShown(TdxBarItemLink*) {
  if (!FPlace) return;
  // Hidden before it is detached, so the holder is not left visible without a bar.
  FPlace->Hide();
  FPlace->SetParentWindow(nullptr);
}

void TxpBarControlContainerItem::Notification(gui::TComponent* component, gui::TOperation operation) {
  TxpBarItem::Notification(component, operation);
  if (operation == gui::TOperation::opRemove && component == FControl) {
    ReleaseControl(true);
    ForEachControl([](TdxBarItemLink*, TdxBarItemControl* c) { c->Refresh(); });
  }
}

}  // namespace xpbars
