// zlib's deflate format over memory buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform_zlib {

// Compresses the bytes into one zlib stream at the default level. False with a text saying why.
bool Compress(const void* data, std::size_t size, std::vector<uint8_t>& out, std::string& error);
// The same at a level from 0 to 9 (9: the stream begins with the bytes 78 DA).
bool CompressAtLevel(const void* data, std::size_t size, int level, std::vector<uint8_t>& out, std::string& error);

// Decompresses one complete zlib stream. The first allocation is sizeEstimate bytes (some default
// when 0) and grows as needed. False with a text saying why when the input is damaged, cut short
// or followed by other bytes.
bool Decompress(const void* data, std::size_t size, std::size_t sizeEstimate, std::vector<uint8_t>& out,
                std::string& error);
// The same, failing as soon as the inflated data would pass maxSize bytes (for data from outside).
bool DecompressAtMost(const void* data, std::size_t size, std::size_t sizeEstimate, std::size_t maxSize,
                      std::vector<uint8_t>& out, std::string& error);

}  // namespace platform_zlib
