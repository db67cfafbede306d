// Helpers of the portal record tests: new records, their objects, and records written into and read
// from XML documents (every text written is checked to be well-formed XML).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "portal/KorvanPortalService.h"
#include "portal/XMLDocument.h"
#include "tests/portal/PortalTestSupport.h"

namespace portal_test {

// A new record of class T held through its interface I.
template <class I, class T>
ComPtr<I> NewRecord() {
  return ComPtr<I>(NewInstance<T>()->PortalInterface());
}

// A new record of a class reference, held as IPortalObject.
inline ComPtr<portal::IPortalObject> NewRecordOf(const portal::TSerializableClass& recordClass) {
  ComPtr<portal::IPortalObject> record;
  ComPtr<portal::TSerializable> object = recordClass.Create();
  EXPECT_EQ(object->QueryInterface(portal::IPortalObject::IID, record.PutVoid()), S_OK) << recordClass.ClassName;
  return record;
}

inline portal::TPortalSerializable* RecordObject(portal::IPortalObject* record) {
  portal::TPortalSerializable* object = nullptr;
  EXPECT_EQ(record->GetObject(&object), S_OK);
  return object;
}

// The record written into a new document with root `root`; Encoded set on the root when asked.
inline ComPtr<portal::TXMLDocument> WrittenDocument(portal::IPortalObject* record, bool encoded = true,
                                                    const char* root = "Result") {
  ComPtr<portal::TXMLDocument> doc(NewInstance<portal::TXMLDocument>(root));
  doc->Encoded = encoded;
  RecordObject(record)->Serialize(doc.Get());
  return doc;
}

// The text of such a document, checked to be well-formed.
inline std::string WriteRecord(portal::IPortalObject* record, bool encoded = true, const char* root = "Result") {
  std::string text = WriteText(WrittenDocument(record, encoded, root).Get());
  EXPECT_TRUE(ParsesAsXml(text));
  return text;
}

inline void ReadRecord(portal::IPortalObject* record, const std::string& text) {
  ComPtr<portal::TXMLDocument> doc = ParseDocument(text);
  RecordObject(record)->DeSerialize(doc.Get());
}

inline std::vector<std::string> ChildNames(const portal::TXMLElement* element) {
  std::vector<std::string> names;
  for (int i = 0; i < element->ChildCount(); ++i) names.push_back(element->GetProperty_ChildrenByIndex(i)->ElementName);
  return names;
}

// The own operations of a record interface as the machinery reports them, in slot order.
inline std::vector<std::string> OwnOperationsOf(const char* interfaceName) {
  for (const portal::TPortalRecordInfo& info : portal::GetPortalRecordInfos())
    if (std::string(info.InterfaceName) == interfaceName)
      return std::vector<std::string>(info.OwnOperations.begin(), info.OwnOperations.end());
  ADD_FAILURE() << "no interface " << interfaceName;
  return {};
}

// The vtable slot of a virtual operation, read from a pointer to member of its interface (the
// x86-64 form: the slot's byte offset plus one).
template <class Member>
int VtableSlot(Member member) {
  static_assert(sizeof(member) == 2 * sizeof(uintptr_t));
  uintptr_t raw[2];
  std::memcpy(raw, &member, sizeof raw);
  return static_cast<int>((raw[0] - 1) / sizeof(void*));
}

}  // namespace portal_test
