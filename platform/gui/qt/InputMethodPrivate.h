// Private to the back-end: the composition window a window's input context asked for, as the
// platform's input method reads it.
#pragma once

#include <QtCore/QRect>
#include <QtGui/QFont>

#include "platform/gui/Winapi.h"

namespace gui::detail {

// The cursor rectangle of the composition in the client coordinates of `hwnd`: the point set with
// CFS_POINT, as high as the composition font (or the caret); false when none is set.
bool CompositionCursorRect(HWND hwnd, QRect& rect);
// The composition font of the window; false when none is set.
bool CompositionFont(HWND hwnd, QFont& font);
// Forgets a destroyed window's settings.
void ForgetComposition(HWND hwnd);

}  // namespace gui::detail
