// Pixel effects on 32-bit bitmaps: Gaussian blur, grey and disabled looks, and turning a key colour
// into alpha. They work in place on the bitmap's blue, green, red and alpha bytes and are used by
// the smooth text renderer (blurred shadows, colour-keyed glyphs) and by the glyph drawing of the
// controls (grey and disabled images).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gui/Graphics.h"

// Raised by the routines below for a missing bitmap or one that is not 32 bits per pixel
// (TPixelFormat::pf32bit; a device-format bitmap does not count).
class EAssertionFailed : public ::Exception {
 public:
  using ::Exception::Exception;
};

// The normalised weights of a Gaussian of the radius (the standard deviation, in pixels), from
// offset -K to K (element 0 is offset -K; the vector holds 2K + 1 weights summing to 1). 201 weights
// at x = (i - 100) / radius are made and normalised; the tails are cut from offset 100 inwards while
// the weight cut so far stays below 1/510 and the half-width is above 1. `radius` must be above 0.
std::vector<double> MakeGaussianKernel(double radius);

// Blurs `count` consecutive pixels (blue, green, red, alpha bytes each) in place: every channel becomes the kernel-weighted sum of the unblurred line, positions before the
// first pixel reading the first and after the last reading the last; sums are truncated and kept
// to 0..255 (a constant line keeps its value exactly).
void BlurLine(uint32_t* pixels, int count, const std::vector<double>& kernel);

// Blurs every row, then every column. Nothing when the radius is 0 or less; EAssertionFailed when
// the bitmap is not 32 bits per pixel.
void GaussianBlur(gui::TBitmap* bitmap, double radius);

// Red, green and blue of every pixel become RGBLuminance of them; alpha is kept.
void MakeBitmapGrayscale(gui::TBitmap* bitmap);

// Every pixel becomes the grey 255 - (255 - g) * 3 div 5 with g its luminance, and its alpha byte
// becomes 0.
void MakeBitmapDisabled(gui::TBitmap* bitmap);

// Alpha becomes the sum of the absolute differences of red, green and blue from the key colour
// (system colours resolved), at most 255; below 255 the colour bytes are premultiplied by it
// (MulDiv(byte, alpha, 255), rounded). A pixel of the key colour becomes fully transparent (0).
void ColorKeyToAlpha(gui::TBitmap* bitmap, TColor keyColor);
