// The colours a screen can show: its bits per pixel (with an override for tests that stand for a
// palette screen) and the nearest colour it shows for a wanted one.
#pragma once

#include "platform/gui/Winapi.h"

namespace gui {

// The bits per pixel of the screen: the override when set, else what the screen's DC answers.
int ScreenBitsPerPixel();
// Makes ScreenBitsPerPixel answer `bits` (0 puts the screen's own value back).
void OverrideScreenBitsPerPixel(int bits);

// The colour nearest to `color` that the device shows: the colour itself on screens and bitmaps of
// more than 8 bits per pixel; on a palette device (8 bits or fewer) each channel rounded to the
// nearest of the six steps 0, 51, ..., 255 of the standard colour cube. A nil DC is the screen.
COLORREF GetNearestColor(HDC dc, COLORREF color);

}  // namespace gui
