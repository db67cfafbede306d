#include "common/korvanzlib.h"

#include <string>

#include "platform/ZlibCodec.h"

void ZlibCompressBuffer(const void* input, std::size_t inputSize, std::vector<uint8_t>& out) {
  std::string error;
  if (!platform_zlib::Compress(input, inputSize, out, error)) throw ECompressionError(error);
}

void ZlibDecompressBuffer(const void* input, std::size_t inputSize, std::size_t sizeEstimate,
                          std::vector<uint8_t>& out) {
  std::string error;
  if (!platform_zlib::Decompress(input, inputSize, sizeEstimate, out, error)) throw EDecompressionError(error);
}

bool CompressMemoryStream(TMemoryStream& stream) {
  try {
    std::vector<uint8_t> out;
    ZlibCompressBuffer(stream.Memory(), static_cast<std::size_t>(stream.Size()), out);
    stream.SetBytes(std::move(out));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool DecompressMemoryStream(TMemoryStream& stream, std::size_t sizeEstimate) {
  try {
    std::vector<uint8_t> out;
    ZlibDecompressBuffer(stream.Memory(), static_cast<std::size_t>(stream.Size()), sizeEstimate, out);
    stream.SetBytes(std::move(out));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
