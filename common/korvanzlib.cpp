/*
 * Puts zlib behind three kinds of call: whole buffers, whole memory streams and a stream that
 * inflates while it is read. The buffer functions turn the codec's error text into exceptions; the
 * memory stream functions build on them and turn those exceptions into false. The reading stream
 * fetches compressed data from its source in pieces, usually further than it needs, so Finish or
 * the destructor must run before the source is used for what follows the compressed data.
 */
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
    // The result is built in a buffer of its own and put in only now, so a failure above leaves
    // the stream's content as it was.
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

// ---- TDecompressionStream ----

TDecompressionStream::TDecompressionStream(TStream& source)
    : FSource(source), FInflater(std::make_unique<platform_zlib::TInflater>()), FBuffer(16384) {}

// The source must outlive this object, since Finish may still read and seek it here. An exception
// leaving a destructor would end the program, so it stops here.
TDecompressionStream::~TDecompressionStream() {
  try {
    Finish();
  } catch (const std::exception&) {
    // a source that cannot seek keeps its position
  }
}

void TDecompressionStream::Finish() {
  if (!FEnded && !FSourceDone) {
    // The content may have been read whole without the stream's end (its check value) yet.
    uint8_t probe = 0;
    if (Read(&probe, 1) == 1) {
      FPending = probe;
      FHasPending = true;
      // Read counted the probe byte, but the caller has not received it yet; the next Read hands
      // it out and counts it again.
      --FPosition;
    }
  }
  if (!FEnded) return;
  const std::size_t left = FInflater->InputLeft();
  // If 16384 bytes were read ahead and the compressed data ended after 100 of them, the source
  // moves back by 16284. Dropping the input afterwards keeps a second Finish from moving it again.
  if (left > 0) FSource.Seek(-static_cast<int64_t>(left), soCurrent);
  FInflater->SetInput(nullptr, 0);
}

int64_t TDecompressionStream::Read(void* buffer, int64_t count) {
  if (count <= 0) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  int64_t done = 0;
  if (FHasPending) {
    out[done++] = FPending;
    FHasPending = false;
  }
  // Comes after the pending byte on purpose: Finish may have met the end while fetching that byte,
  // which still belongs to the caller.
  if (FEnded) {
    FPosition += done;
    return done;
  }
  while (done < count) {
    std::size_t written = 0;
    std::string error;
    const auto status = FInflater->Inflate(out + done, static_cast<std::size_t>(count - done), written, error);
    done += static_cast<int64_t>(written);
    if (status == platform_zlib::TInflater::TStatus::Error) throw EDecompressionError(error);
    if (status == platform_zlib::TInflater::TStatus::End) {
      FEnded = true;
      break;
    }
    // The inflater has used up the previous piece by now, so FBuffer can be overwritten with the
    // next one.
    if (status == platform_zlib::TInflater::TStatus::NeedInput) {
      if (FSourceDone) break;  // the compressed data ends too early
      const int64_t got = FSource.Read(FBuffer.data(), static_cast<int64_t>(FBuffer.size()));
      if (got <= 0) {
        FSourceDone = true;
        break;
      }
      FInflater->SetInput(FBuffer.data(), static_cast<std::size_t>(got));
    }
  }
  FPosition += done;
  return done;
}

int64_t TDecompressionStream::Write(const void*, int64_t) { throw EStreamError("Invalid stream operation"); }

int64_t TDecompressionStream::Seek(int64_t offset, TSeekOrigin origin) {
  if (offset == 0 && origin == soCurrent) return FPosition;
  throw EStreamError("Invalid stream operation");
}

void TDecompressionStream::SetSize(int64_t) { throw EStreamError("Invalid stream operation"); }
