// The splitter: a bar aligned to a side of its parent that resizes the control aligned before it
// on that side (its neighbour) when dragged with the left button.
//
// The neighbour is the visible sibling with the same alignment whose edge touches the splitter
// (for a left-aligned splitter: the left-aligned control whose right edge is the splitter's left).
// A drag proposes a new size of the neighbour: its size when the drag began plus the distance moved
// (away from the parent's side), kept within MinSize and the largest size that still leaves MinSize
// of the parent's client area to the controls that do not stand on that axis. DoCanResize may
// change or refuse each proposal; ResizeStyle says when the neighbour takes it: rsUpdate at each
// move, rsNone once, at the release. StopSizing ends every drag (released, or the mouse lost).
#pragma once

#include "platform/gui/Controls.h"

namespace gui {

enum class TResizeStyle { rsNone, rsUpdate };

// Asked for each proposed size; may change newSize, and clearing accept refuses it.
using TCanResizeEvent = std::function<void(::TObject* sender, int& newSize, bool& accept)>;

class TSplitter : public TGraphicControl {
 public:
  explicit TSplitter(TComponent* owner);
  ~TSplitter() override;
  std::string ClassName() const override { return "TSplitter"; }

  bool Beveled() const { return FBeveled; }
  void SetBeveled(bool value);
  // The smallest size of the neighbour (and of the client area left); at least 1.
  int MinSize() const { return FMinSize; }
  void SetMinSize(int value);
  TResizeStyle ResizeStyle = TResizeStyle::rsUpdate;
  // True from the press that found a neighbour until StopSizing.
  bool Sizing() const { return FSizing; }

  TCanResizeEvent OnCanResize;
  // After the neighbour took a new size.
  TNotifyEvent OnMoved;
  // Runs after the default painting (Paint).
  TNotifyEvent OnPaint;

  void Notification(TComponent* component, TOperation operation) override;

 protected:
  // Fills the client area with Color, draws the bevel when Beveled (a highlight line at the top and
  // left, a shadow line at the bottom and right, one pixel in from both ends along the splitter),
  // then runs OnPaint.
  void Paint() override;
  // A proposed size: OnCanResize decides (accepting when there is none). True accepts newSize.
  virtual bool DoCanResize(int& newSize);
  // Ends a drag: forgets the neighbour and leaves the sizing state.
  virtual void StopSizing();
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

 private:
  TControl* FindNeighbour();
  int NeighbourSize() const;
  void SetNeighbourSize(int size);
  // The size that the pointer at (x, y) of the splitter proposes, within the limits.
  int ProposedSize(int x, int y) const;
  // Gives the neighbour the size (when it differs) and runs OnMoved.
  void ApplySize(int size);
  bool FBeveled = false;
  int FMinSize = 30;
  bool FSizing = false;
  TControl* FNeighbour = nullptr;
  TPoint FDownPos;
  int FMaxSize = 0;
  int FStartSize = 0;  // the neighbour's size when the drag began
  int FNewSize = 0;
};

}  // namespace gui
