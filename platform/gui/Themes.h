// The framework's visual styles: whether a style of the application draws the controls in place of
// their classic look, and the style's elements. The layer brings no styles of its own: no style is
// ever active, so callers keep to the classic drawing (DrawFrameControl, DrawEdge) or their own.
#pragma once

#include "platform/gui/Winapi.h"

namespace gui {

// True when the style manager's active style reports itself enabled. No style is active: false.
bool IsStyleActive();

// The elements of a style that callers draw.
enum class TStyleElement { sePanel, seToolTip };

// Draws the element of the active style over the rectangle; false, with nothing drawn, when no
// style is active.
bool DrawStyleElement(HDC dc, TStyleElement element, const TRect& rect);

}  // namespace gui
