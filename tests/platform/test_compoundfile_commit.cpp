// Commit and revert of the compound-file engine: transacted and direct opens, commits failing at
// each write step, and a 100 MB stream (more FAT sectors than the header lists) whose sectors the
// next one reuses.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/CompoundFile.h"
#include "tests/platform/CompoundFileTestSupport.h"
#include "tests/support/TestFolders.h"

namespace {

using cfb_test::kChild;
using cfb_test::kExclusive;

using cfb_test::Content;

// A look at the file on disk beside a writer that holds it.
constexpr uint32_t kPeek = STGM_DIRECT_SWMR | STGM_SHARE_DENY_NONE | STGM_READ;

// Opens the file anew without taking a lock, so it works beside an exclusive holder and sees what
// has been written, not the changes pending in that holder.
std::map<std::string, std::string> OnDisk(const std::string& file) {
  auto root = TCompoundStorage::OpenFile(file, kPeek);
  return cfb_test::ReadTree(*root);
}

// STGM_CREATE replaces a stream of the same name, which Change needs for "a". The stream is
// released on return, and in a direct open that commits it.
void Put(TCompoundStorage& storage, const std::string& name, const std::string& content) {
  auto stream = storage.CreateStream(name, kChild | STGM_CREATE);
  stream->Write(content.data(), content.size());
}

// Must match what WriteCommitted writes, since the tests compare the file with this map.
const std::map<std::string, std::string> kCommitted = {{"a", "first"}, {"big", Content(9000, 1)}, {"S\\", ""}};

// No Commit is needed: the open is direct, and each element is released before the root.
void WriteCommitted(const std::string& file) {
  auto root = TCompoundStorage::CreateFile(file, kExclusive);
  Put(*root, "a", "first");
  Put(*root, "big", Content(9000, 1));
  root->CreateStorage("S", kChild);
}

// What the file holds after Change.
const std::map<std::string, std::string> kChanged = {
    {"a", "second, longer than the first"}, {"new", Content(20000, 2)}, {"T\\", ""}};

// Changes of every kind, kept pending in a transacted open.
void Change(TCompoundStorage& root) {
  Put(root, "a", "second, longer than the first");
  root.DestroyElement("big");
  root.RenameElement("S", "T");
  // While this is pending, the committed file must still read back "big", so the new content may
  // not overwrite sectors that the last commit uses.
  Put(root, "new", Content(20000, 2));
}

TEST(CompoundFileCommit, ATransactedFileRevertedOrClosedWithoutCommitStaysAsCommitted) {
  TTestFolder dir;
  const std::string file = dir / "t.cf";
  WriteCommitted(file);
  {
    auto root = TCompoundStorage::OpenFile(file, kExclusive | STGM_TRANSACTED);
    Change(*root);
    // The changes are visible through the root only; the disk still shows the last commit.
    EXPECT_EQ(kCommitted, OnDisk(file));
    auto stream = root->OpenStream("new", kChild);
    root->Revert();
    EXPECT_EQ(kCommitted, cfb_test::ReadTree(*root));
    // An element made after the commit is gone.
    EXPECT_EQ(STG_E_REVERTED, [&] {
      try {
        stream->Size();
      } catch (const ECompoundFileError& e) {
        return e.Code();
      }
      return 0u;
    }());
    // This works only if the revert was complete: "big" and "S" must exist again to be destroyed
    // and renamed. The root is then released without a commit, which drops the changes.
    Change(*root);
  }
  EXPECT_EQ(kCommitted, OnDisk(file));
  {
    auto root = TCompoundStorage::OpenFile(file, kExclusive | STGM_TRANSACTED);
    Change(*root);
    root->Commit();
  }
  const auto& changed = kChanged;
  EXPECT_EQ(changed, OnDisk(file));
  EXPECT_EQ(changed, cfb_test::OlefileTree(file));
}

TEST(CompoundFileCommit, ADirectFileHoldsEachChangeAfterTheCall) {
  TTestFolder dir;
  const std::string file = dir / "d.cf";
  WriteCommitted(file);
  auto root = TCompoundStorage::OpenFile(file, kExclusive);
  auto expected = kCommitted;
  root->CreateStorage("U", kChild);
  expected["U\\"] = "";
  // The root stays open during these checks, so the content must have reached the disk by the end
  // of the call, not at the release.
  EXPECT_EQ(expected, OnDisk(file));
  root->RenameElement("a", "b");
  expected.erase("a");
  expected["b"] = "first";
  EXPECT_EQ(expected, OnDisk(file));
  root->DestroyElement("big");
  expected.erase("big");
  EXPECT_EQ(expected, OnDisk(file));
  {
    auto stream = root->CreateStream("c", kChild);
    stream->Write("12345", 5);
    // Makes the first five bytes visible on disk while the stream is still open. The three bytes
    // written after it are left to the release at the end of the scope.
    stream->Commit();
    expected["c"] = "12345";
    EXPECT_EQ(expected, OnDisk(file));
    stream->Write("678", 3);
  }
  // Released, the changed stream is committed.
  expected["c"] = "12345678";
  EXPECT_EQ(expected, OnDisk(file));
}

class CompoundFileFailedCommit : public ::testing::TestWithParam<TCompoundFileStep> {
 protected:
  // Clears the hook even when a test ends early; otherwise the injected fault would reach the
  // tests after it.
  void TearDown() override { SetCompoundFileFaultHook(nullptr); }
};

TEST_P(CompoundFileFailedCommit, LeavesThePreviousCommitAndCanBeRevertedOrRetried) {
  TTestFolder dir;
  const std::string file = dir / "f.cf";
  WriteCommitted(file);
  auto root = TCompoundStorage::OpenFile(file, kExclusive | STGM_TRANSACTED);
  Change(*root);
  const TCompoundFileStep failing = GetParam();
  // Just the step under test fails, so the steps before it have already run when the commit breaks
  // off.
  SetCompoundFileFaultHook([failing](TCompoundFileStep step) { return step == failing ? ENOSPC : 0; });
  uint32_t code = 0;
  try {
    root->Commit();
  } catch (const ECompoundFileError& e) {
    code = e.Code();
    EXPECT_NE(std::string::npos, std::string(e.what()).find(file)) << e.what();
  }
  SetCompoundFileFaultHook(nullptr);
  // ENOSPC is reported as a full medium. A commit that did not throw would leave the code at 0 and
  // fail here.
  EXPECT_EQ(STG_E_MEDIUMFULL, code);
  // Whichever step failed, the file must still read as the old commit, also for the independent
  // reader.
  EXPECT_EQ(kCommitted, OnDisk(file));
  EXPECT_EQ(kCommitted, cfb_test::OlefileTree(file));
  // The changes are still pending: a second commit writes them; a revert would have dropped them.
  root->Commit();
  // After a successful commit nothing is pending, so the revert must leave the new content in
  // place.
  root->Revert();
  const auto& changed = kChanged;
  EXPECT_EQ(changed, OnDisk(file));
  // The second round starts from the new commit and ends in a revert instead of a retry.
  Put(*root, "a", "third");
  root->DestroyElement("new");
  SetCompoundFileFaultHook([failing](TCompoundFileStep step) { return step == failing ? EIO : 0; });
  EXPECT_THROW(root->Commit(), ECompoundFileError);
  SetCompoundFileFaultHook(nullptr);
  // Reverting must also clear what the failed commit left in memory, so the open root and the disk
  // are both compared.
  root->Revert();
  EXPECT_EQ(changed, cfb_test::ReadTree(*root));
  EXPECT_EQ(changed, OnDisk(file));
}

INSTANTIATE_TEST_SUITE_P(Steps, CompoundFileFailedCommit,
                         ::testing::Values(TCompoundFileStep::Data, TCompoundFileStep::Directory,
                                           TCompoundFileStep::Tables, TCompoundFileStep::Flush,
                                           TCompoundFileStep::Header));

TEST(CompoundFileCommit, AHundredMegabyteStreamReadsBackAndItsSectorsAreReused) {
  TTestFolder dir;
  const std::string file = dir / "large.cf";
  constexpr size_t kChunk = 1 << 20;
  constexpr size_t kChunks = 100;
  // Each chunk takes its index as seed, so chunks that were swapped or repeated would be noticed
  // on reading.
  auto write = [&](TCompoundStorage& root, const std::string& name) {
    auto stream = root.CreateStream(name, kChild);
    for (size_t i = 0; i < kChunks; ++i) {
      const std::string chunk = Content(kChunk, static_cast<uint32_t>(i));
      ASSERT_EQ(kChunk, stream->Write(chunk.data(), chunk.size()));
    }
  };
  // Version 3 is named because its 512-byte sectors make the FAT large enough to overflow the
  // header's list.
  auto root = TCompoundStorage::CreateFile(file, kExclusive, 3);
  write(*root, "first");
  const auto size = std::filesystem::file_size(file);
  EXPECT_GE(size, kChunk * kChunks);
  // 100 MB in 512-byte sectors needs about 1600 FAT sectors: the header lists 109, DIFAT sectors the rest.
  cfb_test::TRawFile raw(file);
  // 0x2C counts the FAT sectors and 0x48 the DIFAT sectors. 100 MB are 204800 sectors, and 128
  // entries fit in a FAT sector, which gives 1600; about 1491 of them are listed outside the
  // header.
  EXPECT_GT(raw.U32(0x2C), 109u);
  EXPECT_GT(raw.U32(0x48), 0u);
  {
    auto reader = TCompoundStorage::OpenFile(file, kPeek);
    auto stream = reader->OpenStream("first", STGM_SHARE_EXCLUSIVE | STGM_READ);
    std::string chunk(kChunk, '\0');
    for (size_t i = 0; i < kChunks; ++i) {
      ASSERT_EQ(kChunk, stream->Read(chunk.data(), chunk.size()));
      // Comparing inside ASSERT_TRUE makes a failure print the chunk number and not two strings of
      // a megabyte.
      ASSERT_TRUE(chunk == Content(kChunk, static_cast<uint32_t>(i))) << "chunk " << i;
    }
    // At the end a read answers 0 bytes and does not throw.
    EXPECT_EQ(0u, stream->Read(chunk.data(), 1));
  }
  root->DestroyElement("first");
  write(*root, "second");
  // "second" is as long as "first", so the file need not grow if the freed sectors are taken
  // again.
  EXPECT_LE(std::filesystem::file_size(file), size);
  root.reset();
  auto reader = TCompoundStorage::OpenFile(file, STGM_SHARE_DENY_WRITE);
  EXPECT_EQ(kChunk * kChunks, reader->OpenStream("second", STGM_SHARE_EXCLUSIVE)->Size());
}

}  // namespace
