// The structured storage provider through the virtual file system: a compound file mapped as a
// drive, the marker byte and compression of stream contents, name translation, searches with
// bracketed sets, the file's own times, read-only mappings and the writer lock.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/NativeFiles.h"
#include "platform/ZlibCodec.h"
#include "tests/platform/CompoundFileTestSupport.h"
#include "vfs/VFSStructuredStorage.h"
#include "VfsTestSupport.h"

namespace {

using cfb_test::Content;

// Gives the tests a compound file mapped for writing, with one folder named Storage in it. They
// change it through the drive, by the path routines or directly through Fs, and compare that view
// with Raw, which reads the file itself and so shows the marker bytes that the drive hides.
class SSFS : public TVFSTest {
 protected:
  void SetUp() override {
    TVFSTest::SetUp();
    File = Dir() + "storage.cf";
    // The storage has to be created before it is mapped, because mapping fails for a file that is
    // not a compound file.
    ASSERT_TRUE(VFS_CreateStorageDevice(std::string("SSFSWRITE>") + File));
    ASSERT_TRUE(VFS_MapVirtualDrive(std::string("SSFSWRITE>") + File, "Store", Drive));
    ASSERT_TRUE(VFS_CreateDir(Drive + ":\\Storage"));
  }
  std::string Path(const std::string& inside) const { return Drive + ":\\" + inside; }
  // The reference does not keep the file system alive, so it must not be used after the drive has
  // been unmapped.
  IVirtualFileSystem& Fs() { return *GetVFSDriveManager()->FileSystemForDrive(Drive).Get(); }
  // The stream's bytes as another reader of the file sees them (marker included).
  std::map<std::string, std::string> Raw() { return cfb_test::OlefileTree(File); }

  std::string File;
  // Filled in by the mapping. Paths are built from this name and not from the "Store" that was
  // asked for.
  std::string Drive;
};

// Expects the packed data alone; the caller has to cut off the marker byte first.
std::string Inflate(const std::string& packed) {
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(platform_zlib::Decompress(packed.data(), packed.size(), 0, out, error)) << error;
  return std::string(out.begin(), out.end());
}

// The first byte of a stream tells how the rest is stored: 0 for plain content up to 1024 bytes, 2
// for compressed content above that, 1 for content marked as not to be compressed. Reading through
// the drive gives the content back without the byte in all three cases.
TEST_F(SSFS, ContentsAboveTheLimitAreCompressedBehindTheirMarker) {
  // 1024 is the last size stored as it is and 1025 the first one compressed. The 5000 bytes are
  // well above the limit, so only the attribute can keep them plain.
  const std::string at = Content(1024, 1), above = Content(1025, 2), plain = Content(5000, 3);
  WriteItem(Path("Storage\\at"), at);
  WriteItem(Path("Storage\\above"), above);
  TVFS_FileAttributes never;
  never.Attributes = VFS_ATTR_NEVERCOMPRESS;
  // The attribute is given when the item is created. The write that follows fills the existing
  // item, which keeps its marker 1.
  ASSERT_TRUE(Fs().CreateItem(Path("Storage\\never"), never));
  WriteItem(Path("Storage\\never"), plain);
  const auto raw = Raw();
  EXPECT_EQ(std::string(1, '\0') + at, raw.at("Storage\\at"));
  ASSERT_EQ('\2', raw.at("Storage\\above")[0]);
  EXPECT_EQ(above, Inflate(raw.at("Storage\\above").substr(1)));
  EXPECT_EQ(std::string(1, '\1') + plain, raw.at("Storage\\never"));
  for (const auto& [name, content] : {std::pair{"at", at}, std::pair{"above", above}, std::pair{"never", plain}})
    EXPECT_EQ(content, ReadItem(Path(std::string("Storage\\") + name))) << name;
  // Rewritten shorter, a stream holds exactly the new marker and content.
  WriteItem(Path("Storage\\above"), "short");
  // The new content is below the limit, so the marker also changes from 2 to 0.
  EXPECT_EQ(std::string(1, '\0') + "short", Raw().at("Storage\\above"));
  EXPECT_EQ("short", ReadItem(Path("Storage\\above")));
}

// Characters such as the colon and the question mark become underscores, and long names are cut.
// Writing and looking up use the same translation, so callers can go on using the original name.
TEST_F(SSFS, NamesAreTranslatedAndCut) {
  WriteItem(Path("Storage\\a:b?c"), "x");
  const std::string forty(40, 'n');
  WriteItem(Path("Storage\\" + forty), "y");
  const auto raw = Raw();
  EXPECT_EQ(1u, raw.count("Storage\\a_b_c"));
  // An element name in a compound file holds at most 31 characters, so 9 of the 40 are lost.
  EXPECT_EQ(1u, raw.count("Storage\\" + forty.substr(0, 31)));
  // The same translation finds them again.
  EXPECT_EQ("x", ReadItem(Path("Storage\\a:b?c")));
  EXPECT_EQ("y", ReadItem(Path("Storage\\" + forty)));
  // Different names can mean the same item: this one also becomes a_b_c and finds the item written
  // as a:b?c.
  EXPECT_TRUE(Fs().Exists(Path("Storage\\a|b*c")));
  EXPECT_EQ("Storage_x", SSFS_TranslateName("Storage/x"));
}

TEST_F(SSFS, SearchesMatchWildcardsAndBracketedSetsWithoutCase) {
  for (const char* name : {"b.txt", "d.txt", "A.dat", "c"}) WriteItem(Path(std::string("Storage\\") + name), "z");
  auto names = [&](const std::string& mask) {
    std::vector<std::string> found;
    TVFS_SearchRec rec;
    for (int32_t r = VFS_FindFirst(Path("Storage\\" + mask), VFS_ATTR_ANYFILE, rec); r == 0; r = VFS_FindNext(rec))
      found.push_back(rec.Attrs.Name);
    VFS_FindClose(rec);
    // Sorted so that the comparisons do not depend on the order in which the storage lists its
    // elements. Capitals come first, hence A.dat before b.txt.
    std::sort(found.begin(), found.end());
    return found;
  };
  // The set covers the first character without regard to case, which lets A.dat in and keeps d.txt
  // out. The plain c shows that the star also matches nothing at all.
  EXPECT_EQ((std::vector<std::string>{"A.dat", "b.txt", "c"}), names("[a-c]*"));
  EXPECT_EQ((std::vector<std::string>{"b.txt", "d.txt"}), names("?.TXT"));
  EXPECT_EQ((std::vector<std::string>{"b.txt", "d.txt"}), names("[bd].*t"));
  EXPECT_EQ(4u, names("*").size());
  // A bracket that is not closed stands for itself, so *[ matches a[. The question mark takes
  // exactly one character, which is why a?c does not match abbc.
  for (const auto& [mask, name, hit] : std::vector<std::tuple<std::string, std::string, bool>>{
           {"[a-c]*", "B.TXT", true}, {"[a-c]*", "d", false}, {"x[0-9]y", "x5y", true}, {"x[0-9]y", "xay", false},
           {"*[", "a[", true}, {"a?c", "abbc", false}, {"*b*", "abc", true}})
    EXPECT_EQ(hit, SSFS_MatchesMask(mask, name)) << mask << " " << name;
  TVFS_SearchRec rec;
  ASSERT_EQ(0, VFS_FindFirst(Path("*"), VFS_ATTR_ANYFILE, rec));
  EXPECT_EQ("Storage", rec.Attrs.Name);
  EXPECT_EQ(VFS_ATTR_FOLDER, rec.Attrs.Attributes);
  EXPECT_EQ("TEXT", rec.Attrs.EditorName);
  VFS_FindClose(rec);
}

// Items have no times of their own here: the modified and accessed times are those of the compound
// file on disk.
TEST_F(SSFS, AttributesCarryTheCompoundFilesOwnTimesAndTheRawSize) {
  WriteItem(Path("Storage\\s"), "12345");
  TVFS_FileAttributes attributes;
  ASSERT_TRUE(Fs().GetAttributes(Path("Storage\\s"), attributes, VFS_FIELDS_ALL));
  platform_files::TFileInfo info;
  ASSERT_TRUE(platform_files::GetFileInfo(File, info));
  EXPECT_DOUBLE_EQ(UnixTimeToDateTime(info.Modified.Seconds, info.Modified.Nanoseconds), attributes.Modified);
  EXPECT_DOUBLE_EQ(UnixTimeToDateTime(info.Accessed.Seconds, info.Accessed.Nanoseconds), attributes.Accessed);
  // 5 bytes of content and 1 marker byte give 6, so this size is not the number of bytes a reader
  // gets.
  EXPECT_EQ(6, attributes.Size);  // the marker counts
  // The name stays empty even though all fields were asked for; the caller already has it in the
  // path.
  EXPECT_EQ("", attributes.Name);
  EXPECT_EQ(0, attributes.Attributes);
  ASSERT_TRUE(Fs().GetAttributes(Path("Storage"), attributes, VFS_FIELDS_ALL));
  EXPECT_EQ(VFS_ATTR_FOLDER, attributes.Attributes);
}

// The two layers answer differently for a folder that exists: CreateItem reports a failure,
// VFS_CreateDir a success. Neither may replace the folder, as that would lose the item in it.
TEST_F(SSFS, CreatingAnExistingFolderFailsAndKeepsItsContent) {
  WriteItem(Path("Storage\\kept"), "content");
  TVFS_FileAttributes folder;
  folder.Attributes = VFS_ATTR_FOLDER;
  EXPECT_FALSE(Fs().CreateItem(Path("Storage"), folder));
  EXPECT_TRUE(VFS_CreateDir(Path("Storage")));  // the folder exists afterwards
  EXPECT_EQ("content", ReadItem(Path("Storage\\kept")));
  // A missing parent is not created along the way; the call fails.
  EXPECT_FALSE(Fs().CreateItem(Path("Missing\\x"), folder));
}

TEST_F(SSFS, ItemsAreDeletedRenamedAndMovedBetweenFolders) {
  ASSERT_TRUE(VFS_CreateDir(Path("Storage\\Inner")));
  WriteItem(Path("Storage\\one"), Content(3000, 1));
  // The new name is translated too, so the item is t_wo from here on.
  EXPECT_TRUE(VFS_RenameFile(Path("Storage\\one"), "t:wo"));
  EXPECT_TRUE(Fs().MoveItem(Path("Storage\\t_wo"), Path("Storage\\Inner\\three")));
  // Moving works only between different folders. Within one folder the call is refused and the
  // item stays where it was, as the read below confirms.
  EXPECT_FALSE(Fs().MoveItem(Path("Storage\\Inner\\three"), Path("Storage\\Inner\\four")));  // one folder
  EXPECT_FALSE(Fs().MoveItem(Path("Storage\\x"), Path("storage\\X")));
  EXPECT_EQ(Content(3000, 1), ReadItem(Path("Storage\\Inner\\three")));
  EXPECT_FALSE(Fs().Exists(Path("Storage\\t_wo")));
  EXPECT_TRUE(VFS_DeleteFile(Path("Storage\\Inner\\three"), false));
  // Deleting the folder takes Inner with it, which leaves the compound file without any elements.
  EXPECT_TRUE(Fs().DeleteItem(Path("Storage")));
  EXPECT_EQ((std::map<std::string, std::string>{}), Raw());
}

TEST_F(SSFS, AReadOnlyMappingChangesNothingAndASecondWriterIsDropped) {
  WriteItem(Path("Storage\\s"), "data");
  std::string reader;
  // Spelled differently, the same file is another storage for the drive table.
  ASSERT_TRUE(VFS_MapVirtualDrive("SSFS>" + File, "Reader", reader));
  ComPtr<IVirtualFileSystem> fs = GetVFSDriveManager()->FileSystemForDrive(reader);
  const std::string path = reader + ":\\Storage\\s";
  EXPECT_EQ("data", ReadItem(path));
  TVFS_FileAttributes attributes, folder;
  folder.Attributes = VFS_ATTR_FOLDER;
  // Every call that would change the storage has to be refused by a reading mapping. The item is
  // read once more after the last of them to show that its content is the same.
  EXPECT_FALSE(fs->CreateItem(reader + ":\\Storage\\new", attributes));
  EXPECT_FALSE(fs->CreateItem(reader + ":\\Folder", folder));
  EXPECT_FALSE(fs->DeleteItem(path));
  EXPECT_FALSE(fs->DestroyItem(path));
  EXPECT_FALSE(fs->RenameItem(path, "t"));
  EXPECT_FALSE(fs->MoveItem(path, reader + ":\\t"));
  EXPECT_FALSE(fs->SetAttributes(path, attributes, VFS_FIELDS_ALL));
  TMemoryStream content;
  content.Write("new", 3);
  ComPtr<IStream> source(new TStreamAdapter(content));
  EXPECT_FALSE(fs->LoadFromStream(path, source.Get()));
  EXPECT_EQ("data", ReadItem(path));
  std::string kind;
  fs->GetKindName(kind);
  EXPECT_EQ("SSFS", kind);

  // A second writer of the file: its object is not valid, and the factory drops it.
  std::string second;
  // The extra slash makes the text differ from the first mapping while the file is the same. The
  // refusal therefore comes from the writer lock and not from the drive table.
  EXPECT_FALSE(VFS_MapVirtualDrive("SSFSWRITE>" + Dir() + "/storage.cf", "Second", second));
  IVirtualFileSystem* made = nullptr;
  SSFS_VirtualFileSystemFactory(&made, ("SSFSWRITE>" + File).c_str());
  EXPECT_EQ(nullptr, made);
  // Unmapping releases the lock, so the mapping that was refused before now succeeds. The
  // fixture's drive is gone after this, so Path and Fs can no longer be used.
  VFS_UnMapVirtualDrive(Drive);
  EXPECT_TRUE(VFS_MapVirtualDrive("SSFSWRITE>" + Dir() + "/storage.cf", "Second", second));
}

// A delete that cannot be done answers false and leaves a text naming the item, the compound file
// and the cause: an element the file does not hold, one in a folder it does not hold, and one of a
// reading mapping.
TEST_F(SSFS, AFailedDeleteNamesTheItemTheFileAndTheCause) {
  WriteItem(Path("Storage\\s"), "data");
  std::string reader;
  ASSERT_TRUE(VFS_MapVirtualDrive("SSFS>" + File, "Reader", reader));
  const struct {
    std::string Drive, Path;
    const char* Cause;
  } cases[] = {
      {Drive, Path("Storage\\missing"), ""},
      {Drive, Path("Nowhere\\s"), "folder"},
      {reader, reader + ":\\Storage\\s", "reading only"},
  };
  for (const auto& c : cases) {
    // The error text is read through the concrete class, hence the cast, which has to be checked
    // before the pointer is used.
    auto* fs = dynamic_cast<TSSFileSystem*>(GetVFSDriveManager()->FileSystemForDrive(c.Drive).Get());
    ASSERT_TRUE(fs);
    EXPECT_FALSE(fs->DeleteItem(c.Path)) << c.Path;
    const std::string text = fs->LastError();
    // The text quotes the path as the caller passed it, drive included, so it can be searched for
    // in that form.
    EXPECT_NE(std::string::npos, text.find("'" + c.Path + "'")) << text;
    EXPECT_NE(std::string::npos, text.find(File)) << text;
    EXPECT_NE(std::string::npos, text.find(c.Cause)) << text;
  }
  EXPECT_EQ("data", ReadItem(Path("Storage\\s")));
}

// Position 1 in the provider list is part of what is checked. The prefix of a connection string
// has to match exactly: another case or a leading blank is refused.
TEST_F(SSFS, TheProviderComesAfterTheDesignDatabaseAndCreatesNewFiles) {
  const TVFSFileSystemProvider& provider = GetVFSFileSystemManager()->Provider(1);
  EXPECT_EQ("Structured Storage", provider.VirtualFileSystemType());
  EXPECT_TRUE(provider.IsValidConnectionString("SSFS>x"));
  EXPECT_TRUE(provider.IsValidConnectionString("SSFSWRITE>x"));
  EXPECT_FALSE(provider.IsValidConnectionString("ssfs>x"));
  EXPECT_FALSE(provider.IsValidConnectionString(" SSFS>x"));
  const std::string other = Dir() + "other.cf";
  WriteFile(other, "not a compound file");
  std::string drive;
  // Mapping does not turn an ordinary file into a storage. VFS_CreateStorageDevice does, replacing
  // the text that was in it, and the same string can be mapped afterwards.
  EXPECT_FALSE(VFS_MapVirtualDrive("SSFS>" + other, "", drive));
  EXPECT_TRUE(VFS_CreateStorageDevice("SSFS>" + other));
  EXPECT_TRUE(VFS_MapVirtualDrive("SSFS>" + other, "", drive));
  std::string path;
  GetVFSDriveManager()->FileSystemForDrive(drive)->GetPath(path);
  // The path comes back without the prefix of the connection string.
  EXPECT_EQ(other, path);
}

// With 100,000 levels, a delete that called itself once for each level would run out of stack, so
// it has to work without such recursion. The second tree shows that only the named one is removed.
TEST_F(SSFS, AStorageNestedDeeperThanTheStackAllowsIsDeletedThroughTheDrive) {
  constexpr int kDepth = 100000;
  const std::string deep = Dir() + "deep.cf";
  {
    // In transacted mode the changes reach the file with Commit. The block then closes the
    // storage, which was opened exclusively and would otherwise stand in the way of the mapping
    // below.
    auto root = TCompoundStorage::CreateFile(deep, cfb_test::kExclusive | STGM_TRANSACTED);
    cfb_test::WriteNestedStorages(*root, "top", kDepth);
    cfb_test::WriteNestedStorages(*root, "kept", 2);
    root->Commit();
  }
  std::string drive;
  ASSERT_TRUE(VFS_MapVirtualDrive("SSFSWRITE>" + deep, "Deep", drive));
  IVirtualFileSystem& fs = *GetVFSDriveManager()->FileSystemForDrive(drive).Get();
  EXPECT_TRUE(fs.DeleteItem(drive + ":\\top"));
  EXPECT_FALSE(fs.Exists(drive + ":\\top"));
  EXPECT_TRUE(fs.Exists(drive + ":\\kept\\s\\leaf"));
}

}  // namespace
