/*
 * Runs a thread's message loop with its timers, posted calls and idle handlers, and keeps the
 * ownership tree of components. Timers and calls live in thread-local state, so they belong to the
 * thread that made them. The loop takes queued messages first, turns due timers into messages only
 * when the queue is empty, and then runs the idle handlers and waits for the next message or due
 * time. Exceptions from timer handlers and posted calls go to the application, as do those that
 * reach the loop itself.
 */
#include "platform/Framework.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <utility>

#include "common/RT_Text.h"
#include "platform/Messages.h"

namespace fw {

namespace {

// The hidden window of posted calls answers this message; wParam names the call.
constexpr uint32_t CM_POSTEDCALL = 0xB0F0;
constexpr WPARAM kTimerId = 1;

struct TTimerEntry {
  uint32_t Interval = 0;
  uint64_t Due = 0;
  bool Pending = false;  // its WM_TIMER is queued
  uint64_t Order = 0;    // arming order, to keep equal due times in order
};

// The message loop's own state on one thread.
struct TLoopState {
  HWND CallWindow = 0;
  // Calls waiting for their message, whose wParam carries the key.
  std::map<uint64_t, std::function<void()>> Calls;
  uint64_t NextCall = 1;
  std::map<HWND, TTimerEntry> Timers;
  uint64_t NextOrder = 1;

  ~TLoopState() { DeallocateMessageWindow(CallWindow); }
};

TLoopState& Loop() {
  thread_local TLoopState state;
  return state;
}

std::atomic<TLayerClock*> gClock{nullptr};

// Arming a timer again starts a full interval from now and gives it a new place among equal due
// times.
void SetTimer(HWND window, uint32_t interval) {
  TLoopState& loop = Loop();
  TTimerEntry& entry = loop.Timers[window];
  entry.Interval = interval;
  entry.Due = GetTickCount64() + interval;
  entry.Pending = false;
  entry.Order = loop.NextOrder++;
}

void KillTimer(HWND window) { Loop().Timers.erase(window); }

// Posts WM_TIMER for every due timer without one waiting, in due order; answers whether it did.
bool GenerateTimerMessages() {
  TLoopState& loop = Loop();
  if (loop.Timers.empty()) return false;
  const uint64_t now = GetTickCount64();
  // std::map nodes stay in place, so these pointers hold while the vector is sorted.
  std::vector<std::pair<HWND, TTimerEntry*>> due;
  for (auto& [window, entry] : loop.Timers)
    if (!entry.Pending && entry.Due <= now) due.emplace_back(window, &entry);
  std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
    return a.second->Due != b.second->Due ? a.second->Due < b.second->Due : a.second->Order < b.second->Order;
  });
  for (auto& [window, entry] : due) {
    // Keeps a second WM_TIMER from being posted until the window has handled this one, so a slow
    // handler meets no backlog of ticks.
    entry->Pending = true;
    // Counted from now, not from the missed time: a 100 ms timer due at 1000 and noticed at 1250
    // is next due at 1350.
    entry->Due = now + entry->Interval;
    PostMessage(window, WM_TIMER, kTimerId, 0);
  }
  return !due.empty();
}

bool IsIdentifier(std::string_view name) {
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (name.empty() || !letter(name.front())) return false;
  return std::all_of(name.begin(), name.end(), [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

// Runs a piece of the loop; an exception goes to the application.
template <class Body>
void Guarded(::TObject* sender, Body&& body) {
  try {
    body();
  } catch (...) {
    // Must be called inside the catch block, because HandleException gets at the exception by
    // rethrowing it.
    Application->HandleException(sender);
  }
}

}  // namespace

// ---- TComponent -----------------------------------------------------------------------------------

TComponent::TComponent(TComponent* owner) {
  if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  Destroying();
  // Children go last to first. Each is unlinked before its delete, so its destructor does not come
  // back to this list. The list is read afresh each round, so a child's destructor may remove
  // siblings.
  while (!FComponents.empty()) {
    TComponent* last = FComponents.back();
    FComponents.pop_back();
    last->FOwner = nullptr;
    delete last;
  }
  // A component deleted on its own leaves its owner's list, or the owner would delete it a second
  // time.
  if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::SetName(std::string_view name) {
  if (name == FName) return;
  if (!name.empty() && !IsIdentifier(name))
    throw EInvalidOperation("'" + std::string(name) + "' is not a valid component name");
  if (!name.empty() && FOwner) {
    TComponent* other = FOwner->FindComponent(name);
    // The search may find this very component when the new name matches its old one; that is
    // allowed.
    if (other && other != this) throw EInvalidOperation("A component named " + std::string(name) + " already exists");
  }
  FName = std::string(name);
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount()) RaiseListIndexError(index);
  return FComponents[static_cast<size_t>(index)];
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  // Components without a name hold an empty one, so an empty search would otherwise match the
  // first of them.
  if (name.empty()) return nullptr;
  for (TComponent* c : FComponents)
    if (AsciiSameText(c->FName, name)) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
  if (!component || component->FOwner == this) return;
  // A component has at most one owner; inserting it elsewhere moves it.
  if (component->FOwner) component->FOwner->RemoveComponent(component);
  FComponents.push_back(component);
  component->FOwner = this;
}

void TComponent::RemoveComponent(TComponent* component) {
  auto it = std::find(FComponents.begin(), FComponents.end(), component);
  if (it == FComponents.end()) return;
  // Only unlinks the component; whoever removes it becomes responsible for deleting it.
  FComponents.erase(it);
  component->FOwner = nullptr;
}

// ---- TTimer ---------------------------------------------------------------------------------------

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
  FWindow = AllocateMessageWindow([this](HWND wnd, uint32_t msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (msg != WM_TIMER) return DefWindowProc(wnd, msg, wParam, lParam);
    auto entry = Loop().Timers.find(wnd);
    // Cleared before the handler runs, so a handler that pumps messages can get the next tick. The
    // entry may be gone if the timer was stopped while its message waited.
    if (entry != Loop().Timers.end()) entry->second.Pending = false;
    // A tick still queued when the timer is disabled does nothing.
    if (FEnabled && OnTimer) Guarded(this, [&] { OnTimer(this); });
    return 0;
  });
}

TTimer::~TTimer() {
  FEnabled = false;
  KillTimer(FWindow);
  DeallocateMessageWindow(FWindow);
}

void TTimer::UpdateTimer() {
  // Each call disarms first, so a new interval or handler restarts the wait. With interval 0 or no
  // handler the timer stays unarmed.
  KillTimer(FWindow);
  if (FEnabled && FInterval > 0 && OnTimer) SetTimer(FWindow, FInterval);
}

void TTimer::SetEnabled(bool e) {
  if (e == FEnabled) return;
  FEnabled = e;
  UpdateTimer();
}

void TTimer::SetInterval(uint32_t ms) {
  if (ms == FInterval) return;
  FInterval = ms;
  UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent e) {
  OnTimer = std::move(e);
  UpdateTimer();
}

// ---- Clock ----------------------------------------------------------------------------------------

void InstallLayerClock(TLayerClock* clock) { gClock.store(clock, std::memory_order_release); }

uint64_t GetTickCount64() {
  // The acquire load pairs with the release store at installation, so another thread sees the
  // clock's earlier initialization. The clock is not owned here and must outlive its use.
  if (TLayerClock* clock = gClock.load(std::memory_order_acquire)) return clock->NowMs();
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::optional<uint64_t> NextTimerDue() {
  std::optional<uint64_t> next;
  // Pending timers are skipped: their message is already queued, so there is no time to wait for.
  for (const auto& [window, entry] : Loop().Timers)
    if (!entry.Pending && (!next || entry.Due < *next)) next = entry.Due;
  return next;
}

// ---- TApplication ---------------------------------------------------------------------------------

TApplication::TApplication(TComponent* owner) : TComponent(owner) {}
TApplication::~TApplication() = default;

TApplication* TApplicationAccess::Get() {
  static TApplication* const application = new TApplication(nullptr);  // lives as long as the process
  return application;
}

bool TApplication::ProcessMessage() {
  TMsg msg;
  if (!PeekMessage(msg, 0, 0, 0, true)) {
    // Timer messages are made only when the queue is empty, so a busy queue delays ticks.
    if (!GenerateTimerMessages() || !PeekMessage(msg, 0, 0, 0, true)) return false;
  }
  if (msg.Message == WM_QUIT) {
    // The quit message is recorded, not dispatched. It still answers true, since a message was
    // taken.
    FTerminated = true;
    ExitCode = static_cast<int>(static_cast<intptr_t>(msg.WParam));
    return true;
  }
  DispatchMessage(msg);
  return true;
}

bool TApplication::DoApplicationIdle() {
  // All handlers share this flag. False at the end makes the loop go round again without waiting,
  // but a later handler can set it back to true.
  bool done = true;
  if (OnIdle) OnIdle(this, done);
  // A handler may destroy event objects, its own among them: call only those still registered.
  const std::vector<TApplicationEvents*> events = FEvents;
  // Iterates over a copy, since a handler may change FEvents.
  for (TApplicationEvents* e : events) {
    if (std::find(FEvents.begin(), FEvents.end(), e) == FEvents.end()) continue;
    if (e->OnIdle) e->OnIdle(e, done);
  }
  return done;
}

void TApplication::Idle() {
  const bool done = DoApplicationIdle();
  if (!done || FTerminated) return;
  TLayerClock* clock = gClock.load(std::memory_order_acquire);
  if (clock && clock->IsManual()) return;
  uint32_t timeout = kWaitForever;
  if (std::optional<uint64_t> due = NextTimerDue()) {
    const uint64_t now = GetTickCount64();
    // Due at 1350 and now 1300 waits 50 ms. The cap keeps a distant due time from overflowing 32
    // bits or being taken for an endless wait.
    timeout = *due <= now ? 0 : static_cast<uint32_t>(std::min<uint64_t>(*due - now, kWaitForever - 1));
  }
  WaitMessage(timeout);
}

void TApplication::HandleMessage() {
  try {
    if (!ProcessMessage()) Idle();
  } catch (...) {
    HandleException(this);
  }
}

void TApplication::ProcessMessages() {
  for (;;) {
    // The try stands inside the loop, so after a failing handler the remaining messages are still
    // processed. Unlike HandleMessage, this never idles or waits.
    try {
      if (!ProcessMessage()) return;
    } catch (...) {
      HandleException(this);
    }
  }
}

void TApplication::Run() {
  while (!FTerminated) HandleMessage();
}

// Only posts the quit message; FTerminated changes when the loop takes it, so messages may still
// be handled until then.
void TApplication::Terminate() { PostQuitMessage(0); }

void TApplication::HandleException(::TObject* sender) {
  try {
    // Rethrows the exception in flight to learn its type; with none in flight this would end the
    // process. Exceptions not derived from std::exception are dropped without a report.
    throw;
  } catch (const std::exception& e) {
    if (OnException) {
      OnException(sender, e);
    } else {
      ShowException(e);
    }
  } catch (...) {
  }
}

void TApplication::ShowException(const std::exception& e) { std::fprintf(stderr, "%s\n", e.what()); }

TApplicationEvents::TApplicationEvents(TComponent* owner) : TComponent(owner) {
  Application->FEvents.push_back(this);
}

TApplicationEvents::~TApplicationEvents() { std::erase(Application->FEvents, this); }

// ---- Posted calls ---------------------------------------------------------------------------------

void PostCall(std::function<void()> call) {
  TLoopState& loop = Loop();
  if (!loop.CallWindow) {
    // Each thread makes its window at its first posted call.
    loop.CallWindow = AllocateMessageWindow([](HWND wnd, uint32_t msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
      if (msg != CM_POSTEDCALL) return DefWindowProc(wnd, msg, wParam, lParam);
      TLoopState& state = Loop();
      auto it = state.Calls.find(static_cast<uint64_t>(wParam));
      if (it == state.Calls.end()) return 0;
      // Moved out and erased before it runs, because the call may post others or pump messages and
      // so change the map.
      std::function<void()> posted = std::move(it->second);
      state.Calls.erase(it);
      Guarded(nullptr, [&] { posted(); });
      return 0;
    });
  }
  // Ids only count up, so a message cannot meet a later call under its number.
  const uint64_t id = loop.NextCall++;
  loop.Calls.emplace(id, std::move(call));
  PostMessage(loop.CallWindow, CM_POSTEDCALL, static_cast<WPARAM>(id), 0);
}

}  // namespace fw
