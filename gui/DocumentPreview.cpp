/*
 * Creates the preview manager and the preview hint, and hands each out under its server interface
 * as the same object, with no separate adapter behind it.
 */
#include "gui/DocumentPreview.h"

ComPtr<IDocumentPreviewManager> TDocumentPreviewManager::GetAdapterInterface() {
  return ComPtr<IDocumentPreviewManager>(this);
}

// No previews are kept yet, so no document event changes anything.
void TDocumentPreviewManager::HandleDocumentLoading(IServerDocument*) {}
void TDocumentPreviewManager::HandleDocumentClosing(IServerDocument*) {}
void TDocumentPreviewManager::HandleDocumentSaved(IServerDocument*) {}

ComPtr<IDocumentPreviewHint> TDocumentPreviewHint::GetAdapterInterface() { return ComPtr<IDocumentPreviewHint>(this); }

// Answers the class rather than the interface, so that the holder can call the three document
// event methods on it directly.
ComPtr<TDocumentPreviewManager> CreateDocumentPreviewManager() {
  return ComPtr<TDocumentPreviewManager>(NewInstance<TDocumentPreviewManager>());
}

ComPtr<TDocumentPreviewHint> CreateDocumentPreviewHint() {
  return ComPtr<TDocumentPreviewHint>(NewInstance<TDocumentPreviewHint>());
}
