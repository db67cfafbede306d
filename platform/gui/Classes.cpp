// Persistent objects, streams, components and the filer of named binary properties.
#include "platform/gui/Classes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace gui {

namespace {

// Built on first use, so a hook can be set even while static objects are still being constructed.
TComponentHook& LoadedHook() {
  static TComponentHook hook;
  return hook;
}
TComponentHook& InsertedHook() {
  static TComponentHook hook;
  return hook;
}

}  // namespace


// ---- TPersistent ----

void TPersistent::Assign(const TPersistent* source) {
  // The source does the copying, through its AssignTo. A class that does not override AssignTo
  // reaches the base version, which raises EConvertError naming both classes.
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

uint32_t ReadUInt32(TStream& stream) {
  uint8_t b[4];
  stream.ReadBuffer(b, 4);
  // Lowest byte first: 78 56 34 12 in hexadecimal reads as 0x12345678. The top byte is widened to
  // unsigned before its shift, because as an int it could run into the sign bit.
  return static_cast<uint32_t>(b[0] | b[1] << 8 | b[2] << 16) | static_cast<uint32_t>(b[3]) << 24;
}
void WriteUInt32(TStream& stream, uint32_t value) {
  const uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
                        static_cast<uint8_t>(value >> 24)};
  stream.WriteBuffer(b, 4);
}
std::vector<uint8_t> StreamBytes(TMemoryStream& stream) {
  return std::vector<uint8_t>(stream.Memory(), stream.Memory() + stream.GetSize());
}

int64_t TReadOnlyMemoryStream::Read(void* buffer, int64_t count) {
  // Seek may leave the position beyond the end; this test keeps the unsigned FSize - FPos from
  // wrapping.
  if (count <= 0 || FPos >= FSize) return 0;
  const std::size_t n = std::min(static_cast<std::size_t>(count), FSize - FPos);
  std::memcpy(buffer, FData + FPos, n);
  FPos += n;
  return static_cast<int64_t>(n);
}
int64_t TReadOnlyMemoryStream::Write(const void*, int64_t) { throw EWriteError("The stream is read-only"); }
void TReadOnlyMemoryStream::SetSize(int64_t) { throw EStreamError("The stream is read-only"); }
int64_t TReadOnlyMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  // An origin other than the beginning or the current position counts from the end: with 10 bytes,
  // offset -4 gives position 6.
  const int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? static_cast<int64_t>(FPos) : static_cast<int64_t>(FSize);
  if (base + offset < 0) throw EStreamError("Seek before the start of the stream");
  FPos = static_cast<std::size_t>(base + offset);
  return base + offset;
}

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

// ---- TComponent ----

TComponent::TComponent(TComponent* owner) {
  // This runs inside the base constructor, so the owner's Notification and the inserted hook meet
  // an object whose derived part does not exist yet; virtual calls on it reach TComponent's
  // versions.
  if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  Destroying();
  // The list is copied and emptied first, so handlers that call RemoveFreeNotification on this
  // object cannot disturb the loop. Each partner loses its entry for this object before it is
  // told.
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
  // Plain ASCII ranges, so the accepted names do not depend on the locale.
  auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!alpha(s[0])) return false;
  return std::all_of(s.begin(), s.end(), [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); });
}

void TComponent::SetName(std::string_view name) {
  if (name == FName) return;
  if (!name.empty() && !IsIdentifier(name)) throw EInvalidOperation("'" + std::string(name) + "' is not a valid component name");
  if (!name.empty() && FOwner) {
    TComponent* other = FOwner->FindComponent(name);
    // FindComponent ignores case and may find this component itself, which allows a rename from
    // "Edit1" to "edit1".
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
  // The former owner lets go first, so a component is never in two owners' lists.
  if (component->FOwner) component->FOwner->RemoveComponent(component);
  FComponents.push_back(component);
  component->FOwner = this;
  if (FComponentState & csDesigning) component->SetDesigning(true);
  Notification(component, TOperation::opInsert);
  if (InsertedHook()) InsertedHook()(*component);
}
void TComponent::RemoveComponent(TComponent* component) {
  if (!component || component->FOwner != this) return;
  // Sent before the erase, so the owner still lists the component while it handles opRemove.
  Notification(component, TOperation::opRemove);
  std::erase(FComponents, component);
  component->FOwner = nullptr;
}
void TComponent::DestroyComponents() {
  while (!FComponents.empty()) {
    TComponent* c = FComponents.back();
    // Detached before the delete, so the component's destructor finds no owner to leave. The last
    // component goes first, and the list is read afresh each round because a destructor may remove
    // others from it.
    RemoveComponent(c);
    delete c;
  }
}
void TComponent::FreeNotification(TComponent* component) {
  if (!component || component == this) return;
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end()) {
    FFreeNotifies.push_back(component);
    // Registration is mutual, so whichever dies first tells the other. A adds B and calls B, B
    // adds A and calls A again, and A finds B already listed, which ends the recursion.
    component->FreeNotification(this);
  }
  FComponentState |= csFreeNotification;
}
void TComponent::RemoveFreeNotification(TComponent* component) {
  if (!component) return;
  // The other side is called only when an entry was really erased, which ends the mutual
  // recursion.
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

void TComponent::GetFontObjects(std::vector<TFont*>&) {}
void TComponent::GetPublishedProperties(std::vector<TPublishedProperty>&) {}

bool TComponent::FindPublishedProperty(std::string_view name, TPublishedProperty& property) {
  std::vector<TPublishedProperty> properties;
  // The list is built anew on each call, so the value in the result is a snapshot of this moment.
  // The caller's property stays untouched when the name, compared with exact case, is not found.
  GetPublishedProperties(properties);
  for (TPublishedProperty& p : properties)
    if (p.Name == name) {
      property = std::move(p);
      return true;
    }
  return false;
}

TComponentHook SetComponentLoadedHook(TComponentHook hook) {
  TComponentHook previous = std::move(LoadedHook());
  LoadedHook() = std::move(hook);
  return previous;
}
TComponentHook SetComponentInsertedHook(TComponentHook hook) {
  TComponentHook previous = std::move(InsertedHook());
  InsertedHook() = std::move(hook);
  return previous;
}
void RunComponentLoadedHook(TComponent& component) {
  if (component.FLoadedHookDone) return;
  // Set before the hook runs, so a hook that leads back here does not run twice for the component.
  // It is set even without a hook, so one installed later skips this component.
  component.FLoadedHookDone = true;
  if (LoadedHook()) LoadedHook()(component);
}

// ---- Filer ----

void TWriter::WriteProperties(TPersistent& object) {
  object.DefineProperties(*this);
  // A zero where the next name length would stand ends the list; the reader stops on it.
  const uint8_t end = 0;
  FStream.WriteBuffer(&end, 1);
}
void TWriter::DefineBinaryProperty(const std::string& name, TStreamProc, TStreamProc writeData, bool hasData) {
  if (!hasData || !writeData) return;
  // An empty name would write a length of 0, the end mark, and more than 255 characters do not fit
  // the length byte.
  if (name.empty() || name.size() > 255) throw EWriteError("Property name \"" + name + "\" cannot be stored");
  // Collected in memory first because the size is stored ahead of the value. A property "Data" of
  // 3 bytes takes 12: one for the length, 4 for the name, 4 for the size and 3 for the value.
  TMemoryStream data;
  writeData(data);
  if (data.Size() > 0xFFFFFFFF) throw EWriteError("Property " + name + " is too large to be stored");
  const uint8_t len = static_cast<uint8_t>(name.size());
  FStream.WriteBuffer(&len, 1);
  FStream.WriteBuffer(name.data(), name.size());
  const uint32_t size = static_cast<uint32_t>(data.Size());
  WriteUInt32(FStream, size);
  FStream.WriteBuffer(data.Memory(), size);
}

void TReader::DefineBinaryProperty(const std::string& name, TStreamProc readData, TStreamProc, bool) {
  // Nothing is read yet: the handlers are only collected, so stored properties may come in another
  // order than they are defined.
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
    const uint32_t size = ReadUInt32(FStream);
    // Checked before the buffer is allocated, so a damaged size cannot ask for up to 4 GB.
    if (size > FStream.GetSize() - FStream.Position()) throw EReadError("Error reading " + object.ClassName() + "." + name + ": the value is truncated");
    std::vector<uint8_t> bytes(size);
    FStream.ReadBuffer(bytes.data(), size);
    auto it = std::find_if(FReaders.begin(), FReaders.end(), [&](const auto& r) { return r.first == name; });
    if (it == FReaders.end()) throw EReadError("Error reading " + object.ClassName() + "." + name + ": Property " + name + " does not exist");
    // The handler gets a stream of exactly its own bytes, so one that reads too little does not
    // shift the start of the next property.
    TMemoryStream value;
    value.SetBytes(std::move(bytes));
    it->second(value);
  }
}

}  // namespace gui
