// Releasing a folder as a new revision of a vault item, through the vault library's manager
// (common/Rt_EDMS.h). The client releases its preferences archive this way. The rest of the
// revision link (the link's text form, the revision frame and dialog, the revision-aspect service)
// is not built yet; preferences/RevisionInfo.h answers whether a file carries a link.
#pragma once

#include <string>

#include "platform/ComBase.h"

// Releases `folder` as a new revision of the item that the revision `revisionGUID` of the vault
// `vaultGUID` belongs to. The release request gets the folder as entry 1 (when not empty) and
// `secondText` as entry 3 (when not empty); the vault runs the release of the item with `context`
// (may be nil) and the request. True when the release's status reports success. Otherwise false
// with errorText naming why: "Failed to reach vault manager.", "Target vault is not installed.",
// "Failed to retrieve item revision.", the vault's own message, or (when the vault answers no
// request, result or status) a sentence saying so. errorText is emptied first. A failing status of
// the library raises EOleError.
bool ReleaseToVaultItem(const std::string& vaultGUID, const std::string& revisionGUID, const std::string& folder,
                        std::string& errorText, IInterface* context = nullptr, const std::string& secondText = {});
