// The reading order and three-dimensional look of controls: stored properties whose changes reach
// the control as messages.
#include "platform/gui/Controls.h"

namespace gui {

void TControl::SetBiDiMode(TBiDiMode mode) {
  if (mode == FBiDiMode) return;
  FBiDiMode = mode;
  Perform(CM_BIDIMODECHANGED, 0, 0);
}

void TWinControl::SetCtl3D(bool value) {
  if (value == FCtl3D) return;
  FCtl3D = value;
  Perform(CM_CTL3DCHANGED, 0, 0);
}

}  // namespace gui
