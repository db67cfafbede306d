// The file and path functions of the client interface and the utilities beside them.
#include "VfsTestSupport.h"
#include "catalog/ProductInfo.h"
#include "base/RT_Text.h"
#include "platform/DynamicLibrary.h"
#include "tests/support/NullClient.h"
#include "tests/support/NullServerDocument.h"
#include "common/Rt_EDMS.h"
#include "vfs/VFSClientFiles.h"

namespace {

namespace fs = std::filesystem;

using TClientFilesTest = TVFSTest;

// Checks functions that work on path text first, then those that touch files, and last the
// utilities for modules, the scripting system and image lookup. The file tests share a scratch
// folder from their fixture and usually map a drive called "Temp", so that disk and drive can be
// compared call by call. Where the two differ, the expected values record the difference. One test
// puts a client of its own in place to watch how a replaced file's open document is treated.
TEST(ClientPathText, NamesExtensionsAndWildcards) {
  // The name ends at the first dot, so "b.tar.gz" gives "b", while ExtractFileExtFromPath below
  // starts at the last one.
  EXPECT_EQ(ExtractFileNameFromPath("C:\\A\\b.tar.gz"), "b");
  EXPECT_EQ(ExtractFileNameFromPath("/home/a.b.c"), "a");
  EXPECT_EQ(ExtractWholeFileNameFromPath("C:\\Work\\a.b.c"), "a.b.c");
  EXPECT_EQ(ExtractFileExtFromPath("C:\\Work\\a.b.c"), ".c");
  EXPECT_EQ(ExtractFileDirFromPath("C:\\Work\\a.b.c"), "C:\\Work\\");
  EXPECT_EQ(ConvertFileNameToWildCard("C:\\A\\b.txt"), "C:\\A\\*.txt");
  // Without an extension the pattern is "*.*" and not a bare "*".
  EXPECT_EQ(ConvertFileNameToWildCard("C:\\A\\b"), "C:\\A\\*.*");
  EXPECT_EQ(ConvertFileNameToWildCard("/home/b.sch"), "/home/*.sch");
  EXPECT_EQ(ExtractTextAfterLastDot("1.2.345"), "345");
  EXPECT_EQ(ExtractTextAfterLastDot("none"), "none");

  // An empty extension removes an existing one together with its dot, but a name that had none
  // gains a trailing dot: "a" becomes "a.". A dot in a folder name does not count as the start of
  // an extension.
  struct Case {
    const char *path, *extension, *result;
  } cases[] = {
      {"C:\\Work\\a.txt", "log", "C:\\Work\\a.log"}, {"C:\\Work\\a.txt", "", "C:\\Work\\a"},
      {"C:\\Work\\a", "log", "C:\\Work\\a.log"},     {"C:\\Work\\a", "", "C:\\Work\\a."},
      {"C:\\dir.x\\file", "y", "C:\\dir.x\\file.y"}, {"/dir.x/file", "", "/dir.x/file."},
      {"Temp:b", "sch", "Temp:b.sch"},
  };
  for (const auto& c : cases) EXPECT_EQ(ForceFileNameExtension(c.path, c.extension), c.result) << c.path;
}

TEST(ClientPathText, ShortenedPaths) {
  // 39 characters is the longest path left alone. The next row has one letter more and is cut to
  // its root, first folder, ".." and file name.
  const std::string exactly39 = "C:\\Users\\Name\\Documents\\Projects\\ab.txt";
  ASSERT_EQ(exactly39.size(), 39u);
  struct Case {
    std::string path, shortened;
  } cases[] = {
      {exactly39, exactly39},
      {"C:\\Users\\Name\\Documents\\Projects\\abc.txt", "C:\\Users\\..\\abc.txt"},
      {"C:\\Users\\Name\\Documents\\Projects\\Board\\Main.BrdDoc", "C:\\Users\\..\\Main.BrdDoc"},
      {"/home/user/Documents/Projects/Board/Main.BrdDoc", "/home/../Main.BrdDoc"},
      {"Temp:\\Projects\\Boards\\Active\\Revisions\\Main.BrdDoc", "Temp:\\Projects\\..\\Main.BrdDoc"},
      {"C:\\" + std::string(40, 'n'), "C:\\" + std::string(40, 'n')},
      // Characters, not bytes, are counted.
      {"C:\\Übersicht\\Entwürfe\\Platine\\Größe.sch", "C:\\Übersicht\\Entwürfe\\Platine\\Größe.sch"},
  };
  // The row of 40 letters n stays long because it has no folder to leave out. The last row has 39
  // characters in 43 bytes, so counting bytes would shorten it.
  for (const auto& c : cases) EXPECT_EQ(FilePathInShort(c.path), c.shortened) << c.path;
}

TEST(ClientPathText, SameFileNamesAndProgramNames) {
  // With 1 as the last argument only the file names are compared, with 0 the whole paths. Case is
  // ignored either way.
  EXPECT_TRUE(IsSameFileName("C:\\A\\x.txt", "D:\\B\\X.TXT", 1));
  EXPECT_FALSE(IsSameFileName("C:\\A\\x.txt", "D:\\B\\X.TXT", 0));
  EXPECT_TRUE(IsSameFileName("C:\\A\\x.txt", "c:\\a\\X.TXT", 0));
  EXPECT_TRUE(IsSameFileName("", "", 0));
  EXPECT_FALSE(IsSameFileName("", "a", 1));
  EXPECT_FALSE(IsSameFileName("ä", "Ä", 0));  // only A to Z fold
  // Folder and extension are dropped, the program folder is put in front and the result is upper
  // case; no ".exe" is added.
  EXPECT_EQ(ConvertFileNameToExeFileName("c:\\x\\Tool.dll"), UpperCase(GetProgramFolder() + "Tool"));
  EXPECT_EQ(GetSystemButtonsFolder(), GetProgramFolder() + "System/Buttons/");
  EXPECT_EQ(RemoveSystemButtonsPath(GetSystemButtonsFolder() + "open.bmp"), "open.bmp");
  EXPECT_EQ(RemoveSystemButtonsPath("/elsewhere/open.bmp"), "/elsewhere/open.bmp");
  EXPECT_EQ(RemoveSystemButtonsPath(""), "");
  EXPECT_EQ(GetPrimaryMouseButtonKey(), 1);
}

TEST_F(TClientFilesTest, FilesOnDiskAndOnDrives) {
  Map("T", "Temp");
  WriteFile(Dir() + "a.txt", "12345");
  WriteItem("Temp:\\a.txt", "123");
  VFS_CreateDir("Temp:\\Folder");
  fs::create_directory(Dir() + "folder");
  EXPECT_TRUE(ExistSpecific(Dir() + "a.txt"));
  // A folder on disk does not count as existing here, whereas a folder on a drive does.
  EXPECT_FALSE(ExistSpecific(Dir() + "folder"));
  EXPECT_TRUE(ExistSpecific("Temp:\\a.txt"));
  EXPECT_TRUE(ExistSpecific("Temp:\\Folder"));
  EXPECT_EQ(GetFileSizeFromPath(Dir() + "a.txt"), 5);
  // A missing file has size 0 on disk, the same as an empty one; on a drive it answers -1.
  EXPECT_EQ(GetFileSizeFromPath(Dir() + "missing"), 0);
  EXPECT_EQ(GetFileSizeFromPath("Temp:\\a.txt"), 3);
  EXPECT_EQ(GetFileSizeFromPath("Temp:\\missing"), -1);

  EraseFile(Dir() + "a.txt");
  EraseFile("Temp:\\a.txt");
  // Erasing what is not there is no error: the result checked next is still 0.
  EraseFile("Temp:\\missing");
  EXPECT_EQ(VFS_IOResult(), 0);
  EXPECT_FALSE(ExistSpecific(Dir() + "a.txt"));
  EXPECT_FALSE(ExistSpecific("Temp:\\a.txt"));

  // The check creates a missing file and leaves it behind, so asking has a side effect.
  EXPECT_TRUE(CanOpenFileForWriting(Dir() + "created.txt"));
  EXPECT_TRUE(fs::exists(Dir() + "created.txt"));
  EXPECT_FALSE(CanOpenFileForWriting(Dir() + "no/such.txt"));
}

TEST_F(TClientFilesTest, ReadOnlyFiles) {
  Map("T", "Temp");
  WriteFile(Dir() + "locked.txt", "x");
  WriteFile(Dir() + "open.txt", "x");
  fs::permissions(Dir() + "locked.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  WriteItem("Temp:\\a.txt", "x");
  EXPECT_TRUE(IsFileReadOnly(Dir() + "locked.txt"));
  EXPECT_FALSE(IsFileReadOnly(Dir() + "open.txt"));
  // False also covers a missing file, so it does not prove that the file can be written.
  EXPECT_FALSE(IsFileReadOnly(Dir() + "missing.txt"));
  EXPECT_FALSE(IsFileReadOnly("Temp:\\a.txt"));
}

TEST_F(TClientFilesTest, BackupsOnDiskAndOnDrives) {
  Map("T", "Temp");
  // The same steps run once on disk and once on the drive; the two lambdas hide which one is in
  // use.
  for (const std::string& folder : {Dir(), std::string("Temp:\\")}) {
    const bool disk = folder == Dir();
    auto write = [&](const std::string& name, const std::string& content) {
      if (disk)
        WriteFile(folder + name, content);
      else
        WriteItem(folder + name, content);
    };
    auto read = [&](const std::string& name) { return disk ? ReadFile(folder + name) : ReadItem(folder + name); };
    write("a.SchSheet", "new");
    // A backup from an earlier round, which the new one has to replace.
    write("a.~chSheet", "older backup");
    write("a", "plain");
    // The "~" takes the place of the first letter of the extension, so ".SchSheet" becomes
    // ".~chSheet"; a name without extension gets ".~". The file is renamed rather than copied, so
    // the original is gone afterwards.
    MakeNewBackUp(folder + "a.SchSheet");
    MakeNewBackUp(folder + "a");
    MakeNewBackUp(folder + "missing.sch");
    EXPECT_FALSE(ExistSpecific(folder + "a.SchSheet")) << folder;
    EXPECT_EQ(read("a.~chSheet"), "new") << folder;
    EXPECT_EQ(read("a.~"), "plain") << folder;
    EXPECT_FALSE(ExistSpecific(folder + "missing.~ch")) << folder;
  }
  EXPECT_EQ(VFS_IOResult(), 0);
}

TEST_F(TClientFilesTest, TextFilesAreUtf16WithoutByteOrderMark) {
  Map("T", "Temp");
  const std::string text = "Größe ≤ 5 € \xF0\x9F\x94\x8C";  // also a unit pair
  ASSERT_TRUE(SetFileFromPChar(text, Dir() + "t.txt"));
  const std::string bytes = ReadFile(Dir() + "t.txt");
  std::u16string units = Utf8ToUtf16(text);
  // Exactly two bytes for each unit leaves no room for a byte order mark. The two checks that
  // follow fix the order within a unit: low byte first.
  ASSERT_EQ(bytes.size(), units.size() * 2);
  EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 'G');
  EXPECT_EQ(bytes[1], '\0');
  EXPECT_EQ(GetPCharFromFile(Dir() + "t.txt"), text);
  EXPECT_EQ(GetPCharFromFile(Dir() + "missing.txt"), "");
  EXPECT_FALSE(fs::exists(Dir() + "missing.txt"));  // reading creates nothing

  // Replacing keeps the target's permission bits and leaves no temporary file behind.
  fs::permissions(Dir() + "t.txt", fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(SetFileFromPChar("second", Dir() + "t.txt"));
  EXPECT_EQ(GetPCharFromFile(Dir() + "t.txt"), "second");
  // The bits were narrowed to the owner before the second write, so a replacement file with
  // default permissions would most likely show here.
  EXPECT_EQ(fs::status(Dir() + "t.txt").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  ASSERT_TRUE(SetFileFromPChar(text, "Temp:\\t.txt"));
  EXPECT_EQ(GetPCharFromFile("Temp:\\t.txt"), text);
  TVFS_FileAttributes a;
  VFS_GetFileAttributesByName("Temp:\\t.txt", a);
  // Writing text to a drive also records the editor name on the item.
  EXPECT_EQ(a.EditorName, "Text");
  EXPECT_FALSE(SetFileFromPChar(text, Dir() + "no/such/t.txt"));
}

TEST_F(TClientFilesTest, TextFilesAreReadUpTo64000Units) {
  std::string text(64000, 'a');
  // The file is given 64006 units; reading stops after 64000 and the last six are dropped without
  // a sign in the answer.
  text += "beyond";
  ASSERT_TRUE(SetFileFromPChar(text, Dir() + "big.txt"));
  EXPECT_EQ(GetPCharFromFile(Dir() + "big.txt"), std::string(64000, 'a'));
}

// A document that counts how often it gave up and took back its data file.
class TCountingDocument : public TNullServerDocument {
 public:
  HRESULT ReleaseDataFileHandle() override {
    ++Released;
    return S_OK;
  }
  HRESULT AcquireDataFileHandle() override {
    ++Acquired;
    return S_OK;
  }
  // Separate counters show that the calls come in pairs; a single balance would hide a pair that
  // never happened.
  int Released = 0, Acquired = 0;
};

// Knows one open file. For any other name it still answers S_OK with a null document, so the
// caller has to test the pointer and not only the result.
class TDocumentClient : public TNullClient {
 public:
  HRESULT FindOpenDocument(const std::string& fileName, IServerDocument** document) override {
    *document = fileName == Target ? &Document : nullptr;
    return S_OK;
  }
  std::string Target;
  TCountingDocument Document;
};

TEST_F(TClientFilesTest, ReplacingAFileReleasesItsOpenDocument) {
  TDocumentClient client;
  // The client must be in place before the file is replaced, since the replacement asks it for the
  // open document.
  TScopedClient scope(&client);
  client.Target = Dir() + "doc.sch";
  WriteFile(client.Target, "old");
  ASSERT_TRUE(SetFileFromPChar("new", client.Target));
  EXPECT_EQ(client.Document.Released, 1);
  EXPECT_EQ(client.Document.Acquired, 1);
  EXPECT_EQ(GetPCharFromFile(client.Target), "new");
  // Without a temporary file to move in, the replacement fails; a file replaced by itself counts
  // as done.
  EXPECT_FALSE(ReplaceFileWithTemp(Dir() + "no-temporary", client.Target));
  EXPECT_TRUE(ReplaceFileWithTemp(client.Target, client.Target));
}

TEST(ClientUtilities, ModulesAreReleasedUntilTheyAreGone) {
  const std::string path = GetProgramFolder() + "modules/RemovableModule.so";
  EXPECT_EQ(RemoveModuleFromMemory("RemovableModule.dll"), 0);
  // Three handles on one path raise the loader's count for the same module, so a single release
  // would not remove it.
  TDynamicLibrary first, second, third;
  ASSERT_TRUE(first.Load(path)) << first.LastError();
  ASSERT_TRUE(second.Load(path));
  ASSERT_TRUE(third.Load(path));
  // The module is found by its bare name: the folder and the ".dll" do not match the file that was
  // loaded. The answer is 4, one more than the three loads.
  EXPECT_EQ(RemoveModuleFromMemory("C:\\Anywhere\\RemovableModule.dll"), 4);
  EXPECT_FALSE(IsLibraryLoaded(path));
  EXPECT_EQ(RemoveModuleFromMemory("RemovableModule"), 0);
}

TEST(ClientUtilities, TheScriptingSystemIsFoundOnlyWhileLoaded) {
  EXPECT_FALSE(QueryScriptingSystem());
  TDynamicLibrary module;
  ASSERT_TRUE(module.Load(GetProgramFolder() + "modules/ScriptingSystem.so")) << module.LastError();
  {
    // The inner block releases the interface before the module is unloaded; releasing it later
    // would call code that is no longer mapped.
    ComPtr<IInterface> scripting = QueryScriptingSystem();
    EXPECT_TRUE(scripting);
  }
  module.Unload();
  EXPECT_FALSE(QueryScriptingSystem());
}

TEST_F(TClientFilesTest, ProductVersionAndImageFiles) {
  // An installation of its own in the scratch folder.
  ResetLocations(Dir() + "bin/");
  const std::string system = SpecialFolder_KorvanSystem();
  EXPECT_EQ(system, Dir() + "bin/System/");
  fs::create_directories(system + "Buttons");
  // The system folder exists but holds no Workfield file yet, which gives an empty version and no
  // failure.
  EXPECT_EQ(GetProductHRIDVersion(), "");
  WriteFile(system + "Test.Workfield", "[workfield]\nProductName=Test\nHRIDVersion = 5.1 Beta\n");
  // The spaces around "=" are trimmed, the one inside the value stays.
  EXPECT_EQ(GetProductHRIDVersion(), "5.1 Beta");

  WriteFile(system + "Buttons/icon.png", "");
  // The extension asked for is only a hint: a .bmp request finds the .png, and the next line shows
  // that a given folder is ignored too.
  EXPECT_EQ(ResolveImageFileName("icon.bmp"), system + "Buttons/icon.png");
  EXPECT_EQ(ResolveImageFileName("/any/folder/icon"), system + "Buttons/icon.png");
  // The flag limits the search to the program folder, so the icon under Buttons is not found and
  // the name comes back unchanged.
  EXPECT_EQ(FindImageFile("icon.bmp", kImageSearchProgramFolder), "icon.bmp");
  EXPECT_EQ(ResolveImageFileName("missing.bmp"), "missing.bmp");
  fs::create_directories(Dir() + "bin/Help/Images");
  WriteFile(Dir() + "bin/Help/Images/help.bmp", "");
  EXPECT_EQ(FindImageFile("help.png", kImageSearchHelpImages), Dir() + "bin/Help/Images/help.bmp");
  EXPECT_EQ(ResolveImageFileName("help.png"), "help.png");  // the help images are not among its places
  ResetLocations();
}

}  // namespace
