// zlib streams through the system's zlib.
#include "platform/Zlib.h"

#include <zlib.h>

#include <stdexcept>

namespace platform_zlib {

std::vector<uint8_t> Compress(const uint8_t* data, std::size_t size, int level) {
  // `bound` goes into compress2 as the room available and comes back as the length used, which is
  // why the vector is cut to it afterwards.
  uLongf bound = compressBound(static_cast<uLong>(size));
  std::vector<uint8_t> out(bound);
  if (compress2(out.data(), &bound, data, static_cast<uLong>(size), level) != Z_OK)
    throw std::runtime_error("zlib could not compress the data");
  out.resize(bound);
  return out;
}

TInflateResult Decompress(const uint8_t* data, std::size_t size, std::size_t maxOutput, std::vector<uint8_t>& out,
                          std::size_t& consumed) {
  out.clear();
  consumed = 0;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return TInflateResult::NotZlib;
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = static_cast<uInt>(size);
  uint8_t chunk[65536];
  // Truncated is the answer unless the loop finds another; it stands when zlib can go no further
  // and has no input left.
  TInflateResult result = TInflateResult::Truncated;
  for (;;) {
    z.next_out = chunk;
    z.avail_out = sizeof chunk;
    const int rc = inflate(&z, Z_NO_FLUSH);
    const std::size_t produced = sizeof chunk - z.avail_out;
    // Tested before the chunk is appended, so `out` never grows past the limit. With maxOutput
    // 100000, a second full chunk would make 131072 and ends in TooLarge.
    if (out.size() + produced > maxOutput) {
      result = TInflateResult::TooLarge;
      break;
    }
    out.insert(out.end(), chunk, chunk + produced);
    if (rc == Z_STREAM_END) {
      result = TInflateResult::Ok;
      break;
    }
    if (rc == Z_BUF_ERROR && z.avail_in == 0) break;  // truncated
    if (rc != Z_OK) {
      result = TInflateResult::NotZlib;
      break;
    }
  }
  consumed = size - z.avail_in;
  inflateEnd(&z);
  // Callers get the whole result or nothing; `consumed` is set in either case.
  if (result != TInflateResult::Ok) out.clear();
  return result;
}

}  // namespace platform_zlib
