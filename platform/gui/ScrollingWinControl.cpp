/*
 * Scrolls by shifting the children's bounds while alignment is held off.
 */
#include "platform/gui/ScrollingWinControl.h"

#include <vector>

namespace gui {

TScrollingWinControl::TScrollingWinControl(TComponent* owner) : TWinControl(owner) {}

void TScrollingWinControl::ScrollBy(int deltaX, int deltaY) {
  if (deltaX == 0 && deltaY == 0) return;
  DisableAlign();
  // Loops over a copy, so changes to FControls during a move cannot disturb it.
  for (TControl* c : std::vector<TControl*>(FControls))
    c->SetBounds(c->Left() + deltaX, c->Top() + deltaY, c->Width(), c->Height());
  EnableAlign();
  Invalidate();
}

}  // namespace gui
