/*
 * Keeps the content in one byte vector whose length is the stream's size, with a separate position
 * that Read, Write and Seek share. The position is never set negative but may lie beyond the end:
 * a read there yields 0 bytes and a write fills the gap. Resizing can move the buffer, so a
 * pointer from Memory must be fetched again after the stream grows.
 */
#include "common/RT_MemoryStream.h"

#include <algorithm>
#include <cstring>
#include <string>

void TMemoryStream::SetSize(int64_t size) {
  if (size < 0) throw EStreamError("Invalid stream size " + std::to_string(size));
  data_.resize(static_cast<size_t>(size));
  // Only shrinking can move the position: at position 8, a new size of 5 gives 5, while a new size
  // of 20 leaves 8.
  position_ = std::min(position_, size);
}

void TMemoryStream::SetPosition(int64_t position) {
  if (position < 0) throw EStreamError("Invalid stream position " + std::to_string(position));
  position_ = position;
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  // The position test also keeps the subtraction below from going negative after a seek past the
  // end.
  if (count <= 0 || position_ >= Size()) return 0;
  const int64_t n = std::min(count, Size() - position_);
  std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  const int64_t end = position_ + count;
  // resize zero-fills new bytes: with size 4 and position 10, writing 2 bytes makes the size 12
  // and leaves bytes 4 to 9 zero.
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
  // A negative target raises in SetPosition before the position changes, so a failed seek leaves
  // the stream where it was.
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
