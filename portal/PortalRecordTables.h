// Every portal record class, family by family, in registration order. A record family adds its
// table file here and its class rows to PORTAL_RECORD_CLASSES; nothing else is written by hand.
#pragma once

#include "portal/records/CommonRecords.def"

#define PORTAL_RECORD_CLASSES(R) PORTAL_RECORDS_COMMON(R)
