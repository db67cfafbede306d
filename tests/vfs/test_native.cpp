// The native storage: items on disk behind the storage interface.

#include <cmath>
#include <cstdlib>
#include <optional>

#include "VfsTestSupport.h"
#include "vfs/VFSCopier.h"
#include "vfs/VFSNativeFileSystem.h"

namespace {

namespace fs = std::filesystem;

// Each test runs against the storage that the drive manager answers for "/". Test items are laid
// out and checked through std::filesystem and the helpers, so the storage is compared with the
// disk and not with its own answers. Find and Named wrap the search calls.
class TNativeTest : public TVFSTest {
 protected:
  // The base setup comes first, then the storage is fetched. The fatal assertion keeps a test body
  // from running on a null FNative, which Native() would dereference.
  void SetUp() override {
    TVFSTest::SetUp();
    FNative = GetVFSDriveManager()->FileSystemForPath("/");
    ASSERT_TRUE(FNative);
  }
  IVirtualFileSystem& Native() { return *FNative; }

  // Collects the hits in the order in which the storage delivers them. The loop stops at the first
  // non-zero status, be it from FindFirst or FindNext, and FindClose follows in either case
  // because a failed FindFirst also leaves state behind.
  std::vector<TVFS_FileAttributes> Find(const std::string& mask, int32_t attr) {
    std::vector<TVFS_FileAttributes> hits;
    TVFS_SearchRec search;
    for (int32_t status = Native().FindFirst(mask, attr, search); status == 0; status = Native().FindNext(search))
      hits.push_back(search.Attrs);
    // The record holds the storage that filled it, even when there was no hit. This is checked
    // before FindClose gets the record.
    EXPECT_EQ(search.Internal.Get(), FNative.Get());
    Native().FindClose(search);
    return hits;
  }

  // The answer points into the caller's vector, so the vector must be a variable that outlives the
  // pointer, not a temporary result of Find. A missing name gives nullptr.
  static const TVFS_FileAttributes* Named(const std::vector<TVFS_FileAttributes>& hits, const std::string& name) {
    for (const auto& h : hits)
      if (h.Name == name) return &h;
    return nullptr;
  }

 private:
  ComPtr<IVirtualFileSystem> FNative;
};

// Sets TZ for the scope of a test and puts the old value back.
class TScopedTimeZone {
 public:
  // The old value is copied into a string before setenv runs, because setenv may invalidate the
  // pointer that getenv returned.
  explicit TScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) FOld = old;
    setenv("TZ", zone, 1);
  }
  // A variable that was not set before is removed again, since an empty TZ is not the same as
  // none.
  ~TScopedTimeZone() {
    if (FOld)
      setenv("TZ", FOld->c_str(), 1);
    else
      unsetenv("TZ");
  }

 private:
  // Stays without a value when TZ was not set, which is different from a TZ that was set to empty
  // text.
  std::optional<std::string> FOld;
};

// A delete that cannot be done answers false and leaves a text that names the item and the cause.
TEST_F(TNativeTest, AFailedDeleteNamesTheItemAndTheCause) {
  const std::string full = Dir() + "full";
  fs::create_directories(full);
  WriteItem(full + "/inside.txt", "x");
  // One folder that still holds a file and one path that does not exist, each with the words its
  // message must contain.
  const struct {
    std::string Path;
    const char* Cause;
  } cases[] = {
      {full, "not empty"},
      {Dir() + "missing.txt", "does not exist"},
  };
  // LastError is reached through the concrete class, so the cast has to succeed before the cases
  // run.
  auto* native = dynamic_cast<TOSFileSystem*>(&Native());
  ASSERT_TRUE(native);
  for (const auto& c : cases) {
    EXPECT_FALSE(native->DeleteItem(c.Path)) << c.Path;
    // Read right after its own delete. The second case would fail if the text of the first were
    // still there.
    const std::string text = native->LastError();
    EXPECT_NE(std::string::npos, text.find("'" + c.Path + "'")) << text;
    EXPECT_NE(std::string::npos, text.find(c.Cause)) << text;
  }
  EXPECT_TRUE(fs::exists(full + "/inside.txt"));
}

TEST_F(TNativeTest, KindAndProviderFunctions) {
  std::string text = "x";
  Native().GetKindName(text);
  EXPECT_EQ(text, "OSFS");
  // The text still holds "OSFS" here, so the empty answer proves that GetPath overwrites it.
  Native().GetPath(text);
  EXPECT_EQ(text, "");
  EXPECT_TRUE(Native().IsValid());
  EXPECT_FALSE(Native().ReservedQuery());
  EXPECT_FALSE(Native().MakeShortcut(Dir() + "a", "", Dir() + "b"));
  // The prefix must stand at the very start and in capitals: lower case or a leading blank is
  // refused.
  EXPECT_TRUE(OSFS_IsValidConnectionString("OSFS>/x"));
  EXPECT_FALSE(OSFS_IsValidConnectionString("osfs>/x"));
  EXPECT_FALSE(OSFS_IsValidConnectionString(" OSFS>"));
  EXPECT_TRUE(Supports<IVFS_GetFileAttributesNew>(&Native()));
}

TEST_F(TNativeTest, CreateItemMakesFoldersAndEmptiesExistingFiles) {
  WriteFile(Dir() + "a.txt", "content");
  TVFS_FileAttributes file;
  file.ID = 77;
  // The default attributes ask for a file. As a.txt exists already, the call succeeds and cuts its
  // content to nothing.
  EXPECT_TRUE(Native().CreateItem(Dir() + "a.txt", file));
  EXPECT_EQ(ReadFile(Dir() + "a.txt"), "");
  EXPECT_EQ(file.ID, 77);  // untouched
  TVFS_FileAttributes folder;
  // This bit alone makes CreateItem create a folder instead of a file.
  folder.Attributes = VFS_ATTR_FOLDER;
  EXPECT_TRUE(Native().CreateItem(Dir() + "Sub", folder));
  EXPECT_TRUE(fs::is_directory(Dir() + "Sub"));
  EXPECT_FALSE(Native().CreateItem(Dir() + "No/Sub", folder));  // the parent must exist
  EXPECT_FALSE(Native().CreateItem(Dir() + "No/a.txt", file));
  EXPECT_TRUE(Native().CreateItem(Dir() + "Sub\\b.txt", file));  // "\" is taken as "/"
  EXPECT_TRUE(fs::exists(Dir() + "Sub/b.txt"));
}

TEST_F(TNativeTest, AttributesOfAFolderDifferBetweenReadingAndSearching) {
  fs::create_directory(Dir() + "Folder");
  // A trailing separator of either kind must not end up in the name or turn it empty: the three
  // spellings give "Folder".
  for (const std::string& path : {Dir() + "Folder", Dir() + "Folder/", Dir() + "Folder\\"}) {
    TVFS_FileAttributes a;
    ASSERT_TRUE(Native().GetAttributes(path, a, VFS_FIELD_ATTRIBUTES)) << path;
    EXPECT_EQ(a.Name, "Folder") << path;
    EXPECT_EQ(a.EditorName, "TEXT") << path;
    EXPECT_EQ(a.Attributes, VFS_ATTR_FOLDER) << path;
  }
  // A search describes the same folder differently: EditorName repeats the name and Attributes is
  // 0. A caller that needs the folder bit has to ask GetAttributes.
  auto hits = Find(Dir() + "*", VFS_ATTR_ANYFILE);
  const TVFS_FileAttributes* folder = Named(hits, "Folder");
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->EditorName, "Folder");
  EXPECT_EQ(folder->Attributes, 0);
  // At least ".", ".." and the folder itself. The fatal check also guards the two index accesses
  // below.
  ASSERT_GE(hits.size(), 3u);
  EXPECT_EQ(hits[0].Name, ".");
  EXPECT_EQ(hits[1].Name, "..");
  TVFS_FileAttributes missing;
  EXPECT_FALSE(Native().GetAttributes(Dir() + "missing", missing, VFS_FIELDS_ALL));
}

TEST_F(TNativeTest, SearchFilterAndNativeAttributeBits) {
  WriteFile(Dir() + "plain.txt", "12345");
  WriteFile(Dir() + ".hidden", "");
  WriteFile(Dir() + "locked.TXT", "");
  fs::create_directory(Dir() + "sub");
  // No write bit is left for anyone, which the table of bits further down expects to read as
  // VFS_ATTR_READONLY.
  fs::permissions(Dir() + "locked.TXT", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  // Hidden items and folders appear only when the filter asks for them, while the read-only file
  // appears even with filter 0. "." and ".." count as folders, not as hidden items, so they are
  // absent from the VFS_ATTR_HIDDEN row. "*.*" also matches "sub", which has no dot.
  struct Case {
    const char* mask;
    int32_t filter;
    std::vector<std::string> names;
  } cases[] = {
      {"*", 0, {"locked.TXT", "plain.txt"}},
      {"*", VFS_ATTR_HIDDEN, {".hidden", "locked.TXT", "plain.txt"}},
      {"*", VFS_ATTR_FOLDER, {".", "..", "locked.TXT", "plain.txt", "sub"}},
      {"*.txt", VFS_ATTR_ANYFILE, {"locked.TXT", "plain.txt"}},  // letters without case
      {"*.*", VFS_ATTR_FOLDER, {".", "..", "locked.TXT", "plain.txt", "sub"}},
      {"p?ain.*", 0, {"plain.txt"}},
      {"nothing*", VFS_ATTR_ANYFILE, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> names;
    for (const auto& h : Find(Dir() + c.mask, c.filter)) names.push_back(h.Name);
    // The lists are compared as they are, so the order of the hits counts as well as their names.
    EXPECT_EQ(names, c.names) << c.mask << " " << c.filter;
  }
  const auto hits = Find(Dir() + "plain.txt", 0);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].Size, 5);
  EXPECT_EQ(hits[0].EditorName, "TEXT");

  struct Bits {
    const char* name;
    int32_t attributes;
  } bits[] = {{"plain.txt", 0}, {".hidden", VFS_ATTR_HIDDEN}, {"locked.TXT", VFS_ATTR_READONLY}, {"sub", VFS_ATTR_FOLDER}};
  // The same items read one by one: here the folder does carry its bit, unlike in a search.
  for (const auto& b : bits) {
    TVFS_FileAttributes a;
    ASSERT_TRUE(Native().GetAttributes(Dir() + b.name, a, VFS_FIELDS_ALL));
    EXPECT_EQ(a.Attributes, b.attributes) << b.name;
  }

  TVFS_SearchRec search;
  // A search that fails at the start still has to be closed, as the handle below shows.
  EXPECT_NE(Native().FindFirst(Dir() + "missing/*", VFS_ATTR_ANYFILE, search), 0);
  EXPECT_NE(search.FindHandle, 0);  // the state stays until FindClose
  Native().FindClose(search);
  EXPECT_EQ(search.FindHandle, 0);
}

TEST_F(TNativeTest, RenameStaysInTheFolderAndNeverOverwrites) {
  fs::create_directory(Dir() + "sub");
  WriteFile(Dir() + "sub/a.txt", "a");
  WriteFile(Dir() + "sub/taken.txt", "taken");
  // Only the last part of the new name is used: "/elsewhere/b.txt" turns sub/a.txt into sub/b.txt,
  // and the next call shows the same for a backslash.
  EXPECT_TRUE(Native().RenameItem(Dir() + "sub/a.txt", "/elsewhere/b.txt"));
  EXPECT_TRUE(fs::exists(Dir() + "sub/b.txt"));
  EXPECT_TRUE(Native().RenameItem(Dir() + "sub/b.txt", "other\\c.txt"));
  EXPECT_TRUE(fs::exists(Dir() + "sub/c.txt"));
  // The target exists, so the rename is refused and its content must survive.
  EXPECT_FALSE(Native().RenameItem(Dir() + "sub/c.txt", "taken.txt"));
  EXPECT_EQ(ReadFile(Dir() + "sub/taken.txt"), "taken");
  EXPECT_FALSE(Native().RenameItem(Dir() + "sub/c.txt", ".."));
  // MoveItem takes a whole target path and can leave the folder, but it refuses an existing target
  // just as RenameItem does.
  EXPECT_FALSE(Native().MoveItem(Dir() + "sub/c.txt", Dir() + "sub/taken.txt"));
  EXPECT_TRUE(Native().MoveItem(Dir() + "sub/c.txt", Dir() + "d.txt"));
  EXPECT_EQ(ReadFile(Dir() + "d.txt"), "a");
}

TEST_F(TNativeTest, SetAttributesRenamesAndSetsTheModificationTime) {
  WriteFile(Dir() + "a.txt", "a");
  TVFS_FileAttributes a;
  a.Name = "A.txt";  // a change of case alone is a rename here
  EXPECT_TRUE(Native().SetAttributes(Dir() + "a.txt", a, VFS_FIELD_NAME));
  EXPECT_TRUE(fs::exists(Dir() + "A.txt"));
  EXPECT_FALSE(fs::exists(Dir() + "a.txt"));
  // Where RenameItem cuts the folder part off, a name given through SetAttributes is refused if it
  // holds a separator, is ".." or is empty.
  for (const char* unsafe : {"../x.txt", "sub/x.txt", "..", ""}) {
    a.Name = unsafe;
    EXPECT_FALSE(Native().SetAttributes(Dir() + "A.txt", a, VFS_FIELD_NAME)) << unsafe;
  }
  EXPECT_TRUE(fs::exists(Dir() + "A.txt"));

  TVFS_FileAttributes time;
  // The record has no name, yet the file keeps its own: the field mask decides which members are
  // applied, and here it names the modification time alone.
  time.Modified = EncodeDateTime(2001, 2, 3, 4, 5, 6, 0);
  EXPECT_TRUE(Native().SetAttributes(Dir() + "A.txt", time, VFS_FIELD_MODIFIED));
  TVFS_FileAttributes read;
  ASSERT_TRUE(Native().GetAttributes(Dir() + "A.txt", read, VFS_FIELDS_ALL));
  // Times count in days, so 1e-8 allows a difference of just under a millisecond.
  EXPECT_NEAR(read.Modified, time.Modified, 1e-8);
  EXPECT_FALSE(Native().SetAttributes(Dir() + "missing", time, VFS_FIELD_MODIFIED));
}

TEST_F(TNativeTest, TheTwoAttributeReadersDifferOnlyInTheModificationTime) {
  // In a POSIX zone text the sign is reversed: "UTC-3" means that local time is UTC plus three
  // hours.
  TScopedTimeZone zone("UTC-3");  // three hours east of Greenwich
  WriteFile(Dir() + "a.txt", "abc");
  TVFS_FileAttributes local, utc;
  VFS_GetFileAttributesByName(Dir() + "a.txt", local);
  VFS_GetFileAttributesByNameNew(Dir() + "a.txt", utc);
  EXPECT_EQ(VFS_IOResult(), 0);
  // The first reader gives local time and the second UTC, so they lie 3/24 = 0.125 day apart.
  EXPECT_NEAR(local.Modified - utc.Modified, 3.0 / 24.0, 1e-7);
  // Created and Accessed are UTC: within a minute of the modification time in UTC.
  EXPECT_LT(std::fabs(local.Accessed - utc.Modified), 1.0 / 1440.0);
  // The other fields must agree exactly, Created and Accessed included, although these are
  // floating-point times.
  EXPECT_EQ(local.Name, utc.Name);
  EXPECT_EQ(local.Size, 3);
  EXPECT_EQ(local.Size, utc.Size);
  EXPECT_EQ(local.Attributes, utc.Attributes);
  EXPECT_EQ(local.EditorName, utc.EditorName);
  EXPECT_EQ(local.Created, utc.Created);
  EXPECT_EQ(local.Accessed, utc.Accessed);
  EXPECT_EQ(local.TextFields, utc.TextFields);
  EXPECT_EQ(local.NumberFields, utc.NumberFields);
}

TEST_F(TNativeTest, DeletingAFolderThatHoldsItemsFails) {
  fs::create_directories(Dir() + "full/inner");
  EXPECT_FALSE(Native().DeleteItem(Dir() + "full"));
  EXPECT_TRUE(fs::is_directory(Dir() + "full/inner"));
  EXPECT_FALSE(VFS_DeleteDir(Dir() + "full", false));
  // With the inner folder gone, "full" is empty and can be deleted. The delete after that fails
  // because the item no longer exists.
  EXPECT_TRUE(Native().DestroyItem(Dir() + "full/inner"));
  EXPECT_TRUE(Native().DeleteItem(Dir() + "full"));
  EXPECT_FALSE(fs::exists(Dir() + "full"));
  EXPECT_FALSE(Native().DeleteItem(Dir() + "full"));

  // A link goes, its target stays.
  WriteFile(Dir() + "target.txt", "t");
  fs::create_symlink(Dir() + "target.txt", Dir() + "link.txt");
  EXPECT_TRUE(Native().DeleteItem(Dir() + "link.txt"));
  EXPECT_EQ(ReadFile(Dir() + "target.txt"), "t");
}

TEST_F(TNativeTest, ContentMovesThroughStreams) {
  WriteFile(Dir() + "a.txt", "hello");
  TMemoryStream memory;
  // Leaves the stream at position 2, so that saving can be seen to start there and not at 0.
  memory.WriteBuffer("<<", 2);
  ComPtr<IStream> stream(new TStreamAdapter(memory));
  ASSERT_TRUE(Native().SaveToStream(Dir() + "a.txt", stream.Get()));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(memory.Memory()), static_cast<size_t>(memory.GetSize())),
            "<<hello");  // written at the position, then back to the start
  EXPECT_EQ(memory.Position(), 0);
  // The two refused saves leave the seven bytes in memory as they were, which the load further
  // down confirms.
  EXPECT_FALSE(Native().SaveToStream(Dir() + "missing", stream.Get()));
  EXPECT_FALSE(Native().SaveToStream(Dir(), stream.Get()));  // a folder has no content

  // Loading replaces the content through a temporary file and keeps the permission bits.
  fs::permissions(Dir() + "a.txt", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // Loading must go back to the start by itself: reading on from position 5 would give only "lo".
  memory.SetPosition(5);
  ASSERT_TRUE(Native().LoadFromStream(Dir() + "a.txt", stream.Get()));
  EXPECT_EQ(ReadFile(Dir() + "a.txt"), "<<hello");
  EXPECT_EQ(fs::status(Dir() + "a.txt").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // The target need not exist, and the stream is used again without being set back by the caller.
  EXPECT_TRUE(Native().LoadFromStream(Dir() + "new.txt", stream.Get()));
  EXPECT_EQ(ReadFile(Dir() + "new.txt"), "<<hello");
  fs::create_directory(Dir() + "folder");
  EXPECT_FALSE(Native().LoadFromStream(Dir() + "folder", stream.Get()));
  EXPECT_FALSE(Native().LoadFromStream(Dir() + "no/such.txt", stream.Get()));
  EXPECT_FALSE(Native().LoadFromStream(Dir() + "a.txt", nullptr));
  // No temporary file is left behind.
  size_t entries = 0;
  // Expected are a.txt, new.txt and "folder". A leftover of a finished or refused load would raise
  // the count.
  for (const auto& e : fs::directory_iterator(Dir())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 3u);
}

TEST_F(TNativeTest, ShortcutAndRecycleBinAnswers) {
  std::string connection = "stale", target;
  // The item is never created: the answer is the path itself with an empty connection, and the old
  // "stale" text must go.
  EXPECT_TRUE(Native().GetShortcutInfo(Dir() + "a", connection, target));
  EXPECT_EQ(connection, "");
  EXPECT_EQ(target, Dir() + "a");
  std::string restored = "stale";
  EXPECT_TRUE(Native().RestoreFromRecycleBin(Dir() + "a", restored));
  std::string resolved;
  EXPECT_TRUE(VFS_ResolveShortCut(Dir() + "a", resolved));
  EXPECT_EQ(resolved, Dir() + "a");
}

}  // namespace
