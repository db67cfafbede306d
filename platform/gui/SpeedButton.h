// The class library's speed button, as far as owner-drawn buttons built on it need it: a graphic
// control (no window of its own) with the button state, a press that follows the pointer in and
// out while the left button is held, a click at a release over the button, and a paint step that
// descendants replace (the classic face and caption here).
#pragma once

#include "platform/gui/Buttons.h"
#include "platform/gui/Controls.h"

namespace gui {

class TSpeedButton : public TGraphicControl {
 public:
  explicit TSpeedButton(TComponent* owner);
  std::string ClassName() const override { return "TSpeedButton"; }

  TButtonState State() const { return FState; }
  // Disabling sets bsDisabled, enabling bsUp.
  void SetEnabled(bool value) override;
  // OnClick (the press and release ran over the button).
  void Click() override;

 protected:
  // Left press: down while the pointer stays over the button.
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  // Left release: up again; clicks when the release is over the button.
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  // The classic push-button face (pushed while down) with the caption centred.
  void Paint() override;

  TButtonState FState = TButtonState::bsUp;
  bool FDragging = false;
};

}  // namespace gui
