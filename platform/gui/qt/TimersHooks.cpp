// Timers, the clock behind every time of the loop, and the message hooks.
#include "platform/gui/qt/WindowSystem.h"

#include <algorithm>
#include <chrono>

namespace gui {
namespace detail {

// ---- Clock ----
class TSteadyClock final : public TLayerClock {
 public:
  // Starts near 1000 and counts up from the object's construction. Being a steady clock it never
  // steps back when the wall clock is set, so the due times computed from it stay valid.
  uint64_t NowMs() override {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now() - FStart).count()) + 1000;
  }
  void SleepMs(DWORD ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  bool IsManual() const override { return false; }

 private:
  std::chrono::steady_clock::time_point FStart = std::chrono::steady_clock::now();
};
TSteadyClock gSteadyClock;
std::atomic<TLayerClock*> gClock{&gSteadyClock};

std::vector<Timer> gTimers;
uint64_t gTimerSeq = 0;
UINT_PTR gNextThreadTimerId = 1;
QTimer* gNativeTimer = nullptr;

std::vector<Hook> gHooks;  // newest last
uintptr_t gNextHook = 1;

// Calls only the newest hook of the kind. Older ones run only if that hook passes the call on, so
// a hook that doesn't ends the chain. Answers 0 when no hook of the kind exists.
LRESULT CallHooks(int kind, int code, WPARAM wp, LPARAM lp) {
  for (std::size_t i = gHooks.size(); i-- > 0;) {
    if (gHooks[i].kind != kind) continue;
    // A copy, because the hook may unhook itself or install another while it runs, which erases or
    // moves the record in gHooks.
    THookProc proc = gHooks[i].proc;
    return proc(code, wp, lp);  // each hook passes on through CallNextHookEx
  }
  return 0;
}
uint64_t NowMs() { return gClock.load()->NowMs(); }

void UpdateTimers() {
  const uint64_t now = NowMs();
  for (Timer& t : gTimers) {
    if (t.due > now) continue;
    // A timer still pending is not marked again and keeps the due time of its first unserved tick
    // in pendingSince.
    if (!t.pending) {
      t.pending = true;
      t.pendingSince = t.due;
    }
    const uint64_t step = std::max<UINT>(t.elapse, 1);
    t.due += step;
    // With elapse 100, due 1000 and now 1350, the step gives 1100, which is already past, so the
    // next due time becomes 1450.
    if (t.due <= now) t.due = now + step;  // missed periods are not queued again
  }
}

// One single-shot QTimer serves all timers, aimed at the earliest due time, so this must run again
// after each change to gTimers or the clock. A manual clock needs no wake-up.
void ArmNativeTimer() {
  TLayerClock* clock = gClock.load();
  if (clock->IsManual() || !QCoreApplication::instance()) return;
  if (!gNativeTimer) {
    gNativeTimer = new QTimer(QCoreApplication::instance());
    gNativeTimer->setSingleShot(true);
    gNativeTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(gNativeTimer, &QTimer::timeout, [] { WakePump(); });
  }
  std::optional<uint64_t> due = NextTimerDue();
  if (!due) {
    gNativeTimer->stop();
    return;
  }
  const uint64_t now = clock->NowMs();
  // An overdue timer gives a wait of 0. The cap of 2^30 ms, about 12 days, keeps the value within
  // int.
  gNativeTimer->start(static_cast<int>(std::min<uint64_t>(*due > now ? *due - now : 0, 1u << 30)));
}

std::optional<uint64_t> NextTimerDue() {
  std::optional<uint64_t> best;
  for (const Timer& t : gTimers)
    if (!best || t.due < *best) best = t.due;
  return best;
}

}  // namespace detail

using namespace detail;

std::optional<uint64_t> NextTimerDue() { return detail::NextTimerDue(); }

// ---- Hooks ----

HHOOK SetWindowsHookEx(int idHook, THookProc proc) {
  if (!proc) return nullptr;
  gHooks.push_back({idHook, std::move(proc), gNextHook});
  // The handle carries the counter's value, not a position in gHooks, so removing other hooks
  // leaves it valid.
  return reinterpret_cast<HHOOK>(EncodeHandle(THandleKind::Hook, static_cast<uint32_t>(gNextHook++), 1));
}
BOOL UnhookWindowsHookEx(HHOOK hook) {
  uint32_t index, gen;
  if (!DecodeHandle(hook, THandleKind::Hook, index, gen)) return 0;
  auto it = std::find_if(gHooks.begin(), gHooks.end(), [&](const Hook& h) { return h.handle == index; });
  if (it == gHooks.end()) return 0;
  gHooks.erase(it);
  return 1;
}
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
  uint32_t index, gen;
  if (!DecodeHandle(hook, THandleKind::Hook, index, gen)) return 0;
  auto it = std::find_if(gHooks.begin(), gHooks.end(), [&](const Hook& h) { return h.handle == index; });
  if (it == gHooks.end()) return 0;
  const int kind = it->kind;
  // The reverse iterator made from `it` points at the element before it, so the search starts at
  // the next older hook: from index 2 it looks at 1, then 0.
  for (auto j = std::make_reverse_iterator(it); j != gHooks.rend(); ++j)
    if (j->kind == kind) {
      THookProc proc = j->proc;
      return proc(code, wParam, lParam);
    }
  return 0;
}

// ---- Timers and clock ----

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TTimerProc proc) {
  if (hwnd && !Win(hwnd)) return 0;
  // A timer without a window ignores the caller's id and gets a fresh one, so such a call always
  // adds a timer and never restarts one.
  if (!hwnd) id = gNextThreadTimerId++;
  const uint64_t now = NowMs();
  elapse = std::max<UINT>(elapse, 1);
  for (Timer& t : gTimers)
    if (t.hwnd == hwnd && t.id == id) {
      t.elapse = elapse;
      t.proc = std::move(proc);
      t.due = now + elapse;
      ArmNativeTimer();
      // 0 means failure, so a window timer with id 0 answers 1, while its record keeps id 0 and
      // KillTimer must be given 0.
      return id ? id : 1;
    }
  gTimers.push_back({hwnd, id, elapse, std::move(proc), now + elapse, 0, false, ++gTimerSeq});
  ArmNativeTimer();
  return id ? id : 1;
}
BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  const auto n = std::erase_if(gTimers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  ArmNativeTimer();
  return n ? 1 : 0;
}
// The cut to 32 bits wraps after about 49.7 days; GetTickCount64 does not.
DWORD GetTickCount() { return static_cast<DWORD>(NowMs()); }
uint64_t GetTickCount64() { return NowMs(); }
void Sleep(DWORD ms) { gClock.load()->SleepMs(ms); }
UINT GetDoubleClickTime() { return 500; }
void InstallLayerClock(TLayerClock* clock) {
  gClock.store(clock ? clock : &gSteadyClock);
  // The old due times belong to the previous clock, so every timer starts a full period again on
  // the new one, which must be stored first.
  for (Timer& t : gTimers) t.due = NowMs() + t.elapse;
  if (QCoreApplication::instance() && IsMainThread()) ArmNativeTimer();
}

}  // namespace gui
