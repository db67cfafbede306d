// The stream over a disk file, and the own IStream interface through which storages and providers
// pass content, with an adapter that offers any TStream as an IStream. The stream base class and
// the stream in memory are in platform/RT_MemoryStream.h.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ComBase.h"
#include "platform/FileModes.h"
#include "platform/RT_MemoryStream.h"

// Open modes of TFileStream: fmCreate, or fmOpenRead, fmOpenWrite, fmOpenReadWrite (platform/FileModes.h)
// with sharing bits, which are accepted and ignored: this platform has no deny-read or deny-write
// sharing.
inline constexpr uint16_t fmCreate = 0xFF00;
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
