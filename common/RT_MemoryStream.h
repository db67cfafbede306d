// A stream of bytes held in memory.
#pragma once

#include <cstdint>
#include <vector>

#include "common/RT_Classes.h"
#include "common/RT_Exceptions.h"

// A stream operation outside what the stream allows (a negative position or size).
class EStreamError : public Exception {
 public:
  using Exception::Exception;
};

enum TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };

// Reading stops at the end; writing past the end (also after seeking beyond it) grows the stream,
// the gap filled with zero bytes.
class TMemoryStream : public TObject {
 public:
  TMemoryStream() = default;
  TMemoryStream(const TMemoryStream&) = delete;
  TMemoryStream& operator=(const TMemoryStream&) = delete;

  const uint8_t* Memory() const { return data_.data(); }
  uint8_t* Memory() { return data_.data(); }
  int64_t Size() const { return static_cast<int64_t>(data_.size()); }
  // A smaller size moves a position beyond the new end back to it.
  void SetSize(int64_t size);
  int64_t Position() const { return position_; }
  void SetPosition(int64_t position);

  // Answers the number of bytes read (fewer at the end) or written.
  int64_t Read(void* buffer, int64_t count);
  int64_t Write(const void* buffer, int64_t count);
  // Answers the new position.
  int64_t Seek(int64_t offset, TSeekOrigin origin);

  // Empty, position 0.
  void Clear();
  // The bytes become the whole content; position 0.
  void SetBytes(std::vector<uint8_t> bytes) noexcept;

 private:
  std::vector<uint8_t> data_;
  int64_t position_ = 0;
};
