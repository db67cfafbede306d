// zlib's deflate format over memory buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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

// Inflates one zlib stream piece by piece, for readers that check what they read before they read
// more: the caller hands in input as it has it and takes as many inflated bytes as it asks for.
class TInflater {
 public:
  enum class TStatus { Ok, NeedInput, End, Error };
  TInflater();
  ~TInflater();
  TInflater(const TInflater&) = delete;
  TInflater& operator=(const TInflater&) = delete;

  // The next input; the inflater reads it until it is used up (the caller keeps it alive).
  void SetInput(const void* data, std::size_t size);
  // The bytes of the last input not read yet (after End: what follows the zlib stream).
  std::size_t InputLeft() const;
  // Inflates up to `size` bytes into `out`, `written` telling how many. Ok: `out` is full; NeedInput:
  // the input ran out first; End: the zlib stream ended (no byte is inflated after it); Error: the
  // data is damaged, `error` saying why (every later call answers Error too).
  TStatus Inflate(void* out, std::size_t size, std::size_t& written, std::string& error);

 private:
  struct TState;
  std::unique_ptr<TState> FState;
};

}  // namespace platform_zlib
