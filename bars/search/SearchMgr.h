// The process-wide search manager: it keeps the registered search providers, runs a query over all
// of them in registration order and groups their hits by group name (any case; a group is named
// as first reported and holds every provider's items of that name, in the order reported).
//
// Plug-ins reach it as ISearchManager through the application object and register providers of
// their own; the search box runs its queries through Search. The host's own providers (commands,
// reference designs, panels) are not part of this build: until they come, only registered
// providers are asked. Main thread only, apart from making the singleton.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/RT_AbstractObject.h"
#include "common/RT_SearchInterfaces.h"

struct TSearchMatchItem {
  ComPtr<ISearchProvider> Provider;
  std::string ItemId;
};

class TSearchMatchGroup {
 public:
  explicit TSearchMatchGroup(std::string group) : FGroup(std::move(group)) {}
  const std::string& Group() const { return FGroup; }
  const std::vector<TSearchMatchItem>& Results() const { return FResults; }
  void Add(TSearchMatchItem item) { FResults.push_back(std::move(item)); }

 private:
  std::string FGroup;
  std::vector<TSearchMatchItem> FResults;
};

// The hits of one search, groups in the order their names were first reported.
class TSearchMatches {
 public:
  // The group of that name without regard to case; nil when there is none.
  TSearchMatchGroup* GetGroup(const std::string& name) const;
  TSearchMatchGroup& AddGroup(const std::string& name);
  int GetCount() const { return static_cast<int>(FItems.size()); }
  // Raises for an index outside the list.
  TSearchMatchGroup& GetItems(int index) const;

 private:
  std::vector<std::unique_ptr<TSearchMatchGroup>> FItems;
};

// The results object handed to one provider's Search: what it adds, in order.
class TSearchResults final : public TReferencedObject, public ISearchResults {
  ZEB_CLASS(TSearchResults, TReferencedObject, ISearchResults)

 public:
  struct TSearchResultItem {
    std::string Group;
    std::string ItemId;
  };
  HRESULT Add(const std::string& groupName, const std::string& itemId) override;
  const std::vector<TSearchResultItem>& Results() const { return FResults; }
  void Clear() { FResults.clear(); }

 private:
  std::vector<TSearchResultItem> FResults;
};

// Receives the matches of a search; nil matches when no provider reported a hit.
using TSearchResultsEvent = std::function<void(const TSearchMatches* matches)>;

class TSearchManager final : public TDispatchObject, public ISearchManager {
  ZEB_CLASS(TSearchManager, TDispatchObject, ISearchManager)

 public:
  HRESULT RegisterProvider(ISearchProvider* provider) override;
  HRESULT UnregisterProvider(ISearchProvider* provider) override;

  // Runs the whole search before it returns: the previous search is cancelled and its matches
  // dropped, every provider is asked in order (a failing provider keeps what it added before it
  // failed, and the next is asked), then the callback receives the matches.
  void Search(const std::string& query, TSearchResultsEvent onResults);
  // Forgets the callback of the running search.
  void CancelSearch();
  // The matches of the last search; nil when it found nothing.
  const TSearchMatches* Matches() const { return FMatches.get(); }
  int ProviderCount() const { return static_cast<int>(FProviders.size()); }

 private:
  std::vector<ComPtr<ISearchProvider>> FProviders;
  std::unique_ptr<TSearchMatches> FMatches;
  TSearchResultsEvent FOnSearchResults;
};

// The one search manager of the process, made on first use (thread-safely) and kept to the end.
TSearchManager& GlobalSearchManager();
// Whether it has been made (closing a search box need not make it to cancel).
bool SearchManagerCreated();
