/*
 * Grabs one key combination on the X root window over a connection of its own, so presses arrive
 * whichever window has the focus. Register turns the virtual key into a keycode, places the grabs
 * and keeps the connection only if they all succeed; a non-null FConnection marks an active
 * hotkey. The caller can wait on the descriptor from WaitHandle and then call TakePresses to drain
 * the events. Unregister and the destructor release the grabs and the connection.
 */
#include "platform/gui/GlobalHotkey.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace gui {

namespace {

// X key symbols of the virtual keys a hotkey may use.
uint32_t KeySymOfVirtualKey(uint32_t vk) {
  switch (vk) {
    case 0x2D: return 0xFF63;  // Insert
    case 0x2E: return 0xFFFF;  // Delete
    case 0x24: return 0xFF50;  // Home
    case 0x23: return 0xFF57;  // End
    case 0x13: return 0xFF13;  // Pause
    default: break;
  }
  if (vk >= 0x70 && vk <= 0x7B) return 0xFFBE + (vk - 0x70);  // F1 ... F12
  // Letters use the keysym of their lower-case form: 'A' is 0x41 and becomes 0x61. Digits keep
  // their value, and 0 tells Register that the key is unsupported.
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return vk >= 'A' ? vk + 32 : vk;
  return 0;
}

constexpr uint16_t kLockMask = XCB_MOD_MASK_LOCK;
constexpr uint16_t kNumLockMask = XCB_MOD_MASK_2;

}  // namespace

TGlobalHotkey::~TGlobalHotkey() { Unregister(); }

THotkeyRegistration TGlobalHotkey::Register(uint32_t modifiers, uint32_t virtualKey, std::string& error) {
  // The previous hotkey goes first, so a failed call leaves none registered.
  Unregister();
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    error = "There is no X display for a global hotkey";
    return THotkeyRegistration::NoDisplay;
  }
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(display, &screenNumber);
  // xcb_connect reports failure through the connection's error state, and even a failed connection
  // must be disconnected to free it.
  if (!c || xcb_connection_has_error(c)) {
    if (c) xcb_disconnect(c);
    error = std::string("The X display ") + display + " cannot be reached";
    return THotkeyRegistration::NoDisplay;
  }
  const xcb_setup_t* setup = xcb_get_setup(c);
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
  for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
  FRoot = it.data->root;
  const uint32_t keysym = KeySymOfVirtualKey(virtualKey);
  uint8_t keycode = 0;
  if (keysym) {
    const uint8_t first = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* map =
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, first, static_cast<uint8_t>(count)), nullptr);
    if (map) {
      const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
      const int per = map->keysyms_per_keycode;
      // The reply holds one row of keysyms per keycode, and the first row containing the symbol
      // wins. With a lowest keycode of 8, row 30 is keycode 38.
      for (int k = 0; k < count && !keycode; ++k)
        for (int j = 0; j < per; ++j)
          if (syms[k * per + j] == keysym) {
            keycode = static_cast<uint8_t>(first + k);
            break;
          }
      std::free(map);
    }
  }
  if (!keycode) {
    xcb_disconnect(c);
    error = "The display has no key for the hotkey";
    return THotkeyRegistration::Failed;
  }
  uint16_t mods = 0;
  if (modifiers & kHotkeyModControl) mods |= XCB_MOD_MASK_CONTROL;
  if (modifiers & kHotkeyModAlt) mods |= XCB_MOD_MASK_1;
  if (modifiers & kHotkeyModShift) mods |= XCB_MOD_MASK_SHIFT;
  // X matches a grab's modifiers exactly, so without these variants the hotkey would fail while
  // Caps Lock or Num Lock is on.
  const uint16_t extras[] = {0, kLockMask, kNumLockMask, static_cast<uint16_t>(kLockMask | kNumLockMask)};
  std::vector<xcb_void_cookie_t> cookies;
  for (const uint16_t extra : extras)
    cookies.push_back(xcb_grab_key_checked(c, 1, FRoot, static_cast<uint16_t>(mods | extra), keycode, XCB_GRAB_MODE_ASYNC,
                                           XCB_GRAB_MODE_ASYNC));
  bool held = false, failed = false;
  // Each request is checked and its error freed. If one was refused, disconnecting also drops the
  // grabs that succeeded.
  for (const xcb_void_cookie_t cookie : cookies)
    if (xcb_generic_error_t* e = xcb_request_check(c, cookie)) {
      (e->error_code == XCB_ACCESS ? held : failed) = true;
      std::free(e);
    }
  if (held || failed) {
    xcb_disconnect(c);
    error = held ? "Another program holds the hotkey" : "The hotkey cannot be registered";
    return held ? THotkeyRegistration::HeldByOther : THotkeyRegistration::Failed;
  }
  xcb_flush(c);
  FConnection = c;
  FKeyCode = keycode;
  FModifiers = mods;
  return THotkeyRegistration::Registered;
}

int TGlobalHotkey::WaitHandle() const {
  return FConnection ? xcb_get_file_descriptor(static_cast<xcb_connection_t*>(FConnection)) : -1;
}

// Several queued presses are reported as a single true.
bool TGlobalHotkey::TakePresses() {
  auto* c = static_cast<xcb_connection_t*>(FConnection);
  if (!c) return false;
  bool pressed = false;
  while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
    if ((event->response_type & 0x7F) == XCB_KEY_PRESS) {
      const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
      // The lock bits are removed so that a press from any of the four grabs compares equal to the
      // registered modifiers.
      const uint16_t state = key->state & ~(kLockMask | kNumLockMask);
      if (key->detail == FKeyCode && state == FModifiers) pressed = true;
    }
    std::free(event);
  }
  return pressed;
}

void TGlobalHotkey::Unregister() {
  auto* c = static_cast<xcb_connection_t*>(FConnection);
  if (!c) return;
  // XCB_MOD_MASK_ANY releases all four lock variants in one request, which is flushed before the
  // connection closes.
  xcb_ungrab_key(c, FKeyCode, FRoot, XCB_MOD_MASK_ANY);
  xcb_flush(c);
  xcb_disconnect(c);
  FConnection = nullptr;
}

}  // namespace gui
