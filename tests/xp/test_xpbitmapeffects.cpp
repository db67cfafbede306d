// Pixel effects on 32-bit bitmaps.
#include <gtest/gtest.h>

#include <numeric>

#include "xp/XPBitmapEffects.h"

using namespace gui;

namespace {

// A 32-bit bitmap whose every pixel is `argb` (bytes blue, green, red, alpha in memory).
std::unique_ptr<TBitmap> Filled(int w, int h, uint32_t argb) {
  auto b = std::make_unique<TBitmap>(w, h, TPixelFormat::pf32bit);
  for (int y = 0; y < h; ++y) std::fill_n(static_cast<uint32_t*>(b->ScanLine(y)), w, argb);
  return b;
}
uint32_t At(TBitmap& b, int x, int y) { return static_cast<uint32_t*>(b.ScanLine(y))[x]; }

}  // namespace

TEST(XPBitmapEffects, KernelIsNormalisedAndSymmetric) {
  for (double r : {0.5, 1.0, 2.0, 5.0, 30.0}) {
    const std::vector<double> k = MakeGaussianKernel(r);
    ASSERT_EQ(k.size() % 2, 1u) << r;
    EXPECT_NEAR(std::accumulate(k.begin(), k.end(), 0.0), 1.0, 1e-12) << r;
    for (std::size_t i = 0; i < k.size() / 2; ++i) EXPECT_DOUBLE_EQ(k[i], k[k.size() - 1 - i]) << r;
  }
  // The tails are cut at about 1/510 of the weight: a wider Gaussian keeps more offsets, and the
  // half-width never drops below 1.
  EXPECT_LT(MakeGaussianKernel(1).size(), MakeGaussianKernel(4).size());
  EXPECT_EQ(MakeGaussianKernel(0.1).size(), 3u);
}

TEST(XPBitmapEffects, BlurKeepsWhiteAndConstantAreas) {
  for (double r : {0.7, 1.5, 3.0, 8.0}) {
    auto b = Filled(17, 9, 0xFFFFFFFFu);
    GaussianBlur(b.get(), r);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 17; ++x) ASSERT_EQ(At(*b, x, y), 0xFFFFFFFFu) << r << " at " << x << "," << y;
    auto grey = Filled(5, 5, 0x80404040u);
    GaussianBlur(grey.get(), r);
    EXPECT_EQ(At(*grey, 2, 2), 0x80404040u);
  }
}

TEST(XPBitmapEffects, BlurSpreadsAPointSymmetricallyAndZeroRadiusDoesNothing) {
  auto b = Filled(11, 11, 0);
  static_cast<uint32_t*>(b->ScanLine(5))[5] = 0xFFFFFFFFu;
  auto untouched = Filled(11, 11, 0);
  static_cast<uint32_t*>(untouched->ScanLine(5))[5] = 0xFFFFFFFFu;
  GaussianBlur(untouched.get(), 0);
  GaussianBlur(untouched.get(), -2);
  EXPECT_EQ(At(*untouched, 5, 5), 0xFFFFFFFFu);
  EXPECT_EQ(At(*untouched, 4, 5), 0u);

  GaussianBlur(b.get(), 1.5);
  const uint32_t centre = At(*b, 5, 5);
  EXPECT_LT(centre, 0xFFFFFFFFu);
  EXPECT_GT(centre & 0xFF, At(*b, 4, 5) & 0xFF);
  EXPECT_EQ(At(*b, 4, 5), At(*b, 6, 5));
  EXPECT_EQ(At(*b, 5, 4), At(*b, 5, 6));
  EXPECT_EQ(At(*b, 4, 5), At(*b, 5, 4));
}

TEST(XPBitmapEffects, BlurLineReadsTheEndPixelsBeyondTheLine) {
  // Radius 1 keeps the offsets -2 to 2. On a step from 0 to 200 the first pixel reads pixels 0 to 2
  // and pixel 0 for the positions before the line, the last one pixel 5 for those after it.
  ASSERT_EQ(MakeGaussianKernel(1).size(), 5u);
  std::vector<uint32_t> line = {0, 0, 0, 200, 200, 200};
  BlurLine(line.data(), 6, MakeGaussianKernel(1));
  EXPECT_EQ(line[0] & 0xFF, 0u);
  EXPECT_GT(line[2] & 0xFF, 0u);
  EXPECT_LT(line[2] & 0xFF, 100u);
  EXPECT_EQ(line[5] & 0xFF, 200u);
}

TEST(XPBitmapEffects, GreyAndDisabledLooks) {
  // Red 200, green 100, blue 50 with alpha 128: luminance (77 * 200 + 151 * 100 + 28 * 50) >> 8 = 124.
  auto grey = Filled(2, 1, 0x80C86432u);
  MakeBitmapGrayscale(grey.get());
  EXPECT_EQ(At(*grey, 0, 0), 0x807C7C7Cu);

  auto disabled = Filled(2, 1, 0x80C86432u);
  MakeBitmapDisabled(disabled.get());
  const uint32_t g = 255 - (255 - 124) * 3 / 5;  // 177
  EXPECT_EQ(At(*disabled, 1, 0), (g << 16 | g << 8 | g));
}

TEST(XPBitmapEffects, ColorKeyToAlphaWithWhiteKey) {
  struct Case {
    uint32_t in;  // 0x00RRGGBB
    uint32_t out;
  };
  const Case cases[] = {
      {0xFFFFFF, 0x00000000u},  // the key: fully transparent
      {0x000000, 0xFF000000u},  // 765 from the key: opaque
      {0x00FFFF, 0xFF00FFFFu},  // exactly 255 from the key: opaque, colour unchanged
      {0xFF80FF, 0x7F7F407Fu},  // 127 from the key: MulDiv(255, 127, 255) = 127, MulDiv(128, 127, 255) = 64
      {0xF0F0F0, 0x2D2A2A2Au},  // 45 from the key: colours premultiplied, MulDiv(240, 45, 255) = 42
  };
  for (const Case& c : cases) {
    auto b = Filled(1, 1, 0xFF000000u | c.in);
    ColorKeyToAlpha(b.get(), clWhite);
    EXPECT_EQ(At(*b, 0, 0), c.out) << std::hex << c.in;
  }
  // System colours are resolved first.
  auto face = Filled(1, 1, 0xFF000000u | (ColorToRGBValue(clBtnFace) & 0xFF) << 16 |
                                (ColorToRGBValue(clBtnFace) & 0xFF00) | (ColorToRGBValue(clBtnFace) >> 16 & 0xFF));
  ColorKeyToAlpha(face.get(), clBtnFace);
  EXPECT_EQ(At(*face, 0, 0), 0u);
}

TEST(XPBitmapEffects, OtherFormatsRaise) {
  TBitmap device(4, 4, TPixelFormat::pf24bit);
  EXPECT_THROW(GaussianBlur(&device, 2), EAssertionFailed);
  EXPECT_THROW(MakeBitmapGrayscale(&device), EAssertionFailed);
  EXPECT_THROW(MakeBitmapDisabled(&device), EAssertionFailed);
  EXPECT_THROW(ColorKeyToAlpha(&device, clWhite), EAssertionFailed);
  EXPECT_THROW(ColorKeyToAlpha(nullptr, clWhite), EAssertionFailed);
}
