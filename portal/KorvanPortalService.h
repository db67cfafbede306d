// The portal record classes. TPortalSerializable is the root; every class below it comes from the
// record tables (PortalRecordTables.h): its fields, the implementation of its interface in slot
// order, Serialize/DeSerialize/AssignTo/CreateNew/AutoInitialize/AutoFinalize and its registration.
//
// Records are counted: create them with NewInstance<T>() (or CreateNew / Clone / a serialiser
// reading a list), hold them through their interface. Every interface operation catches what is
// thrown inside and answers E_UNEXPECTED.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/InterfaceList.h"
#include "portal/PortalCall.h"
#include "portal/Rt_PortalObjectsInterfaces.h"
#include "portal/Serializer.h"

namespace portal {

// IPortalObject for a record class Self whose own interface is I.
template <class Self, class I>
class IPortalObject_Impl : public I {
 public:
  static bool ImplementsIID(const GUID& iid) { return iid == IPortalObject::IID; }

  HRESULT Clone(IPortalObject** copy) override {
    if (!copy) return E_POINTER;
    *copy = nullptr;
    return PortalCall([&] {
      ComPtr<IPortalObject> fresh = self().CreateNew();
      const HRESULT hr = self().AssignTo(fresh.Get());
      if (Succeeded(hr)) *copy = fresh.Detach();
      return hr;
    });
  }
  HRESULT GetObject(TPortalSerializable** object) override {
    if (!object) return E_POINTER;
    *object = &self();
    return S_OK;
  }
  HRESULT GetClassName(std::string& name) override {
    return PortalCall([&] { name = self().ClassName(); });
  }

 protected:
  Self& self() { return static_cast<Self&>(*this); }
};

class TPortalSerializable : public TSerializable, public IPortalObject_Impl<TPortalSerializable, IPortalObject> {
  ZP_SERIALIZABLE(TPortalSerializable, TSerializable)

 public:
  HRESULT QueryInterface(const GUID& iid, void** object) override;
  int32_t AddRef() override { return TSerializable::AddRef(); }
  int32_t Release() override { return TSerializable::Release(); }

  // A new instance of this object's class (serialisable constructor).
  virtual ComPtr<IPortalObject> CreateNew();
  // The status of copying this record's values into `target`; the root copies nothing.
  HRESULT AssignTo(IPortalObject* target) override;

  IPortalObject* PortalInterface() { return this; }
};

namespace record_detail {
// Writes / reads a nested record's object under `name`.
void WriteNested(TSerializer* serializer, std::string_view name, IPortalObject* nested);
void ReadNested(TSerializer* serializer, std::string_view name, IPortalObject* nested);
// An encoded array of the entries that answer the item interface, through a temporary list.
void WriteRecordList(TSerializer* serializer, std::string_view name, TInterfaceList* list, const GUID& itemIID,
                     const TSerializableClass& itemClass);
// Reads an encoded array of the item class; the items answering the item interface are appended.
void ReadRecordList(TSerializer* serializer, std::string_view name, TInterfaceList* list, const GUID& itemIID,
                    const TSerializableClass& itemClass);
// Get<L>: the entry at `index` as the item interface (nil when it has none); raises for a bad index.
void GetListItem(TInterfaceList* list, int32_t index, const GUID& itemIID, void** item);
// Clones every entry that answers IPortalObject and hands each clone to `add`; the first failing
// status ends it.
template <class Add>
HRESULT AddClones(TInterfaceList* from, Add&& add) {
  for (int32_t i = 0, n = from ? from->GetCount() : 0; i < n; ++i) {
    ComPtr<IPortalObject> entry;
    if (!Supports<IPortalObject>(from->Get(i).Get(), entry)) continue;
    ComPtr<IPortalObject> copy;
    HRESULT hr = entry->Clone(copy.Put());
    if (Succeeded(hr)) hr = add(copy.Get());
    if (Failed(hr)) return hr;
  }
  return S_OK;
}
}  // namespace record_detail

// ---- Implementation passes -----------------------------------------------------------------------

#define ZP_IMPL_SETTER(kind, ...) ZP_DISPATCH(ZP_IMPL_SETTER, kind)(kind, __VA_ARGS__)
#define ZP_IMPL_SETTER_SCALAR(kind, F, ...)                      \
  HRESULT Set##F(ZP_IN(kind, __VA_ARGS__) value) override {      \
    return PortalCall([&] { this->owner().f##F = value; }); \
  }
#define ZP_IMPL_SETTER_NESTED(...)
#define ZP_IMPL_SETTER_LIST(...)

#define ZP_IMPL_GETTER(kind, ...) ZP_DISPATCH(ZP_IMPL_GETTER, kind)(kind, __VA_ARGS__)
#define ZP_IMPL_GETTER_SCALAR(kind, F, ...)                         \
  HRESULT Get##F(ZP_TYPE(kind, __VA_ARGS__) & value) override {     \
    value = ZP_TYPE(kind, __VA_ARGS__){};                           \
    return PortalCall([&] { value = this->owner().f##F; });   \
  }
#define ZP_IMPL_GETTER_NESTED(...)
#define ZP_IMPL_GETTER_LIST(...)

#define ZP_IMPL_NESTED(kind, ...) ZP_DISPATCH(ZP_IMPL_NESTED, kind)(kind, __VA_ARGS__)
#define ZP_IMPL_NESTED_SCALAR(...)
#define ZP_IMPL_NESTED_NESTED(kind, F, E, T, C, I)                          \
  HRESULT Get##F(I** value) override {                                      \
    if (!value) return E_POINTER;                                           \
    *value = nullptr;                                                       \
    return PortalCall([&] { this->owner().f##F.CopyTo(value); });     \
  }
#define ZP_IMPL_NESTED_LIST(...)

#define ZP_IMPL_LCOUNT(kind, ...) ZP_DISPATCH(ZP_IMPL_LCOUNT, kind)(kind, __VA_ARGS__)
#define ZP_IMPL_LCOUNT_SCALAR(...)
#define ZP_IMPL_LCOUNT_NESTED(...)
#define ZP_IMPL_LCOUNT_LIST(kind, F, E, T, C, I)                                      \
  HRESULT Get##F##Count(int32_t & count) override {                                   \
    count = 0;                                                                        \
    return PortalCall([&] { count = this->owner().f##F->GetCount(); });         \
  }

#define ZP_IMPL_LGET(kind, ...) ZP_DISPATCH(ZP_IMPL_LGET, kind)(kind, __VA_ARGS__)
#define ZP_IMPL_LGET_SCALAR(...)
#define ZP_IMPL_LGET_NESTED(...)
#define ZP_IMPL_LGET_LIST(kind, F, E, T, C, I)                                                       \
  HRESULT Get##F(int32_t index, I** item) override {                                                 \
    if (!item) return E_POINTER;                                                                     \
    *item = nullptr;                                                                                 \
    return PortalCall([&] {                                                                          \
      ::portal::record_detail::GetListItem(this->owner().f##F.Get(), index, I::IID,            \
                                           reinterpret_cast<void**>(item));                          \
    });                                                                                              \
  }

#define ZP_IMPL_LCLEAR(kind, ...) ZP_DISPATCH(ZP_IMPL_LCLEAR, kind)(kind, __VA_ARGS__)
#define ZP_IMPL_LCLEAR_SCALAR(...)
#define ZP_IMPL_LCLEAR_NESTED(...)
#define ZP_IMPL_LCLEAR_LIST(kind, F, E, T, C, I) \
  HRESULT Clear##F() override { return PortalCall([&] { this->owner().f##F->Clear(); }); }

#define ZP_IMPL_LADD(kind, ...) ZP_DISPATCH(ZP_IMPL_LADD, kind)(kind, __VA_ARGS__)
#define ZP_IMPL_LADD_SCALAR(...)
#define ZP_IMPL_LADD_NESTED(...)
#define ZP_IMPL_LADD_LIST(kind, F, E, T, C, I) \
  HRESULT Add##F(IPortalObject* item) override { return PortalCall([&] { this->owner().f##F->Add(item); }); }

#define ZP_IMPL_LDELETE(kind, ...) ZP_DISPATCH(ZP_IMPL_LDELETE, kind)(kind, __VA_ARGS__)
#define ZP_IMPL_LDELETE_SCALAR(...)
#define ZP_IMPL_LDELETE_NESTED(...)
#define ZP_IMPL_LDELETE_LIST(kind, F, E, T, C, I) \
  HRESULT Delete##F(int32_t index) override { return PortalCall([&] { this->owner().f##F->Delete(index); }); }

// The record's members.
#define ZP_FIELD(kind, ...) ZP_DISPATCH(ZP_FIELD, kind)(kind, __VA_ARGS__)
#define ZP_FIELD_SCALAR(kind, F, ...) ZP_TYPE(kind, __VA_ARGS__) f##F{};
#define ZP_FIELD_NESTED(kind, F, E, T, C, I) ComPtr<I> f##F;
#define ZP_FIELD_LIST(kind, F, E, T, C, I) ComPtr<TInterfaceList> f##F;

#define ZP_FORWARD_CLASS(cls, base, intf, pintf, guid, reg) class cls;

// The implementation of interface `intf` for a class Self, on top of its parent interface's. The
// operations reach the fields through owner(), the layer's own record class: every layer names
// its record Owner, so "Owner" looked up in Self would be ambiguous.
#define ZP_DECLARE_IMPL(cls, base, intf, pintf, guid, reg)                                        \
  template <class Self, class I>                                                                  \
  class intf##_Impl : public pintf##_Impl<Self, I> {                                              \
    using Owner = cls;                                                                            \
    Owner& owner() { return static_cast<Owner&>(this->self()); }                                  \
                                                                                                  \
   public:                                                                                        \
    static bool ImplementsIID(const GUID& iid) {                                                  \
      return iid == intf::IID || pintf##_Impl<Self, I>::ImplementsIID(iid);                       \
    }                                                                                             \
    ZP_OWN_OPERATIONS(cls, ZP_IMPL)                                                               \
  };

#define ZP_DECLARE_CLASS(cls, base, intf, pintf, guid, reg)                  \
  class cls : public base, public intf##_Impl<cls, intf> {                   \
    ZEB_CLASS_DESCRIPTOR(cls, base)                                          \
                                                                             \
   public:                                                                   \
    static const ::portal::TSerializableClass SerializableClass;             \
    const ::portal::TSerializableClass& ClassType() const override;          \
    cls();                                                                   \
    ~cls() override;                                                         \
    HRESULT QueryInterface(const GUID& iid, void** object) override;         \
    int32_t AddRef() override;                                               \
    int32_t Release() override;                                              \
    void AutoInitialize() override;                                          \
    void AutoFinalize() override;                                            \
    void Serialize(TSerializer* serializer) override;                        \
    void DeSerialize(TSerializer* serializer) override;                      \
    ComPtr<IPortalObject> CreateNew() override;                              \
    HRESULT AssignTo(IPortalObject* target) override;                        \
    intf* PortalInterface() { return this; }                                 \
                                                                             \
    PORTAL_FIELDS_##cls(ZP_FIELD)                                            \
  };

PORTAL_RECORD_CLASSES(ZP_FORWARD_CLASS)
PORTAL_RECORD_CLASSES(ZP_DECLARE_IMPL)
PORTAL_RECORD_CLASSES(ZP_DECLARE_CLASS)

// ---- Layout and registration ---------------------------------------------------------------------

struct TPortalRecordInfo {
  const char* ClassName;
  const char* BaseClassName;
  const char* InterfaceName;
  const char* ParentInterfaceName;
  GUID IID;
  const char* RegisteredName;  // empty for a class that is not registered
  std::vector<const char*> OwnOperations;  // the interface's own operations in slot order
  const TSerializableClass* Class;
};

// Every record class of the tables, in table order.
const std::vector<TPortalRecordInfo>& GetPortalRecordInfos();

// Registers every registered record class in table order (once).
void RegisterPortalRecordClasses();

}  // namespace portal
