// Build tool: turns the cursor pictures (text files) into cursor files for embedding.
// Usage: zeb_make_cursors <output folder> <picture file>...
//
// A picture file holds comment lines starting with "#", one line "hotspot <x> <y>" and 32 rows of
// 32 characters: "X" black, "o" white, "." transparent. "<name>.txt" becomes "<name>.cur": one
// 32 x 32 image of 32-bit pixels with its AND mask, the hot spot in its directory entry.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 32;

struct TPicture {
  int HotX = -1, HotY = -1;
  std::vector<std::string> Rows;
};

TPicture ReadPicture(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  TPicture p;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("hotspot ", 0) == 0) {
      std::istringstream s(line.substr(8));
      if (!(s >> p.HotX >> p.HotY) || p.HotX < 0 || p.HotY < 0 || p.HotX >= kSize || p.HotY >= kSize)
        throw std::runtime_error(path + ":" + std::to_string(number) + ": a hot spot is two numbers from 0 to 31");
      continue;
    }
    if (line.size() != kSize || line.find_first_not_of("Xo.") != std::string::npos)
      throw std::runtime_error(path + ":" + std::to_string(number) + ": a row is 32 of \"X\", \"o\" and \".\"");
    p.Rows.push_back(line);
  }
  if (p.HotX < 0) throw std::runtime_error(path + ": no hotspot line");
  if (p.Rows.size() != kSize) throw std::runtime_error(path + ": 32 rows expected");
  return p;
}

void Put16(std::vector<uint8_t>& out, unsigned v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

std::vector<uint8_t> CursorFile(const TPicture& p) {
  constexpr uint32_t kMaskStride = kSize / 8;
  constexpr uint32_t kImageBytes = 40 + kSize * kSize * 4 + kMaskStride * kSize;
  std::vector<uint8_t> out;
  Put16(out, 0);
  Put16(out, 2);  // a cursor file
  Put16(out, 1);
  out.push_back(kSize);
  out.push_back(kSize);
  out.push_back(0);
  out.push_back(0);
  Put16(out, static_cast<unsigned>(p.HotX));
  Put16(out, static_cast<unsigned>(p.HotY));
  Put32(out, kImageBytes);
  Put32(out, 6 + 16);
  // The image: a bitmap header of twice the height (colour rows, then the mask), bottom row first.
  Put32(out, 40);
  Put32(out, kSize);
  Put32(out, 2 * kSize);
  Put16(out, 1);
  Put16(out, 32);
  for (int i = 0; i < 6; ++i) Put32(out, 0);
  for (int y = kSize - 1; y >= 0; --y)
    for (char c : p.Rows[static_cast<std::size_t>(y)])
      Put32(out, c == 'X' ? 0xFF000000u : c == 'o' ? 0xFFFFFFFFu : 0u);
  for (int y = kSize - 1; y >= 0; --y) {
    uint32_t bits = 0;
    for (int x = 0; x < kSize; ++x)
      if (p.Rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '.') bits |= 0x80000000u >> x;
    for (int b = 3; b >= 0; --b) out.push_back(static_cast<uint8_t>(bits >> (8 * b)));
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: zeb_make_cursors <output folder> <picture file>...\n");
    return 2;
  }
  try {
    for (int i = 2; i < argc; ++i) {
      const std::string path = argv[i];
      const std::size_t slash = path.find_last_of('/');
      std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
      if (name.size() < 5 || name.substr(name.size() - 4) != ".txt") throw std::runtime_error(path + ": not a .txt file");
      name.resize(name.size() - 4);
      const std::vector<uint8_t> data = CursorFile(ReadPicture(path));
      const std::string target = std::string(argv[1]) + "/" + name + ".cur";
      std::ofstream out(target, std::ios::binary);
      out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
      if (!out) throw std::runtime_error("cannot write " + target);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zeb_make_cursors: %s\n", e.what());
    return 1;
  }
  return 0;
}
