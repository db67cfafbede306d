// The enumerations of the workspace layout model, the mapping of its dock sites to the bar docking
// styles, and the sorted, case-insensitive name list the model keeps its handled kinds and views in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bars/manager/BarDockingStyle.h"
#include "base/RT_Classes.h"

enum TPanelState : int32_t { ePSDocked, ePSFloating, ePSUnpinned };
enum TBarState : int32_t { eBSDocked, eBSFloating };
enum TDockSite : int32_t { eDSLeft, eDSTop, eDSRight, eDSBottom, eDSNone };
enum TSplitType : int32_t { eSTVertical, eSTHorizontal };

// eDSLeft, eDSTop, eDSRight, eDSBottom to the docking style of that side; eDSNone and any other
// value to dsNone.
TxpBarDockingStyle DockSiteToDockingStyle(TDockSite site);
// The inverse: dsNone and any other value give eDSNone.
TDockSite DockingStyleToDockSite(TxpBarDockingStyle style);

// Names kept sorted without regard to case; a name already held (any case) is not added again.
class TSortedNames {
 public:
  // False when the name was already held.
  bool Add(std::string_view name);
  // False when the name was not held.
  bool Remove(std::string_view name);
  bool Contains(std::string_view name) const;
  int Count() const { return static_cast<int>(FNames.size()); }
  // Raises EListError outside the list.
  const std::string& Get(int index) const;
  const std::vector<std::string>& Names() const { return FNames; }
  void Clear() { FNames.clear(); }

 private:
  std::vector<std::string> FNames;
};

// The list's element at the index; EListError outside the list.
template <class List>
auto& LayoutListItem(List& list, int index) {
  if (index < 0 || static_cast<size_t>(index) >= list.size()) RaiseListIndexError(index);
  return list[static_cast<size_t>(index)];
}
