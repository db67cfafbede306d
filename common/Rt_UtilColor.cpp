// Colour arithmetic of Rt_Util.h.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "base/RT_Exceptions.h"
#include "base/RT_Numbers.h"
#include "common/Rt_Util.h"

namespace {

struct TChannels {
  // Held wider than a byte so that sums and differences can leave 0..255 before Join clamps them.
  int32_t R, G, B;
};

TChannels Split(TColor color) {
  // Resolving here lets each routine that splits a colour accept system colours. Red sits in the
  // lowest byte: 0x4040FF gives R 255, G 64, B 64.
  const uint32_t rgb = static_cast<uint32_t>(ColorToRGB(color));
  return {static_cast<int32_t>(rgb & 0xFF), static_cast<int32_t>((rgb >> 8) & 0xFF),
          static_cast<int32_t>((rgb >> 16) & 0xFF)};
}

uint8_t ClampChannel(int64_t v) { return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255)); }

TColor Join(int64_t r, int64_t g, int64_t b) { return RGBColor(ClampChannel(r), ClampChannel(g), ClampChannel(b)); }

// Rounds half to even. Values far outside a channel's range are cut first, so any factor gives a
// clamped channel; not-a-number raises EConvertError.
int64_t RoundChannel(double v) { return RoundHalfEven(std::isnan(v) ? v : std::clamp(v, -1024.0, 1024.0)); }

}  // namespace

// A negative value marks a system colour, and its low byte is the index looked up.
TColor ColorToRGB(TColor color) { return color < 0 ? GetSystemColor(color & 0xFF) : color; }

TColor MixColors(TColor a, TColor b, double factor) {
  const TChannels x = Split(a), y = Split(b);
  // Works upwards from the smaller channel, so swapping the two colours changes nothing: 100 and
  // 200 at factor 0.25 give 100 + 25 = 125 either way round.
  auto mix = [factor](int32_t p, int32_t q) {
    return int64_t{std::min(p, q)} + RoundChannel(std::abs(p - q) * factor);
  };
  return Join(mix(x.R, y.R), mix(x.G, y.G), mix(x.B, y.B));
}

TColor ScaleColor(TColor color, double factor) {
  const TChannels c = Split(color);
  // Halves go to the even neighbour: at factor 0.5, channel 5 (2.5) becomes 2 and channel 7 (3.5)
  // becomes 4.
  return Join(RoundChannel(c.R * factor), RoundChannel(c.G * factor), RoundChannel(c.B * factor));
}

TColor LightenColor(TColor color, int32_t amount) {
  const TChannels c = Split(color);
  // The 64-bit arithmetic keeps 255 - amount from overflowing for extreme negative amounts. With
  // amount 60, channel 190 gives 250 and 195 already gives 255.
  auto lighten = [amount](int32_t ch) { return ch < 255 - int64_t{amount} ? ch + int64_t{amount} : 255; };
  return Join(lighten(c.R), lighten(c.G), lighten(c.B));
}

TColor DarkenColor(TColor color, int32_t amount) {
  const TChannels c = Split(color);
  auto darken = [amount](int32_t ch) { return amount < ch ? ch - int64_t{amount} : 0; };
  return Join(darken(c.R), darken(c.G), darken(c.B));
}

void BlendBitmapWithColor(const TPixelView32& bitmap, TColor color, double factor) {
  if (bitmap.Width < 0 || bitmap.Height < 0)
    throw Exception("Cannot blend a bitmap of negative size (" + std::to_string(bitmap.Width) + " x " +
                    std::to_string(bitmap.Height) + ")");
  if (bitmap.Width == 0 || bitmap.Height == 0) return;
  if (bitmap.Bits == nullptr) throw Exception("Cannot blend a bitmap without pixel memory");
  const std::ptrdiff_t rowBytes = std::ptrdiff_t{bitmap.Width} * 4;
  if (std::abs(bitmap.Stride) < rowBytes)
    throw Exception("Cannot blend a bitmap whose rows (" + std::to_string(bitmap.Stride) +
                    " bytes apart) are shorter than its " + std::to_string(bitmap.Width) + " pixels");

  // One table per channel, in the pixel's byte order: blue, green, red. Built before any pixel is
  // touched, so a bad factor leaves the bitmap as it was.
  const TChannels c = Split(color);
  // A result depends only on the channel and the old byte, so 256 entries cover every pixel and
  // the loop needs no floating point. Colour channel 200 over pixel byte 100 at factor 0.25 gives
  // 50 + 75 = 125.
  std::array<std::array<uint8_t, 256>, 3> table;
  const int32_t channels[3] = {c.B, c.G, c.R};
  for (int k = 0; k < 3; ++k)
    for (int p = 0; p < 256; ++p) table[k][p] = ClampChannel(RoundChannel(factor * channels[k] + (1 - factor) * p));

  for (int32_t y = 0; y < bitmap.Height; ++y) {
    // With a negative stride the first row lies highest in memory and each later row below it.
    uint8_t* px = bitmap.Bits + y * bitmap.Stride;
    for (int32_t x = 0; x < bitmap.Width; ++x, px += 4) {
      px[0] = table[0][px[0]];
      px[1] = table[1][px[1]];
      px[2] = table[2][px[2]];
    }
  }
}

TColor GetWarningTextColor() { return 0x4040FF; }
TColor GetPreviewTitleColor() { return 0x9DB7C4; }
TColor GetPreviewTitleTextColor() { return 0x515151; }
