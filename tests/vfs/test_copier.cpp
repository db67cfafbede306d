// Copying, moving and shortcut copies between the disk and test drives.
#include "VfsTestSupport.h"
#include "vfs/VFSCopier.h"
#include "vfs/VFSFileRecords.h"

namespace {

namespace fs = std::filesystem;

// Runs copies, moves, exports and imports between a scratch folder and mapped drives, then
// compares content, times, attributes and folder listings on both sides. The helpers reach a path
// through the file system that owns it, so one call serves disk and drive alike. Each test that
// passes `failed` starts it at the opposite of the outcome it expects, so a call that never sets
// it is noticed. The later tests concentrate on what must survive when a transfer is refused or
// breaks off.
class TCopierTest : public TVFSTest {
 protected:
  static TDateTime ModifiedOf(const std::string& path) {
    TVFS_FileAttributes a;
    VFS_GetFileAttributesByName(path, a);
    return a.Modified;
  }
  static void SetModified(const std::string& path, TDateTime when) {
    TVFS_FileAttributes a;
    a.Modified = when;
    // The last argument names the one field to apply; the others in `a` hold defaults and must not
    // reach the file. A failed ASSERT_TRUE leaves only this helper, and the test goes on.
    ASSERT_TRUE(VFS_GetFileSystem(path)->SetAttributes(path, a, VFS_FIELD_MODIFIED));
  }
  static void SetAttributeBits(const std::string& path, int32_t bits) {
    TVFS_FileAttributes a;
    a.Attributes = bits;
    ASSERT_TRUE(VFS_GetFileSystem(path)->SetAttributes(path, a, VFS_FIELD_ATTRIBUTES));
  }
  // Lists a folder, given with its separator, without the "." and ".." entries. Sorting makes the
  // result independent of the order in which a file system lists its items.
  static std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    TVFS_SearchRec search;
    for (int32_t s = VFS_FindFirst(folder + "*", VFS_ATTR_ANYFILE, search); s == 0; s = VFS_FindNext(search))
      if (search.Attrs.Name != "." && search.Attrs.Name != "..") names.push_back(search.Attrs.Name);
    VFS_FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Holds zeros, a line break and a byte that is not valid UTF-8, so a copy that treats content as
// text would change it. The length has to be given, or the string would end after "a".
const std::string kBinary("a\0b\r\n\xff\x00z", 8);

TEST_F(TCopierTest, CopiesIntoTheSourceFolderGetNumberedNames) {
  Map("T", "Temp");
  WriteFile(Dir() + "a.txt", "a");
  WriteItem("Temp:\\a.txt", "a");
  for (const std::string& folder : {Dir(), std::string("Temp:\\")}) {
    std::string source = folder + "a.txt";
    // The first copy has no number, the second gets (1) and the third (2): a name already taken
    // moves the count on.
    EXPECT_EQ(VFS_CopyFile(source, folder), folder + "Copy of a.txt");
    EXPECT_EQ(VFS_CopyFile(source, folder), folder + "Copy (1) of a.txt");
    EXPECT_EQ(VFS_CopyFile(source, folder), folder + "Copy (2) of a.txt");
    // Plain byte order: "(" sorts before "o", and capitals before small letters.
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"Copy (1) of a.txt", "Copy (2) of a.txt", "Copy of a.txt", "a.txt"}));
  }
  EXPECT_EQ(ReadFile(Dir() + "Copy (2) of a.txt"), "a");
  // The folder given without its separator is the same folder.
  EXPECT_EQ(VFS_CopyFile(Dir() + "a.txt", Dir().substr(0, Dir().size() - 1)), Dir() + "Copy (3) of a.txt");
}

TEST_F(TCopierTest, AMoveWithinItsFolderChangesNothing) {
  WriteFile(Dir() + "a.txt", "a");
  bool failed = true, confirm = false;
  // Unlike a copy into the same folder, the move makes no "Copy of" name and answers the source
  // path itself.
  EXPECT_EQ(VFS_MoveFileEx(Dir() + "a.txt", Dir(), failed, confirm, false), Dir() + "a.txt");
  EXPECT_FALSE(failed);
  EXPECT_EQ(ReadFile(Dir() + "a.txt"), "a");
  // Native folders compare exactly: another case is another folder.
  fs::create_directory(Dir() + "A");
  fs::create_directory(Dir() + "a");
  WriteFile(Dir() + "A/x.txt", "x");
  // If the folders were compared without case, this would count as a move within one folder and
  // x.txt would stay where it is. The check needs a disk that tells "A" from "a".
  VFS_MoveFileEx(Dir() + "A/x.txt", Dir() + "a/", failed, confirm, false);
  EXPECT_FALSE(failed);
  EXPECT_FALSE(fs::exists(Dir() + "A/x.txt"));
  EXPECT_EQ(ReadFile(Dir() + "a/x.txt"), "x");
}

TEST_F(TCopierTest, ContentAndModificationTimeSurviveDiskToDriveToDisk) {
  Map("T", "Temp");
  fs::create_directory(Dir() + "back");
  WriteFile(Dir() + "data.bin", kBinary);
  // A fixed date in the past, so a target stamped with the time of copying cannot pass.
  const TDateTime when = EncodeDateTime(2010, 6, 7, 8, 9, 10, 0);
  SetModified(Dir() + "data.bin", when);

  bool failed = true, confirm = true;
  EXPECT_EQ(VFS_CopyFileEx(Dir() + "data.bin", "Temp:\\", failed, confirm, false), "Temp:\\data.bin");
  EXPECT_FALSE(failed);
  EXPECT_EQ(ReadItem("Temp:\\data.bin"), kBinary);
  // A small tolerance leaves room for rounding, as the time passes from one storage to the other.
  EXPECT_NEAR(ModifiedOf("Temp:\\data.bin"), when, 1e-8);

  // The target folder is given without its separator; the answer still has it in the right place.
  EXPECT_EQ(VFS_CopyFileEx("Temp:\\data.bin", Dir() + "back", failed, confirm, false), Dir() + "back/data.bin");
  EXPECT_FALSE(failed);
  EXPECT_EQ(ReadFile(Dir() + "back/data.bin"), kBinary);
  EXPECT_NEAR(ModifiedOf(Dir() + "back/data.bin"), when, 1e-8);

  // An existing file of the name is overwritten, never asked about.
  WriteFile(Dir() + "back/data.bin", "old");
  VFS_CopyFileEx("Temp:\\data.bin", Dir() + "back/", failed, confirm, false);
  EXPECT_FALSE(failed);
  EXPECT_EQ(ReadFile(Dir() + "back/data.bin"), kBinary);
}

TEST_F(TCopierTest, FoldersAreCopiedWithTheirContents) {
  Map("T", "Temp");
  fs::create_directories(Dir() + "tree/inner");
  WriteFile(Dir() + "tree/one.txt", "1");
  WriteFile(Dir() + "tree/inner/two.txt", kBinary);
  bool failed = true, confirm = false;
  EXPECT_EQ(VFS_CopyFileEx(Dir() + "tree", "Temp:\\", failed, confirm, true), "Temp:\\tree");
  EXPECT_FALSE(failed);
  EXPECT_EQ(Names("Temp:\\tree\\"), (std::vector<std::string>{"inner", "one.txt"}));
  EXPECT_EQ(ReadItem("Temp:\\tree\\inner\\two.txt"), kBinary);
  TVFS_FileAttributes folder;
  VFS_GetFileAttributesByName("Temp:\\tree", folder);
  // Only the folder bit is compared, since other attribute bits may be set as well.
  EXPECT_EQ(folder.Attributes & VFS_ATTR_FOLDER, VFS_ATTR_FOLDER);
  // Into an existing folder: reused.
  VFS_CopyFileEx(Dir() + "tree", "Temp:\\", failed, confirm, false);
  EXPECT_FALSE(failed);
}

TEST_F(TCopierTest, MovesAcrossStoragesRemoveTheSourceOnlyWhenAllArrived) {
  Map("T", "Temp");
  WriteFile(Dir() + "a.txt", "a");
  bool failed = true, confirm = false;
  EXPECT_EQ(VFS_MoveFileEx(Dir() + "a.txt", "Temp:\\", failed, confirm, false), "Temp:\\a.txt");
  EXPECT_FALSE(failed);
  EXPECT_FALSE(fs::exists(Dir() + "a.txt"));
  EXPECT_EQ(ReadItem("Temp:\\a.txt"), "a");

  // A folder with a system item cannot arrive whole: the copy lands, the source stays.
  VFS_CreateDir("Temp:\\F");
  WriteItem("Temp:\\F\\plain.txt", "p");
  WriteItem("Temp:\\F\\team", "t");
  // The system bit makes this one item refuse to be copied, which is enough to make the move of
  // the whole folder fail.
  SetAttributeBits("Temp:\\F\\team", VFS_ATTR_SYSTEM);
  VFS_MoveFileEx("Temp:\\F", Dir(), failed, confirm, false);
  EXPECT_TRUE(failed);
  EXPECT_EQ(VFS_IOResult(), 2);
  // Nothing is deleted piece by piece: plain.txt did arrive, yet it is still in the source. The
  // copy on disk is not taken back either, so both places hold it afterwards.
  EXPECT_EQ(Names("Temp:\\F\\"), (std::vector<std::string>{"plain.txt", "team"}));
  EXPECT_EQ(ReadFile(Dir() + "F/plain.txt"), "p");
  EXPECT_FALSE(fs::exists(Dir() + "F/team"));
}

TEST_F(TCopierTest, RefusedItemsAnswerFalse) {
  Map("T", "Temp");
  WriteItem("Temp:\\team", "t");
  SetAttributeBits("Temp:\\team", VFS_ATTR_SYSTEM);
  fs::create_directory(Dir() + "folder");
  bool failed = false, confirm = false;
  VFS_CopyFileEx("Temp:\\team", Dir(), failed, confirm, false);
  EXPECT_TRUE(failed);
  EXPECT_FALSE(fs::exists(Dir() + "team"));
  failed = false;
  // A folder cannot be the source of a shortcut copy. The answer is the target folder and not an
  // empty string, so the caller has to look at `failed` and not at the path.
  EXPECT_EQ(VFS_CopyLinkEx(Dir() + "folder", Dir(), failed, confirm, false), Dir());
  EXPECT_TRUE(failed);
  failed = false;
  // A drive that is not mapped fails as the source here and as the target below.
  VFS_CopyFileEx("Nope:\\x", Dir(), failed, confirm, false);
  EXPECT_TRUE(failed);
  failed = false;
  VFS_CopyFileEx(Dir() + "folder", "Nope:\\", failed, confirm, false);
  EXPECT_TRUE(failed);
}

TEST_F(TCopierTest, ShortcutCopiesCreateNothingAndReportIt) {
  WriteFile(Dir() + "a.txt", "a");
  bool failed = false, confirm = false;
  // The name is worked out and returned although no file is made, so a path in the answer does not
  // mean success.
  EXPECT_EQ(VFS_CopyLinkEx(Dir() + "a.txt", Dir(), failed, confirm, false), Dir() + "Shortcut to a.txt");
  EXPECT_TRUE(failed);
  EXPECT_FALSE(fs::exists(Dir() + "Shortcut to a.txt"));
  EXPECT_EQ(VFS_IOResult(), 2);
  // This call reports through VFS_IOResult alone; there is no flag to check.
  VFS_MakeShortCut("Nope:\\x", Dir() + "a.txt");
  EXPECT_EQ(VFS_IOResult(), 2);
}

TEST_F(TCopierTest, AFailedTransferKeepsTheSourceOfAMove) {
  // Each of the three drives breaks a different step: taking content in, creating an item, and
  // giving content out.
  Map("N;noload", "NoLoad");
  Map("C;nocreate", "NoCreate");
  Map("S;nosave", "NoSave");
  WriteFile(Dir() + "a.txt", "keep me");
  bool failed = false, confirm = false;

  VFS_MoveFileEx(Dir() + "a.txt", "NoLoad:\\", failed, confirm, false);
  EXPECT_TRUE(failed);
  EXPECT_EQ(VFS_IOResult(), 2);
  // A move may delete its source only after the content has arrived, so the text must still be
  // complete here.
  EXPECT_EQ(ReadFile(Dir() + "a.txt"), "keep me");

  failed = false;
  VFS_CopyFileEx(Dir() + "a.txt", "NoCreate:\\", failed, confirm, false);
  EXPECT_TRUE(failed);
  // No empty item may be left behind under the target name.
  EXPECT_FALSE(VFS_FileExists("NoCreate:\\a.txt"));

  // A source that cannot be read leaves an existing target as it was.
  WriteItem("NoSave:\\a.txt", "unreadable");
  failed = false;
  VFS_MoveFileEx("NoSave:\\a.txt", Dir(), failed, confirm, false);
  EXPECT_TRUE(failed);
  // The target is the file that outlived the two attempts above. It would be lost if it were
  // opened for writing before the source had been read.
  EXPECT_EQ(ReadFile(Dir() + "a.txt"), "keep me");
  EXPECT_TRUE(VFS_FileExists("NoSave:\\a.txt"));
}

TEST_F(TCopierTest, AFolderIsNeverCopiedIntoItself) {
  Map("T", "Temp");
  fs::create_directories(Dir() + "top/sub");
  WriteFile(Dir() + "top/a.txt", "a");
  VFS_CreateDir("Temp:\\top");
  VFS_CreateDir("Temp:\\top\\sub");
  // The rows cover a folder below the source, the source itself, separators present on one side
  // only, and a drive path that differs just in case.
  struct Case {
    std::string source, target;
    bool move;
  } cases[] = {
      {Dir() + "top", Dir() + "top/sub/", false},
      {Dir() + "top", Dir() + "top/", true},
      {Dir() + "top/", Dir() + "top/sub", false},
      {"Temp:\\top", "TEMP:\\TOP\\sub\\", false},
  };
  for (const auto& c : cases) {
    bool failed = false, confirm = false;
    if (c.move)
      VFS_MoveFileEx(c.source, c.target, failed, confirm, false);
    else
      VFS_CopyFileEx(c.source, c.target, failed, confirm, false);
    EXPECT_TRUE(failed) << c.source << " -> " << c.target;
    EXPECT_EQ(VFS_IOResult(), 2) << c.target;
  }
  EXPECT_EQ(Names(Dir() + "top/"), (std::vector<std::string>{"a.txt", "sub"}));
  // The refusal comes before any work: not even a first file or an empty folder has been put into
  // the target.
  EXPECT_EQ(Names(Dir() + "top/sub/"), std::vector<std::string>{});
  EXPECT_EQ(Names("Temp:\\top\\sub\\"), std::vector<std::string>{});
  // Beside itself it is fine.
  bool failed = true, confirm = false;
  // The target is the parent, so this is a copy into the source's own folder and gets the usual
  // new name.
  EXPECT_EQ(VFS_CopyFileEx(Dir() + "top", Dir(), failed, confirm, false), Dir() + "Copy of top");
  EXPECT_FALSE(failed);
  EXPECT_EQ(ReadFile(Dir() + "Copy of top/a.txt"), "a");
}

TEST_F(TCopierTest, ExportImportAndTextCopies) {
  Map("T", "Temp");
  WriteItem("Temp:\\a.sch", "x");
  bool failed = true, confirm = false;
  // Export takes the full name of the new file, while the import below takes a folder and keeps
  // the source's name.
  EXPECT_EQ(VFS_ExportToFileEx("Temp:\\a.sch", Dir() + "exported.sch", failed, confirm, false), Dir() + "exported.sch");
  EXPECT_FALSE(failed);
  EXPECT_EQ(ReadFile(Dir() + "exported.sch"), "x");
  EXPECT_EQ(VFS_ImportFile(Dir() + "exported.sch", "Temp:\\", false, false, true), "Temp:\\exported.sch");
  TVFS_FileAttributes a;
  VFS_GetFileAttributesByName("Temp:\\exported.sch", a);
  EXPECT_EQ(a.EditorName, "Text");
  // A target name is a name: separators in it are dropped.
  TVFSCopier copier(false, false, false, false, "Temp:\\a.sch", Dir(), "../../escaped.sch");
  EXPECT_TRUE(copier.Run(nullptr));
  // "../../escaped.sch" loses its two slashes and keeps its four dots, so the file lands in the
  // target folder and not two levels above it.
  EXPECT_EQ(copier.TargetPath(), Dir() + "....escaped.sch");
}

TEST_F(TCopierTest, DiskToVirtualCopiesLoseNothing) {
  Map("T", "Temp");
  WriteItem("Temp:\\kept.txt", "old content");
  fs::create_directory(Dir() + "folder");
  // Neither a missing file nor a folder can be read as a file, and both must fail in the same way.
  for (const std::string& unreadable : {Dir() + "missing.txt", Dir() + "folder"}) {
    EXPECT_FALSE(CopyFileToVFSFile(unreadable, "Temp:\\kept.txt")) << unreadable;
    EXPECT_EQ(VFS_IOResult(), 2);
    // The old content is still there, so the item is not emptied before the source is known to be
    // readable.
    EXPECT_EQ(ReadItem("Temp:\\kept.txt"), "old content");
    EXPECT_FALSE(CopyFileToVFSFile(unreadable, "Temp:\\new.txt"));
    // With no item there before, a failed copy must not leave an empty one.
    EXPECT_FALSE(VFS_FileExists("Temp:\\new.txt"));
  }
  WriteFile(Dir() + "in.bin", kBinary);
  EXPECT_TRUE(CopyFileToVFSFile(Dir() + "in.bin", "Temp:\\in.bin"));
  EXPECT_EQ(ReadItem("Temp:\\in.bin"), kBinary);

  // Virtual to disk writes beside the target and keeps its permission bits.
  WriteFile(Dir() + "out.bin", "previous");
  // The bits are narrowed to the owner so that a target created afresh with default permissions
  // would most likely differ.
  fs::permissions(Dir() + "out.bin", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(CopyVFSFileToFile("Temp:\\in.bin", Dir() + "out.bin"));
  EXPECT_EQ(ReadFile(Dir() + "out.bin"), kBinary);
  EXPECT_EQ(fs::status(Dir() + "out.bin").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(CopyVFSFileToFile("Temp:\\missing", Dir() + "out.bin"));
  EXPECT_EQ(VFS_IOResult(), 2);
  // The content from the successful copy is still in place after the failed one.
  EXPECT_EQ(ReadFile(Dir() + "out.bin"), kBinary);
  // The folders of the target path are not created on the way; the copy fails instead.
  EXPECT_FALSE(CopyVFSFileToFile("Temp:\\in.bin", Dir() + "no/such/file"));
}

}  // namespace
