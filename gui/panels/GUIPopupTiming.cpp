// A popup button's timers: the check that decides whether the show or hide countdown runs, the
// countdowns themselves, and the slide of the popup in 10 ms steps. Every timer lives in the shared
// timer service; the preferences are read at every check.
#include <algorithm>

#include "platform/SafeCall.h"
#include "gui/ClientGUIManager.h"
#include "gui/panels/GUIPopupClass.h"
#include "gui/panels/GUIPopupPanel.h"
#include "platform/gui/Winapi.h"
#include "preferences/SystemPreferences.h"

using namespace gui;

// Both delays turn a setting into milliseconds, 30 for each unit on top of a base of 100: 0 gives
// 100, 20 gives 700 and 100 gives 3100.
int32_t PopupShowDelay(int32_t popupDelay) { return 100 + popupDelay * 3000 / 100; }
int32_t PopupHideDelay(int32_t hideDelay) { return 100 + hideDelay * 3000 / 100; }
// Pixels per slide step: a speed of 0 gives 5, a speed of 20 gives 25.
int32_t PopupAnimationStep(int32_t speed) { return speed * 100 / 100 + 5; }

namespace {
// Gives null when there is no client, so callers test the result before using it.
ComPtr<ITimerManager> PopupTimers() {
  ComPtr<ITimerManager> timers;
  if (ComPtr<IClient> client = GetClient()) client->GetTimerManager(timers.Put());
  return timers;
}
}  // namespace

int TPopupPanelButton::AnimationStep() {
  // A step below one pixel would never finish a slide.
  return std::max(1, PopupAnimationStep(GetSystemPreferences().AnimationSpeed));
}

bool TPopupPanelButton::AnimatedPanels() { return GetSystemPreferences().UseAnimatedPanels; }

// ---- The timer service ----------------------------------------------------------------------------

int32_t TPopupPanelButton::RegisterTimer(int32_t intervalMs, bool enabled) {
  // An id of 0 means no timer. It is also what comes back when the service is missing, and the
  // helpers below do nothing for it.
  int32_t id = 0;
  if (ComPtr<ITimerManager> timers = PopupTimers()) timers->AddHandler(this, intervalMs, enabled, id);
  return id;
}

// Clears the caller's id as well, even if the service is already gone, so that a later request
// registers a new timer.
void TPopupPanelButton::RemoveTimer(int32_t& timerId) {
  if (!timerId) return;
  if (ComPtr<ITimerManager> timers = PopupTimers()) timers->RemoveHandler(timerId);
  timerId = 0;
}

void TPopupPanelButton::SetTimerEnabled(int32_t timerId, bool enabled) {
  if (!timerId) return;
  if (ComPtr<ITimerManager> timers = PopupTimers()) timers->SetHandlerEnabled(timerId, enabled);
}

bool TPopupPanelButton::TimerEnabled(int32_t timerId) {
  bool enabled = false;
  if (timerId)
    if (ComPtr<ITimerManager> timers = PopupTimers()) timers->GetHandlerEnabled(timerId, enabled);
  return enabled;
}

// Registered on first use and disabled, so asking for the id starts no slide.
int32_t TPopupPanelButton::GetShowTimerID() {
  if (!FShowTimerID) FShowTimerID = RegisterTimer(kPopupStepMs, false);
  return FShowTimerID;
}

int32_t TPopupPanelButton::GetHideTimerID() {
  if (!FHideTimerID) FHideTimerID = RegisterTimer(kPopupStepMs, false);
  return FHideTimerID;
}

// The interval is noted together with the registration, because Countdown compares it with the
// wanted delay to decide whether the timer must be replaced.
int32_t TPopupPanelButton::GetHoverTimerID() {
  if (!FHoverTimerID) {
    FPopupTime = kPopupCountdownFirstMs;
    FHoverTimerID = RegisterTimer(kPopupCountdownFirstMs, false);
  }
  return FHoverTimerID;
}

int32_t TPopupPanelButton::GetLeaveTimerID() {
  if (!FLeaveTimerID) {
    FHideTime = kPopupCountdownFirstMs;
    FLeaveTimerID = RegisterTimer(kPopupCountdownFirstMs, false);
  }
  return FLeaveTimerID;
}

// Reads the fields rather than the getters, so that asking does not register timers.
bool TPopupPanelButton::AnimationRunning() {
  return (FShowTimerID && TimerEnabled(FShowTimerID)) || (FHideTimerID && TimerEnabled(FHideTimerID));
}

// The slide timers are left alone, so a slide under way still runs to its end. EnableAutoShow
// turns on just the check, which then starts the countdowns as needed.
void TPopupPanelButton::DisableAutoShow() {
  if (!GetClient()) return;
  SetTimerEnabled(FLeaveTimerID, false);
  SetTimerEnabled(FHoverTimerID, false);
  SetTimerEnabled(FCheckHideShowID, false);
}

void TPopupPanelButton::EnableAutoShow() {
  if (!GetClient()) return;
  SetTimerEnabled(FCheckHideShowID, true);
}

HRESULT TPopupPanelButton::HandleTimerEvent(int32_t timerId) {
  return SafeCall([&] {
    // Timers not yet registered have the id 0 and would match an event with that id.
    if (!timerId) return;
    if (timerId == FLeaveTimerID) LeaveStep();
    else if (timerId == FHoverTimerID) HoverStep();
    else if (timerId == FShowTimerID) ShowStep();
    else if (timerId == FHideTimerID) HideStep();
    else if (timerId == FCheckHideShowID) CheckStep();
  });
}

// ---- The check and the countdowns -----------------------------------------------------------------

void TPopupPanelButton::Countdown(int32_t& timerId, int32_t& interval, int32_t delay, bool runs) {
  // Called at each check with the wanted delay and state. A timer that already has both is not
  // touched, so the repeated checks do not disturb a running countdown.
  if (interval != delay) {
    // Registered anew with the changed delay; the countdown starts over.
    RemoveTimer(timerId);
    timerId = RegisterTimer(delay, runs);
    interval = delay;
  } else if (TimerEnabled(timerId) != runs) {
    SetTimerEnabled(timerId, runs);
  }
}

void TPopupPanelButton::CheckStep() {
  if (!FPopupPanel || !GetClient()) return;
  const TSystemPreferences& preferences = GetSystemPreferences();
  const bool active = FormIsActive();
  const bool overButton = MouseOverButton();
  const bool overPopup = MouseOverPopup();
  const bool focused = FPopupPanel->HasFocus();
  // A stored delay below 0 still gives a timer the service can run.
  const int32_t hideDelay = std::max<int32_t>(1, PopupHideDelay(preferences.HideDelay));
  const int32_t showDelay = std::max<int32_t>(1, PopupShowDelay(preferences.PopupDelay));
  // Called for its effect: the timer and its noted interval must exist before Countdown compares
  // them.
  GetLeaveTimerID();
  Countdown(FLeaveTimerID, FHideTime, hideDelay,
            FPoppedUp && active && !focused && !overButton && !overPopup);
  GetHoverTimerID();
  // FRollMouseFlip, set when the hover countdown ends, keeps a new one from starting. A captured
  // mouse, as in the resizer's loop, holds it back too.
  Countdown(FHoverTimerID, FPopupTime, showDelay,
            !FPoppedUp && active && (overButton || overPopup || focused) && !FRollMouseFlip && !GetCapture());
  // During a slide the steps own the popup's bounds, so it is not realigned then.
  if (FPoppedUp && !AnimationRunning()) FPopupPanel->FollowStrip();
  // The check timer replaces itself once with one at its regular interval and carries over whether
  // it was enabled.
  if (FCheckHideShowTime != kPopupCheckMs) {
    const bool enabled = TimerEnabled(FCheckHideShowID);
    RemoveTimer(FCheckHideShowID);
    FCheckHideShowID = RegisterTimer(kPopupCheckMs, enabled);
    FCheckHideShowTime = kPopupCheckMs;
  }
}

// The timer would repeat, so it is turned off after firing. If a running slide made the hide
// request void, a later check starts the countdown again while its conditions hold.
void TPopupPanelButton::LeaveStep() {
  if (AnimatedPanels()) HidePanelAnimated();
  else HidePanel();
  SetTimerEnabled(FLeaveTimerID, false);
}

void TPopupPanelButton::HoverStep() {
  // Set before the slide starts: FPoppedUp turns true only at its end, and until then a check
  // would otherwise start another hover countdown.
  FRollMouseFlip = true;
  if (AnimatedPanels()) ShowPanelAnimated();
  else ShowPanel();
  SetTimerEnabled(FHoverTimerID, false);
}

// ---- The slide --------------------------------------------------------------------------------------

void TPopupPanelButton::ShowPanelAnimated() {
  // FPoppedUp does not change until a slide finishes, so the running timers must be asked too, or
  // a second slide could start in the middle of the first.
  if (FPoppedUp || !FPopupPanel || AnimationRunning()) return;
  FPopupPanel->ShowPanelWithAnimation();
}

void TPopupPanelButton::HidePanelAnimated() {
  if (!FPoppedUp || !FPopupPanel || AnimationRunning()) return;
  FPopupPanel->HidePanelWithAnimation();
}

void TPopupPanelButton::ShowStep() {
  // The timer is enabled before the popup's bounds and picture are ready; steps that arrive in
  // between are skipped.
  if (FInitAnimation) return;
  if (!FPopupPanel) {
    SetTimerEnabled(FShowTimerID, false);
    return;
  }
  TBasePopupPanel& popup = *FPopupPanel;
  const int depth = popup.Depth();
  if (depth >= popup.Size) {
    FinishShow();
    return;
  }
  // The last step is cut to fit. With Size 295 and a step of 25, eleven steps reach 275, the
  // twelfth adds 20, and the next tick finishes the slide.
  const int grow = std::min(AnimationStep(), popup.Size - depth);
  TRect r = popup.BoundsRect();
  // Just the edge away from the strip moves; the one at the strip stays in place.
  switch (FDockSite) {
    case eDSLeft: r.Right += grow; break;
    case eDSTop: r.Bottom += grow; break;
    case eDSRight: r.Left -= grow; break;
    default: r.Top -= grow; break;
  }
  popup.SetBoundsRect(r);
}

// The live content replaces the picture before FPoppedUp turns true, and from then on the check
// may start the hide countdown.
void TPopupPanelButton::FinishShow() {
  SetTimerEnabled(FShowTimerID, false);
  FPopupPanel->ShowMainPanel();
  FPoppedUp = true;
  Invalidate();
  FPopupPanel->Update();
}

void TPopupPanelButton::HideStep() {
  if (FInitAnimation) return;
  if (!FPopupPanel) {
    SetTimerEnabled(FHideTimerID, false);
    return;
  }
  TBasePopupPanel& popup = *FPopupPanel;
  const int step = AnimationStep();
  const int remaining = popup.Depth() - step;
  // What is left is not drawn as a shorter step: from 295 with a step of 25, eleven steps leave 20
  // and the twelfth ends the slide.
  if (remaining < 1) {
    FinishHide();
    return;
  }
  TRect r = popup.BoundsRect();
  switch (FDockSite) {
    case eDSLeft: r.Right -= step; break;
    case eDSTop: r.Bottom -= step; break;
    case eDSRight: r.Left += step; break;
    default: r.Top += step; break;
  }
  popup.SetBoundsRect(r);
}

void TPopupPanelButton::FinishHide() {
  FPopupPanel->HideViews();
  FPopupPanel->ShowMainPanel();
  FPopupPanel->Hide();
  FPoppedUp = false;
  SetTimerEnabled(FHideTimerID, false);
  Invalidate();
  if (FForm) FForm->Update();
  // Told last, when the popup is hidden and FPoppedUp is already false.
  if (ComPtr<IClientGUIManager> manager = GetGUIManager()) manager->FocusChanged();
}

void TPopupPanelButton::BeginSlideOut() {
  if (!FPopupPanel) return;
  TBasePopupPanel& popup = *FPopupPanel;
  FInitAnimation = true;
  // Must come first: it sets the full rectangle, and Size too while that is still -1. ShowStep
  // compares the depth with Size.
  popup.SetPopupBounds();
  popup.BringToFront();
  SetTimerEnabled(GetShowTimerID(), true);
  // The content is pictured as it will show: the popup shows at its full size for that, and
  // collapses before anything is painted on the screen.
  popup.ShowMainPanel();
  popup.SetVisible(true);
  popup.PaintBitmap();
  // Collapsed against the strip.
  TRect r = popup.BoundsRect();
  switch (FDockSite) {
    // Both edges meet at the strip, giving a depth of 0 from which ShowStep grows the popup.
    case eDSLeft: r.Right = r.Left; break;
    case eDSTop: r.Bottom = r.Top; break;
    case eDSRight: r.Left = r.Right; break;
    default: r.Top = r.Bottom; break;
  }
  popup.SetBoundsRect(r);
  popup.ShowBitmapPanel();
  FInitAnimation = false;
}

void TPopupPanelButton::BeginSlideIn() {
  if (!FPopupPanel) return;
  TBasePopupPanel& popup = *FPopupPanel;
  FInitAnimation = true;
  SetTimerEnabled(GetHideTimerID(), true);
  // The picture is taken while the live content is still showing, and then takes its place for the
  // slide.
  popup.PaintBitmap();
  popup.ShowBitmapPanel();
  popup.ClearAnchors();
  FInitAnimation = false;
}
