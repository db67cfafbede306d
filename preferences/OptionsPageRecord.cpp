/*
 * Maintains a tree of option pages in which a parent owns its children and a child points back to
 * its parent without owning it. That back pointer drives two things: attaching a page checks it
 * for cycles, and inherited texts are found by climbing it. The flags' storage keys are built from
 * such an inherited text, so a page has to hang in its tree before its flags are read or written.
 */
#include "preferences/OptionsPageRecord.h"

#include <algorithm>

#include "base/RT_Classes.h"
#include "base/RT_Exceptions.h"
#include "base/RT_Text.h"

void TOptionsPageRecord::AddChildPage(TOptionsPageRecord* page) {
  if (!page) throw EListError("No options page to add");
  // The walk starts at this page, so adding a page to itself is refused too. A cycle would make
  // pages own each other and keep Resolved climbing without end.
  for (const TOptionsPageRecord* node = this; node; node = node->FParent)
    if (node == page) throw EListError("An options page cannot be added below itself");
  std::unique_ptr<TOptionsPageRecord> owned;
  if (TOptionsPageRecord* former = page->FParent) {
    auto& siblings = former->FPages;
    const auto at = std::find_if(siblings.begin(), siblings.end(), [&](const auto& p) { return p.get() == page; });
    // Ownership leaves the old slot before the erase; erasing a slot that still owned the page
    // would destroy it.
    owned = std::move(*at);
    siblings.erase(at);
  } else {
    owned.reset(page);
  }
  page->FParent = this;
  // The page goes last even when it was already a child here: adding A to A, B, C gives B, C, A.
  FPages.push_back(std::move(owned));
}

TOptionsPageRecord* TOptionsPageRecord::GetPage(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= FPages.size()) RaiseListIndexError(index);
  return FPages[static_cast<size_t>(index)].get();
}

TOptionsPageRecord* TOptionsPageRecord::GetPageByFormName(std::string_view formName) const {
  for (const auto& page : FPages)
    if (SameText(page->FFormName, formName)) return page.get();
  return nullptr;
}

template <class Field>
std::string TOptionsPageRecord::Resolved(Field field) const {
  // An empty text counts as not set, so a page cannot override its parent's text with an empty
  // one.
  for (const TOptionsPageRecord* node = this; node; node = node->FParent)
    if (!(node->*field).empty()) return node->*field;
  return {};
}

std::string TOptionsPageRecord::ResolvedServerName() const { return Resolved(&TOptionsPageRecord::FServerName); }
std::string TOptionsPageRecord::ResolvedImage() const { return Resolved(&TOptionsPageRecord::FImage); }
std::string TOptionsPageRecord::ResolvedServerImage() const { return Resolved(&TOptionsPageRecord::FServerImage); }
std::string TOptionsPageRecord::GetID() const { return ResolvedServerName() + ":" + FFormName; }

void TOptionsPageRecord::SetCanSaveToCloud(bool value) {
  FCanSaveToCloud = value;
  MarkSaveToCloud(true);
}

void TOptionsPageRecord::SetCanLoadPage(bool value) {
  FCanLoadPage = value;
  MarkLoadPage(true);
}

void TOptionsPageRecord::Import_FromIni(IOptionsReader& reader) {
  const std::string id = GetID();
  int32_t value = 0;
  // The stored value passes through the Mark method, so a stored true still ends as false without
  // the permission.
  OleCheck(reader.ReadBoolean(kOptionsPagesSection, id + "_Load", Bool32(FLoadPage), value));
  MarkLoadPage(value != 0);
  OleCheck(reader.ReadBoolean(kOptionsPagesSection, id + "_SaveToCloud", Bool32(FSaveToCloud), value));
  MarkSaveToCloud(value != 0);
}

void TOptionsPageRecord::Export_ToIni(IOptionsWriter& writer) const {
  const std::string id = GetID();
  if (FCanLoadPage) OleCheck(writer.WriteBoolean(kOptionsPagesSection, id + "_Load", Bool32(FLoadPage)));
  if (FCanSaveToCloud)
    OleCheck(writer.WriteBoolean(kOptionsPagesSection, id + "_SaveToCloud", Bool32(FSaveToCloud)));
}

int CompareOptionsPageRecords(const TOptionsPageRecord& a, const TOptionsPageRecord& b) {
  if (a.FOrderIndex != b.FOrderIndex) return a.FOrderIndex < b.FOrderIndex ? -1 : 1;
  return CompareText(a.FCaption, b.FCaption);
}
