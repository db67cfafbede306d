// The document preview manager and the preview hint, as the application object makes them while it
// is built and feeds them the document notifications. This build keeps no previews yet: the
// manager owns no preview images and no worker thread, and the three document events change
// nothing. Servers reach both through their interfaces (IClient GetDocumentPreviewManager and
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
};

// New objects, one counted reference for the caller.
ComPtr<TDocumentPreviewManager> CreateDocumentPreviewManager();
ComPtr<TDocumentPreviewHint> CreateDocumentPreviewHint();
