/*
 * Keeps one collections manager behind a static pointer that the getter fills on demand and the
 * free call empties.
 */
#include "vfs/DocumentDataCollections.h"

#include <memory>

namespace {

// Returned by reference so that callers can replace the pointer itself.
std::unique_ptr<TDocumentDataCollectionsManager>& Manager() {
  static std::unique_ptr<TDocumentDataCollectionsManager> manager;
  return manager;
}

}  // namespace

ComPtr<IServerView> CreateFavoritesPanelView() { return nullptr; }
ComPtr<IServerView> CreateSnippetsPanelView() { return nullptr; }

TDocumentDataCollectionsManager& GetDocumentDataCollectionsManager() {
  if (!Manager()) Manager() = std::make_unique<TDocumentDataCollectionsManager>();
  return *Manager();
}

// References obtained earlier are invalid after this.
void FreeDocumentDataCollectionsManager() { Manager().reset(); }
bool DocumentDataCollectionsManagerExists() { return Manager() != nullptr; }
