/*
 * Keeps one query function behind a mutex and walks the page trees it answers; each walk asks the
 * query again, so no tree is cached here. THostStrings wraps a plain vector, and its methods do
 * their work inside SafeCall so that errors leave as HRESULT codes.
 */
#include "preferences/PreferencePageTrees.h"

#include <mutex>

#include "base/RT_Classes.h"
#include "platform/SafeCall.h"

namespace {

std::mutex gLock;

TInstalledPageTreesQuery& Query() {
  static TInstalledPageTreesQuery query;
  return query;
}

void Walk(TOptionsPageRecord& record, const std::function<void(TOptionsPageRecord&)>& visit) {
  visit(record);
  for (int i = 0; i < record.PageCount(); ++i) Walk(*record.GetPage(i), visit);
}

}  // namespace

void SetInstalledPageTreesQuery(TInstalledPageTreesQuery query) {
  std::lock_guard<std::mutex> guard(gLock);
  Query() = std::move(query);
}

std::vector<TServerPageTree> InstalledPageTrees() {
  TInstalledPageTreesQuery query;
  {
    // Only the copy is made under the lock. The query runs after the lock is released, so a query
    // that calls back into these functions does not block on the non-recursive mutex.
    std::lock_guard<std::mutex> guard(gLock);
    query = Query();
  }
  return query ? query() : std::vector<TServerPageTree>{};
}

void ForEachInstalledPageRecord(const std::function<void(TOptionsPageRecord&)>& visit) {
  for (const TServerPageTree& tree : InstalledPageTrees())
    if (tree.Root) Walk(*tree.Root, visit);
}

HRESULT THostStrings::GetCount(int32_t& count) {
  return SafeCall([&] { count = static_cast<int32_t>(Items.size()); });
}

HRESULT THostStrings::GetItem(int32_t index, std::string& text) {
  return SafeCall([&] {
    if (index < 0 || static_cast<size_t>(index) >= Items.size()) RaiseListIndexError(index);
    text = Items[static_cast<size_t>(index)];
  });
}

HRESULT THostStrings::IndexOf(const std::string& text, int32_t& index) {
  return SafeCall([&] {
    // Stays -1 without a match; of equal texts the lowest index wins.
    index = -1;
    for (size_t i = 0; i < Items.size(); ++i)
      if (Items[i] == text) {
        index = static_cast<int32_t>(i);
        break;
      }
  });
}

HRESULT THostStrings::Add(const std::string& text, int32_t& index) {
  return SafeCall([&] {
    Items.push_back(text);
    index = static_cast<int32_t>(Items.size()) - 1;
  });
}
