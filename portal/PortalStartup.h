// The early-start step of the portal client, run once before any record is serialised: the
// serialiser's number format, then "schema", then the record classes (common and FIN first, then
// the families in table order). The portal library's own step (its cache folder) follows it.
#pragma once

namespace portal {

void PortalEarlyStart();

}  // namespace portal
