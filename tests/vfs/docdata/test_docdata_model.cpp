// The common model: order files, names, sub-folders, renaming, moving and deleting on disk.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/AtomicFile.h"
#include "tests/vfs/docdata/DocDataTestSupport.h"
#include "vfs/docdata/DocumentDataLinks.h"
#include "vfs/docdata/DocumentDataLoading.h"

using namespace docdata_test;
namespace fs = std::filesystem;

namespace {

// Checks the item tree in memory against the folder it stands for on disk. Tests either write
// files under `Folder()` and read them through `Load()`, or build items in memory, put them on
// disk with `CreateItem` and then rename, move or delete them. Results are read from both sides:
// names and parents in the tree, files and their bytes on disk. An item made with `new` hangs on
// the parent passed to it; a test deletes one itself only after `DeleteItem` has succeeded and
// taken it out of the tree.
class DocDataModel : public TDocDataTest {
 protected:
  std::string Folder() const { return Root() + "coll"; }
  // A ".View" collection over Folder(), read from disk.
  std::unique_ptr<TDocumentDataCollection> Load() {
    auto collection = std::make_unique<TDocumentDataCollection>(Folder());
    LoadCollectionFromDisk(*collection);
    return collection;
  }
  void WriteView(const std::string& relative, const std::string& url = "x") {
    WriteBytes(Folder() + "/" + relative, "[InternetShortcut]\nURL=" + url + "\n");
  }
  // A snippet with its data file, in the folder.
  TSnippetDocumentFile* AddSnippet(TDocumentDataFolder& folder, const std::string& name) {
    auto* snippet = new TSnippetDocumentFile(&folder, name, "", name + ".SchDoc");
    snippet->CreateItem(nullptr);
    // The test writes the data file itself, so that renaming and deleting have a real second file
    // to act on.
    WriteBytes(snippet->GetDataAddress(), "data");
    return snippet;
  }
};

TEST_F(DocDataModel, UnlistedItemsComeFirstInNameOrderThenTheListedOnesInFileOrder) {
  WriteView("A.View");
  WriteView("B.View");
  WriteView("C.View");
  // C is left out of the order file, so it goes ahead of the listed B and A: "C,B,A", where plain
  // name order would give "A,B,C".
  WriteBytes(Folder() + "/index.ini", "B\r\nA\r\n");
  auto collection = Load();
  EXPECT_EQ("C,B,A", Names(*collection));
  EXPECT_EQ(3u, collection->AllItems().size());
  // `Index()` has to agree with the position in `Items()` after the order file has been applied,
  // not with the order of reading.
  for (size_t i = 0; i < collection->Items().size(); ++i) EXPECT_EQ(static_cast<int32_t>(i), collection->Items()[i]->Index());
}

TEST_F(DocDataModel, AnOrderLineNamingAFolderAndALinkOrdersTheOneReadFirst) {
  // The folder "X" is read before the file "X.View" (entries are read in name order).
  fs::create_directories(Folder() + "/X");
  // Item names carry no extension, so this link is called "X" just like the folder, and the single
  // order line fits both.
  WriteView("X.View");
  WriteView("A.View");
  WriteBytes(Folder() + "/index.ini", "X\r\n");
  auto collection = Load();
  // One line places one item. The folder, read first, takes it and goes to the listed part at the
  // end; the link counts as unlisted and is sorted by name behind "A".
  ASSERT_EQ("A,X,X", Names(*collection));
  EXPECT_NE(nullptr, dynamic_cast<TDocumentView*>(collection->Items()[1]));
  EXPECT_NE(nullptr, dynamic_cast<TDocumentDataFolder*>(collection->Items()[2]));
}

TEST_F(DocDataModel, OrderFilesAreWindows1252WhenTheNamesFitElseUtf8WithAByteOrderMark) {
  // The accented letter, C3 A9 in UTF-8, is the single byte E9 in Windows-1252, so the first file
  // needs no mark. The Greek letter of the second case has no place in that code page, so the file
  // becomes UTF-8 behind the mark EF BB BF.
  struct TCase {
    std::vector<std::string> Names;
    std::string Bytes;
  } cases[] = {
      {{"Caf\xC3\xA9", "B"}, "Caf\xE9\r\nB\r\n"},
      {{"\xCE\xA9 mega", "B"}, "\xEF\xBB\xBF\xCE\xA9 mega\r\nB\r\n"},
  };
  for (const TCase& c : cases) {
    fs::remove_all(Folder());
    {
      // The writing collection lives in its own block, so it is gone before the result is read
      // back through a second collection on the same folder.
      TDocumentDataCollection collection(Folder());
      fs::create_directories(Folder());
      for (const std::string& name : c.Names) new TDocumentDataFolder(&collection, name);
      for (TDocumentDataItem* item : collection.Items()) item->CreateItem(nullptr);
      collection.WriteIndexes();
    }
    EXPECT_EQ(c.Bytes, ReadBytes(Folder() + "/index.ini")) << c.Names[0];
    // Read back: the listed order wins over the name order (which puts "B" first).
    auto collection = Load();
    EXPECT_EQ(c.Names[0] + "," + c.Names[1], Names(*collection));
  }
}

TEST_F(DocDataModel, ItemNamesRefuseTheCharactersFileNamesMayNotHold) {
  for (const char* bad : {"a\"b", "*", "/", ":", "<", ">", "?", "\\", "|"}) EXPECT_FALSE(IsValidItemName(bad)) << bad;
  // The check looks only for forbidden characters, so an empty name passes it.
  EXPECT_TRUE(IsValidItemName(""));
  EXPECT_TRUE(IsValidItemName("\xC4\x80 above 255"));
  EXPECT_TRUE(IsValidItemName("View (1) of Board.x"));
}

TEST_F(DocDataModel, ViewModesHaveTheirCaptions) {
  EXPECT_EQ("Bookmarks And Snippets", FavoritesViewModeCaption(vmFavoritesAndSnippets));
  EXPECT_EQ("History", FavoritesViewModeCaption(vmHistory));
  EXPECT_EQ("Details", FavoritesViewModeCaption(vmDetails));
  EXPECT_EQ("By Document", FavoritesViewModeCaption(vmByDocument));
  EXPECT_EQ("By Document Type", FavoritesViewModeCaption(vmByDocType));
  // A value without a caption raises an error instead of giving an empty text.
  EXPECT_THROW(FavoritesViewModeCaption(static_cast<TFavoritesViewMode>(9)), EConvertError);
}

TEST_F(DocDataModel, TheThirdNewFolderIsNumberedTwoAndWritesItsParentsOrder) {
  fs::create_directories(Folder() + "/New Folder");
  fs::create_directories(Folder() + "/New Folder (1)");
  auto collection = Load();
  TDocumentDataFolder* parent = collection.get();
  // The parent is passed as a variable because the call can change it: the editor may choose
  // another folder, as the second half of this test does.
  TDocumentDataFolder* folder = TDocumentDataFolder::AddNewSubFolder(parent);
  ASSERT_NE(nullptr, folder);
  ASSERT_EQ(1u, Editor.Proposals.size());
  // "New Folder" and "New Folder (1)" are taken, so 2 is the first free number.
  EXPECT_EQ("New Folder (2)", Editor.Proposals[0].Name);
  EXPECT_EQ(TDocumentDataProposalKind::Folder, Editor.Proposals[0].Kind);
  EXPECT_TRUE(fs::is_directory(Folder() + "/New Folder (2)"));
  EXPECT_EQ("New Folder\r\nNew Folder (1)\r\nNew Folder (2)\r\n", ReadBytes(Folder() + "/index.ini"));

  // The editor may rename it and place it elsewhere; a cancelled one leaves nothing.
  Editor.Script = [&](TDocumentDataProposal& p) {
    p.Name = "Boards";
    p.Folder = folder;
    return true;
  };
  TDocumentDataFolder* chosen = collection.get();
  TDocumentDataFolder* boards = TDocumentDataFolder::AddNewSubFolder(chosen);
  ASSERT_NE(nullptr, boards);
  // `chosen` went in as the collection and comes back as the folder picked in the editor.
  EXPECT_EQ(folder, chosen);
  EXPECT_TRUE(fs::is_directory(Folder() + "/New Folder (2)/Boards"));
  Editor.Script = [](TDocumentDataProposal&) { return false; };
  EXPECT_EQ(nullptr, TDocumentDataFolder::AddNewSubFolder(chosen));
  // The comma expression sets the name and answers true, so the editor accepts; the refusal of
  // ".." comes from `AddNewSubFolder` itself.
  Editor.Script = [&](TDocumentDataProposal& p) { return p.Name = "..", true; };
  EXPECT_THROW(TDocumentDataFolder::AddNewSubFolder(chosen), EDocumentDataError);
  // Only "Boards" is in the folder: neither the cancelled nor the refused attempt left an item
  // behind.
  EXPECT_EQ(1u, folder->Items().size());
}

TEST_F(DocDataModel, WithoutAnEditorANewFolderCountsAsCancelled) {
  SetDocumentDataItemEditor(nullptr);
  auto collection = Load();
  TDocumentDataFolder* parent = collection.get();
  EXPECT_EQ(nullptr, TDocumentDataFolder::AddNewSubFolder(parent));
  EXPECT_TRUE(collection->Items().empty());
}

TEST_F(DocDataModel, RenamingAFavouriteMovesItsFileAndCompanionsAndWritesItAgain) {
  TDocumentDataCollection collection(Folder());
  auto* link = new TDocumentView(&collection, "N", "c", "/d/a.SchDoc");
  link->CreateItem(nullptr);
  WriteBytes(Folder() + "/N.ViewIcon", "icon");
  WriteBytes(Folder() + "/N.ViewThumbnail", "thumb");
  // The address in the file is made stale on purpose. Finding the item's own address in "M.View"
  // afterwards proves that renaming writes the file from the item and does not just move it.
  WriteBytes(Folder() + "/N.View", "[InternetShortcut]\nURL=stale\n");
  link->RenameItem("M");
  EXPECT_EQ("M", link->ItemName());
  for (const char* gone : {"N.View", "N.ViewIcon", "N.ViewThumbnail"}) EXPECT_FALSE(fs::exists(Folder() + "/" + gone)) << gone;
  EXPECT_EQ("icon", ReadBytes(Folder() + "/M.ViewIcon"));
  EXPECT_EQ("thumb", ReadBytes(Folder() + "/M.ViewThumbnail"));
  EXPECT_NE(std::string::npos, ReadBytes(Folder() + "/M.View").find("URL=/d/a.SchDoc"));

  // A rename onto another link's file is refused and changes nothing.
  auto* other = new TDocumentView(&collection, "O", "", "o");
  other->CreateItem(nullptr);
  EXPECT_THROW(link->RenameItem("O"), EDocumentDataError);
  EXPECT_EQ("M", link->ItemName());
  // The refused rename must not have touched the file that already owned the name.
  EXPECT_NE(std::string::npos, ReadBytes(Folder() + "/O.View").find("URL=o"));
  EXPECT_THROW(link->RenameItem("a/b"), EDocumentDataError);
}

TEST_F(DocDataModel, MovingAFolderBetweenCollectionsMovesItsLinksInAllItems) {
  TDocumentDataCollection first(Folder()), second(Root() + "other");
  auto* folder = new TDocumentDataFolder(&first, "F");
  folder->CreateItem(nullptr);
  auto* link = new TDocumentView(folder, "L", "", "addr");
  link->CreateItem(nullptr);
  // Nothing has created the second collection's folder yet, so the test makes it before moving
  // something into it.
  fs::create_directories(Root() + "other");
  folder->MoveItem(&second);
  EXPECT_TRUE(first.AllItems().empty());
  // Only the folder was moved, yet its link changes collections with it. The count is 1 and not 2
  // because `AllItems()` holds the link but not the folder.
  ASSERT_EQ(1u, second.AllItems().size());
  // The link was made with "addr", so this also shows that the lookup by address ignores case.
  EXPECT_EQ(link, second.GetDocumentDataItemByAddress("ADDR"));
  EXPECT_TRUE(fs::exists(Root() + "other/F/L.View"));
  // A folder cannot become its own parent.
  EXPECT_THROW(folder->MoveItem(folder), EDocumentDataError);
}

TEST_F(DocDataModel, RenamingASnippetAlsoMovesItsDataFile) {
  TSnippetCollection collection(Folder());
  TSnippetDocumentFile* snippet = AddSnippet(collection, "S");
  snippet->RenameItem("T");
  EXPECT_FALSE(fs::exists(Folder() + "/S.Snippet"));
  EXPECT_FALSE(fs::exists(Folder() + "/S.SchDoc"));
  EXPECT_TRUE(fs::exists(Folder() + "/T.Snippet"));
  EXPECT_EQ("data", ReadBytes(Folder() + "/T.SchDoc"));
  // The item must point at the new data file too, or later access would go to a name that no
  // longer exists.
  EXPECT_EQ(Folder() + "/T.SchDoc", snippet->GetDataAddress());
}

TEST_F(DocDataModel, DeletingALinkRemovesItsFilesAndRewritesTheFormerParentsOrder) {
  TDocumentDataCollection collection(Folder());
  auto* keep = new TDocumentView(&collection, "K", "", "k");
  auto* drop = new TDocumentView(&collection, "D", "", "d");
  keep->CreateItem(nullptr);
  drop->CreateItem(nullptr);
  WriteBytes(Folder() + "/D.ViewIcon", "i");
  WriteBytes(Folder() + "/D.ViewThumbnail", "t");
  // Both links are listed before the deletion, so finding "K" alone later shows that `DeleteItem`
  // rewrote the order file.
  collection.WriteIndexes();
  ASSERT_TRUE(drop->DeleteItem());
  // A successful `DeleteItem` detaches the item without freeing it, so the caller still has to
  // delete it.
  EXPECT_EQ(nullptr, drop->Parent());
  delete drop;
  for (const char* gone : {"D.View", "D.ViewIcon", "D.ViewThumbnail"}) EXPECT_FALSE(fs::exists(Folder() + "/" + gone)) << gone;
  EXPECT_EQ("K\r\n", ReadBytes(Folder() + "/index.ini"));
  EXPECT_EQ(1u, collection.AllItems().size());
}

TEST_F(DocDataModel, AFolderWhoseSnippetIsRefusedKeepsItAndTheItemsBeforeIt) {
  TSnippetCollection collection(Folder());
  auto* folder = new TDocumentDataFolder(&collection, "F");
  folder->CreateItem(nullptr);
  AddSnippet(*folder, "S1");
  TSnippetDocumentFile* refused = AddSnippet(*folder, "S2");
  AddSnippet(*folder, "S3");
  TTestDocument open(refused->GetDataAddress());
  // Registering the data file as an open document makes its deletion depend on the queued answer;
  // `mrCancel` refuses it.
  Client.OpenDocuments[refused->GetDataAddress()] = &open;
  Answers = {mrCancel};
  EXPECT_FALSE(folder->DeleteItem());
  // Contents are deleted from the last item backwards: S3 is gone, S2 is refused and stops the
  // run, and S1 is never reached.
  EXPECT_EQ("S1,S2", Names(*folder));
  EXPECT_EQ(folder, collection.Items().at(0));
  EXPECT_TRUE(fs::is_directory(Folder() + "/F"));
  EXPECT_FALSE(fs::exists(Folder() + "/F/S3.Snippet"));
  EXPECT_TRUE(fs::exists(Folder() + "/F/S2.SchDoc"));
  // Once the snippet may go, the folder goes with everything it held.
  Answers = {mrOk};
  EXPECT_TRUE(folder->DeleteItem());
  delete folder;
  EXPECT_FALSE(fs::exists(Folder() + "/F"));
  EXPECT_TRUE(collection.AllItems().empty());
}

TEST_F(DocDataModel, DeletingContentsFreesEveryItemAndClearsTheOrder) {
  WriteView("A.View");
  fs::create_directories(Folder() + "/Sub");
  WriteView("Sub/B.View");
  auto collection = Load();
  collection->DeleteContents(true);
  EXPECT_TRUE(collection->Items().empty());
  EXPECT_TRUE(collection->AllItems().empty());
  // The order file stays in place but is emptied.
  EXPECT_EQ("", ReadBytes(Folder() + "/index.ini"));
  EXPECT_FALSE(fs::exists(Folder() + "/Sub"));
  // One notification covers the whole run, although two links and a folder were deleted.
  EXPECT_EQ(1, Client.DocumentDataNotifications);
  // A collection is deleted with its folder once it is empty.
  EXPECT_TRUE(collection->DeleteItem());
  EXPECT_FALSE(fs::exists(Folder()));
}

TEST_F(DocDataModel, AnOrderFileThatCannotBeWrittenIsReportedAndTheOldOneStays) {
  TDocumentDataCollection collection(Folder());
  new TDocumentDataFolder(&collection, "A");
  fs::create_directories(Folder());
  WriteBytes(Folder() + "/index.ini", "old\r\n");
  // The hook answers an error number for the order file and 0, meaning no fault, for other paths.
  SetAtomicReplaceFaultHook([](const std::string& path) { return path.ends_with("index.ini") ? EIO : 0; });
  // Caught by hand because the message is checked as well: it has to name the file that could not
  // be written.
  try {
    collection.WriteIndexes();
    ADD_FAILURE() << "no error";
  } catch (const EDocumentDataError& e) {
    EXPECT_NE(std::string::npos, std::string(e.what()).find(Folder() + "/index.ini")) << e.what();
  }
  // The hook is taken out again so that the forced failure does not outlast this check.
  SetAtomicReplaceFaultHook(nullptr);
  EXPECT_EQ("old\r\n", ReadBytes(Folder() + "/index.ini"));
}

}  // namespace
