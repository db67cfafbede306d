// Reads the X display's key map for the keyboard-layout queries.
#include <xcb/xcb.h>

#include <cstdlib>

#include "platform/gui/KeyboardLayout.h"

namespace gui {

// Asks the display named by DISPLAY for the symbols of its whole keycode range in one request and
// returns, in keycode order, the keys with a nonzero symbol among their first six levels. Without
// a display, connection or reply the map is empty.
TKeyboardMap ReadDisplayKeyboardMap() {
  TKeyboardMap map;
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return map;
  xcb_connection_t* c = xcb_connect(display, nullptr);
  if (!c || xcb_connection_has_error(c)) {
    if (c) xcb_disconnect(c);
    return map;
  }
  const xcb_setup_t* setup = xcb_get_setup(c);
  // Both ends count: keycodes 8 to 255 make 248.
  const int count = setup->max_keycode - setup->min_keycode + 1;
  if (xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
          c, xcb_get_keyboard_mapping(c, setup->min_keycode, static_cast<uint8_t>(count)), nullptr)) {
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(reply);
    const int perKey = reply->keysyms_per_keycode;
    for (int k = 0; k < count; ++k) {
      TKeyboardMapKey key;
      key.KeyCode = static_cast<uint8_t>(setup->min_keycode + k);
      bool any = false;
      for (int level = 0; level < perKey && level < 6; ++level) {
        // The symbols lie flat, key after key: with perKey 7, level 1 of k = 2 is at 15.
        key.Symbols[static_cast<size_t>(level)] = symbols[k * perKey + level];
        any = any || key.Symbols[static_cast<size_t>(level)];
      }
      if (any) map.push_back(key);
    }
    std::free(reply);
  }
  xcb_disconnect(c);
  return map;
}

}  // namespace gui
