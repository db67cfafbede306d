// The arrow-button pair (module XPExtCtrls): an "up" and a "down" button side by side
// (udkHorizontal: left and right, 32 x 16) or one above the other (udkVertical: 16 x 32), with
// auto-repeat while a button is held. Spin edits, page controls, tab strips and the document bar
// use it.
//
// Input: a left press on a button steps nothing at once; it starts a 500 ms repeat timer, and each
// tick sets the interval to 100 ms and steps the pressed button, so a press held for 500 ms repeats
// every 100 ms. The timer runs only while the pointer is over the pressed button (it stops while
// the pointer is elsewhere and resumes on return). The release clicks (one step) the button under
// the pointer when it is inside the control. A double click counts as a second press: one more
// step at its release. A step of a disabled button (UpEnabled, DownEnabled) does nothing; inside a
// spin edit (xp/controls/XPSpinEditTarget.h) a read-only edit ends every step, any other takes
// its own step first; then OnUpClick or OnDownClick fires.
//
// Painting: Flat buttons in flat colours with line arrows (any look); otherwise by the look mode:
// mode 1 the module's own face and arrow images (xp/controls/XPExtCtrlsResources.h), modes 0 and
// 2 the system's push-button frame with the "STDARROWS" arrows (the framework's styles have no
// spin element). Property setters act only on a change. Main thread.
#pragma once

#include <memory>

#include "platform/gui/ExtCtrls.h"
#include "xp/XPControlBases.h"

class IXPSpinEditTarget;

enum TUpDownKind { udkHorizontal, udkVertical };

class TXPUpDown : public TXPCustomControl {
 public:
  explicit TXPUpDown(gui::TComponent* owner);
  ~TXPUpDown() override;
  std::string ClassName() const override { return "TXPUpDown"; }

  bool Flat() const { return FFlat; }
  // Both resize the control to the kind's size (its position kept) and repaint.
  void SetFlat(bool value);
  TUpDownKind Kind() const { return FKind; }
  void SetKind(TUpDownKind value);
  bool UpEnabled() const { return FUpEnabled; }
  // Repaints the button.
  void SetUpEnabled(bool value);
  bool DownEnabled() const { return FDownEnabled; }
  void SetDownEnabled(bool value);

  gui::TNotifyEvent OnUpClick;
  gui::TNotifyEvent OnDownClick;

  // The up step (FIsUpTimer set) or else the down step: what a click on the control does.
  void Click() override;
  // One step of the up (or down) button, as described above: nothing while the button is
  // disabled or the spin edit holding the control is read-only; else the edit's own step, then
  // UpClick (DownClick). Also what the edit's Up and Down keys run.
  void UpStep();
  void DownStep();

  void Dispatch(gui::TMessage& msg) override;

 protected:
  // Fire OnUpClick and OnDownClick.
  virtual void UpClick();
  virtual void DownClick();
  // Draws one button into `rect` of the canvas: `up` names the up (left) button.
  virtual void DrawButton(const TRect& rect, bool pressed, bool up, bool hot);

  // The parent's Color (the control's own without a parent) under both buttons, then each button.
  void Paint() override;
  void MouseMove(gui::TShiftState shift, int x, int y) override;
  void MouseEnter(gui::TMessage& msg) override;
  void MouseLeave(gui::TMessage& msg) override;

  // (0, 0, Width div 2, Height) for udkHorizontal, (0, 0, Width, Height div 2) for udkVertical.
  TRect UpRect();
  // The rest: from Width - Width div 2 (Height - Height div 2) to the right (bottom) edge.
  TRect DownRect();

  bool FUpPressed = false, FUpHot = false;
  bool FDownPressed = false, FDownHot = false;
  bool FMouseInside = false;
  bool FMouseDown = false;
  // The button that the repeat timer and the next click serve: true for the up button.
  bool FIsUpTimer = false;
  bool FUpEnabled = true, FDownEnabled = true;
  TUpDownKind FKind = udkHorizontal;
  bool FFlat = false;
  std::unique_ptr<gui::TTimer> FTimer;  // made at the first press

 private:
  void WMLButtonDown(gui::TMessage& msg);
  void WMLButtonUp(gui::TMessage& msg);
  void WMLButtonDblClk(gui::TMessage& msg);
  // Sets each button hot when the mouse is inside and `p` lies in its rectangle, pressed when hot
  // while the left button is down, and repaints only the buttons whose flags changed.
  void UpdateStates(TPoint p);
  void InvalidateButton(const TRect& rect);
  void ApplyKindSize();
  void TimerTick();
  IXPSpinEditTarget* SpinEdit();
};
