// What the runtime asks of the display before the windowing layer exists: the monitors with their
// bounds, the screen's dots per inch, the active window's bounds and the state of the modifier
// keys. The windowing layer installs the sources; until then there is no monitor, no active window,
// 96 dots per inch and no key down. Tests install fakes.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

#include "platform/Geometry.h"

struct TMonitorRecord {
  TRect BoundsRect;
  TRect WorkareaRect;
  bool Primary = false;
};

struct TScreenState {
  std::vector<TMonitorRecord> Monitors;
  int PixelsPerInch = 96;
  // The active window's bounds in screen coordinates; none when no window of the program is active.
  std::optional<TRect> ActiveWindow;
};

using TScreenStateSource = std::function<TScreenState()>;
// An empty function goes back to the state without a display.
void SetScreenStateSource(TScreenStateSource source);
TScreenState GetScreenState();

// The smallest rectangle holding every monitor; empty without monitors.
TRect DesktopRect(const TScreenState& screen);
// The monitor containing the point, else the one nearest to it; -1 without monitors.
int MonitorNearestPoint(const TScreenState& screen, TPoint point);
// The monitor sharing the largest area with the rectangle, else the one nearest to it; -1 without
// monitors.
int MonitorNearestRect(const TScreenState& screen, const TRect& rect);
// The primary monitor, else the first; -1 without monitors.
int PrimaryMonitor(const TScreenState& screen);

// The system's monitor record: size field, monitor bounds, work area, flags (bit 0: primary).
struct TMonitorInfo {
  uint32_t cbSize = 0;
  TRect rcMonitor;
  TRect rcWork;
  uint32_t dwFlags = 0;
};
static_assert(sizeof(TMonitorInfo) == 40);
inline constexpr uint32_t MONITORINFOF_PRIMARY = 1;

// ---- Modifier keys --------------------------------------------------------------------------------

inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;  // Alt

// The class library's set of shift-state flags: keys and mouse buttons held with an input event.
enum TShiftStateItem : uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };

class TShiftState {
 public:
  constexpr TShiftState() = default;
  constexpr TShiftState(std::initializer_list<TShiftStateItem> items) {
    for (TShiftStateItem item : items) Include(item);
  }
  constexpr bool Contains(TShiftStateItem item) const { return (FBits >> item) & 1u; }
  constexpr void Include(TShiftStateItem item) { FBits = static_cast<uint16_t>(FBits | (1u << item)); }
  constexpr void Exclude(TShiftStateItem item) { FBits = static_cast<uint16_t>(FBits & ~(1u << item)); }
  // Bit n stands for the item with the number n.
  constexpr uint16_t Bits() const { return FBits; }
  friend constexpr bool operator==(const TShiftState&, const TShiftState&) = default;

 private:
  uint16_t FBits = 0;
};

// Answers whether the key with that virtual-key number is down now.
using TKeyStateSource = std::function<bool(int virtualKey)>;
void SetKeyStateSource(TKeyStateSource source);
// Negative when the key is down, as the system answers.
int16_t GetKeyState(int virtualKey);
