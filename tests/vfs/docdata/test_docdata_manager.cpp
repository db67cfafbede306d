// The collections manager, adding views to the favourites and creating snippets.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "common/Rt_Locations.h"
#include "platform/gui/Graphics.h"
#include "tests/vfs/docdata/DocDataTestSupport.h"
#include "vfs/docdata/DocumentDataAdding.h"
#include "vfs/docdata/DocumentDataLinks.h"

using namespace docdata_test;
namespace fs = std::filesystem;

namespace {

// Drives the collections manager and the two commands built on it: adding a view to the favourites
// and creating a snippet from a document. The manager is made on the first call of Manager() and
// reads the installed snippet folders at that point, so stored values have to be written before
// it; freeing it writes them back. The two later fixtures extend this one with a document and, for
// snippets, a panel whose current item decides where new snippets go. Outcomes are read from
// several sides: the files on disk, the proposals the editor saw, the message boxes and the
// notifications sent.
class DocDataManager : public TDocDataTest {
 protected:
  // Marks the snippet folders as stored already, so that no examples folder is made.
  void NoInstalledCollections() { WriteInstalledCount(0); }
  std::vector<std::string> FilesIn(const std::string& folder) const {
    std::vector<std::string> names;
    // With an error code, a folder that does not exist gives an empty list instead of an
    // exception. The sort is needed because directory order is not defined.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(DocDataManager, AFirstStartInstallsTheSnippetsExamples) {
  const std::string examples = SpecialFolder_DesignExamples() + "Snippets Examples";
  // Makes sure the folder found further down was created by the manager and not left by the
  // set-up.
  ASSERT_FALSE(fs::exists(examples));
  // With no count stored, the manager treats this as a first start. A stored count of 0 is
  // different: it means the user has no folders, and no examples are made.
  ASSERT_EQ(1, Manager().InstalledSnippetCollectionsCount());
  EXPECT_EQ(examples, Manager().GetState_InstalledSnippetCollection(0)->CollectionPath());
  EXPECT_TRUE(fs::is_directory(examples));
  EXPECT_EQ("Favorites Views", Manager().FavoritesCollection()->GetDisplayName());
  EXPECT_EQ(FavoritesFolder(), Manager().FavoritesCollection()->CollectionPath());
  // The list is written when the manager is freed, so the stored values are read after this.
  FreeDocumentDataCollectionsManager();
  EXPECT_EQ("1", InstalledValue("Count"));
  EXPECT_EQ(examples, InstalledValue("Path0"));
}

TEST_F(DocDataManager, MissingInstalledFoldersAreDroppedAndHigherKeysStay) {
  fs::create_directories(Root() + "s0");
  fs::create_directories(Root() + "s2");
  WriteBytes(Root() + "s2/Part.Snippet", "[InternetShortcut]\nExtension=.SchDoc\n");
  // These have to be stored before the first call of Manager(), which reads them once.
  WriteInstalledCount(3);
  WriteInstalledValue("Path0", Root() + "s0");
  WriteInstalledValue("Path1", Root() + "gone");
  WriteInstalledValue("Path2", Root() + "s2");
  // Path1 points to a folder that is gone, so s2 moves up from place 2 to place 1 and asking for
  // place 2 gives null.
  ASSERT_EQ(2, Manager().InstalledSnippetCollectionsCount());
  EXPECT_EQ(Root() + "s0", Manager().GetState_InstalledSnippetCollection(0)->CollectionPath());
  TSnippetCollection* second = Manager().GetState_InstalledSnippetCollection(1);
  EXPECT_EQ(Root() + "s2", second->CollectionPath());
  ASSERT_EQ(1u, second->AllItems().size());
  // The descriptor holds no address; it is put together from the folder, the descriptor's name and
  // its Extension key.
  EXPECT_EQ(Root() + "s2/Part.SchDoc", second->AllItems()[0]->GetDataAddress());
  EXPECT_EQ(nullptr, Manager().GetState_InstalledSnippetCollection(2));
  // Folders are found without regard to case: "S2" finds s2.
  EXPECT_EQ(1, Manager().GetState_InstalledSnippetCollectionIndexByPath(Root() + "S2"));
  FreeDocumentDataCollectionsManager();
  EXPECT_EQ("2", InstalledValue("Count"));
  EXPECT_EQ(Root() + "s0", InstalledValue("Path0"));
  EXPECT_EQ(Root() + "s2", InstalledValue("Path1"));
  // Saving two folders writes Path0 and Path1 and leaves the old Path2 behind. It does no harm
  // because Count says how many keys to read.
  EXPECT_EQ(Root() + "s2", InstalledValue("Path2"));
}

TEST_F(DocDataManager, SnippetFoldersAreAddedCreatedMovedRemovedAndDeleted) {
  NoInstalledCollections();
  TDocumentDataCollectionsManager& manager = Manager();
  // Add takes a folder that exists and Create one that does not; each refuses the other's case.
  EXPECT_FALSE(manager.InstalledSnippetCollection_Add(Root() + "missing"));
  fs::create_directories(Root() + "have");
  EXPECT_FALSE(manager.InstalledSnippetCollection_Create(Root() + "have"));
  EXPECT_TRUE(manager.InstalledSnippetCollection_Add(Root() + "have"));
  // Both missing levels are created. The new collection goes to the end of the list, behind
  // "have", which is why one step up brings it to the top.
  EXPECT_TRUE(manager.InstalledSnippetCollection_Create(Root() + "new/deep"));
  EXPECT_TRUE(fs::is_directory(Root() + "new/deep"));
  manager.InstalledSnippetCollection_MoveUp(Root() + "new/deep");
  EXPECT_EQ(Root() + "new/deep", manager.GetState_InstalledSnippetCollection(0)->CollectionPath());
  manager.InstalledSnippetCollection_MoveUp(Root() + "new/deep");  // at the top already
  // An unknown path is ignored, like a move beyond either end.
  manager.InstalledSnippetCollection_MoveDown(Root() + "nowhere");
  EXPECT_EQ(0, manager.GetState_InstalledSnippetCollectionIndexByPath(Root() + "new/deep"));
  // Remove takes the collection off the list and hands it to the caller, who now owns it. A second
  // call finds nothing and returns null.
  std::unique_ptr<TSnippetCollection> removed = manager.InstalledSnippetCollection_Remove(Root() + "have");
  ASSERT_NE(nullptr, removed);
  EXPECT_EQ(nullptr, manager.InstalledSnippetCollection_Remove(Root() + "have"));
  // Delete goes further than Remove: the folder itself disappears from disk. Repeating it fails
  // because the path is no longer in the list.
  EXPECT_TRUE(manager.InstalledSnippetCollection_Delete(Root() + "new/deep"));
  EXPECT_FALSE(fs::exists(Root() + "new/deep"));
  EXPECT_FALSE(manager.InstalledSnippetCollection_Delete(Root() + "new/deep"));
  EXPECT_EQ(0, manager.InstalledSnippetCollectionsCount());
}

TEST_F(DocDataManager, ProjectViewsFollowARenameInTheirFolderAndStartAfreshElsewhere) {
  NoInstalledCollections();
  TDocumentDataCollectionsManager& manager = Manager();
  const std::string project = Root() + "p/Board.PrjBrd";
  // The file is in place before the project is added, so the new collection finds one view when it
  // reads its folder.
  WriteBytes(Root() + "p/ViewsOfBoard_PrjBrd/Top.View", "[InternetShortcut]\nURL=Board.PrjBrd\n");
  ASSERT_TRUE(manager.ProjectViewsCollection_Add(project));
  // A project already present is not added twice, and the count stays at one.
  EXPECT_FALSE(manager.ProjectViewsCollection_Add(project));
  ASSERT_EQ(1, manager.ProjectViewsCollectionsCount());
  EXPECT_EQ(1u, manager.GetState_ProjectViewsCollection(0)->AllItems().size());

  // The project stays in the same folder, so its views folder is renamed along with it, and the
  // paths of the items loaded from it change too.
  ASSERT_TRUE(manager.ProjectViewsCollection_Rename(project, Root() + "p/Main.PrjBrd"));
  EXPECT_FALSE(fs::exists(Root() + "p/ViewsOfBoard_PrjBrd"));
  EXPECT_TRUE(fs::exists(Root() + "p/ViewsOfMain_PrjBrd/Top.View"));
  TProjectViewsCollection* views = manager.GetState_ProjectViewsCollection(0);
  EXPECT_EQ("Views of Main.PrjBrd", views->GetDisplayName());
  EXPECT_EQ(Root() + "p/ViewsOfMain_PrjBrd/Top.View", views->AllItems()[0]->GetFullPath());

  // The target folder is another one, as after saving a copy elsewhere. The entry now belongs to
  // the new path and starts empty, while the old views folder and its files stay where they are.
  ASSERT_TRUE(manager.ProjectViewsCollection_Rename(Root() + "p/Main.PrjBrd", Root() + "q/Main.PrjBrd"));
  ASSERT_EQ(1, manager.ProjectViewsCollectionsCount());
  EXPECT_TRUE(manager.GetState_ProjectViewsCollection(0)->AllItems().empty());
  EXPECT_EQ(Root() + "q/ViewsOfMain_PrjBrd", manager.GetState_ProjectViewsCollection(0)->CollectionPath());
  EXPECT_TRUE(fs::exists(Root() + "p/ViewsOfMain_PrjBrd/Top.View"));
  // The first name was given up by the earlier rename, so no collection is found under it.
  EXPECT_FALSE(manager.ProjectViewsCollection_Rename(project, Root() + "x.PrjBrd"));
  EXPECT_TRUE(manager.ProjectViewsCollection_Remove(Root() + "q/Main.PrjBrd"));
  EXPECT_FALSE(manager.ProjectViewsCollection_Remove(Root() + "q/Main.PrjBrd"));
}

TEST_F(DocDataManager, CurrentItemsGoThroughThePanelsServerViews) {
  NoInstalledCollections();
  TDocumentDataCollectionsManager& manager = Manager();
  TFavoritesCollection* favorites = manager.FavoritesCollection();
  // No panels: no current items; both collections answer the favourites.
  EXPECT_EQ(nullptr, manager.CurrentDocViewItem());
  EXPECT_EQ(nullptr, manager.CurrentSnippetFolder());
  EXPECT_EQ(favorites, manager.CurrentDocViewCollection());
  EXPECT_EQ(favorites, manager.CurrentSnippetCollection());

  TTestFavoritesView panel("Favorites");
  Client.Views["Favorites"] = &panel;
  auto* folder = new TDocumentDataFolder(favorites, "F");
  auto* link = new TDocumentView(folder, "L", "", "a");
  // The manager passes the item on to the panel and asks the panel again when it is read, so there
  // is no second copy that could differ.
  manager.SetCurrentDocViewItem(link);
  EXPECT_EQ(link, panel.Current);
  EXPECT_EQ(link, manager.CurrentDocViewItem());
  // With a link current, the current folder is the one that holds it; with a folder current, it is
  // that folder itself.
  EXPECT_EQ(folder, manager.CurrentDocViewFolder());
  panel.Current = folder;
  EXPECT_EQ(folder, manager.CurrentDocViewFolder());
  EXPECT_EQ(favorites, manager.CurrentDocViewCollection());
  // An item that is none of the manager's is not used.
  TDocumentDataFolder stranger(nullptr, "S");
  // The panel hands out a plain pointer, so the manager has to find the item among its own before
  // using it. This folder has no parent and belongs to no collection.
  panel.Current = &stranger;
  EXPECT_EQ(nullptr, manager.CurrentDocViewItem());
  EXPECT_EQ(nullptr, manager.CurrentDocViewFolder());
  // A view of that name without the interface answers nothing either.
  TTestSnippetsView wrongKind("Favorites");
  // The name fits but the view offers the snippets interface. Even though its current item is a
  // real favourite, it is not used.
  Client.Views["Favorites"] = &wrongKind;
  wrongKind.Current = folder;
  EXPECT_EQ(nullptr, manager.CurrentDocViewItem());
}

// ---- Adding views to the favourites -------------------------------------------------------------

class DocDataAddView : public DocDataManager {
 protected:
  // Runs after the base fixture has pointed the stored values at the temporary user and before the
  // manager is first needed, so no examples folder is installed.
  DocDataAddView() { NoInstalledCollections(); }
  TTestDocument Document{"/d/Board.SchDoc"};
  TDocumentView* Link = nullptr;
  // A null folder means the top of the favourites, as the proposal's folder shows in the first
  // test. Link receives the item that was added.
  bool Add(TDocumentDataFolder* folder = nullptr) { return AddDocumentViewToFavorites(&Document.View, folder, Link); }
};

TEST_F(DocDataAddView, ADocumentWithoutHistoryProposesANumberedViewName) {
  ASSERT_TRUE(Add());
  ASSERT_EQ(1u, Editor.Proposals.size());
  // The proposed name is built from the file name without its folder and extension.
  EXPECT_EQ("View of Board", Editor.Proposals[0].Name);
  EXPECT_EQ("Comment...", Editor.Proposals[0].Comment);
  EXPECT_EQ(TDocumentDataProposalKind::Favorite, Editor.Proposals[0].Kind);
  EXPECT_EQ(Manager().FavoritesCollection(), Editor.Proposals[0].Folder);
  ASSERT_NE(nullptr, Link);
  EXPECT_EQ("/d/Board.SchDoc", Link->GetDataAddress());
  EXPECT_TRUE(fs::exists(FavoritesFolder() + "/View of Board.View"));
  // The order of the items is kept in index.ini, one name per line with a carriage return and line
  // feed, and without the .View extension.
  EXPECT_EQ("View of Board\r\n", ReadBytes(FavoritesFolder() + "/index.ini"));
  EXPECT_EQ(1, Client.DocumentDataNotifications);

  // The changed view state gives a different address, so this counts as a new link and no question
  // about a duplicate comes up. The name would still clash, and so it is numbered.
  Document.View.State = "Zoom=2|Area=1";
  ASSERT_TRUE(Add());
  EXPECT_EQ("View (1) of Board", Editor.Proposals[1].Name);
  // The state is added after a question mark, and its bars become semicolons: "Zoom=2|Area=1"
  // turns into "Zoom=2;Area=1".
  EXPECT_EQ("/d/Board.SchDoc?Zoom=2;Area=1", Link->GetDataAddress());
  EXPECT_EQ(2, Client.DocumentDataNotifications);
}

TEST_F(DocDataAddView, ADocumentWithHistoryProposesItsCurrentEntry) {
  // The document now answers as a back-forward navigator, whose caption and address are used in
  // place of the file name and view state.
  Document.History = true;
  Document.HistoryCaption = "Start Page";
  Document.HistoryAddress = "Zeb://Home";
  ASSERT_TRUE(Add());
  EXPECT_EQ("Start Page", Editor.Proposals[0].Name);
  EXPECT_EQ("Zeb://Home", Link->GetDataAddress());
}

TEST_F(DocDataAddView, ADuplicateAddressAsksAndNoAddsNothing) {
  // The state stays the same for all the calls below, so every later one leads to the same address
  // as the first.
  Document.View.State = "Zoom=2";
  ASSERT_TRUE(Add());
  Answers = {mrNo};
  EXPECT_FALSE(Add());
  ASSERT_EQ(1u, Boxes.size());
  EXPECT_EQ(TMsgDlgButtons::YesNo, Boxes[0].Buttons);
  // The message names the address without its state, so "?Zoom=2" does not appear in it.
  EXPECT_EQ("Favorite link to /d/Board.SchDoc already exists.\r\nDo you want to add duplicate link?", Boxes[0].Message);
  // The question comes before the editor, so answering No leaves the number of proposals at one.
  EXPECT_EQ(1u, Editor.Proposals.size());
  EXPECT_EQ(1, Client.DocumentDataNotifications);

  // Yes proposes the existing link's name, address and comment; the editor has to give a new name.
  Answers = {mrYes};
  // The existing link's name is proposed unnumbered, and a name that is already in the folder is
  // refused, so the script changes it before confirming.
  Editor.Script = [](TDocumentDataProposal& p) { return p.Name += " again", true; };
  ASSERT_TRUE(Add());
  EXPECT_EQ("View of Board", Editor.Proposals[1].Name);
  EXPECT_EQ("View of Board again", Link->ItemName());
  EXPECT_EQ(2u, Manager().FavoritesCollection()->AllItems().size());
}

TEST_F(DocDataAddView, ACancelledEditorLeavesNothing) {
  Editor.Script = [](TDocumentDataProposal&) { return false; };
  EXPECT_FALSE(Add());
  // The out parameter stays null, and neither a link file nor an index.ini is left in the folder.
  EXPECT_EQ(nullptr, Link);
  EXPECT_EQ(std::vector<std::string>{}, FilesIn(FavoritesFolder()));
  EXPECT_EQ(0, Client.DocumentDataNotifications);
  // With no editor set there is nobody to confirm the proposal, and that counts as a cancel.
  SetDocumentDataItemEditor(nullptr);
  EXPECT_FALSE(Add());
  EXPECT_TRUE(Manager().FavoritesCollection()->Items().empty());
}

TEST_F(DocDataAddView, ANameTheFolderHoldsAlreadyIsRefused) {
  // The script returns a name that is in use after the proposal was made, which skips the
  // numbering; the check when the item is created has to catch it.
  Editor.Script = [](TDocumentDataProposal& p) { return p.Name = "Taken", true; };
  WriteBytes(FavoritesFolder() + "/Taken.View", "[InternetShortcut]\nURL=mine\n");
  // A taken name is an error and not a cancel, so it is thrown instead of returned as false. The
  // file that was there keeps its contents.
  EXPECT_THROW(Add(), EDocumentDataError);
  EXPECT_NE(std::string::npos, ReadBytes(FavoritesFolder() + "/Taken.View").find("URL=mine"));
  EXPECT_EQ(0, Client.DocumentDataNotifications);
}

TEST_F(DocDataAddView, InDevelopmentTheTopOfTheFavouritesGetsTheGenericViewLink) {
  Client.InDevelopment = true;
  ASSERT_TRUE(Add());
  // The address names a general view and carries the view's name, with no document path, so the
  // link is not bound to this file.
  EXPECT_EQ("PCBGenericFavoriteView?ViewName=Sheet1", Link->GetDataAddress());
  Document.View.FavoritesState = "Layer=Top|Zoom=3";
  ASSERT_TRUE(Add());
  // The favourites view state is used here and not the ordinary one; its parts follow the view
  // name, again joined by semicolons.
  EXPECT_EQ("PCBGenericFavoriteView?ViewName=Sheet1;Layer=Top;Zoom=3", Link->GetDataAddress());
}

TEST_F(DocDataAddView, ViewPropertiesOutsideTheTemporaryFolderAreCopiedAndInsideMoved) {
  Client.InDevelopment = true;
  Document.History = true;
  Document.HistoryCaption = "Props";
  // This lies under the user's home and not in the temporary folder, so the file belongs to the
  // user and must survive.
  const std::string mine = Root() + "home/mine.props";
  WriteBytes(mine, "mine");
  Document.HistoryAddress = "/d/Board.SchDoc?ViewName=Sheet1;ViewPropertiesFileName=" + mine;
  ASSERT_TRUE(Add());
  const std::string taken = FavoritesFolder() + "/Props.ViewProperties";
  EXPECT_EQ("mine", ReadBytes(mine));
  EXPECT_EQ("mine", ReadBytes(taken));
  // The copy is named after the link, and the address is rewritten to point to it; the other
  // parameters stay as they were. The link therefore keeps working when the user's file is changed
  // or removed.
  EXPECT_EQ("/d/Board.SchDoc?ViewName=Sheet1;ViewPropertiesFileName=" + taken, Link->GetDataAddress());

  const std::string temporary = Root() + "tmp/view.props";
  WriteBytes(temporary, "temporary");
  // A new caption gives the link another name, so its properties file does not meet the one copied
  // before.
  Document.HistoryCaption = "Temp";
  Document.HistoryAddress = "/d/Other.SchDoc?ViewPropertiesFileName=" + temporary;
  ASSERT_TRUE(Add());
  // A file in the temporary folder is taken over, so nothing is left there.
  EXPECT_FALSE(fs::exists(temporary));
  EXPECT_EQ("temporary", ReadBytes(FavoritesFolder() + "/Temp.ViewProperties"));
}

TEST_F(DocDataAddView, WithoutAViewOrDocumentNothingIsAdded) {
  EXPECT_FALSE(AddDocumentViewToFavorites(nullptr, nullptr, Link));
  // This view has no document, so there is no address to link to, and the editor is not asked.
  TTestView orphan;
  EXPECT_FALSE(AddDocumentViewToFavorites(&orphan, nullptr, Link));
  EXPECT_TRUE(Editor.Proposals.empty());
}

// ---- Creating snippets ----------------------------------------------------------------------------

class DocDataSnippet : public DocDataManager {
 protected:
  // The order matters: the stored count is set before the manager is made, and the folder has to
  // exist before it can be added. The panel's current item is then set to the collection, which
  // makes it the target for new snippets.
  DocDataSnippet() {
    NoInstalledCollections();
    fs::create_directories(Root() + "snippets");
    Manager().InstalledSnippetCollection_Add(Root() + "snippets");
    Collection = Manager().GetState_InstalledSnippetCollection(0);
    Panel.Current = Collection;
    Client.Views["Snippets"] = &Panel;
  }
  TTestDocument Document{"/d/Board.Top.SchDoc"};
  TTestSnippetsView Panel{"Snippets"};
  // Belongs to the manager; the fixture merely points to it.
  TSnippetCollection* Collection = nullptr;
};

TEST_F(DocDataSnippet, ASnippetIsWrittenBesideItsDataFileAndBecomesCurrent) {
  // The opened data document's view gives the icon (the kind's image) and the thumbnail.
  gui::TBitmap image(16, 16, gui::TPixelFormat::pf24bit);
  fs::create_directories(SpecialFolder_KorvanSystemDocumentImages());
  image.SaveToFile(SpecialFolder_KorvanSystemDocumentImages() + "SCH.bmp");
  HWND window = gui::CreateWindowEx(0, "ZebSnippetView", "", gui::WS_POPUP, 0, 0, 40, 30, nullptr, gui::DefWindowProc);
  // The document that gets opened takes this window for its view. Without one there would be no
  // thumbnail.
  Client.OpenedWindow = window;
  ASSERT_TRUE(CreateSnippetFromDocument(&Document.View, false, false));
  gui::DestroyWindow(window);
  EXPECT_TRUE(fs::exists(Root() + "snippets/Snippet of Board.SnippetIcon"));
  EXPECT_TRUE(fs::exists(Root() + "snippets/Snippet of Board.SnippetThumbnail"));
  ASSERT_EQ(1u, Editor.Proposals.size());
  // The name stops at the first point of "Board.Top.SchDoc", while the extension is taken from the
  // last one. The data file is therefore "Snippet of Board.SchDoc".
  EXPECT_EQ("Snippet of Board", Editor.Proposals[0].Name);
  EXPECT_EQ(TDocumentDataProposalKind::Snippet, Editor.Proposals[0].Kind);
  const std::string data = Root() + "snippets/Snippet of Board.SchDoc";
  ASSERT_EQ(std::vector<std::string>{data}, Document.SnippetFiles);
  // The document writes the data file first; that file is then opened as a document of the same
  // kind, so that the pictures are taken from the snippet itself.
  ASSERT_EQ(std::vector<std::string>{"SCH|" + data}, Client.OpenRequests);
  ASSERT_EQ(1u, Client.Opened.size());
  EXPECT_EQ(1, Client.Opened[0]->Zooms);
  // The document was opened just for zooming and the pictures, so it is closed again before the
  // command ends.
  EXPECT_EQ(std::vector<IServerDocument*>{Client.Opened[0].get()}, Client.Closed);
  const std::string descriptor = Root() + "snippets/Snippet of Board.Snippet";
  EXPECT_NE(std::string::npos, ReadBytes(descriptor).find("Extension=.SchDoc"));
  ASSERT_EQ(1u, Collection->AllItems().size());
  // The panel is moved from the collection to the new snippet.
  EXPECT_EQ(Collection->AllItems()[0], Panel.Current);
  EXPECT_EQ(data, Collection->AllItems()[0]->GetDataAddress());
  EXPECT_EQ(1, Client.DocumentDataNotifications);

  // The next one is numbered.
  ASSERT_TRUE(CreateSnippetFromDocument(&Document.View, false, false));
  // The snippet made before holds the plain name, so a number goes in after the first word.
  EXPECT_EQ("Snippet (1) of Board", Editor.Proposals[1].Name);
}

TEST_F(DocDataSnippet, ARefusedSnippetLeavesNoDescriptor) {
  Document.RefuseSnippet = true;
  EXPECT_FALSE(CreateSnippetFromDocument(&Document.View, true, true));
  // With no data file written there is nothing to open, and no descriptor may be left that points
  // to a missing file.
  EXPECT_TRUE(Client.OpenRequests.empty());
  EXPECT_EQ(std::vector<std::string>{}, FilesIn(Root() + "snippets"));
  EXPECT_EQ(0, Client.DocumentDataNotifications);

  Document.RefuseSnippet = false;
  // Now the data file is written and opened, but the opened document has no snippet view. The
  // command fails at this later step: the data file stays on disk, and no descriptor or item is
  // added.
  Client.OpenedHaveSnippetView = false;
  EXPECT_FALSE(CreateSnippetFromDocument(&Document.View, false, false));
  EXPECT_EQ(std::vector<std::string>{"Snippet of Board.SchDoc"}, FilesIn(Root() + "snippets"));
  EXPECT_TRUE(Collection->Items().empty());
}

TEST_F(DocDataSnippet, WithoutASnippetsPanelOrACancelledEditorNothingIsCreated) {
  // The editor is asked before the document, so a cancel means that no snippet file was requested.
  Editor.Script = [](TDocumentDataProposal&) { return false; };
  EXPECT_FALSE(CreateSnippetFromDocument(&Document.View, false, false));
  EXPECT_TRUE(Document.SnippetFiles.empty());
  // Without the panel there is no target folder. The command stops before the editor, so the
  // single proposal counted below is the one from the cancelled call.
  Client.Views.clear();
  Editor.Script = nullptr;
  EXPECT_FALSE(CreateSnippetFromDocument(&Document.View, false, false));
  EXPECT_EQ(1u, Editor.Proposals.size());
  EXPECT_EQ(0, Client.DocumentDataNotifications);
}

}  // namespace
