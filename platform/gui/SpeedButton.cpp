/*
 * Turns mouse input into a button state and a click. A left press on an enabled button sets
 * FDragging, and until the release MouseMove switches FState as the pointer crosses the edge.
 * State changes invalidate the button, and Paint draws the face from FState.
 */
#include "platform/gui/SpeedButton.h"

namespace gui {

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner) {
  // The button raises its click itself at the release (see MouseUp).
  ControlStyle = (ControlStyle | csCaptureMouse | csDoubleClicks) & ~(csClickEvents | csSetCaption);
  FWidth = 23;
  FHeight = 22;
}

void TSpeedButton::SetEnabled(bool value) {
  TGraphicControl::SetEnabled(value);
  FState = value ? TButtonState::bsUp : TButtonState::bsDisabled;
  Invalidate();
}

void TSpeedButton::Click() { TGraphicControl::Click(); }

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl::MouseDown(button, shift, x, y);
  if (button != TMouseButton::mbLeft || !Enabled()) return;
  FDragging = true;
  FState = TButtonState::bsDown;
  Invalidate();
}

void TSpeedButton::MouseMove(TShiftState shift, int x, int y) {
  TGraphicControl::MouseMove(shift, x, y);
  if (!FDragging) return;
  const TButtonState state = ClientRect().Contains({x, y}) ? TButtonState::bsDown : TButtonState::bsUp;
  // Moves that stay on one side of the edge cause no repaint.
  if (state == FState) return;
  FState = state;
  Invalidate();
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl::MouseUp(button, shift, x, y);
  // A release counts only if the press began on this button.
  if (button != TMouseButton::mbLeft || !FDragging) return;
  FDragging = false;
  const bool over = ClientRect().Contains({x, y});
  FState = Enabled() ? TButtonState::bsUp : TButtonState::bsDisabled;
  Invalidate();
  // Comes last, so a click handler finds the press over and the state already reset.
  if (over) Click();
}

void TSpeedButton::Paint() {
  TCanvas& canvas = Canvas();
  TRect r = ClientRect();
  UINT flags = DFCS_BUTTONPUSH | DFCS_ADJUSTRECT;
  if (FState == TButtonState::bsDown) flags |= DFCS_PUSHED;
  if (FState == TButtonState::bsDisabled) flags |= DFCS_INACTIVE;
  // DFCS_ADJUSTRECT shrinks r to the area inside the edges, where the caption is then centred.
  DrawFrameControl(canvas.Handle(), r, DFC_BUTTON, flags);
  if (Caption().empty()) return;
  canvas.SetFont(Font());
  canvas.Brush().SetStyle(TBrushStyle::bsClear);
  const TSize size = canvas.TextExtent(Caption());
  canvas.TextOut(r.Left + (r.Width() - size.cx) / 2, r.Top + (r.Height() - size.cy) / 2, Caption());
}

}  // namespace gui
