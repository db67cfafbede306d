// The framework's visual styles: none is active.
#include "platform/gui/Themes.h"

namespace gui {

bool IsStyleActive() { return false; }

bool DrawStyleElement(HDC, TStyleElement, const TRect&) { return IsStyleActive(); }

}  // namespace gui
