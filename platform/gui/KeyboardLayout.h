// The keyboard layout as the access keys of menus and bars need it: which virtual key, and which
// of Shift, Ctrl and Alt, types a character.
#pragma once

#include "platform/gui/Winapi.h"

namespace gui {

// The virtual key in the low byte and the shift state in the high byte (1 Shift, 2 Ctrl, 4 Alt)
// that type `ch`; -1 when no key of the layout types it. The platform tells the program no key
// map, so the answer is that of the US layout.
SHORT VkKeyScan(char16_t ch);

}  // namespace gui
