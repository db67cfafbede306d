/*
 * Checks that the resource registry can be saved to a binary cache and loaded back unchanged, and
 * that a cache that is damaged or does not fit the given resource files is refused. The fixture
 * writes two small resource files, parses them into the shared registry and post-processes them.
 * Loading needs an empty registry, so a test deletes the resources between saving and loading. The
 * last two tests work on the byte stream underneath, without the registry.
 */
#include "catalog/ResourceCache.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "xp/forms/ClientMessageDialog.h"
#include "catalog/CommandTrees.h"
#include "catalog/PLProcessLaunchers.h"
#include "catalog/ResourceFiles.h"
#include "catalog/ServerResources.h"
#include "platform/MessageBox.h"

namespace {

class TQuietPresenter : public IClientMessageDialogPresenter {
 public:
  TMessageDialogMetrics MeasureDialog(const std::string&) override { return {}; }
  int ShowModal(const TClientMessageForm&) override { return 7; }
};

// Two resource files of installed servers, their resources read and post-processed.
class ResourceCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The class names in the files, such as PL and Tree, are looked up among the registered
    // classes, so this must come before parsing.
    RegisterServerResourceClasses();
    ResourcesList().DeleteAll();
    folder_ = std::filesystem::path(::testing::TempDir()) /
              ("zeb-cache-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    SetClientMessageDialogPresenter(&presenter_);
    SetMessageBoxBackEnd([](const TMessageBoxRequest&) { return mrOk; });
    // The texts cover what the cache must carry: a non-ASCII parameter, shortcuts, nested trees,
    // an update that renames PL_Save, and in B.RCS a copy of A_Sub from the other file.
    files_ = {Write("A.RCS", "\xEF\xBB\xBFPL PL_Open Command='A:Open' Caption='&Open' Shortcut1='Ctrl+O' Params='Kind=\xCE\xA9' End\r\n"
                             "PL PL_Save Command='A:Save' Caption='&Save' EditorWidth=10 End\r\n"
                             "Tree A_Menu Caption='&File' TopLevel='True' EmptyAction='Hide' Columns=2 Hint='h'\r\n"
                             "    Link A_Menu_1 PLID='PL_Open' End\r\n"
                             "    Separator A_Menu_2 End\r\n"
                             "    Tree A_Sub Caption='More' Popup='Ctrl+M' Link A_Sub_1 PLID='PL_Save' End End\r\n"
                             "End\r\n"
                             "Change A_Rename TargetID='PL_Save' Field0='Caption' Value0='Save &As' End\r\n"),
              Write("B.RCS", "Tree B_Bar TopLevel='True' TreeCopy B_Copy OriginalID='A_Sub' IDSuffix='_B' End End\r\n")};
    for (const std::string& file : files_) TRCSFile(file).Parse(true, false, TFileTokenizer::TMode::Normal, false);
    // Runs after both files are parsed, because B_Copy refers to a tree in A.RCS; this applies the
    // update and makes the copy.
    ProcessLoadedResources();
    cache_ = PathOf("resources.cache");
  }
  // The hooks are global and outlive the fixture, while presenter_ does not. The file writer is
  // reset here too, so that a test stopped by an ASSERT leaves no failing writer behind.
  void TearDown() override {
    SetClientMessageDialogPresenter(nullptr);
    SetMessageBoxBackEnd({});
    SetTemporaryFileWriter({});
    ResourcesList().DeleteAll();
    std::filesystem::remove_all(folder_);
  }

  std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(PathOf(name), std::ios::binary) << bytes;
    return PathOf(name);
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Every entry of the registry's buckets: bucket, index, ID, class, field values and children.
  static std::vector<std::string> Snapshot() {
    std::vector<std::string> lines;
    THashStringList& hash = ResourcesList().HashList();
    for (int b = 0; b < THashStringList::BucketCount; ++b) {
      const TFastStringList& bucket = hash.GetHashStrings(b);
      for (int i = 0; i < bucket.Count(); ++i) {
        std::string line = std::to_string(b) + "/" + std::to_string(i) + " " + bucket.Strings(i);
        // Only launchers, separators, links and trees are cached; the others keep just their ID.
        const auto* r = static_cast<const TServerResource*>(bucket.Objects(i));
        const std::string kind = r ? r->GetClassName() : std::string();
        if (kind == "PL" || kind == "Separator" || kind == "Link" || kind == "Tree") {
          std::vector<std::string> values;
          r->GetFieldValues(values);
          line += " " + r->GetClassName() + (r->IsSystemResource ? " system " : " user ") + r->SourceFile;
          for (const std::string& v : values) line += " [" + v + "]";
          if (const auto* tree = dynamic_cast<const TPLTree*>(r)) {
            line += " copies=" + std::to_string(tree->CreatedCopies()) + " builtin=" + tree->BuiltInCopyID +
                    " original=" + tree->OriginalTreeId + " children:";
            for (const TPLTreeNode* child : tree->Container) line += " " + child->ID();
          }
        }
        lines.push_back(line);
      }
    }
    return lines;
  }

  std::vector<std::string> files_;
  std::string cache_;

 private:
  std::filesystem::path folder_;
  TQuietPresenter presenter_;
};

TEST_F(ResourceCacheTest, BeginsWithTheHeaderAndTheServerCount) {
  ASSERT_TRUE(ResourcesList().SaveResourcesCache(cache_, files_));
  const std::string bytes = Read(cache_);
  // The explicit length 12 keeps the zero bytes, at the first of which a plain literal would end.
  // The last four bytes are 16, low byte first: the number of characters in "ZEB.RCSCache 1.1".
  // With two bytes for each character and two closing zeros this makes 12 + 32 + 2 = 46.
  std::string expected("\xB0\x04\x02\x00\xFF\xFF\xFF\xFF\x10\x00\x00\x00", 12);
  for (char c : std::string("ZEB.RCSCache 1.1")) expected += std::string{c, '\0'};
  expected += std::string("\0\0", 2);
  ASSERT_EQ(expected.size(), 46u);
  EXPECT_EQ(bytes.substr(0, 46), expected);
  EXPECT_EQ(bytes.substr(46, 4), std::string("\x02\x00\x00\x00", 4));
}

TEST_F(ResourceCacheTest, RoundTripGivesTheSameResourcesInTheSameBuckets) {
  const std::vector<std::string> before = Snapshot();
  ASSERT_TRUE(ResourcesList().SaveResourcesCache(cache_, files_));
  ResourcesList().DeleteAll();
  ASSERT_TRUE(ResourcesList().LoadResourcesCache(cache_, files_));
  EXPECT_EQ(Snapshot(), before);

  // Texts, shortcuts and the state after updates and copies come back as they were.
  TProcessLauncher* open = TProcessLauncher::ProcessLauncherFromID("PL_Open");
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->Parameters, "Kind=\xCE\xA9");
  EXPECT_EQ(open->ShortCut1().Text(), "Ctrl+O");
  EXPECT_GT(open->ShortCut1().Key(), 0);
  EXPECT_EQ(TProcessLauncher::ProcessLauncherFromID("PL_Save")->Caption, "Save &As");
  TPLTree* menu = TPLTree::PLTreeFromID("A_Menu");
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->NumOwnedResources(), 3);
  // Finding the launcher by key goes through the link A_Menu_1, so it shows that the loaded tree
  // is joined to the loaded launcher again.
  EXPECT_EQ(menu->GetPLForKey(open->ShortCut1().Key(), open->ShortCut1().Shift()), open);
  EXPECT_EQ(menu->EmptyAction, TEmptyAction::eHideOnEmpty);
  TPLTree* bar = TPLTree::PLTreeFromID("B_Bar");
  ASSERT_EQ(bar->NumOwnedResources(), 1);
  EXPECT_EQ(bar->GetChildNode(0)->ID(), "A_Sub_B");
  // The update is no longer a resource, but its ID keeps its place.
  EXPECT_TRUE(ResourcesList().HashList().KeyExists("A_Rename"));
  EXPECT_EQ(ResourcesList().GetResourceFromID("A_Rename"), nullptr);
}

TEST_F(ResourceCacheTest, AMismatchingOrDamagedCacheIsRefusedAndLeavesNothingBehind) {
  ASSERT_TRUE(ResourcesList().SaveResourcesCache(cache_, files_));
  const std::string good = Read(cache_);
  ResourcesList().DeleteAll();
  // Both counts are checked, because an ID without a resource still takes a place in the hash
  // list.
  const auto refused = [&](const std::string& what, const std::vector<std::string>& files) {
    EXPECT_FALSE(ResourcesList().LoadResourcesCache(cache_, files)) << what;
    EXPECT_EQ(ResourcesList().GetCount(), 0) << what;
    EXPECT_EQ(ResourcesList().HashList().Count(), 0) << what;
  };
  refused("a server more", {files_[0], files_[1], PathOf("C.RCS")});
  refused("a server less", {files_[0]});
  refused("no file", {});

  std::string length = good;  // the first path's length field says more than the file holds
  // The first path starts at 46 + 4 = 50, and a string's length stands 8 bytes in, as in the
  // header, so the field is at 58. The new value is 0x7FFFFFF0, far more characters than the file
  // has bytes.
  length.replace(58, 4, std::string("\xF0\xFF\xFF\x7F", 4));
  Write("resources.cache", length);
  refused("string length beyond the end", files_);

  // Tries each proper prefix of a good cache, from no bytes to one byte short. A refused load must
  // leave the registry empty, or the next turn would be refused for that reason alone.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    TResStream stream;
    stream.SetBytes(std::string_view(good).substr(0, cut));
    ASSERT_FALSE(ResourcesList().LoadResourcesCache(stream, files_)) << "cut at " << cut;
    ASSERT_EQ(ResourcesList().HashList().Count(), 0) << "cut at " << cut;
  }
  Write("resources.cache", good + "x");
  refused("bytes after the last bucket", files_);

  // The good cache goes back first, so that only the changed B.RCS can cause the refusal.
  Write("resources.cache", good);
  Write("B.RCS", Read(files_[1]) + " ");  // one byte more
  refused("a resource file one byte longer", files_);
}

TEST_F(ResourceCacheTest, ATreeThatHoldsItselfOrNestsTooDeepIsRefused) {
  TPLTree* menu = TPLTree::PLTreeFromID("A_Menu");
  TPLTree* sub = TPLTree::PLTreeFromID("A_Sub");
  ASSERT_TRUE(menu && sub);
  // Saving is expected to succeed even for such a tree; it is the load that refuses it.
  const auto refusedWith = [&](const std::string& what) {
    ASSERT_TRUE(ResourcesList().SaveResourcesCache(cache_, files_)) << what;
    ResourcesList().DeleteAll();
    EXPECT_FALSE(ResourcesList().LoadResourcesCache(cache_, files_)) << what;
    EXPECT_EQ(ResourcesList().GetCount(), 0) << what;
  };
  // Pushed straight into Container rather than through AddOwnedResource; A_Sub already lies in
  // A_Menu, so this closes a circle.
  sub->Container.push_back(menu);  // an ancestor as a child
  refusedWith("ancestor");

  // refusedWith left the registry empty and the old tree pointers are dead, so the fixture is
  // built again and A_Sub looked up anew.
  SetUp();  // the resources again
  sub = TPLTree::PLTreeFromID("A_Sub");
  sub->Container.push_back(sub);
  refusedWith("itself");

  // A chain one tree longer than a cache may hold, then one as long.
  for (int extra : {1, 0}) {
    SetUp();
    TPLTree* parent = TPLTree::PLTreeFromID("B_Bar");
    // B_Bar is level 1, so the chain starts at 2 and its last tree sits at kMaxCachedTreeNesting +
    // extra. With extra 1 that is one level too many, with 0 it just fits.
    for (int level = 2; level <= kMaxCachedTreeNesting + extra; ++level) {
      auto* tree = new TPLTree("Chain" + std::to_string(level), true);
      parent->Container.push_back(tree);
      parent = tree;
    }
    if (extra) {
      refusedWith("too deep");
      continue;
    }
    ASSERT_TRUE(ResourcesList().SaveResourcesCache(cache_, files_));
    ResourcesList().DeleteAll();
    EXPECT_TRUE(ResourcesList().LoadResourcesCache(cache_, files_));
  }
}

TEST_F(ResourceCacheTest, LoadsOnlyIntoAnEmptyRegistry) {
  ASSERT_TRUE(ResourcesList().SaveResourcesCache(cache_, files_));
  const std::vector<std::string> before = Snapshot();
  // Unlike a damaged cache, this refusal must leave the registry's contents alone.
  EXPECT_FALSE(ResourcesList().LoadResourcesCache(cache_, files_));
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(ResourceCacheTest, AFailedSaveKeepsTheOldCacheAndLeavesNoTemporary) {
  Write("resources.cache", "old");
  // Leaves a partial file and then reports failure, so the save itself has to remove what was
  // written.
  SetTemporaryFileWriter([](const std::string& path, const std::string&, std::string& error) {
    std::ofstream(path) << "part";
    error = "disk full";
    return false;
  });
  EXPECT_FALSE(ResourcesList().SaveResourcesCache(cache_, files_));
  EXPECT_EQ(Read(cache_), "old");
  EXPECT_FALSE(std::filesystem::exists(PathOf("resources.$$$")));

  SetTemporaryFileWriter({});
  std::filesystem::remove(cache_);
  std::filesystem::create_directories(PathOf("resources.cache/inside"));  // the rename cannot replace it
  EXPECT_FALSE(ResourcesList().SaveResourcesCache(cache_, files_));
  EXPECT_TRUE(std::filesystem::is_directory(PathOf("resources.cache/inside")));
  EXPECT_FALSE(std::filesystem::exists(PathOf("resources.$$$")));
}

TEST(ResStream, CapacityGrowsInWholeStepsAndItemsRoundTrip) {
  TResStream stream;
  stream.WriteBoolean(true);
  EXPECT_EQ(stream.Capacity(), TResStream::kCapacityStep);
  stream.SetSize(TResStream::kCapacityStep + 1);
  EXPECT_EQ(stream.Capacity(), 2 * TResStream::kCapacityStep);
  // Cuts the stream back to the boolean's one byte, and the position moves behind it so the next
  // items follow on.
  stream.SetSize(1);
  stream.SetPosition(1);
  stream.WriteString("");
  stream.WriteString("\xCE\xA9x");
  stream.WriteShortcut("F5", 116, 4);
  // One byte for the boolean, 4 for the empty string, 14 + 2 * 2 for the two characters of the
  // second string, then the shortcut: "F5" in 18 bytes, the key in 4 and the shift state in 2.
  // Together 47.
  EXPECT_EQ(stream.Size(), 1 + 4 + (14 + 2 * 2) + (14 + 2 * 2) + 4 + 2);
  stream.SetPosition(0);
  EXPECT_TRUE(stream.ReadBoolean());
  EXPECT_EQ(stream.ReadString(), "");
  EXPECT_EQ(stream.ReadString(), "\xCE\xA9x");
  std::string text;
  int32_t key = 0;
  int16_t shift = 0;
  stream.ReadShortcut(text, key, shift);
  EXPECT_EQ(text, "F5");
  EXPECT_EQ(key, 116);
  EXPECT_EQ(shift, 4);
  EXPECT_THROW(stream.ReadInteger(), EResCacheError);
}

// A stream loaded from a file reads it in place; a change makes the bytes its own first and leaves
// the file as it was.
TEST(ResStream, ALoadedStreamReadsTheFileAndChangesOnlyItsOwnCopy) {
  const std::string path = testing::TempDir() + "zeb_resstream_loaded";
  TResStream written;
  written.WriteInteger(7);
  written.WriteString("abc");
  std::ofstream(path, std::ios::binary) << written.Bytes();
  TResStream stream;
  ASSERT_TRUE(stream.LoadFromFile(path));
  EXPECT_EQ(stream.Bytes(), written.Bytes());
  EXPECT_EQ(stream.ReadInteger(), 7);
  stream.SetPosition(0);
  stream.WriteInteger(9);
  stream.SetPosition(0);
  EXPECT_EQ(stream.ReadInteger(), 9);
  // The integer has a fixed size of four bytes, so writing 9 over 7 leaves the string behind it
  // whole.
  EXPECT_EQ(stream.ReadString(), "abc");
  TResStream again;
  ASSERT_TRUE(again.LoadFromFile(path));
  EXPECT_EQ(again.ReadInteger(), 7) << "the file is unchanged";
  EXPECT_FALSE(again.LoadFromFile(path + ".missing"));
  // A failed load also drops what the stream held before.
  EXPECT_EQ(again.Size(), 0);
  std::remove(path.c_str());
}

}  // namespace
