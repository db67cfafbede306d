// The three kinds of collections: the installation-wide favourites (the System folder's
// "Favorites"), the views of one project (a folder beside the project file) and an installed
// snippet folder. Favourites and project views hold ".View" links, snippet folders ".Snippet" links.
#pragma once

#include <string>

#include "vfs/docdata/DocumentDataItems.h"

// The views folder of a project file: the project's folder (with its separator), "ViewsOf" and the
// file name with every "." replaced by "_" ("/p/Board.PrjBrd" gives "/p/ViewsOfBoard_PrjBrd").
// Empty for an empty path.
std::string ProjectViewsFolderOf(const std::string& projectPath);

class TFavoritesCollection : public TDocumentDataCollection {
 public:
  // The System folder's "Favorites".
  TFavoritesCollection();
  std::string GetDisplayName() const override;  // "Favorites Views"
};

class TProjectViewsCollection : public TDocumentDataCollection {
 public:
  explicit TProjectViewsCollection(const std::string& projectFullPath);

  const std::string& ProjectFullPath() const { return FProjectFullPath; }
  // "Views of " + the project's file name.
  std::string GetDisplayName() const override;
  // The project path and the collection path become the new project's; the old views folder is
  // moved to the new one when it exists. When that move fails nothing changes and the
  // EDocumentDataError goes to the caller.
  void UpdateForRenamedProject(const std::string& oldProjectFullPath, const std::string& newProjectFullPath);

 private:
  std::string FProjectFullPath;
};

class TSnippetCollection : public TDocumentDataCollection {
 public:
  using TDocumentDataCollection::TDocumentDataCollection;
};

// The extension of the links a collection holds: ".Snippet" for snippet collections, else ".View".
std::string LinkExtensionOf(const TDocumentDataCollection& collection);
