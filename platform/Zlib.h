// zlib streams (RFC 1950) for the stored forms that the program compresses: compression at a
// level, and inflation with a limit on the inflated size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform_zlib {

// Deflates `size` bytes at `level` (0-9; 9 gives a stream beginning 78 DA).
std::vector<uint8_t> Compress(const uint8_t* data, std::size_t size, int level);

enum class TInflateResult {
  Ok,          // the stream ended; `consumed` tells how many input bytes it used
  NotZlib,     // the data is no zlib stream or is corrupt
  Truncated,   // the input ended before the stream did
  TooLarge,    // the inflated data would pass `maxOutput`
};

TInflateResult Decompress(const uint8_t* data, std::size_t size, std::size_t maxOutput, std::vector<uint8_t>& out,
                          std::size_t& consumed);

}  // namespace platform_zlib
