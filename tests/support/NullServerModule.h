// A server module that does nothing: every operation succeeds with nil, zero, false or empty
// results. Tests derive from it and override what they need. Host-owned, like TNullClient.
#pragma once

#include "common/RT_ClientServerInterface.h"

class TNullServerModule : public IServerModule {
 public:
  TNullServerModule() = default;
  // One module is known by its address, so copies are forbidden for this class and for those
  // derived from it.
  TNullServerModule(const TNullServerModule&) = delete;
  TNullServerModule& operator=(const TNullServerModule&) = delete;
  virtual ~TNullServerModule() = default;

  // Answers IInterface and IServerModule.
  HRESULT QueryInterface(const GUID& iid, void** obj) override;
  // The returned number is no real count and should not be used to decide when to free the module.
  int32_t AddRef() override;
  int32_t Release() override;

  HRESULT ApplicationIdle() override;
  HRESULT ReceiveNotification(INotification* notification) override;
  HRESULT CreateDocument(const std::string& kind, const std::string& fileName, IServerDocument** document) override;
  HRESULT DestroyDocument(IServerDocument* document) override;
  HRESULT GetClient(IClient** client) override;
  HRESULT GetCommandLauncher(ICommandLauncher** launcher) override;
  HRESULT GetDocumentCount(int32_t& count) override;
  HRESULT GetDocuments(int32_t index, IServerDocument** document) override;
  // The leading colons pick the global HMODULE, even if a nearer scope declares the same name.
  HRESULT GetHandle(::HMODULE& handle) override;
  HRESULT GetModuleName(std::string& name) override;
  HRESULT GetProcessControl(IProcessControl** control) override;
  HRESULT GetViewCount(int32_t& count) override;
  HRESULT GetViews(int32_t index, IServerView** view) override;
  HRESULT CreateOptionsView(const std::string& name, IDocumentOptionsView** view) override;
  HRESULT CreateServerView(const std::string& name, IServerView** view) override;
  HRESULT CreateServerDocView(const std::string& name, IServerDocument* document, IServerDocumentView** view) override;
  HRESULT RemoveServerView(IServerView* view) override;
  HRESULT AddServerView(IServerView* view) override;
  HRESULT CreateDocumentShowOrHide(const std::string& kind, const std::string& fileName, bool show,
                                   IServerDocument** document) override;
};
