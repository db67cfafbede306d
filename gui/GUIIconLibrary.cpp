/*
 * Keeps the icon entries in one vector sorted by ID without regard to case, so that adding and
 * finding share a single binary search.
 */
#include "gui/GUIIconLibrary.h"

#include <algorithm>

#include "base/RT_Text.h"

namespace {
template <class Entries>
auto LowerBound(Entries& entries, const std::string& id) {
  return std::lower_bound(entries.begin(), entries.end(), id,
                          [](const TIconEntry& e, const std::string& key) { return CompareText(e.ID, key) < 0; });
}
}  // namespace

void TIconLibrary::AddIcon(const std::string& anID, const std::string& aName, const std::string& aFilePath) {
  const auto at = LowerBound(FIconEntries, anID);
  // An equal ID can stand only at the lower bound: with "PCB" present, "pcb" lands on it and is
  // refused.
  if (at != FIconEntries.end() && CompareText(at->ID, anID) == 0)
    throw EIconLibraryError("An icon with the ID \"" + anID + "\" is already registered");
  // Inserting at the bound keeps the order LowerBound relies on.
  FIconEntries.insert(at, TIconEntry{anID, aName, aFilePath});
}

// The pointer goes into the vector, so use it before the next AddIcon or Clear.
const TIconEntry* TIconLibrary::FindIcon(const std::string& anID) const {
  const auto at = LowerBound(FIconEntries, anID);
  return at != FIconEntries.end() && CompareText(at->ID, anID) == 0 ? &*at : nullptr;
}

bool TIconLibrary::HasIcon(const std::string& anID) const { return FindIcon(anID) != nullptr; }

TIconLibrary& IconLibrary() {
  static TIconLibrary library;
  return library;
}
