// The PRT record family, defined from its record table (records/PrtRecords.def).
#include "portal/PortalRecordDefinitions.h"

namespace portal {
PORTAL_RECORDS_PRT(ZP_DEFINE_CLASS)
}  // namespace portal
