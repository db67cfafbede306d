// Block file records, text-file records and streams over virtual items.
#include "VfsTestSupport.h"
#include "common/rt_FileUtil.h"
#include "vfs/VFSFileRecords.h"

namespace {

// Maps the drive Temp before a test body runs, so the tests address items as Temp:\name and need
// no disk path. They work through a record or stream, then judge the outcome by reading the item
// back or by taking the last-error code.
class TRecordTest : public TVFSTest {
 protected:
  void SetUp() override {
    TVFSTest::SetUp();
    Map("T", "Temp");
  }
  static TVFS_FileAttributes AttributesOf(const std::string& path) {
    TVFS_FileAttributes a;
    VFS_GetFileAttributesByName(path, a);
    return a;
  }
};

// A failed VFS_Reset leaves code 2 pending, and while it is pending both transfers do nothing and
// report 0 bytes. VFS_IOResult takes the code away, after which the same write goes through and
// reports 2.
TEST_F(TRecordTest, ResetOfAMissingItemBlocksTransfersUntilTheCodeIsRead) {
  for (int32_t mode : {VFS_MODE_READ, VFS_MODE_READWRITE}) {
    VFS_FileRec f{};
    ASSERT_TRUE(VFSAssignFile(f, "Temp:\\missing.txt"));
    f.Mode = mode;
    VFS_Reset(f);
    char buffer[4] = {};
    // Starting at -1 shows that a blocked transfer still sets the count to 0 and does not leave it
    // alone.
    int32_t done = -1;
    VFSBlockRead(f, buffer, 4, done);
    EXPECT_EQ(done, 0) << mode;
    VFSBlockWrite(f, "ab", 2, done);
    EXPECT_EQ(done, 0) << mode;
    EXPECT_EQ(VFS_IOResult(), 2) << mode;
    VFSBlockWrite(f, "ab", 2, done);
    EXPECT_EQ(done, 2) << mode;
    // The buffer now holds "ab". Closing in read mode drops it; a writing mode would store it and
    // create the item that the last check expects to be absent.
    f.Mode = VFS_MODE_READ;
    VFSCloseFile(f);
    EXPECT_EQ(f.Stream, nullptr);
  }
  EXPECT_FALSE(VFS_FileExists("Temp:\\missing.txt"));
}

TEST_F(TRecordTest, BlockTransfersSeekAndTruncate) {
  WriteItem("Temp:\\a.bin", "0123456789");
  VFS_FileRec f{};
  ASSERT_TRUE(VFSAssignFile(f, "Temp:\\a.bin"));
  EXPECT_EQ(f.Mode, 2);  // the process-wide open mode
  VFS_Reset(f);
  EXPECT_EQ(VFS_FileSize(f), 10);
  // The last argument picks the origin: 0 is the start, 1 the current position, 2 the end. Here 10
  // - 3 gives 7, so the read of 8 bytes below gets just the 3 that remain.
  VFS_Seek(f, -3, 2);
  EXPECT_EQ(VFS_FilePos(f), 7);
  char buffer[8] = {};
  int32_t done = 0;
  VFSBlockRead(f, buffer, 8, done);
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(done)), "789");
  EXPECT_TRUE(VFS_EOF(f));
  VFS_Seek(f, 4, 0);
  VFS_Seek(f, -5, 1);  // before the start: refused
  EXPECT_EQ(VFS_FilePos(f), 4);
  // The refused seek left the position at 4, so this moves to 5. The truncation then keeps
  // "01234", and the write continues from there.
  VFS_Seek(f, 1, 1);
  VFS_Truncate(f);
  VFSBlockWrite(f, "xy", 2, done);
  VFSCloseFile(f);
  EXPECT_EQ(VFS_IOResult(), 0);
  EXPECT_EQ(f.Name[0], '\0');
  EXPECT_EQ(ReadItem("Temp:\\a.bin"), "01234xy");
}

TEST_F(TRecordTest, RewriteKeepsOtherAttributesAndEmptiesAtOnce) {
  WriteItem("Temp:\\a.sch", "old");
  TVFS_FileAttributes described;
  described.Description = "kept";
  VFS_GetFileSystem("Temp:\\a.sch")->SetAttributes("Temp:\\a.sch", described, VFS_FIELD_DESCRIPTION);

  VFS_FileRec f{};
  ASSERT_TRUE(VFSAssignFile(f, "Temp:\\a.sch"));
  // Set to read on purpose: the check for VFS_MODE_WRITE below then proves that VFS_Rewrite
  // switches the mode itself.
  f.Mode = VFS_MODE_READ;
  VFS_Rewrite(f, "SCH");
  EXPECT_EQ(VFS_IOResult(), 0);
  EXPECT_EQ(f.Mode, VFS_MODE_WRITE);
  EXPECT_TRUE(VFS_EOF(f));
  EXPECT_EQ(ReadItem("Temp:\\a.sch"), "");  // before any write or the close
  TVFS_FileAttributes a = AttributesOf("Temp:\\a.sch");
  EXPECT_EQ(a.EditorName, "SCH");
  EXPECT_EQ(a.Description, "kept");
  VFSCloseFile(f);

  // The same call on an item that does not exist creates it and gives it the editor name.
  VFS_FileRec g{};
  ASSERT_TRUE(VFSAssignFile(g, "Temp:\\new.sch"));
  VFS_Rewrite(g, "SCH");
  EXPECT_EQ(AttributesOf("Temp:\\new.sch").EditorName, "SCH");
  VFSCloseFile(g);
  EXPECT_EQ(VFS_IOResult(), 0);
}

TEST_F(TRecordTest, NamesThatDoNotFitAreRefused) {
  VFS_FileRec f{};
  const std::string fits = "Temp:\\" + std::string(1023 - 6, 'a');
  const std::string tooLong = "Temp:\\" + std::string(1024 - 6, 'a');
  EXPECT_FALSE(VFSAssignFile(f, tooLong));
  EXPECT_EQ(VFS_IOResult(), 2);
  EXPECT_EQ(f.Stream, nullptr);
  EXPECT_TRUE(VFSAssignFile(f, fits));
  EXPECT_EQ(std::string(f.Name), fits);
  // Read mode lets the record close without storing anything under the long name.
  f.Mode = VFS_MODE_READ;
  VFSCloseFile(f);

  TTextRec t;
  VFSAssign(t, "Temp:\\" + std::string(253, 'b'));  // 259 bytes: fits
  EXPECT_EQ(TextRewrite(t), 0);
  EXPECT_EQ(TextClose(t), 0);
  // 6 + 254 is 260 bytes, one too many. The refusal shows first as an empty name, then as code 2
  // from TextRewrite, with the record still closed.
  VFSAssign(t, "Temp:\\" + std::string(254, 'b'));
  EXPECT_EQ(t.Name[0], '\0');
  EXPECT_EQ(TextRewrite(t), 2);
  EXPECT_EQ(VFS_IOResult(), 2);
  EXPECT_EQ(t.Mode, fmClosed);
}

TEST_F(TRecordTest, TheProcessWideOpenModeSetsTheRecordMode) {
  for (int mode : {fmOpenRead, fmOpenWrite, fmOpenReadWrite}) {
    VFS_FileRec f{};
    SetFileMode(mode);
    // The record takes its mode over at the assignment, so SetFileMode has to come before it.
    VFSAssignFile(f, "Temp:\\x");
    EXPECT_EQ(f.Mode, mode);
    f.Mode = VFS_MODE_READ;
    VFSCloseFile(f);
  }
  // The setting outlives the test. Other tests count on read-write, such as the one expecting a
  // mode of 2 after VFSAssignFile.
  SetFileMode(fmOpenReadWrite);
}

// When the write-back is refused, VFSCloseFile keeps both stream and name, so the data is still at
// hand for the caller.
TEST_F(TRecordTest, ARefusedWriteBackKeepsTheRecordOpen) {
  Map("N;noload", "NoLoad");
  VFSCreateFile("NoLoad:\\a.txt", "TEXT", "");
  VFS_FileRec f{};
  ASSERT_TRUE(VFSAssignFile(f, "NoLoad:\\a.txt"));
  f.Mode = VFS_MODE_WRITE;
  int32_t done = 0;
  VFSBlockWrite(f, "abc", 3, done);
  VFSCloseFile(f);
  EXPECT_EQ(VFS_IOResult(), 2);
  ASSERT_NE(f.Stream, nullptr);
  EXPECT_EQ(std::string(f.Name), "NoLoad:\\a.txt");
  // The record still owns the stream after the failed close, so the test has to free it itself.
  delete f.Stream;
}

TEST_F(TRecordTest, TextFilesWriteReadAndAppendLines) {
  TTextRec t;
  VFSAssign(t, "Temp:\\lines.txt");
  ASSERT_EQ(TextRewrite(t), 0);
  EXPECT_EQ(TextWriteLn(t, "first"), 0);
  EXPECT_EQ(TextWrite(t, "sec"), 0);
  EXPECT_EQ(TextWriteLn(t, "ond"), 0);
  EXPECT_EQ(TextClose(t), 0);
  EXPECT_EQ(ReadItem("Temp:\\lines.txt"), "first\r\nsecond\r\n");
  EXPECT_EQ(AttributesOf("Temp:\\lines.txt").EditorName, "TEXT");

  // No new VFSAssign is needed: unlike the block record, the text record keeps its name over
  // TextClose.
  ASSERT_EQ(TextAppend(t), 0);
  EXPECT_EQ(TextWriteLn(t, "third"), 0);
  EXPECT_EQ(TextClose(t), 0);
  EXPECT_EQ(ReadItem("Temp:\\lines.txt"), "first\r\nsecond\r\nthird\r\n");

  // Both line ends are accepted when reading. The empty line between them is kept, and "last"
  // counts as a line although nothing ends it.
  WriteItem("Temp:\\mixed.txt", "a\nb\r\n\nlast");
  VFSAssign(t, "Temp:\\mixed.txt");
  ASSERT_EQ(TextReset(t), 0);
  std::vector<std::string> lines;
  while (!TextEOF(t)) {
    std::string line;
    EXPECT_EQ(TextReadLn(t, line), 0);
    lines.push_back(line);
  }
  EXPECT_EQ(TextClose(t), 0);
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "", "last"}));
  EXPECT_EQ(ReadItem("Temp:\\mixed.txt"), "a\nb\r\n\nlast");

  VFSAssign(t, "Temp:\\absent.txt");
  EXPECT_EQ(TextReset(t), 2);
  EXPECT_EQ(VFS_IOResult(), 2);
  EXPECT_EQ(TextAppend(t), 2);
  VFS_IOResult();
}

TEST_F(TRecordTest, TextLinesLongerThanTheBufferSurvive) {
  const std::string longLine(70000, 'x');
  TTextRec t;
  VFSAssign(t, "Temp:\\long.txt");
  ASSERT_EQ(TextRewrite(t), 0);
  EXPECT_EQ(TextWriteLn(t, longLine), 0);
  EXPECT_EQ(TextWriteLn(t, "end"), 0);
  EXPECT_EQ(TextClose(t), 0);
  ASSERT_EQ(TextReset(t), 0);
  std::string line;
  EXPECT_EQ(TextReadLn(t, line), 0);
  EXPECT_EQ(line, longLine);
  EXPECT_EQ(TextReadLn(t, line), 0);
  EXPECT_EQ(line, "end");
  EXPECT_TRUE(TextEOF(t));
  EXPECT_EQ(TextClose(t), 0);
}

// The write-back happens in the destructor, so the streams sit in blocks of their own that end
// before the item is checked.
TEST_F(TRecordTest, StreamsWriteBackAsTheirModeSays) {
  WriteItem("Temp:\\a.txt", "original");
  {
    TVFS_Stream read("Temp:\\a.txt", VFS_MODE_READ);
    char buffer[8];
    EXPECT_EQ(read.Read(buffer, 8), 8);
    read.SetPosition(0);
    // A stream opened for reading still accepts writes in memory and turns dirty, but its
    // destruction discards them.
    read.Write("changed!", 8);
    EXPECT_TRUE(read.IsDirty());
  }
  EXPECT_EQ(ReadItem("Temp:\\a.txt"), "original");
  {
    TVFS_Stream both("Temp:\\a.txt", VFS_MODE_READWRITE | fmShareDenyWrite);
    EXPECT_FALSE(both.IsDirty());
    both.Seek(0, TSeekOrigin::soEnd);
    both.Write("+", 1);
  }
  EXPECT_EQ(ReadItem("Temp:\\a.txt"), "original+");
  {
    TVFS_Stream create("Temp:\\created.bin", VFS_STREAM_CREATE);
    // A created stream is dirty from the start, so the empty item is written back even though
    // nothing was put into it.
    EXPECT_TRUE(create.IsDirty());
  }
  EXPECT_EQ(VFS_IOResult(), 0);
  EXPECT_EQ(AttributesOf("Temp:\\created.bin").EditorName, "Unknown");
  EXPECT_EQ(ReadItem("Temp:\\created.bin"), "");
  {
    TVFS_Stream nowhere("Nope:\\x", VFS_MODE_READ);
    // Peeking leaves the code in place, which is why VFS_IOResult can still return 2 after the
    // block.
    EXPECT_EQ(VFS_PeekLastError(), 2);
    EXPECT_FALSE(nowhere.HasContent());
    char c;
    EXPECT_EQ(nowhere.Read(&c, 1), 0);
  }
  EXPECT_EQ(VFS_IOResult(), 2);
}

TEST_F(TRecordTest, StreamsLoadAndSaveDiskFiles) {
  WriteFile(Dir() + "in.txt", "from disk");
  {
    TVFS_Stream stream("Temp:\\s.txt", VFS_STREAM_CREATE);
    EXPECT_FALSE(stream.LoadFromFile(Dir() + "missing"));
    EXPECT_TRUE(stream.LoadFromFile(Dir() + "in.txt"));
    EXPECT_TRUE(stream.SaveToFile(Dir() + "out.txt"));
    EXPECT_FALSE(stream.SaveToFile(Dir() + "no/such/out.txt"));
  }
  EXPECT_EQ(ReadItem("Temp:\\s.txt"), "from disk");
  EXPECT_EQ(ReadFile(Dir() + "out.txt"), "from disk");
}

// A destructor has no result to return, so the code left behind is the one sign that the content
// was not stored.
TEST_F(TRecordTest, ARefusedStreamWriteBackLeavesTheCodeSet) {
  Map("N;noload", "NoLoad");
  { TVFS_Stream stream("NoLoad:\\a.txt", VFS_STREAM_CREATE); }
  EXPECT_EQ(VFS_IOResult(), 2);
  EXPECT_TRUE(VFS_FileExists("NoLoad:\\a.txt"));  // created, but nothing could be written
}

}  // namespace
