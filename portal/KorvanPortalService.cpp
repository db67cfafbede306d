/*
 * Gives portal records their common behaviour: interface lookup, creation of a fresh instance for
 * cloning, and reading and writing of nested records and lists. The helpers in record_detail
 * receive interfaces, while the serializer works on objects, so they convert between the two;
 * lists pass through a temporary TSerializableList in both directions. The record tables also
 * supply the class information from which registration is done.
 */
#include "portal/KorvanPortalService.h"

#include "portal/PortalRecordDefinitions.h"

#include <mutex>

namespace portal {

// ---- TPortalSerializable -------------------------------------------------------------------------

ZP_SERIALIZABLE_IMPL(TPortalSerializable, TSerializable)

HRESULT TPortalSerializable::QueryInterface(const GUID& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // The result is stored through PortalInterface() because the class has two bases, and the void
  // pointer must hold the interface's address, not the object's.
  if (iid != IInterface::IID && !ImplementsIID(iid)) return E_NOINTERFACE;
  *object = PortalInterface();
  AddRef();
  return S_OK;
}

// ClassType() is virtual, so a derived object yields its own class. The reference taken by
// QueryInterface keeps the instance alive after object releases its own.
ComPtr<IPortalObject> TPortalSerializable::CreateNew() {
  ComPtr<IPortalObject> fresh;
  ComPtr<TSerializable> object = ClassType().Create();
  object->QueryInterface(IPortalObject::IID, fresh.PutVoid());
  return fresh;
}

// Success here lets Clone hand out the fresh instance even though no values were copied.
HRESULT TPortalSerializable::AssignTo(IPortalObject*) { return S_OK; }

// ---- Shared steps of the generated operations ----------------------------------------------------

namespace record_detail {

namespace {
// The pointer returned carries no reference of its own, so the caller must keep entry alive while
// using it.
TPortalSerializable* ObjectOf(IInterface* entry) {
  ComPtr<IPortalObject> record;
  TPortalSerializable* object = nullptr;
  if (Supports<IPortalObject>(entry, record) && Succeeded(record->GetObject(&object))) return object;
  return nullptr;
}
}  // namespace

void WriteNested(TSerializer* serializer, std::string_view name, IPortalObject* nested) {
  if (TPortalSerializable* object = ObjectOf(nested)) serializer->WriteObject(name, object);
}

// Fills the object that is already there and creates none, so the nested record must exist before
// reading.
void ReadNested(TSerializer* serializer, std::string_view name, IPortalObject* nested) {
  if (TPortalSerializable* object = ObjectOf(nested)) serializer->ReadObject(name, object);
}

// A nil list still writes an array, an empty one. Of three entries whose second lacks the item
// interface, two are written.
void WriteRecordList(TSerializer* serializer, std::string_view name, TInterfaceList* list, const GUID& itemIID,
                     const TSerializableClass& itemClass) {
  ComPtr<TSerializableList> items(NewInstance<TSerializableList>(&itemClass, false));
  for (int32_t i = 0, n = list ? list->GetCount() : 0; i < n; ++i) {
    ComPtr<IInterface> entry = list->Get(i);
    ComPtr<IInterface> item;
    if (!entry || Failed(entry->QueryInterface(itemIID, item.PutVoid())) || !item) continue;
    if (TPortalSerializable* object = ObjectOf(entry.Get())) items->Add(object);
  }
  serializer->WriteEncodedArray(name, items.Get());
}

// Items are appended to what the list already holds, so a caller wanting a replacement clears it
// first.
void ReadRecordList(TSerializer* serializer, std::string_view name, TInterfaceList* list, const GUID& itemIID,
                    const TSerializableClass& itemClass) {
  ComPtr<TSerializableList> items(NewInstance<TSerializableList>(&itemClass, false));
  serializer->ReadEncodedArray(name, items.Get());
  for (int32_t i = 0; i < items->Count(); ++i) {
    ComPtr<IInterface> item;
    TSerializable* object = items->Get_Items(i);
    if (object && Succeeded(object->QueryInterface(itemIID, item.PutVoid())) && item) list->Add(item.Get());
  }
}

// A nil entry leaves *item untouched, so the caller sets it to nil beforehand, as the generated
// getters do.
void GetListItem(TInterfaceList* list, int32_t index, const GUID& itemIID, void** item) {
  ComPtr<IInterface> entry = list->Get(index);
  if (entry && Failed(entry->QueryInterface(itemIID, item))) *item = nullptr;
}

}  // namespace record_detail

// The common and FIN records; each family defines its classes in a source file of its own.
PORTAL_RECORDS_COMMON(ZP_DEFINE_CLASS)

const std::vector<TPortalRecordInfo>& GetPortalRecordInfos() {
  static const std::vector<TPortalRecordInfo> infos = {PORTAL_RECORD_CLASSES(ZP_RECORD_INFO)};
  return infos;
}

void RegisterPortalRecordClasses() {
  static std::once_flag once;
  // If a registration throws, the flag stays unset and the next call starts again from the first
  // record.
  std::call_once(once, [] {
    for (const TPortalRecordInfo& info : GetPortalRecordInfos())
      if (*info.RegisteredName) RegisterSerializableClass(info.RegisteredName, *info.Class);
  });
}

}  // namespace portal
