/*
 * Translates dock sites to docking styles and back, keeps names in a sorted list, and stores the
 * one installed view query object. Add, Remove and Contains share the same binary search, so they
 * work only while the list stays in NameLess order.
 */
#include "gui/layout/LayoutTypes.h"

#include <algorithm>
#include <utility>

#include "base/RT_Text.h"
#include "gui/layout/LayoutViewQueries.h"

TxpBarDockingStyle DockSiteToDockingStyle(TDockSite site) {
  switch (site) {
    case eDSLeft: return dsLeft;
    case eDSTop: return dsTop;
    case eDSRight: return dsRight;
    case eDSBottom: return dsBottom;
    default: return dsNone;
  }
}

TDockSite DockingStyleToDockSite(TxpBarDockingStyle style) {
  switch (style) {
    case dsLeft: return eDSLeft;
    case dsTop: return eDSTop;
    case dsRight: return eDSRight;
    case dsBottom: return eDSBottom;
    default: return eDSNone;
  }
}

namespace {
auto NameLess = [](const std::string& a, std::string_view b) { return CompareText(a, b) < 0; };
}  // namespace

bool TSortedNames::Add(std::string_view name) {
  const auto it = std::lower_bound(FNames.begin(), FNames.end(), name, NameLess);
  // The search yields the first name not less than the new one, which is either its equal or the
  // insertion point. With "Pcb" and "Sch" held, "SCH" is refused and "Output" goes in front.
  if (it != FNames.end() && SameText(*it, name)) return false;
  FNames.insert(it, std::string(name));
  return true;
}

bool TSortedNames::Remove(std::string_view name) {
  const auto it = std::lower_bound(FNames.begin(), FNames.end(), name, NameLess);
  if (it == FNames.end() || !SameText(*it, name)) return false;
  FNames.erase(it);
  return true;
}

bool TSortedNames::Contains(std::string_view name) const {
  const auto it = std::lower_bound(FNames.begin(), FNames.end(), name, NameLess);
  return it != FNames.end() && SameText(*it, name);
}

const std::string& TSortedNames::Get(int index) const {
  return LayoutListItem(FNames, index);
}

namespace {
ILayoutViewQueries* gViewQueries = nullptr;
}  // namespace

// Handing back the former pointer lets a caller put it back later.
ILayoutViewQueries* SetLayoutViewQueries(ILayoutViewQueries* queries) { return std::exchange(gViewQueries, queries); }

ILayoutViewQueries* LayoutViewQueries() { return gViewQueries; }
