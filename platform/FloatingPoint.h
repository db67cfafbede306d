// The floating-point unit's control state: exception traps, rounding and x87 precision.
#pragma once

#include <cstdint>

// Masks every floating-point exception (no trap is raised), rounds to nearest and sets the x87
// unit's 64-bit extended precision, for the x87 and SSE units alike.
void ResetFloatingPointControl();

// Trap bits: the exceptions that raise a signal instead of giving a default result.
inline constexpr uint32_t kFPTrapInvalid = 1;
inline constexpr uint32_t kFPTrapDivideByZero = 2;
inline constexpr uint32_t kFPTrapOverflow = 4;
inline constexpr uint32_t kFPTrapUnderflow = 8;
inline constexpr uint32_t kFPTrapInexact = 16;
// The traps now enabled; 0 when every exception is masked.
uint32_t EnabledFloatingPointTraps();
// Enables the traps of the bits (others stay as they are).
void EnableFloatingPointTraps(uint32_t traps);
// Whether the current rounding mode is round to nearest.
bool RoundsToNearest();
// The x87 precision-control field: 3 for 64-bit extended precision; 3 where there is no x87 unit.
int X87PrecisionControl();
