// The search manager: providers asked in registration order, hits grouped by name without regard to
// case, what a failing provider leaves, and registering and unregistering.
#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

#include "bars/search/SearchMgr.h"
#include "platform/SafeCall.h"

namespace searchmanager_tests {

using Strings = std::vector<std::string>;
using THits = std::vector<std::pair<std::string, std::string>>;

// Reports its hits in order; with FailAfter >= 0 it fails after that many.
class TListedSearchProvider : public ISearchProvider {
 public:
  // The default of -1 never equals a hit index, so the provider reports everything and succeeds. A
  // count equal to or above the number of hits has the same effect, because the check sits inside
  // the loop over the hits.
  TListedSearchProvider(THits hits, int failAfter = -1)
      : FHits(std::move(hits)), FFailAfter(failAfter) {}
  HRESULT QueryInterface(const GUID&, void** obj) override { return *obj = nullptr, E_NOINTERFACE; }
  // The counts are constant because ownership lies with the fixture's unique_ptr; a Release from
  // the manager must not delete the object.
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT Init() override { return S_OK; }
  HRESULT Done() override { return S_OK; }
  HRESULT Search(const std::string& query, ISearchResults* results) override {
    // Recorded before any hit is reported, so a search that then fails still shows up in Queries.
    Queries.push_back(query);
    for (size_t i = 0; i < FHits.size(); ++i) {
      // Tested before the hit is added: with three hits and a limit of 2, hits 0 and 1 are
      // reported and hit 2 is not.
      if (static_cast<int>(i) == FFailAfter) return E_FAIL;
      results->Add(FHits[i].first, FHits[i].second);
    }
    return S_OK;
  }
  HRESULT ExtractData(const std::string&, std::string&, std::string&) override { return E_NOTIMPL; }
  HRESULT AddImageTo(const std::string&, HANDLE, int32_t& index) override { return index = -1, S_OK; }
  HRESULT JumpTo(const std::string&) override { return S_OK; }

  Strings Queries;

 private:
  THits FHits;
  int FFailAfter;
};

// "Group: id@provider, ..." per group, in order; "none" for no matches.
Strings DescribeSearchMatches(const TSearchMatches* matches, const std::vector<ISearchProvider*>& names) {
  if (!matches) return {"none"};
  Strings lines;
  for (int i = 0; i < matches->GetCount(); ++i) {
    const TSearchMatchGroup& group = matches->GetItems(i);
    std::string line = group.Group() + ":";
    for (const TSearchMatchItem& item : group.Results()) {
      // The number printed is the position in names, found by pointer identity, not the
      // registration order. A provider registered twice prints the same number both times, and one
      // absent from names prints names.size().
      const auto at = std::find(names.begin(), names.end(), item.Provider.Get());
      line += " " + item.ItemId + "@" + std::to_string(at - names.begin());
    }
    lines.push_back(line);
  }
  return lines;
}

class SearchManager : public ::testing::Test {
 protected:
  // The matches are turned into strings inside the callback, so nothing returned here points into
  // the manager's results. The lambda captures locals by reference, which relies on it running
  // before Search returns.
  Strings Run(const std::string& query, const std::vector<ISearchProvider*>& names) {
    int calls = 0;
    Strings described;
    Manager->Search(query, [&](const TSearchMatches* matches) {
      ++calls;
      described = DescribeSearchMatches(matches, names);
    });
    EXPECT_EQ(calls, 1) << "the callback runs once, before Search returns";
    return described;
  }
  // Providers live as long as the fixture: the manager and its matches hold references to them.
  TListedSearchProvider& Provider(THits hits, int failAfter = -1) {
    // Each provider has its own heap allocation, so the references handed out, and the pointers
    // registered from them, stay valid when the vector grows.
    FProviders.push_back(std::make_unique<TListedSearchProvider>(std::move(hits), failAfter));
    return *FProviders.back();
  }
  // Declared before Manager so that it is destroyed after it: members go in reverse order, and the
  // manager may still release providers on its way out.
  std::vector<std::unique_ptr<TListedSearchProvider>> FProviders;
  ComPtr<TSearchManager> Manager{NewInstance<TSearchManager>()};
};

TEST_F(SearchManager, HitsAreGroupedByNameInAnyCaseInTheOrderReported) {
  TListedSearchProvider& first = Provider(THits{{"Panels", "a"}, {"Commands", "b"}, {"Panels", "c"}});
  TListedSearchProvider& silent = Provider(THits{});
  TListedSearchProvider& second = Provider(THits{{"panels", "d"}, {"Designs", "e"}});
  for (ISearchProvider* p : std::vector<ISearchProvider*>{&first, &silent, &second})
    ASSERT_EQ(Manager->RegisterProvider(p), S_OK);
  // "panels" from the second provider joins the group opened as "Panels", which keeps its first
  // spelling and place. That hit prints @2 because the silent provider holds position 1.
  EXPECT_EQ(Run("res", {&first, &silent, &second}),
            (Strings{"Panels: a@0 c@0 d@2", "Commands: b@0", "Designs: e@2"}));
  EXPECT_EQ(silent.Queries, Strings{"res"});
  EXPECT_EQ(second.Queries, Strings{"res"});
  ASSERT_NE(Manager->Matches(), nullptr);
  // Comparing addresses shows that the lookup returns the stored group itself. The next check
  // shows that a name merely containing "Designs" does not match.
  EXPECT_EQ(Manager->Matches()->GetGroup("DESIGNS"), &Manager->Matches()->GetItems(2));
  EXPECT_EQ(Manager->Matches()->GetGroup("Reference Designs"), nullptr);
}

TEST_F(SearchManager, AFailingProviderKeepsItsEarlierHitsAndTheNextIsStillAsked) {
  TListedSearchProvider& failing = Provider(THits{{"A", "1"}, {"A", "2"}, {"B", "3"}}, 2);
  TListedSearchProvider& next = Provider(THits{{"B", "4"}});
  Manager->RegisterProvider(&failing);
  Manager->RegisterProvider(&next);
  // Hit "3" is never reported, so group B is opened by the second provider and holds only "4".
  EXPECT_EQ(Run("q", {&failing, &next}), (Strings{"A: 1@0 2@0", "B: 4@1"}));
}

TEST_F(SearchManager, NothingFoundGivesNoMatchesAndDropsTheLastSearchsMatches) {
  TListedSearchProvider& provider = Provider(THits{{"A", "1"}});
  Manager->RegisterProvider(&provider);
  EXPECT_EQ(Run("q", {&provider}), Strings{"A: 1@0"});
  Manager->UnregisterProvider(&provider);
  // With no provider left the callback still runs once, with a null pointer, which is what "none"
  // stands for.
  EXPECT_EQ(Run("q", {}), Strings{"none"});
  EXPECT_EQ(Manager->Matches(), nullptr);
}

TEST_F(SearchManager, ATwiceRegisteredProviderIsAskedTwiceUntilUnregisteredOnce) {
  TListedSearchProvider& twice = Provider(THits{{"A", "x"}});
  TListedSearchProvider& other = Provider(THits{{"A", "y"}});
  Manager->RegisterProvider(&twice);
  Manager->RegisterProvider(&other);
  Manager->RegisterProvider(&twice);
  EXPECT_EQ(Run("q", {&twice, &other}), Strings{"A: x@0 y@1 x@0"});
  Manager->UnregisterProvider(&twice);
  // Removing the first entry of twice, other, twice leaves other, twice, so y now comes before x.
  EXPECT_EQ(Run("q", {&twice, &other}), Strings{"A: y@1 x@0"}) << "the first registration went";
  TListedSearchProvider& unknown = Provider(THits{});
  // Unregistering a provider that was never registered succeeds and leaves the two remaining
  // registrations alone.
  EXPECT_EQ(Manager->UnregisterProvider(&unknown), S_OK);
  EXPECT_EQ(Manager->ProviderCount(), 2);

  EXPECT_LT(Manager->RegisterProvider(nullptr), 0);
  std::string source, text;
  ASSERT_TRUE(TakeThreadErrorInfo(source, text));
  EXPECT_EQ(text, "No search provider was given");
  EXPECT_EQ(Manager->ProviderCount(), 2);
}

TEST(GlobalSearchManager, IsMadeOnceForTheProcess) {
  TSearchManager& manager = GlobalSearchManager();
  // Asked only after the call above, which guarantees that the manager exists by then whichever
  // tests ran earlier.
  EXPECT_TRUE(SearchManagerCreated());
  EXPECT_EQ(&GlobalSearchManager(), &manager);
}

}  // namespace searchmanager_tests
