#include "tests/support/NullServerModule.h"

#include "tests/support/HostOwned.h"

HRESULT TNullServerModule::QueryInterface(const GUID& iid, void** obj) {
  // Only these two interfaces are offered. A derived module with another one must override this
  // method.
  return AnswerInterface(this, iid, obj, {IInterface::IID, IServerModule::IID});
}

int32_t TNullServerModule::AddRef() { return 1; }

int32_t TNullServerModule::Release() { return 1; }

HRESULT TNullServerModule::ApplicationIdle() { return S_OK; }

HRESULT TNullServerModule::ReceiveNotification(INotification* /*notification*/) { return S_OK; }

// Returns Nil's status and makes no document, so callers have to test the pointer before they use
// it. There is also nothing to hand to DestroyDocument afterwards.
HRESULT TNullServerModule::CreateDocument(const std::string& /*kind*/, const std::string& /*fileName*/,
                                          IServerDocument** document) {
  return Nil(document);
}

HRESULT TNullServerModule::DestroyDocument(IServerDocument* /*document*/) { return S_OK; }

HRESULT TNullServerModule::GetClient(IClient** client) { return Nil(client); }

HRESULT TNullServerModule::GetCommandLauncher(ICommandLauncher** launcher) { return Nil(launcher); }

HRESULT TNullServerModule::GetDocumentCount(int32_t& count) {
  count = 0;
  return S_OK;
}

// The index goes unchecked. It matches a count of 0, for which no index is valid.
HRESULT TNullServerModule::GetDocuments(int32_t /*index*/, IServerDocument** document) { return Nil(document); }

HRESULT TNullServerModule::GetHandle(HMODULE& handle) {
  // The literal 0 gives a null handle, so no loaded library is associated with this module.
  handle = 0;
  return S_OK;
}

HRESULT TNullServerModule::GetModuleName(std::string& name) {
  name.clear();
  return S_OK;
}

HRESULT TNullServerModule::GetProcessControl(IProcessControl** control) { return Nil(control); }

HRESULT TNullServerModule::GetViewCount(int32_t& count) {
  count = 0;
  return S_OK;
}

HRESULT TNullServerModule::GetViews(int32_t /*index*/, IServerView** view) { return Nil(view); }

HRESULT TNullServerModule::CreateOptionsView(const std::string& /*name*/, IDocumentOptionsView** view) {
  return Nil(view);
}

HRESULT TNullServerModule::CreateServerView(const std::string& /*name*/, IServerView** view) { return Nil(view); }

// Both the view name and the document are ignored, so a null document is accepted as well.
HRESULT TNullServerModule::CreateServerDocView(const std::string& /*name*/, IServerDocument* /*document*/,
                                               IServerDocumentView** view) {
  return Nil(view);
}

HRESULT TNullServerModule::RemoveServerView(IServerView* /*view*/) { return S_OK; }

// The view is not kept, so GetViewCount still gives 0 and the caller's pointer is not used later.
HRESULT TNullServerModule::AddServerView(IServerView* /*view*/) { return S_OK; }

// Gives the same answer as CreateDocument, whichever way show is set.
HRESULT TNullServerModule::CreateDocumentShowOrHide(const std::string& /*kind*/, const std::string& /*fileName*/,
                                                    bool /*show*/, IServerDocument** document) {
  return Nil(document);
}
