// Every portal record class, family by family, in registration order.
//
// A record family adds only tables:
//   1. a table file portal/records/<Family>Records.def with its class rows (PORTAL_RECORDS_<FAMILY>),
//      one field table per class (PORTAL_FIELDS_<class>) and, when it has enumerations, its
//      enumeration table (PORTAL_ENUMS_<FAMILY>), in the form CommonRecords.def describes;
//   2. its include below, its class rows appended to PORTAL_RECORD_CLASSES (which gives the
//      interfaces, the class declarations, the layout report and the registration order) and its
//      enumeration rows appended to PORTAL_RECORD_ENUMS;
//   3. a source file portal/KorvanPortalService_<Family>.cpp holding
//        #include "portal/PortalRecordDefinitions.h"
//        namespace portal { PORTAL_RECORDS_<FAMILY>(ZP_DEFINE_CLASS) }
// Classes come after their base class; item and nested classes may come anywhere.
#pragma once

#include "portal/records/CommonRecords.def"
#include "portal/records/EpmRecords.def"
#include "portal/records/PrtRecords.def"

#define PORTAL_RECORD_CLASSES(R) PORTAL_RECORDS_COMMON(R) PORTAL_RECORDS_PRT(R) PORTAL_RECORDS_EPM(R)

#define PORTAL_RECORD_ENUMS(E) PORTAL_ENUMS_EPM(E)
