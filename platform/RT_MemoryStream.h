// Byte streams: the stream base class that every stream of the program derives from, and the stream
// held in memory. The stream over a disk file and the IStream interface between storages are in
// platform/Streams.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/RT_Classes.h"
#include "base/RT_Exceptions.h"

// A stream operation outside what the stream allows (a negative position or size).
class EStreamError : public Exception {
 public:
  using Exception::Exception;
};
class EReadError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
// A file that cannot be opened or read.
class EFOpenError : public Exception {
 public:
  using Exception::Exception;
};
// A disk file that cannot be created or written (EFOpenError covers one that cannot be opened).
class EFCreateError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

enum TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };

class TStream : public TObject {
 public:
  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;

  // Up to `count` bytes at the position; answer how many were transferred (0 at the end).
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  // Moves the position and answers the new one.
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  // Raises EStreamError when the size cannot be set.
  virtual void SetSize(int64_t newSize) = 0;
  virtual int64_t GetSize();

  int64_t Position() { return Seek(0, soCurrent); }
  void SetPosition(int64_t position) { Seek(position, soBeginning); }

  // Exactly `count` bytes or EReadError / EWriteError.
  void ReadBuffer(void* buffer, int64_t count);
  void WriteBuffer(const void* buffer, int64_t count);

  // Copies `count` bytes from the source's position; a count of 0 copies the whole source from its
  // start. Answers the bytes copied; raises EReadError / EWriteError when they do not all move.
  int64_t CopyFrom(TStream& source, int64_t count);
};

// Reading stops at the end; writing past the end (also after seeking beyond it) grows the stream,
// the gap filled with zero bytes.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;

  const uint8_t* Memory() const { return data_.data(); }
  uint8_t* Memory() { return data_.data(); }
  int64_t Size() const { return static_cast<int64_t>(data_.size()); }
  int64_t GetSize() override { return Size(); }
  // A smaller size moves a position beyond the new end back to it.
  void SetSize(int64_t size) override;
  int64_t Position() const { return position_; }
  // EStreamError for a negative position.
  void SetPosition(int64_t position);

  // Answers the number of bytes read (fewer at the end) or written.
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  // Answers the new position; EStreamError for one before the start.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;

  // Empty, position 0.
  void Clear();
  // The bytes become the whole content; position 0.
  void SetBytes(std::vector<uint8_t> bytes) noexcept;

  // Replaces the content with the whole source (from its start); position 0.
  void LoadFromStream(TStream& source);
  // Writes the whole content into the target at its position.
  void SaveToStream(TStream& target);
  // EFOpenError when the file cannot be read; the content is unchanged then.
  void LoadFromFile(const std::string& fileName);
  // Writes through a temporary file beside the target that then replaces it (keeping an existing
  // file's permissions); EFCreateError when that fails, the old file staying as it was.
  void SaveToFile(const std::string& fileName);

 private:
  std::vector<uint8_t> data_;
  int64_t position_ = 0;
};
