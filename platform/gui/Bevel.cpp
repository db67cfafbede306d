/*
 * Draws a relief from adjacent lines in the shadow and highlight colours; exchanging the two
 * colours turns a lowered look into a raised one. The setters store the shape or style and
 * invalidate the control only on a real change, and painting then picks the lines from both values
 * and the current size.
 */
#include "platform/gui/Bevel.h"

#include "platform/gui/Graphics.h"

namespace gui {

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) {
  ControlStyle |= csReplicatable;
  FWidth = 50;
  FHeight = 50;
}

void TBevel::SetShape(TBevelShape value) {
  if (FShape == value) return;
  FShape = value;
  Invalidate();
}

void TBevel::SetStyle(TBevelStyle value) {
  if (FStyle == value) return;
  FStyle = value;
  Invalidate();
}

void TBevel::Paint() {
  TCanvas& canvas = Canvas();
  const TColor dark = clBtnShadow;
  const TColor light = clBtnHighlight;
  // The first colour draws the upper or left line of a pair, the second its lower or right twin.
  const TColor first = FStyle == TBevelStyle::bsLowered ? dark : light;
  const TColor second = FStyle == TBevelStyle::bsLowered ? light : dark;
  const int w = Width();
  const int h = Height();
  auto line = [&canvas](TColor color, int x1, int y1, int x2, int y2) {
    canvas.Pen().SetColor(color);
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
  };
  switch (FShape) {
    case TBevelShape::bsBox:
    case TBevelShape::bsFrame:
      // Line ends lie one past the last pixel wanted, as with a GDI LineTo, which leaves its end
      // point undrawn. With a width of 50 the bottom line runs from x = 49 to -1 and covers 49
      // down to 0.
      line(first, 0, h - 1, 0, 0);
      line(first, 0, 0, w - 1, 0);
      line(second, w - 1, 0, w - 1, h - 1);
      line(second, w - 1, h - 1, -1, h - 1);
      if (FShape == TBevelShape::bsFrame) {
        // A second box one pixel further in, with the colours exchanged, makes the edge a groove
        // or ridge instead of a step.
        line(second, 1, h - 2, 1, 1);
        line(second, 1, 1, w - 2, 1);
        line(first, w - 2, 1, w - 2, h - 2);
        line(first, w - 2, h - 2, 0, h - 2);
      }
      break;
    case TBevelShape::bsTopLine:
      line(first, 0, 0, w, 0);
      line(second, 0, 1, w, 1);
      break;
    case TBevelShape::bsBottomLine:
      line(first, 0, h - 2, w, h - 2);
      line(second, 0, h - 1, w, h - 1);
      break;
    case TBevelShape::bsLeftLine:
      line(first, 0, 0, 0, h);
      line(second, 1, 0, 1, h);
      break;
    case TBevelShape::bsRightLine:
      line(first, w - 2, 0, w - 2, h);
      line(second, w - 1, 0, w - 1, h);
      break;
    case TBevelShape::bsSpacer:
      break;
  }
}

}  // namespace gui
