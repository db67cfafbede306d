// The interfaces of the portal records. Every record is a counted object reached through its own
// GUID interface, derived from IPortalObject; the operations return a status (0, or E_UNEXPECTED
// when anything failed inside) and give results through out-parameters. A record interface adds,
// after its parent's operations: a setter per scalar field, a getter per scalar field, a getter per
// nested record, then per list field Get<L>Count, Get<L>, Clear<L>, Add<L>, Delete<L> grouped by
// kind. The interfaces below IPortalObject and the enumerations of record fields come from the
// record tables.
#pragma once

#include <cstdint>
#include <string>

#include "common/RT_DateTime.h"
#include "platform/ComBase.h"
#include "portal/PortalRecordMacros.h"
#include "portal/PortalRecordTables.h"

namespace portal {

class TPortalSerializable;

struct IPortalObject : IInterface {
  static constexpr GUID IID = MakeGUID("{4AA8699F-D5DE-47F0-B589-8CA53DA3D08F}");
  // A deep copy: a new record of the same class with this one's values, lists and nested records.
  virtual HRESULT Clone(IPortalObject** copy) = 0;
  // Copies this record's values into a record of the same kind; another kind is left alone.
  virtual HRESULT AssignTo(IPortalObject* target) = 0;
  // The record object behind the interface (not counted; it lives while the interface does).
  virtual HRESULT GetObject(TPortalSerializable** object) = 0;
  // The class name, such as "TResult_Login".
  virtual HRESULT GetClassName(std::string& name) = 0;

 protected:
  ~IPortalObject() = default;
};

PORTAL_RECORD_ENUMS(ZP_DECLARE_ENUM)

PORTAL_RECORD_CLASSES(ZP_FORWARD_INTERFACE)
PORTAL_RECORD_CLASSES(ZP_DECLARE_INTERFACE)

}  // namespace portal
