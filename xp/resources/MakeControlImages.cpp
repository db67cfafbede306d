// Build tool: draws the control library's own images and writes them as files for embedding.
// Usage: zeb_make_control_images <output folder>
//
// The faces use four key tones where they should follow the system colours (the control manager
// replaces white, silver, grey and black by the button highlight, face, shadow and text colours),
// and a few blue tints of their own for the hot, pressed and checked states. Cells of one image lie
// below each other in state order. Alpha images are written as alpha image streams (".img"),
// "STDARROWS" as a 16-colour BMP file.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "xp/XPAlphaImageFormat.h"

namespace {

// ---- Colours (0xRRGGBB) and pixels (0xAARRGGBB, straight alpha) ----

constexpr uint32_t kWhite = 0xFFFFFF;   // -> button highlight
constexpr uint32_t kSilver = 0xC0C0C0;  // -> button face
constexpr uint32_t kGrey = 0x808080;    // -> button shadow
constexpr uint32_t kBlack = 0x000000;   // -> button text
constexpr uint32_t kHotFrame = 0x3A68B0;
constexpr uint32_t kHotFill = 0xE2EAF7;
constexpr uint32_t kPressedFrame = 0x2B5294;
constexpr uint32_t kPressedFill = 0xA3B8DC;
constexpr uint32_t kPressedShade = 0x8099C6;
constexpr uint32_t kCheckedFill = 0xD9E3F3;
constexpr uint32_t kCheckedShade = 0xB9C9E6;
constexpr uint32_t kCheckedHotFill = 0xC5D4EE;
constexpr uint32_t kGlyphHot = 0x1F3F7F;
constexpr uint32_t kGlyphPressed = 0x0E2248;

constexpr uint32_t Opaque(uint32_t rgb) { return 0xFF000000u | rgb; }
constexpr uint32_t WithAlpha(uint32_t rgb, uint32_t alpha) { return alpha << 24 | rgb; }
constexpr uint32_t kClear = 0;

struct TImage {
  int width, height;
  std::vector<uint32_t> pixels;  // top-down
  TImage(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, kClear) {}
  void Set(int x, int y, uint32_t argb) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<std::size_t>(y) * width + x] = argb;
  }
  std::vector<uint32_t> BottomUp() const {
    std::vector<uint32_t> out;
    out.reserve(pixels.size());
    for (int y = height - 1; y >= 0; --y)
      out.insert(out.end(), pixels.begin() + static_cast<long>(y) * width, pixels.begin() + static_cast<long>(y + 1) * width);
    return out;
  }
};

// ---- Button faces ----

// What a face is drawn with (pixels).
struct TFace {
  uint32_t frame;           // the outline
  uint32_t fill;            // the inside
  uint32_t light = kClear;  // the inner line along the top and left (kClear: none)
};
enum : int { kLeft = 1, kTop = 2, kRight = 4, kBottom = 8, kAllSides = 15 };
enum : int { kTopLeft = 1, kTopRight = 2, kBottomLeft = 4, kBottomRight = 8, kAllCorners = 15 };

// One face in the cell at (x, y): an outline on `sides` whose `corners` are cut round (the corner
// pixel left out, its two neighbours half covered), an inner light line, and the fill.
void DrawFace(TImage& im, int x, int y, int w, int h, const TFace& f, int sides, int corners) {
  const uint32_t half = WithAlpha(f.frame & 0xFFFFFF, ((f.frame >> 24) * 0x78) / 255);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const bool left = i == 0 && (sides & kLeft), right = i == w - 1 && (sides & kRight);
      const bool top = j == 0 && (sides & kTop), bottom = j == h - 1 && (sides & kBottom);
      // Distance to a rounded corner along each axis (-1: not at one).
      int ci = -1, cj = -1;
      if ((corners & kTopLeft) && i <= 1 && j <= 1) ci = i, cj = j;
      if ((corners & kTopRight) && i >= w - 2 && j <= 1) ci = w - 1 - i, cj = j;
      if ((corners & kBottomLeft) && i <= 1 && j >= h - 2) ci = i, cj = h - 1 - j;
      if ((corners & kBottomRight) && i >= w - 2 && j >= h - 2) ci = w - 1 - i, cj = h - 1 - j;
      uint32_t p;
      if (ci == 0 && cj == 0) p = kClear;
      else if (ci + cj == 1) p = half;
      else if (ci == 1 && cj == 1) p = f.frame;
      else if (left || right || top || bottom) p = f.frame;
      else if (f.light != kClear && (((sides & kTop) && j == 1) || ((sides & kLeft) && i == 1))) p = f.light;
      else p = f.fill;
      im.Set(x + i, y + j, p);
    }
}

const TFace kNormal{Opaque(kGrey), Opaque(kSilver), Opaque(kWhite)};
const TFace kHot{Opaque(kHotFrame), Opaque(kHotFill), Opaque(kWhite)};
const TFace kPressed{Opaque(kPressedFrame), Opaque(kPressedFill), Opaque(kPressedShade)};
const TFace kDisabled{WithAlpha(kGrey, 0x70), Opaque(kSilver)};
const TFace kChecked{Opaque(kPressedFrame), Opaque(kCheckedFill), Opaque(kCheckedShade)};
const TFace kCheckedHot{Opaque(kPressedFrame), Opaque(kCheckedHotFill), Opaque(kCheckedShade)};

// Six states (normal, hot, pressed, disabled, checked, checked-hot) of a speed-button part. The
// flat resting state (0) is empty; state 1 is the raised face of a button that is not flat or hot.
TImage SpeedButtonImage(int w, int sides, int corners) {
  const int h = 23;
  TImage im(w, h * 6);
  const TFace* faces[6] = {nullptr, &kNormal, &kPressed, &kDisabled, &kChecked, &kCheckedHot};
  for (int s = 1; s < 6; ++s) DrawFace(im, 0, s * h, w, h, *faces[s], sides, corners);
  return im;
}

// Four states (normal, hot, pressed, disabled) of an up-down button face of 15 x 16.
TImage SpinButtonImage(int corners) {
  TImage im(15, 64);
  const TFace* faces[4] = {&kNormal, &kHot, &kPressed, &kDisabled};
  for (int s = 0; s < 4; ++s) DrawFace(im, 0, s * 16, 15, 16, *faces[s], kAllSides, corners);
  return im;
}

// ---- Arrows ----

enum class TDir { Up, Down, Left, Right };

// A solid arrow of `depth` lines (1, 3, 5 ... pixels long) whose tip is at (tipX, tipY).
void DrawArrow(TImage& im, int tipX, int tipY, int depth, TDir dir, uint32_t p) {
  for (int k = 0; k < depth; ++k)
    for (int t = -k; t <= k; ++t) {
      switch (dir) {
        case TDir::Up: im.Set(tipX + t, tipY + k, p); break;
        case TDir::Down: im.Set(tipX + t, tipY - k, p); break;
        case TDir::Left: im.Set(tipX + k, tipY + t, p); break;
        case TDir::Right: im.Set(tipX - k, tipY + t, p); break;
      }
    }
}

// Four states of an up-down arrow (7 x 6 cells for up and down, 6 x 7 for left and right).
TImage SpinGlyphImage(TDir dir) {
  const bool vertical = dir == TDir::Up || dir == TDir::Down;
  const int w = vertical ? 7 : 6, h = vertical ? 6 : 7;
  TImage im(w, h * 4);
  const uint32_t tones[4] = {Opaque(kBlack), Opaque(kGlyphHot), Opaque(kGlyphPressed), Opaque(kGrey)};
  for (int s = 0; s < 4; ++s) {
    const int top = s * h;
    switch (dir) {
      case TDir::Up: DrawArrow(im, 3, top + 1, 4, dir, tones[s]); break;
      case TDir::Down: DrawArrow(im, 3, top + 4, 4, dir, tones[s]); break;
      case TDir::Left: DrawArrow(im, 1, top + 3, 4, dir, tones[s]); break;
      case TDir::Right: DrawArrow(im, 4, top + 3, 4, dir, tones[s]); break;
    }
  }
  return im;
}

// ---- Files ----

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

void WriteAlphaImage(const std::string& folder, const std::string& name, const TImage& im) {
  const std::vector<uint32_t> rows = im.BottomUp();
  WriteFile(folder + "/" + name + ".img", PackAlphaImageStream(im.width, im.height, rows.data()));
}

// A 4-bit BMP file with the 16 standard colours; `index` gives each pixel's palette index, top-down.
std::vector<uint8_t> Bmp4(int w, int h, const std::vector<uint8_t>& index) {
  static const uint32_t palette[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                                       0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  const int stride = ((w * 4 + 31) / 32) * 4;
  const uint32_t offset = 14 + 40 + 16 * 4, size = offset + static_cast<uint32_t>(stride * h);
  std::vector<uint8_t> b;
  auto u16 = [&](uint32_t v) { b.push_back(static_cast<uint8_t>(v)); b.push_back(static_cast<uint8_t>(v >> 8)); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
  b.push_back('B');
  b.push_back('M');
  u32(size);
  u32(0);
  u32(offset);
  u32(40);
  u32(static_cast<uint32_t>(w));
  u32(static_cast<uint32_t>(h));  // bottom-up
  u16(1);
  u16(4);
  u32(0);
  u32(static_cast<uint32_t>(stride * h));
  u32(2835);
  u32(2835);
  u32(16);
  u32(0);
  for (uint32_t c : palette) {
    b.push_back(static_cast<uint8_t>(c));        // blue
    b.push_back(static_cast<uint8_t>(c >> 8));   // green
    b.push_back(static_cast<uint8_t>(c >> 16));  // red
    b.push_back(0);
  }
  for (int y = h - 1; y >= 0; --y) {
    std::vector<uint8_t> row(static_cast<std::size_t>(stride), 0);
    for (int x = 0; x < w; ++x) row[static_cast<std::size_t>(x / 2)] |= index[static_cast<std::size_t>(y) * w + x] << (x % 2 ? 0 : 4);
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

// 16 x 32: 8 x 8 arrows, column 0 enabled (black), column 1 disabled (etched: white one pixel down
// and right under grey); rows down, up, right, left; magenta background.
std::vector<uint8_t> StdArrows() {
  constexpr uint8_t kBlackIndex = 0, kGreyIndex = 8, kMagentaIndex = 13, kWhiteIndex = 15;
  TImage im(16, 32);
  const TDir rows[4] = {TDir::Down, TDir::Up, TDir::Right, TDir::Left};
  auto arrow = [&](int cx, int cy, TDir dir, uint32_t tone) {
    switch (dir) {
      case TDir::Down: DrawArrow(im, cx + 3, cy + 5, 4, dir, tone); break;
      case TDir::Up: DrawArrow(im, cx + 3, cy + 2, 4, dir, tone); break;
      case TDir::Right: DrawArrow(im, cx + 5, cy + 3, 4, dir, tone); break;
      case TDir::Left: DrawArrow(im, cx + 2, cy + 3, 4, dir, tone); break;
    }
  };
  for (int r = 0; r < 4; ++r) {
    arrow(0, r * 8, rows[r], 1 + kBlackIndex);
    arrow(9, r * 8 + 1, rows[r], 1 + kWhiteIndex);
    arrow(8, r * 8, rows[r], 1 + kGreyIndex);
  }
  std::vector<uint8_t> index(im.pixels.size());
  for (std::size_t i = 0; i < index.size(); ++i)
    index[i] = im.pixels[i] == kClear ? kMagentaIndex : static_cast<uint8_t>(im.pixels[i] - 1);
  return Bmp4(16, 32, index);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  try {
    WriteAlphaImage(folder, "XPSPEEDBTN", SpeedButtonImage(20, kAllSides, kAllCorners));
    // The main face of a split button is open on the right, where its drop-down part begins with
    // the dividing line.
    WriteAlphaImage(folder, "XPSPEEDSPLIT", SpeedButtonImage(24, kLeft | kTop | kBottom, kTopLeft | kBottomLeft));
    WriteAlphaImage(folder, "XPSPEEDDROPDOWN", SpeedButtonImage(11, kAllSides, kTopRight | kBottomRight));
    WriteAlphaImage(folder, "XPSPINBTNUP", SpinButtonImage(kTopLeft | kTopRight));
    WriteAlphaImage(folder, "XPSPINBTNDOWN", SpinButtonImage(kBottomLeft | kBottomRight));
    WriteAlphaImage(folder, "XPSPINBTNLEFT", SpinButtonImage(kTopLeft | kBottomLeft));
    WriteAlphaImage(folder, "XPSPINBTNRIGHT", SpinButtonImage(kTopRight | kBottomRight));
    WriteAlphaImage(folder, "XPSPINGLYPHUP", SpinGlyphImage(TDir::Up));
    WriteAlphaImage(folder, "XPSPINGLYPHDOWN", SpinGlyphImage(TDir::Down));
    WriteAlphaImage(folder, "XPSPINGLYPHLEFT", SpinGlyphImage(TDir::Left));
    WriteAlphaImage(folder, "XPSPINGLYPHRIGHT", SpinGlyphImage(TDir::Right));
    WriteFile(folder + "/STDARROWS.bmp", StdArrows());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zeb_make_control_images: %s\n", e.what());
    return 1;
  }
  return 0;
}
