// A windowed control whose content can be scrolled by moving its children: the base of scroll
// boxes. The layer shows no scroll bars for it; AutoScroll is kept as a stored property for the
// controls built on it.
#pragma once

#include "platform/gui/Controls.h"

namespace gui {

class TScrollingWinControl : public TWinControl {
 public:
  explicit TScrollingWinControl(TComponent* owner);
  std::string ClassName() const override { return "TScrollingWinControl"; }

  bool AutoScroll() const { return FAutoScroll; }
  void SetAutoScroll(bool value) { FAutoScroll = value; }

  // Moves every child control by (deltaX, deltaY) pixels (positive: right and down), realigns the
  // children and repaints. Nothing for a zero delta.
  virtual void ScrollBy(int deltaX, int deltaY);

 private:
  bool FAutoScroll = true;
};

}  // namespace gui
