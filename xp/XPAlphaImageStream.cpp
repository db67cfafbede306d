// The alpha image stream: reading into premultiplied DIB sections and writing back.
#include "xp/XPAlphaImageStream.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/gui/Graphics.h"
#include "xp/XPAlphaImageFormat.h"

using namespace gui;

namespace {

// Turns inflated content into a premultiplied DIB section and turns premultiplied pixels back into
// a compressed stream. Reading goes forward only: the fixed header is taken and checked, the
// section is made, the rows are read straight into it and then premultiplied in place. Short data
// raises through one helper that the reads here pass through. Writing restores straight colour in
// a separate buffer and leaves layout and compression to PackAlphaImageStream.
constexpr uint32_t kHeaderSize = 40;

uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

[[noreturn]] void Bad(const std::string& why) { throw EReadError("Alpha image stream: " + why); }

void ReadExactly(TStream& stream, void* buffer, int64_t count) {
  // A count of 0 returns without touching the buffer, which is null for an empty image.
  if (count > 0 && stream.Read(buffer, count) != count) Bad("the data ends before the size its header gives");
}

// Reads and drops `count` bytes.
void Skip(TStream& stream, int64_t count) {
  uint8_t scratch[4096];
  while (count > 0) {
    const int64_t piece = std::min<int64_t>(count, sizeof scratch);
    ReadExactly(stream, scratch, piece);
    count -= piece;
  }
}

}  // namespace

void ReadAlphaImageData(TStream& inflated, HBITMAP& handle, int& width, int& height, uint32_t*& pixels) {
  uint8_t head[4 + kHeaderSize];
  ReadExactly(inflated, head, sizeof head);
  // Kept signed, so a negative count fails the comparison with header and pixels below.
  const int64_t total = static_cast<int32_t>(U32(head));
  const uint8_t* h = head + 4;
  const uint32_t biSize = U32(h);
  const int32_t w = static_cast<int32_t>(U32(h + 4)), ht = static_cast<int32_t>(U32(h + 8));
  const uint16_t planes = U16(h + 12), bits = U16(h + 14);
  const uint32_t compression = U32(h + 16);
  if (biSize < kHeaderSize) Bad("header size " + std::to_string(biSize) + " is below 40");
  if (planes != 1) Bad(std::to_string(planes) + " planes instead of 1");
  if (bits != 32) Bad(std::to_string(bits) + " bits per pixel instead of 32");
  if (compression != 0) Bad("compression " + std::to_string(compression) + " instead of none");
  // The side limits alone are not enough: 32768 x 32768 passes them but is 2^30 pixels, above the
  // limit of 2^26.
  if (w < 0 || ht < 0 || w > kMaxAlphaImageSide || ht > kMaxAlphaImageSide ||
      int64_t{w} * ht > kMaxAlphaImagePixels)
    Bad("unsupported size " + std::to_string(w) + " x " + std::to_string(ht));
  const int64_t pixelBytes = int64_t{w} * 4 * ht;
  if (total < int64_t{biSize} + pixelBytes)
    Bad("byte count " + std::to_string(total) + " is below the header and pixels (" +
        std::to_string(int64_t{biSize} + pixelBytes) + ")");

  Skip(inflated, biSize - kHeaderSize);
  HBITMAP made = nullptr;
  uint32_t* bitsOut = nullptr;
  if (w > 0 && ht > 0) {
    TBitmapInfoHeader header;
    header.biWidth = w;
    header.biHeight = ht;
    header.biSizeImage = static_cast<DWORD>(pixelBytes);
    void* memory = nullptr;
    made = CreateDIBSection(nullptr, header, nullptr, &memory);
    if (!made || !memory) {
      if (made) DeleteObject(made);
      throw EOutOfResources("Out of system resources");
    }
    bitsOut = static_cast<uint32_t*>(memory);
  }
  // The section still belongs to this function here, so a read that fails must delete it before
  // the exception goes on.
  try {
    ReadExactly(inflated, bitsOut, pixelBytes);
    Skip(inflated, total - biSize - pixelBytes);
  } catch (...) {
    if (made) DeleteObject(made);
    throw;
  }
  auto* bytes = reinterpret_cast<uint8_t*>(bitsOut);
  // The division truncates: colour 200 at alpha 128 gives 25600 / 255 = 100.
  for (int64_t i = 0; i < int64_t{w} * ht; ++i, bytes += 4) {
    const unsigned a = bytes[3];
    for (int c = 0; c < 3; ++c) bytes[c] = static_cast<uint8_t>(a * bytes[c] / 255);
  }
  // The outputs are set only now, so a caller whose read fails keeps the values it passed in.
  handle = made;
  width = w;
  height = ht;
  pixels = bitsOut;
}

void WriteAlphaImageStream(TStream& stream, int width, int height, const uint32_t* premultipliedPixels) {
  const int64_t count = width > 0 && height > 0 ? int64_t{width} * height : 0;
  if (count > 0 && !premultipliedPixels) throw EWriteError("Alpha image stream: no pixels to write");
  std::vector<uint32_t> straight(static_cast<std::size_t>(count));
  // Colour 100 at alpha 128 gives (25500 + 64) / 128 = 199. The cap at 255 keeps a colour larger
  // than its alpha from spilling into the next byte; alpha 0 skips the division.
  for (int64_t i = 0; i < count; ++i) {
    const uint32_t p = premultipliedPixels[i], a = p >> 24;
    uint32_t v = a << 24;
    if (a != 0)
      for (int c = 0; c < 3; ++c) v |= std::min<uint32_t>(255, (((p >> (8 * c)) & 0xFF) * 255 + a / 2) / a) << (8 * c);
    straight[static_cast<std::size_t>(i)] = v;
  }
  std::vector<uint8_t> packed;
  try {
    packed = PackAlphaImageStream(width, height, straight.data());
  } catch (const std::runtime_error& e) {
    throw EWriteError(e.what());
  }
  stream.WriteBuffer(packed.data(), static_cast<int64_t>(packed.size()));
}

// Only the address of the static matters: it lies in the module this function is linked into.
HINSTANCE ControlLibraryResourceModule() {
  static const char anchor = 0;
  return GetModuleOfAddress(&anchor);
}
