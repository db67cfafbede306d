// Providers found by the library search, the drive table and which storage serves a path.
#include <atomic>
#include <thread>
#include <vector>

#include "VfsTestSupport.h"

namespace {

// Gives the tests the drive manager itself, so the effect of a VFS_ call can be checked on the
// drive table behind it.
class TDriveTest : public TVFSTest {
 protected:
  // The pointer is fetched again on each call and dereferenced without a check, so the manager
  // must exist by the time a test uses this.
  TVFSDriveManager& Drives() { return *GetVFSDriveManager(); }
};

// Without a slash, find_last_of returns npos, and npos + 1 wraps to 0, so the whole string comes
// back. For "/a/b.so" the last slash is at 2 and the result starts at 3: "b.so".
std::string FileNameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// The order matters beyond this test: others address the libraries by index, 3 for the test
// library and 4 for the one without a validator. Sorting is by byte value, so "FileSystem_" with
// its capital F comes before "libFileSystem_".
TEST_F(TDriveTest, LibrarySearchFindsProviderLibrariesSortedByPath) {
  TVFSFileSystemManager& manager = *GetVFSFileSystemManager();
  // The built-in design-database and compound-file providers come before the libraries.
  ASSERT_EQ(manager.ProviderCount(), 5u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(manager.Provider(i).Path(), "");
    EXPECT_FALSE(manager.Provider(i).IsLibraryLoaded());
  }
  EXPECT_EQ(FileNameOf(manager.Provider(2).Path()), "FileSystem_NilFactory.so");
  EXPECT_EQ(FileNameOf(manager.Provider(3).Path()), "FileSystem_Test.so");
  EXPECT_EQ(FileNameOf(manager.Provider(4).Path()), "libFileSystem_NoValid.so");
  for (size_t i = 2; i < manager.ProviderCount(); ++i) EXPECT_TRUE(manager.Provider(i).IsLibraryLoaded());
  EXPECT_EQ(manager.Provider(3).VirtualFileSystemType(), "Test Storage");
  EXPECT_EQ(manager.NativeProvider().VirtualFileSystemType(), "Operating System Folder");
  EXPECT_TRUE(VFS_CreateStorageDevice("TESTFS>New"));
  // The library at index 4 has a factory that would answer this string, but without a validator it
  // is not asked.
  EXPECT_FALSE(VFS_CreateStorageDevice("UNCLAIMED>New"));
}

TEST_F(TDriveTest, ProposedNamesBecomeUniqueAndRemappingCountsReferences) {
  // The declarators are initialised from left to right, so X takes the plain default name and Y
  // has to take the numbered one.
  std::string x = Map("X"), y = Map("Y");
  EXPECT_EQ(x, "VFS_Drive");
  EXPECT_EQ(y, "VFS_Drive1");
  EXPECT_EQ(Map("X", "Other"), "VFS_Drive");  // the same storage keeps its drive
  EXPECT_EQ(VFS_GetMappedDriveCount(), 2);

  // X was mapped twice, so the first unmapping lowers its count from 2 to 1 and the drive stays.
  // The second one, spelled in lower case, reaches 0 and removes it.
  VFS_UnMapVirtualDrive("VFS_Drive");
  EXPECT_TRUE(Drives().IsDriveVirtual("VFS_Drive"));
  VFS_UnMapVirtualDrive("vfs_drive");
  EXPECT_FALSE(Drives().IsDriveVirtual("VFS_Drive"));
  EXPECT_EQ(VFS_GetMappedDriveCount(), 1);
  // Removing VFS_Drive moved the remaining drive down to index 0. An index outside the table, on
  // either side, gives an empty name.
  EXPECT_EQ(VFS_GetMappedDriveName(0), "VFS_Drive1");
  EXPECT_EQ(VFS_GetMappedDriveName(1), "");
  EXPECT_EQ(VFS_GetMappedDriveName(-1), "");
}

TEST_F(TDriveTest, RenamingMakesTheNewNameUnique) {
  Map("W", "Work");
  // The drive's current name still counts as taken while the new one is chosen, so renaming Work
  // to itself gives Work1.
  EXPECT_EQ(VFS_RenameVirtualDrive("Work", "Work"), "Work1");
  EXPECT_FALSE(Drives().IsDriveVirtual("Work"));
  EXPECT_TRUE(Drives().IsDriveVirtual("Work1"));
  // An empty new name falls back to the default name. Renaming a drive that does not exist returns
  // an empty string and adds nothing to the table.
  EXPECT_EQ(VFS_RenameVirtualDrive("Work1", ""), "VFS_Drive");
  EXPECT_EQ(VFS_RenameVirtualDrive("Missing", "Any"), "");
  EXPECT_FALSE(Drives().IsDriveVirtual("Any"));
  // The mapping keeps its count across the rename.
  EXPECT_EQ(Map("W"), "VFS_Drive");
  // The count was 1 before the renames and the Map call above made it 2, so one unmapping must
  // leave the drive in place.
  VFS_UnMapVirtualDrive("VFS_Drive");
  EXPECT_TRUE(Drives().IsDriveVirtual("VFS_Drive"));
}

TEST_F(TDriveTest, DriveNamesIgnoreCase) {
  Map("T1", "temp");
  EXPECT_EQ(Drives().FileSystemForDrive("Temp"), Drives().FileSystemForDrive("temp"));
  EXPECT_TRUE(Drives().IsDriveVirtual("TEMP"));
  // "Temp" collides with the existing "temp", and the number is added to the name as it was
  // proposed here.
  EXPECT_EQ(Map("T2", "Temp"), "Temp1");
  EXPECT_EQ(Drives().DriveNameFromConnectionString("TESTFS>T2"), "Temp1");
  EXPECT_EQ(Drives().DriveNameFromConnectionString("testfs>t2"), "Temp1");  // connection strings ignore case too
  // The same storage spelled in another case keeps its drive instead of getting a second one.
  std::string drive;
  ASSERT_TRUE(VFS_MapVirtualDrive("testFS>t2", "Other", drive));
  EXPECT_EQ(drive, "Temp1");
  EXPECT_EQ(VFS_GetMappedDriveCount(), 2);
  // T2 has been mapped twice by now, under two spellings, so its count goes from 2 to 1.
  VFS_UnMapVirtualDrive("Temp1");
  EXPECT_TRUE(Drives().IsDriveVirtual("Temp1")) << "the second mapping counts as a reference";
}

TEST_F(TDriveTest, StoragesNoProviderServesCannotBeMapped) {
  struct Case {
    const char* connection;
    const char* why;
  } cases[] = {
      {"OSFS>/tmp", "the native provider is not in the list"},
      {"UNCLAIMED>x", "a library without a validator is never chosen, though its factory answers"},
      {"SHADOW>x", "the first accepting library answers nil and shadows the later one"},
      {"DDBFS>/nonexistent/a.mdb", "the design-database provider drops a file that does not exist"},
      {"SSFS>/nonexistent/a.cmp", "the compound-file provider drops a file it cannot open"},
  };
  for (const auto& c : cases) {
    // The old content shows that a failed mapping clears the output name and does not merely leave
    // it alone.
    std::string drive = "stale";
    EXPECT_FALSE(VFS_MapVirtualDrive(c.connection, "Name", drive)) << c.why;
    EXPECT_EQ(drive, "") << c.why;
  }
  EXPECT_EQ(VFS_GetMappedDriveCount(), 0);
  // The later library would serve the shadowed string.
  const TVFSFileSystemProvider& test = GetVFSFileSystemManager()->Provider(3);
  // Provider 2 sorts before this one and accepts the same string, but its factory returns nil. The
  // manager stops at that first acceptance and does not go on to provider 3.
  EXPECT_TRUE(test.IsValidConnectionString("SHADOW>x"));
  EXPECT_TRUE(test.CreateFileSystem("SHADOW>x"));
  EXPECT_FALSE(GetVFSFileSystemManager()->Provider(4).HasIsValidConnectionString());
  EXPECT_TRUE(GetVFSFileSystemManager()->Provider(4).HasFactory());
}

TEST_F(TDriveTest, ReconnectFlagIsSetByAnyMappingAskingForIt) {
  std::string drive;
  // Three mappings of one storage ask for false, true and false. The flag must stay set after the
  // last one, so a later mapping can turn it on but not off. The empty names are harmless because
  // the storage already has its drive R1.
  ASSERT_TRUE(Drives().MapDrive("TESTFS>R", "R1", drive, false));
  EXPECT_FALSE(Drives().DriveReconnects("R1"));
  ASSERT_TRUE(Drives().MapDrive("TESTFS>R", "", drive, true));
  ASSERT_TRUE(Drives().MapDrive("TESTFS>R", "", drive, false));
  EXPECT_TRUE(Drives().DriveReconnects("r1"));
}

TEST_F(TDriveTest, PathRuleChoosesTheStorage) {
  Map("T", "Temp");
  Map("U", "Work");
  // A path from the root yields the native storage, which the table below uses as the expected
  // value for native paths.
  ComPtr<IVirtualFileSystem> native = Drives().FileSystemForPath("/");
  ASSERT_TRUE(native);
  std::string kind;
  native->GetKindName(kind);
  EXPECT_EQ(kind, "OSFS");
  // A single letter before the colon is native, as are paths that start with a slash even if a
  // colon follows later. A longer name must be a mapped drive. An empty or unknown drive name
  // gives no storage at all and does not fall back to the native one.
  struct Case {
    const char* path;
    ComPtr<IVirtualFileSystem> expected;
  } cases[] = {
      {"C:\\x", native},
      {"\\\\srv\\share\\x", native},
      {"/home/user/x", native},
      {"/data/a:b.txt", native},
      {"a.txt", native},
      {"Temp:\\x", Drives().FileSystemForDrive("Temp")},
      {"temp:/x", Drives().FileSystemForDrive("Temp")},
      {"Work:\\x", Drives().FileSystemForDrive("Work")},
      {":x", nullptr},
      {"Nope:\\x", nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(Drives().FileSystemForPath(c.path), c.expected) << c.path;
  EXPECT_NE(Drives().FileSystemForDrive("Temp"), Drives().FileSystemForDrive("Work"));
  EXPECT_TRUE(TVFSDriveManager::IsNativeFileName("C:\\x"));
  EXPECT_FALSE(TVFSDriveManager::IsNativeFileName("Temp:\\x"));
  EXPECT_FALSE(TVFSDriveManager::IsNativeFileName(":x"));

  // The same rest of the path on two drives reaches two storages.
  ASSERT_TRUE(VFS_CreateDir("Temp:\\Only"));
  EXPECT_TRUE(VFS_DirectoryExists("Temp:\\Only"));
  EXPECT_FALSE(VFS_DirectoryExists("Work:\\Only"));
}

TEST_F(TDriveTest, AStorageOutlivesTheUnmappingOfItsDrive) {
  Map("Held", "Held");
  // This reference keeps the storage alive after the drive table has dropped its own.
  ComPtr<IVirtualFileSystem> held = Drives().FileSystemForPath("Held:\\x");
  ASSERT_TRUE(held);
  VFS_UnMapVirtualDrive("Held");
  EXPECT_FALSE(Drives().IsDriveVirtual("Held"));
  TVFS_FileAttributes folder;
  folder.Attributes = VFS_ATTR_FOLDER;
  // The path still names the unmapped drive, so the storage has to accept it without help from the
  // drive table.
  EXPECT_TRUE(held->CreateItem("Held:\\Still", folder));
  EXPECT_TRUE(held->Exists("Held:\\Still"));
}

TEST_F(TDriveTest, ConcurrentMappingAndLookupsKeepTheTableWhole) {
  std::atomic<bool> stop{false};
  // Failures are counted in the threads and compared once, after they have been joined.
  std::atomic<int> lookupFailures{0};
  Map("Fixed", "Fixed");
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        std::string drive;
        // Each thread cycles through five storages of its own: thread 1 at step 7 uses
        // "TESTFS>S1_2". The proposed name stays the same, so one drive name passes from storage
        // to storage and a lookup that met an old entry would report the wrong connection string.
        std::string storage = "TESTFS>S" + std::to_string(t) + "_" + std::to_string(i % 5);
        if (!VFS_MapVirtualDrive(storage, "D" + std::to_string(t), drive)) lookupFailures++;
        if (ComPtr<IVirtualFileSystem> fs = GetVFSDriveManager()->FileSystemForPath(drive + ":\\x")) {
          std::string text;
          fs->GetConnectionString(text);
          if (text != storage) lookupFailures++;
        }
        VFS_UnMapVirtualDrive(drive);
      }
    });
  }
  threads.emplace_back([&] {
    while (!stop) {
      if (!GetVFSDriveManager()->FileSystemForPath("Fixed:\\x")) lookupFailures++;
      // Other threads can change the table between the two calls, so the index may be out of date;
      // the name is not checked, as the call is here to add load.
      VFS_GetMappedDriveName(VFS_GetMappedDriveCount() - 1);
    }
  });
  // The reader is the last thread and runs until stop is set, so it is left out of this loop.
  // Joining it before setting stop would wait forever.
  for (size_t i = 0; i + 1 < threads.size(); ++i) threads[i].join();
  stop = true;
  threads.back().join();
  EXPECT_EQ(lookupFailures.load(), 0);
  // Each mapping in the loops was undone, so what remains is the drive "Fixed".
  EXPECT_EQ(VFS_GetMappedDriveCount(), 1);
}

}  // namespace

namespace {

namespace fs = std::filesystem;

class TLibrarySearchTest : public TVFSTest {};

TEST_F(TLibrarySearchTest, SearchFollowsTheLayoutAndNoFolderLinks) {
  // A name needs the prefix "FileSystem_" or "libFileSystem_" and the ending ".so"; the .dll, the
  // .txt and Other.so are there to be rejected.
  for (const char* file : {"FileSystem_b.so", "libFileSystem_a.so", "FileSystem_x.dll", "Other.so", "sub/FileSystem_c.so",
                           "sub/deeper/libFileSystem_d.so", "linked/FileSystem_e.so", "FileSystem_.txt"}) {
    fs::create_directories(fs::path(Dir() + file).parent_path());
    WriteFile(Dir() + file, "");
  }
  // FileSystem_e.so can now be reached by two paths. The recursive search must list it once, under
  // its real folder. The folder created next has a library's name but must be skipped because it
  // is not a file.
  fs::create_directory_symlink(Dir() + "linked", Dir() + "sub/link");
  fs::create_directory(Dir() + "FileSystem_folder.so");

  auto names = [&](bool recursive) {
    std::vector<std::string> found;
    for (const auto& path : FindProviderLibraries(TVFSLibrarySearch{Dir(), recursive})) found.push_back(path.substr(Dir().size()));
    return found;
  };
  EXPECT_EQ(names(false), (std::vector<std::string>{"FileSystem_b.so", "libFileSystem_a.so"}));
  // The order is that of the full paths, not folder by folder: "libFileSystem" comes before
  // "linked" because b sorts before n.
  EXPECT_EQ(names(true), (std::vector<std::string>{"FileSystem_b.so", "libFileSystem_a.so", "linked/FileSystem_e.so",
                                                   "sub/FileSystem_c.so", "sub/deeper/libFileSystem_d.so"}));
  // A folder that does not exist gives an empty list and no exception.
  EXPECT_TRUE(FindProviderLibraries(TVFSLibrarySearch{Dir() + "missing/", true}).empty());

  TVFSLibrarySearch installation = GetProviderLibrarySearch();
  EXPECT_EQ(installation.Folder, GetProgramFolder() + "System/");
  EXPECT_FALSE(installation.Recursive);
}

TEST_F(TLibrarySearchTest, ALibraryThatDoesNotLoadAnswersNothing) {
  WriteFile(Dir() + "FileSystem_Broken.so", "not a library");
  // A separate manager on the test's own folder leaves the shared one, and the libraries it has
  // loaded, untouched.
  TVFSFileSystemManager manager(TVFSLibrarySearch{Dir(), false});
  ASSERT_EQ(manager.ProviderCount(), 3u);  // the two built-in providers and the library
  const TVFSFileSystemProvider& broken = manager.Provider(2);
  // The file still takes a place in the provider list. Calls on it must give false, nil or an
  // empty string, so one bad library does not stop the manager from working.
  EXPECT_FALSE(broken.IsLibraryLoaded());
  EXPECT_FALSE(broken.IsValidConnectionString("TESTFS>x"));
  EXPECT_FALSE(broken.CreateFileSystem("TESTFS>x"));
  EXPECT_FALSE(broken.CreateNewFileSystem("TESTFS>x"));
  EXPECT_EQ(broken.VirtualFileSystemType(), "");
  EXPECT_FALSE(manager.CreateFileSystem("TESTFS>x"));
  // The native storage does not come from the provider list, so it is still available.
  EXPECT_TRUE(manager.CreateNativeFileSystem());
}

}  // namespace
