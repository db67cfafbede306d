// Link files: the ".View" and ".Snippet" formats, project-relative addresses, snippet deletion and
// the files that cannot be read or written.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "base/RT_Numbers.h"
#include "platform/AtomicFile.h"
#include "platform/UserLocale.h"
#include "tests/vfs/docdata/DocDataTestSupport.h"
#include "vfs/docdata/DocumentDataLinks.h"
#include "vfs/docdata/DocumentDataLoading.h"

using namespace docdata_test;
namespace fs = std::filesystem;

namespace {

// Sends links and snippets through real files: an item is made in memory, CreateItem or WriteFile
// puts it on disk, and the test then looks at the raw text or loads the folder into a second
// collection to see what comes back. Key picks a single value out of the raw text, so the written
// form is checked apart from the reader. Locale settings and the write-fault hook are shared by
// the whole process, so whatever a test sets has to be put back before the next one runs.
class DocDataLinks : public TDocDataTest {
 protected:
  // Done in the destructor so that the locale is also restored when an ASSERT ends a test early.
  ~DocDataLinks() override { ResetUserLocaleSettings(); }
  std::string Folder() const { return Root() + "coll"; }
  static std::string Key(const std::string& file, const std::string& key) {
    const std::string text = ReadBytes(file);
    // The line break before the key stops "URL" from matching the end of a longer key; the section
    // header takes the first line, so real keys always have one.
    const size_t at = text.find("\n" + key + "=");
    if (at == std::string::npos) return "?";
    // Skips the line break, the key and the equals sign. In "[InternetShortcut]\nURL=a\n" the
    // match is at 18, so the value starts at 18 + 3 + 2 = 23. When no line break follows, the rest
    // of the text is taken.
    const size_t start = at + key.size() + 2;
    return text.substr(start, text.find('\n', start) - start);
  }
};

TEST_F(DocDataLinks, AFavouriteIsWrittenInItsSectionAndReadsBackEqual) {
  TUserLocaleSettings comma;
  // A decimal comma would break the number in the file if the writer followed the locale; the
  // DateTime key has to keep its point.
  comma.DecimalSeparator = ',';
  comma.ThousandSeparator = '.';
  SetUserLocaleSettings(comma);
  TDocumentDataCollection collection(Folder());
  auto* link = new TDocumentView(&collection, "F", "a~b\r\nc|d", "C:\\x.SchSheet");
  link->SetDateTime(45123.520833333333);
  link->CreateItem(nullptr);
  const std::string file = Folder() + "/F.View";
  const std::string text = ReadBytes(file);
  EXPECT_TRUE(text.starts_with("[InternetShortcut]\n")) << text;
  EXPECT_EQ("C:\\x.SchSheet", Key(file, "URL"));
  // The tilde is the escape character, so it is doubled itself; a line break becomes ~1 and a bar
  // ~2. That keeps a comment of several lines on the single line a key can have.
  EXPECT_EQ("a~~b~1c~2d", Key(file, "Comment"));
  // Fifteen significant digits are written: five before the point and ten after it.
  EXPECT_EQ("45123.5208333333", Key(file, "DateTime"));

  TDocumentDataCollection again(Folder());
  LoadCollectionFromDisk(again);
  ASSERT_EQ(1u, again.AllItems().size());
  TDocumentDataLink* read = again.AllItems()[0];
  EXPECT_EQ("C:\\x.SchSheet", read->GetDataAddress());
  EXPECT_EQ("a~b\r\nc|d", read->Comment());
  // Cutting to fifteen digits loses about 3e-11 of a day, well within the tolerance of 1e-9, which
  // is roughly 0.09 milliseconds.
  EXPECT_NEAR(45123.520833333333, read->DateTime(), 1e-9);
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(DocDataLinks, ALoneLineBreakInACommentIsKeptAsALineBreak) {
  TDocumentDataCollection collection(Folder());
  auto* link = new TDocumentView(&collection, "F", "one\ntwo", "x");
  link->CreateItem(nullptr);
  // A lone line feed gets the same ~1 as a carriage return with line feed. As ~1 is read back as
  // the pair, such a comment returns from disk with "\r\n" in place of "\n".
  EXPECT_EQ("one~1two", Key(Folder() + "/F.View", "Comment"));
}

TEST_F(DocDataLinks, TheDateIsReadInTheLocaleFormFirstThenAsANumberElseItIsNow) {
  TUserLocaleSettings dayFirst;
  dayFirst.DateSeparator = '.';
  // The slashes in the format stand for the date separator, which is why dates with points are
  // accepted.
  dayFirst.ShortDateFormat = "dd/mm/yyyy";
  SetUserLocaleSettings(dayFirst);
  const TDateTime now = Now();
  EXPECT_DOUBLE_EQ(EncodeDateTime(2020, 12, 31, 10, 30, 5, 0), ReadLinkDateTime("31.12.2020 10:30:05"));
  // The day comes first in this locale, so this is the first of February and not the second of
  // January.
  EXPECT_DOUBLE_EQ(EncodeDate(2021, 2, 1), ReadLinkDateTime("01.02.2021"));
  // This does not parse as a date, so the second attempt reads it as a plain day number.
  EXPECT_DOUBLE_EQ(45123.5, ReadLinkDateTime("45123.5"));
  // Neither attempt accepts these: no text, a word, not-a-number, a number far beyond any date,
  // and a day February does not have. The margin of 5 / 86400 is five seconds, enough for the time
  // that passes after now was taken.
  for (const char* text : {"", "soon", "NAN", "1E300", "31.02.2021"})
    EXPECT_NEAR(now, ReadLinkDateTime(text), 5.0 / 86400) << text;

  // A file without the key, or with one that reads as nothing, is now.
  WriteBytes(Folder() + "/A.View", "[InternetShortcut]\nURL=a\n");
  WriteBytes(Folder() + "/B.View", "[InternetShortcut]\nURL=b\nDateTime=later\n");
  TDocumentDataCollection collection(Folder());
  LoadCollectionFromDisk(collection);
  ASSERT_EQ(2u, collection.AllItems().size());
  for (TDocumentDataLink* link : collection.AllItems()) EXPECT_NEAR(now, link->DateTime(), 5.0 / 86400);
}

TEST_F(DocDataLinks, ASnippetDescriptorHoldsExtensionCommentAndDateInThisOrder) {
  TSnippetCollection collection(Folder());
  auto* snippet = new TSnippetDocumentFile(&collection, "S", "note", "/d/part.PcbDoc");
  snippet->CreateItem(nullptr);
  const std::string text = ReadBytes(Folder() + "/S.Snippet");
  // Searching with a line break on both sides matches whole lines, and comparing the positions
  // found gives the order of the keys.
  const size_t extension = text.find("\nExtension=.PcbDoc\n"), comment = text.find("\nComment=note\n"),
               date = text.find("\nDateTime=");
  ASSERT_NE(std::string::npos, extension) << text;
  EXPECT_LT(extension, comment);
  EXPECT_LT(comment, date);
  // The address given to the constructor supplies just the extension: the data file takes the
  // snippet's own name and folder, so part.PcbDoc becomes S.PcbDoc.
  EXPECT_EQ(Folder() + "/S.PcbDoc", snippet->GetDataAddress());
  // A missing key keeps the current value.
  WriteBytes(Folder() + "/S.Snippet", "[InternetShortcut]\nComment=other\n");
  snippet->ReadFile();
  EXPECT_EQ(".PcbDoc", snippet->DataAddressExtension());
  EXPECT_EQ("other", snippet->Comment());
}

TEST_F(DocDataLinks, DeletingAnOpenSnippetAsksAndCancelDeletesNothing) {
  TSnippetCollection collection(Folder());
  auto* snippet = new TSnippetDocumentFile(&collection, "S", "", "x.SchDoc");
  snippet->CreateItem(nullptr);
  const std::string data = snippet->GetDataAddress();
  WriteBytes(data, "data");
  TTestDocument open(data);
  // The question is asked because the application object reports a document open under exactly
  // this path.
  Client.OpenDocuments[data] = &open;

  Answers = {mrCancel};
  // Cancel has to win before anything is touched: the data file, the descriptor, the place in the
  // collection and the open document all stay as they were.
  EXPECT_FALSE(snippet->DeleteItem());
  ASSERT_EQ(1u, Boxes.size());
  EXPECT_EQ("Confirm delete snippet", Boxes[0].Caption);
  EXPECT_EQ("The snippet you are about to delete is being edited.\n\rDo you want to close the file and delete it?",
            Boxes[0].Message);
  EXPECT_EQ(TMsgDlgButtons::OKCancel, Boxes[0].Buttons);
  EXPECT_TRUE(fs::exists(data));
  EXPECT_TRUE(fs::exists(Folder() + "/S.Snippet"));
  EXPECT_EQ(&collection, snippet->Parent());
  EXPECT_TRUE(Client.Closed.empty());

  Answers = {mrOk};
  EXPECT_TRUE(snippet->DeleteItem());
  ASSERT_EQ(1u, Client.Closed.size());
  EXPECT_EQ(static_cast<IServerDocument*>(&open), Client.Closed[0]);
  EXPECT_FALSE(fs::exists(data));
  EXPECT_FALSE(fs::exists(Folder() + "/S.Snippet"));
  // DeleteItem removes the files but leaves the object alive, so the test frees it.
  delete snippet;
}

TEST_F(DocDataLinks, ASnippetWhoseDataFileIsMissingIsDeleted) {
  TSnippetCollection collection(Folder());
  auto* snippet = new TSnippetDocumentFile(&collection, "S", "", "x.SchDoc");
  snippet->CreateItem(nullptr);
  // CreateItem wrote the descriptor alone, so there is no x.SchDoc copy to remove. That is no
  // failure and brings up no message.
  EXPECT_TRUE(snippet->DeleteItem());
  EXPECT_FALSE(fs::exists(Folder() + "/S.Snippet"));
  EXPECT_TRUE(Boxes.empty());
  delete snippet;
}

TEST_F(DocDataLinks, ProjectViewsLiveBesideTheProjectAndFollowItWhenItMoves) {
  // The point before the extension becomes an underscore, and the separator already used in the
  // path is kept, so both path styles work.
  EXPECT_EQ("C:\\P\\ViewsOfBoard_PrjBrd", TDocumentDataCollectionsManager::GetProjectViewsColectionPathFromProjectPath("C:\\P\\Board.PrjBrd"));
  EXPECT_EQ("/p/ViewsOfBoard_PrjBrd", TDocumentDataCollectionsManager::GetProjectViewsColectionPathFromProjectPath("/p/Board.PrjBrd"));
  EXPECT_EQ("", TDocumentDataCollectionsManager::GetProjectViewsColectionPathFromProjectPath(""));

  const std::string project = Root() + "a/Board.PrjBrd";
  {
    // The block ends the first collection before the folder is renamed, so what the second one
    // shows can come from the files alone.
    TProjectViewsCollection views(project);
    EXPECT_EQ("Views of Board.PrjBrd", views.GetDisplayName());
    EXPECT_EQ(Root() + "a/ViewsOfBoard_PrjBrd", views.CollectionPath());
    auto* inside = new TDocumentView(&views, "In", "", Root() + "a/sub/x.SchDoc?ViewName=S");
    auto* outside = new TDocumentView(&views, "Out", "", Root() + "lib/y.SchLib");
    auto* web = new TDocumentView(&views, "Web", "", "http://host/page");
    EXPECT_EQ("sub/x.SchDoc?ViewName=S", inside->StoredDataAddress());
    // A target outside the project folder is still stored relative to it, by stepping up; a web
    // address is left as it is.
    EXPECT_EQ("../lib/y.SchLib", outside->StoredDataAddress());
    EXPECT_EQ("http://host/page", web->StoredDataAddress());
    for (TDocumentDataLink* link : views.AllItems()) link->CreateItem(nullptr);
  }
  fs::rename(Root() + "a", Root() + "b");
  TProjectViewsCollection moved(Root() + "b/Board.PrjBrd");
  LoadCollectionFromDisk(moved);
  ASSERT_EQ("In,Out,Web", Names(moved));
  EXPECT_EQ(Root() + "b/sub/x.SchDoc?ViewName=S", moved.AllItems()[0]->GetDataAddress());
  // From the new place, b/../lib is still lib, because b stands beside lib just as a did. The link
  // inside the project now points below b.
  EXPECT_EQ(Root() + "lib/y.SchLib", moved.AllItems()[1]->GetDataAddress());
  EXPECT_EQ("http://host/page", moved.AllItems()[2]->GetDataAddress());
}

TEST_F(DocDataLinks, ALinkFileThatCannotBeReadIsSkippedWithOneWarning) {
  WriteBytes(Folder() + "/Good.View", "[InternetShortcut]\nURL=good\n");
  // The length is given because the bytes include a zero, at which a plain string literal would
  // end after two.
  WriteBytes(Folder() + "/Binary.View", std::string("\x01\x02\x00\x03", 4));
  fs::create_directories(Folder() + "/Folder.View");
  fs::create_directories(Folder() + "/Sub");
  WriteBytes(Folder() + "/Sub/Also.View", "[InternetShortcut]\nURL=also\n");
  TDocumentDataCollection collection(Folder());
  LoadCollectionFromDisk(collection);
  EXPECT_EQ("Good,Sub", Names(collection));
  // AllItems counts links at any depth and no folders: Good and the one inside Sub.
  EXPECT_EQ(2u, collection.AllItems().size());
  // Both unreadable entries are gathered into a single message, so a folder with many bad files
  // does not bring up a box for each.
  ASSERT_EQ(1u, Boxes.size());
  EXPECT_EQ(TMsgDlgType::Warning, Boxes[0].Type);
  EXPECT_NE(std::string::npos, Boxes[0].Message.find(Folder() + "/Binary.View: it holds bytes that are no text"))
      << Boxes[0].Message;
  EXPECT_NE(std::string::npos, Boxes[0].Message.find(Folder() + "/Folder.View: it is a folder")) << Boxes[0].Message;
  EXPECT_EQ(std::string::npos, Boxes[0].Message.find("Good.View"));
}

TEST_F(DocDataLinks, AFolderLinkedBackIntoItselfIsNotReadForever) {
  WriteBytes(Folder() + "/A.View", "[InternetShortcut]\nURL=a\n");
  fs::create_directory_symlink(Folder(), Folder() + "/Loop");
  TDocumentDataCollection collection(Folder());
  LoadCollectionFromDisk(collection);
  // The loop is not kept as an empty folder either; it is left out and named in the warning.
  EXPECT_EQ("A", Names(collection));
  ASSERT_EQ(1u, Boxes.size());
  EXPECT_NE(std::string::npos, Boxes[0].Message.find("Loop")) << Boxes[0].Message;
}

TEST_F(DocDataLinks, ALinkWhoseWriteFailsIsReportedAndTheOldFileStays) {
  TDocumentDataCollection collection(Folder());
  auto* link = new TDocumentView(&collection, "F", "", "old");
  link->CreateItem(nullptr);
  const std::string file = Folder() + "/F.View";
  const std::string before = ReadBytes(file);
  // Changes the object in memory; the file keeps "old" until WriteFile succeeds.
  link->SetDataAddress("new");
  // The hook returns an error number to make the replacement of that path fail, or 0 to let it go
  // ahead.
  SetAtomicReplaceFaultHook([&](const std::string& path) { return path == file ? EIO : 0; });
  try {
    link->WriteFile();
    ADD_FAILURE() << "no error";
  } catch (const EDocumentDataError& e) {
    EXPECT_NE(std::string::npos, std::string(e.what()).find(file)) << e.what();
  }
  // Creating a new link whose write fails leaves no file at all.
  auto* fresh = new TDocumentView(&collection, "G", "", "g");
  // This takes the place of the first hook, so from here on writes to G.View fail and F.View is no
  // longer affected.
  SetAtomicReplaceFaultHook([&](const std::string& path) { return path.ends_with("G.View") ? EIO : 0; });
  EXPECT_THROW(fresh->CreateItem(nullptr), EDocumentDataError);
  // The hook is global, so it is cleared before the test leaves.
  SetAtomicReplaceFaultHook(nullptr);
  EXPECT_EQ(before, ReadBytes(file));
  EXPECT_FALSE(fs::exists(Folder() + "/G.View"));
  // A failed write must also clean up its temporary file, or the folder would slowly fill with
  // leftovers.
  for (const auto& entry : fs::directory_iterator(Folder()))
    EXPECT_FALSE(IsReplacementTemporaryName(entry.path().filename().string())) << entry.path();
}

}  // namespace
