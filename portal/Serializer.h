// The tagged serialiser: objects write their values to, and read them from, a serialiser under one
// name per value, whatever the medium (an XML element, XML text, a list of names or of value texts).
// Every value kind has a text form and a null value, so a medium only ever stores texts; the class
// registry maps external type names to classes so that polymorphic values can be read back.
//
// Ownership: serialisable objects are counted (TReferencedObject). Create them through their class's
// serialisable constructor (`Class.Create()`, or NewInstance<T>()), which runs AutoInitialize; the
// last Release runs AutoFinalize and FOnDestroy, then destroys the object.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/RT_AbstractObject.h"
#include "common/RT_DateTime.h"
#include "platform/ComBase.h"
#include "platform/UserLocale.h"

namespace portal {

class TSerializable;
class TSerializableList;
class TSerializer;

// A class reference: name, parent and the serialisable constructor.
struct TSerializableClass {
  const char* ClassName;
  const TSerializableClass* Parent;
  // A new instance (count 0, AutoInitialize done).
  TSerializable* (*Construct)();

  bool InheritsFrom(const TSerializableClass& base) const;
  // A new instance held by a reference.
  ComPtr<TSerializable> Create() const;
};

// Declares the class reference of a serialisable class (and its descriptor for the base objects).
// Pair it with ZP_SERIALIZABLE_IMPL in the class's source file.
#define ZP_SERIALIZABLE(Class, Parent)                                                   \
  ZEB_CLASS_DESCRIPTOR(Class, Parent)                                                    \
 public:                                                                                 \
  static const ::portal::TSerializableClass SerializableClass;                           \
  const ::portal::TSerializableClass& ClassType() const override { return SerializableClass; } \
                                                                                         \
 private:

#define ZP_SERIALIZABLE_IMPL(Class, Parent)                                                   \
  const ::portal::TSerializableClass Class::SerializableClass{                                \
      #Class, &Parent::SerializableClass,                                                     \
      []() -> ::portal::TSerializable* { return ::NewInstance<Class>(); }};

// ---- Null values and number texts ----------------------------------------------------------------

// U+00FF "NIL" U+00FF: stands for a null value; the XML element serialiser writes nothing for it.
inline constexpr std::string_view NullMarker = "\xC3\xBF" "NIL" "\xC3\xBF";
inline constexpr int32_t NullInteger = INT32_MIN;
inline constexpr double NullDouble = -1.17e38;
inline constexpr float NullSingle = static_cast<float>(-1.17e38);
inline constexpr uint8_t NullBoolean = 255;
inline constexpr TDateTime NullDateTime = 0.0;

// The number text of Single and Double values: up to 15 significant digits, "." as decimal
// separator, fixed notation for 1e-5 <= |x| < 1e15, else "E" with the exponent's sign only when
// negative and no leading zeros ("1.5E-7", "-1.17E38").
std::string SerializerFloatToStr(double value);
// The text read with the number format ("."), else with the user's decimal separator; false when
// neither reads it.
bool SerializerTryStrToFloat(std::string_view text, double& value);

// The serialiser's number format: the user's settings with "." and ":" as separators. Built by
// InitializeSerializerNumberFormat (the first step of the portal start-up), or on first use.
void InitializeSerializerNumberFormat();
const TUserLocaleSettings& SerializerNumberFormat();

// ---- Serialisable objects ------------------------------------------------------------------------

// The callback an object runs when it is destroyed. Nearly every object has none, so it takes one
// pointer's room until one is set.
class TDestroyCallback {
 public:
  using TFunction = std::function<void(TSerializable*)>;

  TDestroyCallback() = default;
  // Sets the callback (an empty one clears it).
  template <class F>
  TDestroyCallback& operator=(F&& function) {
    TFunction callback(std::forward<F>(function));
    fFunction = callback ? std::make_unique<TFunction>(std::move(callback)) : nullptr;
    return *this;
  }
  explicit operator bool() const { return fFunction != nullptr; }
  void operator()(TSerializable* object) const { (*fFunction)(object); }

 private:
  std::unique_ptr<TFunction> fFunction;
};

class TSerializable : public TReferencedObject {
  ZEB_CLASS_DESCRIPTOR(TSerializable, TReferencedObject)

 public:
  static const TSerializableClass SerializableClass;
  virtual const TSerializableClass& ClassType() const { return SerializableClass; }
  const char* ClassName() const { return ClassType().ClassName; }

  // Runs when the object is destroyed, after AutoFinalize.
  TDestroyCallback FOnDestroy;

  virtual void AutoInitialize();
  virtual void AutoFinalize();
  virtual void Serialize(TSerializer* serializer);
  virtual void DeSerialize(TSerializer* serializer);
  // "XML" followed by the class name.
  virtual std::string TagName() const;

  int32_t Release() override;

  // The name part of every value name the object writes.
  std::vector<std::string> GetNames();
  // The text of every value the object writes, in order.
  std::vector<std::string> GetData();
  // Reads the object's values from such a list.
  void SetData(const std::vector<std::string>& list);

 protected:
  void AfterConstruction() override;
  // The last Release: AutoFinalize, then FOnDestroy. Overriders call this last.
  virtual void BeforeDestruction();
};

// A list of serialisable objects. It keeps a counted reference to each item, so an item lives on
// while anyone else still holds it; clearing or deleting drops the list's reference, which is all
// a "free" does with counted items (FreeOnClear only records what the caller asked for).
class TSerializableList : public TSerializable {
  ZP_SERIALIZABLE(TSerializableList, TSerializable)

 public:
  TSerializableList();
  TSerializableList(const TSerializableClass* memberClass, bool freeOnClear);
  ~TSerializableList() override;

  const TSerializableClass* MemberClass = &TSerializable::SerializableClass;
  bool FreeOnClear = false;

  virtual void Clear();
  void FreeAll();
  // A new MemberClass instance appended; nil without a member class.
  virtual TSerializable* AddNewItem();
  // The slot of an index inside the list, else nil.
  virtual ComPtr<TSerializable>* AddressOf(int32_t index);
  virtual void Delete(int32_t index);
  // The item at Index serialises itself to / from the serialiser (the name is not used).
  virtual void SerializeItem(std::string_view name, int32_t index, TSerializer* serializer);
  virtual void DeSerializeItem(std::string_view name, int32_t index, TSerializer* serializer);

  int32_t Count() const { return static_cast<int32_t>(fItems.size()); }
  // Index errors raise EListError.
  TSerializable* Get_Items(int32_t index) const;
  void Set_Items(int32_t index, TSerializable* item);
  int32_t Add(TSerializable* item);
  // The index the first occurrence had, -1 when absent.
  int32_t Remove(TSerializable* item);
  void Insert(int32_t index, TSerializable* item);

 private:
  void CheckIndex(int32_t index) const;
  std::vector<ComPtr<TSerializable>> fItems;
};

// ---- Serialisers ---------------------------------------------------------------------------------

enum TDateTimeFormat : uint8_t { dtf_datetime, dtf_date, dtf_time };

// The base serialiser. Every value kind is built on ReadString and WriteString, so a serialiser for
// a new medium overrides those two, and the object and list operations where the medium holds them.
class TSerializer : public TSerializable {
  ZP_SERIALIZABLE(TSerializer, TSerializable)

 public:
  int32_t Indent = 0;
  bool XMLDateTimeFormat = true;
  bool ShortXMLTag = false;
  // Whether encoding attributes (xsi:type) are written.
  bool Encoded = false;

  virtual void Put(std::string_view text);
  virtual void PutLn(std::string_view text);
  // The next token.
  virtual const std::string& Get();
  virtual std::string GetLn();
  // The current token.
  virtual const std::string& Peek();
  // The next input line into `line`; true when the input had already ended.
  virtual bool GetLine(std::string& line);
  virtual int32_t PutLine(std::string_view text);
  virtual int32_t Write(std::string_view text);
  virtual void ParseError(const std::string& message);
  virtual void Flush();
  virtual std::string DTtoStr(TDateTimeFormat format, TDateTime value);
  virtual TDateTime StrtoDT(const std::string& text, TDateTimeFormat format);
  virtual bool ChildExist(std::string_view name);
  virtual std::string ReadString(std::string_view name);
  virtual void WriteString(std::string_view name, const std::string& text);
  // Every Read below leaves the value unchanged when ReadString gives an empty text.
  virtual void ReadInteger(std::string_view name, int32_t& value);
  virtual void WriteInteger(std::string_view name, int32_t value);
  virtual void ReadBoolean(std::string_view name, uint8_t& value);
  virtual void WriteBoolean(std::string_view name, uint8_t value);
  virtual void ReadFloat(std::string_view name, float& value);
  virtual void WriteFloat(std::string_view name, float value);
  virtual void ReadDouble(std::string_view name, double& value);
  virtual void WriteDouble(std::string_view name, double value);
  virtual void ReadDateTime(std::string_view name, TDateTime& value);
  virtual void WriteDateTime(std::string_view name, TDateTime value);
  virtual void ReadDate(std::string_view name, TDateTime& value);
  virtual void WriteDate(std::string_view name, TDateTime value);
  virtual void ReadTime(std::string_view name, TDateTime& value);
  virtual void WriteTime(std::string_view name, TDateTime value);
  // `names` is the "|"-separated list of the enumeration's value names in ordinal order.
  virtual void ReadEnum(std::string_view name, uint8_t& value, std::string_view names);
  virtual void WriteEnum(std::string_view name, uint8_t value, std::string_view names);
  virtual void ReadInt64(std::string_view name, int64_t& value);
  virtual void WriteInt64(std::string_view name, int64_t value);
  virtual void ReadCurrency(std::string_view name, double& value);
  virtual void WriteCurrency(std::string_view name, double value);
  virtual void ReadObject(std::string_view name, TSerializable* object);
  virtual void WriteObject(std::string_view name, TSerializable* object);
  virtual ComPtr<TSerializable> ReadPolyObject(std::string_view name, const TSerializableClass& baseClass);
  virtual void WritePolyObject(std::string_view name, TSerializable* object);
  virtual void WriteEncodedArray(std::string_view name, TSerializableList* list);
  virtual void ReadEncodedArray(std::string_view name, TSerializableList* list);
  virtual void ReadList(std::string_view name, TSerializableList* list);
  virtual void WriteList(std::string_view name, TSerializableList* list);
  virtual void ReadPolyList(std::string_view name, TSerializableList* list);
  virtual void ReadDOTNETPolyList(std::string_view name, TSerializableList* list);
  virtual void WritePolyList(std::string_view name, TSerializableList* list);
  virtual void WriteDOTNetPolyList(std::string_view name, std::string_view elementType, TSerializableList* list);
  virtual void ReadStrings(std::string_view name, std::vector<std::string>& strings);
  virtual void WriteStrings(std::string_view name, const std::vector<std::string>& strings);
  virtual void WriteEncodedStrings(std::string_view name, const std::vector<std::string>& strings);
  virtual void ReadEncodedStrings(std::string_view name, std::vector<std::string>& strings);

  // The whole name text, or its part before the first blank with ShortXMLTag.
  std::string_view StartTag(std::string_view name) const;
  // The part of a name text before the first blank.
  static std::string_view EndTag(std::string_view name);
};

// Collects the name part of every value name written.
class TNameGenerator : public TSerializer {
  ZP_SERIALIZABLE(TNameGenerator, TSerializer)

 public:
  std::vector<std::string>* Names = nullptr;  // not owned
  void WriteString(std::string_view name, const std::string& text) override;
};

// Writes value texts to, and reads them from, a string list in order.
class TDataSerializer : public TSerializer {
  ZP_SERIALIZABLE(TDataSerializer, TSerializer)

 public:
  TDataSerializer() { XMLDateTimeFormat = false; }
  std::vector<std::string>* Data = nullptr;  // not owned
  int32_t Index = 0;
  void WriteString(std::string_view name, const std::string& text) override;
  // Past the end of the list raises EListError.
  std::string ReadString(std::string_view name) override;
};

// ---- Class registry ------------------------------------------------------------------------------

void RegisterSerializableClass(const std::string& name, const TSerializableClass& serializableClass);
// The class of the first registration named exactly `name` when it is `baseClass` or derives from
// it; `baseClass` otherwise.
const TSerializableClass& FindSerializableClass(std::string_view name, const TSerializableClass& baseClass);
// The name of the first registration of exactly the object's class; empty for none or nil.
std::string GetSerializableClassName(const TSerializable* object);
std::string GetSerializableClassName(const TSerializableClass& serializableClass);
// Every registered name in registration order.
std::vector<std::string> GetSerializableClassNames();

}  // namespace portal
