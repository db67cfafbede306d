// The VFSAPI_ exports as a plug-in reaches them: bound by name from this program by a library with
// its own copy of the runtime, called through the entries it bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/RT_ApiImports.h"
#include "common/Rt_EDMS.h"
#include "platform/DynamicLibrary.h"
#include "platform/ExportBinding.h"
#include "tests/vfs/KindsTestSupport.h"
#include "vfs/VFSAPI.h"

namespace {

using kinds_test::TFakeDocument;
using kinds_test::TFakeWorkspace;
using kinds_test::TKindsTest;

// Loads the plug-in afresh for each test and lets it bind the exports before the test body runs.
// The tests then call through the plug-in's pointers, while helpers such as ReadItem look at the
// result from the program's side.
class ExportedFunctions : public TKindsTest {
 protected:
  void SetUp() override {
    TKindsTest::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so no test calls through an entry
    // that was not found.
    ASSERT_TRUE(FPlugin.Load(ZEB_VFSAPI_PLUGIN)) << FPlugin.LastError();
    auto bind = FPlugin.Entry<int32_t (*)(char*, int32_t)>("PluginBindVFSAPI");
    FEntry = FPlugin.Entry<void* (*)(const char*)>("PluginVFSAPIEntry");
    ASSERT_TRUE(bind && FEntry);
    char unbound[4096];
    // Returns the number of exports bound and writes the names it could not find into the buffer;
    // both are kept for the first test.
    Bound = bind(unbound, sizeof unbound);
    Unbound = unbound;
  }

  // The plug-in's entry for the export, typed as the export.
  template <class Fn>
  Fn Call(Fn /*export*/, const char* name) {
    // The cast is only as good as the signature, which is taken from the export passed as first
    // argument; that argument is never called.
    void* entry = FEntry(name);
    EXPECT_NE(nullptr, entry) << name;
    return reinterpret_cast<Fn>(entry);
  }
// Uses one name for both the type and the lookup, so the two cannot drift apart.
#define ZEB_PLUGIN(name) Call(&name, #name)

  struct TBuffer {
    // Filled with a visible character so that a test can tell which bytes a call left alone. No
    // terminating zero is set, so Text may be used only after something has written one.
    TBuffer() { std::fill(Bytes, Bytes + sizeof Bytes, 'x'); }
    explicit TBuffer(const std::string& text) : TBuffer() { std::memcpy(Bytes, text.c_str(), text.size() + 1); }
    std::string Text() const { return Bytes; }
    char Bytes[kVFSAPIBufferSize];
  };

  // The lock names another computer and user, so that it counts as held by somebody else and not
  // by this process.
  void LockByOther(const std::string& file) {
    Write(GetLockFileName(file), "ComputerName=far-away\nUserName=bob\nProcessID=4711\n");
  }

  int32_t Bound = 0;
  std::string Unbound;

 private:
  // Kept as a member because the bound entries point into the library, which has to stay loaded
  // for the whole test.
  TDynamicLibrary FPlugin;
  void* (*FEntry)(const char*) = nullptr;
};

TEST_F(ExportedFunctions, ThePlugInBindsEveryExportOfTheProgram) {
  // Exactly one name stays unbound, so adding or removing an export means adjusting this count.
  EXPECT_EQ(78, Bound);
  EXPECT_EQ("VFSAPI_VFS_ExtractFileOffset", Unbound);
  // Each name is the program's own export, and the runtime's table knows it.
  for (std::string_view name : kVFSAPIExportNames) {
    const std::string text(name);
    EXPECT_NE(nullptr, FindProgramExport(text)) << text;
    // When the name is not in the table, the search stops with index equal to the count, and the
    // check below fails.
    int index = 0;
    while (index < VFSAPINameCount() && VFSAPIName(index) != name) ++index;
    EXPECT_LT(index, VFSAPINameCount()) << text;
  }
  // The address must be the program's own function, not a copy linked into the plug-in.
  EXPECT_EQ(reinterpret_cast<void*>(&VFSAPI_VFS_FileExists), FindProgramExport("VFSAPI_VFS_FileExists"));
}

TEST_F(ExportedFunctions, TextResultsGoWholeIntoTheBufferOrNotAtAll) {
  auto extractName = ZEB_PLUGIN(VFSAPI_VFS_ExtractFileName);
  auto ioResult = ZEB_PLUGIN(VFSAPI_VFS_IOResult);
  TBuffer fits, tooLong;
  // 4090 characters plus the 4 of ".txt" make the 4094 bytes that still fit together with their
  // terminating zero.
  const std::string name4095(4095 - 5, 'n');
  extractName(("/a/b/" + name4095 + ".txt").c_str(), fits.Bytes);  // 4094 bytes
  EXPECT_EQ(name4095 + ".txt", fits.Text());
  EXPECT_EQ(0, ioResult());

  const std::string name5000(5000, 'n');
  // A result that is too long is not truncated: the caller gets an empty string, and the failure
  // is reported through IOResult.
  extractName(("/a/" + name5000).c_str(), tooLong.Bytes);
  EXPECT_EQ("", tooLong.Text());
  EXPECT_EQ('x', tooLong.Bytes[1]);  // nothing beyond the terminating zero was written
  EXPECT_EQ(2, ioResult());
  // Reading the result clears it, so the second call answers 0. A test that skips the first read
  // would carry the error into its next check.
  EXPECT_EQ(0, ioResult());

  TBuffer drive, folder, fileName;
  // The parts come back without separators: no colon after the drive and no backslash at either
  // end of the folder.
  ZEB_PLUGIN(VFSAPI_VFS_ProcessPath)("Temp:\\A\\B\\c.txt", drive.Bytes, folder.Bytes, fileName.Bytes);
  EXPECT_EQ("Temp", drive.Text());
  EXPECT_EQ("A\\B", folder.Text());
  EXPECT_EQ("c.txt", fileName.Text());
  TBuffer nil;
  // A null text is taken as an empty one and must not crash.
  ZEB_PLUGIN(VFSAPI_VFS_ExtractFileExt)(nullptr, nil.Bytes);
  EXPECT_EQ("", nil.Text());
  EXPECT_FALSE(ZEB_PLUGIN(VFSAPI_VFS_FileExists)(nullptr));
}

TEST_F(ExportedFunctions, DrivesShortcutsAndItemsThroughThePlugIn) {
  // Old text in the buffer shows whether the call really replaced it.
  TBuffer driveName("left over from before");
  ASSERT_TRUE(ZEB_PLUGIN(VFSAPI_VFS_MapVirtualDrive)(("TESTFS>" + Dir() + "store").c_str(), "Store", driveName.Bytes));
  // The name that came back is used from here on, since the drive need not be called what was
  // asked for.
  const std::string drive = driveName.Text();
  EXPECT_FALSE(drive.empty());
  EXPECT_NE("left over from before", drive);
  TBuffer refused("left over");
  // A refused mapping empties the buffer, so a caller never mistakes old text for a drive name.
  EXPECT_FALSE(ZEB_PLUGIN(VFSAPI_VFS_MapVirtualDrive)("NOSUCHKIND>x", "Other", refused.Bytes));
  EXPECT_EQ("", refused.Text());

  TBuffer untouched("keep me");
  // Unlike the mapping call, this one leaves the buffer untouched when the drive is unknown. On a
  // mapped drive a path that is no shortcut is written back as it was given.
  ZEB_PLUGIN(VFSAPI_VFS_ResolveShortCut)("Nowhere:\\link", untouched.Bytes);
  EXPECT_EQ("keep me", untouched.Text());
  TBuffer resolved("keep me");
  ZEB_PLUGIN(VFSAPI_VFS_ResolveShortCut)((drive + ":\\link").c_str(), resolved.Bytes);
  EXPECT_EQ(drive + ":\\link", resolved.Text());

  const std::string item = drive + ":\\made.txt";
  ZEB_PLUGIN(VFSAPI_VFSCreateFile)(item.c_str(), "TEXT", "made by a plug-in");
  EXPECT_EQ(0, ZEB_PLUGIN(VFSAPI_VFS_IOResult)());
  TVFS_FileAttributes attributes;
  ZEB_PLUGIN(VFSAPI_VFS_GetFileAttributesByName)(item.c_str(), attributes);
  EXPECT_GT(attributes.ID, 0);
  EXPECT_EQ("made.txt", attributes.Name);
  EXPECT_EQ("TEXT", attributes.EditorName);

  TBuffer renamed("x");
  ZEB_PLUGIN(VFSAPI_VFS_RenameVirtualDrive)("NotMapped", "New", renamed.Bytes);
  EXPECT_EQ("", renamed.Text());
  // The refused mapping and the failed rename must leave no trace: the first drive is still the
  // only one.
  EXPECT_EQ(1, ZEB_PLUGIN(VFSAPI_VFS_GetMappedDriveCount)());
  TBuffer first;
  ZEB_PLUGIN(VFSAPI_VFS_GetMappedDriveName)(0, first.Bytes);
  EXPECT_EQ(drive, first.Text());
}

TEST_F(ExportedFunctions, RecordsAndStreamsThroughThePlugIn) {
  const std::string drive = Map(Dir() + "store");
  const std::string item = drive + ":\\data.bin";
  VFS_FileRec f{};
  ASSERT_TRUE(ZEB_PLUGIN(VFSAPI_VFSAssignFile)(f, item.c_str()));
  ZEB_PLUGIN(VFSAPI_VFS_Rewrite)(f, "BINARY");
  int32_t done = 0;
  ZEB_PLUGIN(VFSAPI_VFSBlockWrite)(f, "abcdef", 6, done);
  EXPECT_EQ(6, done);
  // A negative count is an error, and done is set to 0 instead of keeping the 6 of the previous
  // write.
  ZEB_PLUGIN(VFSAPI_VFSBlockWrite)(f, "abcdef", -1, done);
  EXPECT_EQ(0, done);
  EXPECT_EQ(2, ZEB_PLUGIN(VFSAPI_VFS_IOResult)());
  ZEB_PLUGIN(VFSAPI_VFSCloseFile)(f);
  EXPECT_EQ(6, ZEB_PLUGIN(VFSAPI_VFS_FileSizeByName)(item.c_str()));

  TVFS_Stream* stream = ZEB_PLUGIN(VFSAPI_VFS_StreamCreate)(item.c_str(), VFS_MODE_READWRITE);
  ASSERT_NE(nullptr, stream);
  // Origin 2 counts from the end: 6 - 2 = 4, which leaves "ef" to be read.
  EXPECT_EQ(4, ZEB_PLUGIN(VFSAPI_VFS_StreamSeek)(stream, -2, 2));
  char two[2];
  EXPECT_EQ(2, ZEB_PLUGIN(VFSAPI_VFS_StreamRead)(stream, two, 2));
  EXPECT_EQ("ef", std::string(two, 2));
  // Cuts "abcdef" to its first three bytes; the item is read back only after the stream has been
  // destroyed.
  ZEB_PLUGIN(VFSAPI_VFS_StreamSetSize)(stream, 3);
  ZEB_PLUGIN(VFSAPI_VFS_StreamDestroy)(stream);
  EXPECT_EQ("abc", ReadItem(item));
  // A null stream reads nothing and sets the error, while destroying one is simply accepted.
  EXPECT_EQ(0, ZEB_PLUGIN(VFSAPI_VFS_StreamRead)(nullptr, two, 2));
  EXPECT_EQ(2, ZEB_PLUGIN(VFSAPI_VFS_IOResult)());
  ZEB_PLUGIN(VFSAPI_VFS_StreamDestroy)(nullptr);
}

TEST_F(ExportedFunctions, CopiesRespectTheLocksOfOtherUsers) {
  TFakeWorkspace workspace;
  Client.Workspace = &workspace;
  const std::string drive = Map(Dir() + "store");
  const std::string disk = Dir() + "board.txt";
  const std::string item = drive + ":\\board.txt";
  Write(disk, "from disk");
  LockByOther(disk);
  auto copyIn = ZEB_PLUGIN(VFSAPI_CopyFileToVFSFile);
  auto copyOut = ZEB_PLUGIN(VFSAPI_CopyVFSFileToFile);
  auto ioResult = ZEB_PLUGIN(VFSAPI_VFS_IOResult);

  // The lock is on the source here, and it stops the copy although the file would only be read.
  // Nothing may appear in the store.
  copyIn(disk.c_str(), item.c_str(), "unused");
  EXPECT_EQ(2, ioResult());
  EXPECT_FALSE(VFS_FileExists(item));
  ASSERT_EQ(1u, workspace.Messages.size());
  EXPECT_EQ("[Locked File]|board.txt is used by bob on far-away. You will not be able to save your changes.|" + disk,
            workspace.Messages[0]);
  EXPECT_TRUE(Boxes.empty());

  // Switches the report from the workspace's message list to a warning box, so the list must still
  // hold one entry at the end.
  workspace.ReportKind = kReportAsWarningBox;
  WriteItem(item, "from the store");
  // Now the locked file is the target and has to keep its text.
  copyOut(item.c_str(), disk.c_str());
  EXPECT_EQ(2, ioResult());
  EXPECT_EQ("from disk", ReadFile(disk));
  ASSERT_EQ(1u, Boxes.size());
  EXPECT_EQ(TMsgDlgType::Warning, Boxes[0].Type);
  EXPECT_EQ(1u, workspace.Messages.size());
}

TEST_F(ExportedFunctions, AnOpenDocumentLetsGoOfTheFileDuringTheCopy) {
  TFakeWorkspace workspace;
  Client.Workspace = &workspace;
  const std::string drive = Map(Dir() + "store");
  const std::string disk = Dir() + "sheet.txt";
  const std::string item = drive + ":\\sheet.txt";
  Write(disk, "sheet on disk");
  std::vector<std::string> log;
  TFakeDocument document(disk);
  document.Log = &log;
  // The document is registered under the disk path, by which the copy finds it in either
  // direction.
  Client.Documents[disk] = &document;

  ZEB_PLUGIN(VFSAPI_CopyFileToVFSFile)(disk.c_str(), item.c_str(), nullptr);
  EXPECT_EQ(0, ZEB_PLUGIN(VFSAPI_VFS_IOResult)());
  EXPECT_EQ("sheet on disk", ReadItem(item));
  // The order matters: the document gives up the file before the copy and takes it back
  // afterwards.
  EXPECT_EQ((std::vector<std::string>{"release", "acquire"}), log);

  WriteItem(item, "sheet from the store");
  ZEB_PLUGIN(VFSAPI_CopyVFSFileToFile)(item.c_str(), disk.c_str());
  EXPECT_EQ(0, ZEB_PLUGIN(VFSAPI_VFS_IOResult)());
  EXPECT_EQ("sheet from the store", ReadFile(disk));
  // The second copy adds another pair to the log: 2 + 2 = 4.
  EXPECT_EQ(4u, log.size());

  // A document that cannot let go stops the copy; one whose copy fails still takes its handle back.
  log.clear();
  // Nothing was let go in this case, so no "acquire" may follow the failed "release".
  document.ReleaseStatus = E_FAIL;
  ZEB_PLUGIN(VFSAPI_CopyVFSFileToFile)(item.c_str(), disk.c_str());
  EXPECT_EQ(2, ZEB_PLUGIN(VFSAPI_VFS_IOResult)());
  EXPECT_EQ(std::vector<std::string>{"release"}, log);
  log.clear();
  document.ReleaseStatus = S_OK;
  // The missing source makes the copy fail after the release. The handle must still be taken back,
  // and the file on disk keeps its earlier text.
  ZEB_PLUGIN(VFSAPI_CopyVFSFileToFile)((drive + ":\\missing.txt").c_str(), disk.c_str());
  EXPECT_EQ(2, ZEB_PLUGIN(VFSAPI_VFS_IOResult)());
  EXPECT_EQ((std::vector<std::string>{"release", "acquire"}), log);
  EXPECT_EQ("sheet from the store", ReadFile(disk));
}

TEST_F(ExportedFunctions, CopiesNeedTheWorkspaceAndItsOptions) {
  const std::string drive = Map(Dir() + "store");
  const std::string disk = Dir() + "a.txt";
  const std::string item = drive + ":\\a.txt";
  Write(disk, "a");
  auto copyIn = ZEB_PLUGIN(VFSAPI_CopyFileToVFSFile);

  copyIn(disk.c_str(), item.c_str(), "");  // no workspace
  EXPECT_EQ(2, ZEB_PLUGIN(VFSAPI_VFS_IOResult)());
  TFakeWorkspace workspace;
  workspace.HasOptions = false;
  Client.Workspace = &workspace;
  copyIn(disk.c_str(), item.c_str(), "");
  EXPECT_EQ(2, ZEB_PLUGIN(VFSAPI_VFS_IOResult)());
  // The workspace has its options again by the next call, so the missing client is the only reason
  // left for the failure.
  SetClient(nullptr);
  workspace.HasOptions = true;
  copyIn(disk.c_str(), item.c_str(), "");
  EXPECT_EQ(2, ZEB_PLUGIN(VFSAPI_VFS_IOResult)());
  EXPECT_FALSE(VFS_FileExists(item));

  // With client, workspace and options all present the same call succeeds, which shows that the
  // earlier failures came from what was missing and not from the paths.
  SetClient(&Client);
  copyIn(disk.c_str(), item.c_str(), "");
  EXPECT_EQ(0, ZEB_PLUGIN(VFSAPI_VFS_IOResult)());
  EXPECT_EQ("a", ReadItem(item));
}

}  // namespace
