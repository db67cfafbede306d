// The path routines: last-error code, existence tests, creating and deleting, enumeration, storage
// locations, and the path text routines.
#include <thread>

#include "VfsTestSupport.h"

namespace {

using TRoutineTest = TVFSTest;

// Compares what the tests leave in the last-error code. VFS_FileExists ends with 0 even for an
// unknown drive, so a false from it says nothing about the reason, while VFS_DirectoryExists
// reports the unknown drive as 2.
TEST_F(TRoutineTest, ExistenceTestsAndTheLastErrorCode) {
  // A folder is no file, and the file test always leaves the code at 0.
  EXPECT_FALSE(VFS_FileExists(Dir()));
  EXPECT_EQ(VFS_IOResult(), 0);
  EXPECT_FALSE(VFS_FileExists("Nope:\\x"));
  EXPECT_EQ(VFS_IOResult(), 0);

  EXPECT_FALSE(VFS_DirectoryExists("Nope:\\x"));
  EXPECT_EQ(VFS_IOResult(), 2);
  // Reading the code also clears it, so a second read gives 0.
  EXPECT_EQ(VFS_IOResult(), 0);

  WriteFile(Dir() + "a.txt", "abc");
  EXPECT_TRUE(VFS_FileExists(Dir() + "a.txt"));
  EXPECT_FALSE(VFS_DirectoryExists(Dir() + "a.txt"));
  EXPECT_TRUE(VFS_DirectoryExists(Dir()));
  EXPECT_TRUE(VFS_IsValidPath(Dir()));
  EXPECT_TRUE(VFS_IsValidPath(Dir() + "a.txt"));
  EXPECT_EQ(VFS_FileSizeByName(Dir() + "a.txt"), 3);
  // A size of -1 marks a failure and so stays distinct from an empty file's 0.
  EXPECT_EQ(VFS_FileSizeByName(Dir() + "missing"), -1);
  EXPECT_EQ(VFS_FileSizeByName("Nope:\\x"), -1);
  EXPECT_EQ(VFS_IOResult(), 2);
}

// The text is empty in every case here, so the code alone tells an unknown drive (-1) from one
// that is known but has no external path (0).
TEST_F(TRoutineTest, ExternalPathOfAnUnknownDriveIsEmptyWithMinusOne) {
  EXPECT_EQ(VFS_GetExternalPathForDrive("XY"), "");
  EXPECT_EQ(VFS_IOResult(), -1);
  EXPECT_EQ(VFS_GetExternalPathForDrive("C"), "");  // a drive letter is native
  EXPECT_EQ(VFS_IOResult(), 0);
  EXPECT_EQ(VFS_GetExternalPathForDrive(""), "");
  EXPECT_EQ(VFS_IOResult(), 0);
  Map("T", "Temp");
  EXPECT_EQ(VFS_GetExternalPathForDrive("Temp"), "");
  EXPECT_EQ(VFS_IOResult(), 0);
  EXPECT_EQ(VFS_GetExternalPathForFile(Dir() + "a"), "");
}

TEST_F(TRoutineTest, TheCodeBelongsToTheThreadThatSetIt) {
  // -100 is none of the codes expected here, so a lambda that failed to store its result would be
  // noticed.
  int32_t seenThere = -100, leftThere = -100;
  std::thread other([&] {
    VFS_DirectoryExists("Nope:\\x");
    leftThere = VFS_PeekLastError();
  });
  // The lambda writes through references to locals of this test, so the thread must have ended
  // before they are read.
  other.join();
  EXPECT_EQ(leftThere, 2);
  EXPECT_EQ(VFS_IOResult(), 0);
  // Now the other direction. The reader thread fetches its own code, which would clear a shared
  // one; the 2 set here must still be there afterwards.
  VFS_DirectoryExists("Nope:\\x");
  std::thread reader([&] { seenThere = VFS_IOResult(); });
  reader.join();
  EXPECT_EQ(seenThere, 0);
  EXPECT_EQ(VFS_IOResult(), 2);
}

// The steps build on one another: the folder made first holds the file, and it can be removed only
// once the renamed file is gone.
TEST_F(TRoutineTest, CreateDeleteAndRenameOnADrive) {
  Map("T", "Temp");
  EXPECT_TRUE(VFS_CreateDir("Temp:\\A\\"));
  EXPECT_TRUE(VFS_DirectoryExists("Temp:\\A"));

  // A nonzero code is needed here, as otherwise a code left alone could not be told from one reset
  // to 0.
  VFS_DirectoryExists("Nope:\\x");  // code 2 pending
  EXPECT_FALSE(VFS_CreateDir(""));
  EXPECT_EQ(VFS_IOResult(), 2);  // untouched by the empty path

  EXPECT_GT(VFSCreateFile("Temp:\\A\\b.txt", "TEXT", "a file"), 0);  // the storage's identity
  EXPECT_EQ(VFS_IOResult(), 0);
  // Both failures leave code 2, but the result differs: 0 when the drive exists and the folder
  // does not, -1 when no such drive is mapped.
  EXPECT_EQ(VFSCreateFile("Temp:\\Missing\\b.txt", "TEXT", ""), 0);
  EXPECT_EQ(VFS_IOResult(), 2);
  EXPECT_EQ(VFSCreateFile("Nope:\\b.txt", "TEXT", ""), -1);
  EXPECT_EQ(VFS_IOResult(), 2);

  TVFS_FileAttributes attributes;
  VFS_GetFileAttributesByName("Temp:\\A\\b.txt", attributes);
  EXPECT_EQ(VFS_IOResult(), 0);
  EXPECT_EQ(attributes.Description, "a file");
  EXPECT_EQ(attributes.EditorName, "TEXT");

  EXPECT_FALSE(VFS_DeleteDir("Temp:\\A", false));  // still holds b.txt
  EXPECT_TRUE(VFS_DirectoryExists("Temp:\\A"));
  EXPECT_FALSE(VFS_DeleteDir("Temp:\\A\\b.txt", false));  // no folder
  // The second argument is a bare name, not a path; the item stays in its folder.
  EXPECT_TRUE(VFS_RenameFile("Temp:\\A\\b.txt", "c.txt"));
  EXPECT_TRUE(VFS_FileExists("Temp:\\A\\c.txt"));
  EXPECT_TRUE(VFS_DeleteFile("Temp:\\A\\c.txt", true));
  EXPECT_TRUE(VFS_DeleteDir("Temp:\\A", false));
  EXPECT_FALSE(VFS_DirectoryExists("Temp:\\A"));
  EXPECT_FALSE(VFS_DeleteFile("Nope:\\x", false));
}

TEST_F(TRoutineTest, EnumerationThroughTheStorageThatStartedIt) {
  Map("T", "Temp");
  VFSCreateFile("Temp:\\a.txt", "TEXT", "");
  VFSCreateFile("Temp:\\b.sch", "TEXT", "");
  VFS_CreateDir("Temp:\\Sub");
  TVFS_SearchRec search;
  std::vector<std::string> names;
  // A status of 0 means that the record holds a match, so the name is collected before the next
  // step. The mask lets neither b.sch nor the folder Sub through.
  for (int32_t status = VFS_FindFirst("Temp:\\*.txt", VFS_ATTR_ANYFILE, search); status == 0;
       status = VFS_FindNext(search))
    names.push_back(search.Attrs.Name);
  VFS_FindClose(search);
  EXPECT_EQ(names, std::vector<std::string>{"a.txt"});

  TVFS_SearchRec none;
  EXPECT_EQ(VFS_FindFirst("Nope:\\*", VFS_ATTR_ANYFILE, none), -1);
  // After a failed start the record can still be passed on: the next step reports -1 again.
  EXPECT_EQ(VFS_FindNext(none), -1);
  VFS_FindClose(none);  // nothing to close
}

// ---- Path text ----------------------------------------------------------------------------------

TEST(VFSPathText, ProcessPath) {
  // A mapped drive comes back without its colon, a drive letter with it, and a share counts as the
  // drive as a whole. The folder loses its outer separators but keeps the inner ones as written,
  // so Temp:/A/B/c gives A/B.
  struct Case {
    const char *path, *drive, *folder, *name;
  } cases[] = {
      {"Temp:\\A\\b.txt", "Temp", "A", "b.txt"},
      {"C:\\A\\b.txt", "C:", "A", "b.txt"},
      {"/home/user/b.txt", "", "home/user", "b.txt"},
      {"\\\\srv\\share\\A\\b.txt", "\\\\srv\\share", "A", "b.txt"},
      {"Temp:\\b.txt", "Temp", "", "b.txt"},
      {"Temp:", "Temp", "", ""},
      {"Temp:/A/B/c", "Temp", "A/B", "c"},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    std::string drive, folder, name;
    VFS_ProcessPath(c.path, drive, folder, name);
    EXPECT_EQ(drive, c.drive) << c.path;
    EXPECT_EQ(folder, c.folder) << c.path;
    EXPECT_EQ(name, c.name) << c.path;
  }
  // A path is a null address when it names a drive and nothing below it, with or without the
  // separator.
  EXPECT_TRUE(VFS_IsNullAddress("Temp:"));
  EXPECT_TRUE(VFS_IsNullAddress("C:\\"));
  EXPECT_FALSE(VFS_IsNullAddress("C:\\a"));
}

// The reverse of VFS_ProcessPath. The form of the drive decides the separator: a mapped name gets
// a colon and backslashes, while an empty drive means a native path with forward slashes.
TEST(VFSPathText, MakePathAndChangeFileName) {
  struct Case {
    const char *drive, *folder, *name, *path;
  } cases[] = {
      {"Temp", "A", "b.txt", "Temp:\\A\\b.txt"},
      {"C:", "A", "b.txt", "C:\\A\\b.txt"},
      {"", "A", "b", "/A/b"},
      {"", "home/user", "b", "/home/user/b"},
      {"\\\\srv\\share", "A", "b", "\\\\srv\\share\\A\\b"},
      {"Temp", "A\\", "b", "Temp:\\A\\b"},
      {"Temp", "", "", "Temp:\\"},
      {"", "", "", "/"},
  };
  for (const auto& c : cases) EXPECT_EQ(VFS_MakePath(c.drive, c.folder, c.name), c.path) << c.path;
  // Only the last part is replaced; drive, folder and style of separator stay as they are.
  EXPECT_EQ(VFS_ChangeFileName("C:\\A\\b.txt", "c.txt"), "C:\\A\\c.txt");
  EXPECT_EQ(VFS_ChangeFileName("/home/user/b.txt", "c.txt"), "/home/user/c.txt");
  EXPECT_EQ(VFS_ChangeFileName("Temp:\\b.txt", "c.txt"), "Temp:\\c.txt");
}

TEST(VFSPathText, PreviousFolder) {
  struct Case {
    const char *path, *parent;
  } cases[] = {
      {"C:\\A\\B\\", "C:\\A"},     {"C:\\A", "C:\\"},         {"C:\\", "C:\\"},
      {"/home/user/", "/home"},    {"/home", "/"},            {"/", "/"},
      {"Temp:\\A\\B\\c", "Temp:\\A\\B"}, {"Temp:\\A", "Temp:\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(VFS_PreviousFolder(c.path), c.parent) << c.path;
}

TEST(VFSPathText, PartsOfAPath) {
  struct Case {
    const char *path, *filePath, *fileDir, *fileName, *fileExt, *fileDrive;
  } cases[] = {
      {"C:\\A\\b.txt", "C:\\A\\", "C:\\A", "b.txt", ".txt", "C:"},
      {"C:\\b", "C:\\", "C:\\", "b", "", "C:"},
      {"Temp:b.x.y", "Temp:", "Temp:", "b.x.y", ".y", ""},
      {"/dir.x/file", "/dir.x/", "/dir.x", "file", "", ""},
      {"/home", "/", "/", "home", "", ""},
      {"\\\\srv\\share\\a.c", "\\\\srv\\share\\", "\\\\srv\\share", "a.c", ".c", "\\\\srv\\share"},
      {"plain", "", "", "plain", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VFS_ExtractFilePath(c.path), c.filePath) << c.path;
    EXPECT_EQ(VFS_ExtractFileDir(c.path), c.fileDir) << c.path;
    EXPECT_EQ(VFS_ExtractFileName(c.path), c.fileName) << c.path;
    EXPECT_EQ(VFS_ExtractFileExt(c.path), c.fileExt) << c.path;
    EXPECT_EQ(VFS_ExtractFileDrive(c.path), c.fileDrive) << c.path;
  }
  // The full path drops the drive and the separator after it; the display form keeps that
  // separator and leaves native paths unchanged.
  EXPECT_EQ(VFS_GetFullPathForFile("Temp:\\A\\b.txt"), "A\\b.txt");
  EXPECT_EQ(VFS_GetFullPathForFile("/home/user/b"), "home/user/b");
  EXPECT_EQ(VFS_GetFullPathDisplay("Temp:\\A\\b.txt"), "\\A\\b.txt");
  EXPECT_EQ(VFS_GetFullPathDisplay("Temp:\\b.txt"), "\\b.txt");
  EXPECT_EQ(VFS_GetFullPathDisplay("/home/user/b"), "/home/user/b");
}

TEST(VFSPathText, RelativePaths) {
  // Both tables share this type, but in the second one dest holds the relative input and relative
  // the expanded result.
  struct Case {
    const char *base, *dest, *relative;
  } extract[] = {
      {"C:\\A\\B\\x.txt", "C:\\A\\C\\y.txt", "..\\C\\y.txt"},
      {"C:\\A\\x.txt", "C:\\A\\y.txt", "y.txt"},
      {"C:\\A\\x.txt", "D:\\A\\y.txt", "D:\\A\\y.txt"},
      {"Temp:\\A\\x", "temp:\\a\\B\\y", "B\\y"},
      {"/home/a/x", "/home/b/y", "../b/y"},
      {"/home/A/x", "/home/a/y", "../a/y"},  // native names keep their case
  };
  // From C:\A\B to C:\A\C\y.txt the common part is C:\A, so one step up and then C\y.txt. With no
  // common drive the destination comes back unchanged. Virtual names are compared without case.
  for (const auto& c : extract) EXPECT_EQ(VFS_ExtractRelativePath(c.base, c.dest), c.relative) << c.dest;

  Case expand[] = {
      {"Temp:\\A\\B\\x.txt", "..\\c.txt", "Temp:\\A\\c.txt"},
      {"Temp:\\A\\x.txt", ".\\B\\c.txt", "Temp:\\A\\B\\c.txt"},
      {"Temp:\\A\\x.txt", "D:\\y", "D:\\y"},
      {"Temp:\\A\\x.txt", "\\\\srv\\y", "\\\\srv\\y"},
      {"/home/user/x", "../other/y", "/home/other/y"},
      {"/home/user/x", "/etc/y", "/etc/y"},
      {"/home/user/x", "", "/home/user/"},
      {"x", "y", ""},
  };
  // The base loses its file name first: Temp:\A\B\x.txt with ..\c.txt goes from Temp:\A\B up to
  // Temp:\A. A destination that is already absolute wins over the base, an empty one gives the
  // base folder, and a base without a folder gives an empty result.
  for (const auto& c : expand) EXPECT_EQ(VFS_ExpandRelativePath(c.base, c.dest), c.relative) << c.dest;
}

// The drive name has to be mapped at the time of the call, and its case does not matter.
TEST_F(TRoutineTest, VFSFileNamesAreThoseOnMappedDrives) {
  Map("T", "Temp");
  EXPECT_TRUE(VFS_IsVFSFileName("Temp:\\a"));
  EXPECT_TRUE(VFS_IsVFSFileName("TEMP:\\a"));
  EXPECT_FALSE(VFS_IsVFSFileName("Other:\\a"));
  EXPECT_FALSE(VFS_IsVFSFileName("C:\\a"));
  EXPECT_FALSE(VFS_IsVFSFileName("/home/a"));
}

}  // namespace
