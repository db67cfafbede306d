// The shared fade timer and the fade computations.
//
// One system timer of 20 ms drives the fading of every object that registers with it: while at least
// one consumer is registered the timer runs, and each tick sends the message WM_USER + 6 with zero
// parameters to every consumer, from the last registered to the first, through the consumer's own
// message dispatch. The timer runs on the main thread and its list is changed only there.
//
// Beside it, the colour and bitmap routines that compute one step of a fade: fading in runs a
// colour's lightness from (10 - strength) tenths at step 0 to (strength + 10) tenths at step 8,
// fading out the other way.
#pragma once

#include <functional>

#include "platform/gui/Controls.h"

namespace xpfade {

// The message of a fade tick.
constexpr gui::UINT WM_FADETIMER = gui::WM_USER + 6;
// The interval of the fade timer in milliseconds.
constexpr gui::UINT FadeTimerInterval = 20;

// How a consumer answers a message.
using TMessageDispatch = std::function<void(gui::TMessage& msg)>;

// The fade timer (process-wide state; class operations only).
class TTimerManager {
 public:
  TTimerManager() = delete;
  // Registers `consumer` (identified by its address) with its dispatch: when the list was empty, the
  // system timer of FadeTimerInterval ms starts (no window, FadeTimerProc as its callback). A
  // consumer added twice is ticked twice. A consumer removes itself before it is destroyed.
  static void AddFadeTimerConsumer(const void* consumer, TMessageDispatch dispatch);
  // A control as consumer: ticks reach its Dispatch.
  static void AddFadeTimerConsumer(gui::TControl* control);
  // Removes the consumer's latest registration (nothing for one never added); when the list becomes
  // empty, the timer is killed.
  static void RemoveFadeTimerConsumer(const void* consumer);
  // One tick: WM_FADETIMER with zero parameters to every consumer, last to first. A consumer removed
  // during the tick is not reached after its removal; one added during it waits for the next tick.
  static void FadeTimerProc();
  static int ConsumerCount();
  // The system timer's identifier; 0 while none runs.
  static gui::UINT_PTR TimerId();
  // At the program's shut-down: kills the timer and frees the list.
  static void ShutDown();
};

// ---- Fade computations --------------------------------------------------------------------------

enum class TXPFadeMode { xfmNone, xfmFadeIn, xfmFadeOut };

// The colour of one fade step (system colours resolved first): its lightness L in the 0..255
// hue-saturation-lightness model becomes, with lo = 10 - strength and hi = (strength and 127) + 10
// (strength taken as a byte):
//   xfmNone:    MulDiv(L, lo, 10);
//   xfmFadeIn:  x = lo + (hi - lo) * step / 8, then round(x * L / 10);
//   xfmFadeOut: x = hi - (hi - lo) * step / 8, then round(x * L / 10);
// the product (hi - lo) * step in integers, the divisions in floating point, rounding halves to even;
// 256 and more give 255, and a negative result keeps its low 8 bits. Hue and saturation stay.
TColor FadeColor(TColor color, TXPFadeMode mode, int step, int strength);

// Sets the bitmap to 24 bits per pixel and replaces every pixel by FadeColor of it.
void FadeBitmap(gui::TBitmap& bitmap, TXPFadeMode mode, int step, int strength);

}  // namespace xpfade
