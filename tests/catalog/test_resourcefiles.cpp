/*
 * Checks reading and writing of resource files: the exact text the writer produces, the return
 * trip through disk, the choice of user resources to save, and the handling of faulty input and
 * failed writes. Tests build resources by hand or parse a short text; either way the objects land
 * in the shared registry, which the fixture empties before and after. A TRCSFile only lists them,
 * so its pointers are dead after DeleteAll. Dialog messages are collected by the presenter, where
 * tests count them or search their text.
 */
#include "catalog/ResourceFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "xp/forms/ClientMessageDialog.h"
#include "catalog/CommandTrees.h"
#include "catalog/PLProcessLaunchers.h"
#include "catalog/ResourceUpdates.h"
#include "platform/MessageBox.h"

namespace {

// Answers "No" to "Cancel loading this file?" and keeps every message shown.
class TNoPresenter : public IClientMessageDialogPresenter {
 public:
  TMessageDialogMetrics MeasureDialog(const std::string&) override { return {}; }
  int ShowModal(const TClientMessageForm& form) override {
    messages.push_back(form.Message);
    return 7;
  }
  std::vector<std::string> messages;
};

// Gives each test an empty registry, a folder of its own and silent dialogs. Launcher classes are
// not registered here; the test that uses launchers does it itself.
class ResourceFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterCommandTreeClasses();
    RegisterResourceUpdateClasses();
    ResourcesList().DeleteAll();
    folder_ = std::filesystem::path(::testing::TempDir()) /
              ("zeb-rcs-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    SetClientMessageDialogPresenter(&presenter);
    SetMessageBoxBackEnd([](const TMessageBoxRequest&) { return mrOk; });
  }
  void TearDown() override {
    SetClientMessageDialogPresenter(nullptr);
    SetMessageBoxBackEnd({});
    SetTemporaryFileWriter({});
    ResourcesList().DeleteAll();
    std::filesystem::remove_all(folder_);
  }

  std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }
  std::string Write(const std::string& name, const std::string& bytes) {
    std::ofstream(PathOf(name), std::ios::binary) << bytes;
    return PathOf(name);
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Always writes to t.rcs, hence that name in the expected error messages. The returned pointers
  // stay valid after the file object is gone, until the registry is emptied.
  std::vector<TServerResource*> Parse(const std::string& text, bool ignoreErrors = false) {
    TRCSFile file(Write("t.rcs", text));
    file.Parse(true, false, TFileTokenizer::TMode::Normal, ignoreErrors);
    return file.Resources();
  }
  // Each message of the dialogs without the line information.
  bool Reported(const std::string& text) const {
    for (const std::string& m : presenter.messages)
      if (m.find(text) != std::string::npos) return true;
    return false;
  }

  std::filesystem::path folder_;
  TNoPresenter presenter;
};

TEST_F(ResourceFilesTest, WriterFormat) {
  auto* tree = new TPLTree("U", false);
  tree->Caption = "It's";
  tree->ColumnCount = 10;
  auto* negative = new TPLTree("N", false);
  negative->ColumnCount = -1;
  auto* bar = new TPLTree("Bar", false);
  bar->TopLevel = true;
  auto* a = new TPLLink("A", false);
  a->ProcessLauncherID = "PL_A";
  bar->AddOwnedResource(a);
  bar->AddOwnedResource(new TPLTreeSeparator("S", false));
  auto* dynamic = new TPLLink("D", false);
  dynamic->IsDynamicResource = true;
  TRCSFile file(PathOf("ZEB.RCS"));
  file.Resources() = {tree, negative, bar, dynamic};
  // Pins the format byte for byte: an apostrophe is doubled, a negative number is quoted while 10
  // is not, fields left unset are missing, and children are indented by four spaces. The dynamic
  // link D is not written at all.
  EXPECT_EQ(file.FormatText(),
            "Tree U Caption='It''s' Columns=10  End\r\n"
            "Tree N Columns='-1'  End\r\n"
            "Tree Bar TopLevel='True' \r\n"
            "    Link A PLID='PL_A'      End\r\n"
            "    Separator S      End\r\n"
            "End\r\n");
}

TEST_F(ResourceFilesTest, WriteThenParseGivesTheSameResources) {
  // One ASCII and one Greek caption: the byte order mark is expected only when the text needs it.
  for (const char* caption : {"&File", "\xCE\x91\xCE\xB2\xCE\xB3"}) {
    SCOPED_TRACE(caption);
    ResourcesList().DeleteAll();
    auto* bar = new TPLTree("Bar", false);
    bar->Caption = caption;
    bar->TopLevel = true;
    bar->ColumnCount = -1;
    auto* sub = new TPLTree("Sub", false);
    bar->AddOwnedResource(sub);
    auto* link = new TPLLink("L", false);
    link->ProcessLauncherID = "PL";
    sub->AddOwnedResource(link);
    bar->AddOwnedResource(new TPLTreeSeparator("S", false));
    auto* change = new TResourceChange("C", false);
    // No resource "Sys" exists; the updates are only written and read here, not applied, so their
    // target need not be there.
    change->TargetResourceID = "Sys";
    change->AddUpdate("Caption", caption);
    auto* insertion = new TResourceInsertion("I", false);
    insertion->TargetResourceID = "Sys";
    insertion->InsertType = TResourceInsertionType::ritAfter;
    insertion->AddReferenceID("X");
    insertion->AddOwnedResource(new TPLTreeSeparator("IS", false));
    auto* deletion = new TResourceDeletion("D", false);
    deletion->TargetResourceID = "Sys";
    deletion->IDToDelete = "Y";
    TRCSFile file(PathOf("ZEB.RCS"));
    file.Resources() = {bar, change, insertion, deletion};
    ASSERT_TRUE(file.WriteFile());
    // Taken before the DeleteAll below, which deletes the resources that the file lists.
    const std::string text = file.FormatText();
    EXPECT_EQ(Read(PathOf("ZEB.RCS")).starts_with("\xEF\xBB\xBF"), std::string(caption) != "&File");
    EXPECT_FALSE(std::filesystem::exists(PathOf("ZEB.$$$")));
    ResourcesList().DeleteAll();

    TRCSFile reread(PathOf("ZEB.RCS"));
    // The first argument is false, so what is read counts as user resources; the check of
    // IsSystemResource below relies on it.
    reread.Parse(false, false, TFileTokenizer::TMode::Normal, false);
    EXPECT_TRUE(presenter.messages.empty());
    EXPECT_EQ(reread.FormatText(), text);
    ASSERT_EQ(reread.Resources().size(), 4u);
    auto* back = TPLTree::PLTreeFromID("Bar");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Caption, caption);
    EXPECT_EQ(back->ColumnCount, -1);
    EXPECT_EQ(back->SourceFile, "ZEB.RCS");
    EXPECT_FALSE(back->IsSystemResource);
  }
}

TEST_F(ResourceFilesTest, LauncherLineAndUserResourcesToSave) {
  RegisterProcessLauncherClasses();
  auto* launcher = new TProcessLauncher("U", false);
  ASSERT_TRUE(launcher->SetFieldValue("Caption", "It's"));
  ASSERT_TRUE(launcher->SetFieldValue("EditorWidth", "10"));
  auto* systemTree = new TPLTree("Sys", true);  // neither a system tree nor a nested user tree is saved
  systemTree->TopLevel = true;
  new TPLTree("Sub", false);
  auto* userBar = new TPLTree("Bar", false);
  userBar->TopLevel = true;
  auto* change = new TResourceChange("C", false);
  std::vector<TServerResource*> toSave;
  CollectUserResourcesToSave(toSave);
  // The launcher was made first but stands second: the result is grouped, with the tree ahead of
  // the launcher and the change last.
  EXPECT_EQ(toSave, (std::vector<TServerResource*>{userBar, launcher, change}));
  TRCSFile file(PathOf("ZEB.RCS"));
  file.Resources() = {launcher};
  EXPECT_EQ(file.FormatText(), "PL U Caption='It''s' EditorWidth=10  End\r\n");
}

TEST_F(ResourceFilesTest, SecondFavouritesMenuIsDropped) {
  const auto read = Parse("Tree PLClient:FavoritesMenu Caption=A End Tree PLClient:FavoritesMenu Caption=B End");
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(static_cast<TPLTree*>(read[0])->Caption, "A");
  // A "1" at the end of the ID would mean that the second menu was kept under a new name.
  EXPECT_EQ(TServerResource::ResourceFromID("PLClient:FavoritesMenu1"), nullptr);
}

TEST_F(ResourceFilesTest, ReaderErrors) {
  // Each text holds one error, and read is the number of outermost resources that survive it.
  // Gizmo is skipped as a whole and T remains; in the last case the unfinished T is kept.
  const struct {
    const char* text;
    const char* message;
    size_t read;
  } cases[] = {
      {"Gizmo G Caption=A End Tree T End", "Unknown class type: Gizmo", 1},
      {"Tree T Colour=Red End", "Unknown field/ value combination: Colour=Red", 1},
      {"Separator S Link L End End", "Invalid class type Link for Separator", 1},
      {"Tree T Link L PLID=X", "unexpected end of file", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ResourcesList().DeleteAll();
    presenter.messages.clear();
    EXPECT_EQ(Parse(c.text).size(), c.read);
    ASSERT_EQ(presenter.messages.size(), 1u);
    EXPECT_TRUE(Reported(c.message)) << presenter.messages[0];
    ResourcesList().DeleteAll();
    presenter.messages.clear();
    Parse(c.text, true);
    EXPECT_TRUE(presenter.messages.empty());
  }
}

// Trees T1 .. Tn, each inside the one before and on its own line, then "Tree After End".
std::string NestedTrees(int depth) {
  std::string text;
  for (int i = 1; i <= depth; ++i) text += "Tree T" + std::to_string(i) + "\r\n";
  for (int i = 1; i <= depth; ++i) text += "End ";
  return text + "\r\nTree After End\r\n";
}

TEST_F(ResourceFilesTest, NestingDeeperThanTheLimitIsAReadingError) {
  // The limit, one past it, and a depth at which the skipped entry is itself very deep. The error
  // count stays at one in both failing cases, as the whole entry below the limit is passed over.
  for (int depth : {kMaxResourceNesting, kMaxResourceNesting + 1, 20000}) {
    SCOPED_TRACE(depth);
    ResourcesList().DeleteAll();
    presenter.messages.clear();
    const auto read = Parse(NestedTrees(depth));
    ASSERT_EQ(read.size(), 2u) << "the reading goes on after the entry that goes too deep";
    EXPECT_EQ(read[1]->ID(), "After");
    // The tree at the limit is kept, but without the child that went too deep.
    const auto* deepest = TPLTree::PLTreeFromID("T" + std::to_string(kMaxResourceNesting));
    ASSERT_NE(deepest, nullptr);
    EXPECT_EQ(deepest->NumOwnedResources(), 0);
    EXPECT_EQ(TServerResource::ResourceFromID("T" + std::to_string(kMaxResourceNesting + 1)), nullptr);
    if (depth == kMaxResourceNesting) {
      EXPECT_TRUE(presenter.messages.empty());
      continue;
    }
    ASSERT_EQ(presenter.messages.size(), 1u);
    EXPECT_TRUE(Reported("Error reading t.rcs at line 257: Entries are nested deeper than 256 levels."))
        << presenter.messages[0];
  }

  // Reading to the console cancels at the error; the entries read before it stay.
  ResourcesList().DeleteAll();
  TRCSFile file(Write("t.rcs", "Tree Before End\r\n" + NestedTrees(20000)));
  testing::internal::CaptureStdout();
  file.Parse(true, true, TFileTokenizer::TMode::Normal, false);
  const std::string console = testing::internal::GetCapturedStdout();
  EXPECT_NE(console.find("Error reading t.rcs at line 258: Entries are nested deeper than 256 levels. Loading cancelled."),
            std::string::npos)
      << console;
  // T1 was still being read when the loading was cancelled, so neither it nor After is in the
  // list.
  ASSERT_EQ(file.Resources().size(), 1u);
  EXPECT_EQ(file.Resources()[0]->ID(), "Before");

  // The entry skipped may hold fields, values that look like class names and entries of every kind.
  ResourcesList().DeleteAll();
  presenter.messages.clear();
  std::string text = NestedTrees(kMaxResourceNesting);
  const std::string inner = "Tree Deep Caption=Tree Columns=3 Link Tree PLID=End End Separator S End End\r\n";
  // The first "End " closes the innermost tree, so the entry goes inside T256, at level 257.
  // Taking the value in PLID=End for a real End would upset the count of open entries.
  text.insert(text.find("End "), inner);
  const auto read = Parse(text);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[1]->ID(), "After");
  EXPECT_EQ(presenter.messages.size(), 1u);
  EXPECT_EQ(TServerResource::ResourceFromID("Deep"), nullptr);
}

// User trees nested to a depth, each top-level as a file may say, down to one link.
std::string NestedUserTrees(int depth) {
  std::string text;
  const auto indent = [](int level) { return std::string(static_cast<size_t>(level) * 4, ' '); };
  // The text must match the writer's own output to the last space, because the test compares saved
  // bytes with it. For depth 1 it is UserBar, UserSub1 and the link at indents 0, 4 and 8.
  text += "Tree UserBar Caption='Bar' TopLevel='True' \r\n";
  for (int i = 1; i <= depth; ++i)
    text += indent(i) + "Tree UserSub" + std::to_string(i) + " Caption='Sub " + std::to_string(i) + "' TopLevel='True' \r\n";
  text += indent(depth + 1) + "Link L PLID='PL_A'  " + indent(depth + 1) + "End\r\n";
  for (int i = depth; i >= 0; --i) text += indent(i) + "End\r\n";
  return text;
}

TEST_F(ResourceFilesTest, NestedUserTreesAreSavedOnceInsideTheirOwners) {
  for (int depth : {1, 2, 20}) {
    SCOPED_TRACE(depth);
    const std::string original = NestedUserTrees(depth);
    std::string bytes = original;
    // A nested tree saved both inside its owner and on its own would add a copy in each cycle, so
    // every round is compared with the first text.
    for (int cycle = 0; cycle < 3; ++cycle) {  // load, then save, as a start and a quit do
      ResourcesList().DeleteAll();
      TRCSFile load(Write("ZEB.RCS", bytes));
      load.Parse(false, false, TFileTokenizer::TMode::Normal, false);
      TRCSFile save(PathOf("ZEB.RCS"));
      CollectUserResourcesToSave(save.Resources());
      ASSERT_TRUE(save.WriteFile());
      bytes = Read(PathOf("ZEB.RCS"));
      EXPECT_EQ(bytes, original) << "cycle " << cycle;
    }
    EXPECT_TRUE(presenter.messages.empty());
    std::vector<TPLTree*> trees;
    TServerResource::GetAllResourcesByClass<TPLTree>(trees);
    EXPECT_EQ(trees.size(), static_cast<size_t>(depth) + 1) << "no tree was read twice";
  }

  // A user tree inserted into a system tree is written inside the insertion only; a tree whose owner
  // is not saved is still saved on its own.
  ResourcesList().DeleteAll();
  auto* insertion = new TResourceInsertion("I", false);
  insertion->TargetResourceID = "Sys";
  auto* inserted = new TPLTree("Inserted", false);
  inserted->TopLevel = true;
  insertion->AddOwnedResource(inserted);
  // TopLevel stays unset, which is what keeps this owner out of the saved list.
  auto* unsaved = new TPLTree("NotTopLevel", false);
  auto* orphan = new TPLTree("Orphan", false);
  orphan->TopLevel = true;
  unsaved->AddOwnedResource(orphan);
  std::vector<TServerResource*> toSave;
  CollectUserResourcesToSave(toSave);
  EXPECT_EQ(toSave, (std::vector<TServerResource*>{orphan, insertion}));

  // Trees that own one another are written once, the first of them outermost.
  ResourcesList().DeleteAll();
  auto* a = new TPLTree("A", false);
  auto* b = new TPLTree("B", false);
  a->TopLevel = b->TopLevel = true;
  // Filled directly, which makes A and B children of each other. The writer must stop at the
  // second A, so B comes out empty in the text below.
  a->Container.push_back(b);
  b->Container.push_back(a);
  TRCSFile cyclic(PathOf("ZEB.RCS"));
  CollectUserResourcesToSave(cyclic.Resources());
  EXPECT_EQ(cyclic.Resources(), (std::vector<TServerResource*>{a}));
  EXPECT_EQ(cyclic.FormatText(), "Tree A TopLevel='True' \r\n    Tree B TopLevel='True' \r\n    End\r\nEnd\r\n");
  // Breaks the circle before TearDown deletes both trees.
  a->Container.clear();
  b->Container.clear();
}

TEST_F(ResourceFilesTest, ByteOrderMarkSwitchesToUnicode) {
  // The mark is followed by a caption of two bytes that form one character; they must come back
  // unchanged as UTF-8.
  const auto read = Parse("\xEF\xBB\xBFTree T Caption='\xCE\xA9' End");
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(static_cast<TPLTree*>(read[0])->Caption, "\xCE\xA9");
}

TEST_F(ResourceFilesTest, FailedWritesKeepTheOldFile) {
  auto* tree = new TPLTree("T", false);
  TRCSFile file(PathOf("ZEB.RCS"));
  file.Resources() = {tree};
  const std::string old = "old bytes";
  Write("ZEB.RCS", old);

  SetTemporaryFileWriter([](const std::string& path, const std::string& bytes, std::string& error) {
    // Writes three bytes and then fails, like a disk that fills up, so there is a partial file to
    // clear away.
    std::ofstream(path, std::ios::binary) << bytes.substr(0, 3);
    error = "disk full";
    return false;
  });
  std::string error;
  EXPECT_FALSE(file.WriteFile({}, &error));
  EXPECT_EQ(error, "disk full");
  EXPECT_FALSE(std::filesystem::exists(PathOf("ZEB.$$$")));
  EXPECT_EQ(Read(PathOf("ZEB.RCS")), old);
  SetTemporaryFileWriter({});

  // A target that is a non-empty folder cannot be replaced.
  const std::string folderTarget = PathOf("Busy.RCS");
  std::filesystem::create_directories(folderTarget + "/inside");
  EXPECT_FALSE(file.WriteFile(folderTarget, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(std::filesystem::is_directory(folderTarget + "/inside"));
  // Here the new text was written in full and only the replacement failed, so the temporary stays
  // and holds it. After a failed write it is removed, and the save of the resource cache removes
  // it in both cases.
  EXPECT_EQ(Read(PathOf("Busy.$$$")), file.FormatText());
}

}  // namespace
