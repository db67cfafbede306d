/*
 * Keeps a stream's bytes in a vector with a separate position, and builds the shared TStream
 * operations on Read, Write and Seek. The position may lie past the end: reading there gives
 * nothing, and writing fills the gap with zeros. Loading replaces the contents and rewinds to 0,
 * while saving leaves the position alone.
 */
#include "platform/RT_MemoryStream.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/NativeFiles.h"
#include "platform/Streams.h"

void TMemoryStream::SetSize(int64_t size) {
  if (size < 0) throw EStreamError("Invalid stream size " + std::to_string(size));
  data_.resize(static_cast<size_t>(size));
  // Shrinking pulls the position back to the new end; growing leaves it and adds zero bytes.
  position_ = std::min(position_, size);
}

void TMemoryStream::SetPosition(int64_t position) {
  if (position < 0) throw EStreamError("Invalid stream position " + std::to_string(position));
  position_ = position;
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  if (count <= 0 || position_ >= Size()) return 0;
  const int64_t n = std::min(count, Size() - position_);
  std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  const int64_t end = position_ + count;
  // With 4 bytes held and position 6, writing 2 bytes resizes to 8; bytes 4 and 5 become zeros.
  // The resize must precede taking data(), since it may move the buffer.
  if (end > Size()) data_.resize(static_cast<size_t>(end));
  std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
  position_ = end;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = 0;
  switch (origin) {
    case soBeginning: base = 0; break;
    case soCurrent: base = position_; break;
    case soEnd: base = Size(); break;
  }
  // From the end of 10 bytes, offset -4 gives 6; offset -11 gives -1, which SetPosition refuses,
  // leaving the position unchanged.
  SetPosition(base + offset);
  return position_;
}

void TMemoryStream::Clear() {
  data_.clear();
  position_ = 0;
}

void TMemoryStream::SetBytes(std::vector<uint8_t> bytes) noexcept {
  data_ = std::move(bytes);
  position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
  source.SetPosition(0);
  const int64_t size = source.GetSize();
  // Reads into a separate vector, so a failed read leaves the present contents untouched. The
  // source itself stays moved.
  std::vector<uint8_t> data(static_cast<size_t>(size));
  source.ReadBuffer(data.data(), size);
  SetBytes(std::move(data));
}

void TMemoryStream::SaveToStream(TStream& target) { target.WriteBuffer(data_.data(), Size()); }

void TMemoryStream::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(file);
}

void TMemoryStream::SaveToFile(const std::string& fileName) {
  std::string error;
  if (!ReplaceFileAtomically(fileName, std::string_view(reinterpret_cast<const char*>(data_.data()), data_.size()),
                             platform_files::kNewFileMode, error))
    throw EFCreateError("Cannot create file \"" + fileName + "\": " + error);
}

// ---- TStream ------------------------------------------------------------------------------------

int64_t TStream::GetSize() {
  // Finds the size by seeking to the end, then restores the position; a Seek that throws in
  // between leaves it moved.
  const int64_t position = Seek(0, soCurrent);
  const int64_t size = Seek(0, soEnd);
  Seek(position, soBeginning);
  return size;
}

void TStream::ReadBuffer(void* buffer, int64_t count) {
  // A short read is an error here and is not continued, though the bytes it delivered are already
  // in the buffer.
  if (count > 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  if (count > 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  // Zero means the whole source from its start; a positive count copies from the source's current
  // position.
  if (count == 0) {
    source.SetPosition(0);
    count = source.GetSize();
  }
  // The buffer holds between 1 and 65536 bytes. A count of 150000 is copied as 65536, 65536 and
  // 18928.
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min<int64_t>(std::max<int64_t>(count, 1), 65536)));
  int64_t copied = 0;
  while (copied < count) {
    const int64_t chunk = std::min<int64_t>(count - copied, static_cast<int64_t>(buffer.size()));
    // A source that ends early throws here, with the earlier chunks already written to this
    // stream.
    source.ReadBuffer(buffer.data(), chunk);
    WriteBuffer(buffer.data(), chunk);
    copied += chunk;
  }
  return copied;
}
