// zlib compression of memory buffers and memory streams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/RT_Exceptions.h"
#include "platform/RT_MemoryStream.h"

// Errors of the zlib layer.
class EZlibError : public Exception {
 public:
  using Exception::Exception;
};
class ECompressionError : public EZlibError {
 public:
  using EZlibError::EZlibError;
};
// Damaged, incomplete or trailing input.
class EDecompressionError : public EZlibError {
 public:
  using EZlibError::EZlibError;
};

// Compresses the input at zlib's default level into out (replacing its content). ECompressionError
// when zlib fails.
void ZlibCompressBuffer(const void* input, std::size_t inputSize, std::vector<uint8_t>& out);
// Decompresses one zlib stream into out; sizeEstimate is the first allocation (0: worked out from
// the input size). EDecompressionError for damaged input; out is then empty.
void ZlibDecompressBuffer(const void* input, std::size_t inputSize, std::size_t sizeEstimate,
                          std::vector<uint8_t>& out);

// Replaces the stream's whole content by its compressed form, position 0. False when anything
// fails; the stream is then unchanged.
bool CompressMemoryStream(TMemoryStream& stream);
// The reverse of CompressMemoryStream.
bool DecompressMemoryStream(TMemoryStream& stream, std::size_t sizeEstimate);
