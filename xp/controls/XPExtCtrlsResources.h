// The shared images of the arrow buttons and speed buttons (module XPExtCtrls). Every accessor
// loads all of the module's images on its first call and answers the process-wide image; the
// images live until FreeExtCtrlsResources (the program's end). The alpha images are registered
// with the control manager (xp/XPControlManager.h), so their greys follow the system colours;
// "STDARROWS" is a plain bitmap drawn with magenta as its transparent colour.
//
// Cells of one image lie below each other; a state number times the cell height gives a cell's
// top:
//   SpeedButton    "XPSPEEDBTN"       20 x 138: six states of 20 x 23, inner rectangle (4, 4, 16, 19)
//   SpeedSplit     "XPSPEEDSPLIT"     24 x 138: six states of 24 x 23, inner rectangle (4, 4, 22, 19)
//   SpeedDropDown  "XPSPEEDDROPDOWN"  11 x 138: six states of 11 x 23, inner rectangle (2, 4, 7, 19)
//   XPSpinBtn*     "XPSPINBTN*"       15 x 64: four states of 15 x 16, inner rectangle (4, 4, 11, 12)
//   XPSpinGlyphUp/Down     7 x 24: four states of 7 x 6
//   XPSpinGlyphLeft/Right  6 x 28: four states of 6 x 7
//   StdArrows      "STDARROWS"        16 x 32: 8 x 8 arrows, column 0 enabled, column 1 disabled;
//                                     rows down, up, right, left
// Main thread.
#pragma once

#include "platform/gui/Graphics.h"
#include "xp/XPAlphaImages.h"

namespace xpextctrls {

class TResourceManager {
 public:
  static TAlphaImage* SpeedButton();
  static TAlphaImage* SpeedSplit();
  static TAlphaImage* SpeedDropDown();
  static TAlphaImage* XPSpinBtnUp();
  static TAlphaImage* XPSpinBtnDown();
  static TAlphaImage* XPSpinBtnLeft();
  static TAlphaImage* XPSpinBtnRight();
  static TAlphaImage* XPSpinGlyphUp();
  static TAlphaImage* XPSpinGlyphDown();
  static TAlphaImage* XPSpinGlyphLeft();
  static TAlphaImage* XPSpinGlyphRight();
  static gui::TBitmap* StdArrows();
};

// Frees the images (after the control manager's list is gone; see FreeControlManager).
void FreeExtCtrlsResources();

}  // namespace xpextctrls

// The "XPSPEEDBTN" image, for the other modules that draw speed-button faces.
TAlphaImage* GetSpeedButtonImage();

// The cell `state` of an image of cells stacked vertically, each `cellHeight` high.
TRect ImageCell(const TAlphaImage& image, int state, int cellHeight);
