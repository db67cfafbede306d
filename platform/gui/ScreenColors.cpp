/*
 * Finds the colour depth, where a positive override outranks the device, and reduces colours to
 * match it.
 */
#include "platform/gui/ScreenColors.h"

namespace gui {
namespace {
int gBitsOverride = 0;
// For 0..255, rounds to the nearest multiple of 51: 76 gives 51, 77 gives 102.
int Step(int channel) { return (channel + 25) / 51 * 51; }
}  // namespace

int ScreenBitsPerPixel() {
  if (gBitsOverride > 0) return gBitsOverride;
  HDC dc = GetDC(nullptr);
  const int bits = dc ? GetDeviceCaps(dc, BITSPIXEL) : 32;
  if (dc) ReleaseDC(nullptr, dc);
  return bits;
}

void OverrideScreenBitsPerPixel(int bits) { gBitsOverride = bits > 0 ? bits : 0; }

COLORREF GetNearestColor(HDC dc, COLORREF color) {
  const int bits = dc ? GetDeviceCaps(dc, BITSPIXEL) : ScreenBitsPerPixel();
  if (bits > 8) return color & 0xFFFFFF;
  return RGB(Step(GetRValue(color)), Step(GetGValue(color)), Step(GetBValue(color)));
}

}  // namespace gui
