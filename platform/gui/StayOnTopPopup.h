// A stay-on-top popup: a window above every other that shows controls moved into it for a while
// (an auto-hidden bar's buttons popping out), without taking the activation from the window the
// user works in. It takes the mouse like any window. Main thread only.
#pragma once

#include <string>

#include "platform/gui/Controls.h"

namespace gui {

class TStayOnTopPopup : public TCustomControl {
 public:
  explicit TStayOnTopPopup(TComponent* owner);
  std::string ClassName() const override { return "TStayOnTopPopup"; }

  // Shows the popup at the screen rectangle, topmost and not activated.
  void PopupAt(const TRect& screenRect);
  // Hides it (its handle stays).
  void ClosePopup();
  bool PoppedUp() const { return FPoppedUp; }

  void Dispatch(TMessage& msg) override;

 protected:
  void CreateParams(TCreateParams& params) override;

 private:
  bool FPoppedUp = false;
};

}  // namespace gui
