// The bar module's one hint window (shared by every manager, made with the first one and freed
// with the last) and the timing of item hints: a hint shows 1000 ms after the mouse comes to rest
// on an item, at once while another hint is up or within 400 ms of one hiding, and hides after
// 10000 ms. All times run on the layer's clock.
#pragma once

#include <string>
#include <string_view>

#include "bars/manager/XPBarTypes.h"
#include "platform/gui/Controls.h"

namespace xpbars {

class TdxBarHintWindow : public gui::TCustomControl {
 public:
  TdxBarHintWindow();
  std::string ClassName() const override { return "TdxBarHintWindow"; }
  // Shows the text at the screen point: measured word-wrapped within the work area of the
  // monitor holding the point, the text size + 6 both ways; moved left to end at the work area's
  // right edge, to 50 pixels above the point when it would pass the bottom, then kept inside the
  // left and top edges. The font is the system status font when the manager uses the system font,
  // else the manager's. Shown topmost, never activated.
  void ActivateHint(gui::TPoint p, std::string_view text, TxpBarManager* manager);
  const std::string& Text() const { return FText; }
  void HideHint();

 protected:
  void CreateParams(gui::TCreateParams& params) override;
  void Paint() override;
  void WndProc(gui::TMessage& msg) override;

 private:
  std::string FText;
};

// The shared window (nil while no manager exists).
TdxBarHintWindow* BarHintWindow();

namespace detail {
void CreateBarHintWindow();
void FreeBarHintWindow();
// Stops the hint timers of the manager and hides a hint it showed (its destruction).
void ForgetBarHints(TxpBarManager* manager);
}  // namespace detail

}  // namespace xpbars
