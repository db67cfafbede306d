#include "tests/support/NullServerDocument.h"

#include "tests/support/HostOwned.h"

HRESULT TNullServerDocument::QueryInterface(const GUID& iid, void** obj) {
  // The cast turns this into an IServerDocument pointer before it goes to the helper, because a
  // caller reads the untyped result as an interface pointer and not as a TNullServerDocument.
  return AnswerInterface(static_cast<IServerDocument*>(this), iid, obj, {IInterface::IID, IServerDocument::IID});
}

int32_t TNullServerDocument::AddRef() { return 1; }

// Never reports zero and never deletes, so a document on the stack survives any number of calls.
int32_t TNullServerDocument::Release() { return 1; }

HRESULT TNullServerDocument::AddView(IServerDocumentView* /*view*/) { return S_OK; }

// The value is dropped, so GetModified still answers false after SetModified(true). SetIsShown and
// SetBeingClosed relate to their getters in the same way.
HRESULT TNullServerDocument::SetModified(bool /*modified*/) { return S_OK; }

HRESULT TNullServerDocument::SetIsShown(bool /*shown*/) { return S_OK; }

HRESULT TNullServerDocument::SetBeingClosed(bool /*beingClosed*/) { return S_OK; }

HRESULT TNullServerDocument::Focus() { return S_OK; }

// Returns S_OK with loaded false: the call worked, but no file was loaded. Code that checks only
// the HRESULT would take this for a successful load.
HRESULT TNullServerDocument::DoFileLoad(bool& loaded) {
  loaded = false;
  return S_OK;
}

HRESULT TNullServerDocument::DoFileSave(const std::string& /*kind*/, bool& saved) {
  saved = false;
  return S_OK;
}

HRESULT TNullServerDocument::SupportsReload(bool& supported) {
  supported = false;
  return S_OK;
}

// False here means that the document may not be closed. A test of a closing sequence that asks
// first has to override this with true.
HRESULT TNullServerDocument::GetCanClose(bool& canClose) {
  canClose = false;
  return S_OK;
}

// Stays 0 even after AddView, which keeps no list, so a loop over the views runs zero times.
HRESULT TNullServerDocument::GetCount(int32_t& viewCount) {
  viewCount = 0;
  return S_OK;
}

HRESULT TNullServerDocument::GetFileName(std::string& fileName) {
  fileName.clear();
  return S_OK;
}

// The new name is ignored and answer is emptied, so GetFileName goes on returning an empty text.
HRESULT TNullServerDocument::SetFileName(const std::string& /*fileName*/, std::string& answer) {
  answer.clear();
  return S_OK;
}

HRESULT TNullServerDocument::GetKind(std::string& kind) {
  kind.clear();
  return S_OK;
}

HRESULT TNullServerDocument::GetModified(bool& modified) {
  modified = false;
  return S_OK;
}

HRESULT TNullServerDocument::GetIsShown(bool& shown) {
  shown = false;
  return S_OK;
}

HRESULT TNullServerDocument::GetBeingClosed(bool& beingClosed) {
  beingClosed = false;
  return S_OK;
}

// Always 0, also after SetFileModifiedDate or UpdateModifiedDate. A test that compares dates has
// to supply its own.
HRESULT TNullServerDocument::GetFileModifiedDate(TDateTime& date) {
  date = 0;
  return S_OK;
}

HRESULT TNullServerDocument::UpdateModifiedDate() { return S_OK; }

HRESULT TNullServerDocument::GetServerModule(IServerModule** module) { return Nil(module); }

// The index is not checked against GetCount, so a negative or too large one is answered just like
// 0.
HRESULT TNullServerDocument::GetView(int32_t /*index*/, IServerDocumentView** view) { return Nil(view); }

HRESULT TNullServerDocument::GetViewByName(const std::string& /*name*/, IServerDocumentView** view) {
  return Nil(view);
}

// No views are held, so the notification is passed on to nobody.
HRESULT TNullServerDocument::NotifyViews(INotification* /*notification*/) { return S_OK; }

HRESULT TNullServerDocument::GetSupportsOwnSave(bool& supported) {
  supported = false;
  return S_OK;
}

HRESULT TNullServerDocument::GetContextHelpTopicName(std::string& topic) {
  topic.clear();
  return S_OK;
}

HRESULT TNullServerDocument::SetFileModifiedDate(TDateTime /*date*/) { return S_OK; }

// False tells the caller that no one else owns the file, which lets it carry on.
HRESULT TNullServerDocument::WarnIfOwnedByOther(int32_t /*mode*/, bool& owned) {
  owned = false;
  return S_OK;
}

// Changes nothing that OwnsFile reports: that answer is false before and after this call.
HRESULT TNullServerDocument::AcquireFileOwnership() { return S_OK; }

HRESULT TNullServerDocument::ReleaseFileOwnership() { return S_OK; }

HRESULT TNullServerDocument::ReleaseDataFileHandle() { return S_OK; }

HRESULT TNullServerDocument::AcquireDataFileHandle() { return S_OK; }

HRESULT TNullServerDocument::OwnsFile(bool& owns) {
  owns = false;
  return S_OK;
}

HRESULT TNullServerDocument::DoSafeFileSave(const std::string& /*kind*/, bool& saved) {
  saved = false;
  return S_OK;
}

// Neither renames nor writes anything, and says so through saved.
HRESULT TNullServerDocument::DoSafeChangeFileNameAndSave(const std::string& /*newFileName*/,
                                                         const std::string& /*kind*/, bool& saved) {
  saved = false;
  return S_OK;
}

HRESULT TNullServerDocument::CreateSnippetFile(IServerDocumentView* /*view*/, const std::string& /*fileName*/,
                                               int32_t /*wholeDocument*/, bool /*contextSensitive*/, bool& created) {
  created = false;
  return S_OK;
}

HRESULT TNullServerDocument::ZoomSnippetContents() { return S_OK; }

HRESULT TNullServerDocument::GetSnippetView(IServerDocumentView** view) { return Nil(view); }

HRESULT TNullServerDocument::PlaceSnippet(const std::string& /*snippetFile*/, IServerDocumentView* /*target*/) {
  return S_OK;
}

HRESULT TNullServerDocument::CanPlaceSnippet(const std::string& /*snippetDocument*/, bool& canPlace) {
  canPlace = false;
  return S_OK;
}

// Agrees with CreateSnippetFile, which reports created as false for the same inputs.
HRESULT TNullServerDocument::CanCreateSnippet(IServerDocumentView* /*view*/, int32_t /*wholeDocument*/,
                                              bool /*contextSensitive*/, bool& canCreate) {
  canCreate = false;
  return S_OK;
}

HRESULT TNullServerDocument::DocumentDirectoryChanged() { return S_OK; }

HRESULT TNullServerDocument::GetDocumentModifiedDate(TDateTime& date) {
  date = 0;
  return S_OK;
}
