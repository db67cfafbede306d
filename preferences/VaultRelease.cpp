// Releasing a folder as a new revision of a vault item.
#include "preferences/VaultRelease.h"

#include "common/Rt_EDMS.h"

namespace {

// Answers false so that a caller can set the text and leave in one statement.
bool Fail(std::string& errorText, const char* text) {
  errorText = text;
  return false;
}

}  // namespace

// Failure has two forms: a failing status raises through OleCheck, while a missing object or a
// refused release answers false with a text that is never empty. On true the text is empty.
bool ReleaseToVaultItem(const std::string& vaultGUID, const std::string& revisionGUID, const std::string& folder,
                        std::string& errorText, IInterface* context, const std::string& secondText) {
  errorText.clear();
  ComPtr<IEDMS_VaultManager> manager;
  OleCheck(GetEDMSVaultManager(manager.Put()));
  if (!manager) return Fail(errorText, "Failed to reach vault manager.");
  ComPtr<IEDMS_Vault> vault;
  OleCheck(manager->Slot7(vaultGUID, vault.Put()));
  if (!vault) return Fail(errorText, "Target vault is not installed.");
  ComPtr<IULB_ItemRevision> revision;
  OleCheck(vault->GetItemRevision(revisionGUID, revision.Put()));
  // Without a revision the item stays nil too, so one test covers both cases.
  ComPtr<IULB_Item> item;
  if (revision) OleCheck(revision->GetItem(item.Put()));
  if (!item) return Fail(errorText, "Failed to retrieve item revision.");

  ComPtr<IEDMS_ReleaseRequest> request;
  OleCheck(vault->CreateReleaseRequest(request.Put()));
  if (!request) return Fail(errorText, "The vault gave no release request.");
  // Empty texts are left out of the request instead of being set as empty entries.
  if (!folder.empty()) OleCheck(request->SetEntry(1, folder));
  if (!secondText.empty()) OleCheck(request->SetEntry(3, secondText));
  ComPtr<IEDMS_ReleaseResult> result;
  OleCheck(vault->ReleaseItem(item.Get(), context, request.Get(), result.Put()));
  // A missing result leaves the status nil as well, and the release then counts as failed.
  ComPtr<IEDMS_OperationStatus> status;
  if (result) OleCheck(result->GetStatus(status.Put()));
  if (!status) return Fail(errorText, "The vault gave no result for the release.");
  bool succeeded = false;
  OleCheck(status->GetSucceeded(succeeded));
  if (succeeded) return true;
  OleCheck(status->GetMessage(errorText));
  // The vault may refuse without a message; this keeps the caller from showing an empty error.
  if (errorText.empty()) errorText = "The vault refused the release.";
  return false;
}
