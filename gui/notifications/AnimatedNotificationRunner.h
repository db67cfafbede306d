// The runner of one animated notification: it owns the small attention window and the full
// window, places both at the anchor, follows the anchor window when it moves, drives the attention
// animation and the expiry, and frees itself through a message posted to its hidden message
// window. Every live runner is in one process-wide list. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "gui/notifications/AnimatedNotificationControl.h"
#include "gui/notifications/AnimatedNotificationParams.h"

namespace gui {

// The optional system function the bubbles use for slide and roll, looked up once.
class TDynamicAPILoader {
 public:
  // The function when the system has it (nil otherwise); looked up on every call so that a test
  // can take it away.
  static TUpdateLayeredWindowIndirectProc UpdateLayeredWindowIndirect();
  static bool UpdateLayeredWindowIndirectAssigned() { return UpdateLayeredWindowIndirect() != nullptr; }
};

class TAnimatedNotificationRunner {
 public:
  // Copies the parameters and creates both windows hidden (anchored when there is an anchor
  // window). The caller does not keep the runner: it frees itself.
  explicit TAnimatedNotificationRunner(const TAnimatedNotificationParams& params);
  ~TAnimatedNotificationRunner();
  TAnimatedNotificationRunner(const TAnimatedNotificationRunner&) = delete;
  TAnimatedNotificationRunner& operator=(const TAnimatedNotificationRunner&) = delete;

  // Shows the small window with its transition.
  void Run();
  // Frees every live runner, the last created first.
  static void FinalizeAll();
  // The live runners in creation order.
  static const std::vector<TAnimatedNotificationRunner*>& Runners();

  const TAnimatedNotificationParams& Params() const { return FParams; }
  TAnimatedNotificationControl& NotaBeneWindow() { return *FN_B_Control; }
  TAnimatedNotificationControl& FullWindow() { return *FFullControl; }
  int AnimationAmplitude() const { return FN_B_AnimationAmplitude; }
  int AnimationRepeat() const { return FN_B_AnimationRepeat; }

 private:
  static LRESULT MessageProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  void OnTimer(UINT_PTR id);
  void PlaceAtAnchor(TAnimatedNotificationControl& control);
  void StartExpiry();
  void StopNotaBene();
  void OnNotaBeneShowing(bool showing);
  void ShowFullWindow();
  void Expire();
  void ClickClose(bool body);
  void PostDestroy();

  TAnimatedNotificationParams FParams;
  std::unique_ptr<TAnimatedNotificationControl> FN_B_Control, FFullControl;
  HWND FMsgHandler = nullptr;
  UINT FExpiredInterval = 0, FN_B_Interval = 0, FN_B_AnimationInterval = 1;
  TPoint FN_B_AnimationOrigin{0, 0};
  int FN_B_AnimationRepeat = 0, FN_B_AnimationStep = 0, FN_B_AnimationAmplitude = 0;
  bool FAnimating = false;
  bool FFullShown = false;
  bool FDestroyPosted = false;
};

}  // namespace gui
