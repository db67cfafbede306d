/*
 * Works out which option pages an import covers and gives access to the dialogs object in use.
 * SilentlyChosenPages first gathers the IDs of the available pages from the installed trees, then
 * builds rows from the page records, moves rows under the parents they name, sorts them and reads
 * the ticked ones back as records. The rows live only during that call and point to records they
 * do not own. Of the built-in variants only the silent one chooses pages; the others leave the
 * caller's list as it was.
 */
#include "preferences/PreferenceImportDialogs.h"

#include <algorithm>
#include <functional>
#include <set>

#include "base/RT_Text.h"
#include "common/RT_ClientServerInterface.h"
#include "preferences/PreferencePageTrees.h"

namespace {

// A static inside the function is set up on first use, so this works whatever the order in which
// other static objects are initialised.
std::shared_ptr<TPreferenceImportDialogs>& Installed() {
  static std::shared_ptr<TPreferenceImportDialogs> dialogs;
  return dialogs;
}

// Invalid marks a row with nothing available at or below it; AddChildren deletes such rows, so the
// later steps do not meet them.
enum class TRowState { True, False, Invalid };

struct TRow {
  TOptionsPageRecord* Record = nullptr;
  std::string Caption;
  TRowState State = TRowState::Invalid;
  std::vector<std::unique_ptr<TRow>> Children;
};

using TAvailable = std::set<std::string>;  // page IDs, folded

bool ProductSupportsPage(IProductInfo* product, const std::string& formName) {
  if (!product) return true;
  // The -1 stands until the product writes an answer, so a call that succeeds without writing one
  // counts as supported, just like a failed call or a missing product.
  int32_t on = -1;
  if (Failed(product->SupportsOptionsPage(formName, -1, on))) return true;
  return on != 0;
}

void CollectAvailable(TOptionsPageRecord& record, bool inStartup, TAvailable& available) {
  if (record.FOnlyImportAtStartup && !inStartup) return;
  // A record that cannot be loaded still has its children visited, unlike a start-up-only record,
  // which returns above before reaching them.
  if (record.CanLoadPage()) available.insert(FoldCase(record.GetID()));
  for (int i = 0; i < record.PageCount(); ++i) CollectAvailable(*record.GetPage(i), inStartup, available);
}

TRowState DerivedState(const TRow& row) {
  bool anyTrue = false, anyFalse = false;
  for (const auto& child : row.Children) {
    anyTrue = anyTrue || child->State == TRowState::True;
    anyFalse = anyFalse || child->State == TRowState::False;
  }
  if (anyTrue) return TRowState::True;  // every available row is ticked, so "mixed" cannot arise
  return anyFalse ? TRowState::False : TRowState::Invalid;
}

// Adds rows for the children of `record`, depth first; a null `parent` means the top level. A
// row's state is settled only after its own children are done, so a page that is not available
// itself stays as a branch when something below it is.
void AddChildren(TRow* parent, std::vector<std::unique_ptr<TRow>>& topLevel, const TOptionsPageRecord& record,
                 const TAvailable& available, IProductInfo* product) {
  for (int i = 0; i < record.PageCount(); ++i) {
    TOptionsPageRecord* child = record.GetPage(i);
    if (!ProductSupportsPage(product, child->FFormName)) continue;
    std::vector<std::unique_ptr<TRow>>& siblings = parent ? parent->Children : topLevel;
    TRow* row = nullptr;
    bool isNew = true;
    // Only top-level rows are merged. If two servers each bring a top-level "General", the second
    // finds the first one's row, puts its own record into it and adds its children to those
    // already there.
    if (!parent)
      for (auto& existing : topLevel)
        if (SameText(existing->Caption, child->FCaption)) {
          row = existing.get();
          isNew = false;
        }
    if (!row) {
      siblings.push_back(std::make_unique<TRow>());
      row = siblings.back().get();
    }
    row->Caption = child->FCaption;
    row->Record = child;
    // A merged row that is already ticked keeps its tick even if the record that joins it is not
    // available; if the row has children, they decide the state below.
    if (isNew || row->State == TRowState::Invalid)
      row->State = available.count(FoldCase(child->GetID())) ? TRowState::True : TRowState::Invalid;
    AddChildren(row, topLevel, *child, available, product);
    if (!row->Children.empty()) row->State = DerivedState(*row);
    if (row->State == TRowState::Invalid) {
      auto at = std::find_if(siblings.begin(), siblings.end(), [&](const auto& r) { return r.get() == row; });
      siblings.erase(at);
    }
  }
}

void CollectRows(std::vector<std::unique_ptr<TRow>>& rows, std::vector<std::pair<TRow*, std::vector<std::unique_ptr<TRow>>*>>& out) {
  for (auto& row : rows) {
    out.push_back({row.get(), &rows});
    CollectRows(row->Children, out);
  }
}

// Moves each row whose record names a parent ID under the first row of that ID, as its last child.
void MoveUnderParentIDs(std::vector<std::unique_ptr<TRow>>& topLevel) {
  // The list is taken in tree order, parents before children, before anything moves. It settles
  // which row of an ID comes first and lets the loop run on while the tree changes. Rows live on
  // the heap, so the recorded pointers to them and to their child lists survive the moves.
  std::vector<std::pair<TRow*, std::vector<std::unique_ptr<TRow>>*>> rows;
  CollectRows(topLevel, rows);
  for (auto& [row, owner] : rows) {
    if (!row->Record || row->Record->FParentID.empty()) continue;
    TRow* target = nullptr;
    for (auto& [candidate, unused] : rows)
      if (candidate != row && candidate->Record && SameText(candidate->Record->GetID(), row->Record->FParentID)) {
        target = candidate;
        break;
      }
    if (!target) continue;
    // A row cannot go below itself.
    std::function<bool(const TRow&)> holds = [&](const TRow& r) {
      for (const auto& c : r.Children)
        if (c.get() == target || holds(*c)) return true;
      return false;
    };
    // If A names B as its parent while B already sits below A, moving A would cut both off from
    // the tree, so A stays where it is.
    if (holds(*row)) continue;
    auto at = std::find_if(owner->begin(), owner->end(), [&](const auto& r) { return r.get() == row; });
    if (at == owner->end()) continue;
    std::unique_ptr<TRow> moved = std::move(*at);
    owner->erase(at);
    target->Children.push_back(std::move(moved));
    // The owners recorded for rows moved with it stay right: they live in the moved row.
    for (auto& entry : rows)
      if (entry.first == row) entry.second = &target->Children;
  }
}

// Has to run after the moves, so that a moved row finds its place among its new siblings. Rows
// that compare equal keep the order they had.
void SortRows(std::vector<std::unique_ptr<TRow>>& rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    if (!a->Record || !b->Record) return false;
    return CompareOptionsPageRecords(*a->Record, *b->Record) < 0;
  });
  for (auto& row : rows) SortRows(row->Children);
}

void CollectChosen(const std::vector<std::unique_ptr<TRow>>& rows, const TAvailable& available, TPageRecordList& out) {
  for (const auto& row : rows) {
    // The tick alone is not enough: a branch may be ticked because of a child while its own page
    // is not available. A parent's record goes in before those of its children.
    if (row->State == TRowState::True && row->Record && available.count(FoldCase(row->Record->GetID())))
      out.push_back(row->Record);
    CollectChosen(row->Children, available, out);
  }
}

}  // namespace

TPageRecordList SilentlyChosenPages(bool inStartup) {
  const std::vector<TServerPageTree> trees = InstalledPageTrees();
  // The set has to be complete over all trees before the first row is built, since AddChildren
  // ticks or deletes a row according to it.
  TAvailable available;
  for (const TServerPageTree& tree : trees)
    if (tree.Root) CollectAvailable(*tree.Root, inStartup, available);
  ComPtr<IProductInfo> product;
  if (ComPtr<IClient> client = GetClient()) client->GetProductInfo(product.Put());
  std::vector<std::unique_ptr<TRow>> topLevel;
  // AddChildren starts with the root's children, so the root record gets no row and is not
  // returned.
  for (const TServerPageTree& tree : trees)
    if (tree.Root) AddChildren(nullptr, topLevel, *tree.Root, available, product.Get());
  MoveUnderParentIDs(topLevel);
  SortRows(topLevel);
  TPageRecordList chosen;
  CollectChosen(topLevel, available, chosen);
  return chosen;
}

bool TPreferenceImportDialogs::ImportPreferences_Cloud(TPageRecordList&, const std::vector<std::string>&) { return false; }
bool TPreferenceImportDialogs::ImportPreferences_PreferencesFile(TPageRecordList&) { return false; }
bool TPreferenceImportDialogs::ImportPreferences_RecentVersionAtStartup(TPageRecordList&, int) { return false; }
bool TPreferenceImportDialogs::ImportPreferences_PreviousVersion(TPageRecordList&, int) { return false; }
bool TPreferenceImportDialogs::ExportPreferences_PreferencesFileVault(TPageRecordList&) { return false; }

bool TPreferenceImportDialogs::ImportPreferences_PreferencesFileSilent(TPageRecordList& pages) {
  pages = SilentlyChosenPages(false);
  return true;
}

void SetPreferenceImportDialogs(std::shared_ptr<TPreferenceImportDialogs> dialogs) { Installed() = std::move(dialogs); }

// The reference does not keep an installed object alive. After the next SetPreferenceImportDialogs
// it may dangle unless someone else still shares the object, so fetch it anew for each use.
TPreferenceImportDialogs& PreferenceImportDialogs() {
  static TPreferenceImportDialogs builtIn;
  return Installed() ? *Installed() : builtIn;
}
