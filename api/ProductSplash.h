// The product's start-up picture: a borderless window that never takes activation and shows a
// picture file with its per-pixel alpha, placed with its bottom-left corner on the bottom-left of
// the work area. Showing fades it in (50 steps of 20 ms, the constant alpha rising by 5 to 250),
// hiding fades it out (by 5 while above 4) and then frees it. The steps run on the layer's timers
// on the main thread, which goes on meanwhile. At most one such window exists. Main thread.
#pragma once

#include <string>

#include "platform/gui/Forms.h"

namespace client_api {

// Nothing when the file does not exist; otherwise a running fade stops, an existing picture window
// is freed and a new one is shown, fading in. A file that is no readable picture raises an error
// naming it.
void ShowProductStartupForm(const std::string& pictureFile);
// Fades the picture window out and frees it; nothing without one.
void HideProductStartupForm();

// The picture window (nil when none) and its constant alpha.
gui::TCustomForm* ProductStartupForm();
int ProductStartupAlpha();

}  // namespace client_api
