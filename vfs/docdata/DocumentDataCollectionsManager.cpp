/*
 * Holds the process's collections in owning lists and finds them by folder path, not by a stored
 * id. Construction loads the favourites first and then the snippet folders listed in the options;
 * project views join later, as projects are added. Selection is not stored here: it is asked of
 * the server panels each time, and a pointer they answer is checked against the owned trees before
 * it is used. The single manager is made by the first request, and its installed list is written
 * just before it is freed.
 */
#include "vfs/docdata/DocumentDataCollectionsManager.h"

#include <cstdio>
#include <utility>

#include "base/RT_Text.h"
#include "common/RT_ApiImports.h"
#include "common/RT_ClientServerInterface.h"
#include "common/Rt_Locations.h"
#include "common/rt_FileUtil.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"
#include "vfs/docdata/DocumentDataDisk.h"
#include "vfs/docdata/DocumentDataLoading.h"
#include "vfs/docdata/DocumentDataNotification.h"
#include "vfs/docdata/DocumentDataServerViews.h"

using namespace docdata;

namespace {

constexpr const char* kClientServer = "Client";
constexpr const char* kInstalledSection = "InstalledCollections";
constexpr const char* kFavoritesViewName = "Favorites";
constexpr const char* kSnippetsViewName = "Snippets";

// The holder is separate from the making of the manager, so that code can ask whether one exists
// without creating it.
std::unique_ptr<TDocumentDataCollectionsManager>& Manager() {
  static std::unique_ptr<TDocumentDataCollectionsManager> manager;
  return manager;
}

// The lists and the holder have no lock; this check in the two global accessors takes its place.
void CheckMainThread() {
  if (!IsMainThread()) throw Exception("The favourites and snippets are used on the main thread only");
}

// The index of the first collection whose path equals the text (ASCII letters without regard to
// case); -1 when none.
template <class T>
int32_t IndexByPath(const std::vector<std::unique_ptr<T>>& list, const std::string& path) {
  for (size_t i = 0; i < list.size(); ++i)
    if (AsciiSameText(list[i]->CollectionPath(), path)) return static_cast<int32_t>(i);
  return -1;
}

template <class T>
T* ItemAt(const std::vector<std::unique_ptr<T>>& list, int32_t index) {
  // The sign is tested before the cast, since -1 as size_t would be a huge index. A failed
  // IndexByPath result can therefore be passed in and gives nil.
  return index >= 0 && index < static_cast<int32_t>(list.size()) ? list[static_cast<size_t>(index)].get() : nullptr;
}

// Exchanges the collection of that path with its neighbour `step` places away; nothing at the ends.
template <class T>
void MoveBy(std::vector<std::unique_ptr<T>>& list, const std::string& path, int step) {
  const int32_t index = IndexByPath(list, path);
  const int32_t other = index + step;
  // The index needs its own test: an unknown path gives -1, and with step 1 the neighbour would be
  // 0, which looks valid. The first entry with step -1 gives -1 and stays where it is.
  if (index < 0 || other < 0 || other >= static_cast<int32_t>(list.size())) return;
  // Only the owning pointers trade places; the collections keep their addresses, so raw pointers
  // to them and their items stay valid.
  std::swap(list[static_cast<size_t>(index)], list[static_cast<size_t>(other)]);
}

// Walks the tree depth first, casting and reading only nodes reached from the root. The item asked
// about may thus be a pointer to something already freed.
bool Contains(const TDocumentDataItem* root, const TDocumentDataItem* item) {
  if (root == item) return true;
  if (const auto* folder = dynamic_cast<const TDocumentDataFolder*>(root))
    for (const TDocumentDataItem* child : folder->Items())
      if (Contains(child, item)) return true;
  return false;
}

// The server view of that name when it implements the panel interface; nil otherwise.
template <class TPanel>
ComPtr<TPanel> PanelView(const char* name) {
  ComPtr<IClient> client = GetClient();
  // Without a client there are no panels; callers take nil as no selection, or as nothing to set.
  if (!client) return nullptr;
  ComPtr<IServerView> view;
  OleCheck(client->GetServerViewByName(name, view.Put()));
  return view.template As<TPanel>();
}

// The current item of that panel as it answers it (not checked).
template <class TPanel>
TDocumentDataItem* PanelItem(const char* name) {
  // Stays nil when the panel is missing, which OwnsItem then answers with false.
  TDocumentDataItem* item = nullptr;
  if (ComPtr<TPanel> panel = PanelView<TPanel>(name)) OleCheck(panel->GetCurrentItem(item));
  return item;
}

TDocumentDataFolder* FolderOf(TDocumentDataItem* item) {
  if (!item) return nullptr;
  if (auto* folder = dynamic_cast<TDocumentDataFolder*>(item)) return folder;
  return item->Parent();
}

}  // namespace

// ---- Creation and destruction -------------------------------------------------------------------

TDocumentDataCollectionsManager::TDocumentDataCollectionsManager()
    : FFavoritesCollection(std::make_unique<TFavoritesCollection>()) {
  // An exception here or in the next call ends construction, so GetDocumentDataCollectionsManager
  // stores nothing and the next request starts afresh.
  LoadCollectionFromDisk(*FFavoritesCollection);
  ReadInstalledCollections();
}

TDocumentDataCollectionsManager::~TDocumentDataCollectionsManager() = default;

void TDocumentDataCollectionsManager::ReadInstalledCollections() {
  ComPtr<IOptionsManager> options = CallClientAPI_GetOptionsManager();
  if (!options) return;  // without an options storage nothing is installed
  ComPtr<IOptionsReader> reader;
  OleCheck(options->GetOptionsReader(kClientServer, "", reader.Put()));
  if (!reader) return;
  int32_t exists = 0;
  OleCheck(reader->SectionExists(kInstalledSection, exists));
  // A missing section means that no list was ever saved. SaveInstalledCollections writes "Count"
  // even for an empty list, so a user who removed every folder does not get the examples back.
  if (!exists) {
    const std::string examples = SpecialFolder_DesignExamples();
    if (examples.empty()) return;
    const std::string path = examples + "Snippets Examples";
    // The folder must exist before the next call, because InstalledSnippetCollection_Add refuses a
    // path that is not a folder.
    ForceFolder(path);
    InstalledSnippetCollection_Add(path);
    return;
  }
  int32_t count = 0;
  OleCheck(reader->ReadInteger(kInstalledSection, "Count", 0, count));
  // Gaps are skipped without ending the loop. With Count 3 and the folder of "Path1" gone, the
  // list holds "Path0" and "Path2"; the next save writes these as "Path0" and "Path1" with Count
  // 2, and the old "Path2" key is then beyond the count and no longer read.
  for (int32_t i = 0; i < count; ++i) {
    std::string path;
    OleCheck(reader->ReadString(kInstalledSection, "Path" + std::to_string(i), "", path));
    if (!path.empty()) InstalledSnippetCollection_Add(path);  // a missing folder is dropped
  }
}

void TDocumentDataCollectionsManager::SaveInstalledCollections() const {
  ComPtr<IOptionsManager> options = CallClientAPI_GetOptionsManager();
  // No options storage is accepted quietly, as when reading; a storage that gives no writer raises
  // below, because the list would otherwise be lost unnoticed.
  if (!options) return;
  TRegistryTransaction transaction(HKEY_CURRENT_USER);
  ComPtr<IOptionsWriter> writer;
  OleCheck(options->GetOptionsWriter(kClientServer, writer.Put()));
  if (!writer) throw Exception("The options storage gave no writer for the installed snippet folders");
  OleCheck(writer->WriteInteger(kInstalledSection, "Count", InstalledSnippetCollectionsCount()));
  for (size_t i = 0; i < FInstalledSnippetCollections.size(); ++i)
    OleCheck(writer->WriteString(kInstalledSection, "Path" + std::to_string(i),
                                 FInstalledSnippetCollections[i]->CollectionPath()));
  // Reached only when no write has raised, so count and paths are committed together.
  transaction.Commit();
}

// ---- Installed snippet collections --------------------------------------------------------------

TSnippetCollection* TDocumentDataCollectionsManager::GetState_InstalledSnippetCollection(int32_t index) const {
  return ItemAt(FInstalledSnippetCollections, index);
}

int32_t TDocumentDataCollectionsManager::GetState_InstalledSnippetCollectionIndexByPath(const std::string& path) const {
  return IndexByPath(FInstalledSnippetCollections, path);
}

bool TDocumentDataCollectionsManager::InstalledSnippetCollection_Add(const std::string& collectionPath) {
  if (!IsFolder(collectionPath)) return false;
  auto collection = std::make_unique<TSnippetCollection>(collectionPath);
  // Loaded before it is appended, so a load that raises leaves the list as it was.
  LoadCollectionFromDisk(*collection);
  FInstalledSnippetCollections.push_back(std::move(collection));
  return true;
}

bool TDocumentDataCollectionsManager::InstalledSnippetCollection_Create(const std::string& collectionPath) {
  // PathExists also counts plain files and dangling links, so anything already bearing that name
  // refuses the creation.
  if (collectionPath.empty() || PathExists(collectionPath)) return false;
  ForceFolder(collectionPath);
  return InstalledSnippetCollection_Add(collectionPath);
}

std::unique_ptr<TSnippetCollection> TDocumentDataCollectionsManager::InstalledSnippetCollection_Remove(
    const std::string& collectionPath) {
  const int32_t index = IndexByPath(FInstalledSnippetCollections, collectionPath);
  if (index < 0) return nullptr;
  // Ownership is moved out before the erase, which would otherwise destroy the collection along
  // with its slot.
  std::unique_ptr<TSnippetCollection> collection = std::move(FInstalledSnippetCollections[static_cast<size_t>(index)]);
  FInstalledSnippetCollections.erase(FInstalledSnippetCollections.begin() + index);
  return collection;
}

bool TDocumentDataCollectionsManager::InstalledSnippetCollection_Delete(const std::string& collectionPath) {
  const int32_t index = IndexByPath(FInstalledSnippetCollections, collectionPath);
  // The index test must come first, as it guards the access. The entry is erased only after
  // DeleteItem succeeded, so a failed deletion leaves list and object untouched.
  if (index < 0 || !FInstalledSnippetCollections[static_cast<size_t>(index)]->DeleteItem()) return false;
  FInstalledSnippetCollections.erase(FInstalledSnippetCollections.begin() + index);
  return true;
}

void TDocumentDataCollectionsManager::InstalledSnippetCollection_MoveUp(const std::string& collectionPath) {
  MoveBy(FInstalledSnippetCollections, collectionPath, -1);
}

void TDocumentDataCollectionsManager::InstalledSnippetCollection_MoveDown(const std::string& collectionPath) {
  MoveBy(FInstalledSnippetCollections, collectionPath, 1);
}

// ---- Project views collections ------------------------------------------------------------------

std::string TDocumentDataCollectionsManager::GetProjectViewsColectionPathFromProjectPath(const std::string& projectPath) {
  return ProjectViewsFolderOf(projectPath);
}

TProjectViewsCollection* TDocumentDataCollectionsManager::GetState_ProjectViewsCollection(int32_t index) const {
  return ItemAt(FProjectViewsCollections, index);
}

int32_t TDocumentDataCollectionsManager::GetState_ProjectViewsCollectionIndexByPath(const std::string& path) const {
  return IndexByPath(FProjectViewsCollections, path);
}

bool TDocumentDataCollectionsManager::ProjectViewsCollection_Add(const std::string& projectPath) {
  const std::string folder = ProjectViewsFolderOf(projectPath);
  // Duplicates are judged by the views folder, not by the project path. Unlike for snippet
  // folders, the folder is not required to exist.
  if (folder.empty() || IndexByPath(FProjectViewsCollections, folder) >= 0) return false;
  auto collection = std::make_unique<TProjectViewsCollection>(projectPath);
  LoadCollectionFromDisk(*collection);
  FProjectViewsCollections.push_back(std::move(collection));
  return true;
}

bool TDocumentDataCollectionsManager::ProjectViewsCollection_Remove(const std::string& projectPath) {
  // Takes the project path and converts it, whereas ProjectViewsCollection_MoveUp and
  // ProjectViewsCollection_MoveDown expect the views folder itself.
  const int32_t index = IndexByPath(FProjectViewsCollections, ProjectViewsFolderOf(projectPath));
  if (index < 0) return false;
  FProjectViewsCollections.erase(FProjectViewsCollections.begin() + index);
  return true;
}

bool TDocumentDataCollectionsManager::ProjectViewsCollection_Rename(const std::string& oldProjectPath,
                                                                    const std::string& newProjectPath) {
  const std::string oldFolder = ProjectViewsFolderOf(oldProjectPath);
  const int32_t index = IndexByPath(FProjectViewsCollections, oldFolder);
  if (index < 0) return false;
  const std::string newFolder = ProjectViewsFolderOf(newProjectPath);
  // Renaming "/p/A.PrjBrd" to "/p/B.PrjBrd" keeps the parent "/p/", so the same object stays at
  // its place in the list and pointers to it remain valid. Going to "/q/A.PrjBrd" takes the other
  // path: the old object is freed and the new one is appended at the end.
  if (AsciiSameText(ExtractFilePath(oldFolder), ExtractFilePath(newFolder))) {
    FProjectViewsCollections[static_cast<size_t>(index)]->UpdateForRenamedProject(oldProjectPath, newProjectPath);
    return true;
  }
  const bool removed = ProjectViewsCollection_Remove(oldProjectPath);
  // The addition stands left of the &&, so it is attempted whatever the removal answered.
  return ProjectViewsCollection_Add(newProjectPath) && removed;
}

void TDocumentDataCollectionsManager::ProjectViewsCollection_MoveUp(const std::string& collectionPath) {
  MoveBy(FProjectViewsCollections, collectionPath, -1);
}

void TDocumentDataCollectionsManager::ProjectViewsCollection_MoveDown(const std::string& collectionPath) {
  MoveBy(FProjectViewsCollections, collectionPath, 1);
}

// ---- Current items ------------------------------------------------------------------------------

bool TDocumentDataCollectionsManager::OwnsItem(const TDocumentDataItem* item) const {
  if (!item) return false;
  if (Contains(FFavoritesCollection.get(), item)) return true;
  for (const auto& collection : FProjectViewsCollections)
    if (Contains(collection.get(), item)) return true;
  for (const auto& collection : FInstalledSnippetCollections)
    if (Contains(collection.get(), item)) return true;
  return false;
}

TDocumentDataItem* TDocumentDataCollectionsManager::CurrentDocViewItem() const {
  TDocumentDataItem* item = PanelItem<IFavoritesServerView>(kFavoritesViewName);
  // The panel may answer a pointer this manager does not own, and CurrentDocViewFolder and
  // CurrentDocViewCollection dereference the result, so it has to be checked here.
  return OwnsItem(item) ? item : nullptr;
}

// The item is passed on without an ownership check, and without the panel the call does nothing.
void TDocumentDataCollectionsManager::SetCurrentDocViewItem(TDocumentDataItem* item) {
  if (ComPtr<IFavoritesServerView> panel = PanelView<IFavoritesServerView>(kFavoritesViewName))
    OleCheck(panel->SetCurrentItem(item));
}

TDocumentDataFolder* TDocumentDataCollectionsManager::CurrentDocViewFolder() const { return FolderOf(CurrentDocViewItem()); }

TDocumentDataCollection* TDocumentDataCollectionsManager::CurrentDocViewCollection() const {
  return CollectionOf(CurrentDocViewItem());
}

TDocumentDataItem* TDocumentDataCollectionsManager::CurrentSnippetItem() const {
  TDocumentDataItem* item = PanelItem<ISnippetsServerView>(kSnippetsViewName);
  return OwnsItem(item) ? item : nullptr;
}

void TDocumentDataCollectionsManager::SetCurrentSnippetItem(TDocumentDataItem* item) {
  if (ComPtr<ISnippetsServerView> panel = PanelView<ISnippetsServerView>(kSnippetsViewName))
    OleCheck(panel->SetCurrentItem(item));
}

TDocumentDataFolder* TDocumentDataCollectionsManager::CurrentSnippetFolder() const { return FolderOf(CurrentSnippetItem()); }

// Without a selected snippet this too answers the favourites collection, since CollectionOf maps
// nil to it; CurrentSnippetFolder answers nil in that case. Callers that need a snippet folder
// must not take a non-nil result as proof of one.
TDocumentDataCollection* TDocumentDataCollectionsManager::CurrentSnippetCollection() const {
  return CollectionOf(CurrentSnippetItem());
}

TDocumentDataCollection* TDocumentDataCollectionsManager::CollectionOf(TDocumentDataItem* item) const {
  return item ? item->GetOwnerCollection() : FFavoritesCollection.get();
}

void TDocumentDataCollectionsManager::SendNotification() const { SendDocumentDataNotification(); }

// ---- The one manager ----------------------------------------------------------------------------

TDocumentDataCollectionsManager& GetDocumentDataCollectionsManager() {
  CheckMainThread();
  // The holder is filled only once the constructor has finished, so a half-loaded manager is never
  // handed out.
  if (!Manager()) Manager() = std::make_unique<TDocumentDataCollectionsManager>();
  return *Manager();
}

void FreeDocumentDataCollectionsManager() {
  CheckMainThread();
  if (!Manager()) return;
  try {
    // Saving must precede the reset, as the list lives in the manager. The exception is caught so
    // that a failed save does not keep the manager from being freed.
    Manager()->SaveInstalledCollections();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "The installed snippet folders could not be saved: %s\n", e.what());
  }
  Manager().reset();
}

// Neither creates a manager nor checks the thread, unlike the two functions above.
bool DocumentDataCollectionsManagerExists() { return Manager() != nullptr; }
