// The keyboard layout as the access keys of menus and bars need it: which virtual key, and which
// of Shift, Ctrl and Alt, types a character.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/gui/Winapi.h"

namespace gui {

// The virtual key in the low byte and the shift state in the high byte (1 Shift, 2 Ctrl, 4 Alt;
// 6 is AltGr) that type `ch`; -1 when no key of the layout types it. The layout is the X display's
// key map, read once; without a display (or for a character the map does not type) it is the US
// layout's.
SHORT VkKeyScan(char16_t ch);

// A keyboard layout as a display describes it: per key its hardware key code and the key symbols
// of its levels (plain, Shift, second group plain, second group Shift, AltGr, AltGr+Shift), 0
// where a level types nothing.
struct TKeyboardMapKey {
  uint8_t KeyCode = 0;
  std::array<uint32_t, 6> Symbols{};
};
using TKeyboardMap = std::vector<TKeyboardMapKey>;

// VkKeyScan's answer in the given layout: the virtual key is the key's Latin letter when it types
// one, else the key's place on the keyboard (the number row, the punctuation keys, space); the
// lowest shift state wins, then the first key. -1 when no key of the map types `ch`.
SHORT VkKeyScanInMap(char16_t ch, const TKeyboardMap& map);
// The US layout in the same form (key codes as the X server's evdev keyboard numbers them).
const TKeyboardMap& UsKeyboardMap();
// The X display's layout; empty when there is no X display ($DISPLAY unset or unreachable).
TKeyboardMap ReadDisplayKeyboardMap();

}  // namespace gui
