// Draws the four arrows a panel drag offers as drop targets ("PanelDragArrow_Left.Bmp" and its
// right, top and bottom siblings): 32 x 32, 24-bit BMP files, a light rounded tile with a thin
// frame and a blue arrow pointing at the side it stands for. Run it with the output folder (the
// installation's System/Buttons folder of the sources) to draw them again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 32;

struct TRgb {
  uint8_t r, g, b;
};

constexpr TRgb kTile{244, 246, 250};
constexpr TRgb kFrame{120, 132, 150};
constexpr TRgb kArrow{46, 104, 196};
constexpr TRgb kArrowEdge{24, 60, 128};

using TPicture = std::vector<TRgb>;

// The arrow pointing left, in tile coordinates: a head from x 6 to 16 and a shaft to x 25.
bool InArrowLeft(int x, int y) {
  const int headTip = 6, headBase = 16, shaftEnd = 25;
  if (x >= headTip && x <= headBase) {
    const int half = (x - headTip) * 9 / (headBase - headTip);  // 0 at the tip, 9 at the base
    return y >= 15 - half && y <= 16 + half;
  }
  return x > headBase && x <= shaftEnd && y >= 13 && y <= 18;
}

// The same arrow turned to point at `side` (0 left, 1 right, 2 top, 3 bottom).
bool InArrow(int side, int x, int y) {
  switch (side) {
    case 1: return InArrowLeft(kSize - 1 - x, y);
    case 2: return InArrowLeft(y, x);
    case 3: return InArrowLeft(kSize - 1 - y, x);
    default: return InArrowLeft(x, y);
  }
}

TPicture Draw(int side) {
  TPicture p(kSize * kSize, TRgb{255, 255, 255});
  auto at = [&](int x, int y) -> TRgb& { return p[static_cast<size_t>(y * kSize + x)]; };
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // The tile with its corners cut by two pixels.
      const int cx = x < 2 ? 2 - x : x > kSize - 3 ? x - (kSize - 3) : 0;
      const int cy = y < 2 ? 2 - y : y > kSize - 3 ? y - (kSize - 3) : 0;
      if (cx + cy > 2) continue;
      const bool edge = x == 0 || y == 0 || x == kSize - 1 || y == kSize - 1 || cx + cy == 2;
      at(x, y) = edge ? kFrame : kTile;
    }
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      if (!InArrow(side, x, y)) continue;
      const bool edge = !InArrow(side, x - 1, y) || !InArrow(side, x + 1, y) || !InArrow(side, x, y - 1) ||
                        !InArrow(side, x, y + 1);
      at(x, y) = edge ? kArrowEdge : kArrow;
    }
  return p;
}

void Put16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A bottom-up 24-bit BMP file (rows of 96 bytes need no padding).
std::string Bmp(const TPicture& p) {
  const uint32_t pixels = kSize * kSize * 3;
  std::string s = "BM";
  Put32(s, 54 + pixels);
  Put32(s, 0);
  Put32(s, 54);
  Put32(s, 40);
  Put32(s, kSize);
  Put32(s, kSize);
  Put16(s, 1);
  Put16(s, 24);
  Put32(s, 0);
  Put32(s, pixels);
  Put32(s, 2835);
  Put32(s, 2835);
  Put32(s, 0);
  Put32(s, 0);
  for (int y = kSize - 1; y >= 0; --y)
    for (int x = 0; x < kSize; ++x) {
      const TRgb& c = p[static_cast<size_t>(y * kSize + x)];
      s.push_back(static_cast<char>(c.b));
      s.push_back(static_cast<char>(c.g));
      s.push_back(static_cast<char>(c.r));
    }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const char* names[4] = {"PanelDragArrow_Left.Bmp", "PanelDragArrow_Right.Bmp", "PanelDragArrow_Top.Bmp",
                          "PanelDragArrow_Bottom.Bmp"};
  for (int side = 0; side < 4; ++side) {
    const std::string path = std::string(argv[1]) + "/" + names[side];
    const std::string temporary = path + ".new";
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      out << Bmp(Draw(side));
      if (!out) {
        std::fprintf(stderr, "cannot write %s\n", temporary.c_str());
        return 1;
      }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
      std::fprintf(stderr, "cannot replace %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
