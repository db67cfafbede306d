// The design-database provider on real SQLite files: recycling and restoring, protection, stored
// content, lookups, read-only files, shortcuts, the VFS routines and the copier over it, and several
// writing processes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "common/Rt_RuntimeUtils.h"
#include "platform/DebugOutput.h"
#include "platform/ZlibCodec.h"
#include "tests/vfs/DdbTestSupport.h"
#include "vfs/VFSAPI.h"
#include "vfs/VFSCopier.h"
#include "vfs/VFSODBCEngine.h"
#include "vfs/VFSResolveTree.h"

namespace {

// Exercises the design-database provider through two doors: directly through Provider(), and
// through the VFS routines on the drive "DB" that the fixture has mapped to DatabaseFile(). Tests
// put documents in with PutDocument or CreateItem, act on them, and read back content, attributes
// or LastError(). Where a state cannot be reached through the provider, a second connection
// changes the rows of Items by SQL. The last tests start child processes on the same file to check
// locking. A test that unmaps "DB" needs its own provider object or a new mapping before it goes
// on.
class DDBProvider : public TDDBTest {};

TEST(DDBLookup, DumpNodeListsTheTree) {
  TResolveTree tree;
  // The arguments are name, ID and parent ID. Parent 1 leads to the root, although the root itself
  // is listed as (-1, -1). Parent 40 does not exist, so "lost" is left out of the tree.
  tree.AddItem("A", 5, 1);
  tree.AddItem("b", 9, 5);
  tree.AddItem("lost", 12, 40);
  tree.BuildTree();
  std::vector<std::string> lines;
  tree.DumpNode(tree.Root(), lines);
  // Three spaces stand for one level: "A" lies at level 1 and "b" at level 2.
  EXPECT_EQ((std::vector<std::string>{"Root (-1, -1)", "   A (5, 1)", "      b (9, 5)"}), lines);
  EXPECT_EQ(9, tree.GetPathID("\\a\\B"));
  // "b" exists, but under "A". A lookup follows the path from the root and does not search for the
  // last name alone.
  EXPECT_EQ(-1, tree.GetPathID("\\b"));
  EXPECT_EQ(2, tree.Items()[1]->Level());
  // Items() keeps the order of adding, so index 1 is "b". A new parent also takes it out of the
  // old parent's Children, which leaves "A" empty.
  tree.Items()[1]->SetParent(&tree.Root());
  EXPECT_TRUE(tree.Items()[0]->Children.empty());
  // "lost" was never reached from the root, and IsProcessed() keeps that on record after
  // BuildTree.
  EXPECT_FALSE(tree.Items()[2]->IsProcessed());
}

TEST_F(DDBProvider, DeletingRecyclesAndRestoringPutsTheItemBack) {
  PutDocument("DB:\\A\\doc.SchSheet", "schematic");
  const int32_t id = Provider().GetPathID("DB:\\A\\doc.SchSheet");
  // New items get IDs behind the template's eight rows. The ID is needed here because it becomes
  // the item's name in the recycle bin.
  ASSERT_GT(id, 8);
  const std::string day = GetCurrentDateText();
  ASSERT_TRUE(VFS_DeleteFile("DB:\\A\\doc.SchSheet", true));
  EXPECT_FALSE(VFSAPI_VFS_FileExists("DB:\\A\\doc.SchSheet"));
  const std::string recycled = "DB:\\Recycle Bin\\" + std::to_string(id);
  TVFS_FileAttributes a;
  ASSERT_TRUE(Provider().GetAttributes(recycled, a, VFS_FIELDS_ALL));
  EXPECT_EQ(std::to_string(id), a.Name);
  // In the recycle bin the text fields hold the former name, the former folder without the drive,
  // the time of deletion and the user. They are the only record of where a restore has to put the
  // item.
  EXPECT_EQ("doc.SchSheet", a.TextFields[0]);
  EXPECT_EQ("\\A", a.TextFields[1]);
  EXPECT_EQ(0u, a.TextFields[2].find(day)) << a.TextFields[2];
  // The text must run more than four characters past the date, so a bare date without a time would
  // fail.
  EXPECT_GT(a.TextFields[2].size(), day.size() + 4);
  EXPECT_EQ("Admin", a.TextFields[3]);

  VFSAPI_VFS_RestoreFromRecycleBin(recycled.c_str());
  EXPECT_TRUE(VFSAPI_VFS_FileExists("DB:\\A\\doc.SchSheet"));
  EXPECT_EQ("schematic", ReadItem("DB:\\A\\doc.SchSheet"));
  // The masks count from 1 and the array from 0: VFS_FIELD_TEXT(1) fills TextFields[0], and
  // VFS_FIELD_TEXT(4) fills TextFields[3]. A restore has to empty these fields again.
  ASSERT_TRUE(Provider().GetAttributes("DB:\\A\\doc.SchSheet", a, VFS_FIELD_TEXT(1) | VFS_FIELD_TEXT(4)));
  EXPECT_EQ("", a.TextFields[0]);
  EXPECT_EQ("", a.TextFields[3]);

  // Through the provider, which reports where the item went.
  ASSERT_TRUE(Provider().DeleteItem("DB:\\A\\doc.SchSheet"));
  std::string newPath;
  // The earlier path in the bin fits again, because the item keeps its ID through deletion and
  // restoring.
  ASSERT_TRUE(Provider().RestoreFromRecycleBin(recycled, newPath));
  EXPECT_EQ("\\A\\doc.SchSheet", newPath);
}

TEST_F(DDBProvider, ARestoreFailsWhereTheFormerPlaceIsGoneOrTaken) {
  PutDocument("DB:\\A\\doc.SchSheet", "first");
  PutDocument("DB:\\B\\doc.SchSheet", "second");
  // The bin paths are worked out before the deletions, while the IDs can still be looked up under
  // the original paths.
  const std::string inA = "DB:\\Recycle Bin\\" + std::to_string(Provider().GetPathID("DB:\\A\\doc.SchSheet"));
  const std::string inB = "DB:\\Recycle Bin\\" + std::to_string(Provider().GetPathID("DB:\\B\\doc.SchSheet"));
  ASSERT_TRUE(Provider().DeleteItem("DB:\\A\\doc.SchSheet"));
  ASSERT_TRUE(Provider().DeleteItem("DB:\\B\\doc.SchSheet"));
  // This takes the former place of the first item, and destroying "DB:\B" next removes the former
  // folder of the second. Each restore below thus meets a different obstacle.
  PutDocument("DB:\\A\\doc.SchSheet", "new one");
  ASSERT_TRUE(Provider().DestroyItem("DB:\\B"));
  std::string newPath;
  EXPECT_FALSE(Provider().RestoreFromRecycleBin(inA, newPath));
  EXPECT_FALSE(Provider().RestoreFromRecycleBin(inB, newPath));
  // A failed restore leaves newPath untouched, and it must not remove the item from the bin
  // either.
  EXPECT_EQ("", newPath);
  EXPECT_TRUE(Provider().Exists(inA));
  EXPECT_EQ("new one", ReadItem("DB:\\A\\doc.SchSheet"));
  // An item that the recycle bin does not hold is not "restored".
  EXPECT_FALSE(Provider().RestoreFromRecycleBin("DB:\\A\\doc.SchSheet", newPath));
}

// A delete that cannot be done answers false and leaves a text naming the item, the database and
// the cause, whether the item is protected or not there.
TEST_F(DDBProvider, AFailedDeleteNamesTheItemTheDatabaseAndTheCause) {
  const struct {
    const char* Path;
    const char* Cause;
    bool Destroy;
  } cases[] = {
      {"DB:\\Recycle Bin", "protected", false},
      {"DB:\\Design Team\\Members\\Admin", "protected", true},
      {"DB:\\No such folder\\doc.txt", "no such item", false},
      {"DB:\\No such folder\\doc.txt", "no such item", true},
  };
  for (const auto& c : cases) {
    // Both ways of removal have to leave the same kind of text. The missing item goes through
    // both, the protected ones through one each.
    EXPECT_FALSE(c.Destroy ? Provider().DestroyItem(c.Path) : Provider().DeleteItem(c.Path)) << c.Path;
    const std::string text = Provider().LastError();
    EXPECT_NE(std::string::npos, text.find(std::string("'") + c.Path + "'")) << text;
    EXPECT_NE(std::string::npos, text.find(DatabaseFile())) << text;
    EXPECT_NE(std::string::npos, text.find(c.Cause)) << text;
  }
  EXPECT_TRUE(Provider().Exists("DB:\\Recycle Bin"));
}

TEST_F(DDBProvider, ProtectedItemsCannotBeRemovedRenamedOrMoved) {
  TVFS_FileAttributes session;
  session.EditorName = "Session";
  ASSERT_TRUE(Provider().CreateItem("DB:\\Design Team\\Sessions\\s1", session));
  TVFS_FileAttributes member;
  member.EditorName = "Member";
  ASSERT_TRUE(Provider().CreateItem("DB:\\Design Team\\Members\\Ann", member));
  // The target folder has to exist, or moving "Design Team" would fail for the wrong reason and
  // prove nothing about protection.
  ASSERT_TRUE(VFS_CreateDir("DB:\\Target"));
  struct TCase {
    const char* What;
    std::function<bool(TDDBFileSystem&)> Run;
    bool Allowed;
  };
  TVFS_FileAttributes renamed;
  renamed.Name = "Bin";
  // The cases run in this order on one database, and only the last one may change it. Protection
  // depends on the item: a session cannot be deleted but the member "Ann" can, while the member
  // "Admin" cannot. The lower-case path with a trailing backslash still has to reach the protected
  // bin.
  const TCase cases[] = {
      {"delete the recycle bin", [](TDDBFileSystem& f) { return f.DeleteItem("DB:\\Recycle Bin"); }, false},
      {"destroy the recycle bin", [](TDDBFileSystem& f) { return f.DestroyItem("DB:\\recycle bin\\"); }, false},
      {"delete Admin", [](TDDBFileSystem& f) { return f.DeleteItem("DB:\\Design Team\\Members\\Admin"); }, false},
      {"delete a session", [](TDDBFileSystem& f) { return f.DeleteItem("DB:\\Design Team\\Sessions\\s1"); }, false},
      {"rename Members", [](TDDBFileSystem& f) { return f.RenameItem("DB:\\Design Team\\Members", "M"); }, false},
      {"move Design Team", [](TDDBFileSystem& f) { return f.MoveItem("DB:\\Design Team", "DB:\\Target"); }, false},
      {"rename the bin by attributes",
       [&](TDDBFileSystem& f) { return f.SetAttributes("DB:\\Recycle Bin", renamed, VFS_FIELD_NAME); }, false},
      {"delete the root through a second colon", [](TDDBFileSystem& f) { return f.DestroyItem("DB:\\a:b"); }, false},
      {"delete another member", [](TDDBFileSystem& f) { return f.DeleteItem("DB:\\Design Team\\Members\\Ann"); }, true},
  };
  for (const TCase& c : cases) EXPECT_EQ(c.Allowed, c.Run(Provider())) << c.What;
  EXPECT_TRUE(Provider().Exists("DB:\\Recycle Bin"));
  EXPECT_TRUE(Provider().Exists("DB:\\Design Team\\Members\\Admin"));
  EXPECT_TRUE(Provider().Exists("DB:\\Design Team\\Sessions\\s1"));
  EXPECT_FALSE(Provider().Exists("DB:\\a:b"));
  EXPECT_FALSE(Provider().Exists("DB:\\Design Team\\Members\\Ann"));
  TVFS_FileAttributes root;
  EXPECT_TRUE(Provider().GetAttributes("DB:\\", root, VFS_FIELD_ID | VFS_FIELD_ATTRIBUTES));
  // The root is the item with ID 1. Reading it here shows that the path with the second colon was
  // not shortened to the root and destroyed.
  EXPECT_EQ(1, root.ID);
  EXPECT_EQ(VFS_ATTR_FOLDER, root.Attributes & VFS_ATTR_FOLDER);
  // Fields that do not move or rename a protected item are written.
  TVFS_FileAttributes described;
  described.Description = "deleted items";
  // The mask decides what is written. The empty Name in described is not applied, so this does not
  // count as renaming.
  EXPECT_TRUE(Provider().SetAttributes("DB:\\Recycle Bin", described, VFS_FIELD_DESCRIPTION));
}

TEST_F(DDBProvider, ContentAbove1024BytesIsStoredCompressedUnlessTheItemForbidsIt) {
  struct TCase {
    size_t Length;
    int32_t Attributes;
    bool Compressed;
  };
  // The limit lies between 1024 and 1025 bytes. The case of 5000 bytes shows that the attribute
  // overrules the length, and the empty one that no content is valid and stays uncompressed.
  const TCase cases[] = {{1024, 0, false}, {1025, 0, true}, {5000, VFS_ATTR_NEVERCOMPRESS, false}, {0, 0, false}};
  int n = 0;
  for (const TCase& c : cases) {
    const std::string path = "DB:\\doc" + std::to_string(++n) + ".txt";
    TVFS_FileAttributes a;
    a.Attributes = c.Attributes;
    a.EditorName = "TEXT";
    ASSERT_TRUE(Provider().CreateItem(path, a));
    std::string content;
    // Seven letters repeat, so the content packs well and the stored size differs clearly from the
    // length.
    for (size_t i = 0; i < c.Length; ++i) content += static_cast<char>('a' + i % 7);
    ASSERT_TRUE(LoadContent(Provider(), path, content)) << Provider().LastError();
    TVFS_FileAttributes stored;
    ASSERT_TRUE(Provider().GetAttributes(path, stored, VFS_FIELD_ATTRIBUTES | VFS_FIELD_SIZE));
    EXPECT_EQ(c.Compressed, (stored.Attributes & VFS_ATTR_COMPRESSED) != 0) << c.Length;
    std::vector<uint8_t> packed;
    std::string error;
    ASSERT_TRUE(platform_zlib::Compress(content.data(), content.size(), packed, error));
    // The size attribute reports the stored bytes, not the length of the content. For 1025 bytes
    // it is the size of the packed form, which the test works out itself with the same codec.
    EXPECT_EQ(static_cast<int32_t>(c.Compressed ? packed.size() : c.Length), stored.Size) << c.Length;
    std::string back;
    ASSERT_TRUE(SaveContent(Provider(), path, back));
    EXPECT_EQ(content, back);
  }
  // Damaged compressed bytes: no content, an error naming the file.
  auto c = TDBEConnection::CreateConnection(DatabaseFile());
  auto q = c->CreateQuery();
  // "doc2.txt" is the case of 1025 bytes. The update changes Data alone and leaves the compressed
  // attribute set, so reading has to expand bytes that do not form a full stream.
  q->SetSQL("Update Items Set \"Data\"=X'789C0102030405' Where \"Name\"='doc2.txt'");
  q->Prepare();
  ASSERT_TRUE(q->Execute());
  std::string back;
  EXPECT_FALSE(SaveContent(Provider(), "DB:\\doc2.txt", back));
  EXPECT_NE(std::string::npos, Provider().LastError().find(DatabaseFile())) << Provider().LastError();
  EXPECT_NE(std::string::npos, Provider().LastError().find("damaged")) << Provider().LastError();
}

TEST_F(DDBProvider, LookupsFollowTheTreeAndIgnoreCase) {
  PutDocument("DB:\\Proj\\Sub\\b.txt", "b");
  PutDocument("DB:\\Other\\c.txt", "c");
  EXPECT_TRUE(Provider().Exists("db:\\PROJ\\sub\\B.TXT"));
  EXPECT_TRUE(Provider().Exists("DB:/Proj/Sub/b.txt"));
  EXPECT_FALSE(Provider().Exists("DB:\\X\\b.txt"));
  EXPECT_FALSE(Provider().Exists("DB:\\Proj\\b.txt"));
  // The way back from an ID gives the names as stored, not in the case that was asked for, and
  // without the drive.
  EXPECT_EQ("\\Proj\\Sub\\b.txt", Provider().GetIDPath(Provider().GetPathID("DB:\\proj\\sub\\b.txt")));
  // A row under the container with ID 2 takes no part in lookups.
  auto c = TDBEConnection::CreateConnection(DatabaseFile());
  auto q = c->CreateQuery();
  // The row is written past the provider to get a parent of 2. It must stay out of the listing of
  // the root below as well as out of Exists.
  q->SetSQL("Insert Into Items (\"ParentID\", \"Name\", \"EditorName\") Values (2, 'Hidden', 'Folder')");
  q->Prepare();
  ASSERT_TRUE(q->Execute());
  EXPECT_FALSE(Provider().Exists("DB:\\Hidden"));
  // Creating an existing name, in any case, answers false.
  TVFS_FileAttributes a;
  EXPECT_FALSE(Provider().CreateItem("DB:\\proj\\SUB\\B.txt", a));
  // A missing parent folder is not made on the way; the call answers false.
  EXPECT_FALSE(Provider().CreateItem("DB:\\Missing\\new.txt", a));
  // Kinds decide the folder and system bits, whatever is stored.
  TVFS_FileAttributes members;
  ASSERT_TRUE(Provider().GetAttributes("DB:\\Design Team\\Members", members, VFS_FIELD_ATTRIBUTES));
  EXPECT_EQ("Members", members.EditorName);
  // Members has to carry the system bit without the folder bit. Masking with both bits at once
  // checks the one that is set and the one that is not.
  EXPECT_EQ(VFS_ATTR_SYSTEM, members.Attributes & (VFS_ATTR_SYSTEM | VFS_ATTR_FOLDER));
  // "*.*" lists everything in the folder, system items too.
  std::set<std::string> names;
  TVFS_SearchRec rec;
  // 0 means that a record was found and any other value ends the loop. The names go into a set, so
  // the order of the listing is not tested.
  for (int32_t r = Provider().FindFirst("DB:\\*.*", VFS_ATTR_ANYFILE, rec); r == 0; r = Provider().FindNext(rec))
    names.insert(rec.Attrs.Name);
  Provider().FindClose(rec);
  EXPECT_EQ((std::set<std::string>{"Design Team", "Other", "Proj", "Recycle Bin"}), names);
  names.clear();
  // The mask in capitals finds "b.txt", and an attribute filter of 0 still lets ordinary documents
  // through.
  for (int32_t r = Provider().FindFirst("DB:\\Proj\\Sub\\*.TXT", 0, rec); r == 0; r = Provider().FindNext(rec))
    names.insert(rec.Attrs.Name);
  Provider().FindClose(rec);
  EXPECT_EQ((std::set<std::string>{"b.txt"}), names);
  EXPECT_NE(0, Provider().FindFirst("DB:\\Nowhere\\*.*", 0, rec));
}

TEST_F(DDBProvider, ADatabaseFileItsOwnerMayNotWriteIsOnlyRead) {
  PutDocument("DB:\\A\\doc.txt", "kept");
  // Gives up the mapping made while the file was writable. The rest of the test uses its own
  // object fs, opened after the mode has changed.
  VFS_UnMapVirtualDrive("DB");
  ASSERT_EQ(0, ::chmod(DatabaseFile().c_str(), 0444));
  ComPtr<TDDBFileSystem> fs = OpenDatabase(DatabaseFile());
  ASSERT_TRUE(fs->IsValid()) << fs->LastError();
  std::string content;
  EXPECT_TRUE(SaveContent(*fs, "DB:\\A\\doc.txt", content));
  EXPECT_EQ("kept", content);
  TVFS_FileAttributes a;
  EXPECT_FALSE(fs->CreateItem("DB:\\A\\new.txt", a));
  EXPECT_FALSE(LoadContent(*fs, "DB:\\A\\doc.txt", "changed"));
  EXPECT_FALSE(fs->RenameItem("DB:\\A\\doc.txt", "other.txt"));
  EXPECT_FALSE(fs->DeleteItem("DB:\\A\\doc.txt"));
  // The text belongs to the latest failure, the deletion just above, and has to name the database.
  // The reads that follow show that none of the refused calls left a trace.
  EXPECT_NE(std::string::npos, fs->LastError().find(DatabaseFile())) << fs->LastError();
  EXPECT_TRUE(SaveContent(*fs, "DB:\\A\\doc.txt", content));
  EXPECT_EQ("kept", content);
  EXPECT_FALSE(fs->Exists("DB:\\A\\new.txt"));
  // Lets go of the provider before the file becomes writable again.
  fs = nullptr;
  ::chmod(DatabaseFile().c_str(), 0644);
}

TEST_F(DDBProvider, ShortcutsReportTheirTargets) {
  PutDocument("DB:\\A\\target.txt", "t");
  PutDocument("DB:\\A\\in.lnk", "");
  PutDocument("DB:\\A\\file.lnk", "");
  PutDocument("DB:\\A\\plain.txt", "p");
  // The link is given the bare database path but reports the full connection string, and its
  // target loses the drive "DB:". An empty connection in the next call stands for a target outside
  // the database.
  ASSERT_TRUE(Provider().MakeShortcut("DB:\\A\\in.lnk", DatabaseFile(), "DB:\\A\\target.txt"));
  ASSERT_TRUE(Provider().MakeShortcut("DB:\\A\\file.lnk", "", "/data/boards/main.txt"));
  struct TCase {
    const char* Path;
    std::string Connection, Target;
  };
  // An item that is no shortcut, and even one that does not exist, reports itself as its own
  // target. The call answers true for both, so true does not prove that the item is there.
  const TCase cases[] = {
      {"DB:\\A\\in.lnk", ConnectionString(), "\\A\\target.txt"},
      {"DB:\\A\\file.lnk", "", "/data/boards/main.txt"},
      {"DB:\\A\\plain.txt", ConnectionString(), "\\A\\plain.txt"},
      {"DB:\\A\\missing.txt", ConnectionString(), "\\A\\missing.txt"},
  };
  for (const TCase& c : cases) {
    // The starting text differs from all expected values. Without it, the empty connection of
    // "file.lnk" could not be told from a variable that was never written.
    std::string connection = "unwritten", target;
    EXPECT_TRUE(Provider().GetShortcutInfo(c.Path, connection, target));
    EXPECT_EQ(c.Connection, connection) << c.Path;
    EXPECT_EQ(c.Target, target) << c.Path;
  }
  TVFS_FileAttributes a;
  ASSERT_TRUE(Provider().GetAttributes("DB:\\A\\in.lnk", a, VFS_FIELD_ATTRIBUTES | VFS_FIELD_TEXT(1)));
  // Compared whole, not masked: a shortcut carries no other attribute bit. A target in the same
  // database is marked "Internal".
  EXPECT_EQ(VFS_ATTR_SHORTCUT, a.Attributes);
  EXPECT_EQ("Internal", a.TextFields[0]);
}

TEST_F(DDBProvider, TheVFSRoutinesAndTheCopierWorkOverTheDatabase) {
  // Three levels deep, with 3000 equal letters in the middle document to bring a compressed item
  // into the copy.
  const std::string tree[][2] = {
      {"DB:\\Board\\top.txt", "top"},
      {"DB:\\Board\\L2\\mid.txt", std::string(3000, 'm')},
      {"DB:\\Board\\L2\\L3\\deep.txt", "deep"},
  };
  for (const auto& item : tree) PutDocument(item[0], item[1]);
  // The new text is longer than the old one and replaces it whole under the same path.
  WriteItem("DB:\\Board\\top.txt", "top, rewritten");
  EXPECT_EQ("top, rewritten", ReadItem("DB:\\Board\\top.txt"));
  EXPECT_EQ(std::string(3000, 'm'), ReadItem("DB:\\Board\\L2\\mid.txt"));
  TVFS_SearchRec rec;
  std::set<std::string> names;
  for (int32_t r = VFS_FindFirst("DB:\\Board\\*.*", VFS_ATTR_ANYFILE, rec); r == 0; r = VFS_FindNext(rec))
    names.insert(rec.Attrs.Name);
  VFS_FindClose(rec);
  EXPECT_EQ((std::set<std::string>{"L2", "top.txt"}), names);

  // To a disk folder and back into another database folder.
  std::filesystem::create_directories(Dir() + "out");
  // A copied folder arrives under its own name inside the target, so "out" receives "Board". The
  // result is a text, and an empty one means failure.
  ASSERT_FALSE(VFS_CopyFile("DB:\\Board", Dir() + "out").empty());
  EXPECT_EQ("top, rewritten", ReadFile(Dir() + "out/Board/top.txt"));
  EXPECT_EQ(std::string(3000, 'm'), ReadFile(Dir() + "out/Board/L2/mid.txt"));
  EXPECT_EQ("deep", ReadFile(Dir() + "out/Board/L2/L3/deep.txt"));
  ASSERT_TRUE(VFS_CreateDir("DB:\\Back"));
  ASSERT_FALSE(VFS_CopyFile(Dir() + "out/Board", "DB:\\Back").empty());
  EXPECT_EQ("top, rewritten", ReadItem("DB:\\Back\\Board\\top.txt"));
  EXPECT_EQ("deep", ReadItem("DB:\\Back\\Board\\L2\\L3\\deep.txt"));

  // The same connection string mapped again gives the first drive.
  std::string drive;
  // The wanted name "Other" is passed over because this connection string already has a drive. The
  // mapping now counts two users, so the first unmapping below leaves "DB" usable and the second
  // ends it.
  ASSERT_TRUE(VFS_MapVirtualDrive(ConnectionString(), "Other", drive));
  EXPECT_EQ("DB", drive);
  VFS_UnMapVirtualDrive("DB");
  EXPECT_TRUE(VFS_FileExists("DB:\\Board\\top.txt"));
  VFS_UnMapVirtualDrive("DB");
  EXPECT_FALSE(VFS_FileExists("DB:\\Board\\top.txt"));
  // Maps the drive again, so the test ends with "DB" in place as it found it.
  ASSERT_TRUE(VFS_MapVirtualDrive(ConnectionString(), "DB", drive));
}

TEST_F(DDBProvider, TheProviderIsFirstAndMakesNewStorages) {
  const TVFSFileSystemManager& m = *GetVFSFileSystemManager();
  // The count is checked fatally before the providers 0 and 1 are read.
  ASSERT_GE(m.ProviderCount(), 2u);
  EXPECT_EQ("Access Database", m.Provider(0).VirtualFileSystemType());
  EXPECT_EQ("Structured Storage", m.Provider(1).VirtualFileSystemType());
  // A prefix without a path names no file and is refused.
  EXPECT_FALSE(VFS_CreateStorageDevice("DDBFS>"));
  ASSERT_TRUE(VFS_CreateStorageDevice("DDBFS>" + Dir() + "New.ddb"));
  std::string drive;
  EXPECT_TRUE(VFS_MapVirtualDrive("DDBFS>" + Dir() + "New.ddb", "NewDB", drive));
  EXPECT_TRUE(VFS_DirectoryExists(drive + ":\\Recycle Bin"));
  VFS_UnMapVirtualDrive(drive);
  // Mapping opens existing databases only. The check after it makes sure that the failed attempt
  // left no empty file behind.
  EXPECT_FALSE(VFS_MapVirtualDrive("DDBFS>" + Dir() + "None.ddb", "NewDB", drive));
  EXPECT_FALSE(std::filesystem::exists(Dir() + "None.ddb"));
}

TEST_F(DDBProvider, TwoWritingProcessesQueueAndLoseNothing) {
  ASSERT_TRUE(VFS_CreateDir("DB:\\Shared"));
  PutDocument("DB:\\Shared\\common.txt", "initial");
  std::string output;
  // Both children write to one file at the same time under their own tags. The checks below match
  // the arguments: 200 documents for each tag, and a shared text that ends in 49, the last of 50
  // rounds counted from 0.
  ASSERT_EQ(0, RunChildRoles({{"writer", DatabaseFile(), "P", "200", "50"}, {"writer", DatabaseFile(), "Q", "200", "50"}},
                             output))
      << output;
  std::set<int32_t> ids;
  for (const char* tag : {"P", "Q"})
    for (int i = 0; i < 200; ++i) {
      const std::string path = std::string("DB:\\Shared\\") + tag + "-" + std::to_string(i) + ".txt";
      const int32_t id = Provider().GetPathID(path);
      ASSERT_NE(-1, id) << path;
      ids.insert(id);
      EXPECT_EQ(std::string(tag) + " document " + std::to_string(i), ReadItem(path));
    }
  // 2 tags with 200 documents give 400 different IDs. A smaller set would mean that two items had
  // received the same one.
  EXPECT_EQ(400u, ids.size());
  const std::string shared = ReadItem("DB:\\Shared\\common.txt");
  // Fatal, because the next lines read the first character and call substr(2990), which raises an
  // exception on a text that is too short.
  ASSERT_GE(shared.size(), 3001u);
  // All 3000 leading characters must be the same letter. A mixture would mean that parts of two
  // writes had been stored together; which process wrote last is left open.
  EXPECT_TRUE(shared.compare(0, 3000, std::string(3000, shared[0])) == 0);
  EXPECT_TRUE(shared == std::string(3000, 'P') + "49" || shared == std::string(3000, 'Q') + "49") << shared.substr(2990);
}

TEST_F(DDBProvider, WritersLockedOutPastTheWaitAnswerFalseAndStoreNothing) {
  ASSERT_TRUE(VFS_CreateDir("DB:\\Shared"));
  PutDocument("DB:\\Shared\\common.txt", "initial");
  TOEMsAccessConnection holder("Admin", kDefaultDesignDatabasePassword, DatabaseFile());
  ASSERT_TRUE(holder.Connect()) << holder.LastError();
  // The holder keeps the write lock while the children run, so their attempts have to wait and
  // then give up.
  holder.StartWriteTransaction();
  SetDBEBusyTimeout(150);
  std::string output;
  // The result is kept and judged later, so the waiting time is reset and the transaction rolled
  // back even when a child reports a failure.
  const int result = RunChildRoles({{"lockedwriter", DatabaseFile(), "P"}, {"lockedwriter", DatabaseFile(), "Q"}}, output);
  SetDBEBusyTimeout(0);
  holder.RollbackTransaction();
  EXPECT_EQ(0, result) << output;
  // Read after the rollback, so a write by a child that had merely been delayed and then stored
  // would be found here.
  EXPECT_FALSE(Provider().Exists("DB:\\Shared\\P.txt"));
  EXPECT_FALSE(Provider().Exists("DB:\\Shared\\Q.txt"));
  EXPECT_EQ("initial", ReadItem("DB:\\Shared\\common.txt"));
}

}  // namespace
