// The installed servers' preference-page trees as the preference code reaches them: the host's
// server registry installs the query (the registry stands above this folder), and the settings
// archive and the import dialogs walk what it answers. Also the list of texts that crosses the page
// data managers' interface.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/RT_AbstractObject.h"
#include "common/RT_CommonInterfaces.h"
#include "preferences/OptionsPageRecord.h"

// One installed server with its page tree (Root nil when it has no pages).
struct TServerPageTree {
  std::string ServerName;
  TOptionsPageRecord* Root = nullptr;
};

// The installed servers in registry order. An empty function (the default) answers none.
using TInstalledPageTreesQuery = std::function<std::vector<TServerPageTree>()>;
void SetInstalledPageTreesQuery(TInstalledPageTreesQuery query);
std::vector<TServerPageTree> InstalledPageTrees();

// Calls `visit` for every record of every installed tree, roots included, depth first, children in
// their order.
void ForEachInstalledPageRecord(const std::function<void(TOptionsPageRecord&)>& visit);

// A list of texts owned by the host, handed to servers as IStrings.
class THostStrings : public TReferencedObject, public IStrings {
  ZEB_CLASS(THostStrings, TReferencedObject, IStrings)

 public:
  THostStrings() = default;
  explicit THostStrings(std::vector<std::string> items) : Items(std::move(items)) {}

  HRESULT GetCount(int32_t& count) override;
  HRESULT GetItem(int32_t index, std::string& text) override;
  // Exact comparison.
  HRESULT IndexOf(const std::string& text, int32_t& index) override;
  HRESULT Add(const std::string& text, int32_t& index) override;

  std::vector<std::string> Items;
};
