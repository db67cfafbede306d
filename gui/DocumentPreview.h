// The document preview manager and the preview hint, as the application object makes them while it
// is built and feeds them the document notifications. This build keeps no previews yet: the
// manager owns no preview images and no worker thread, the three document events change nothing,
// and the hint shows none of its windows. Servers reach both through their interfaces (IClient GetDocumentPreviewManager and
// GetDocumentPreviewHint). Main thread only.
#pragma once

#include "common/RT_AbstractObject.h"
#include "common/RT_ClientServerInterface.h"

class TDocumentPreviewManager : public TDispatchObject, public IDocumentPreviewManager {
  ZEB_CLASS(TDocumentPreviewManager, TDispatchObject, IDocumentPreviewManager)

 public:
  TDocumentPreviewManager() = default;

  // The object as servers see it.
  ComPtr<IDocumentPreviewManager> GetAdapterInterface();
  void HandleDocumentLoading(IServerDocument* document);
  void HandleDocumentClosing(IServerDocument* document);
  void HandleDocumentSaved(IServerDocument* document);
};

class TDocumentPreviewHint : public TDispatchObject, public IDocumentPreviewHint {
  ZEB_CLASS(TDocumentPreviewHint, TDispatchObject, IDocumentPreviewHint)

 public:
  TDocumentPreviewHint() = default;

  ComPtr<IDocumentPreviewHint> GetAdapterInterface();

  // No window is built yet: nothing shows and nothing is active.
  HRESULT Get_ActivatedPath(std::string& path) override { return path.clear(), S_OK; }
  HRESULT Get_ActivatedPos(int32_t& x, int32_t& y) override { return x = y = -1, S_OK; }
  HRESULT ActivateDocumentPath(const std::string&, int32_t, int32_t) override { return S_OK; }
  HRESULT ActivateDocumentPreview(const std::string&, int32_t, int32_t, int32_t) override { return S_OK; }
  HRESULT ActivateDocumentChooser(const std::string&, int32_t, int32_t) override { return S_OK; }
  HRESULT DeActivate(int32_t) override { return S_OK; }
};

// New objects, one counted reference for the caller.
ComPtr<TDocumentPreviewManager> CreateDocumentPreviewManager();
ComPtr<TDocumentPreviewHint> CreateDocumentPreviewHint();
