// Packing of the alpha image stream from straight pixels.
#include "xp/XPAlphaImageFormat.h"

#include <stdexcept>
#include <string>

#include "platform/ZlibCodec.h"

namespace {

// Builds the complete uncompressed content in one buffer, with helpers that append each number low
// byte first, then compresses it in a single call, so a caller gets a whole stream or an
// exception.
constexpr uint32_t kHeaderSize = 40;

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

}  // namespace

std::vector<uint8_t> PackAlphaImageStream(int width, int height, const uint32_t* straightPixels) {
  const int64_t count = int64_t{width} * height;
  // The byte count is read back as a signed 32-bit number, so header and pixels together must fit
  // in INT32_MAX. Null pixels are accepted only when there are none to read.
  if (width < 0 || height < 0 || count * 4 + kHeaderSize > INT32_MAX || (count > 0 && !straightPixels))
    throw std::runtime_error("Alpha image stream: cannot write a " + std::to_string(width) + " x " +
                             std::to_string(height) + " image");
  const uint32_t pixelBytes = static_cast<uint32_t>(count * 4);
  std::vector<uint8_t> plain;
  plain.reserve(4 + kHeaderSize + pixelBytes);
  // For 2 x 1 pixels this is 40 + 8 = 48; the count leaves out its own 4 bytes.
  PutU32(plain, kHeaderSize + pixelBytes);  // the bytes that follow
  PutU32(plain, kHeaderSize);
  PutU32(plain, static_cast<uint32_t>(width));
  PutU32(plain, static_cast<uint32_t>(height));
  PutU16(plain, 1);   // planes
  PutU16(plain, 32);  // bits per pixel
  PutU32(plain, 0);   // no compression
  PutU32(plain, pixelBytes);
  for (int i = 0; i < 4; ++i) PutU32(plain, 0);  // resolution and colour counts
  for (int64_t i = 0; i < count; ++i) PutU32(plain, straightPixels[i]);
  std::vector<uint8_t> packed;
  std::string error;
  if (!platform_zlib::CompressAtLevel(plain.data(), plain.size(), 9, packed, error))
    throw std::runtime_error("Alpha image stream: " + error);
  return packed;
}
