/*
 * Implements a file stream over a POSIX descriptor and an adapter that offers any TStream through
 * the counted IStream interface. The file stream reports failures to open or resize by exception,
 * and short transfers by the count returned. The adapter passes each call to its stream inside
 * SafeCall, which turns exceptions into a status. WriteWholeBuffer sits on top of IStream and
 * splits large buffers into pieces that fit its 32-bit counts.
 */
#include "platform/Streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/SafeCall.h"

// ---- TFileStream --------------------------------------------------------------------------------

TFileStream::TFileStream(const std::string& fileName, uint16_t mode) : FFileName(fileName) {
  // Compared as a whole value and before the access bits are looked at, because the low two bits
  // of 0xFF00 are 0 and say nothing about access.
  if (mode == fmCreate) {
    // Never truncates what a link at the name leads to.
    FHandle = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (FHandle < 0) throw EFCreateError("Cannot create file \"" + fileName + "\". " + std::strerror(errno));
  } else {
    // The mask keeps the access bits and drops the sharing bits: 0x0010, 0x0020 and 0x0040 all
    // give 0 under & 3.
    int access = (mode & 3) == fmOpenWrite ? O_WRONLY : (mode & 3) == fmOpenReadWrite ? O_RDWR : O_RDONLY;
    FHandle = ::open(fileName.c_str(), access | O_CLOEXEC);
    if (FHandle < 0) throw EFOpenError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
  }
  struct stat st;
  // open succeeds on a folder when it asks for reading alone, so the type is checked afterwards.
  // The descriptor must be closed here, since the destructor does not run when a constructor
  // throws.
  if (::fstat(FHandle, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(FHandle);
    FHandle = -1;
    throw EFOpenError("Cannot open file \"" + fileName + "\". It is a folder.");
  }
}

TFileStream::~TFileStream() {
  if (FHandle >= 0) ::close(FHandle);
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
  int64_t total = 0;
  char* p = static_cast<char*>(buffer);
  // One read may deliver less than asked, so it is repeated until the count is reached. An
  // interrupted call is tried again; end of file or an error stops the loop, and the bytes read so
  // far are answered.
  while (total < count) {
    ssize_t n = ::read(FHandle, p + total, static_cast<size_t>(count - total));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    total += n;
  }
  return total;
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
  int64_t total = 0;
  const char* p = static_cast<const char*>(buffer);
  while (total < count) {
    ssize_t n = ::write(FHandle, p + total, static_cast<size_t>(count - total));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    total += n;
  }
  return total;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
  off_t result = ::lseek(FHandle, static_cast<off_t>(offset), whence);
  // A refused move, such as one to before the start, leaves the position alone, and the unchanged
  // position is answered.
  if (result < 0) return ::lseek(FHandle, 0, SEEK_CUR);
  return result;
}

void TFileStream::SetSize(int64_t newSize) {
  if (newSize < 0 || ::ftruncate(FHandle, static_cast<off_t>(newSize)) != 0)
    throw EStreamError("Cannot set the size of \"" + FFileName + "\". " + std::strerror(errno));
  // ftruncate does not move the position. After cutting a file to 50 bytes with the position at
  // 80, the next write would leave a gap of zeros, so the position goes back to 50.
  if (Position() > newSize) SetPosition(newSize);
}

// ---- TStreamAdapter -----------------------------------------------------------------------------

TStreamAdapter::TStreamAdapter(TStream& stream, TStreamOwnership ownership) : FStream(stream), FOwnership(ownership) {}

TStreamAdapter::~TStreamAdapter() {
  // The destructor is private, so the adapter ends through Release, and an owned stream ends with
  // it.
  if (FOwnership == TStreamOwnership::soOwned) delete &FStream;
}

HRESULT TStreamAdapter::QueryInterface(const GUID& iid, void** obj) {
  if (!obj) return E_POINTER;
  if (iid == IStream::IID || iid == IInterface::IID) {
    *obj = static_cast<IStream*>(this);
    // The pointer handed out carries its own reference, which the caller must release.
    AddRef();
    return S_OK;
  }
  *obj = nullptr;
  return E_NOINTERFACE;
}

int32_t TStreamAdapter::AddRef() { return FRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }

int32_t TStreamAdapter::Release() {
  // The release and acquire ordering makes other threads' earlier work on the object visible to
  // the thread that deletes it. The count is a local copy because the member is gone after the
  // delete.
  int32_t count = FRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (count == 0) delete this;
  return count;
}

// A failure of the stream answers E_FAIL, its text kept as the thread's error information.
HRESULT TStreamAdapter::Read(void* buffer, uint32_t count, uint32_t* done) {
  // Cleared first, so the caller sees 0 when the stream throws. A null buffer is accepted when
  // count is 0.
  if (done) *done = 0;
  if (!buffer && count) return E_POINTER;
  return SafeCall(
      [&]() -> HRESULT {
        uint32_t n = static_cast<uint32_t>(FStream.Read(buffer, count));
        if (done) *done = n;
        return n < count ? S_FALSE : S_OK;
      },
      Answer<E_FAIL>);
}

HRESULT TStreamAdapter::Write(const void* buffer, uint32_t count, uint32_t* done) {
  if (done) *done = 0;
  if (!buffer && count) return E_POINTER;
  return SafeCall(
      [&]() -> HRESULT {
        uint32_t n = static_cast<uint32_t>(FStream.Write(buffer, count));
        if (done) *done = n;
        // Unlike a short read, a short write is a failure: 6 bytes of 10 give E_FAIL with done at
        // 6.
        return n < count ? E_FAIL : S_OK;
      },
      Answer<E_FAIL>);
}

HRESULT TStreamAdapter::Seek(int64_t offset, int32_t origin, int64_t* newPosition) {
  // Rejects numbers that TSeekOrigin has no value for before the cast below.
  if (origin < 0 || origin > 2) return E_INVALIDARG;
  return SafeCall(
      [&] {
        int64_t position = FStream.Seek(offset, static_cast<TSeekOrigin>(origin));
        if (newPosition) *newPosition = position;
      },
      Answer<E_FAIL>);
}

HRESULT TStreamAdapter::SetSize(int64_t newSize) {
  return SafeCall([&] { FStream.SetSize(newSize); }, Answer<E_FAIL>);
}

HRESULT TStreamAdapter::GetSize(int64_t* size) {
  if (!size) return E_POINTER;
  const HRESULT status = SafeCall([&] { *size = FStream.GetSize(); }, Answer<E_FAIL>);
  if (Failed(status)) *size = 0;
  return status;
}

// ---- Helpers ------------------------------------------------------------------------------------

bool WriteWholeBuffer(IStream& stream, const void* buffer, size_t count) {
  const uint8_t* p = static_cast<const uint8_t*>(buffer);
  size_t offset = 0;
  while (offset < count) {
    // A piece is at most 2^30 bytes: 2.5 GiB goes out as 1, 1 and 0.5 GiB. A count of 0 writes
    // nothing and succeeds.
    uint32_t chunk = static_cast<uint32_t>(std::min<size_t>(count - offset, 1u << 30));
    uint32_t done = 0;
    if (Failed(stream.Write(p + offset, chunk, &done)) || done != chunk) return false;
    offset += done;
  }
  return true;
}
