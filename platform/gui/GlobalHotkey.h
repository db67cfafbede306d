// A global hotkey on an X connection of the caller's own (the thread that registers it waits on
// it, so it works while the main thread is blocked). Only an X display has global hotkeys; under
// Wayland, offscreen or without a display registration answers NoDisplay.
#pragma once

#include <cstdint>
#include <string>

namespace gui {

enum class THotkeyRegistration { Registered, HeldByOther, NoDisplay, Failed };

// Modifier bits as the system's hotkey registration names them.
inline constexpr uint32_t kHotkeyModAlt = 1;
inline constexpr uint32_t kHotkeyModControl = 2;
inline constexpr uint32_t kHotkeyModShift = 4;

class TGlobalHotkey {
 public:
  TGlobalHotkey() = default;
  TGlobalHotkey(const TGlobalHotkey&) = delete;
  TGlobalHotkey& operator=(const TGlobalHotkey&) = delete;
  ~TGlobalHotkey();

  // Connects to the display ($DISPLAY) and grabs the key (a virtual-key code: VK_INSERT and the
  // other keys of Winapi.h's list that have an X key symbol) with exactly those modifiers (Caps Lock
  // and Num Lock ignored). HeldByOther when another client holds the combination.
  THotkeyRegistration Register(uint32_t modifiers, uint32_t virtualKey, std::string& error);
  // The descriptor that becomes readable when events arrive (for poll); -1 when not registered.
  int WaitHandle() const;
  // Takes every waiting event; true when the hotkey was pressed among them.
  bool TakePresses();
  void Unregister();

 private:
  void* FConnection = nullptr;
  uint32_t FRoot = 0;
  uint8_t FKeyCode = 0;
  uint16_t FModifiers = 0;
};

}  // namespace gui
