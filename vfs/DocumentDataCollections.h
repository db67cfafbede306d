// The favourites and snippets: their panels, which the application object hands to the GUI manager
// at start-up when the product asks for them, and the collections manager behind them.
//
// This build has neither panel yet: the creators answer nil, and the collections manager holds no
// collection (no current favourites or snippet folder). Main thread only.
#pragma once

#include "common/RT_ClientServerInterface.h"

// Nil: the panels do not exist in this build.
ComPtr<IServerView> CreateFavoritesPanelView();
ComPtr<IServerView> CreateSnippetsPanelView();

class TDocumentDataCollectionsManager {
 public:
  // The current favourites folder and snippet folder: nil, there are none.
  IInterface* GetCurrentDocViewFolder() const { return nullptr; }
  IInterface* GetCurrentSnippetFolder() const { return nullptr; }
};

// The process-wide manager, made on first use.
TDocumentDataCollectionsManager& GetDocumentDataCollectionsManager();
// Frees it when it exists (the end of a successful quit); the next request makes a new one.
void FreeDocumentDataCollectionsManager();
// Whether it exists now.
bool DocumentDataCollectionsManagerExists();
