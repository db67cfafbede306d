// The control under the pointer: CM_MOUSELEAVE and CM_MOUSEENTER as the pointer moves between the
// controls of the layer's windows, and CM_MOUSELEAVE when it leaves them all.
#include "platform/gui/DragDrop.h"
#include "platform/gui/GuiPrivate.h"

namespace gui::detail {

namespace {

TControl* gMouseControl = nullptr;

// Makes `target` the control under the pointer: the one before hears that the pointer left, then
// the new one that it came (unless a handler of the leave freed it or moved the pointer's control on).
void SetMouseControl(TControl* target) {
  if (target == gMouseControl) return;
  TControl* old = gMouseControl;
  gMouseControl = target;
  if (old) old->Perform(CM_MOUSELEAVE, 0, 0);
  if (target && gMouseControl == target) target->Perform(CM_MOUSEENTER, 0, 0);
}

}  // namespace

void InstallMouseTracking() {
  static HHOOK hook = nullptr;
  if (hook) return;
  hook = SetWindowsHookEx(WH_MOUSE, [](int code, WPARAM msg, LPARAM data) -> LRESULT {
    if (code == HC_ACTION && (msg == WM_MOUSEMOVE || msg == WM_NCMOUSEMOVE)) {
      const auto* mh = reinterpret_cast<const TMouseHookStruct*>(data);
      // Over a disabled window no control is under the mouse.
      SetMouseControl(mh->wHitTestCode == static_cast<UINT>(HTERROR) ? nullptr : FindDragTarget(mh->pt, true));
    }
    return CallNextHookEx(hook, code, msg, data);
  });
}

void PointerLeftWindow(TPoint screenPos) {
  // Over another of the layer's windows the moves there decide (a window that lets the mouse
  // through, such as a hint, keeps the control under it).
  if (!WindowFromPoint(screenPos)) SetMouseControl(nullptr);
}

void ForgetMouseControl(TControl* control) {
  if (control && control == gMouseControl) gMouseControl = nullptr;
}

}  // namespace gui::detail
