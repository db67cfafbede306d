// Reading painted pixels back in tests: the box of the pixels that differ from a background.
#pragma once

#include <algorithm>

#include "platform/gui/Graphics.h"

// The bounding box of the bitmap's pixels that differ from `background`; empty (right and bottom
// below left and top) when there are none.
inline TRect InkBounds(gui::TBitmap& bitmap, TColor background) {
  gui::HDC dc = bitmap.Canvas().Handle();
  TRect r{bitmap.Width(), bitmap.Height(), -1, -1};
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x)
      if (static_cast<TColor>(gui::GetPixel(dc, x, y)) != background) {
        r.Left = std::min(r.Left, x);
        r.Top = std::min(r.Top, y);
        r.Right = std::max(r.Right, x + 1);
        r.Bottom = std::max(r.Bottom, y + 1);
      }
  return r;
}
