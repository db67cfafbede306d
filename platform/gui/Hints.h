// Hint windows and the application's hints.
//
// A THintWindow is a topmost tool window that is never activated and lets the mouse through. The
// application's hints watch the mouse over every control: resting HintPause (500 ms) on a control
// whose ShowHint is set and whose Hint is not empty shows that hint in a window of HintWindowClass
// below the cursor; it hides after HintHidePause (2500 ms), when the mouse moves to another control,
// or at a button or key press. Moving straight on to another control with a hint shows its hint
// after HintShortPause (50 ms). All pauses run on the layer's clock.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/gui/Controls.h"

namespace gui {

class THintWindow : public TCustomControl {
 public:
  explicit THintWindow(TComponent* owner);
  ~THintWindow() override;
  std::string ClassName() const override { return "THintWindow"; }

  // Shows the hint in the rectangle (screen coordinates) without activating anything.
  virtual void ActivateHint(TRect rect, std::string_view hint);
  virtual void ActivateHintData(TRect rect, std::string_view hint, void* data);
  // The rectangle (from 0, 0) that holds the hint wrapped at `maxWidth`, border included.
  virtual TRect CalcHintRect(int maxWidth, std::string_view hint, void* data);
  // Hides the window and lets its handle go.
  void ReleaseHandle();
  bool IsHintShowing() const { return FShowing; }
  // Whether the window system draws its drop shadow under the window (read when the window is
  // created).
  bool DropShadow = true;

  void Dispatch(TMessage& msg) override;

 protected:
  void CreateParams(TCreateParams& params) override;
  void Paint() override;
};

// Makes the hint windows of the application's hints.
using THintWindowClass = std::function<std::unique_ptr<THintWindow>(TComponent* owner)>;
template <class T>
THintWindowClass HintWindowClassOf() {
  return [](TComponent* owner) { return std::make_unique<T>(owner); };
}
// THintWindow unless the program sets another class (before the first hint shows).
extern THintWindowClass HintWindowClass;

// What the hint about to show looks like; CM_HINTSHOW (lParam: THintInfo*) and OnShowHint may
// change it. A control answering CM_HINTSHOW with a non-zero result shows no hint.
struct THintInfo {
  TControl* HintControl = nullptr;
  std::string HintStr;
  TPoint HintPos;       // screen coordinates of the window's top left corner
  int HintMaxWidth = 0;
  TColor HintColor = clInfoBk;
  TRect CursorRect;     // client coordinates of the control
  TPoint CursorPos;     // client coordinates of the control
  int HideTimeout = 0;  // ms; 0: HintHidePause
  void* HintData = nullptr;
};
using TShowHintEvent = std::function<void(std::string& hintStr, bool& canShow, THintInfo& info)>;

// The application's hints (one for the program; TApplication::Initialize starts them).
class TApplicationHints {
 public:
  int HintPause = 500;
  int HintHidePause = 2500;
  int HintShortPause = 50;
  TColor HintColor = clInfoBk;
  TShowHintEvent OnShowHint;

  // Shows the hint of the control under the screen point now (as when the pause ends).
  void ActivateHint(TPoint cursorPos);
  // Hides the hint and forgets the control: the mouse must rest again for the next one.
  void CancelHint();
  // Hides the hint window; the control stays the hint control.
  void HideHint();
  // The window showing the hint (nil before the first hint).
  THintWindow* HintWindow() const { return FHintWindow.get(); }
  TControl* HintControl() const { return FHintControl; }

  // The mouse message a control got (the layer calls it for every mouse message).
  void HintMouseMessage(TControl* control, UINT msg, TPoint screenPos);

 private:
  void StartTimer(UINT_PTR& id, int ms, bool show);
  void StopTimers();
  void Forget(TControl* control);
  std::unique_ptr<THintWindow> FHintWindow;
  TControl* FHintControl = nullptr;
  bool FHintActive = false;  // a hint showed and the mouse went straight on
  UINT_PTR FShowTimer = 0;
  UINT_PTR FHideTimer = 0;
  friend void InstallApplicationHints();
  friend class THintControlWatch;
};

TApplicationHints& ApplicationHints();
// Hooks the application's hints into the layer's mouse and key input (once).
void InstallApplicationHints();
// The short part of a hint: the text before the first "|".
std::string GetShortHint(std::string_view hint);

}  // namespace gui
