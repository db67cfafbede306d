/*
 * Shows a borderless tool window over the others and hides it again, with activation refused in
 * the window style, in the call that shows it and in the message answers.
 */
#include "platform/gui/StayOnTopPopup.h"

#include "platform/gui/Forms.h"
#include "platform/gui/Winapi.h"

namespace gui {

TStayOnTopPopup::TStayOnTopPopup(TComponent* owner) : TCustomControl(owner) { FVisible = false; }

void TStayOnTopPopup::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.Style = WS_POPUP | WS_CLIPCHILDREN;
  params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
  params.WndParent = Application ? Application->Handle() : nullptr;
}

void TStayOnTopPopup::PopupAt(const TRect& screenRect) {
  // SetWindowPos below takes FHandle as it is, so the window has to exist first.
  HandleNeeded();
  SetWindowPos(FHandle, HWND_TOPMOST, screenRect.Left, screenRect.Top, screenRect.Width(), screenRect.Height(),
               SWP_SHOWWINDOW | SWP_NOACTIVATE);
  FVisible = true;
  FPoppedUp = true;
  InvalidateRect(FHandle, nullptr, 1);
}

void TStayOnTopPopup::ClosePopup() {
  if (FHandle) ShowWindow(FHandle, SW_HIDE);
  FVisible = false;
  FPoppedUp = false;
}

void TStayOnTopPopup::Dispatch(TMessage& msg) {
  switch (msg.Msg) {
    // MA_NOACTIVATE refuses the activation but still lets the mouse message through.
    case WM_MOUSEACTIVATE: msg.Result = MA_NOACTIVATE; return;
    case WM_ACTIVATE: return;
    default: TCustomControl::Dispatch(msg);
  }
}

}  // namespace gui
