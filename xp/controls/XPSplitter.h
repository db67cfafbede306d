// The library's splitter (module XPExtCtrls): the layer's splitter (platform/gui/Splitter.h)
// painted in the library's face colour, with an optional grip notch of nine dots along its middle,
// an optional soft bevel, and transparent painting (the default: the parent shows through).
// IsResizing tells from the first size proposal of a drag until the drag ends. Property setters
// act only on a change and repaint. Main thread.
#pragma once

#include "platform/gui/Splitter.h"

class TXPSplitter : public gui::TSplitter {
 public:
  explicit TXPSplitter(gui::TComponent* owner);
  std::string ClassName() const override { return "TXPSplitter"; }

  bool DrawNotch() const { return FDrawNotch; }
  void SetDrawNotch(bool value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool value);
  // On: an opaque splitter fills with the scheme's face colour (XPFaceColor), off: with Color.
  bool UseDefaultColor() const { return FUseDefaultColor; }
  void SetUseDefaultColor(bool value);
  // Set by each size proposal of a drag (DoCanResize), cleared when the drag ends (StopSizing).
  bool IsResizing() const { return FIsResizing; }

 protected:
  // With an OnPaint handler only the handler paints. Otherwise an opaque splitter fills its client
  // area and, when Beveled, draws a soft raised outer edge round it, extended by 2 pixels at both
  // ends along the splitter (so that only its long sides show); then, with DrawNotch, nine grip
  // dots centred along the splitter (in a column when it is narrower than high).
  void Paint() override;
  bool DoCanResize(int& newSize) override;
  void StopSizing() override;

 private:
  bool FDrawNotch = false;
  bool FTransparent = true;
  bool FUseDefaultColor = true;
  bool FIsResizing = false;
};
