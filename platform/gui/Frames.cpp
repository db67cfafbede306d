#include "platform/gui/Frames.h"

#include "platform/gui/Messages.h"

namespace gui {

TFrame::TFrame(TComponent* owner) : TCustomControl(owner) {
  ParentBackground = true;
  SetBounds(0, 0, 320, 240);
}

void TFrame::WndProc(TMessage& msg) {
  // The parent's background is already on the window surface: erasing would paint over it.
  if (msg.Msg == WM_ERASEBKGND) {
    msg.Result = 1;
    return;
  }
  TCustomControl::WndProc(msg);
}

}  // namespace gui
