// Compressed image lists and bitmaps, image files for image lists, and the colour routines.
#include "xp/XPImageLists.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "base/RT_Numbers.h"
#include "common/Rt_Util.h"
#include "platform/ZlibCodec.h"
#include "xp/XPUtils.h"

using namespace gui;

namespace {

// Bound on what a stored image may inflate to (64 M pixels of 32 bits).
constexpr std::size_t kMaxInflated = std::size_t{1} << 28;

// Takes everything up to the stream's end, so whatever is read through it must be the last thing
// in the stream. A position past the end gives an empty result.
std::vector<uint8_t> RestOf(TStream& stream) {
  const int64_t left = stream.GetSize() - stream.Position();
  std::vector<uint8_t> bytes(static_cast<std::size_t>(std::max<int64_t>(left, 0)));
  stream.ReadBuffer(bytes.data(), bytes.size());
  return bytes;
}

void WriteCompressed(TStream& stream, const std::vector<uint8_t>& plain) {
  std::vector<uint8_t> packed;
  std::string error;
  if (!platform_zlib::CompressAtLevel(plain.data(), plain.size(), 9, packed, error)) throw EWriteError(error);
  stream.WriteBuffer(packed.data(), packed.size());
}

// Inflates the rest of the stream (one zlib stream); false for data that is none.
bool Inflate(TStream& stream, std::vector<uint8_t>& plain) {
  const std::vector<uint8_t> packed = RestOf(stream);
  // Data that does not inflate is no zlib stream: the readers take it as plain data or raise their
  // own error naming the stream, so zlib's reason is not needed.
  std::string error;
  return platform_zlib::DecompressAtMost(packed.data(), packed.size(), 0, kMaxInflated, plain, error);
}

}  // namespace

// ---- TXPImageList ----

void TXPImageList::DefineProperties(TFiler& filer) {
  // Without an ancestor the property is written when the list holds images; with one, only when
  // that ancestor is not an image list. The inherited method is not called, so the properties it
  // would define are left out.
  const bool hasData = filer.Ancestor ? dynamic_cast<TCustomImageList*>(filer.Ancestor) == nullptr : Count() > 0;
  filer.DefineBinaryProperty("CompressedBitmap", [this](TStream& s) { ReadCompressedData(s); },
                             [this](TStream& s) { WriteCompressedData(s); }, hasData);
}

void TXPImageList::ReadCompressedData(TStream& stream) {
  std::vector<uint8_t> plain;
  if (!Inflate(stream, plain)) throw EReadError("Failed to read ImageList data from stream");
  TMemoryStream inflated;
  // ReadData works on a stream, so the inflated bytes are handed to a memory stream first.
  inflated.SetBytes(std::move(plain));
  ReadData(inflated);
}

void TXPImageList::WriteCompressedData(TStream& stream) {
  TMemoryStream plain;
  WriteData(plain);
  WriteCompressed(stream, StreamBytes(plain));
}

// ---- TCompressedBitmap ----

void TCompressedBitmap::ReadData(TStream& stream) {
  // Inflate consumes the rest of the stream even when it fails, so the position is kept for going
  // back to the plain data.
  const int64_t start = stream.Position();
  std::vector<uint8_t> plain;
  if (!Inflate(stream, plain)) {
    stream.SetPosition(start);  // no zlib stream: plain stored data
    TBitmap::ReadData(stream);
    return;
  }
  TMemoryStream inflated;
  inflated.SetBytes(std::move(plain));
  TBitmap::ReadData(inflated);
}

void TCompressedBitmap::WriteData(TStream& stream) {
  TMemoryStream plain;
  TBitmap::WriteData(plain);
  WriteCompressed(stream, StreamBytes(plain));
}

void RegisterCompressedBitmap() {
  // TBitmap is taken out first, so that it can come back under "bmpx" while "bmp" goes to the
  // compressed class.
  TPicture::UnregisterGraphicClass("TBitmap");
  TPicture::RegisterFileFormat("bmp", "Bitmaps", GraphicClassOf<TCompressedBitmap>("TCompressedBitmap"));
  TPicture::RegisterFileFormat("bmpx", "Bitmaps", GraphicClassOf<TBitmap>("TBitmap"));
}
void UnregisterCompressedBitmap() {
  TPicture::UnregisterGraphicClass("TCompressedBitmap");
  TPicture::RegisterFileFormat("bmp", "Bitmaps", GraphicClassOf<TBitmap>("TBitmap"));
}

namespace {
// The lifetime of the one static object drives the registration, so no caller has to start or end
// it.
struct TRegistration {
  TRegistration() { RegisterCompressedBitmap(); }
  ~TRegistration() { UnregisterCompressedBitmap(); }
} gRegistration;
}  // namespace

int AddImageFileToImageList(TCustomImageList* list, const std::string& fileName) {
  std::error_code ec;
  if (!list || !std::filesystem::exists(fileName, ec)) return -1;
  TPicture picture;
  picture.LoadFromFile(fileName);
  if (auto* bitmap = dynamic_cast<TBitmap*>(picture.Graphic())) {
    // A 32-bit bitmap goes in with its alpha channel; for other formats the bitmap's transparent
    // colour marks the see-through pixels. TCompressedBitmap passes the cast too, being derived
    // from TBitmap.
    if (bitmap->PixelFormat() == TPixelFormat::pf32bit) return AddAlphaBitmapToImageList(list, bitmap);
    return list->AddMasked(bitmap, bitmap->TransparentColor());
  }
  if (dynamic_cast<TIcon*>(picture.Graphic())) {
    TIcon sized;
    // The file is loaded a second time into an icon that was given the list's image size
    // beforehand; the first load only showed that it is an icon.
    sized.SetSize(list->Width(), list->Height());
    sized.LoadFromFile(fileName);
    return list->AddIcon(&sized);
  }
  return -1;
}

// ---- Colours ----

static int RoundByte(double v) { return static_cast<int>(std::clamp<int64_t>(RoundHalfEven(v), 0, 255)); }

void ColorToHSL(TColor color, uint8_t& h, uint8_t& s, uint8_t& l) {
  const TColor c = ColorToRGB(color);
  // Red is the lowest byte of a TColor, blue the third.
  const double r = (c & 0xFF) / 255.0, g = ((c >> 8) & 0xFF) / 255.0, b = ((c >> 16) & 0xFF) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  const double lf = (mx + mn) / 2;
  // Greys leave here, before the divisions by the difference, which would be zero.
  if (mx == mn) {
    s = 0;
    l = static_cast<uint8_t>(RoundByte(mn * 255));
    return;  // hue stays as the caller had it
  }
  const double d = mx - mn;
  const double sf = lf < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
  double hf;
  // The largest channel picks the sector: red starts at 0, green at 2, blue at 4, out of 6. Pure
  // green gives 2 / 6 * 255 = 85 and pure blue 4 / 6 * 255 = 170.
  if (r == mx) hf = (g - b) / d;
  else if (g != mx) hf = (r - g) / d + 4;
  else hf = (b - r) / d + 2;
  hf /= 6;
  // Reds leaning to blue come out negative. For red 255, green 0, blue 102 the hue is -0.4 / 6,
  // wrapped to 0.933 and stored as 238.
  if (hf < 0) hf += 1;
  h = static_cast<uint8_t>(RoundByte(hf * 255));
  s = static_cast<uint8_t>(RoundByte(sf * 255));
  l = static_cast<uint8_t>(RoundByte(lf * 255));
}

// Inverse of ColorToHSL up to byte rounding: pure red is stored as 0, 255, 128 and comes back as
// red 255, green 1, blue 1.
TColor HSLToColor(uint8_t H, uint8_t S, uint8_t L) {
  const double s = S / 255.0;
  if (s == 0) return static_cast<TColor>(L * 0x010101);
  const double l = L / 255.0;
  const double m2 = l >= 0.5 ? l + s - l * s : l * (1 + s);
  const double m1 = 2 * l - m2, h = H / 255.0;
  // One channel's value at hue position x, between the low level m1 and the high level m2: rising
  // over the first sixth, high up to a half, falling up to two thirds, low after that. Red and
  // blue are looked up a third of a turn either side of green, hence the wrap into 0 .. 1.
  auto hue = [&](double x) {
    if (x < 0) x += 1;
    if (x > 1) x -= 1;
    if (6 * x < 1) return m1 + (m2 - m1) * 6 * x;
    if (2 * x < 1) return m2;
    if (3 * x < 2) return m1 + (m2 - m1) * (2.0 / 3 - x) * 6;
    return m1;
  };
  return RGBColor(static_cast<uint8_t>(RoundByte(hue(h + 1.0 / 3) * 255)), static_cast<uint8_t>(RoundByte(hue(h) * 255)),
                  static_cast<uint8_t>(RoundByte(hue(h - 1.0 / 3) * 255)));
}

// The weights add up to 256, so white stays 255 after the shift; pure red gives 77 * 255 / 256 =
// 76.
uint8_t RGBLuminance(uint8_t r, uint8_t g, uint8_t b) { return static_cast<uint8_t>((77 * r + 151 * g + 28 * b) >> 8); }

TColor ColorToGray(TColor color) {
  const TColor c = ColorToRGB(color);
  const uint8_t y = RGBLuminance(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  return RGBColor(y, y, y);
}

TColor BlendColors(TColor first, TColor second, double factor) {
  const uint32_t a = static_cast<uint32_t>(ColorToRGB(first)), b = static_cast<uint32_t>(ColorToRGB(second));
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    // A factor of 0 gives the first colour and 1 the second; within that range the value stays
    // between the two bytes. The difference is what gets rounded, so halfway from 0 to 255 is 128,
    // and from 255 to 0 it is 255 - 128 = 127.
    const int v = ca + static_cast<int>(RoundHalfEven((cb - ca) * factor));
    out |= static_cast<uint32_t>(v & 0xFF) << shift;
  }
  return static_cast<TColor>(out);
}

TColor AdjustLightness(TColor color, int delta, int minimum, int maximum) {
  uint8_t h = 0, s = 0, l = 0;
  ColorToHSL(color, h, s, l);
  int nl = std::max(l + delta, minimum);
  // Applied after the minimum, so the maximum wins if the two conflict.
  nl = std::min(nl, maximum);
  return HSLToColor(h, s, static_cast<uint8_t>(std::clamp(nl, 0, 255)));
}

TColor LighterColor(TColor color) {
  uint8_t h = 0, s = 0, l = 0;
  ColorToHSL(color, h, s, l);
  // The darker the colour, the bigger the step: black moves by 180 to 180, lightness 128 by 90 to
  // 218, and white stays at 255.
  return AdjustLightness(color, static_cast<int>(RoundHalfEven((255 - l) / 255.0 * 180)), 100, 255);
}

TColor DarkerColor(TColor color) {
  uint8_t h = 0, s = 0, l = 0;
  ColorToHSL(color, h, s, l);
  // Mirror of LighterColor: white drops by 180 to 75, lightness 128 by 90 to 38, and black stays
  // at 0.
  return AdjustLightness(color, -static_cast<int>(RoundHalfEven(l / 255.0 * 180)), 0, 155);
}

TColor ContrastColor(TColor color) {
  const TColor lighter = LighterColor(color), darker = DarkerColor(color);
  auto lum = [](TColor c) { return static_cast<int>(RGBLuminance(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF)); };
  const int own = lum(color);
  // The candidate further away in luminance wins, and a tie goes to the darker one. Black gets
  // grey 180, since its darker form is black again; white gets grey 75.
  return std::abs(lum(darker) - own) < std::abs(lum(lighter) - own) ? lighter : darker;
}
