// A picture of the whole desktop (every monitor, in the virtual screen's coordinates), as bug
// reports attach it. Only an X display gives one; offscreen and under Wayland there is none.
#pragma once

#include "platform/gui/Graphics.h"

namespace gui {

// Fills the picture (32 bits per pixel, sized to the virtual screen); false, leaving it as it
// was, where the display gives no desktop picture. Main thread.
bool CaptureDesktop(TBitmap& picture);

}  // namespace gui
