// Persistent objects, streams, components and the filer of named binary properties.
#include "platform/gui/Classes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace gui {

// ---- TPersistent ----

void TPersistent::Assign(const TPersistent* source) {
  if (source) {
    source->AssignTo(this);
    return;
  }
  throw ::EConvertError("Cannot assign a nil to a " + ClassName());
}
void TPersistent::AssignTo(TPersistent* dest) const {
  throw ::EConvertError("Cannot assign a " + ClassName() + " to a " + dest->ClassName());
}
void TPersistent::DefineProperties(TFiler&) {}

// ---- Streams ----

void TStream::SetSize(int64_t) { throw EStreamError("The stream cannot change its size"); }
int64_t TStream::Size() {
  const int64_t pos = Seek(0, TSeekOrigin::soCurrent);
  const int64_t end = Seek(0, TSeekOrigin::soEnd);
  Seek(pos, TSeekOrigin::soBeginning);
  return end;
}
void TStream::ReadBuffer(void* buffer, std::size_t count) {
  if (count && Read(buffer, count) != count) throw EReadError("Stream read error");
}
void TStream::WriteBuffer(const void* buffer, std::size_t count) {
  if (count && Write(buffer, count) != count) throw EWriteError("Stream write error");
}
int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  if (count <= 0) count = source.Size() - source.Position();
  uint8_t buffer[65536];
  int64_t left = count;
  while (left > 0) {
    const std::size_t n = static_cast<std::size_t>(std::min<int64_t>(left, sizeof buffer));
    source.ReadBuffer(buffer, n);
    WriteBuffer(buffer, n);
    left -= static_cast<int64_t>(n);
  }
  return count;
}

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
  if (FPos >= FData.size()) return 0;
  const std::size_t n = std::min(count, FData.size() - FPos);
  std::memcpy(buffer, FData.data() + FPos, n);
  FPos += n;
  return n;
}
std::size_t TMemoryStream::Write(const void* buffer, std::size_t count) {
  if (FPos + count > FData.size()) FData.resize(FPos + count);
  if (count) std::memcpy(FData.data() + FPos, buffer, count);
  FPos += count;
  return count;
}
static int64_t SeekIn(std::size_t& pos, std::size_t size, int64_t offset, TSeekOrigin origin) {
  int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? static_cast<int64_t>(pos)
                                                                                          : static_cast<int64_t>(size);
  const int64_t p = base + offset;
  if (p < 0) throw EStreamError("Seek before the start of the stream");
  pos = static_cast<std::size_t>(p);
  return p;
}
int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) { return SeekIn(FPos, FData.size(), offset, origin); }
void TMemoryStream::SetSize(int64_t size) {
  if (size < 0) throw EStreamError("Negative stream size");
  FData.resize(static_cast<std::size_t>(size));
  FPos = std::min(FPos, FData.size());
}
void TMemoryStream::Clear() {
  FData.clear();
  FPos = 0;
}
void TMemoryStream::LoadFromStream(TStream& s) {
  s.SetPosition(0);
  const int64_t n = s.Size();
  FData.assign(static_cast<std::size_t>(n), 0);
  s.ReadBuffer(FData.data(), FData.size());
  FPos = 0;
}
void TMemoryStream::SaveToStream(TStream& s) { s.WriteBuffer(FData.data(), FData.size()); }
void TMemoryStream::LoadFromFile(const std::string& path) {
  TFileStream f(path, fmOpenRead);
  LoadFromStream(f);
}
void TMemoryStream::SaveToFile(const std::string& path) {
  TFileStream f(path, fmCreate);
  SaveToStream(f);
  f.Commit();
}

std::size_t TReadOnlyMemoryStream::Read(void* buffer, std::size_t count) {
  if (FPos >= FSize) return 0;
  const std::size_t n = std::min(count, FSize - FPos);
  std::memcpy(buffer, FData + FPos, n);
  FPos += n;
  return n;
}
std::size_t TReadOnlyMemoryStream::Write(const void*, std::size_t) { throw EWriteError("The stream is read-only"); }
int64_t TReadOnlyMemoryStream::Seek(int64_t offset, TSeekOrigin origin) { return SeekIn(FPos, FSize, offset, origin); }

static const uint8_t* FindResourceOrThrow(HINSTANCE instance, std::string_view name, std::string_view type, std::size_t& size) {
  const uint8_t* data = nullptr;
  if (!FindModuleResource(instance, name, type, data, size)) throw EResNotFound("Resource " + std::string(name) + " not found");
  return data;
}
TResourceStream::TResourceStream(HINSTANCE instance, std::string_view name, std::string_view type)
    : TReadOnlyMemoryStream(nullptr, 0) {
  std::size_t size = 0;
  const uint8_t* data = FindResourceOrThrow(instance, name, type, size);
  SetMemory(data, size);
}

TFileStream::TFileStream(const std::string& path, uint32_t mode) : FPath(path) {
  if (mode == fmCreate) {
    FTempPath = path + ".tmp" + std::to_string(::getpid());
    FFile = std::fopen(FTempPath.c_str(), "w+b");
    if (!FFile) throw EFCreateError("Cannot create file \"" + path + "\". " + std::strerror(errno));
  } else {
    FFile = std::fopen(path.c_str(), (mode & 3) == fmOpenRead ? "rb" : "r+b");
    if (!FFile) throw EFOpenFailure("Cannot open file \"" + path + "\". " + std::strerror(errno));
  }
}
TFileStream::~TFileStream() {
  if (FFile) std::fclose(FFile);
  if (!FTempPath.empty() && !FCommitted) std::remove(FTempPath.c_str());
}
std::size_t TFileStream::Read(void* buffer, std::size_t count) { return std::fread(buffer, 1, count, FFile); }
std::size_t TFileStream::Write(const void* buffer, std::size_t count) { return std::fwrite(buffer, 1, count, FFile); }
int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET : origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
  if (fseeko(FFile, offset, whence) != 0) throw EStreamError("Seek failed on \"" + FPath + "\"");
  return ftello(FFile);
}
void TFileStream::Commit() {
  if (FTempPath.empty() || FCommitted) return;
  if (std::fflush(FFile) != 0 || ::fsync(::fileno(FFile)) != 0) throw EWriteError("Cannot write file \"" + FPath + "\"");
  std::fclose(FFile);
  FFile = nullptr;
  if (std::rename(FTempPath.c_str(), FPath.c_str()) != 0) {
    std::remove(FTempPath.c_str());
    FCommitted = true;
    throw EWriteError("Cannot replace file \"" + FPath + "\". " + std::strerror(errno));
  }
  FCommitted = true;
}

// ---- TComponent ----

TComponent::TComponent(TComponent* owner) {
  if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  Destroying();
  const std::vector<TComponent*> notifies = FFreeNotifies;
  FFreeNotifies.clear();
  for (TComponent* c : notifies) {
    std::erase(c->FFreeNotifies, this);
    c->Notification(this, TOperation::opRemove);
  }
  DestroyComponents();
  if (FOwner) FOwner->RemoveComponent(this);
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount())
    throw ::EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FComponents[static_cast<std::size_t>(index)];
}
int TComponent::ComponentIndex() const {
  if (!FOwner) return -1;
  auto it = std::find(FOwner->FComponents.begin(), FOwner->FComponents.end(), this);
  return static_cast<int>(it - FOwner->FComponents.begin());
}

static bool IsIdentifier(std::string_view s) {
  if (s.empty()) return false;
  auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!alpha(s[0])) return false;
  return std::all_of(s.begin(), s.end(), [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); });
}

void TComponent::SetName(std::string_view name) {
  if (name == FName) return;
  if (!name.empty() && !IsIdentifier(name)) throw EInvalidOperation("'" + std::string(name) + "' is not a valid component name");
  if (!name.empty() && FOwner) {
    TComponent* other = FOwner->FindComponent(name);
    if (other && other != this) throw EInvalidOperation("A component named " + std::string(name) + " already exists");
  }
  FName = std::string(name);
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  if (name.empty()) return nullptr;
  for (TComponent* c : FComponents)
    if (c->FName.size() == name.size() &&
        std::equal(name.begin(), name.end(), c->FName.begin(), [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
      return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
  if (!component || component->FOwner == this) return;
  if (component->FOwner) component->FOwner->RemoveComponent(component);
  FComponents.push_back(component);
  component->FOwner = this;
  if (FComponentState & csDesigning) component->SetDesigning(true);
  Notification(component, TOperation::opInsert);
}
void TComponent::RemoveComponent(TComponent* component) {
  if (!component || component->FOwner != this) return;
  Notification(component, TOperation::opRemove);
  std::erase(FComponents, component);
  component->FOwner = nullptr;
}
void TComponent::DestroyComponents() {
  while (!FComponents.empty()) {
    TComponent* c = FComponents.back();
    RemoveComponent(c);
    delete c;
  }
}
void TComponent::FreeNotification(TComponent* component) {
  if (!component || component == this) return;
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end()) {
    FFreeNotifies.push_back(component);
    component->FreeNotification(this);
  }
  FComponentState |= csFreeNotification;
}
void TComponent::RemoveFreeNotification(TComponent* component) {
  if (!component) return;
  if (std::erase(FFreeNotifies, component)) component->RemoveFreeNotification(this);
}
void TComponent::SetDesigning(bool value, bool setChildren) {
  if (value) FComponentState |= csDesigning;
  else FComponentState &= ~csDesigning;
  if (setChildren)
    for (TComponent* c : FComponents) c->SetDesigning(value, true);
}
void TComponent::Loaded() { FComponentState &= ~csLoading; }
void TComponent::Notification(TComponent* component, TOperation operation) {
  if (operation == TOperation::opRemove && component) RemoveFreeNotification(component);
}

// ---- Filer ----

void TWriter::WriteProperties(TPersistent& object) {
  object.DefineProperties(*this);
  const uint8_t end = 0;
  FStream.WriteBuffer(&end, 1);
}
void TWriter::DefineBinaryProperty(const std::string& name, TStreamProc, TStreamProc writeData, bool hasData) {
  if (!hasData || !writeData) return;
  if (name.empty() || name.size() > 255) throw EWriteError("Property name \"" + name + "\" cannot be stored");
  TMemoryStream data;
  writeData(data);
  if (data.Data().size() > 0xFFFFFFFFu) throw EWriteError("Property " + name + " is too large to be stored");
  const uint8_t len = static_cast<uint8_t>(name.size());
  FStream.WriteBuffer(&len, 1);
  FStream.WriteBuffer(name.data(), name.size());
  const uint32_t size = static_cast<uint32_t>(data.Data().size());
  FStream.WriteValue(size);
  FStream.WriteBuffer(data.Data().data(), size);
}

void TReader::DefineBinaryProperty(const std::string& name, TStreamProc readData, TStreamProc, bool) {
  if (readData) FReaders.emplace_back(name, std::move(readData));
}
void TReader::ReadProperties(TPersistent& object) {
  FReaders.clear();
  object.DefineProperties(*this);
  for (;;) {
    uint8_t len = 0;
    FStream.ReadBuffer(&len, 1);
    if (len == 0) return;
    std::string name(len, '\0');
    FStream.ReadBuffer(name.data(), len);
    const uint32_t size = FStream.ReadValue<uint32_t>();
    if (size > FStream.Size() - FStream.Position()) throw EReadError("Error reading " + object.ClassName() + "." + name + ": the value is truncated");
    std::vector<uint8_t> bytes(size);
    FStream.ReadBuffer(bytes.data(), size);
    auto it = std::find_if(FReaders.begin(), FReaders.end(), [&](const auto& r) { return r.first == name; });
    if (it == FReaders.end()) throw EReadError("Error reading " + object.ClassName() + "." + name + ": Property " + name + " does not exist");
    TMemoryStream value(std::move(bytes));
    it->second(value);
  }
}

}  // namespace gui
