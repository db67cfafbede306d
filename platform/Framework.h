// The class-library objects the runtime builds on before the windowing layer takes over: components
// with owners and names, data modules, actions, timers, the application with its message loop and
// idle event, calls posted to the loop, and the clock behind every time of the loop.
//
// Everything lives in namespace fw, and callers name it so (fw::TTimer, fw::Application). The
// windowing layer offers the same classes with the same members; when it lands this header gives
// way to its headers and the alias `namespace fw = gui;`, and callers stay as they are. Until then
// the loop runs on the message-only windows and posted messages of platform/Messages.h: timers and
// posted calls are messages to hidden windows, dispatched by TApplication's loop.
//
// Rules the loop keeps, as the windowing layer does:
// - one message loop per thread; timers and posted calls belong to the thread that made them, and
//   all of this is meant for the main thread;
// - a timer's WM_TIMER is generated only when nothing else is queued, never twice pending, in due
//   order; a timer is armed only while it is enabled, has an interval above 0 and an OnTimer event;
// - an exception leaving a timer event, a posted call or the idle event goes to
//   Application->HandleException and the loop goes on.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/RT_Classes.h"
#include "common/RT_Exceptions.h"
#include "platform/Handles.h"

namespace fw {

using TNotifyEvent = std::function<void(::TObject* sender)>;
// The idle event: `done` starts true; an event that wants to be called again at once sets it false.
using TIdleEvent = std::function<void(::TObject* sender, bool& done)>;
using TExceptionEvent = std::function<void(::TObject* sender, const std::exception& e)>;

// An operation that the object's state does not allow.
class EInvalidOperation : public ::Exception {
 public:
  using ::Exception::Exception;
};

// ---- Components ---------------------------------------------------------------------------------

using TComponentState = uint32_t;
constexpr TComponentState csDestroying = 0x0008;

// An object with an owner that frees it, and a name unique among its owner's components.
class TComponent : public ::TObject {
 public:
  explicit TComponent(TComponent* owner);
  // Frees the owned components, newest first, then leaves its owner.
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;
  virtual std::string ClassName() const { return "TComponent"; }

  TComponent* Owner() const { return FOwner; }
  const std::string& Name() const { return FName; }
  // Raises EInvalidOperation for a name that is not an identifier or that a sibling has (names
  // compare without regard to ASCII case). The empty name is always allowed.
  virtual void SetName(std::string_view name);
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  // Index outside 0..ComponentCount()-1: EListError.
  TComponent* Components(int index) const;
  // The owned component of that name (ASCII case ignored); nil for none or the empty name.
  TComponent* FindComponent(std::string_view name) const;
  // Takes the component over from its previous owner.
  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);
  TComponentState ComponentState() const { return FComponentState; }
  intptr_t Tag = 0;

 protected:
  void Destroying() { FComponentState |= csDestroying; }
  TComponentState FComponentState = 0;

 private:
  TComponent* FOwner = nullptr;
  std::string FName;
  std::vector<TComponent*> FComponents;
};

// A component that holds the non-visual components of a module (actions, timers).
class TDataModule : public TComponent {
 public:
  explicit TDataModule(TComponent* owner) : TComponent(owner) {}
  std::string ClassName() const override { return "TDataModule"; }
};

// A command's user-interface state as menus and buttons show it.
class TAction : public TComponent {
 public:
  explicit TAction(TComponent* owner) : TComponent(owner) {}
  std::string ClassName() const override { return "TAction"; }

  const std::string& Caption() const { return FCaption; }
  void SetCaption(std::string_view caption) { FCaption = std::string(caption); }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value) { FEnabled = value; }
  bool Checked() const { return FChecked; }
  void SetChecked(bool value) { FChecked = value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool value) { FVisible = value; }

 private:
  std::string FCaption;
  bool FEnabled = true;
  bool FChecked = false;
  bool FVisible = true;
};

// ---- Timers and the clock -----------------------------------------------------------------------

// A timer of the calling thread's loop. Created enabled with an interval of 1000 ms; it runs once it
// has an OnTimer event (set it with SetOnTimer, which arms the timer).
class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;
  std::string ClassName() const override { return "TTimer"; }
  bool Enabled() const { return FEnabled; }
  // Switching a timer on (or changing its interval) starts a new interval from now.
  void SetEnabled(bool e);
  uint32_t Interval() const { return FInterval; }
  void SetInterval(uint32_t ms);
  TNotifyEvent OnTimer;
  void SetOnTimer(TNotifyEvent e);

 private:
  void UpdateTimer();
  HWND FWindow = 0;
  bool FEnabled = true;
  uint32_t FInterval = 1000;
};

// The clock behind every time of the loop. Tests install one that moves only when told.
class TLayerClock {
 public:
  virtual ~TLayerClock() = default;
  virtual uint64_t NowMs() = 0;
  virtual void SleepMs(uint32_t ms) = 0;
  // True when the clock only moves when told: the loop then never waits.
  virtual bool IsManual() const = 0;
};
// Installs a clock (nullptr: the system's steady clock). The caller keeps it alive while installed.
void InstallLayerClock(TLayerClock* clock);
// Milliseconds of the installed clock.
uint64_t GetTickCount64();
// The due time of the calling thread's earliest armed timer that has no WM_TIMER waiting; none when
// there is no such timer. For clocks that are moved by hand.
std::optional<uint64_t> NextTimerDue();

// ---- The application ----------------------------------------------------------------------------

class TApplication : public TComponent {
 public:
  explicit TApplication(TComponent* owner);
  ~TApplication() override;
  std::string ClassName() const override { return "TApplication"; }

  // Handles messages until WM_QUIT arrives.
  void Run();
  // Handles one message, or runs the idle handling and then waits for work (never with a clock that
  // moves by hand) when there is none.
  void HandleMessage();
  // Handles every message already there (timers that are due included) without waiting.
  void ProcessMessages();
  // One idle pass on request: the idle event of the application, then that of every
  // TApplicationEvents in creation order; answers whether they are done. Never waits.
  bool DoApplicationIdle();
  // Posts WM_QUIT; the loop then stops with Terminated set.
  void Terminate();
  bool Terminated() const { return FTerminated; }
  // Clears Terminated (tests run several loops in one process).
  void ResetTerminated() { FTerminated = false; }
  // Called inside a catch block: hands the exception to OnException, else writes its message to
  // standard error.
  void HandleException(::TObject* sender);
  void ShowException(const std::exception& e);
  int ExitCode = 0;

  TIdleEvent OnIdle;
  TExceptionEvent OnException;

 private:
  friend class TApplicationEvents;
  bool ProcessMessage();
  void Idle();
  bool FTerminated = false;
  std::vector<class TApplicationEvents*> FEvents;
};

// The process's application object, built on first use: Application->HandleMessage() and the like.
struct TApplicationAccess {
  TApplication* operator->() const { return Get(); }
  TApplication& operator*() const { return *Get(); }
  operator TApplication*() const { return Get(); }
  static TApplication* Get();
};
inline constexpr TApplicationAccess Application{};

// A component that receives the application's events while it exists.
class TApplicationEvents : public TComponent {
 public:
  explicit TApplicationEvents(TComponent* owner);
  ~TApplicationEvents() override;
  std::string ClassName() const override { return "TApplicationEvents"; }
  TIdleEvent OnIdle;
};

// ---- Posted calls -------------------------------------------------------------------------------

// Runs the call on a later pass of the calling thread's message loop, after the messages already
// queued; calls run in the order they were posted.
void PostCall(std::function<void()> call);

}  // namespace fw
