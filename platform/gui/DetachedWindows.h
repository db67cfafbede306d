// Windowed controls whose window lives at top level while the control keeps its parent control (a
// drop-down list that belongs to its combo box but shows over everything), and the window class
// styles such pop-ups ask for.
#pragma once

#include "platform/gui/Controls.h"

namespace gui {

// Class styles of pop-up windows. The layer accepts them and has nothing to do for them: it saves
// no bits under a window, and any shadow is the window manager's.
constexpr UINT CS_SAVEBITS = 0x0800;
constexpr UINT CS_DROPSHADOW = 0x00020000;

// Makes the control's existing window a top-level window while the control stays a child control
// of its parent: its bounds are then screen coordinates (it keeps its place on the screen), the
// parent leaves it out of hit tests, showing still follows the parent, and destroying the parent's
// window destroys this window first. Lasts until the window is destroyed or the control moves to
// another parent. Nothing without a window or for a control without a parent.
void DetachWindow(TWinControl* control);
// Whether the control's window is detached (see DetachWindow).
bool IsWindowDetached(const TWinControl* control);

}  // namespace gui
