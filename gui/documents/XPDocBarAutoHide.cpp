// An auto-hidden document bar: a thin strip until the mouse rests on it, then its buttons pop out
// in a stay-on-top popup at the bar's top-left corner. The popup stays while the mouse is over it;
// it goes the auto-hide interval after the last movement outside it, at a click outside it, or at a
// double click inside it, and the buttons return to the bar as they were. The waits run on the
// layer's timers and the popup watches the mouse through a hook, so the application's own loop
// goes on meanwhile.
#include <algorithm>

#include "gui/documents/XPDocBar.h"

using namespace gui;

namespace {

// The one bar whose buttons are popped out (a second popup closes the first).
TXPDocBarControl* gPoppedBar = nullptr;

}  // namespace

bool TXPDocBarControl::AutoPoppedUp() const { return FAutoPopup && FAutoPopup->PoppedUp(); }

void TXPDocBarControl::MouseEnter(TMessage& msg) {
  TXPCustomControl::MouseEnter(msg);
  if (!FAutoHide || FForcedlyShown || AutoPoppedUp()) return;
  FPopupTimer = std::make_unique<TTimer>(nullptr);
  FPopupTimer->SetInterval(static_cast<UINT>(FAutoHideInterval));
  FPopupTimer->SetOnTimer([this](::TObject*) {
    // One shot: the timer goes when it fires.
    FPopupTimer.reset();
    AutoPopup();
  });
}

void TXPDocBarControl::MouseLeave(TMessage& msg) {
  TXPCustomControl::MouseLeave(msg);
  FPopupTimer.reset();
}

void TXPDocBarControl::AutoPopup() {
  if (AutoPoppedUp() || !FAutoHide || FForcedlyShown || !HandleAllocated() || !Visible()) return;
  if (gPoppedBar && gPoppedBar != this) gPoppedBar->CloseAutoPopup();
  const int lines = FMultiline ? std::max<int>(1, static_cast<int>(FLineIndexes.size())) : 1;
  const int height = lines * (FBtnHeight + FGap) + 2 * FMargin - FGap;
  if (OnBeforeAutoPopup) OnBeforeAutoPopup(this);
  if (!FAutoPopup) FAutoPopup = std::make_unique<TStayOnTopPopup>(nullptr);
  FPanelParent = FBtnPanel->Parent();
  FPanelBounds = FBtnPanel->BoundsRect();
  FPanelAlign = FBtnPanel->Align();
  FPanelVisible = FBtnPanel->Visible();
  const TPoint corner = ClientToScreen(TPoint{0, 0});
  FAutoPopup->PopupAt(TRect{corner.X, corner.Y, corner.X + Width(), corner.Y + height});
  FBtnPanel->SetAlign(TAlign::alNone);
  FBtnPanel->SetParent(FAutoPopup.get());
  FBtnPanel->SetBounds(0, 0, Width(), height);
  FBtnPanel->SetVisible(true);
  Rearrange();
  gPoppedBar = this;
  FAutoPopupHook = SetWindowsHookEx(WH_MOUSE, AutoPopupMouseHook);
}

void TXPDocBarControl::CloseAutoPopup() {
  FCloseTimer.reset();
  if (FAutoPopupHook) {
    UnhookWindowsHookEx(FAutoPopupHook);
    FAutoPopupHook = nullptr;
  }
  if (gPoppedBar == this) gPoppedBar = nullptr;
  if (!AutoPoppedUp()) return;
  FBtnPanel->SetVisible(false);
  FBtnPanel->SetParent(FPanelParent ? FPanelParent : this);
  FBtnPanel->SetAlign(FPanelAlign);
  FBtnPanel->SetBoundsRect(FPanelBounds);
  FAutoPopup->ClosePopup();
  // The bar may have left auto-hide meanwhile: the panel then shows in it again.
  FBtnPanel->SetVisible(FPanelVisible || !(FAutoHide && !FForcedlyShown));
  ApplyHeight();
  if (OnAfterAutoPopup) OnAfterAutoPopup(this);
}

void TXPDocBarControl::AutoPopupMouse(UINT message, TPoint screen) {
  if (!AutoPoppedUp()) return;
  TRect popup;
  GetWindowRect(FAutoPopup->Handle(), popup);
  const bool inside = popup.Contains(screen);
  switch (message) {
    case WM_MOUSEMOVE:
      if (inside) {
        FCloseTimer.reset();
      } else {
        // Each movement outside starts the wait again.
        FCloseTimer = std::make_unique<TTimer>(nullptr);
        FCloseTimer->SetInterval(static_cast<UINT>(FAutoHideInterval));
        FCloseTimer->SetOnTimer([this](::TObject*) { CloseAutoPopup(); });
      }
      return;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (!inside) CloseAutoPopup();
      return;
    case WM_LBUTTONDBLCLK:
      // After the panel's own double-click handling.
      if (inside) PostMessage(Handle(), kCloseAutoPopupMessage, 0, 0);
      return;
    default: return;
  }
}

LRESULT TXPDocBarControl::AutoPopupMouseHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && gPoppedBar && lParam) {
    const auto* info = reinterpret_cast<const TMouseHookStruct*>(lParam);
    gPoppedBar->AutoPopupMouse(static_cast<UINT>(wParam), info->pt);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
