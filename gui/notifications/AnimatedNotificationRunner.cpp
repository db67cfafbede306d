/*
 * Runs one notification from its creation to its own deletion. The constructor builds both
 * bubbles, places them and hooks the anchor window's procedure, or joins the hook already there;
 * Run then shows the small bubble, and its showing starts the expiry and attention timers. Mouse
 * entry swaps it for the full bubble, and expiry or a click starts a hide whose end posts the
 * message on which MessageProc deletes the runner. Static tables lead from message windows to
 * runners and from anchor windows to hooks, and the destructor takes the runner out of them before
 * its bubbles go.
 */
#include "gui/notifications/AnimatedNotificationRunner.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "base/RT_Exceptions.h"
#include "platform/gui/Messages.h"

namespace gui {

namespace {

// All three timers sit on the runner's hidden message window, so the ids need to differ only from
// each other.
constexpr UINT_PTR kExpiredTimerId = 1;
constexpr UINT_PTR kNotaBeneTimerId = 2;
constexpr UINT_PTR kAnimationTimerId = 3;
constexpr UINT kDestroyRunnerMessage = WM_USER + 0x180;

// Holds plain pointers and owns nothing: the constructor adds a runner as its last step and the
// destructor removes it as its first.
std::vector<TAnimatedNotificationRunner*>& RunnerList() {
  static std::vector<TAnimatedNotificationRunner*> list;
  return list;
}

std::map<HWND, TAnimatedNotificationRunner*>& RunnerOfMessageWindow() {
  static std::map<HWND, TAnimatedNotificationRunner*> map;
  return map;
}

// The bubbles of one runner that follow an anchor window.
struct TAnchoredGroup {
  TAnimatedNotificationRunner* FRunner;
  TXPCorner FAnchorCorner;
  // Both bubbles are owned by FRunner; its destructor calls Unhook before they are freed, so these
  // pointers do not dangle.
  TAnimatedNotificationControl* FN_B_Control;
  TAnimatedNotificationControl* FFullControl;
};

// One per anchor window: the procedure it replaced and the groups that follow the window. It keeps
// its own copies of the window, the replaced procedure and the bounds rule, so that the groups of
// other runners keep following after the runner that installed it is gone.
struct THookData {
  HWND FAnchor = nullptr;
  TAnimatedNotificationRunner* FRunner = nullptr;  // the runner that installed the hook (nil when freed)
  bool FKeepWithinBounds = false;
  TWindowProc FOrigWndProc;
  std::vector<std::unique_ptr<TAnchoredGroup>> FAnchoredGroups;

  void AddAnchoredGroup(std::unique_ptr<TAnchoredGroup> group) { FAnchoredGroups.push_back(std::move(group)); }
  // Clearing FRunner as well keeps the WM_CLOSE branch from deleting a runner that is already
  // gone.
  void RemoveAnchoredGroup(TAnimatedNotificationRunner* runner) {
    std::erase_if(FAnchoredGroups, [runner](const auto& g) { return g->FRunner == runner; });
    if (FRunner == runner) FRunner = nullptr;
  }
  bool IsEmpty() const { return FAnchoredGroups.empty(); }
};

// An entry lasts as long as at least one group follows the window; Unhook removes it with the last
// group.
std::map<HWND, std::unique_ptr<THookData>>& HookDictionary() {
  static std::map<HWND, std::unique_ptr<THookData>> map;
  return map;
}

// The screen corner of the anchor's client area and that client area in screen coordinates.
TRect AnchorClientOnScreen(HWND anchor) {
  TRect r;
  GetClientRect(anchor, r);
  TPoint tl{r.Left, r.Top}, br{r.Right, r.Bottom};
  ClientToScreen(anchor, tl);
  ClientToScreen(anchor, br);
  return TRect{tl.X, tl.Y, br.X, br.Y};
}

TPoint CornerOf(const TRect& r, TXPCorner corner) {
  switch (corner) {
    case crnLeftTop: return {r.Left, r.Top};
    case crnRightTop: return {r.Right, r.Top};
    case crnLeftBottom: return {r.Left, r.Bottom};
    case crnRightBottom: return {r.Right, r.Bottom};
  }
  return {r.Left, r.Top};
}

// The anchor window's procedure while bubbles follow it. Holds nothing but the window, so that it
// may be replaced while it runs.
struct TAnchorHookProc {
  HWND Anchor;
  LRESULT operator()(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) const {
    auto& dict = HookDictionary();
    auto it = dict.find(Anchor);
    if (it == dict.end()) return DefWindowProc(hwnd, msg, wp, lp);
    if (msg == WM_CLOSE) {
      // Values saved first: freeing the runner may free the hook data.
      // The runner that installed the hook goes first, then every other runner still anchored here:
      // no bubble outlives the window it points at.
      TWindowProc orig = it->second->FOrigWndProc;
      // The runners are gathered before the first delete because each destructor calls Unhook,
      // which edits FAnchoredGroups and may free the whole hook data. The installing runner has a
      // group of its own too, so the loop leaves it out to avoid deleting it twice.
      std::vector<TAnimatedNotificationRunner*> runners;
      if (it->second->FRunner) runners.push_back(it->second->FRunner);
      for (const auto& g : it->second->FAnchoredGroups)
        if (g->FRunner != it->second->FRunner) runners.push_back(g->FRunner);
      for (TAnimatedNotificationRunner* runner : runners) delete runner;
      return CallWindowProc(orig, hwnd, msg, wp, lp);
    }
    TWindowProc orig = it->second->FOrigWndProc;
    const LRESULT result = CallWindowProc(orig, hwnd, msg, wp, lp);
    if (msg == WM_WINDOWPOSCHANGED) {
      // Looked up again because the original procedure may have freed runners, and with them the
      // entry the iterator pointed at.
      it = dict.find(Anchor);
      if (it == dict.end()) return result;
      const TRect client = AnchorClientOnScreen(Anchor);
      const TRect* bounds = it->second->FKeepWithinBounds ? &client : nullptr;
      for (const auto& g : it->second->FAnchoredGroups) {
        // A bubble keeps its offset from the anchor corner. With the corner at (100, 100) and a
        // bubble at (80, 40), FOrigDelta is (-20, -60); when the corner moves to (300, 200), the
        // bubble goes to (280, 140).
        const TPoint corner = CornerOf(client, g->FAnchorCorner);
        for (TAnimatedNotificationControl* c : {g->FN_B_Control, g->FFullControl})
          c->TransMove(TPoint{corner.X + c->FOrigDelta.X, corner.Y + c->FOrigDelta.Y}, bounds);
      }
    }
    return result;
  }
};

void Unhook(TAnimatedNotificationRunner* runner, HWND anchor) {
  auto& dict = HookDictionary();
  auto it = dict.find(anchor);
  if (it == dict.end()) return;
  it->second->RemoveAnchoredGroup(runner);
  if (!it->second->IsEmpty()) return;
  // Taken out of the dictionary but kept alive to the end of the function, since the replaced
  // procedure still has to be handed back from it.
  std::unique_ptr<THookData> data = std::move(it->second);
  dict.erase(it);
  if (IsWindow(anchor)) {
    // The old procedure goes back only while the anchor's current one is this hook; otherwise the
    // call would cut out a procedure installed later by someone else.
    TWindowProc current = GetWindowProc(anchor);
    if (current && current.target<TAnchorHookProc>()) SetWindowProc(anchor, std::move(data->FOrigWndProc));
  }
}

// The ear sits opposite to the direction of the transition: a bubble that opens upwards stands
// above the anchor point, so its ear is at the bottom. PlaceAtAnchor relies on the same pairing.
TXPDirection EarSideFor(TXPDirection transition) {
  switch (transition) {
    case dirLeft: return dirRight;
    case dirUp: return dirDown;
    case dirRight: return dirLeft;
    case dirDown: return dirUp;
  }
  return dirDown;
}

void RunCallback(const std::function<void()>& callback) {
  if (!callback) return;
  try {
    callback();
  } catch (...) {
    // A callback's failure ends nothing but that call.
  }
}

}  // namespace

TUpdateLayeredWindowIndirectProc TDynamicAPILoader::UpdateLayeredWindowIndirect() {
  return reinterpret_cast<TUpdateLayeredWindowIndirectProc>(
      GetSystemProcAddress("user32.dll", "UpdateLayeredWindowIndirect"));
}

const std::vector<TAnimatedNotificationRunner*>& TAnimatedNotificationRunner::Runners() { return RunnerList(); }

TAnimatedNotificationRunner::TAnimatedNotificationRunner(const TAnimatedNotificationParams& params)
    : FParams(params) {
  // Slide and roll need the optional system function; without it the notification appears and
  // disappears with no transition. Only the runner's own copy of the parameters changes, and both
  // bubbles get the adjusted kind.
  if ((FParams.Transition.Kind == takSlide || FParams.Transition.Kind == takRoll) &&
      !TDynamicAPILoader::UpdateLayeredWindowIndirectAssigned())
    FParams.Transition.Kind = takNone;
  const TXPDirection earSide = EarSideFor(FParams.Transition.Direction);
  HWND owner = FParams.Anchor.Control ? GetAncestorRoot(FParams.Anchor.Control) : nullptr;
  FN_B_Control = std::make_unique<TAnimatedNotificationControl>(FParams.N_B_Window, false, FParams.Transition,
                                                                FParams.WindowOptions, earSide, owner);
  FFullControl = std::make_unique<TAnimatedNotificationControl>(FParams.FullWindow, true, FParams.Transition,
                                                                FParams.WindowOptions, earSide, owner);
  FN_B_Control->FOnShowingChanged = [this](bool showing) { OnNotaBeneShowing(showing); };
  FN_B_Control->FOnMouseEnter = [this] { ShowFullWindow(); };
  FFullControl->FOnMouseEnter = [this] { KillTimer(FMsgHandler, kExpiredTimerId); };
  FFullControl->FOnMouseLeave = [this] { StartExpiry(); };
  FFullControl->FOnCloseBtnClick = [this] { ClickClose(false); };
  FFullControl->FOnBodyClick = [this] { ClickClose(true); };

  // A negative duration or interval becomes 0, which means that the timer is never started.
  FExpiredInterval = static_cast<UINT>(std::max(0, FParams.Anchor.PopupDuration));
  FN_B_Interval = static_cast<UINT>(std::max(0, FParams.NotaBene.Interval));
  // Repeats of 0 would divide by zero: the interval then counts one repeat (no animation runs).
  const int repeats = std::max(1, FParams.NotaBene.Repeats);
  // One repeat takes 12 timer steps, so 600 ms with 5 repeats gives 600 / 60 = 10 ms a step. Short
  // durations round down to 0 and are raised to 1 ms.
  FN_B_AnimationInterval = static_cast<UINT>(std::max(1, FParams.NotaBene.Duration / (repeats * 12)));

  FMsgHandler = AllocateHWnd(&TAnimatedNotificationRunner::MessageProc);
  RunnerOfMessageWindow()[FMsgHandler] = this;

  // Placing comes before joining the hook, because it computes the FOrigDelta that the hook adds
  // on every move of the anchor.
  PlaceAtAnchor(*FN_B_Control);
  PlaceAtAnchor(*FFullControl);
  if (HWND anchor = FParams.Anchor.Control) {
    auto& dict = HookDictionary();
    auto& data = dict[anchor];
    // Only the first runner on an anchor replaces its procedure. Later ones just add a group, and
    // their bubbles follow moves under the bounds rule stored here by the first.
    if (!data) {
      data = std::make_unique<THookData>();
      data->FAnchor = anchor;
      data->FRunner = this;
      data->FKeepWithinBounds = (FParams.BehaviorOptions & boKeepWithinAnchorBounds) != 0;
      data->FOrigWndProc = SetWindowProc(anchor, TAnchorHookProc{anchor});
    }
    data->AddAnchoredGroup(std::make_unique<TAnchoredGroup>(
        TAnchoredGroup{this, FParams.Anchor.Corner, FN_B_Control.get(), FFullControl.get()}));
  }
  RunnerList().push_back(this);
}

TAnimatedNotificationRunner::~TAnimatedNotificationRunner() {
  std::erase(RunnerList(), this);
  if (FParams.Anchor.Control) Unhook(this, FParams.Anchor.Control);
  // Detached before hiding, so that HideNow cannot call back into a runner that is being
  // destroyed.
  FN_B_Control->FOnShowingChanged = nullptr;
  FFullControl->FOnShowingChanged = nullptr;
  FN_B_Control->HideNow();
  FFullControl->HideNow();
  // Removed before the window is freed: messages that arrive during its destruction then find no
  // runner and go to DefWindowProc.
  RunnerOfMessageWindow().erase(FMsgHandler);
  KillTimer(FMsgHandler, kExpiredTimerId);
  KillTimer(FMsgHandler, kNotaBeneTimerId);
  KillTimer(FMsgHandler, kAnimationTimerId);
  DeallocateHWnd(FMsgHandler);
}

LRESULT TAnimatedNotificationRunner::MessageProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto& map = RunnerOfMessageWindow();
  auto it = map.find(hwnd);
  if (it == map.end()) return DefWindowProc(hwnd, msg, wp, lp);
  if (msg == kDestroyRunnerMessage) {
    // The destructor erases this map entry, so the iterator must not be used after the delete.
    delete it->second;
    return 0;
  }
  if (msg == WM_TIMER) {
    it->second->OnTimer(wp);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wp, lp);
}

void TAnimatedNotificationRunner::Run() { FN_B_Control->TransShow(); }

// The loop ends because each destructor takes its runner out of the list.
void TAnimatedNotificationRunner::FinalizeAll() {
  while (!RunnerList().empty()) delete RunnerList().back();
}

// The middle of the bubble's ear side lands on the origin. For a 200 × 80 bubble opening upwards
// at (500, 300), the top left corner is (400, 220) and the bottom edge lies at 300.
void TAnimatedNotificationRunner::PlaceAtAnchor(TAnimatedNotificationControl& control) {
  const TPoint o = FParams.Anchor.Origin;
  const int w = control.Width(), h = control.Height();
  TPoint p;
  switch (FParams.Transition.Direction) {
    case dirLeft: p = {o.X - w, o.Y - h / 2}; break;
    case dirUp: p = {o.X - w / 2, o.Y - h}; break;
    case dirRight: p = {o.X, o.Y - h / 2}; break;
    case dirDown: p = {o.X - w / 2, o.Y}; break;
  }
  if (HWND anchor = FParams.Anchor.Control) {
    const TRect client = AnchorClientOnScreen(anchor);
    if (FParams.BehaviorOptions & boKeepWithinAnchorBounds) {
      // The left and top edges win when the bubble is larger than the client area: with a client
      // from 0 to 300, a width of 400 and p.X = 50, min gives -100 and max brings it back to 0.
      p.X = std::max(std::min(p.X, client.Right - w), client.Left);
      p.Y = std::max(std::min(p.Y, client.Bottom - h), client.Top);
    }
    const TPoint corner = CornerOf(client, FParams.Anchor.Corner);
    control.FOrigDelta = {p.X - corner.X, p.Y - corner.Y};
  }
  control.MoveTo(p);
}

void TAnimatedNotificationRunner::StartExpiry() {
  if (FExpiredInterval != 0) SetTimer(FMsgHandler, kExpiredTimerId, FExpiredInterval);
}

void TAnimatedNotificationRunner::StopNotaBene() {
  KillTimer(FMsgHandler, kNotaBeneTimerId);
  KillTimer(FMsgHandler, kAnimationTimerId);
  // An animation cut short leaves the window off its place, so it is put back where the animation
  // began.
  if (FAnimating) {
    FAnimating = false;
    FN_B_Control->MoveTo(FN_B_AnimationOrigin);
  }
}

void TAnimatedNotificationRunner::OnNotaBeneShowing(bool showing) {
  if (showing) {
    StartExpiry();
    if (FParams.NotaBene.Kind != nakNone && FN_B_Interval != 0) SetTimer(FMsgHandler, kNotaBeneTimerId, FN_B_Interval);
  } else {
    KillTimer(FMsgHandler, kExpiredTimerId);
    StopNotaBene();
  }
}

void TAnimatedNotificationRunner::ShowFullWindow() {
  KillTimer(FMsgHandler, kExpiredTimerId);
  FFullShown = true;
  FN_B_Control->HideNow();
  FFullControl->TransShow();
  // Started last, because hiding the small window can reach OnNotaBeneShowing(false), which kills
  // the expiry timer.
  StartExpiry();
}

void TAnimatedNotificationRunner::Expire() {
  // Window timers repeat until killed, so this makes the expiry fire once.
  KillTimer(FMsgHandler, kExpiredTimerId);
  // The full window's end of hiding frees the runner; when it was never shown the small window's
  // end of hiding does.
  FN_B_Control->TransHide([this] {
    if (!FFullShown) PostDestroy();
  });
  FFullControl->TransHide([this] { PostDestroy(); });
}

// A body click also counts as closing: the close callback runs first, then the body callback. The
// hide is started before either, and after them no member is touched, since a callback may have
// freed the runner.
void TAnimatedNotificationRunner::ClickClose(bool body) {
  KillTimer(FMsgHandler, kExpiredTimerId);
  FFullControl->TransHide([this] { PostDestroy(); });
  // Copies: a callback may end the program's notifications.
  const std::function<void()> close = FParams.CloseClickCallback, bodyClick = FParams.BodyClickCallback;
  RunCallback(close);
  if (body) RunCallback(bodyClick);
}

// Deletion goes through a posted message because the requests come from inside a bubble's own hide
// procedure, where freeing the bubble would pull the object from under its running code. The flag
// keeps it to one message.
void TAnimatedNotificationRunner::PostDestroy() {
  if (FDestroyPosted) return;
  FDestroyPosted = true;
  PostMessage(FMsgHandler, kDestroyRunnerMessage, 0, 0);
}

void TAnimatedNotificationRunner::OnTimer(UINT_PTR id) {
  if (id == kExpiredTimerId) {
    Expire();
  } else if (id == kNotaBeneTimerId) {
    // An interval shorter than the animation would otherwise restart it midway and take a
    // displaced position as the origin.
    if (FAnimating) return;
    FN_B_AnimationOrigin = FN_B_Control->Position();
    FN_B_AnimationStep = 0;
    FN_B_AnimationRepeat = 0;
    FN_B_AnimationAmplitude = FParams.NotaBene.Amplitude;
    if (FParams.NotaBene.Kind != nakNone && FParams.NotaBene.Duration != 0 && FParams.NotaBene.Repeats > 0) {
      FAnimating = true;
      SetTimer(FMsgHandler, kAnimationTimerId, FN_B_AnimationInterval);
    }
  } else if (id == kAnimationTimerId) {
    // Steps run from 0 to 11. With FadeAmplitude, an amplitude of 10 goes 5, 2, 1 and then stays
    // at 1.
    if (++FN_B_AnimationStep > 11) {
      FN_B_AnimationStep = 0;
      ++FN_B_AnimationRepeat;
      if (FParams.NotaBene.FadeAmplitude)
        FN_B_AnimationAmplitude = FN_B_AnimationAmplitude < 4 ? 1 : FN_B_AnimationAmplitude / 2;
    }
    if (FN_B_AnimationRepeat >= FParams.NotaBene.Repeats) {
      KillTimer(FMsgHandler, kAnimationTimerId);
      FAnimating = false;
      FN_B_Control->MoveTo(FN_B_AnimationOrigin);
      return;
    }
    const bool bounce = FParams.NotaBene.Kind == nakBounce;
    // A bounce covers half a sine wave in 12 steps, peaking at step 6 and staying on one side; a
    // shake covers a full wave, with its peaks at steps 3 and 9 on opposite sides.
    const double k = bounce ? std::numbers::pi / 12 : std::numbers::pi / 6;
    const int offset = static_cast<int>(std::lround(std::sin(FN_B_AnimationStep * k) * FN_B_AnimationAmplitude));
    // Each frame starts from the stored origin and not from the current position, so rounding
    // errors do not add up.
    TPoint p = FN_B_AnimationOrigin;
    switch (FParams.NotaBene.Direction) {
      case dirLeft: p.X += bounce ? -offset : offset; break;
      case dirUp: p.Y += bounce ? -offset : offset; break;
      case dirRight: if (bounce) p.X += offset; break;
      case dirDown: if (bounce) p.Y += offset; break;
    }
    FN_B_Control->MoveTo(p);
  }
}

}  // namespace gui
