// Pixel buffers, their bitmap round trip and the resampling filter.
#include <gtest/gtest.h>

#include "common/RT_BitmapDIBits.h"
#include "platform/RT_MemoryStream.h"
#include "platform/gui/Graphics.h"

namespace {

// Packs b into the lowest byte and the fourth channel into the highest, so Pixel(10, 0, 0, 255) is
// 0xFF00000A. Arguments must lie in 0..255: nothing masks them, and a larger one would spill into
// the next channel. Casting before the shift keeps a fourth byte of 128 or more out of a signed
// int's sign bit.
uint32_t Pixel(int b, int g, int r, int fourth) {
  return static_cast<uint32_t>(b) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(r) << 16 |
         static_cast<uint32_t>(fourth) << 24;
}

// Every pixel distinct: channels from the position, fourth byte 255.
TBitmapDIBits Pattern(int width, int height) {
  TBitmapDIBits bits(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bits.Set_ARGBItem(x, y, Pixel((x * 7 + y) % 256, (x + y * 3) % 256, (x * y) % 256, 255));
  return bits;
}

TEST(ImageFilterTest, ShrinkingAveragesBlocksRoundingDownWithTheFourthByteZero) {
  const TBitmapDIBits source = Pattern(1000, 500);
  TBitmapDIBits target(500, 250);
  TBilinearFilter().Interpolate(source, target);
  // The last probe is the far corner: target (499, 249) averages source columns 998 and 999 of
  // rows 498 and 499, the last ones there are.
  for (const auto& [tx, ty] : {std::pair{0, 0}, std::pair{13, 7}, std::pair{499, 249}}) {
    uint32_t expected = 0;
    for (int shift : {0, 8, 16}) {
      int sum = 0;
      for (int dy : {0, 1})
        for (int dx : {0, 1}) sum += (source.Get_ARGBItem(2 * tx + dx, 2 * ty + dy) >> shift) & 0xFF;
      // Integer division rounds down. For target (0, 0) the blue values 0, 7, 1, 8 give 16 / 4 =
      // 4, while the red ones 0, 0, 0, 1 give 1 / 4 = 0.
      expected |= static_cast<uint32_t>(sum / 4) << shift;
    }
    EXPECT_EQ(target.Get_ARGBItem(tx, ty), expected) << tx << ", " << ty;
  }
}

TEST(ImageFilterTest, EnlargingPicksSourcePixelsRoundingHalvesToEvenAndClamping) {
  TBitmapDIBits source(2, 2);
  source.Set_ARGBItem(0, 0, Pixel(10, 0, 0, 255));
  source.Set_ARGBItem(1, 0, Pixel(20, 0, 0, 255));
  source.Set_ARGBItem(0, 1, Pixel(30, 0, 0, 255));
  source.Set_ARGBItem(1, 1, Pixel(40, 0, 0, 255));
  TBitmapDIBits target(4, 4);
  TBilinearFilter().Interpolate(source, target);
  // Target column x takes source column min(round(x / 2), 1): 0, 0 (0.5 to even), 1, 1 (2 clamped).
  const int column[] = {0, 0, 1, 1};
  // Rows use the column table too, as both images are square. The mask clears the source's 255,
  // because the filter leaves zero in the fourth byte.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(target.Get_ARGBItem(x, y), source.Get_ARGBItem(column[x], column[y]) & 0x00FFFFFF) << x << ", " << y;
}

TEST(ImageFilterTest, ConvolveAppliesWeightsBiasAndSaturation) {
  TBitmapDIBits source(2, 1);
  source.Set_ARGBItem(0, 0, Pixel(100, 200, 10, 9));
  source.Set_ARGBItem(1, 0, Pixel(50, 100, 20, 9));
  // The kernel is one row of two weights. The first case gives blue (1 * 100 + 2 * 50) / 3 = 66;
  // in the last, 300 and 600 saturate at 255 while red reaches only 60.
  struct TCase {
    int32_t Bias, Divisor;
    std::vector<int32_t> Kernel;
    uint32_t Expected;
  } cases[] = {
      {0, 3, {1, 2}, Pixel((100 + 100) / 3, (200 + 200) / 3, (10 + 40) / 3, 0)},
      {5, 1, {1, 0}, Pixel(105, 205, 15, 0)},
      {0, 1, {2, 2}, Pixel(255, 255, 60, 0)},
  };
  for (const TCase& c : cases) {
    TBitmapDIBits target(1, 1);
    Convolve(source, target, c.Bias, c.Divisor, 1, 2, c.Kernel);
    EXPECT_EQ(target.Get_ARGBItem(0, 0), c.Expected) << "bias " << c.Bias << ", divisor " << c.Divisor;
  }
  TBitmapDIBits target(1, 1);
  // A 2 by 2 shape needs four weights, but the kernel holds two.
  EXPECT_THROW(Convolve(source, target, 0, 1, 2, 2, {1, 1}), Exception);
}

TEST(ImageFilterTest, BitmapRoundTripKeepsBottomUpRowsAndTheFourthByte) {
  TBitmapDIBits bits = Pattern(3, 2);
  gui::TBitmap bitmap;
  bits.SaveBitmap(bitmap);
  ASSERT_EQ(bitmap.Width(), 3);
  ASSERT_EQ(bitmap.Height(), 2);
  EXPECT_EQ(bitmap.PixelFormat(), gui::TPixelFormat::pf32bit);
  // Row 0 of the buffer is the bitmap's bottom row.
  EXPECT_EQ(static_cast<uint32_t*>(bitmap.ScanLine(1))[2], bits.Get_ARGBItem(2, 0));
  EXPECT_EQ(static_cast<uint32_t*>(bitmap.ScanLine(0))[0], bits.Get_ARGBItem(0, 1));
  EXPECT_EQ(TBitmapDIBits(bitmap), bits);

  // A bitmap without size converts to an empty buffer instead of raising.
  gui::TBitmap empty;
  TBitmapDIBits fromEmpty(empty);
  EXPECT_EQ(fromEmpty.Width(), 0);
  EXPECT_EQ(fromEmpty.Height(), 0);
}

TEST(ImageFilterTest, BitmapFilterWritesTheTargetBitmap) {
  // The source gets its size from SaveBitmap; the target needs its own beforehand, since that sets
  // the scale.
  gui::TBitmap source, target(2, 1);
  Pattern(4, 2).SaveBitmap(source);
  TBilinearFilter().Interpolate(source, target);
  TBitmapDIBits expected(2, 1);
  TBilinearFilter().Interpolate(Pattern(4, 2), expected);
  EXPECT_EQ(TBitmapDIBits(target), expected);
}

TEST(ImageFilterTest, StreamsCarryWidthTimesHeightTimesFourBytes) {
  const TBitmapDIBits bits = Pattern(5, 3);
  TMemoryStream stream;
  bits.SaveStream(stream);
  EXPECT_EQ(stream.Size(), 60);
  // The 60 bytes leave no room for dimensions, so the reading buffer must already have the right
  // size.
  TBitmapDIBits back(5, 3);
  back.LoadStream(stream);
  EXPECT_EQ(back, bits);
}

}  // namespace
