// The button images of the panel headers: one process-wide list of ten 11 x 11 32-bit images,
// made once when the panels start. In Documentation Mode the images come from the black set
// "PanelHeaderImages_black.png" in the System folder's "Buttons/"; otherwise from the program's
// resource "PANELHEADERIMAGES" (zlib data of a 32-bit BMP file with premultiplied alpha). Either
// picture is one strip that the list cuts into 11-pixel-wide images. Main thread only.
#pragma once

namespace gui {
class TCustomImageList;
}

// The images' indexes.
enum TPanelHeaderImage {
  phiClose,
  phiPaneList,
  phiPin,
  phiPinPressed,
  phiUnpin,
  phiUnpinPressed,
  phiHotClose,
  phiHotPaneList,
  phiHotPin,
  phiHotUnpin,
  phiCount
};

// Makes the list on the first call and answers it; later calls answer the same list. Raises an
// exception naming the picture when it is missing or cannot be read (the list is not kept then).
gui::TCustomImageList* CreatePanelHeaderImageList();
// The list made by CreatePanelHeaderImageList; nil before.
gui::TCustomImageList* PanelHeaderImageList();
// Frees the list (shut-down; tests).
void FreePanelHeaderImageList();
