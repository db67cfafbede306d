// The definition passes of the record machinery: expanded once per record table in the source
// file that defines those classes (inside namespace portal), after their declarations
// (ZP_DECLARE_INTERFACE, ZP_DECLARE_IMPL, ZP_DECLARE_CLASS). Not for headers.
#pragma once

#include <mutex>

#include "portal/KorvanPortalService.h"

// The passes share one pattern: a field table calls the pass macro once per row, and ZP_DISPATCH
// picks the SCALAR, NESTED or LIST variant from the row's kind. Scalar rows expand to nothing
// here, so this pass leaves those fields as they are.
#define ZP_INIT(kind, ...) ZP_DISPATCH(ZP_INIT, kind)(kind, __VA_ARGS__)
#define ZP_INIT_SCALAR(...)
// Nested records and lists are created up front, so reading and copying can fill an existing
// object instead of having to make one.
#define ZP_INIT_NESTED(kind, F, E, T, C, I) f##F = ComPtr<I>(NewInstance<C>()->PortalInterface());
#define ZP_INIT_LIST(kind, F, E, T, C, I) f##F = ComPtr<TInterfaceList>(NewInstance<TInterfaceList>());

#define ZP_FINAL(kind, ...) ZP_DISPATCH(ZP_FINAL, kind)(kind, __VA_ARGS__)
#define ZP_FINAL_SCALAR(...)
// Assigning null gives up this record's reference; the nested object lives on if someone else
// still holds it.
#define ZP_FINAL_NESTED(kind, F, ...) f##F = nullptr;
#define ZP_FINAL_LIST(kind, F, ...) f##F = nullptr;

// Pastes the kind itself onto the macro name, because each scalar type needs its own serializer
// call. A new kind therefore needs a ZP_WRITE_ and a ZP_READ_ macro besides its dispatch. The
// expansion expects a variable called serializer in scope.
#define ZP_WRITE(kind, F, E, T, ...) ZP_CAT(ZP_WRITE_, kind)(F, ZP_NAME_TEXT(E, T), __VA_ARGS__)
#define ZP_WRITE_Text(F, name, ...) serializer->WriteString(name, f##F);
#define ZP_WRITE_Boolean(F, name, ...) serializer->WriteBoolean(name, f##F);
#define ZP_WRITE_Integer(F, name, ...) serializer->WriteInteger(name, f##F);
#define ZP_WRITE_Double(F, name, ...) serializer->WriteDouble(name, f##F);
#define ZP_WRITE_DateTime(F, name, ...) serializer->WriteDateTime(name, f##F);
#define ZP_WRITE_Enum(F, name, Enumeration) \
  serializer->WriteEnum(name, f##F, TPortalEnumInfo<Enumeration>::Names());
#define ZP_WRITE_Object(F, name, C, I) record_detail::WriteNested(serializer, name, f##F.Get());
// The interface identifier and class description travel with the list, since the list itself holds
// only untyped interfaces.
#define ZP_WRITE_List(F, name, C, I) \
  record_detail::WriteRecordList(serializer, name, f##F.Get(), I::IID, C::SerializableClass);

// Uses the same name text and the same table order as ZP_WRITE, which keeps the two directions
// matched. Changing a row's name in the table changes both, and data stored under the old name is
// no longer found by the new one.
#define ZP_READ(kind, F, E, T, ...) ZP_CAT(ZP_READ_, kind)(F, ZP_NAME_TEXT(E, T), __VA_ARGS__)
#define ZP_READ_Text(F, name, ...) f##F = serializer->ReadString(name);
#define ZP_READ_Boolean(F, name, ...) serializer->ReadBoolean(name, f##F);
#define ZP_READ_Integer(F, name, ...) serializer->ReadInteger(name, f##F);
#define ZP_READ_Double(F, name, ...) serializer->ReadDouble(name, f##F);
#define ZP_READ_DateTime(F, name, ...) serializer->ReadDateTime(name, f##F);
// The enumeration goes through a byte because ReadEnum fills a uint8_t, so ordinals must stay
// within 0 to 255. The byte starts with the field's current value. The braces give each row its
// own ordinal variable; without them two enumeration rows in one record would clash.
#define ZP_READ_Enum(F, name, Enumeration)                                        \
  {                                                                              \
    uint8_t ordinal = f##F;                                                      \
    serializer->ReadEnum(name, ordinal, TPortalEnumInfo<Enumeration>::Names());  \
    f##F = static_cast<Enumeration>(ordinal);                                    \
  }
// Reads into the object made by the ZP_INIT pass; the field's pointer is not replaced.
#define ZP_READ_Object(F, name, C, I) record_detail::ReadNested(serializer, name, f##F.Get());
#define ZP_READ_List(F, name, C, I) \
  record_detail::ReadRecordList(serializer, name, f##F.Get(), I::IID, C::SerializableClass);

// AssignTo steps: scalar setters, nested copies, all list clears, then the clones list by list.
#define ZP_COPY_SCALAR(kind, ...) ZP_DISPATCH(ZP_COPY_SCALAR, kind)(kind, __VA_ARGS__)
// Goes through the target's setter, not its field, so the target may be another implementation of
// the interface. The expansion needs hr and target in scope and leaves the enclosing body at the
// first failure.
#define ZP_COPY_SCALAR_SCALAR(kind, F, ...) \
  if (Failed(hr = target->Set##F(f##F))) return hr;
#define ZP_COPY_SCALAR_NESTED(...)
#define ZP_COPY_SCALAR_LIST(...)

#define ZP_COPY_NESTED(kind, ...) ZP_DISPATCH(ZP_COPY_NESTED, kind)(kind, __VA_ARGS__)
#define ZP_COPY_NESTED_SCALAR(...)
// Copies into the target's own nested record, so references others hold to it see the new values.
// When either side is null the row is skipped: a null source does not clear the target's nested
// record.
#define ZP_COPY_NESTED_NESTED(kind, F, E, T, C, I)         \
  {                                                       \
    ComPtr<I> nested;                                     \
    if (Failed(hr = target->Get##F(nested.Put()))) return hr; \
    if (f##F && nested && Failed(hr = f##F->AssignTo(nested.Get()))) return hr; \
  }
#define ZP_COPY_NESTED_LIST(...)

#define ZP_COPY_LCLEAR(kind, ...) ZP_DISPATCH(ZP_COPY_LCLEAR, kind)(kind, __VA_ARGS__)
#define ZP_COPY_LCLEAR_SCALAR(...)
#define ZP_COPY_LCLEAR_NESTED(...)
// Emptying comes before adding so that the copy replaces the target's items. With three items in
// the target and two in the source, the result is two, not five.
#define ZP_COPY_LCLEAR_LIST(kind, F, ...) \
  if (Failed(hr = target->Clear##F())) return hr;

#define ZP_COPY_LADD(kind, ...) ZP_DISPATCH(ZP_COPY_LADD, kind)(kind, __VA_ARGS__)
#define ZP_COPY_LADD_SCALAR(...)
#define ZP_COPY_LADD_NESTED(...)
// The lambda hands each clone to the target's own Add operation, so the two records do not share
// list items. A failure part-way leaves the clones already added in place.
#define ZP_COPY_LADD_LIST(kind, F, ...) \
  if (Failed(hr = record_detail::AddClones(f##F.Get(), [&](IPortalObject* c) { return target->Add##F(c); }))) return hr;

// Generates a record class's members from its field table, so a new row takes part in creation,
// storage and copying together. Base fields are initialised first and finalised last.
// QueryInterface answers accepted identifiers with one pointer, so these interfaces must form a
// single inheritance chain. AssignTo does nothing, and still succeeds, when the target lacks this
// interface; not even base fields are copied then. The self-copy test must precede the list
// clearing, which would otherwise empty the source. A failure part-way is not rolled back.
#define ZP_DEFINE_CLASS(cls, base, intf, pintf, guid, reg)                                          \
  PORTAL_FIELDS_##cls(ZP_CHECK_ROW)                                                                 \
  const TSerializableClass cls::SerializableClass{                                                  \
      #cls, &base::SerializableClass, []() -> TSerializable* { return NewInstance<cls>(); }};       \
  const TSerializableClass& cls::ClassType() const { return SerializableClass; }                    \
  cls::cls() = default;                                                                             \
  cls::~cls() = default;                                                                            \
  HRESULT cls::QueryInterface(const GUID& iid, void** object) {                                     \
    if (!object) return E_POINTER;                                                                  \
    *object = nullptr;                                                                              \
    if (iid != IInterface::IID && !intf##_Impl<cls, intf>::ImplementsIID(iid)) return E_NOINTERFACE; \
    *object = PortalInterface();                                                                    \
    AddRef();                                                                                       \
    return S_OK;                                                                                    \
  }                                                                                                 \
  int32_t cls::AddRef() { return TSerializable::AddRef(); }                                         \
  int32_t cls::Release() { return TSerializable::Release(); }                                       \
  void cls::AutoInitialize() {                                                                      \
    base::AutoInitialize();                                                                         \
    PORTAL_FIELDS_##cls(ZP_INIT)                                                                    \
  }                                                                                                 \
  void cls::AutoFinalize() {                                                                        \
    PORTAL_FIELDS_##cls(ZP_FINAL) base::AutoFinalize();                                             \
  }                                                                                                 \
  void cls::Serialize(TSerializer* serializer) {                                                    \
    base::Serialize(serializer);                                                                    \
    PORTAL_FIELDS_##cls(ZP_WRITE)                                                                   \
  }                                                                                                 \
  void cls::DeSerialize(TSerializer* serializer) {                                                  \
    base::DeSerialize(serializer);                                                                  \
    PORTAL_FIELDS_##cls(ZP_READ)                                                                    \
  }                                                                                                 \
  ComPtr<IPortalObject> cls::CreateNew() { return ComPtr<IPortalObject>(NewInstance<cls>()->PortalInterface()); } \
  HRESULT cls::AssignTo(IPortalObject* targetObject) {                                              \
    return PortalCall([&]() -> HRESULT {                                                            \
      ComPtr<intf> target;                                                                          \
      if (!Supports<intf>(targetObject, target)) return S_OK;                                       \
      TPortalSerializable* targetRecord = nullptr;                                                  \
      if (Succeeded(target->GetObject(&targetRecord)) && targetRecord == this) return S_OK;         \
      HRESULT hr = base::AssignTo(targetObject);                                                    \
      if (Failed(hr)) return hr;                                                                    \
      PORTAL_FIELDS_##cls(ZP_COPY_SCALAR)                                                           \
      PORTAL_FIELDS_##cls(ZP_COPY_NESTED)                                                           \
      PORTAL_FIELDS_##cls(ZP_COPY_LCLEAR)                                                           \
      PORTAL_FIELDS_##cls(ZP_COPY_LADD)                                                             \
      return hr;                                                                                    \
    });                                                                                             \
  }

// One TPortalRecordInfo initialiser per class row.
#define ZP_RECORD_INFO(cls, base, intf, pintf, guid, reg) \
  {#cls, #base, #intf, #pintf, intf::IID, reg, {ZP_OWN_OPERATIONS(cls, ZP_OPNAME)}, &cls::SerializableClass},

