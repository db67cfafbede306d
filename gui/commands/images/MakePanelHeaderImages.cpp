// Draws the panel headers' button images into one strip of ten 11 x 11 cells and writes it as the
// program resource "PANELHEADERIMAGES": the zlib data of a 32-bit BMP file (bottom-up rows, bytes
// blue, green, red, alpha, colours premultiplied by alpha).
//
// Cells, left to right: close, pane list, pin, pin pressed, unpin, unpin pressed, then close, pane
// list, pin and unpin as they look under the mouse (on a highlighted square).
//
// Usage: zeb_make_panel_header_images <output file>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ZlibCodec.h"

namespace {

constexpr int kCell = 11;
constexpr int kCells = 10;
constexpr uint32_t kGlyph = 0xFF000000;       // opaque black
constexpr uint32_t kPressed = 0xFF404040;     // the pressed glyph, a shade lighter
constexpr uint32_t kHotFill = 0xFFC1D2EE;     // the square under the mouse
constexpr uint32_t kHotFrame = 0xFF316AC5;

// Straight 0xAARRGGBB pixels, top row first.
struct TStrip {
  std::vector<uint32_t> Pixels = std::vector<uint32_t>(kCell * kCells * kCell, 0);
  void Set(int cell, int x, int y, uint32_t p) {
    if (x < 0 || y < 0 || x >= kCell || y >= kCell) return;
    Pixels[static_cast<std::size_t>(y) * kCell * kCells + cell * kCell + x] = p;
  }
  void Rows(int cell, int x0, int x1, int y0, int y1, uint32_t p) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) Set(cell, x, y, p);
  }
};

void Close(TStrip& s, int cell, uint32_t p) {
  for (int i = 2; i <= 8; ++i) {
    s.Set(cell, i, i, p);
    s.Set(cell, i + 1, i, p);  // two pixels wide
    s.Set(cell, 10 - i, i, p);
    s.Set(cell, 9 - i, i, p);
  }
}

void PaneList(TStrip& s, int cell, uint32_t p) {
  for (int row = 0; row < 4; ++row) s.Rows(cell, 2 + row, 8 - row, 4 + row, 4 + row, p);
}

// Upright pin: head, body with its collar, needle.
void Pin(TStrip& s, int cell, uint32_t p, int shift) {
  s.Rows(cell, 3 + shift, 7 + shift, 1, 1, p);
  s.Rows(cell, 4 + shift, 4 + shift, 2, 5, p);
  s.Rows(cell, 6 + shift, 6 + shift, 2, 5, p);
  s.Rows(cell, 2 + shift, 8 + shift, 6, 6, p);
  s.Rows(cell, 5 + shift, 5 + shift, 7, 9, p);
}

// The pin lying on its side, needle to the left.
void Unpin(TStrip& s, int cell, uint32_t p, int shift) {
  s.Rows(cell, 9, 9, 3 + shift, 7 + shift, p);
  s.Rows(cell, 5, 8, 4 + shift, 4 + shift, p);
  s.Rows(cell, 5, 8, 6 + shift, 6 + shift, p);
  s.Rows(cell, 4, 4, 2 + shift, 8 + shift, p);
  s.Rows(cell, 1, 3, 5 + shift, 5 + shift, p);
}

void Hot(TStrip& s, int cell) {
  s.Rows(cell, 0, kCell - 1, 0, kCell - 1, kHotFrame);
  s.Rows(cell, 1, kCell - 2, 1, kCell - 2, kHotFill);
}

TStrip Draw() {
  TStrip s;
  Close(s, 0, kGlyph);
  PaneList(s, 1, kGlyph);
  Pin(s, 2, kGlyph, 0);
  Pin(s, 3, kPressed, 1);
  Unpin(s, 4, kGlyph, 0);
  Unpin(s, 5, kPressed, 1);
  for (int cell = 6; cell < 10; ++cell) Hot(s, cell);
  Close(s, 6, kGlyph);
  PaneList(s, 7, kGlyph);
  Pin(s, 8, kGlyph, 0);
  Unpin(s, 9, kGlyph, 0);
  return s;
}

void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

std::vector<uint8_t> BmpFile(const TStrip& s) {
  const int w = kCell * kCells, h = kCell;
  const uint32_t imageSize = static_cast<uint32_t>(w * h * 4);
  std::vector<uint8_t> b;
  b.push_back('B');
  b.push_back('M');
  Put32(b, 14 + 40 + imageSize);
  Put32(b, 0);
  Put32(b, 14 + 40);
  Put32(b, 40);
  Put32(b, static_cast<uint32_t>(w));
  Put32(b, static_cast<uint32_t>(h));
  Put16(b, 1);
  Put16(b, 32);
  Put32(b, 0);  // no compression
  Put32(b, imageSize);
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, 0);
  Put32(b, 0);
  for (int y = h - 1; y >= 0; --y)
    for (int x = 0; x < w; ++x) {
      const uint32_t p = s.Pixels[static_cast<std::size_t>(y) * w + x];
      const uint32_t a = p >> 24;
      auto pre = [&](int shift) { return static_cast<uint8_t>((((p >> shift) & 0xFF) * a + 127) / 255); };
      b.push_back(pre(0));
      b.push_back(pre(8));
      b.push_back(pre(16));
      b.push_back(static_cast<uint8_t>(a));
    }
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zeb_make_panel_header_images <output file>\n");
    return 2;
  }
  try {
    const std::vector<uint8_t> bmp = BmpFile(Draw());
    std::vector<uint8_t> packed;
    std::string error;
    if (!platform_zlib::Compress(bmp.data(), bmp.size(), packed, error))
      throw std::runtime_error("cannot compress the panel header images: " + error);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
    if (!out) throw std::runtime_error(std::string("cannot write ") + argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zeb_make_panel_header_images: %s\n", e.what());
    return 1;
  }
  return 0;
}
