// Build tool: draws the images of the page control and of the themed form frame and writes them
// as alpha image streams (".img") for embedding. Usage: zeb_make_form_images <output folder>
//
// Page control: "TABPANEEDGE" (45 x 45, inner rectangle (2, 2, 43, 43)) and the four top-tab
// images "TABITEMTOP", "TABITEMTOPLEFT", "TABITEMTOPRIGHT", "TABITEMTOPBOTH" (17 x 85: five rows
// of 17 x 17 for normal, hot, selected, disabled, focused; inner rectangle (5, 5, 12, 12)).
// Frame: "FRAMECAPTION" (58 x 54), "FRAMELEFT" and "FRAMERIGHT" (5 x 64), "FRAMEBOTTOM" (49 x 10),
// each an active half above an inactive one; "CAPTIONBUTTON" and "CLOSEBUTTON" (21 x 168) and the
// glyphs "CLOSEBUTTONGLYPH", "HELPBUTTONGLYPH", "MAXBUTTONGLYPH", "MINBUTTONGLYPH",
// "RESTOREBUTTONGLYPH" (10 x 80), eight square frames each: active normal, hot, pressed,
// disabled, then inactive. The tones keep clear of the four key tones that the control manager
// replaces by system colours.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "xp/XPAlphaImageFormat.h"

namespace {

struct TRgb {
  int R, G, B;
};

uint32_t Pixel(TRgb c, int alpha = 255) {
  return static_cast<uint32_t>(alpha) << 24 | static_cast<uint32_t>(c.R) << 16 | static_cast<uint32_t>(c.G) << 8 |
         static_cast<uint32_t>(c.B);
}

TRgb Mix(TRgb a, TRgb b, double t) {
  auto m = [t](int x, int y) { return static_cast<int>(x + (y - x) * t + 0.5); };
  return {m(a.R, b.R), m(a.G, b.G), m(a.B, b.B)};
}

struct TImage {
  int width, height;
  std::vector<uint32_t> pixels;  // top-down, straight alpha
  TImage(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, 0) {}
  void Set(int x, int y, uint32_t p) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<std::size_t>(y) * width + x] = p;
  }
  std::vector<uint32_t> BottomUp() const {
    std::vector<uint32_t> out;
    for (int y = height - 1; y >= 0; --y)
      out.insert(out.end(), pixels.begin() + static_cast<long>(y) * width, pixels.begin() + static_cast<long>(y + 1) * width);
    return out;
  }
};

// ---- Page control ----

const TRgb kTabBorder{145, 155, 156};
const TRgb kPaneFill{252, 252, 254};

TImage PaneImage() {
  TImage im(45, 45);
  for (int y = 0; y < 45; ++y)
    for (int x = 0; x < 45; ++x) {
      const bool edge = x == 0 || y == 0 || x == 44 || y == 44;
      const bool shade = x == 43 || y == 43;
      im.Set(x, y, Pixel(edge ? kTabBorder : shade ? TRgb{235, 235, 228} : kPaneFill));
    }
  return im;
}

// One tab row at `top`: rounded top corners, a border on the left, top and right (the edge
// variants shade their outer side), open at the bottom.
void DrawTabRow(TImage& im, int top, int state, bool leftEdge, bool rightEdge) {
  const TRgb fillTop = state == 3 ? TRgb{245, 244, 234} : TRgb{254, 254, 253};
  const TRgb fillBottom = state == 2 || state == 4 ? kPaneFill : state == 3 ? TRgb{245, 244, 234} : TRgb{236, 235, 230};
  const TRgb border = state == 3 ? TRgb{201, 199, 186} : kTabBorder;
  const TRgb accent = state == 1 ? TRgb{255, 200, 60} : TRgb{230, 139, 44};
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 17; ++x) {
      const bool corner = (y == 0 && (x == 0 || x == 16));
      if (corner) continue;
      const bool edge = y == 0 || x == 0 || x == 16 || (y == 1 && (x == 1 || x == 15));
      TRgb c = Mix(fillTop, fillBottom, y / 16.0);
      if ((state == 1 || state == 2 || state == 4) && y <= 2 && !edge) c = y == 0 ? accent : Mix(accent, fillTop, (y - 1) / 2.0);
      if (edge) c = border;
      if (!edge && ((leftEdge && x == 1) || (rightEdge && x == 15))) c = Mix(c, border, 0.35);
      im.Set(x, top + y, Pixel(c));
    }
}

TImage TabImage(bool leftEdge, bool rightEdge) {
  TImage im(17, 85);
  for (int s = 0; s < 5; ++s) DrawTabRow(im, s * 17, s, leftEdge, rightEdge);
  return im;
}

// ---- Frame ----

const TRgb kActiveTop{61, 149, 255}, kActiveMiddle{0, 84, 227}, kActiveBottom{0, 61, 215};
const TRgb kInactiveTop{170, 196, 240}, kInactiveMiddle{122, 150, 223}, kInactiveBottom{112, 140, 213};

TImage CaptionImage() {
  TImage im(58, 54);
  for (int half = 0; half < 2; ++half) {
    const TRgb top = half ? kInactiveTop : kActiveTop, middle = half ? kInactiveMiddle : kActiveMiddle,
               bottom = half ? kInactiveBottom : kActiveBottom;
    for (int y = 0; y < 27; ++y) {
      const TRgb c = y < 6 ? Mix(top, middle, y / 6.0) : Mix(middle, bottom, (y - 6) / 20.0);
      for (int x = 0; x < 58; ++x) {
        TRgb p = c;
        if (y == 0) p = Mix(c, TRgb{254, 254, 254}, 0.35);
        if (x == 0 || x == 57) p = Mix(c, TRgb{0, 20, 120}, 0.4);
        im.Set(x, half * 27 + y, Pixel(p));
      }
    }
  }
  return im;
}

// A border of `width` columns (or rows) from the outer to the inner side.
TRgb BorderTone(int i, int n, bool inactive) {
  const TRgb outer = inactive ? TRgb{100, 128, 200} : TRgb{0, 25, 160};
  const TRgb inner = inactive ? kInactiveMiddle : kActiveMiddle;
  return Mix(outer, inner, n <= 1 ? 1.0 : static_cast<double>(i) / (n - 1));
}

TImage SideImage(bool left) {
  TImage im(5, 64);
  for (int half = 0; half < 2; ++half)
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 5; ++x) im.Set(x, half * 32 + y, Pixel(BorderTone(left ? x : 4 - x, 5, half == 1)));
  return im;
}

TImage BottomImage() {
  TImage im(49, 10);
  for (int half = 0; half < 2; ++half)
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 49; ++x) im.Set(x, half * 5 + y, Pixel(BorderTone(4 - y, 5, half == 1)));
  return im;
}

// Eight rounded squares of 21: a light outline and a fill per (active, state).
TImage ButtonImage(TRgb normal, TRgb hot, TRgb pressed) {
  TImage im(21, 168);
  const TRgb fills[4] = {normal, hot, pressed, normal};
  for (int f = 0; f < 8; ++f) {
    const bool inactive = f >= 4;
    const int state = f % 4;
    TRgb fill = fills[state];
    if (inactive) fill = Mix(fill, TRgb{190, 205, 235}, 0.55);
    const int alpha = state == 3 ? 110 : 255;
    for (int y = 0; y < 21; ++y)
      for (int x = 0; x < 21; ++x) {
        const bool corner = (x == 0 || x == 20) && (y == 0 || y == 20);
        if (corner) continue;
        const bool edge = x == 0 || y == 0 || x == 20 || y == 20;
        const TRgb c = edge ? TRgb{238, 242, 252} : Mix(Mix(fill, TRgb{254, 254, 254}, 0.3), fill, y / 20.0);
        im.Set(x, f * 21 + y, Pixel(c, alpha));
      }
  }
  return im;
}

// Eight frames of a 10 x 10 glyph drawn by `shape` (true where the glyph has ink).
template <class Shape>
TImage GlyphImage(Shape shape) {
  TImage im(10, 80);
  for (int f = 0; f < 8; ++f) {
    const bool disabled = f % 4 == 3;
    const TRgb ink = disabled ? TRgb{200, 206, 220} : TRgb{254, 254, 254};
    const int alpha = disabled ? 150 : 255;
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x)
        if (shape(x, y)) im.Set(x, f * 10 + y, Pixel(ink, alpha));
  }
  return im;
}

bool CloseShape(int x, int y) { return std::abs(x - y) <= 1 && x >= 1 && x <= 8 ? true : std::abs(x + y - 9) <= 1 && x >= 1 && x <= 8; }
bool MaxShape(int x, int y) { return x >= 1 && x <= 8 && y >= 1 && y <= 8 && (y <= 2 || y == 8 || x == 1 || x == 8); }
bool MinShape(int x, int y) { return x >= 1 && x <= 5 && y >= 7 && y <= 8; }
bool RestoreShape(int x, int y) {
  const bool back = x >= 3 && x <= 8 && y >= 1 && y <= 5 && (y <= 1 || x == 8 || y == 5);
  const bool front = x >= 1 && x <= 6 && y >= 3 && y <= 8 && (y <= 4 || y == 8 || x == 1 || x == 6);
  return back || front;
}
bool HelpShape(int x, int y) {
  static const char* rows[10] = {"   ####   ", "  ##  ##  ", "      ##  ", "     ##   ", "    ##    ",
                                 "    ##    ", "          ", "    ##    ", "    ##    ", "          "};
  return rows[y][x] == '#';
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

void WriteAlphaImage(const std::string& folder, const std::string& name, const TImage& im) {
  const std::vector<uint32_t> rows = im.BottomUp();
  WriteFile(folder + "/" + name + ".img", PackAlphaImageStream(im.width, im.height, rows.data()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  try {
    WriteAlphaImage(folder, "TABPANEEDGE", PaneImage());
    WriteAlphaImage(folder, "TABITEMTOP", TabImage(false, false));
    WriteAlphaImage(folder, "TABITEMTOPLEFT", TabImage(true, false));
    WriteAlphaImage(folder, "TABITEMTOPRIGHT", TabImage(false, true));
    WriteAlphaImage(folder, "TABITEMTOPBOTH", TabImage(true, true));
    WriteAlphaImage(folder, "FRAMECAPTION", CaptionImage());
    WriteAlphaImage(folder, "FRAMELEFT", SideImage(true));
    WriteAlphaImage(folder, "FRAMERIGHT", SideImage(false));
    WriteAlphaImage(folder, "FRAMEBOTTOM", BottomImage());
    WriteAlphaImage(folder, "CAPTIONBUTTON", ButtonImage(TRgb{43, 110, 240}, TRgb{80, 150, 255}, TRgb{20, 70, 200}));
    WriteAlphaImage(folder, "CLOSEBUTTON", ButtonImage(TRgb{224, 84, 40}, TRgb{244, 124, 84}, TRgb{180, 50, 20}));
    WriteAlphaImage(folder, "CLOSEBUTTONGLYPH", GlyphImage(CloseShape));
    WriteAlphaImage(folder, "HELPBUTTONGLYPH", GlyphImage(HelpShape));
    WriteAlphaImage(folder, "MAXBUTTONGLYPH", GlyphImage(MaxShape));
    WriteAlphaImage(folder, "MINBUTTONGLYPH", GlyphImage(MinShape));
    WriteAlphaImage(folder, "RESTOREBUTTONGLYPH", GlyphImage(RestoreShape));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zeb_make_form_images: %s\n", e.what());
    return 1;
  }
  return 0;
}
