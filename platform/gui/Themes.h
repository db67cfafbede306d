// The framework's visual styles: whether a style of the application draws the controls in place of
// their classic look, and the style's elements. The layer brings no styles of its own: no style is
// ever active, so callers keep to the classic drawing (DrawFrameControl, DrawEdge) or their own.
//
// Beside them, the system's visual-style elements that the layer draws from project-made images:
// a theme handle is opened for a window class, its parts are drawn in a state and the handle is
// closed again. The layer has one element: the class "LISTBOX", part LBCP_BORDER_HVSCROLL (the
// border of a list box with both scroll bars) in the states LBPSHV_NORMAL, LBPSHV_FOCUSED and
// LBPSHV_DISABLED, drawn from the bitmap resource "LISTBOXFRAME" (three cells stacked in that
// order; each cell's outer ring is the border line, its inside the fill). Main thread.
#pragma once

#include <string_view>

#include "platform/ComBase.h"
#include "platform/gui/Winapi.h"

namespace gui {

// True when the style manager's active style reports itself enabled. No style is active: false.
bool IsStyleActive();

// The elements of a style that callers draw.
enum class TStyleElement { sePanel, seToolTip };

// Draws the element of the active style over the rectangle; false, with nothing drawn, when no
// style is active.
bool DrawStyleElement(HDC dc, TStyleElement element, const TRect& rect);

// ---- The system's visual-style elements ----

struct HTHEME__;
using HTHEME = HTHEME__*;

constexpr int LBCP_BORDER_HVSCROLL = 2;
constexpr int LBPSHV_NORMAL = 1;
constexpr int LBPSHV_FOCUSED = 2;
constexpr int LBPSHV_HOT = 3;
constexpr int LBPSHV_DISABLED = 4;

// The theme of the first class in the semicolon-separated list that the layer has elements for
// (names compare without case, spaces around them ignored); nil when it has none of them or when
// the class's image is missing from every resource module or unreadable. The window is not used.
// The caller closes the handle.
HTHEME OpenThemeData(HWND hwnd, std::string_view classList);
// Frees the handle; E_POINTER for nil.
HRESULT CloseThemeData(HTHEME theme);
// Draws the part in the state over `rect`: the image cell's corners and edges keep their width, the
// edges stretch along the sides and the inside fills the rest. With `clip`, nothing outside it (nor
// outside the DC's clip region) is touched; the DC is left as it was. E_POINTER for a nil theme,
// E_INVALIDARG (nothing drawn) for a part or state the theme has no image for; S_OK also for an
// empty rectangle.
HRESULT DrawThemeBackground(HTHEME theme, HDC dc, int part, int state, const TRect& rect, const TRect* clip);

}  // namespace gui
