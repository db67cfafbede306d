// The one owner of every favourites and snippets collection in the process: the installation's
// favourites, the views collections of the open projects and the snippet folders the user has
// installed. It loads collections from disk, keeps the installed snippet folders in the options of
// the server "Client" (section "InstalledCollections": "Count" and "Path0", "Path1", ... in list
// order), answers which item the "Favorites" and "Snippets" panels have selected, and broadcasts the
// change notification.
//
// Created on first use, freed by the quit (FreeDocumentDataCollectionsManager), which writes the
// installed list. Paths name collections by their folder and compare without regard to ASCII case.
// Main thread only: the accessors raise Exception on any other thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vfs/docdata/DocumentDataCollectionKinds.h"

class TDocumentDataCollectionsManager {
 public:
  // Loads the favourites, then the installed snippet folders: without a section
  // "InstalledCollections" the examples folder's "Snippets Examples" (created when missing) is the
  // only one; otherwise "Count" paths in order, each folder that exists.
  TDocumentDataCollectionsManager();
  TDocumentDataCollectionsManager(const TDocumentDataCollectionsManager&) = delete;
  TDocumentDataCollectionsManager& operator=(const TDocumentDataCollectionsManager&) = delete;
  ~TDocumentDataCollectionsManager();

  // Writes "Count" and "Path" + index for every installed collection in list order (keys of higher
  // index stay). Raises when the options cannot be written.
  void SaveInstalledCollections() const;

  TFavoritesCollection* FavoritesCollection() const { return FFavoritesCollection.get(); }

  // ---- Installed snippet collections ----
  int32_t InstalledSnippetCollectionsCount() const { return static_cast<int32_t>(FInstalledSnippetCollections.size()); }
  // Nil outside the list.
  TSnippetCollection* GetState_InstalledSnippetCollection(int32_t index) const;
  int32_t GetState_InstalledSnippetCollectionIndexByPath(const std::string& path) const;
  // When the folder exists: a collection for it, loaded and appended; true when that happened.
  bool InstalledSnippetCollection_Add(const std::string& collectionPath);
  // When the folder does not exist yet: created (with missing parents) and added.
  bool InstalledSnippetCollection_Create(const std::string& collectionPath);
  // Takes the collection out of the list without freeing it (the caller frees it); false when it is
  // not installed.
  std::unique_ptr<TSnippetCollection> InstalledSnippetCollection_Remove(const std::string& collectionPath);
  // Deletes the collection from disk, removes and frees it; false when it is not installed or the
  // deletion failed (it then stays installed).
  bool InstalledSnippetCollection_Delete(const std::string& collectionPath);
  void InstalledSnippetCollection_MoveUp(const std::string& collectionPath);
  void InstalledSnippetCollection_MoveDown(const std::string& collectionPath);

  // ---- Project views collections ----
  // The views folder of a project file (ProjectViewsFolderOf).
  static std::string GetProjectViewsColectionPathFromProjectPath(const std::string& projectPath);
  int32_t ProjectViewsCollectionsCount() const { return static_cast<int32_t>(FProjectViewsCollections.size()); }
  TProjectViewsCollection* GetState_ProjectViewsCollection(int32_t index) const;
  int32_t GetState_ProjectViewsCollectionIndexByPath(const std::string& path) const;
  // When no collection has the project's views folder yet: one made, loaded and appended.
  bool ProjectViewsCollection_Add(const std::string& projectPath);
  // Removes and frees the project's collection; false when there is none.
  bool ProjectViewsCollection_Remove(const std::string& projectPath);
  // Within one folder the collection follows the project (its views folder is moved); into another
  // folder the old collection goes and a new one is added (nothing moved on disk).
  bool ProjectViewsCollection_Rename(const std::string& oldProjectPath, const std::string& newProjectPath);
  void ProjectViewsCollection_MoveUp(const std::string& collectionPath);
  void ProjectViewsCollection_MoveDown(const std::string& collectionPath);

  // ---- The panels' selection ----
  // The "Favorites" server view's current item (IFavoritesServerView); nil without that view, or
  // when the item is none of this manager's.
  TDocumentDataItem* CurrentDocViewItem() const;
  void SetCurrentDocViewItem(TDocumentDataItem* item);
  // The current item when it is a folder, else its parent; nil without a current item.
  TDocumentDataFolder* CurrentDocViewFolder() const;
  // The current item's owner collection; the favourites collection without a current item.
  TDocumentDataCollection* CurrentDocViewCollection() const;
  // The same through the "Snippets" view (ISnippetsServerView).
  TDocumentDataItem* CurrentSnippetItem() const;
  void SetCurrentSnippetItem(TDocumentDataItem* item);
  TDocumentDataFolder* CurrentSnippetFolder() const;
  TDocumentDataCollection* CurrentSnippetCollection() const;

  // Whether the item is one of the collections' own (compared by address, never dereferenced).
  bool OwnsItem(const TDocumentDataItem* item) const;

  // Broadcasts a TDocumentDataNotification through the application object.
  void SendNotification() const;

 private:
  // The item's owner collection; the favourites collection for nil.
  TDocumentDataCollection* CollectionOf(TDocumentDataItem* item) const;
  void ReadInstalledCollections();

  std::unique_ptr<TFavoritesCollection> FFavoritesCollection;
  std::vector<std::unique_ptr<TProjectViewsCollection>> FProjectViewsCollections;
  std::vector<std::unique_ptr<TSnippetCollection>> FInstalledSnippetCollections;
};

// The process-wide manager, made on first use.
TDocumentDataCollectionsManager& GetDocumentDataCollectionsManager();
// Writes the installed list and frees the manager when it exists (the end of a successful quit); a
// list that cannot be written is reported on standard error and the manager is freed all the same.
// The next request makes a new one.
void FreeDocumentDataCollectionsManager();
// Whether it exists now.
bool DocumentDataCollectionsManagerExists();
