// The shared fade timer and the fade computations.
#include "xp/XPFadeTimer.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "base/RT_Numbers.h"
#include "xp/XPImageLists.h"

namespace xpfade {

namespace {

// Runs one system timer for a list of registered objects and computes the colours of a fade step.
// The first registration creates the state and starts the timer, and removing the last one stops
// it. Each tick walks a copy of the list and checks every entry against the live one, so consumers
// may register, leave or shut the timer down from inside their dispatch. The colour routines share
// no state with the timer; a consumer passes them its own step and strength.
struct TConsumer {
  const void* object;
  TMessageDispatch dispatch;
  uint64_t serial;  // tells a registration from a later one of the same object
};

struct TFadeState {
  std::vector<TConsumer> consumers;
  gui::UINT_PTR timer = 0;
  uint64_t nextSerial = 1;
};

// Created on first use; freed by ShutDown.
std::unique_ptr<TFadeState>& StatePtr() {
  static std::unique_ptr<TFadeState> state;
  return state;
}
TFadeState& State() {
  std::unique_ptr<TFadeState>& s = StatePtr();
  if (!s) s = std::make_unique<TFadeState>();
  return *s;
}

// The serial is compared, not the address: an object removed and added again during a tick has a
// new serial and waits for the next tick.
bool IsRegistered(const TFadeState& s, uint64_t serial) {
  return std::any_of(s.consumers.begin(), s.consumers.end(), [&](const TConsumer& c) { return c.serial == serial; });
}

// A lightness value as the byte it is stored in: 256 and more give 255, other values their low 8 bits.
uint8_t LightnessByte(int64_t value) { return value >= 256 ? 255 : static_cast<uint8_t>(value & 0xFF); }

}  // namespace

void TTimerManager::AddFadeTimerConsumer(const void* consumer, TMessageDispatch dispatch) {
  if (!consumer) throw gui::EInvalidOperation("The fade timer needs a consumer");
  if (!dispatch) throw gui::EInvalidOperation("A consumer of the fade timer needs its message dispatch");
  TFadeState& s = State();
  if (s.consumers.empty() && !s.timer) {
    // The timer starts before the consumer is stored, so a failure leaves the list empty. With no
    // window the system chooses the identifier, which KillTimer needs later.
    s.timer = gui::SetTimer(nullptr, 0, FadeTimerInterval, [](gui::HWND, gui::UINT, gui::UINT_PTR, gui::DWORD) { FadeTimerProc(); });
    if (!s.timer) throw gui::EOutOfResources("The fade timer cannot be started");
  }
  s.consumers.push_back({consumer, std::move(dispatch), s.nextSerial++});
}

void TTimerManager::AddFadeTimerConsumer(gui::TControl* control) {
  if (!control) throw gui::EInvalidOperation("The fade timer needs a consumer");
  // The control is held as a plain pointer and registered under its TControl address; removal must
  // pass that same address.
  AddFadeTimerConsumer(control, [control](gui::TMessage& m) { control->Dispatch(m); });
}

void TTimerManager::RemoveFadeTimerConsumer(const void* consumer) {
  std::unique_ptr<TFadeState>& sp = StatePtr();
  if (!sp) return;
  TFadeState& s = *sp;
  auto it = std::find_if(s.consumers.rbegin(), s.consumers.rend(), [&](const TConsumer& c) { return c.object == consumer; });
  // A reverse iterator's base points one element further on, so it is advanced first to erase the
  // entry that was found.
  if (it != s.consumers.rend()) s.consumers.erase(std::next(it).base());
  if (s.consumers.empty() && s.timer) {
    gui::KillTimer(nullptr, s.timer);
    s.timer = 0;
  }
}

void TTimerManager::FadeTimerProc() {
  std::unique_ptr<TFadeState>& sp = StatePtr();
  if (!sp) return;
  // A dispatch may change the list, which would invalidate iterators into it.
  const std::vector<TConsumer> round = sp->consumers;
  for (auto it = round.rbegin(); it != round.rend(); ++it) {
    // The state is looked up anew for each entry, because an earlier dispatch may have called
    // ShutDown.
    if (!StatePtr() || !IsRegistered(*StatePtr(), it->serial)) continue;
    gui::TMessage m{WM_FADETIMER, 0, 0, 0};
    it->dispatch(m);
  }
}

int TTimerManager::ConsumerCount() {
  const std::unique_ptr<TFadeState>& sp = StatePtr();
  return sp ? static_cast<int>(sp->consumers.size()) : 0;
}

gui::UINT_PTR TTimerManager::TimerId() {
  const std::unique_ptr<TFadeState>& sp = StatePtr();
  return sp ? sp->timer : 0;
}

void TTimerManager::ShutDown() {
  std::unique_ptr<TFadeState>& sp = StatePtr();
  if (!sp) return;
  if (sp->timer) gui::KillTimer(nullptr, sp->timer);
  sp.reset();
}

// ---- Fade computations ----

TColor FadeColor(TColor color, TXPFadeMode mode, int step, int strength) {
  uint8_t h = 0, s = 0, l = 0;
  ColorToHSL(color, h, s, l);
  const uint8_t b = static_cast<uint8_t>(strength);
  const int lo = 10 - b;
  const int hi = (b & 127) + 10;
  switch (mode) {
    case TXPFadeMode::xfmNone:
      l = LightnessByte(MulDiv(l, lo, 10));
      break;
    case TXPFadeMode::xfmFadeIn:
    case TXPFadeMode::xfmFadeOut: {
      // With strength 3, lo is 7 and hi is 13. Fading in, a lightness of 200 becomes 140 at step
      // 0, stays 200 at step 4 (x = 10) and reaches 260 at step 8, which is stored as 255.
      const double part = static_cast<double>((hi - lo) * step) / 8;
      const double x = mode == TXPFadeMode::xfmFadeIn ? lo + part : hi - part;
      l = LightnessByte(RoundHalfEven(x * l / 10));
      break;
    }
  }
  return HSLToColor(h, s, l);
}

void FadeBitmap(gui::TBitmap& bitmap, TXPFadeMode mode, int step, int strength) {
  bitmap.SetPixelFormat(gui::TPixelFormat::pf24bit);
  for (int y = 0; y < bitmap.Height(); ++y) {
    // The pointer is fetched anew for each row, because rows are padded to a multiple of 4 bytes:
    // 5 pixels take 15 bytes of 16.
    auto* p = static_cast<uint8_t*>(bitmap.ScanLine(y));
    for (int x = 0; x < bitmap.Width(); ++x, p += 3) {
      // The pixel bytes lie in the order blue, green, red, while TColor has red in its lowest
      // byte, so both ends are swapped here and again on writing.
      const TColor c = FadeColor(static_cast<TColor>(p[2] | (p[1] << 8) | (p[0] << 16)), mode, step, strength);
      p[0] = static_cast<uint8_t>((c >> 16) & 0xFF);
      p[1] = static_cast<uint8_t>((c >> 8) & 0xFF);
      p[2] = static_cast<uint8_t>(c & 0xFF);
    }
  }
  bitmap.Changed();
}

}  // namespace xpfade
