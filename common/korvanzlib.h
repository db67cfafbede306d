// zlib compression of memory buffers and memory streams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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

namespace platform_zlib {
class TInflater;
}

// Reads the inflated content of one zlib stream that starts at the source's position. The source
// is read ahead in pieces; destroying the stream (or Finish) moves the source back to just after
// the compressed data once its end has been read, so what follows it can be read next. Damaged data
// raises EDecompressionError; data that ends too early makes Read answer fewer bytes (ReadBuffer
// then raises EReadError). Only reading and asking for the position are possible.
class TDecompressionStream : public TStream {
 public:
  explicit TDecompressionStream(TStream& source);
  ~TDecompressionStream() override;

  int64_t Read(void* buffer, int64_t count) override;
  // EStreamError "Invalid stream operation".
  int64_t Write(const void* buffer, int64_t count) override;
  // Only Seek(0, soCurrent), the inflated bytes read so far; otherwise EStreamError.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t newSize) override;
  // Gives the source back the bytes read ahead beyond the end of the compressed data.
  void Finish();

 private:
  TStream& FSource;
  std::unique_ptr<platform_zlib::TInflater> FInflater;
  std::vector<uint8_t> FBuffer;
  int64_t FPosition = 0;
  bool FEnded = false;
  bool FSourceDone = false;
  uint8_t FPending = 0;  // a byte Finish inflated while looking for the end
  bool FHasPending = false;
};
