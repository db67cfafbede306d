/*
 * Keeps the installed servers in memory and answers questions about them, both to C++ callers and
 * through HRESULT interface methods. A record is filled with its commands, window kinds and panels
 * first and then handed to AddServer, which takes ownership and builds the registry's name and
 * file name indexes from what the record holds at that moment. Loading resources starts at a
 * record, follows the servers it names before and after its own file, and leaves the processing of
 * what was loaded to the outermost caller. File searches share remembered answers while a
 * TFileLookupScope lives on the thread. One process-wide registry, made at its first use, ties
 * these together and also feeds the options page walks at the end.
 */
#include "catalog/ServerRecords.h"

#include <algorithm>
#include <filesystem>
#include <unordered_map>

#include "catalog/CommandTrees.h"
#include "catalog/DotNetServers.h"
#include "catalog/PLProcessLaunchers.h"
#include "catalog/ProductInfo.h"
#include "catalog/ResourceFiles.h"
#include "catalog/ResourceUpdates.h"
#include "base/RT_Classes.h"
#include "base/RT_Exceptions.h"
#include "base/RT_Text.h"
#include "platform/SafeCall.h"
#include "common/RT_ProcessString.h"
#include "common/RT_StrUtils.h"
#include "common/Rt_Locations.h"
#include "common/Rt_RuntimeUtils.h"
#include "catalog/GUIIconLibrary.h"
#include "platform/DynamicLibrary.h"
#include "platform/FolderListing.h"
#include "platform/PathParts.h"
#include "preferences/PreferencePageTrees.h"
#include "preferences/SystemPreferences.h"

namespace {

// ---- Interface helpers ---------------------------------------------------------------------------

HRESULT AnswerText(const std::string& source, std::string& out) {
  // The copy is made inside the callback, so anything it throws arises within SafeCallText and not
  // in the interface method itself.
  return SafeCallText(out, [&] { return source; });
}

// The value is worked out before this is called, so a condition that can throw needs its own
// SafeCall around it, as in GetServerFileExist.
HRESULT AnswerBool32(bool value, int32_t& out) {
  out = Bool32(value);
  return S_OK;
}

// A plain value: a count or a Boolean of one byte.
template <class T, class V>
HRESULT AnswerValue(V value, T& out) {
  out = static_cast<T>(value);
  return S_OK;
}

// Accepts 0 to count - 1, so for an empty list every index raises. Callers index the list straight
// after this, which is why the raise must leave by an exception and not return here.
void CheckIndex(int index, size_t count) {
  if (index < 0 || static_cast<size_t>(index) >= count) RaiseListIndexError(index);
}

// The item of a list of texts; an index outside it fails as a list index error.
HRESULT AnswerItem(const std::vector<std::string>& list, int32_t index, std::string& out) {
  return SafeCallText(out, [&] {
    // The check belongs inside the callback: raised outside it, the index error would leave the
    // interface method as an exception instead of passing through SafeCallText.
    CheckIndex(index, list.size());
    return list[static_cast<size_t>(index)];
  });
}

// Hands a host-owned object out as one of its interfaces (its reference count does not change).
template <class I, class Get>
HRESULT AnswerInterface(I** out, Get&& get) {
  // The getter runs inside the callback, so the index error of a getter such as GetServerCommand
  // is raised within SafeCallInterface.
  return SafeCallInterface(out, [&] { return ComPtr<I>(get()); });
}

// An empty list contains nothing. Callers for whom an empty list means "no restriction" have to
// test for that before they ask.
bool ContainsText(const std::vector<std::string>& list, std::string_view text) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& s) { return SameText(s, text); });
}

// ---- Sorted lists by name ------------------------------------------------------------------------

const std::string& KeyOf(const std::string& s) { return s; }
// KeyOf names the field a list is sorted by. That field must not change while the item is in a
// sorted list, because the binary searches below would then look in the wrong half and miss it.
const std::string& KeyOf(const TServerRecord& r) { return r.Name; }
const std::string& KeyOf(const TServerWindowKind& k) { return k.Name; }
const std::string& KeyOf(const TServerProcess& p) { return p.OriginalId; }
const std::string& KeyOf(const TDocumentOptionsSet& s) { return s.SetName; }
// Looks through the owning pointer, so a list of records is sorted by the records' names and not
// by their addresses. The pointer is not tested: the methods that insert into these lists have to
// keep null out.
template <class T>
const std::string& KeyOf(const std::unique_ptr<T>& p) {
  return KeyOf(*p);
}
// The same for lists that only refer to their items, such as the registry's list of window kinds.
template <class T>
const std::string& KeyOf(T* const& p) {
  return KeyOf(*p);
}

// The position where the name is or would be inserted (behind any equal names).
template <class List>
auto LowerBound(List& list, std::string_view name) {
  // Names mostly come in their sorted order (a start reads the installation files so): one that
  // sorts after the last goes at the end after a single comparison.
  if (list.empty() || CompareText(KeyOf(list.back()), name) < 0) return list.end();
  // The list must already be in CompareText order. In A, C, E the name "C" gives position 1, the
  // name "D" gives position 2, where it would be inserted, and "F" has already been answered with
  // the end above. An equal name is thus found at the position itself, and callers compare once
  // more to tell a hit from a gap.
  return std::lower_bound(list.begin(), list.end(), name,
                          [](const auto& item, std::string_view key) { return CompareText(KeyOf(item), key) < 0; });
}

// Turns the insertion position into a search result. In A, C, E the name "D" lands on E, the
// comparison fails and the end is returned, so callers have a single "not there" value to test.
template <class List>
auto FindSorted(List& list, std::string_view name) {
  auto at = LowerBound(list, name);
  return at != list.end() && CompareText(KeyOf(*at), name) == 0 ? at : list.end();
}


// The file name part of a path, trimmed (a view into the path).
std::string_view TrimmedFileName(std::string_view path) {
  size_t start = path.size();  // after the last "/" or "\\"
  while (start > 0 && path[start - 1] != '/' && path[start - 1] != '\\') --start;
  // Everything up to and including the space is trimmed, control characters too. The casts below
  // matter where char is signed: bytes from 128 up would be negative there and would be cut off as
  // blanks.
  std::string_view name = path.substr(start);
  while (!name.empty() && static_cast<unsigned char>(name.front()) <= ' ') name.remove_prefix(1);
  while (!name.empty() && static_cast<unsigned char>(name.back()) <= ' ') name.remove_suffix(1);
  // Nothing is copied, so the path must outlive the result; a temporary string must not be passed
  // if the name is kept.
  return name;
}

// The TServerRecord constructor starts a record with these two texts.
const char* kGenericCopyRight = "Copyright (c) 1995 by the server's developer. All rights reserved.";
const char* kGenericInfo =
    "This software is protected by copyright law and international treaties. Unauthorised copying or "
    "distribution is prohibited.";

}  // namespace

// ---- Free helpers --------------------------------------------------------------------------------

std::string TrimText(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  // Trimming only narrows the view; the one copy is made here, so the result does not depend on
  // the argument's lifetime. A text of blanks alone gives an empty string.
  return std::string(text);
}

// Compares the paths as text after making them absolute and resolving "." and ".." in them.
// Symbolic links are not followed, and case counts. With the working folder "/srv", both "a/../b/"
// and "/srv/b" become "/srv/b" and are the same folder.
bool IsSameFolder(const std::string& a, const std::string& b) {
  if (a == b) return true;  // the same text is the same folder (the common case: no path work)
  namespace fs = std::filesystem;
  std::error_code error;
  const auto normal = [&](const std::string& path) {
    // lexically_normal keeps a trailing separator, which would make "/srv/b/" and "/srv/b" differ,
    // so it is dropped. The size test leaves the root "/" as it is instead of emptying it.
    std::string text = fs::absolute(path, error).lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
  };
  return normal(a) == normal(b);
}

namespace {

// A folder's listing as a TFileLookupScope holds it, with its regular files by their names as
// SameText compares them (made at the first name that is not there as written).
struct TFolderAnswers {
  std::shared_ptr<const platform_fs::TFolderListing> Listing;  // nullptr: the folder cannot be listed
  // Kept apart from the map because a folder without regular files has an empty index that is
  // nevertheless complete.
  bool Indexed = false;
  std::unordered_map<std::string, size_t> RegularFiles;  // folded name → the first in listing order

  // Needs a Listing, so callers must have dealt with nullptr first. The positions stored refer to
  // Listing's entries and stay right because the listing is const and held here for as long as the
  // map.
  const std::unordered_map<std::string, size_t>& FoldedRegularFiles() {
    if (Indexed) return RegularFiles;
    Indexed = true;
    const auto& entries = Listing->Entries();
    // try_emplace keeps the first of several names that fold alike: with "Draw.rcs" at position 2
    // and "DRAW.RCS" at position 5 the map holds 2. ResolveFileNameCase chooses the same way when
    // it scans a listing without a scope.
    for (size_t i = 0; i < entries.size(); ++i)
      if (Listing->IsRegularFile(entries[i])) RegularFiles.try_emplace(FoldCase(entries[i].Name), i);
    return RegularFiles;
  }
};

// The answers a TFileLookupScope holds.
struct TFileLookups {
  std::unordered_map<std::string, bool> Libraries;  // a declared library path: whether its file exists
  // By the folder's path as asked.
  std::unordered_map<std::string, TFolderAnswers, TTextHash, std::equal_to<>> Folders;
  // A server folder's folders that may hold localised resource files (see LocalizedResourceFolders).
  std::unordered_map<std::string, std::vector<std::string>> LocalizedFolders;
};
// nullptr means that no scope lives on this thread, and lookups then ask the file system each
// time. Being per thread it needs no lock, but a scope does nothing for work done on other
// threads.
thread_local TFileLookups* gFileLookups = nullptr;

// Call this only while a scope lives, as the pointer is not tested here. The reference returned
// stays valid while further folders are added, because an unordered_map does not move its elements
// when it grows.
TFolderAnswers& FolderAnswers(std::string_view folder) {
  auto& folders = gFileLookups->Folders;
  // The search takes the view directly, so a known folder costs no string. Two spellings of one
  // folder are two keys and are listed separately.
  if (const auto known = folders.find(folder); known != folders.end()) return known->second;
  const std::string path(folder);
  // A folder that cannot be listed gets an entry too, with a null Listing, so the failure is
  // remembered and the folder is not tried again.
  TFolderAnswers& answers = folders[path];
  answers.Listing = platform_fs::ListFolderShared(path);
  return answers;
}

}  // namespace

// Scopes may be nested: the outermost one creates the answers and becomes their owner, and the
// inner ones use them. The answers hold until the owner ends, so a file created meanwhile in a
// folder already listed is not noticed. Create and destroy a scope on the same thread.
TFileLookupScope::TFileLookupScope() {
  if (gFileLookups) return;
  gFileLookups = new TFileLookups;
  FOwner = true;
}

TFileLookupScope::~TFileLookupScope() {
  // An inner scope must leave the answers alone, since the outer one is still using them.
  if (!FOwner) return;
  delete gFileLookups;
  gFileLookups = nullptr;
}

// Returns the path unchanged when a regular file has exactly that name, and otherwise looks in the
// same folder for one that differs only in case. With "draw.rcs" on disk, "srv/Draw.RCS" gives
// "srv/draw.rcs". Only the last part is matched this way; the folder must be spelled right. When
// nothing fits the input comes back, so a result does not prove that the file exists.
std::string ResolveFileNameCase(const std::string& path) {
  if (path.empty()) return path;
  const std::string_view name = platform_fs::PathFileName(path);
  const std::string_view parent = platform_fs::PathParent(path);
  // A bare name is searched for in the current folder, but "." serves only for the listing:
  // listedPath answers without it.
  const std::string_view folder = parent.empty() ? std::string_view(".") : parent;
  // A name found in the listing is answered in the form the path has: with its folder or alone.
  const auto listedPath = [&](const std::string& listed) {
    return parent.empty() ? listed : platform_fs::PathJoin(parent, listed);
  };
  if (gFileLookups) {
    TFolderAnswers& answers = FolderAnswers(folder);
    // A folder that cannot be listed holds no other spelling: the path stays as it is.
    if (!answers.Listing) return path;
    // An entry of the exact name that is not a regular file does not end the search. With a folder
    // "Draw.RCS" beside a file "draw.rcs", the file is still found through the folded names.
    const platform_fs::TListedEntry* entry = answers.Listing->Find(name);
    if (entry && answers.Listing->IsRegularFile(*entry)) return path;
    const auto& files = answers.FoldedRegularFiles();
    const auto found = files.find(FoldCase(name));
    return found == files.end() ? path : listedPath(answers.Listing->Entries()[found->second].Name);
  }
  // Without a scope the file is asked for directly first, so the folder is listed only when the
  // name as written fails.
  std::error_code error;
  if (std::filesystem::is_regular_file(path, error)) return path;
  const auto listing = platform_fs::ListFolderShared(std::string(folder));
  if (!listing) return path;
  // The first match in listing order wins, which gives the same answer as the index used under a
  // scope.
  for (const platform_fs::TListedEntry& entry : listing->Entries())
    if (SameText(entry.Name, name) && listing->IsRegularFile(entry)) return listedPath(entry.Name);
  return path;
}


// ---- TServerProcess ------------------------------------------------------------------------------

HRESULT TServerProcess::GetOriginalId(std::string& id) { return AnswerText(OriginalId, id); }
HRESULT TServerProcess::GetLongSummary(std::string& summary) { return AnswerText(LongSummary, summary); }
HRESULT TServerProcess::GetParameter(int32_t index, std::string& name) { return AnswerItem(FParameters, index, name); }
HRESULT TServerProcess::GetParameterCount(int32_t& count) { return AnswerValue(FParameters.size(), count); }

// ---- TServerWindowKind ---------------------------------------------------------------------------

TServerWindowKind::TBarList::iterator TServerWindowKind::FindBar(std::string_view barID) {
  // The bars stand in the order they were added, not sorted, so the search is linear. That order
  // is also what the positions in GetBarIDs mean.
  return std::find_if(FAvailableBars.begin(), FAvailableBars.end(),
                      [&](const auto& bar) { return SameText(bar.first, barID); });
}

TServerWindowKind::TBarList::const_iterator TServerWindowKind::FindBar(std::string_view barID) const {
  return std::find_if(FAvailableBars.begin(), FAvailableBars.end(),
                      [&](const auto& bar) { return SameText(bar.first, barID); });
}

// An unknown bar answers btMenu as well. A caller that has to tell it from the real main menu asks
// GetIsBarAvailable.
TBarType TServerWindowKind::GetBarType(std::string_view barID) const {
  const auto bar = FindBar(barID);
  return bar == FAvailableBars.end() ? btMenu : bar->second;
}

bool TServerWindowKind::GetIsBarAvailable(std::string_view barID) const { return FindBar(barID) != FAvailableBars.end(); }

// A new bar starts as a toolbar. Making a bar available that is already there keeps its type, so
// SetBarType can call this without losing anything.
void TServerWindowKind::SetIsBarAvailable(const std::string& barID, bool available) {
  if (barID.empty()) return;
  const auto bar = FindBar(barID);
  if (bar == FAvailableBars.end()) {
    if (available) FAvailableBars.emplace_back(barID, btToolbar);
  } else if (!available) {
    FAvailableBars.erase(bar);
  }
}

// Keeps at most one bar of type btMenu. Take Main as menu, with Draw and Edit as toolbars: setting
// Edit to btMenu turns Main into a toolbar, while setting Main to btToolbar first promotes Draw,
// the first toolbar found, to be the menu.
void TServerWindowKind::SetBarType(const std::string& barID, TBarType type) {
  if (barID.empty()) return;
  // Adding the bar first guarantees that the search below finds it, so its result is used without
  // a test for the end.
  SetIsBarAvailable(barID, true);
  const auto bar = FindBar(barID);
  if (bar->second == type) return;
  if (type == btMenu) {
    for (auto& other : FAvailableBars)
      if (other.second == btMenu) other.second = btToolbar;
  } else if (bar->second == btMenu) {
    // The bar being changed is still btMenu at this point, so the search cannot choose it as its
    // own successor.
    const auto toolbar = std::find_if(FAvailableBars.begin(), FAvailableBars.end(),
                                      [](const auto& other) { return other.second == btToolbar; });
    if (toolbar == FAvailableBars.end()) return;  // no toolbar can take the main menu's place
    toolbar->second = btMenu;
  }
  // Written last: in the btMenu case the loop above has just turned every other menu into a
  // toolbar, and in the other case the successor has already been found.
  bar->second = type;
}

void TServerWindowKind::GetAvailableBars(TBarList& bars) const { bars = FAvailableBars; }

// Bars for which no tree exists are left out, so the result can be shorter than the kind's own
// list and its positions need not agree with those of GetBarIDs.
void TServerWindowKind::GetAvailableBars(std::vector<TCreatedBar>& bars) const {
  bars.clear();
  for (const auto& [id, type] : FAvailableBars)
    if (TPLTree* tree = TPLTree::PLTreeFromID(id)) bars.push_back({id, tree});
}

// The tree is made at the first request, under an id derived from the kind's name: "Sheet" gives
// "SheetCustom". Looking it up first returns a tree that already has this id instead of making a
// second one.
TPLTree* TServerWindowKind::UserProcessLaunchers() const {
  const std::string id = Name + "Custom";
  if (TPLTree* tree = TPLTree::PLTreeFromID(id)) return tree;
  auto* tree = new TPLTree(id, false);  // the resource registry owns it
  tree->Caption = "[Custom]";
  tree->TopLevel = true;
  return tree;
}

// The reference points into the bar list, so it holds only until a bar is added or removed. An
// index outside the list raises an exception, unlike the HRESULT methods below.
const std::string& TServerWindowKind::GetBarIDs(int index) const {
  CheckIndex(index, FAvailableBars.size());
  return FAvailableBars[static_cast<size_t>(index)].first;
}

bool TServerWindowKind::IsOfWindowKindClass(std::string_view name) const { return ContainsText(WindowKindClasses, name); }

// Editor is the record that took the kind in; AddWindowKind sets it.
HRESULT TServerWindowKind::GetServerRecord(IServerRecord** record) {
  return AnswerInterface(record, [&]() -> IServerRecord* { return Editor; });
}
HRESULT TServerWindowKind::GetName(std::string& name) { return AnswerText(Name, name); }
HRESULT TServerWindowKind::GetNewWindowCaption(std::string& caption) { return AnswerText(NewWindowCaption, caption); }
HRESULT TServerWindowKind::GetNewWindowExtension(std::string& extension) {
  return AnswerText(NewWindowExtension, extension);
}
HRESULT TServerWindowKind::GetWindowKindDescription(std::string& description) {
  return AnswerText(WindowKindDescription, description);
}
HRESULT TServerWindowKind::GetIconName(std::string& name) { return AnswerText(IconName, name); }
HRESULT TServerWindowKind::GetIsDomain(int32_t& isDomain) { return AnswerBool32(IsDomain, isDomain); }
HRESULT TServerWindowKind::GetIsDocumentEditor(bool& isEditor) { return AnswerValue(IsDocumentEditor(), isEditor); }
HRESULT TServerWindowKind::FileLoadDescriptionCount(int32_t& count) {
  return AnswerValue(FileLoadDescriptions.size(), count);
}
HRESULT TServerWindowKind::FileSaveDescriptionCount(int32_t& count) {
  return AnswerValue(FileSaveDescriptions.size(), count);
}
HRESULT TServerWindowKind::GetFileLoadDescription(int32_t index, std::string& description) {
  return AnswerItem(FileLoadDescriptions, index, description);
}
HRESULT TServerWindowKind::GetFileSaveDescription(int32_t index, std::string& description) {
  return AnswerItem(FileSaveDescriptions, index, description);
}
HRESULT TServerWindowKind::GetWindowKindClassCount(int32_t& count) {
  return AnswerValue(WindowKindClasses.size(), count);
}
HRESULT TServerWindowKind::GetWindowKindClass(int32_t index, std::string& name) {
  return AnswerItem(WindowKindClasses, index, name);
}
HRESULT TServerWindowKind::IsOfWindowKindClass(const std::string& name, bool& isOfClass) {
  return AnswerValue(IsOfWindowKindClass(std::string_view(name)), isOfClass);
}
HRESULT TServerWindowKind::FileImportDescriptionCount(int32_t& count) {
  return AnswerValue(FileImportDescriptions.size(), count);
}
HRESULT TServerWindowKind::FileExportDescriptionCount(int32_t& count) {
  return AnswerValue(FileExportDescriptions.size(), count);
}
HRESULT TServerWindowKind::GetFileImportDescription(int32_t index, std::string& description) {
  return AnswerItem(FileImportDescriptions, index, description);
}
HRESULT TServerWindowKind::GetFileExportDescription(int32_t index, std::string& description) {
  return AnswerItem(FileExportDescriptions, index, description);
}

// ---- TServerPanelInfo ----------------------------------------------------------------------------

TServerPanelInfo::TServerPanelInfo(std::string name, std::string category, std::string bitmap, std::string hotkey,
                                   bool buttonVisible, bool dockVertical, bool dockHorizontal,
                                   std::string_view documentKinds, std::string_view projectKinds)
    : FName(std::move(name)),
      FCategory(std::move(category)),
      FBitmap(std::move(bitmap)),
      FHotkey(std::move(hotkey)),
      FButtonVisible(buttonVisible),
      FDockVertical(dockVertical),
      FDockHorizontal(dockHorizontal),
      FDocTypeList(ParseCommaText(documentKinds)),
      FProjTypeList(ParseCommaText(projectKinds)) {}

// A panel that names no document kinds supports all of them. One made with "Sheet,Drawing"
// supports just these two, compared without regard to case.
bool TServerPanelInfo::SupportsDocumentKind(std::string_view kind) const {
  return FDocTypeList.empty() || ContainsText(FDocTypeList, kind);
}

// The same rule for project kinds, kept in a list of its own: a panel can be limited to certain
// documents and still serve every project.
bool TServerPanelInfo::SupportsProjectKind(std::string_view kind) const {
  return FProjTypeList.empty() || ContainsText(FProjTypeList, kind);
}

HRESULT TServerPanelInfo::GetName(std::string& name) { return AnswerText(FName, name); }
HRESULT TServerPanelInfo::GetCategory(std::string& category) { return AnswerText(FCategory, category); }
HRESULT TServerPanelInfo::GetBitmap(std::string& bitmap) { return AnswerText(FBitmap, bitmap); }
HRESULT TServerPanelInfo::GetHotkey(std::string& hotkey) { return AnswerText(FHotkey, hotkey); }
HRESULT TServerPanelInfo::GetButtonVisible(bool& visible) { return AnswerValue(FButtonVisible, visible); }
// The constructor does not take this value, nor the creation class name below, so both keep their
// defaults until they are set separately.
HRESULT TServerPanelInfo::GetMultipleCreation(bool& multiple) { return AnswerValue(FMultipleCreation, multiple); }
HRESULT TServerPanelInfo::GetCreationClassName(std::string& className) {
  return AnswerText(FCreationClassName, className);
}
HRESULT TServerPanelInfo::GetCanDockVertical(bool& canDock) { return AnswerValue(FDockVertical, canDock); }
HRESULT TServerPanelInfo::GetCanDockHorizontal(bool& canDock) { return AnswerValue(FDockHorizontal, canDock); }
HRESULT TServerPanelInfo::SupportsDocumentKind(const std::string& kind, bool& supports) {
  return AnswerValue(SupportsDocumentKind(std::string_view(kind)), supports);
}
HRESULT TServerPanelInfo::SupportsProjectKind(const std::string& kind, bool& supports) {
  return AnswerValue(SupportsProjectKind(std::string_view(kind)), supports);
}
HRESULT TServerPanelInfo::GetDocumentKindCount(int32_t& count) { return AnswerValue(FDocTypeList.size(), count); }
HRESULT TServerPanelInfo::GetDocumentKind(int32_t index, std::string& kind) {
  return AnswerItem(FDocTypeList, index, kind);
}
HRESULT TServerPanelInfo::GetProjectKindCount(int32_t& count) { return AnswerValue(FProjTypeList.size(), count); }
HRESULT TServerPanelInfo::GetProjectKind(int32_t index, std::string& kind) {
  return AnswerItem(FProjTypeList, index, kind);
}

// ---- TDocumentOptionsSet -------------------------------------------------------------------------

bool TDocumentOptionsSet::IsForDocumentKind(std::string_view kind) const { return ContainsText(FKinds, kind); }

HRESULT TDocumentOptionsSet::GetSetName(std::string& name) { return AnswerText(SetName, name); }
HRESULT TDocumentOptionsSet::GetHostServer(std::string& server) { return AnswerText(HostServer, server); }
HRESULT TDocumentOptionsSet::GetSortName(std::string& sortName) { return AnswerText(SortName, sortName); }
HRESULT TDocumentOptionsSet::IsAllDocuments(bool& all) { return AnswerValue(AllDocs, all); }
HRESULT TDocumentOptionsSet::IsAllProjects(bool& all) { return AnswerValue(AllProjects, all); }
// An empty kind list matches nothing here, unlike a panel's lists. AllDocs is not consulted, so a
// caller also has to ask IsAllDocuments.
HRESULT TDocumentOptionsSet::IsForDocumentKind(const std::string& kind, bool& isFor) {
  return AnswerValue(IsForDocumentKind(std::string_view(kind)), isFor);
}

// ---- TServerRecord -------------------------------------------------------------------------------

TServerRecord::TServerRecord() : CopyRight(kGenericCopyRight), GeneralInfo(kGenericInfo) {}

TServerRecord::~TServerRecord() = default;

// Takes ownership in every case: a command that is refused, because its id is already there in any
// spelling of case, is destroyed on return. The first command of an id stays, and the list stays
// sorted for GetCommandByID.
bool TServerRecord::AddCommand(std::unique_ptr<TServerProcess> command) {
  if (!command) return false;
  const auto at = LowerBound(FCommands, command->OriginalId);
  if (at != FCommands.end() && CompareText(KeyOf(*at), command->OriginalId) == 0) return false;
  // The back pointer is set while command still holds the object; the move into the list leaves it
  // empty.
  command->Server = this;
  FCommands.insert(at, std::move(command));
  return true;
}

// Kinds keep the order they are added in, and equal names are not refused. Add them before the
// record goes to AddServer: that call enters the kinds it finds in the registry's list and sets up
// their icons, so a later one is reached only through its record. The pointer returned survives
// growth of the list, since the list moves only the owning pointers.
TServerWindowKind* TServerRecord::AddWindowKind(std::unique_ptr<TServerWindowKind> kind) {
  if (!kind) return nullptr;
  kind->Editor = this;
  FWindowKinds.push_back(std::move(kind));
  return FWindowKinds.back().get();
}

// Equal names are kept here as well; a search by name answers the one added first.
TServerPanelInfo* TServerRecord::AddPanelInfo(std::unique_ptr<TServerPanelInfo> panel) {
  if (!panel) return nullptr;
  FPanels.push_back(std::move(panel));
  return FPanels.back().get();
}

TServerProcess* TServerRecord::GetCommandByID(std::string_view processName) const {
  const auto at = FindSorted(FCommands, processName);
  return at == FCommands.end() ? nullptr : at->get();
}

// Takes the first match and ignores case. With "Sheet", "SHEET" and "Sheet" added in this order,
// "sheet" finds the first, while FindOwnWindowKindExact finds the third for "Sheet".
TServerWindowKind* TServerRecord::GetState_WindowKindByName(std::string_view name) const {
  for (const auto& kind : FWindowKinds)
    if (SameText(kind->Name, name)) return kind.get();
  return nullptr;
}

// Case counts here and the search runs from the back, so of several equal names the one added last
// is answered.
TServerWindowKind* TServerRecord::FindOwnWindowKindExact(std::string_view name) const {
  for (auto kind = FWindowKinds.rbegin(); kind != FWindowKinds.rend(); ++kind)
    if ((*kind)->Name == name) return kind->get();
  return nullptr;
}

TServerPanelInfo* TServerRecord::GetState_PanelInfoByName(std::string_view name) const {
  for (const auto& panel : FPanels)
    if (SameText(panel->FName, name)) return panel.get();
  return nullptr;
}

TServerProcess* TServerRecord::GetServerCommand(int index) const {
  CheckIndex(index, FCommands.size());
  return FCommands[static_cast<size_t>(index)].get();
}

TServerWindowKind* TServerRecord::GetServerWindowKind(int index) const {
  CheckIndex(index, FWindowKinds.size());
  return FWindowKinds[static_cast<size_t>(index)].get();
}

TServerPanelInfo* TServerRecord::GetServerPanelInfo(int index) const {
  CheckIndex(index, FPanels.size());
  return FPanels[static_cast<size_t>(index)].get();
}

// Replaces the whole list and keeps it sorted for ImplementsFeature. Names that differ only in
// case are stored once, as first written: "Print", "Draw", "PRINT" become "Draw", "Print". The
// argument must not be the record's own list, which is emptied before the argument is read.
void TServerRecord::SetImplemented(const std::vector<std::string>& features) {
  FImplemented.clear();
  for (const std::string& feature : features) {
    const auto at = LowerBound(FImplemented, feature);
    if (at == FImplemented.end() || CompareText(*at, feature) != 0) FImplemented.insert(at, feature);
  }
}

bool TServerRecord::ImplementsFeature(std::string_view feature) const {
  return FindSorted(FImplemented, feature) != FImplemented.end();
}

// Creates the root at the first request. Code that only looks, such as the page walks below, uses
// RootOptionsPageRecord instead and gets nullptr for a server without pages.
TOptionsPageRecord& TServerRecord::RootOptionsPage() {
  if (!FRootOptionsPageRecord) FRootOptionsPageRecord = std::make_unique<TOptionsPageRecord>();
  return *FRootOptionsPageRecord;
}

bool TServerRecord::GetState_ServerFileExist() const {
  const auto libraryExists = [this] {
    if (!gFileLookups) return !FindSharedLibraryFile(ExePath).empty();
    // try_emplace stores a provisional false and tells whether the path is new; only then is the
    // disk searched and the value corrected. Records that share a library path share one search.
    auto [at, added] = gFileLookups->Libraries.try_emplace(ExePath);
    if (added) at->second = !FindSharedLibraryFile(ExePath).empty();
    return at->second;
  };
  // A .NET server's library file is its assembly.
  return Name == "Client" || !COMServer.empty() || libraryExists() || IsDotNetServer(ExePath);
}

bool TServerRecord::IsDocumentWizard() const {
  return std::any_of(FCommands.begin(), FCommands.end(),
                     [](const auto& command) { return SameText(command->OriginalId, "RUNDOCUMENTWIZARD"); });
}

namespace {

// The folders, in the order they are asked, that may hold a localised copy of a resource file of
// the server folder (given with its trailing separator): the localised resources folder and the
// server's own; a folder that is the server folder itself holds none. Worked out once per server
// folder while a lookup scope lives (the preferences they come from do not change during a step).
std::vector<std::string> LocalizedResourceFolders(const std::string& serverFolder) {
  const auto work = [&] {
    std::vector<std::string> folders;
    // The server folder itself has to be left out: the installed file in it would otherwise be
    // taken for a localised copy, and ResolveRCSFilePath would report it as Unicode.
    for (std::string folder : {GetLocalizedResourcesFolder(), GetServerLocalizedResourcesFolder(serverFolder)})
      if (!folder.empty() && !IsSameFolder(folder, serverFolder)) folders.push_back(std::move(folder));
    return folders;
  };
  if (!gFileLookups) return work();
  // Only the folder list is remembered here. Whether a given file exists in one of these folders
  // is asked by the caller for each file.
  auto [at, added] = gFileLookups->LocalizedFolders.try_emplace(serverFolder);
  if (added) at->second = work();
  return at->second;
}

}  // namespace

// Derives the file from the installation file: "Draw.INS" leads to "Draw.RCS" in the same folder.
// If localised resources are in use, the first localised copy found wins and sets unicode, which
// decides how the file is read. Otherwise the installed path is returned whether or not the file
// exists, so the caller must test it. Without an installation path the result is empty.
std::string TServerRecord::ResolveRCSFilePath(bool& unicode) const {
  unicode = false;
  if (InsPath.empty()) return {};
  const std::string path = platform_fs::PathReplaceExtension(InsPath, ".RCS");
  const std::string installed = ResolveFileNameCase(path);
  if (GetSystemPreferences().UseLocalizedResources) {
    const std::string_view name = platform_fs::PathFileName(path);
    const std::string_view parent = platform_fs::PathParent(path);
    std::string serverFolder;
    serverFolder.reserve(parent.size() + 1);
    serverFolder.append(parent).push_back('/');
    for (const std::string& folder : LocalizedResourceFolders(serverFolder)) {
      // The name is simply appended, so the folders must come with their trailing separator.
      const std::string localized = ResolveFileNameCase(folder + std::string(name));
      std::error_code error;
      // This test is needed because ResolveFileNameCase returns its argument when it finds
      // nothing.
      if (std::filesystem::is_regular_file(localized, error)) {
        unicode = true;
        return localized;
      }
    }
  }
  return installed;
}

std::string TServerRecord::RCSFilePath() const {
  bool unicode = false;
  return ResolveRCSFilePath(unicode);
}

// Loads this server, with those it names, and processes the result at once. For many servers
// LoadAllResources calls LoadOwnResources directly, so that the processing runs a single time at
// the end.
void TServerRecord::LoadResources() {
  if (ResourcesLoaded) return;
  LoadOwnResources();
  ProcessLoadedResources();
}

void TServerRecord::LoadOwnResources() {
  if (ResourcesLoaded) return;
  // Set before anything is loaded, so that servers naming each other come to an end. If A depends
  // on B and B on A, loading A marks A and starts B, B's call back to A returns at once, B's file
  // is read and then A's.
  ResourcesLoaded = true;
  RegisterServerResourceClasses();
  TInstalledServers& servers = InstalledServers();
  const auto loadNamed = [&](const std::vector<std::string>& names) {
    // The list may grow while servers load (installation on demand), so it is walked by index.
    for (size_t i = 0; i < names.size(); ++i) {
      // Names that no installed server has are passed over, and so is the server's own name.
      TServerRecord* other = servers.GetState_Editor_ByName(names[i]);
      if (other && other != this) other->LoadOwnResources();
    }
  };
  // The order matters: what this server depends on is in place before its own file is parsed, and
  // the servers that update its resources follow only after it.
  loadNamed(ResourceDependencies);
  bool unicode = false;
  const std::string file = ResolveRCSFilePath(unicode);
  std::error_code error;
  // A server without a resource file is not an error; the servers named for it and the bars below
  // are still dealt with.
  if (!file.empty() && std::filesystem::is_regular_file(file, error)) {
    TRCSFile rcs(file);
    rcs.Parse(true, false, unicode ? TFileTokenizer::TMode::Unicode : TFileTokenizer::TMode::Normal, false);
  }
  loadNamed(UpdatingResourcesServers);
  // The built-in copies are taken only now, when this server's file and those of the updating
  // servers have been read, but before ProcessLoadedResources runs. A copy taken earlier would
  // lack whatever these files add.
  for (const auto& kind : FWindowKinds) {
    TServerWindowKind::TBarList bars;
    kind->GetAvailableBars(bars);
    for (const auto& [barID, type] : bars) {
      if (type == btHotkeyTable) continue;
      if (TPLTree* tree = TPLTree::PLTreeFromID(barID)) tree->CreateBuiltInCopy();
    }
  }
}

// An icon already registered under a kind's name is kept, so when two servers have a kind of the
// same name the first one added supplies it. This agrees with AddServer, which also lists only the
// first such kind.
void TServerRecord::SetupIcons() const {
  TIconLibrary& icons = IconLibrary();
  for (const auto& kind : FWindowKinds)
    if (!icons.HasIcon(kind->Name)) icons.AddIcon(kind->Name, kind->IconName, ExePath);
}

HRESULT TServerRecord::GetVersion(std::string& version) { return AnswerText(Version, version); }
HRESULT TServerRecord::GetCopyRight(std::string& copyRight) { return AnswerText(CopyRight, copyRight); }
HRESULT TServerRecord::GetDate(std::string& date) { return AnswerText(Date, date); }
HRESULT TServerRecord::GetGeneralInfo(std::string& info) { return AnswerText(GeneralInfo, info); }
HRESULT TServerRecord::GetSupportsDDBRead(int32_t& supports) { return AnswerBool32(SupportsDDBRead, supports); }
HRESULT TServerRecord::GetSupportsDDBWrite(int32_t& supports) { return AnswerBool32(SupportsDDBWrite, supports); }
HRESULT TServerRecord::GetSystemExtension(int32_t& isExtension) { return AnswerBool32(SystemExtension, isExtension); }
HRESULT TServerRecord::GetName(std::string& name) { return AnswerText(Name, name); }
HRESULT TServerRecord::GetInsPath(std::string& path) { return AnswerText(InsPath, path); }
HRESULT TServerRecord::GetExePath(std::string& path) { return AnswerText(ExePath, path); }
// Answers the path of the resource file, the same text as GetRCSFilePath.
HRESULT TServerRecord::GetDescription(std::string& text) { return GetRCSFilePath(text); }
HRESULT TServerRecord::GetServerFileExist(int32_t& exists) {
  // Set before the search, so the caller reads "no" instead of an old value if the search throws.
  exists = 0;
  return SafeCall([&] { AnswerBool32(GetState_ServerFileExist(), exists); });
}
HRESULT TServerRecord::GetIsDocumentWizard(int32_t& isWizard) { return AnswerBool32(IsDocumentWizard(), isWizard); }
HRESULT TServerRecord::GetRCSFilePath(std::string& path) {
  return SafeCallText(path, [&] { return RCSFilePath(); });
}
HRESULT TServerRecord::GetWindowKindCount(int32_t& count) { return AnswerValue(FWindowKinds.size(), count); }
HRESULT TServerRecord::GetCommandCount(int32_t& count) { return AnswerValue(FCommands.size(), count); }
HRESULT TServerRecord::GetPanelInfoCount(int32_t& count) { return AnswerValue(FPanels.size(), count); }
HRESULT TServerRecord::GetCommand(int32_t index, IServerProcess** command) {
  return AnswerInterface(command, [&]() -> IServerProcess* { return GetServerCommand(index); });
}
HRESULT TServerRecord::GetWindowKind(int32_t index, IServerWindowKind** kind) {
  return AnswerInterface(kind, [&]() -> IServerWindowKind* { return GetServerWindowKind(index); });
}
HRESULT TServerRecord::GetWindowKindByName(const std::string& name, IServerWindowKind** kind) {
  return AnswerInterface(kind, [&]() -> IServerWindowKind* { return GetState_WindowKindByName(name); });
}
HRESULT TServerRecord::GetPanelInfo(int32_t index, IServerPanelInfo** info) {
  return AnswerInterface(info, [&]() -> IServerPanelInfo* { return GetServerPanelInfo(index); });
}
HRESULT TServerRecord::GetPanelInfoByName(const std::string& name, IServerPanelInfo** info) {
  return AnswerInterface(info, [&]() -> IServerPanelInfo* { return GetState_PanelInfoByName(name); });
}
HRESULT TServerRecord::GetDocumentFilterCount(int32_t& count) { return AnswerValue(FDocumentFilters.size(), count); }
HRESULT TServerRecord::GetDocumentFilter(int32_t index, std::string& kind, std::string& filter) {
  // Cleared before the index is checked, so a bad index leaves two empty texts and not those of an
  // earlier call.
  kind.clear();
  filter.clear();
  return SafeCall([&] {
    CheckIndex(index, FDocumentFilters.size());
    const TDocumentFilterRec& rec = FDocumentFilters[static_cast<size_t>(index)];
    kind = rec.Kind;
    filter = rec.Filter;
  });
}

// ---- TInstalledServers ---------------------------------------------------------------------------

TInstalledServers::~TInstalledServers() {
  FWindowKinds.clear();  // not owned; the records go after it
}

// Takes ownership and returns nullptr for a missing record or a name already present in any case;
// the record that was there first stays and the refused one is destroyed. Name, InsPath and the
// window kinds are indexed here and not followed afterwards, so they must be final before the
// call.
TServerRecord* TInstalledServers::AddServer(std::unique_ptr<TServerRecord> record) {
  if (!record) return nullptr;
  const auto at = LowerBound(FServers, record->Name);
  if (at != FServers.end() && CompareText(KeyOf(*at), record->Name) == 0) return nullptr;
  // The client's code is in the running program itself, so its handle is that of the main module.
  if (record->Name == "Client") record->HandleToExe = GetMainModuleHandle();
  // From here on the moved-from record is empty and added is used instead. It stays valid when
  // later insertions shift the list, because only the owning pointers move.
  TServerRecord* added = FServers.insert(at, std::move(record))->get();
  FByFoldedName.emplace(FoldCase(added->Name), added);
  const std::string_view insFileName = TrimmedFileName(added->InsPath);
  // "C:\Servers\Draw.INS" is filed under "draw.ins". Several servers may share a file name, hence
  // a list for each key. Names with other characters cannot be found by plain lower-casing and go
  // to a list that is scanned.
  if (IsAscii(insFileName)) {
    FByAsciiInsFileName[AsciiLowerCase(insFileName)].push_back(added);
  } else {
    FOtherInsFileNames.push_back(added);
  }
  for (int i = 0; i < added->NumWindowKinds(); ++i) {
    TServerWindowKind* kind = added->GetServerWindowKind(i);
    // Of several kinds with one name only the first enters this list. The later ones remain
    // reachable through their own records.
    const auto place = LowerBound(FWindowKinds, kind->Name);
    if (place == FWindowKinds.end() || CompareText(KeyOf(*place), kind->Name) != 0) FWindowKinds.insert(place, kind);
  }
  added->SetupIcons();
  return added;
}

TServerRecord* TInstalledServers::GetState_Editor_ByName(std::string_view name) const {
  // An ASCII name (nearly every one) is folded in place: folding ASCII is lower-casing it.
  const auto find = [&](std::string_view folded) {
    const auto found = FByFoldedName.find(folded);
    return found == FByFoldedName.end() ? nullptr : found->second;
  };
  // Names of up to 64 bytes are folded on the stack, without allocating. The buffer needs no room
  // for a terminator, as the view made from it carries its length. Longer names take the FoldCase
  // path below and give the same answer.
  constexpr size_t kShortName = 64;
  if (name.size() <= kShortName && IsAscii(name)) {
    char folded[kShortName];
    // In ASCII the small letters lie 32 above the capitals: 'A' is 65 and 'a' is 97.
    for (size_t i = 0; i < name.size(); ++i)
      folded[i] = (name[i] >= 'A' && name[i] <= 'Z') ? static_cast<char>(name[i] + 32) : name[i];
    return find(std::string_view(folded, name.size()));
  }
  return find(FoldCase(name));
}

TServerWindowKind* TInstalledServers::GetState_WindowKind_ByName(std::string_view name) const {
  const auto at = FindSorted(FWindowKinds, name);
  return at == FWindowKinds.end() ? nullptr : *at;
}

TDocumentOptionsSet* TInstalledServers::GetOptionsSetByName(std::string_view name) const {
  const auto at = FindSorted(FOptionsSets, name);
  return at == FOptionsSets.end() ? nullptr : at->get();
}

// Only the file name counts; a folder in the argument or in a record's InsPath is ignored. If
// several servers share the name, the one whose own name sorts first is answered: with "Sheet" and
// "Draw" both installed from "common.ins", the result is Draw.
TServerRecord* TInstalledServers::GetState_Editor_ByInsFileName(std::string_view fileName) const {
  const std::string_view wanted = TrimmedFileName(fileName);
  TServerRecord* first = nullptr;
  // The index lists hold their records in the order they were added, so the smallest name has to
  // be picked by comparison to give what a scan of the sorted server list would meet first.
  const auto consider = [&](TServerRecord* record) {
    if (!first || CompareText(record->Name, first->Name) < 0) first = record;
  };
  const auto matches = [&](const TServerRecord* record) { return SameText(TrimmedFileName(record->InsPath), wanted); };
  if (IsAscii(wanted)) {
    // Folding an ASCII name is lower-casing it; a name of other characters may still fold to it.
    const auto lookUp = [&](std::string_view lowered) {
      if (const auto found = FByAsciiInsFileName.find(lowered); found != FByAsciiInsFileName.end())
        for (TServerRecord* record : found->second) consider(record);
    };
    constexpr size_t kShortName = 64;
    if (wanted.size() <= kShortName) {
      char lowered[kShortName];
      for (size_t i = 0; i < wanted.size(); ++i)
        lowered[i] = (wanted[i] >= 'A' && wanted[i] <= 'Z') ? static_cast<char>(wanted[i] + 32) : wanted[i];
      lookUp(std::string_view(lowered, wanted.size()));
    } else {
      lookUp(AsciiLowerCase(wanted));
    }
    for (TServerRecord* record : FOtherInsFileNames)
      if (matches(record)) consider(record);
  } else {
    // A wanted name with other characters may equal a record's name that sits in either index, so
    // all the servers are compared.
    for (const auto& record : FServers)
      if (matches(record.get())) consider(record.get());
  }
  return first;
}

// Searches from the back, so of several servers with the feature the one whose name sorts last is
// answered: Sheet before Draw. "Workfield" does not go through the feature lists but is answered
// by ImplementingServer.
TServerRecord* TInstalledServers::GetState_Editor_ByFeature(std::string_view feature) const {
  if (SameText(feature, "Workfield")) return ImplementingServer();
  for (auto record = FServers.rbegin(); record != FServers.rend(); ++record)
    if ((*record)->ImplementsFeature(feature)) return record->get();
  return nullptr;
}

// Both an unknown server and an unknown command of a known server give nullptr, and the caller
// cannot tell which it was.
TServerProcess* TInstalledServers::GetState_Command(std::string_view processString) const {
  std::string serverName, processName;
  SplitProcessString(processString, serverName, processName, kClientServerName);
  const TServerRecord* record = GetState_Editor_ByName(serverName);
  return record ? record->GetCommandByID(processName) : nullptr;
}

// Searches from the front, so if several servers have a panel of this name the first in name order
// is answered, the opposite of the search by feature.
TServerRecord* TInstalledServers::GetState_Editor_ForPanelInfo(std::string_view panelName) const {
  for (const auto& record : FServers)
    if (record->GetState_PanelInfoByName(panelName)) return record.get();
  return nullptr;
}

// The first caller decides: when a set of this name exists it is returned as it is, and the server
// and sort name given are ignored.
TDocumentOptionsSet* TInstalledServers::GetOrCreateOptionsSet(const std::string& name, const std::string& server,
                                                              const std::string& sortName) {
  const auto at = LowerBound(FOptionsSets, name);
  if (at != FOptionsSets.end() && CompareText(KeyOf(*at), name) == 0) return at->get();
  auto set = std::make_unique<TDocumentOptionsSet>();
  set->SetName = name;
  set->HostServer = server;
  set->SortName = sortName;
  return FOptionsSets.insert(at, std::move(set))->get();
}

// Positions follow the sorted names, so adding a server can shift them. Keep the pointer or the
// name, not the index, across an installation.
TServerRecord* TInstalledServers::GetServer(int index) const {
  CheckIndex(index, FServers.size());
  return FServers[static_cast<size_t>(index)].get();
}

// The kinds belong to their records; this list only refers to them.
TServerWindowKind* TInstalledServers::GetWindowKind(int index) const {
  CheckIndex(index, FWindowKinds.size());
  return FWindowKinds[static_cast<size_t>(index)];
}

TDocumentOptionsSet* TInstalledServers::GetOptionsSet(int index) const {
  CheckIndex(index, FOptionsSets.size());
  return FOptionsSets[static_cast<size_t>(index)].get();
}

void TInstalledServers::LoadAllResources() {
  // By index: loading may install servers named by update entries.
  for (size_t i = 0; i < FServers.size(); ++i) FServers[i]->LoadOwnResources();
  // No server may have registered the classes during this call, for instance when none is
  // installed or all were loaded before, so it is done here ahead of the processing. Each server
  // loaded registers them too, so repeating it must be harmless.
  RegisterServerResourceClasses();
  ProcessLoadedResources();
}

// ---- The process-wide registry -------------------------------------------------------------------

namespace {
// Held by pointer so that the registry can be destroyed and made anew. As a static inside a
// function it is ready whenever it is first asked for, even during the start-up of other static
// objects.
std::unique_ptr<TInstalledServers>& InstalledServersInstance() {
  static std::unique_ptr<TInstalledServers> instance;
  return instance;
}
}  // namespace

// After ResetInstalledServers the next call makes a new, empty registry, so a reference returned
// here must not be kept across a reset.
TInstalledServers& InstalledServers() {
  auto& instance = InstalledServersInstance();
  if (!instance) {
    instance = std::make_unique<TInstalledServers>();
    SetClientVersionQuery([](std::string& version) {
      // Reads the instance directly: InstalledServers would create a registry merely because
      // someone asked for a version. Without a registry or a platform server the answer is false
      // and version is left as it was.
      const auto& current = InstalledServersInstance();
      const TServerRecord* client = current ? current->GetState_PlatformServer() : nullptr;
      if (!client) return false;
      version = client->Version;
      return true;
    });
  }
  return *instance;
}

// Ends the life of all records with their commands, kinds and panels, and of the options sets;
// pointers to any of them are invalid afterwards.
void ResetInstalledServers() { InstalledServersInstance().reset(); }

namespace {
// Visits a page before the pages below it, but never the parent it is given. A root with the pages
// A (holding A1) and B gives A, A1, B, and the root itself is not visited.
template <class Visit>
void WalkPages(const TOptionsPageRecord& parent, Visit& visit) {
  for (int i = 0; i < parent.PageCount(); ++i) {
    TOptionsPageRecord& page = *parent.GetPage(i);
    visit(page);
    WalkPages(page, visit);
  }
}

// Goes through the servers in name order and skips those that have no root page.
template <class Visit>
void WalkAllPages(Visit visit) {
  const TInstalledServers& servers = InstalledServers();
  for (int i = 0; i < servers.NumServers(); ++i)
    if (const TOptionsPageRecord* root = servers.GetServer(i)->RootOptionsPageRecord()) WalkPages(*root, visit);
}
}  // namespace

namespace {
// The preference code walks the installed servers' page trees through this query.
const bool gPageTreesQueryInstalled = [] {
  // Installed during static initialisation, but the registry is looked up only when the query
  // runs, so it sees the servers present at that time and also works after a reset. The trees
  // returned point to pages owned by the records, and the pointer is null for a server without
  // pages.
  SetInstalledPageTreesQuery([] {
    std::vector<TServerPageTree> trees;
    const TInstalledServers& servers = InstalledServers();
    for (int i = 0; i < servers.NumServers(); ++i)
      trees.push_back({servers.GetServer(i)->Name, servers.GetServer(i)->RootOptionsPageRecord()});
    return trees;
  });
  return true;
}();
}  // namespace

// Reaches only the pages of servers already in the registry; pages added later have not read their
// settings and need another import.
void ImportAllOptionsPageSettings(IOptionsReader& reader) {
  (void)gPageTreesQueryInstalled;
  WalkAllPages([&](TOptionsPageRecord& page) { page.Import_FromIni(reader); });
}

// Walks the pages in the same order as the import. The visitor sees them as const, so writing the
// settings cannot change a page.
void ExportAllOptionsPageSettings(IOptionsWriter& writer) {
  WalkAllPages([&](const TOptionsPageRecord& page) { page.Export_ToIni(writer); });
}
