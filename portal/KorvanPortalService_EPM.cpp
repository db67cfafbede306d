// The EPM record family, defined from its record table (records/EpmRecords.def).
#include "portal/PortalRecordDefinitions.h"

namespace portal {
PORTAL_RECORDS_EPM(ZP_DEFINE_CLASS)
}  // namespace portal
