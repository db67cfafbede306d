/*
 * Each creator builds nothing and answers an empty ComPtr, which callers must test.
 */
#include "vfs/docdata/DocumentDataServerViews.h"

ComPtr<IServerView> CreateFavoritesPanelView() { return nullptr; }
ComPtr<IServerView> CreateSnippetsPanelView() { return nullptr; }
