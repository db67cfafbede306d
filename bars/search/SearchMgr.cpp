/*
 * Passes a query to each registered provider in turn and sorts the hits into named groups for one
 * callback. Search drives it: a scratch results object collects what one provider adds, those hits
 * are copied into the match groups, and the whole set goes to the callback at the end. The set
 * stays with the manager until the next search drops it.
 */
#include "bars/search/SearchMgr.h"

#include <algorithm>
#include <atomic>

#include "base/RT_Exceptions.h"
#include "base/RT_Text.h"
#include "platform/SafeCall.h"

// ---- TSearchMatches ----

TSearchMatchGroup* TSearchMatches::GetGroup(const std::string& name) const {
  // Case is ignored, so hits for "Parts" and "PARTS" land in whichever group was added first.
  for (const auto& group : FItems)
    if (SameText(group->Group(), name)) return group.get();
  return nullptr;
}

TSearchMatchGroup& TSearchMatches::AddGroup(const std::string& name) {
  FItems.push_back(std::make_unique<TSearchMatchGroup>(name));
  return *FItems.back();
}

TSearchMatchGroup& TSearchMatches::GetItems(int index) const {
  if (index < 0 || index >= GetCount())
    throw Exception("Search match group index " + std::to_string(index) + " out of bounds (" +
                    std::to_string(GetCount()) + " groups)");
  return *FItems[static_cast<size_t>(index)];
}

// ---- TSearchResults ----

HRESULT TSearchResults::Add(const std::string& groupName, const std::string& itemId) {
  return SafeCall([&] { FResults.push_back({groupName, itemId}); });
}

// ---- TSearchManager ----

HRESULT TSearchManager::RegisterProvider(ISearchProvider* provider) {
  return SafeCall([&] {
    if (!provider) throw Exception("No search provider was given");
    // Duplicates are not filtered: a provider registered twice is asked twice and takes two
    // UnregisterProvider calls to remove.
    FProviders.emplace_back(provider);
  });
}

HRESULT TSearchManager::UnregisterProvider(ISearchProvider* provider) {
  return SafeCall([&] {
    auto found = std::find_if(FProviders.begin(), FProviders.end(),
                              [&](const ComPtr<ISearchProvider>& p) { return p.Get() == provider; });
    if (found != FProviders.end()) FProviders.erase(found);
  });
}

void TSearchManager::CancelSearch() { FOnSearchResults = nullptr; }

void TSearchManager::Search(const std::string& query, TSearchResultsEvent onResults) {
  CancelSearch();
  FMatches.reset();
  FOnSearchResults = std::move(onResults);
  ComPtr<TSearchResults> results(NewInstance<TSearchResults>());
  // A provider may register or unregister others while it searches: the query goes to those
  // registered when it started.
  const std::vector<ComPtr<ISearchProvider>> providers = FProviders;
  for (const ComPtr<ISearchProvider>& provider : providers) {
    // One results object serves every provider; without this the previous provider's hits would be
    // filed again under the next one.
    results->Clear();
    (void)provider->Search(query, results.Get());
    for (const auto& hit : results->Results()) {
      // Created at the first hit, which is what lets a null set mean that nothing was found.
      if (!FMatches) FMatches = std::make_unique<TSearchMatches>();
      TSearchMatchGroup* group = FMatches->GetGroup(hit.Group);
      if (!group) group = &FMatches->AddGroup(hit.Group);
      group->Add({provider, hit.ItemId});
    }
  }
  // Empty if CancelSearch ran meanwhile, say from within a provider; the loop above still finishes
  // and the matches stay available through Matches.
  if (FOnSearchResults) FOnSearchResults(FMatches.get());
}

// ---- The singleton ----

namespace {

std::atomic<bool> gSearchManagerCreated{false};

}  // namespace

TSearchManager& GlobalSearchManager() {
  // Made once under the initialisation guard and never released: providers of plug-in libraries
  // may still be registered when the process ends, after their code is gone.
  static TSearchManager* const manager = [] {
    TSearchManager* made = NewInstance<TSearchManager>();
    made->AddRef();
    gSearchManagerCreated.store(true, std::memory_order_release);
    return made;
  }();
  return *manager;
}

bool SearchManagerCreated() { return gSearchManagerCreated.load(std::memory_order_acquire); }
