/*
 * Derives where each kind of collection lives on disk, what it is called and which link extension
 * it holds. A project's views folder is computed from the project path, so a renamed project also
 * means a renamed folder, and UpdateForRenamedProject keeps folder, project path and collection
 * path in step.
 */
#include "vfs/docdata/DocumentDataCollectionKinds.h"

#include <algorithm>

#include "common/Rt_Locations.h"
#include "common/rt_FileUtil.h"
#include "vfs/docdata/DocumentDataDisk.h"

using namespace docdata;

std::string ProjectViewsFolderOf(const std::string& projectPath) {
  if (projectPath.empty()) return {};
  // Only the file name loses its dots; those in parent folders stay, so "/a.v2/Board.PrjBrd" gives
  // "/a.v2/ViewsOfBoard_PrjBrd".
  std::string name = ExtractFileName(projectPath);
  std::replace(name.begin(), name.end(), '.', '_');
  return ExtractFilePath(projectPath) + "ViewsOf" + name;
}

std::string LinkExtensionOf(const TDocumentDataCollection& collection) {
  return dynamic_cast<const TSnippetCollection*>(&collection) ? ".Snippet" : ".View";
}

TFavoritesCollection::TFavoritesCollection() : TDocumentDataCollection(SpecialFolder_KorvanSystem() + "Favorites") {}

std::string TFavoritesCollection::GetDisplayName() const { return "Favorites Views"; }

TProjectViewsCollection::TProjectViewsCollection(const std::string& projectFullPath)
    : TDocumentDataCollection(ProjectViewsFolderOf(projectFullPath)), FProjectFullPath(projectFullPath) {}

std::string TProjectViewsCollection::GetDisplayName() const { return "Views of " + ExtractFileName(FProjectFullPath); }

void TProjectViewsCollection::UpdateForRenamedProject(const std::string& oldProjectFullPath,
                                                      const std::string& newProjectFullPath) {
  const std::string oldFolder = ProjectViewsFolderOf(oldProjectFullPath);
  const std::string newFolder = ProjectViewsFolderOf(newProjectFullPath);
  // The comparison is exact, so a change of letter case alone still moves the folder.
  if (IsFolder(oldFolder) && !newFolder.empty() && oldFolder != newFolder) MovePath(oldFolder, newFolder);
  // Both fields change only after the move, because an exception from MovePath must leave them
  // naming the old folder.
  FProjectFullPath = newProjectFullPath;
  FCollectionPath = newFolder;
}
