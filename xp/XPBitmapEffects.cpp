// Pixel effects on 32-bit bitmaps.
#include "xp/XPBitmapEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/RT_Numbers.h"
#include "common/Rt_Util.h"
#include "xp/XPImageLists.h"

using namespace gui;

namespace {

// The null test has to come first, because the format is read through the pointer. The callers run
// this before they touch a pixel, so a refused bitmap stays unchanged.
void Require32Bit(TBitmap* bitmap, const char* routine) {
  if (!bitmap) throw EAssertionFailed(std::string(routine) + ": no bitmap");
  if (bitmap->PixelFormat() != TPixelFormat::pf32bit)
    throw EAssertionFailed(std::string(routine) + ": the bitmap must have 32 bits per pixel");
}

// Calls `f` on every row's pixels (top row first) of a 32-bit bitmap.
template <class F>
void ForEachRow(TBitmap* bitmap, F f) {
  for (int y = 0; y < bitmap->Height(); ++y) f(static_cast<uint32_t*>(bitmap->ScanLine(y)), bitmap->Width());
}

// Replaces every pixel p of a 32-bit bitmap by f(p), then signals the change.
template <class F>
void MapPixels(TBitmap* bitmap, F f) {
  ForEachRow(bitmap, [&](uint32_t* row, int n) {
    for (int x = 0; x < n; ++x) row[x] = f(row[x]);
  });
  bitmap->Changed();
}

// Index 0 is blue, 1 green, 2 red and 3 alpha: Channel(0x80FF4020, 2) gives 0xFF.
constexpr uint32_t Channel(uint32_t pixel, int index) { return (pixel >> (8 * index)) & 0xFF; }
uint32_t Luminance(uint32_t p) {
  return RGBLuminance(static_cast<uint8_t>(Channel(p, 2)), static_cast<uint8_t>(Channel(p, 1)),
                      static_cast<uint8_t>(Channel(p, 0)));
}

}  // namespace

std::vector<double> MakeGaussianKernel(double radius) {
  constexpr int kCentre = 100;
  double weights[2 * kCentre + 1];
  double sum = 0;
  for (int i = 0; i <= 2 * kCentre; ++i) {
    const double x = (i - kCentre) / radius;
    weights[i] = std::exp(-x * x / 2);
    sum += weights[i];
  }
  for (double& w : weights) w /= sum;
  int k = kCentre;
  double tail = 0;
  // The weight that crosses the limit is cut too. With radius 1, offsets 100 to 4 add up to about
  // 0.0003, offset 3 lifts that to about 0.009, and the loop ends with k = 2, so 5 weights remain.
  while (tail < 1.0 / 510 && k > 1) {
    tail += 2 * weights[kCentre + k];
    --k;
  }
  std::vector<double> kernel(weights + kCentre - k, weights + kCentre + k + 1);
  double own = 0;
  for (double w : kernel) own += w;
  // The cut weights are missing from the sum, so it is brought back to 1; with radius 1 it would
  // be about 0.991 and white 255 would darken to 252.
  for (double& w : kernel) w /= own;
  return kernel;
}

void BlurLine(uint32_t* pixels, int count, const std::vector<double>& kernel) {
  // An empty line would give std::clamp an upper bound below its lower one, and an empty kernel
  // has no element 0 to read.
  if (count <= 0 || kernel.empty()) return;
  const int half = static_cast<int>(kernel.size() / 2);
  // The results go to a separate buffer because later pixels still need the unblurred values of
  // earlier ones.
  std::vector<uint32_t> out(static_cast<std::size_t>(count));
  for (int p = 0; p < count; ++p) {
    double sums[4] = {0, 0, 0, 0};
    for (int e = -half; e <= half; ++e) {
      const uint32_t s = pixels[std::clamp(p - e, 0, count - 1)];
      const double w = kernel[static_cast<std::size_t>(e + half)];
      for (int c = 0; c < 4; ++c) sums[c] += w * Channel(s, c);
    }
    uint32_t v = 0;
    for (int c = 0; c < 4; ++c) {
      // The weights sum to 1 only up to rounding: a sum a hair below a whole number is that
      // number, so a constant line (white 255 too) keeps its value.
      const int byte = std::clamp(static_cast<int>(std::floor(sums[c] + 1e-7)), 0, 255);
      v |= static_cast<uint32_t>(byte) << (8 * c);
    }
    out[static_cast<std::size_t>(p)] = v;
  }
  std::copy(out.begin(), out.end(), pixels);
}

void GaussianBlur(TBitmap* bitmap, double radius) {
  // This return precedes the bitmap check, so with a radius of 0 or less even a null bitmap raises
  // nothing.
  if (radius <= 0) return;
  Require32Bit(bitmap, "GaussianBlur");
  const std::vector<double> kernel = MakeGaussianKernel(radius);
  const int w = bitmap->Width(), h = bitmap->Height();
  if (w == 0 || h == 0) return;
  ForEachRow(bitmap, [&](uint32_t* row, int n) { BlurLine(row, n, kernel); });
  std::vector<uint32_t*> rows(static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) rows[static_cast<std::size_t>(y)] = static_cast<uint32_t*>(bitmap->ScanLine(y));
  std::vector<uint32_t> column(static_cast<std::size_t>(h));
  // The columns read rows that are already blurred; the two passes together give the
  // two-dimensional Gaussian at the cost of two line blurs. Each column is copied out and back
  // because BlurLine needs consecutive pixels.
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y < h; ++y) column[static_cast<std::size_t>(y)] = rows[static_cast<std::size_t>(y)][x];
    BlurLine(column.data(), h, kernel);
    for (int y = 0; y < h; ++y) rows[static_cast<std::size_t>(y)][x] = column[static_cast<std::size_t>(y)];
  }
  bitmap->Changed();
}

void MakeBitmapGrayscale(TBitmap* bitmap) {
  Require32Bit(bitmap, "MakeBitmapGrayscale");
  MapPixels(bitmap, [](uint32_t p) {
    const uint32_t g = Luminance(p);
    return (p & 0xFF000000u) | g << 16 | g << 8 | g;
  });
}

void MakeBitmapDisabled(TBitmap* bitmap) {
  Require32Bit(bitmap, "MakeBitmapDisabled");
  MapPixels(bitmap, [](uint32_t p) {
    // The distance from white shrinks to three fifths in whole numbers: black becomes 255 - 153 =
    // 102, white stays 255.
    const uint32_t g = 255 - (255 - Luminance(p)) * 3 / 5;
    return g << 16 | g << 8 | g;  // alpha 0
  });
}

void ColorKeyToAlpha(TBitmap* bitmap, TColor keyColor) {
  Require32Bit(bitmap, "ColorKeyToAlpha");
  const TColor key = ColorToRGB(keyColor);
  // A TColor holds red in its lowest byte while a pixel holds blue there, so the key is taken
  // apart in the opposite order.
  const int kr = key & 0xFF, kg = (key >> 8) & 0xFF, kb = (key >> 16) & 0xFF;
  MapPixels(bitmap, [&](uint32_t p) {
    const int b = static_cast<int>(Channel(p, 0)), g = static_cast<int>(Channel(p, 1)), r = static_cast<int>(Channel(p, 2));
    // With a white key, a pixel of 250, 250, 250 differs by 5 three times: alpha is 15 and each
    // colour byte becomes MulDiv(250, 15, 255) = 15.
    const int alpha = std::min(255, std::abs(r - kr) + std::abs(g - kg) + std::abs(b - kb));
    uint32_t v = static_cast<uint32_t>(alpha) << 24;
    for (int c = 0; c < 3; ++c) {
      const int byte = static_cast<int>(Channel(p, c));
      v |= static_cast<uint32_t>(alpha < 255 ? MulDiv(byte, alpha, 255) : byte) << (8 * c);
    }
    return v;
  });
}
