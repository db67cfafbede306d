// The class library's base classes: persistent objects, streams, components with owners and
// notifications, and the filer that stores named binary properties of components. Forms are built
// in code; the filer only carries binary properties such as image lists and pictures.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/RT_Classes.h"
#include "base/RT_Exceptions.h"
#include "platform/RT_MemoryStream.h"
#include "platform/Streams.h"
#include "platform/gui/Winapi.h"

namespace gui {

class TFiler;

// The program's one stream hierarchy (common/RT_MemoryStream.h, platform/Streams.h) and its errors.
using ::EFCreateError;
using ::EReadError;
using ::EStreamError;
using ::EWriteError;
using ::TFileStream;
using ::TMemoryStream;
using ::TSeekOrigin;
using ::TStream;

class EResNotFound : public ::Exception {
 public:
  using ::Exception::Exception;
};
// An operation that the object's state does not allow.
class EInvalidOperation : public ::Exception {
 public:
  using ::Exception::Exception;
};

using TNotifyEvent = std::function<void(::TObject* sender)>;

// An object that can be copied from another of its kind and that may store binary properties.
class TPersistent : public ::TObject {
 public:
  // Copies `source`; raises EConvertError ("Cannot assign a X to a Y") when neither side knows how.
  virtual void Assign(const TPersistent* source);
  virtual std::string ClassName() const { return "TPersistent"; }
  // The binary properties the object stores (none here).
  virtual void DefineProperties(TFiler& filer);

 protected:
  virtual void AssignTo(TPersistent* dest) const;
};

// ---- Streams ------------------------------------------------------------------------------------

// A little-endian 32-bit count on a stream (EReadError when it is cut short).
uint32_t ReadUInt32(TStream& stream);
void WriteUInt32(TStream& stream, uint32_t value);
// The content of a memory stream.
std::vector<uint8_t> StreamBytes(TMemoryStream& stream);

// A stream over bytes owned elsewhere (resources), read-only.
class TReadOnlyMemoryStream : public TStream {
 public:
  TReadOnlyMemoryStream(const uint8_t* data, std::size_t size) : FData(data), FSize(size) {}
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void*, int64_t) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t) override;

 protected:
  void SetMemory(const uint8_t* data, std::size_t size) {
    FData = data;
    FSize = size;
    FPos = 0;
  }

 private:
  const uint8_t* FData;
  std::size_t FSize;
  std::size_t FPos = 0;
};

// A resource of a module; raises EResNotFound "Resource <name> not found".
class TResourceStream : public TReadOnlyMemoryStream {
 public:
  TResourceStream(HINSTANCE instance, std::string_view name, std::string_view type);
};

// ---- Components ---------------------------------------------------------------------------------

using TComponentState = uint32_t;
constexpr TComponentState csLoading = 0x0001;
constexpr TComponentState csReading = 0x0002;
constexpr TComponentState csWriting = 0x0004;
constexpr TComponentState csDestroying = 0x0008;
constexpr TComponentState csDesigning = 0x0010;
constexpr TComponentState csAncestor = 0x0020;
constexpr TComponentState csUpdating = 0x0040;
constexpr TComponentState csFreeNotification = 0x0100;
constexpr TComponentState csInline = 0x0200;

enum class TOperation { opInsert, opRemove };

class TFont;

// A published property of a component as code that works on every component's texts (the
// localisation of forms) reads and changes it: its name, its value as text and how to set it.
// String properties are "Caption", "Hint", "Text" and their like; a Boolean one (IsString false,
// "True" or "False") is listed where the texts depend on it ("ShowHint").
struct TPublishedProperty {
  std::string Name;
  std::string Value;
  std::function<void(const std::string& value)> Set;
  bool IsString = true;
};

class TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  std::string ClassName() const override { return "TComponent"; }

  TComponent* Owner() const { return FOwner; }
  const std::string& Name() const { return FName; }
  // Raises EInvalidOperation for a name that is not an identifier or that a sibling has.
  virtual void SetName(std::string_view name);
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int index) const;
  int ComponentIndex() const;
  TComponent* FindComponent(std::string_view name) const;
  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);
  // Frees the owned components, newest first.
  void DestroyComponents();
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);

  TComponentState ComponentState() const { return FComponentState; }
  void SetDesigning(bool value, bool setChildren = true);
  // Marks the component as being loaded; Loaded ends it.
  void BeginLoading() { FComponentState |= csLoading; }
  virtual void Loaded();
  // Called with opInsert and opRemove for owned components and for components this one asked to
  // be told about.
  virtual void Notification(TComponent* component, TOperation operation);
  intptr_t Tag = 0;
  // The font objects the component shows (its "font properties"), for code that gives every font
  // of a form the same face: none here; a control adds its Font, classes with more fonts add theirs
  // after calling the base.
  virtual void GetFontObjects(std::vector<TFont*>& fonts);
  // The component's published string properties (and the Boolean "ShowHint"), beside its fonts:
  // none here; classes add theirs after calling the base.
  virtual void GetPublishedProperties(std::vector<TPublishedProperty>& properties);
  // The published property of that name (exact); false when the component has none.
  bool FindPublishedProperty(std::string_view name, TPublishedProperty& property);

  // The names of the class and of its ancestors that code looking for a class's stored data by
  // name should try, most derived first: the class's own name here. A form whose translations may
  // be stored under an ancestor's name lists the whole chain ({"TSettingsForm", "TSettingsBase"}).
  virtual std::vector<std::string> ClassNameChain() const { return {ClassName()}; }

  // Whether the component-loaded extension point has run for this component.
  bool LoadedHookDone() const { return FLoadedHookDone; }

 protected:
  void Destroying() { FComponentState |= csDestroying; }
  TComponentState FComponentState = 0;

 private:
  friend void RunComponentLoadedHook(TComponent& component);
  bool FLoadedHookDone = false;
  TComponent* FOwner = nullptr;
  std::string FName;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FFreeNotifies;
};

// ---- Component extension points ------------------------------------------------------------------
// Forms, frames and data modules are built in code; "loaded" means constructed. Code that adjusts
// every built form (the localisation of its texts) installs these:
//   - the component-loaded hook runs once for a component built through CreateComponent (or
//     another creation routine that calls RunComponentLoadedHook), and for a form shown before it
//     ran, at its first showing;
//   - the component-inserted hook runs after InsertComponent put a component into an owner (also
//     while the component's own constructor runs: it is then only a TComponent).
// Main thread; an empty function removes a hook.

using TComponentHook = std::function<void(TComponent& component)>;
TComponentHook SetComponentLoadedHook(TComponentHook hook);
TComponentHook SetComponentInsertedHook(TComponentHook hook);
// Runs the loaded hook for the component unless it ran for it already.
void RunComponentLoadedHook(TComponent& component);

// Builds a form, frame or data module of class T (its constructor lays it out), then runs the
// component-loaded hook.
template <class T, class... Args>
T* CreateComponent(Args&&... args) {
  T* component = new T(std::forward<Args>(args)...);
  RunComponentLoadedHook(*component);
  return component;
}

// A component that holds the non-visual components of a module (actions, timers).
class TDataModule : public TComponent {
 public:
  explicit TDataModule(TComponent* owner) : TComponent(owner) {}
  std::string ClassName() const override { return "TDataModule"; }
};

// ---- Named binary properties --------------------------------------------------------------------

using TStreamProc = std::function<void(TStream&)>;

class TFiler {
 public:
  virtual ~TFiler() = default;
  // Stored form of an inherited object: the ancestor's state to compare with (nil otherwise).
  TPersistent* Ancestor = nullptr;
  virtual void DefineBinaryProperty(const std::string& name, TStreamProc readData, TStreamProc writeData,
                                    bool hasData) = 0;
};

// Writes an object's binary properties: for each one with data, its name (a byte count and UTF-8),
// a 32-bit byte count and the bytes; a zero byte ends the list.
class TWriter : public TFiler {
 public:
  explicit TWriter(TStream& stream) : FStream(stream) {}
  void WriteProperties(TPersistent& object);
  void DefineBinaryProperty(const std::string& name, TStreamProc readData, TStreamProc writeData,
                            bool hasData) override;

 private:
  TStream& FStream;
};

// Reads what TWriter wrote and hands each property to the object's reader of that name; an
// unknown name or a short or oversized block raises EReadError.
class TReader : public TFiler {
 public:
  explicit TReader(TStream& stream) : FStream(stream) {}
  void ReadProperties(TPersistent& object);
  void DefineBinaryProperty(const std::string& name, TStreamProc readData, TStreamProc writeData,
                            bool hasData) override;

 private:
  TStream& FStream;
  std::vector<std::pair<std::string, TStreamProc>> FReaders;
};

}  // namespace gui
