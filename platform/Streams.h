// Byte streams: the stream base class, a stream in memory, a stream over a disk file, and the own
// IStream interface through which storages and providers pass content, with an adapter that offers
// any TStream as an IStream.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "common/RT_Exceptions.h"
#include "common/RT_StrUtils.h"
#include "platform/ComBase.h"

enum TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };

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
// A disk file that cannot be created (EFOpenError covers one that cannot be opened).
class EFCreateError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

class TStream {
 public:
  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;
  virtual ~TStream() = default;

  // Up to `count` bytes at the position; answer how many were transferred (0 at the end or on error).
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  // Moves the position and answers the new one; a position before the start is refused (the old
  // position is answered).
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  // Raises EStreamError when the size cannot be set.
  virtual void SetSize(int64_t newSize) = 0;
  virtual int64_t GetSize();

  int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t position) { Seek(position, TSeekOrigin::soBeginning); }

  // Exactly `count` bytes or EReadError / EWriteError.
  void ReadBuffer(void* buffer, int64_t count);
  void WriteBuffer(const void* buffer, int64_t count);

  // Copies `count` bytes from the source's position; a count of 0 copies the whole source from its
  // start. Answers the bytes copied; raises EReadError / EWriteError when the bytes do not all move.
  int64_t CopyFrom(TStream& source, int64_t count);
};

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t newSize) override;
  int64_t GetSize() override { return static_cast<int64_t>(FData.size()); }

  uint8_t* Memory() { return FData.data(); }
  const uint8_t* Memory() const { return FData.data(); }
  void Clear();

  // Replaces the content with the whole source (from its start); the position becomes 0.
  void LoadFromStream(TStream& source);
  // Writes the whole content into the target at its position.
  void SaveToStream(TStream& target);
  // EFOpenError when the file cannot be read; the content is unchanged then.
  void LoadFromFile(const std::string& fileName);
  // Writes through a temporary file beside the target that then replaces it; EFCreateError when
  // that fails, the old file staying as it was.
  void SaveToFile(const std::string& fileName);

 private:
  std::vector<uint8_t> FData;
  int64_t FPosition = 0;
};

// Open modes of TFileStream. The sharing bits of the original modes are accepted and ignored: this
// platform has no deny-read or deny-write sharing.
inline constexpr uint16_t fmCreate = 0xFF00;
inline constexpr uint16_t fmOpenRead = 0x0000;
inline constexpr uint16_t fmOpenWrite = 0x0001;
inline constexpr uint16_t fmOpenReadWrite = 0x0002;
inline constexpr uint16_t fmShareExclusive = 0x0010;
inline constexpr uint16_t fmShareDenyWrite = 0x0020;
inline constexpr uint16_t fmShareDenyNone = 0x0040;

class TFileStream : public TStream {
 public:
  // fmCreate creates the file or empties an existing one (EFCreateError on failure); the open modes
  // need an existing regular file (EFOpenError otherwise, also for a folder).
  TFileStream(const std::string& fileName, uint16_t mode);
  ~TFileStream() override;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t newSize) override;

  const std::string& FileName() const { return FFileName; }

 private:
  std::string FFileName;
  int FHandle = -1;
};

// ---- IStream ----------------------------------------------------------------------------------

// The stream interface between storages: content goes in and out of providers through it. Every
// operation answers a status; no exception leaves an implementation.
struct IStream : IInterface {
  static constexpr GUID IID = MakeGUID("{D846958D-9CC1-4250-9216-0A89B49379EA}");
  // `done` (when given) receives the bytes transferred; S_FALSE when fewer than asked were read.
  virtual HRESULT Read(void* buffer, uint32_t count, uint32_t* done) = 0;
  virtual HRESULT Write(const void* buffer, uint32_t count, uint32_t* done) = 0;
  // Origin 0 from the start, 1 from the position, 2 from the end.
  virtual HRESULT Seek(int64_t offset, int32_t origin, int64_t* newPosition) = 0;
  virtual HRESULT SetSize(int64_t newSize) = 0;
  virtual HRESULT GetSize(int64_t* size) = 0;

 protected:
  ~IStream() = default;
};

enum class TStreamOwnership { soReference, soOwned };

// A counted IStream over a TStream; owns the stream when asked to. Create it with `new` and hold it
// in a ComPtr (the count starts at 0).
class TStreamAdapter final : public IStream {
 public:
  explicit TStreamAdapter(TStream& stream, TStreamOwnership ownership = TStreamOwnership::soReference);
  TStreamAdapter(const TStreamAdapter&) = delete;
  TStreamAdapter& operator=(const TStreamAdapter&) = delete;

  HRESULT QueryInterface(const GUID& iid, void** obj) override;
  int32_t AddRef() override;
  int32_t Release() override;

  HRESULT Read(void* buffer, uint32_t count, uint32_t* done) override;
  HRESULT Write(const void* buffer, uint32_t count, uint32_t* done) override;
  HRESULT Seek(int64_t offset, int32_t origin, int64_t* newPosition) override;
  HRESULT SetSize(int64_t newSize) override;
  HRESULT GetSize(int64_t* size) override;

  TStream& Stream() { return FStream; }

 private:
  ~TStreamAdapter();

  TStream& FStream;
  TStreamOwnership FOwnership;
  std::atomic<int32_t> FRefCount{0};
};

// Writes all the bytes at the stream's position; false on any failing status or short write.
bool WriteWholeBuffer(IStream& stream, const void* buffer, size_t count);
