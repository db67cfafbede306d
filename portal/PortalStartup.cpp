/*
 * Sets up serialisation: the number format, then the XML classes, then the record classes.
 */
#include "portal/PortalStartup.h"

#include "portal/KorvanPortalService.h"
#include "portal/Serializer.h"
#include "portal/XMLDocument.h"

namespace portal {

void PortalEarlyStart() {
  InitializeSerializerNumberFormat();
  RegisterXMLSerializableClasses();
  RegisterPortalRecordClasses();
}

}  // namespace portal
