// zlib wrappers over buffers and memory streams, and the memory stream itself.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/korvanzlib.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::vector<uint8_t> Compressed(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out;
  ZlibCompressBuffer(data.data(), data.size(), out);
  return out;
}

std::string Sample(size_t size) {
  std::string text;
  for (size_t i = 0; text.size() < size; ++i) text += "line " + std::to_string(i * 7919 % 1000) + "\n";
  text.resize(size);
  return text;
}

}  // namespace

TEST(ZlibTest, BuffersRoundTripWhateverTheEstimate) {
  for (const size_t size : {size_t(0), size_t(1), size_t(100000)}) {
    const std::vector<uint8_t> data = Bytes(Sample(size));
    const std::vector<uint8_t> packed = Compressed(data);
    if (size == 100000) {
      EXPECT_LT(packed.size(), data.size() / 2);
    }
    // The estimate is a hint and must not affect the result, whether it is zero, too small, exact
    // or four times too large.
    for (const size_t estimate : {size_t(0), size_t(1), size, size * 4}) {
      // The old content shows that the output is replaced and not appended to, even when the data
      // is empty.
      std::vector<uint8_t> out{9, 9, 9};
      ZlibDecompressBuffer(packed.data(), packed.size(), estimate, out);
      EXPECT_EQ(out, data) << "size " << size << ", estimate " << estimate;
    }
  }
}

TEST(ZlibTest, DamagedInputRaisesDecompressionError) {
  const std::vector<uint8_t> packed = Compressed(Bytes(Sample(5000)));
  std::vector<uint8_t> flipped = packed;
  // Starts behind the two-byte zlib header, so the header still reads as valid and the fault lies
  // in the compressed data.
  for (size_t i = 10; i < 40; ++i) flipped[i] ^= 0x5A;
  std::vector<uint8_t> badCheck = packed;
  // A zlib stream ends with its checksum, so here the data itself is intact and just the final
  // comparison fails.
  badCheck.back() ^= 0xFF;
  std::vector<uint8_t> trailing = packed;
  trailing.push_back(0);
  struct Case {
    const char* Name;
    std::vector<uint8_t> Input;
  } cases[] = {
      {"empty", {}},
      {"not zlib", Bytes("plain text, not compressed")},
      {"flipped bytes", flipped},
      {"bad check value", badCheck},
      {"cut short", std::vector<uint8_t>(packed.begin(), packed.begin() + packed.size() / 2)},
      {"trailing byte", trailing},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out;
    EXPECT_THROW(ZlibDecompressBuffer(c.Input.data(), c.Input.size(), 0, out), EDecompressionError) << c.Name;
    // No partly inflated data is left behind, even where the fault shows at the very end.
    EXPECT_TRUE(out.empty()) << c.Name;
  }
  std::vector<uint8_t> out;
  // The same failure can also be caught as the more general EZlibError.
  EXPECT_THROW(ZlibDecompressBuffer(flipped.data(), flipped.size(), 0, out), EZlibError);
}

TEST(ZlibTest, MemoryStreamsAreReplacedWholeOrNotAtAll) {
  const std::string text = Sample(20000);
  TMemoryStream stream;
  stream.Write(text.data(), static_cast<int64_t>(text.size()));
  ASSERT_TRUE(CompressMemoryStream(stream));
  EXPECT_EQ(stream.Position(), 0);
  EXPECT_LT(stream.Size(), static_cast<int64_t>(text.size()));

  // The estimate of 10 is far below the 20000 bytes that come out, so the output has to grow.
  ASSERT_TRUE(DecompressMemoryStream(stream, 10));
  EXPECT_EQ(stream.Position(), 0);
  ASSERT_EQ(stream.Size(), static_cast<int64_t>(text.size()));
  EXPECT_EQ(std::memcmp(stream.Memory(), text.data(), text.size()), 0);

  // Not compressed data: false, the content as it was.
  stream.Seek(7, soBeginning);
  // Plain text is refused with false instead of an exception, and the position of 7 must survive
  // along with the content.
  EXPECT_FALSE(DecompressMemoryStream(stream, 0));
  EXPECT_EQ(stream.Size(), static_cast<int64_t>(text.size()));
  EXPECT_EQ(stream.Position(), 7);
  EXPECT_EQ(std::memcmp(stream.Memory(), text.data(), text.size()), 0);
}

TEST(MemoryStreamTest, ReadWriteSeekAndSize) {
  TMemoryStream stream;
  EXPECT_EQ(stream.Write("abc", 3), 3);
  // Seeking past the end is allowed and does not enlarge the stream. The write at 5 then does,
  // filling bytes 3 and 4 with zeros, so the size becomes 6.
  EXPECT_EQ(stream.Seek(2, soCurrent), 5);
  EXPECT_EQ(stream.Write("z", 1), 1);
  ASSERT_EQ(stream.Size(), 6);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.Memory()), 6), std::string("abc\0\0z", 6));

  char buffer[8] = {};
  EXPECT_EQ(stream.Seek(-2, soEnd), 4);
  // Only bytes 4 and 5 remain, so Read returns 2 of the 8 asked for, and 0 at the end without
  // throwing.
  EXPECT_EQ(stream.Read(buffer, 8), 2);
  EXPECT_EQ(stream.Read(buffer, 8), 0);

  stream.SetSize(2);
  // Shrinking pulls the position back from 6 to the new end.
  EXPECT_EQ(stream.Position(), 2);
  // 2 - 3 would be -1; the refused seek leaves the position at 2.
  EXPECT_THROW(stream.Seek(-3, soCurrent), EStreamError);
  EXPECT_THROW(stream.SetSize(-1), EStreamError);
  EXPECT_EQ(stream.Position(), 2);
  stream.Clear();
  EXPECT_EQ(stream.Size(), 0);
  EXPECT_EQ(stream.Position(), 0);
}

TEST(ZlibTest, DecompressionStreamReadsInPiecesAndLeavesTheSourceAfterTheData) {
  const std::vector<uint8_t> data = Bytes(Sample(70000));
  std::vector<uint8_t> bytes = Compressed(data);
  const std::size_t packedSize = bytes.size();
  // Two bytes in front and four behind stand for foreign data that the stream must neither inflate
  // nor skip.
  bytes.insert(bytes.begin(), {'h', 'd'});
  bytes.insert(bytes.end(), {'t', 'a', 'i', 'l'});
  for (const int64_t piece : {int64_t(1), int64_t(333), int64_t(70000)}) {
    TMemoryStream source;
    source.SetBytes(bytes);
    source.SetPosition(2);
    std::vector<uint8_t> out(data.size());
    {
      // The inner scope matters: the source is set to the end of the zlib data when this object is
      // destroyed, and the position is checked after that.
      TDecompressionStream inflating(source);
      // The last piece may be shorter: with 333 bytes, 210 pieces cover 69930 and the last one
      // reads 70.
      for (int64_t at = 0; at < static_cast<int64_t>(out.size()); at += piece)
        inflating.ReadBuffer(out.data() + at, std::min<int64_t>(piece, static_cast<int64_t>(out.size()) - at));
      EXPECT_EQ(inflating.Position(), static_cast<int64_t>(data.size()));
      EXPECT_THROW(inflating.Write("x", 1), EStreamError);
      EXPECT_THROW(inflating.Seek(0, soBeginning), EStreamError);
    }
    EXPECT_EQ(out, data) << piece;
    // The content was read to its last byte only: the end of the zlib stream is found on the way out.
    EXPECT_EQ(source.Position(), static_cast<int64_t>(2 + packedSize)) << piece;
  }
}

TEST(ZlibTest, DecompressionStreamOnDamagedOrShortData) {
  const std::vector<uint8_t> data = Bytes(Sample(5000));
  const std::vector<uint8_t> packed = Compressed(data);
  std::vector<uint8_t> out(data.size());

  TMemoryStream shortSource;
  shortSource.SetBytes(std::vector<uint8_t>(packed.begin(), packed.begin() + static_cast<long>(packed.size() / 2)));
  TDecompressionStream shortStream(shortSource);
  // ReadBuffer wants the full count. Data that merely ends too early is reported as a read error,
  // not as a decompression error.
  EXPECT_THROW(shortStream.ReadBuffer(out.data(), static_cast<int64_t>(out.size())), EReadError);

  std::vector<uint8_t> damaged = packed;
  // Byte 2 is the first one after the header, which stays valid.
  for (std::size_t i = 2; i < damaged.size(); i += 3) damaged[i] ^= 0x5A;
  TMemoryStream damagedSource;
  damagedSource.SetBytes(damaged);
  TDecompressionStream damagedStream(damagedSource);
  EXPECT_THROW(damagedStream.ReadBuffer(out.data(), static_cast<int64_t>(out.size())), EDecompressionError);

  TMemoryStream plain;
  plain.SetBytes(data);
  // Construction on data that is not zlib succeeds; the error comes with the first read.
  TDecompressionStream notZlib(plain);
  EXPECT_THROW(notZlib.ReadBuffer(out.data(), 4), EDecompressionError);
}
