// Build tool: draws the control library's own images and writes them as files for embedding.
// Usage: zeb_make_control_images <output folder>
//
// The faces use four key tones where they should follow the system colours (the control manager
// replaces white, silver, grey and black by the button highlight, face, shadow and text colours),
// and a few blue tints of their own for the hot, pressed and checked states. Cells of one image lie
// below each other in state order. Alpha images are written as alpha image streams (".img"),
// "STDARROWS" as a 16-colour BMP file, the other plain bitmaps as 24-bit BMP files with magenta as
// the transparent colour.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ZlibCodec.h"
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

// The file and info headers of a bottom-up BMP file; the palette and the rows follow.
std::vector<uint8_t> BmpHeader(int w, int h, int bits, int colours, int stride) {
  const uint32_t offset = 14 + 40 + static_cast<uint32_t>(colours) * 4, size = offset + static_cast<uint32_t>(stride * h);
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
  u16(static_cast<uint32_t>(bits));
  u32(0);
  u32(static_cast<uint32_t>(stride * h));
  u32(2835);
  u32(2835);
  u32(static_cast<uint32_t>(colours));
  u32(0);
  return b;
}

// A 4-bit BMP file with the 16 standard colours; `index` gives each pixel's palette index, top-down.
std::vector<uint8_t> Bmp4(int w, int h, const std::vector<uint8_t>& index) {
  static const uint32_t palette[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                                       0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  const int stride = ((w * 4 + 31) / 32) * 4;
  std::vector<uint8_t> b = BmpHeader(w, h, 4, 16, stride);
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

// ---- Plain bitmaps (24 bits; clear pixels become magenta, the transparent colour) ----

constexpr uint32_t kMagenta = 0xFF00FF;

std::vector<uint8_t> Bmp24(const TImage& im, uint32_t clearAs = kMagenta) {
  const int stride = ((im.width * 3 + 3) / 4) * 4;
  std::vector<uint8_t> b = BmpHeader(im.width, im.height, 24, 0, stride);
  for (int y = im.height - 1; y >= 0; --y) {
    std::vector<uint8_t> row(static_cast<std::size_t>(stride), 0);
    for (int x = 0; x < im.width; ++x) {
      const uint32_t p = im.pixels[static_cast<std::size_t>(y) * im.width + x];
      const uint32_t a = p >> 24;
      uint32_t rgb = p & 0xFFFFFF;
      if (a == 0) rgb = clearAs;
      else if (a < 255) {  // blended over the face
        auto mix = [&](int shift) {
          const uint32_t c = (rgb >> shift) & 0xFF, f = (kSilver >> shift) & 0xFF;
          return ((c * a + f * (255 - a)) / 255) << shift;
        };
        rgb = mix(16) | mix(8) | mix(0);
      }
      row[static_cast<std::size_t>(x) * 3] = static_cast<uint8_t>(rgb);
      row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<uint8_t>(rgb >> 8);
      row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<uint8_t>(rgb >> 16);
    }
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

void WriteBitmap(const std::string& folder, const std::string& name, const TImage& im) {
  WriteFile(folder + "/" + name + ".bmp", Bmp24(im));
}

void FillRect(TImage& im, int x, int y, int w, int h, uint32_t p) {
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) im.Set(x + i, y + j, p);
}

// A line of `width` pixels from (x0, y0) to (x1, y1).
void Line(TImage& im, int x0, int y0, int x1, int y1, uint32_t p, int width = 1) {
  const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  for (int k = 0; k <= steps; ++k) {
    const int x = steps ? x0 + (x1 - x0) * k / steps : x0, y = steps ? y0 + (y1 - y0) * k / steps : y0;
    FillRect(im, x, y, width, width, p);
  }
}

// A filled (or ringed) circle in the cell at (x, y) of diameter d.
void Disc(TImage& im, int x, int y, int d, uint32_t p, bool ring = false) {
  const double r = d / 2.0;
  for (int j = 0; j < d; ++j)
    for (int i = 0; i < d; ++i) {
      const double dx = i + 0.5 - r, dy = j + 0.5 - r, dist = std::sqrt(dx * dx + dy * dy);
      if (dist <= r && (!ring || dist >= r - 1.5)) im.Set(x + i, y + j, p);
    }
}

// The six edit-button glyphs: enabled frame left, disabled right.
TImage DropGlyph(int cellW, int h, int depth) {
  TImage im(cellW * 2, h);
  for (int c = 0; c < 2; ++c) DrawArrow(im, c * cellW + cellW / 2, h - 1 - (h - depth) / 2, depth, TDir::Down,
                                        Opaque(c ? kGrey : kBlack));
  return im;
}

TImage EllipsisGlyph() {
  TImage im(20, 4);
  for (int c = 0; c < 2; ++c)
    for (int d = 0; d < 3; ++d) FillRect(im, c * 10 + 1 + d * 3, 1, 2, 2, Opaque(c ? kGrey : kBlack));
  return im;
}

TImage FolderGlyph(bool file) {
  TImage im(24, 11);
  for (int c = 0; c < 2; ++c) {
    const int x = c * 12;
    const uint32_t ink = Opaque(c ? kGrey : kBlack);
    const uint32_t fill = Opaque(c ? kSilver : (file ? kWhite : 0xF0C850));
    if (file) {
      FillRect(im, x + 2, 0, 8, 11, ink);
      FillRect(im, x + 3, 1, 6, 9, fill);
      for (int l = 0; l < 3; ++l) Line(im, x + 4, 3 + l * 2, x + 7, 3 + l * 2, ink);
    } else {
      FillRect(im, x + 0, 1, 5, 2, ink);
      FillRect(im, x + 0, 2, 12, 9, ink);
      FillRect(im, x + 1, 3, 10, 7, fill);
    }
  }
  return im;
}

// Four w x h faces stacked (normal, hot, pressed, disabled) on an opaque background.
TImage StateFaces(int w, int h, uint32_t background) {
  TImage im(w, h * 4);
  const TFace* faces[4] = {&kNormal, &kHot, &kPressed, &kDisabled};
  for (int s = 0; s < 4; ++s) DrawFace(im, 0, s * h, w, h, *faces[s], kAllSides, kAllCorners);
  for (uint32_t& p : im.pixels)
    if (p == kClear) p = Opaque(background);
  return im;
}

TImage ComboButtonFaces() { return StateFaces(15, 16, kWhite); }

// ---- Push buttons, check boxes and radio buttons ----

constexpr uint32_t kDefaultFrame = 0x2B5294;
constexpr uint32_t kBoxFrame = 0x1C5180;
constexpr uint32_t kBoxFill = 0xF4F4F4;
constexpr uint32_t kCheckInk = 0x21A121;

// Five 20 x 23 faces: normal, hot, pressed, disabled, defaulted.
TImage PushButtonImage() {
  TImage im(20, 115);
  const TFace defaulted{Opaque(kDefaultFrame), Opaque(kSilver), Opaque(kHotFill)};
  const TFace* faces[5] = {&kNormal, &kHot, &kPressed, &kDisabled, &defaulted};
  for (int s = 0; s < 5; ++s) DrawFace(im, 0, s * 23, 20, 23, *faces[s], kAllSides, kAllCorners);
  return im;
}

// The fill of a 13 x 13 box by state (normal, hot, pressed, disabled).
uint32_t BoxFill(int state) {
  const uint32_t fills[4] = {kBoxFill, kHotFill, kPressedFill, kSilver};
  return Opaque(fills[state]);
}

// Twelve cells: unchecked, checked, mixed; each normal, hot, pressed, disabled.
TImage CheckBoxImage() {
  TImage im(13, 156);
  for (int mark = 0; mark < 3; ++mark)
    for (int s = 0; s < 4; ++s) {
      const int y = (mark * 4 + s) * 13;
      const uint32_t frame = Opaque(s == 3 ? kGrey : (s == 0 ? kBoxFrame : kHotFrame));
      FillRect(im, 0, y, 13, 13, frame);
      FillRect(im, 1, y + 1, 11, 11, BoxFill(s));
      const uint32_t ink = Opaque(s == 3 ? kGrey : kCheckInk);
      if (mark == 1) {
        Line(im, 3, y + 6, 5, y + 8, ink, 2);
        Line(im, 5, y + 8, 9, y + 3, ink, 2);
      } else if (mark == 2) {
        FillRect(im, 3, y + 3, 7, 7, ink);
      }
    }
  return im;
}

// Eight cells: unchecked, checked; each normal, hot, pressed, disabled.
TImage RadioButtonImage() {
  TImage im(13, 104);
  for (int mark = 0; mark < 2; ++mark)
    for (int s = 0; s < 4; ++s) {
      const int y = (mark * 4 + s) * 13;
      Disc(im, 0, y, 13, Opaque(s == 3 ? kGrey : (s == 0 ? kBoxFrame : kHotFrame)));
      Disc(im, 1, y + 1, 11, BoxFill(s));
      if (mark == 1) Disc(im, 4, y + 4, 5, Opaque(s == 3 ? kGrey : kCheckInk));
    }
  return im;
}

// The bit-button kinds' glyphs: two 18 x 18 cells, enabled and disabled (grey).
TImage BitButtonGlyph(int kind) {
  TImage im(36, 18);
  for (int c = 0; c < 2; ++c) {
    const int x = c * 18;
    auto tone = [&](uint32_t rgb) { return Opaque(c ? kGrey : rgb); };
    switch (kind) {
      case 0:  // OK: a check mark
      case 3:  // Yes
        Line(im, x + 3, 9, x + 7, 13, tone(kind == 0 ? 0x008000 : 0x00A000), 2);
        Line(im, x + 7, 13, x + 14, 4, tone(kind == 0 ? 0x008000 : 0x00A000), 2);
        break;
      case 1:  // Cancel: a cross
      case 4:  // No
        Line(im, x + 4, 4, x + 13, 13, tone(0xC00000), 2);
        Line(im, x + 13, 4, x + 4, 13, tone(0xC00000), 2);
        if (kind == 4) Disc(im, x + 1, 1, 16, tone(0xC00000), true);
        break;
      case 2:  // Help: a question mark in a disc
        Disc(im, x + 1, 1, 16, tone(0x2060C0));
        Line(im, x + 6, 5, x + 11, 5, Opaque(kWhite), 2);
        Line(im, x + 11, 5, x + 11, 8, Opaque(kWhite), 2);
        Line(im, x + 8, 9, x + 11, 9, Opaque(kWhite), 2);
        FillRect(im, x + 8, 12, 2, 2, Opaque(kWhite));
        break;
      case 5:  // Close: a door
        FillRect(im, x + 4, 2, 10, 14, tone(0x805020));
        FillRect(im, x + 6, 4, 6, 12, tone(0xE0C080));
        FillRect(im, x + 10, 9, 1, 2, tone(kBlack));
        break;
      case 6:  // Abort: a stop disc
        Disc(im, x + 1, 1, 16, tone(0xC00000));
        FillRect(im, x + 4, 8, 10, 2, Opaque(kWhite));
        break;
      case 7:  // Retry: a ring with an arrow head
        Disc(im, x + 2, 2, 14, tone(0x008080), true);
        DrawArrow(im, x + 14, 5, 4, TDir::Up, tone(0x008080));
        break;
      case 8:  // Ignore: a dash over a ring
        Disc(im, x + 2, 2, 14, tone(0x606060), true);
        Line(im, x + 3, 14, x + 14, 3, tone(0x606060), 2);
        break;
      default:  // All: three check marks
        for (int k = 0; k < 3; ++k) {
          Line(im, x + 1 + k * 5, 9, x + 3 + k * 5, 12, tone(0x008000));
          Line(im, x + 3 + k * 5, 12, x + 6 + k * 5, 5, tone(0x008000));
        }
        break;
    }
  }
  return im;
}

// ---- Scroll bars ----

// Four 17 x 17 arrow-button faces.
TImage ScrollArrowFaces() { return StateFaces(17, 17, kSilver); }

// Sixteen 9 x 9 arrows: up, down, left, right, each in the four states.
TImage ScrollArrowGlyphs() {
  TImage im(9, 144);
  const uint32_t tones[4] = {Opaque(kBlack), Opaque(kGlyphHot), Opaque(kGlyphPressed), Opaque(kGrey)};
  const TDir dirs[4] = {TDir::Up, TDir::Down, TDir::Left, TDir::Right};
  for (int d = 0; d < 4; ++d)
    for (int s = 0; s < 4; ++s) {
      const int top = (d * 4 + s) * 9;
      switch (dirs[d]) {
        case TDir::Up: DrawArrow(im, 4, top + 2, 4, dirs[d], tones[s]); break;
        case TDir::Down: DrawArrow(im, 4, top + 6, 4, dirs[d], tones[s]); break;
        case TDir::Left: DrawArrow(im, 2, top + 4, 4, dirs[d], tones[s]); break;
        case TDir::Right: DrawArrow(im, 6, top + 4, 4, dirs[d], tones[s]); break;
      }
    }
  return im;
}

// Four 17 x 17 track cells with a line along each long edge.
TImage ScrollShaft(bool vertical) {
  TImage im(17, 68);
  const uint32_t fills[4] = {0xEEEDE5, 0xE4E8F2, 0xC8D2E6, 0xF0F0F0};
  for (int s = 0; s < 4; ++s) {
    FillRect(im, 0, s * 17, 17, 17, Opaque(fills[s]));
    if (vertical) {
      Line(im, 0, s * 17, 0, s * 17 + 16, Opaque(kWhite));
      Line(im, 16, s * 17, 16, s * 17 + 16, Opaque(kWhite));
    } else {
      Line(im, 0, s * 17, 16, s * 17, Opaque(kWhite));
      Line(im, 0, s * 17 + 16, 16, s * 17 + 16, Opaque(kWhite));
    }
  }
  return im;
}

TImage ScrollThumb(bool vertical) { return StateFaces(vertical ? 15 : 22, vertical ? 22 : 15, 0xEEEDE5); }

// Four 8 x 8 grippers: three short lines across the thumb (magenta around them, the key colour).
TImage ScrollGripper(bool vertical) {
  TImage im(8, 32);
  const uint32_t tones[4] = {Opaque(kGrey), Opaque(kHotFrame), Opaque(kPressedFrame), Opaque(kSilver)};
  for (int s = 0; s < 4; ++s)
    for (int k = 0; k < 3; ++k) {
      if (vertical) Line(im, 1, s * 8 + 1 + k * 3, 6, s * 8 + 1 + k * 3, tones[s]);
      else Line(im, 1 + k * 3, s * 8 + 1, 1 + k * 3, s * 8 + 6, tones[s]);
    }
  return im;
}

// The list box border of the visual-style layer: three 5 x 5 cells (normal, focused, disabled),
// a one-pixel line round the list's own window and disabled background colours.
TImage ListBoxFrame() {
  TImage im(5, 15);
  const uint32_t lines[3] = {0x8A9FB8, kHotFrame, 0xC4C3BF};
  const uint32_t fills[3] = {0xFFFFFF, 0xFFFFFF, 0xF1F1ED};
  for (int s = 0; s < 3; ++s) {
    FillRect(im, 0, s * 5, 5, 5, Opaque(lines[s]));
    FillRect(im, 1, s * 5 + 1, 3, 3, Opaque(fills[s]));
  }
  return im;
}

// The classic shaft's 8 x 8 pattern: highlight and face in a checkerboard (the control manager
// puts the system's colours in).
TImage ScrollPattern() {
  TImage im(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) im.Set(x, y, Opaque((x + y) % 2 ? kSilver : kWhite));
  return im;
}

// ---- Bar item glyphs and font kind pictures (plain bitmaps, magenta transparent) ----

// An outlined rectangle of w x h at (x, y).
void Frame(TImage& im, int x, int y, int w, int h, uint32_t p) {
  Line(im, x, y, x + w - 1, y, p);
  Line(im, x, y + h - 1, x + w - 1, y + h - 1, p);
  Line(im, x, y, x, y + h - 1, p);
  Line(im, x + w - 1, y, x + w - 1, y + h - 1, p);
}

// The colour combo's glyph, 16 x 16: four colour squares in a shadow frame.
TImage ColorComboGlyph() {
  TImage im(16, 16);
  Frame(im, 1, 1, 14, 14, Opaque(kGrey));
  const uint32_t swatches[4] = {0xD83A2E, 0x38A048, 0x2E5CC8, 0xF0C020};
  for (int k = 0; k < 4; ++k) FillRect(im, 2 + (k % 2) * 6, 2 + (k / 2) * 6, 6, 6, Opaque(swatches[k]));
  return im;
}

// The font-name combo's glyph, 16 x 16: a capital letter shape over a short base line.
TImage FontNameComboGlyph() {
  TImage im(16, 16);
  Line(im, 7, 1, 3, 12, Opaque(kBlack), 2);
  Line(im, 7, 1, 11, 12, Opaque(kBlack), 2);
  Line(im, 5, 8, 10, 8, Opaque(kBlack));
  Line(im, 1, 14, 14, 14, Opaque(kGrey));
  return im;
}

// The picture of a scalable font, 12 x 12: a small and a large outline, one growing out of the other.
TImage ScalableFontPicture() {
  TImage im(12, 12);
  Frame(im, 4, 0, 8, 8, Opaque(kPressedFrame));
  FillRect(im, 5, 1, 6, 6, Opaque(kCheckedFill));
  Frame(im, 0, 7, 5, 5, Opaque(kBlack));
  FillRect(im, 1, 8, 3, 3, Opaque(kWhite));
  return im;
}

// The picture of a font of fixed sizes, 12 x 12: a block of separate dots, as drawn by pixels.
TImage FixedSizeFontPicture() {
  TImage im(12, 12);
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i)
      if ((i + j) % 2 == 0) FillRect(im, 1 + i * 3, 1 + j * 3, 2, 2, Opaque(kGrey));
  return im;
}

// ---- Progress bar ----

// The trough of a progress bar, 9 x 19 (transposed for the vertical one, 19 x 9): a rounded grey
// outline, a light inner line and a white trough; the corners are as large as the bar's margins.
TImage ProgressTrough(bool vertical) {
  TImage im(vertical ? 19 : 9, vertical ? 9 : 19);
  const int w = 9, h = 19;
  auto put = [&](int x, int y, uint32_t p) { vertical ? im.Set(y, x, p) : im.Set(x, y, p); };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
      const bool corner = (x == 0 || x == w - 1) && (y == 0 || y == h - 1);
      const bool inner = x == 1 || y == 1 || x == w - 2 || y == h - 2;
      if (corner) put(x, y, WithAlpha(kGrey, 0x60));
      else if (edge) put(x, y, Opaque(0x9C9C94));
      else if (inner) put(x, y, Opaque(0xE6E6E0));
      else put(x, y, Opaque(kWhite));
    }
  return im;
}

// One chunk, 10 x 12 (transposed for the vertical one, 12 x 10): eight columns of green, light in
// the middle rows and darker towards the edges, then two clear columns as the gap.
TImage ProgressChunk(bool vertical) {
  TImage im(vertical ? 12 : 10, vertical ? 10 : 12);
  const uint32_t rows[12] = {0x2FA83A, 0x49C454, 0x66D270, 0x86DE8E, 0xA2E8A8, 0xB4EEB9,
                             0xA6E9AC, 0x8EE096, 0x73D67C, 0x58CA62, 0x3FB94A, 0x2A9E35};
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 8; ++x) {
      const uint32_t p = Opaque(rows[y]);
      // A vertical chunk grows upwards, so its gap lies on top.
      vertical ? im.Set(y, x + 2, p) : im.Set(x, y, p);
    }
  return im;
}

// ---- Tab set and scroll box ----

// The tab picture: two 15 x 15 cells side by side, the selected tab at x 0 and the others at x 15.
// Each is open at the top (the strip's base line runs there) and rounded at the bottom corners; the
// selected one is white, the others a translucent light face. Written as a 32-bit BMP file with
// premultiplied alpha, then deflated into one zlib stream.
std::vector<uint8_t> TabSetPicture() {
  TImage im(30, 15);
  for (int cell = 0; cell < 2; ++cell) {
    const int ox = cell * 15;
    const uint32_t frame = cell == 0 ? Opaque(0x7F9DB9) : WithAlpha(0x8C8C84, 0xC0);
    const uint32_t fill = cell == 0 ? Opaque(kWhite) : WithAlpha(0xF4F3EE, 0x90);
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 15; ++x) {
        const bool left = x == 0, right = x == 14, bottom = y == 14;
        // The bottom corners: the two outer pixels left out, the diagonal on the frame.
        const bool cutOut = (bottom && (x < 2 || x > 12)) || ((left || right) && y == 14);
        const bool diagonal = (y == 13 && (x == 0 || x == 14)) || (y == 14 && (x == 1 || x == 13));
        if (cutOut && !diagonal) continue;
        if (diagonal) im.Set(ox + x, y, WithAlpha(frame & 0xFFFFFF, 0x70));
        else if (left || right || bottom) im.Set(ox + x, y, frame);
        else im.Set(ox + x, y, fill);
      }
  }
  const int stride = im.width * 4;
  std::vector<uint8_t> b = BmpHeader(im.width, im.height, 32, 0, stride);
  for (int y = im.height - 1; y >= 0; --y)
    for (int x = 0; x < im.width; ++x) {
      const uint32_t p = im.pixels[static_cast<std::size_t>(y) * im.width + x];
      const uint32_t a = p >> 24;
      auto pre = [&](int shift) { return static_cast<uint8_t>((((p >> shift) & 0xFF) * a + 127) / 255); };
      b.push_back(pre(0));
      b.push_back(pre(8));
      b.push_back(pre(16));
      b.push_back(static_cast<uint8_t>(a));
    }
  std::vector<uint8_t> packed;
  std::string error;
  if (!platform_zlib::Compress(b.data(), b.size(), packed, error)) throw std::runtime_error("tab picture: " + error);
  return packed;
}

// A 9 x 4 monochrome arrow of the scroll box's buttons: black on white, the tip at the top (up) or
// at the bottom (down); the top-left pixel is always white, the transparent colour.
std::vector<uint8_t> ScrollBoxArrow(bool up) {
  const int w = 9, h = 4, stride = 4;
  std::vector<uint8_t> b = BmpHeader(w, h, 1, 2, stride);
  for (uint32_t c : {0x000000u, 0xFFFFFFu}) {
    b.push_back(static_cast<uint8_t>(c));
    b.push_back(static_cast<uint8_t>(c >> 8));
    b.push_back(static_cast<uint8_t>(c >> 16));
    b.push_back(0);
  }
  for (int y = h - 1; y >= 0; --y) {
    const int half = up ? y : h - 1 - y;  // 0 at the tip
    std::vector<uint8_t> row(stride, 0);
    for (int x = 0; x < w; ++x) {
      const bool arrow = x >= 4 - half && x <= 4 + half;
      if (!arrow) row[static_cast<std::size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));  // white
    }
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

// The header panel's collapse buttons: four 8 x 8 chevron images side by side (collapsed, collapsed
// hot, expanded, expanded hot), pointing down while collapsed and up while expanded, or right and
// left for the horizontal layout. Hot images sit on a light round face.
TImage CollapseChevrons(bool horizontal) {
  TImage im(32, 8);
  for (int i = 0; i < 4; ++i) {
    const int x0 = i * 8;
    const bool hot = i % 2 == 1, expanded = i >= 2;
    if (hot) {
      FillRect(im, x0 + 1, 0, 6, 8, Opaque(kHotFill));
      FillRect(im, x0, 1, 8, 6, Opaque(kHotFill));
    }
    const uint32_t ink = Opaque(hot ? kGlyphHot : kBlack);
    // Two chevrons pointing down, three rows deep from rows 1 and 4; turned up by mirroring the
    // rows, and to the right (left) by exchanging the axes.
    for (int top : {1, 4})
      for (int j = 0; j < 3; ++j)
        for (int x : {1 + j, 6 - j}) {
          const int y = expanded ? 7 - (top + j) : top + j;
          if (horizontal) im.Set(x0 + y, x, ink);
          else im.Set(x0 + x, y, ink);
        }
  }
  return im;
}

// The plus and minus buttons: four 9 x 9 boxes side by side (collapsed, collapsed hot, expanded,
// expanded hot), a plus while collapsed and a minus while expanded.
TImage PlusMinusButtons() {
  TImage im(36, 9);
  for (int i = 0; i < 4; ++i) {
    const int x0 = i * 9;
    const bool hot = i % 2 == 1, expanded = i >= 2;
    FillRect(im, x0, 0, 9, 9, Opaque(hot ? kHotFrame : kGrey));
    FillRect(im, x0 + 1, 1, 7, 7, Opaque(hot ? kHotFill : kWhite));
    const uint32_t ink = Opaque(hot ? kGlyphHot : kBlack);
    FillRect(im, x0 + 2, 4, 5, 1, ink);
    if (!expanded) FillRect(im, x0 + 4, 2, 1, 5, ink);
  }
  // The bottom-left pixel keys the transparency: leave the corners of the boxes clear.
  for (int i = 0; i < 4; ++i)
    for (auto [x, y] : {std::pair{0, 0}, std::pair{8, 0}, std::pair{0, 8}, std::pair{8, 8}}) im.Set(i * 9 + x, y, kClear);
  return im;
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
    WriteBitmap(folder, "XPCOMBOBUTTON", ComboButtonFaces());
    WriteBitmap(folder, "XPCOMBO", DropGlyph(10, 7, 4));
    WriteBitmap(folder, "STDCOMBO", DropGlyph(9, 5, 3));
    WriteBitmap(folder, "XPELLIPSIS", EllipsisGlyph());
    WriteBitmap(folder, "XPDIR", FolderGlyph(false));
    WriteBitmap(folder, "XPFILENAME", FolderGlyph(true));
    WriteAlphaImage(folder, "XPPUSHBUTTON", PushButtonImage());
    WriteAlphaImage(folder, "XPCHECKBOX", CheckBoxImage());
    WriteAlphaImage(folder, "XPRADIOBUTTON", RadioButtonImage());
    const char* kinds[10] = {"BBOK", "BBCANCEL", "BBHELP", "BBYES", "BBNO", "BBCLOSE", "BBABORT", "BBRETRY", "BBIGNORE", "BBALL"};
    for (int k = 0; k < 10; ++k) WriteBitmap(folder, kinds[k], BitButtonGlyph(k));
    WriteBitmap(folder, "SCROLLARROWGLYPHS", ScrollArrowGlyphs());
    WriteBitmap(folder, "SCROLLARROWS", ScrollArrowFaces());
    WriteBitmap(folder, "SCROLLSHAFTHORIZONTAL", ScrollShaft(false));
    WriteBitmap(folder, "SCROLLSHAFTVERTICAL", ScrollShaft(true));
    WriteBitmap(folder, "SCROLLTHUMBGRIPPERHORIZONTAL", ScrollGripper(false));
    WriteBitmap(folder, "SCROLLTHUMBGRIPPERVERTICAL", ScrollGripper(true));
    WriteBitmap(folder, "SCROLLTHUMBHORIZONTAL", ScrollThumb(false));
    WriteBitmap(folder, "SCROLLTHUMBVERTICAL", ScrollThumb(true));
    WriteAlphaImage(folder, "STDSCROLLPATTERN", ScrollPattern());
    WriteBitmap(folder, "LISTBOXFRAME", ListBoxFrame());
    WriteBitmap(folder, "XPDXBARCOLORCOMBO", ColorComboGlyph());
    WriteBitmap(folder, "XPDXBARFONTNAMECOMBO", FontNameComboGlyph());
    WriteBitmap(folder, "XPDXBARTRUETYPEFONT", ScalableFontPicture());
    WriteBitmap(folder, "XPDXBARNONTRUETYPEFONT", FixedSizeFontPicture());
    WriteAlphaImage(folder, "XPPROGRESSCHUNKHORZ", ProgressChunk(false));
    WriteAlphaImage(folder, "XPPROGRESSCHUNKVERT", ProgressChunk(true));
    WriteAlphaImage(folder, "XPPROGRESSBARHORZ", ProgressTrough(false));
    WriteAlphaImage(folder, "XPPROGRESSBARVERT", ProgressTrough(true));
    WriteFile(folder + "/TXPNICETABSETTAB.bin", TabSetPicture());
    WriteFile(folder + "/ARROWUP.bmp", ScrollBoxArrow(true));
    WriteFile(folder + "/ARROWDOWN.bmp", ScrollBoxArrow(false));
    WriteBitmap(folder, "XPCOLLAPSEEXPAND", CollapseChevrons(false));
    WriteBitmap(folder, "XPCOLLAPSEEXPANDHORZ", CollapseChevrons(true));
    WriteBitmap(folder, "XPBUTTONPLUSMINUS", PlusMinusButtons());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zeb_make_control_images: %s\n", e.what());
    return 1;
  }
  return 0;
}
