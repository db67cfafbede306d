// The panels of the favourites and snippets as the collections manager sees them: server views
// named "Favorites" and "Snippets" that answer which model item is selected, and take one to
// select. Host-internal: the item crosses as a typed pointer and never reaches a plug-in; the
// manager checks that an answered item belongs to one of its collections before it uses it.
//
// The panels themselves are not in this build: their creators answer nil, which the application
// object takes as "no panel".
#pragma once

#include "common/RT_ClientServerInterface.h"

class TDocumentDataItem;

struct IFavoritesServerView : IServerView {
  static constexpr GUID IID = MakeGUID("{DE1E87D3-1400-4B82-A356-CEEA8CF9B194}");
  // The item of the panel's focused node; nil when there is none.
  virtual HRESULT GetCurrentItem(TDocumentDataItem*& item) = 0;
  // Focuses the item's node; nothing when the item has none.
  virtual HRESULT SetCurrentItem(TDocumentDataItem* item) = 0;

 protected:
  ~IFavoritesServerView() = default;
};

struct ISnippetsServerView : IServerView {
  static constexpr GUID IID = MakeGUID("{D251E173-4C1B-4976-8827-9475D3E594AD}");
  virtual HRESULT GetCurrentItem(TDocumentDataItem*& item) = 0;
  virtual HRESULT SetCurrentItem(TDocumentDataItem* item) = 0;

 protected:
  ~ISnippetsServerView() = default;
};

// Nil: the panels do not exist in this build.
ComPtr<IServerView> CreateFavoritesPanelView();
ComPtr<IServerView> CreateSnippetsPanelView();
