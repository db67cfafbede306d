/*
 * Sets and reports the floating-point environment of the calling thread. The fenv calls handle
 * traps and rounding, while x87 precision goes through the control word itself. One table pairs
 * the program's trap bits with the FE_ flags and serves both directions, so a new trap needs only
 * a new row.
 */
#include "platform/FloatingPoint.h"

#include <fenv.h>

namespace {

struct TTrapBit {
  uint32_t Trap;
  int Flag;
};

constexpr TTrapBit kTrapBits[] = {{kFPTrapInvalid, FE_INVALID},
                                  {kFPTrapDivideByZero, FE_DIVBYZERO},
                                  {kFPTrapOverflow, FE_OVERFLOW},
                                  {kFPTrapUnderflow, FE_UNDERFLOW},
                                  {kFPTrapInexact, FE_INEXACT}};

#if defined(__x86_64__) || defined(__i386__)
uint16_t ReadX87ControlWord() {
  uint16_t word = 0;
  __asm__ __volatile__("fnstcw %0" : "=m"(word));
  return word;
}

void WriteX87ControlWord(uint16_t word) { __asm__ __volatile__("fldcw %0" : : "m"(word)); }
#endif

}  // namespace

void ResetFloatingPointControl() {
  feclearexcept(FE_ALL_EXCEPT);
  fedisableexcept(FE_ALL_EXCEPT);
  fesetround(FE_TONEAREST);
#if defined(__x86_64__) || defined(__i386__)
  // Precision control (bits 8 and 9): 3 is 64-bit extended precision.
  WriteX87ControlWord(static_cast<uint16_t>(ReadX87ControlWord() | 0x0300));
#endif
}

uint32_t EnabledFloatingPointTraps() {
  const int enabled = fegetexcept();
  uint32_t traps = 0;
  for (const TTrapBit& bit : kTrapBits)
    if (enabled & bit.Flag) traps |= bit.Trap;
  return traps;
}

void EnableFloatingPointTraps(uint32_t traps) {
  int flags = 0;
  for (const TTrapBit& bit : kTrapBits)
    if (traps & bit.Trap) flags |= bit.Flag;
  // An exception flag left set by earlier arithmetic would make the x87 unit trap at its next
  // waiting instruction once unmasked, so the flags are cleared first.
  feclearexcept(flags);
  feenableexcept(flags);
}

bool RoundsToNearest() { return fegetround() == FE_TONEAREST; }

int X87PrecisionControl() {
#if defined(__x86_64__) || defined(__i386__)
  // A control word of 0x037F gives 3, and 0x027F gives 2 (53-bit precision).
  return (ReadX87ControlWord() >> 8) & 3;
#else
  return 3;
#endif
}
