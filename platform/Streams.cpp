#include "platform/Streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/AtomicFile.h"
#include "platform/NativeFiles.h"

// ---- TStream ------------------------------------------------------------------------------------

int64_t TStream::GetSize() {
  int64_t position = Seek(0, TSeekOrigin::soCurrent);
  int64_t size = Seek(0, TSeekOrigin::soEnd);
  Seek(position, TSeekOrigin::soBeginning);
  return size;
}

void TStream::ReadBuffer(void* buffer, int64_t count) {
  if (count > 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  if (count > 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.GetSize();
  }
  int64_t copied = 0;
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min<int64_t>(std::max<int64_t>(count, 1), 65536)));
  while (copied < count) {
    int64_t chunk = std::min<int64_t>(count - copied, static_cast<int64_t>(buffer.size()));
    source.ReadBuffer(buffer.data(), chunk);
    WriteBuffer(buffer.data(), chunk);
    copied += chunk;
  }
  return copied;
}

// ---- TMemoryStream ------------------------------------------------------------------------------

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  int64_t size = static_cast<int64_t>(FData.size());
  if (count <= 0 || FPosition >= size) return 0;
  int64_t n = std::min(count, size - FPosition);
  std::memcpy(buffer, FData.data() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  int64_t end = FPosition + count;
  if (end > static_cast<int64_t>(FData.size())) FData.resize(static_cast<size_t>(end));
  std::memcpy(FData.data() + FPosition, buffer, static_cast<size_t>(count));
  FPosition = end;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = origin == TSeekOrigin::soBeginning ? 0
                 : origin == TSeekOrigin::soCurrent ? FPosition
                                                    : static_cast<int64_t>(FData.size());
  int64_t target = base + offset;
  if (target >= 0) FPosition = target;
  return FPosition;
}

void TMemoryStream::SetSize(int64_t newSize) {
  if (newSize < 0) throw EStreamError("Invalid stream size");
  FData.resize(static_cast<size_t>(newSize));
  if (FPosition > newSize) FPosition = newSize;
}

void TMemoryStream::Clear() {
  FData.clear();
  FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
  source.SetPosition(0);
  int64_t size = source.GetSize();
  std::vector<uint8_t> data(static_cast<size_t>(size));
  source.ReadBuffer(data.data(), size);
  FData.swap(data);
  FPosition = 0;
}

void TMemoryStream::SaveToStream(TStream& target) { target.WriteBuffer(FData.data(), static_cast<int64_t>(FData.size())); }

void TMemoryStream::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(file);
}

void TMemoryStream::SaveToFile(const std::string& fileName) {
  std::string error;
  if (!ReplaceFileAtomically(fileName, std::string_view(reinterpret_cast<const char*>(FData.data()), FData.size()),
                             platform_files::kNewFileMode, error))
    throw EFCreateError("Cannot create file \"" + fileName + "\": " + error);
}

// ---- TFileStream --------------------------------------------------------------------------------

TFileStream::TFileStream(const std::string& fileName, uint16_t mode) : FFileName(fileName) {
  if (mode == fmCreate) {
    FHandle = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (FHandle < 0) throw EFCreateError("Cannot create file \"" + fileName + "\". " + std::strerror(errno));
  } else {
    int access = (mode & 3) == fmOpenWrite ? O_WRONLY : (mode & 3) == fmOpenReadWrite ? O_RDWR : O_RDONLY;
    FHandle = ::open(fileName.c_str(), access | O_CLOEXEC);
    if (FHandle < 0) throw EFOpenError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
  }
  struct stat st;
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
  int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET : origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
  off_t result = ::lseek(FHandle, static_cast<off_t>(offset), whence);
  if (result < 0) return ::lseek(FHandle, 0, SEEK_CUR);
  return result;
}

void TFileStream::SetSize(int64_t newSize) {
  if (newSize < 0 || ::ftruncate(FHandle, static_cast<off_t>(newSize)) != 0)
    throw EStreamError("Cannot set the size of \"" + FFileName + "\". " + std::strerror(errno));
  if (Position() > newSize) SetPosition(newSize);
}

// ---- TStreamAdapter -----------------------------------------------------------------------------

TStreamAdapter::TStreamAdapter(TStream& stream, TStreamOwnership ownership) : FStream(stream), FOwnership(ownership) {}

TStreamAdapter::~TStreamAdapter() {
  if (FOwnership == TStreamOwnership::soOwned) delete &FStream;
}

HRESULT TStreamAdapter::QueryInterface(const GUID& iid, void** obj) {
  if (!obj) return E_POINTER;
  if (iid == IStream::IID || iid == IInterface::IID) {
    *obj = static_cast<IStream*>(this);
    AddRef();
    return S_OK;
  }
  *obj = nullptr;
  return E_NOINTERFACE;
}

int32_t TStreamAdapter::AddRef() { return FRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }

int32_t TStreamAdapter::Release() {
  int32_t count = FRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (count == 0) delete this;
  return count;
}

HRESULT TStreamAdapter::Read(void* buffer, uint32_t count, uint32_t* done) {
  if (done) *done = 0;
  if (!buffer && count) return E_POINTER;
  try {
    uint32_t n = static_cast<uint32_t>(FStream.Read(buffer, count));
    if (done) *done = n;
    return n < count ? S_FALSE : S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT TStreamAdapter::Write(const void* buffer, uint32_t count, uint32_t* done) {
  if (done) *done = 0;
  if (!buffer && count) return E_POINTER;
  try {
    uint32_t n = static_cast<uint32_t>(FStream.Write(buffer, count));
    if (done) *done = n;
    return n < count ? E_FAIL : S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT TStreamAdapter::Seek(int64_t offset, int32_t origin, int64_t* newPosition) {
  if (origin < 0 || origin > 2) return E_INVALIDARG;
  try {
    int64_t position = FStream.Seek(offset, static_cast<TSeekOrigin>(origin));
    if (newPosition) *newPosition = position;
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT TStreamAdapter::SetSize(int64_t newSize) {
  try {
    FStream.SetSize(newSize);
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT TStreamAdapter::GetSize(int64_t* size) {
  if (!size) return E_POINTER;
  try {
    *size = FStream.GetSize();
    return S_OK;
  } catch (...) {
    *size = 0;
    return E_FAIL;
  }
}

// ---- Helpers ------------------------------------------------------------------------------------

bool WriteWholeBuffer(IStream& stream, const void* buffer, size_t count) {
  const uint8_t* p = static_cast<const uint8_t*>(buffer);
  size_t offset = 0;
  while (offset < count) {
    uint32_t chunk = static_cast<uint32_t>(std::min<size_t>(count - offset, 1u << 30));
    uint32_t done = 0;
    if (Failed(stream.Write(p + offset, chunk, &done)) || done != chunk) return false;
    offset += done;
  }
  return true;
}
