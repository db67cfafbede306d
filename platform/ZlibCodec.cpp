/*
 * Compresses and inflates zlib streams held in memory, either in one call or piece by piece. The
 * one-call functions loop over the same two helpers: Feed hands zlib the next stretch of input,
 * and Room gives it output space and enlarges the vector when it is full. They clear the output on
 * failure and end the zlib state on each way out, exceptions included. TInflater keeps its zlib
 * state between calls instead, writes into the caller's buffer, and remembers the end of the
 * stream or a failure for the calls that follow.
 */
#include "platform/ZlibCodec.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>

namespace platform_zlib {

namespace {

// zlib counts in 32-bit amounts; larger buffers are fed in pieces of this size.
constexpr std::size_t kMaxPiece = std::numeric_limits<uInt>::max();

std::string ZlibText(int code, const z_stream& stream) {
  // zlib's own message is the more exact one and is preferred; the codes serve when it left none.
  if (stream.msg) return stream.msg;
  switch (code) {
    case Z_MEM_ERROR: return "out of memory";
    case Z_BUF_ERROR: return "no progress possible";
    case Z_STREAM_ERROR: return "inconsistent stream state";
    case Z_VERSION_ERROR: return "incompatible library version";
    case Z_DATA_ERROR: return "invalid or damaged data";
    default: return "error " + std::to_string(code);
  }
}

void Feed(z_stream& stream, const uint8_t*& in, std::size_t& inLeft) {
  // Input that the stream has not read yet must not be replaced, or those bytes would be lost.
  // `in` and `inLeft` therefore describe only what lies beyond the piece zlib holds.
  if (stream.avail_in != 0 || inLeft == 0) return;
  const std::size_t piece = std::min(inLeft, kMaxPiece);
  stream.next_in = const_cast<Bytef*>(in);
  stream.avail_in = static_cast<uInt>(piece);
  in += piece;
  inLeft -= piece;
}

// Makes room after `used` bytes of out and points the stream at it.
void Room(z_stream& stream, std::vector<uint8_t>& out, std::size_t used) {
  if (used == out.size()) {
    // Doubles a full buffer, with 4096 bytes as the smallest step: 0 becomes 4096 and 10000
    // becomes 20000.
    const std::size_t grow = std::max<std::size_t>(out.size(), 4096);
    if (out.size() > out.max_size() - grow) throw std::bad_alloc();
    out.resize(out.size() + grow);
  }
  // Set anew on each round, because the resize may have moved the buffer.
  stream.next_out = out.data() + used;
  stream.avail_out = static_cast<uInt>(std::min(out.size() - used, kMaxPiece));
}

}  // namespace

bool Compress(const void* data, std::size_t size, std::vector<uint8_t>& out, std::string& error) {
  return CompressAtLevel(data, size, Z_DEFAULT_COMPRESSION, out, error);
}

bool CompressAtLevel(const void* data, std::size_t size, int level, std::vector<uint8_t>& out, std::string& error) {
  out.clear();
  z_stream stream{};
  int code = deflateInit(&stream, level);
  if (code != Z_OK) {
    error = "Compression failed: " + ZlibText(code, stream);
    return false;
  }
  try {
    const uint8_t* in = static_cast<const uint8_t*>(data);
    std::size_t inLeft = size;
    // deflateBound takes care of the usual case in one allocation. For sizes beyond one piece this
    // is only a first guess, and Room enlarges the buffer if it falls short.
    out.resize(size <= kMaxPiece ? deflateBound(&stream, static_cast<uLong>(size)) : size + size / 1000 + 64);
    std::size_t used = 0;
    for (;;) {
      Feed(stream, in, inLeft);
      Room(stream, out, used);
      const uInt before = stream.avail_out;
      // Z_FINISH is asked for once the last piece has been handed over, even if zlib has not read
      // it all. `inLeft` stays 0 from then on, so the request is repeated until the stream ends,
      // as zlib requires.
      code = deflate(&stream, inLeft == 0 ? Z_FINISH : Z_NO_FLUSH);
      used += before - stream.avail_out;
      if (code == Z_STREAM_END) break;
      // Z_BUF_ERROR only says that this round could not go on; the next one brings new input or
      // room.
      if (code != Z_OK && code != Z_BUF_ERROR) {
        error = "Compression failed: " + ZlibText(code, stream);
        deflateEnd(&stream);
        out.clear();
        return false;
      }
    }
    out.resize(used);
  } catch (...) {
    // Growing the vector can throw, and zlib's state is not released by any destructor.
    deflateEnd(&stream);
    out.clear();
    throw;
  }
  deflateEnd(&stream);
  return true;
}

bool Decompress(const void* data, std::size_t size, std::size_t sizeEstimate, std::vector<uint8_t>& out,
                std::string& error) {
  // The largest size_t stands for no limit.
  return DecompressAtMost(data, size, sizeEstimate, std::numeric_limits<std::size_t>::max(), out, error);
}

bool DecompressAtMost(const void* data, std::size_t size, std::size_t sizeEstimate, std::size_t maxSize,
                      std::vector<uint8_t>& out, std::string& error) {
  out.clear();
  z_stream stream{};
  int code = inflateInit(&stream);
  if (code != Z_OK) {
    error = "Decompression failed: " + ZlibText(code, stream);
    return false;
  }
  // `why` is built before this runs, so zlib's message is copied before inflateEnd releases the
  // state.
  auto fail = [&](const std::string& why) {
    error = "Decompression failed: " + why;
    inflateEnd(&stream);
    out.clear();
    return false;
  };
  try {
    const uint8_t* in = static_cast<const uint8_t*>(data);
    std::size_t inLeft = size;
    // The extra byte lets an inflation that passes the limit show itself. With maxSize 100, no
    // estimate and 40 input bytes, the smaller of 100 and 256 plus one gives 101 bytes; the 101st
    // one written is the proof.
    out.resize(std::min(maxSize, sizeEstimate > 0 ? sizeEstimate : std::max<std::size_t>(size * 2, 256)) + 1);
    std::size_t used = 0;
    for (;;) {
      Feed(stream, in, inLeft);
      Room(stream, out, used);
      const uInt before = stream.avail_out;
      const uInt inBefore = stream.avail_in;
      code = inflate(&stream, Z_NO_FLUSH);
      used += before - stream.avail_out;
      // Comes before the test for the end of the stream, so that a stream ending just past the
      // limit is refused too.
      if (used > maxSize) return fail("the data inflates to more than " + std::to_string(maxSize) + " bytes");
      if (code == Z_STREAM_END) break;
      if (code == Z_NEED_DICT) return fail("the data needs a preset dictionary");
      // No input is left in zlib or in the buffer, yet the stream has not ended. Empty input ends
      // here as well.
      if (code == Z_BUF_ERROR && stream.avail_in == 0 && inLeft == 0) return fail("the data ends too early");
      if (code != Z_OK && code != Z_BUF_ERROR) return fail(ZlibText(code, stream));
      // Neither input nor output moved although there was room, so another round would do the same
      // forever.
      if (code == Z_BUF_ERROR && inBefore == stream.avail_in && before == stream.avail_out && stream.avail_out != 0)
        return fail("no progress possible");
    }
    // The rest may lie in the piece zlib holds or in the part not yet fed; both have to be empty.
    if (stream.avail_in != 0 || inLeft != 0) return fail("other bytes follow the end of the data");
    out.resize(used);
  } catch (...) {
    inflateEnd(&stream);
    out.clear();
    throw;
  }
  inflateEnd(&stream);
  return true;
}

// ---- TInflater ----

struct TInflater::TState {
  z_stream stream{};
  // True once inflateInit succeeded; only then does the destructor have a state to end.
  bool ready = false;
  bool ended = false;
  std::string failure;
  const uint8_t* in = nullptr;
  std::size_t inLeft = 0;  // beyond what the stream holds in avail_in
};

TInflater::TInflater() : FState(std::make_unique<TState>()) {
  const int code = inflateInit(&FState->stream);
  // A failed start is kept as `failure` and reported by the first call of Inflate, not thrown.
  if (code == Z_OK) FState->ready = true;
  else FState->failure = "Decompression failed: " + ZlibText(code, FState->stream);
}

TInflater::~TInflater() {
  if (FState->ready) inflateEnd(&FState->stream);
}

void TInflater::SetInput(const void* data, std::size_t size) {
  FState->in = static_cast<const uint8_t*>(data);
  FState->inLeft = size;
  // Drops whatever was left of the previous input; without this, Feed would see unread bytes and
  // ignore the new ones.
  FState->stream.avail_in = 0;
  Feed(FState->stream, FState->in, FState->inLeft);
}

std::size_t TInflater::InputLeft() const { return FState->stream.avail_in + FState->inLeft; }

TInflater::TStatus TInflater::Inflate(void* out, std::size_t size, std::size_t& written, std::string& error) {
  written = 0;
  TState& st = *FState;
  if (!st.failure.empty()) {
    error = st.failure;
    return TStatus::Error;
  }
  // `written` is 0 here, and input after the stream stays untouched for InputLeft to count.
  if (st.ended) return TStatus::End;
  uint8_t* dst = static_cast<uint8_t*>(out);
  while (written < size) {
    Feed(st.stream, st.in, st.inLeft);
    // `written` may be above 0 at this point, so the caller has to use those bytes before it gives
    // more input.
    if (st.stream.avail_in == 0) return TStatus::NeedInput;
    st.stream.next_out = dst + written;
    st.stream.avail_out = static_cast<uInt>(std::min(size - written, kMaxPiece));
    const uInt before = st.stream.avail_out, inBefore = st.stream.avail_in;
    const int code = inflate(&st.stream, Z_NO_FLUSH);
    written += before - st.stream.avail_out;
    // Z_BUF_ERROR counts as damage only when neither side moved; otherwise the loop goes on.
    const bool stuck = before == st.stream.avail_out && inBefore == st.stream.avail_in;
    if (code == Z_STREAM_END) {
      st.ended = true;
      // A buffer filled exactly by the last bytes answers Ok, and the next call answers End with
      // nothing written.
      return written == size ? TStatus::Ok : TStatus::End;
    }
    if (code == Z_NEED_DICT) st.failure = "Decompression failed: the data needs a preset dictionary";
    else if ((code != Z_OK && code != Z_BUF_ERROR) || (code == Z_BUF_ERROR && stuck))
      st.failure = "Decompression failed: " + ZlibText(code, st.stream);
    if (!st.failure.empty()) {
      error = st.failure;
      return TStatus::Error;
    }
  }
  return TStatus::Ok;
}

}  // namespace platform_zlib
