// The compound-file wrapper: storage object chains, shared holders of open sub-storages, names,
// searches, the create-when-missing flag, the read-only retry, temporary files, streams and status.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "tests/support/TestFolders.h"
#include "vfs/kinds/UQSStructuredStorage.h"

namespace {

// Rewinds before reading, because a stream that was just written stands at its end. The string is
// sized from GetSize and Read's count is not checked, so a short read would show up as trailing
// zero bytes in the caller's comparison.
std::string Text(TQSStgStream& stream) {
  stream.Seek(0, soBeginning);
  std::string bytes(static_cast<size_t>(stream.GetSize()), '\0');
  stream.Read(bytes.data(), static_cast<int64_t>(bytes.size()));
  return bytes;
}

// Each test gets its own folder and builds the wrapped file itself, so nothing in one test depends
// on what another left on disk.
class StructuredStorage : public ::testing::Test {
 protected:
  // The fault hook is set through a free function and outlives the fixture object. Clearing it
  // here covers a test that ends, for instance by an exception, before reaching its own reset.
  void TearDown() override { SetCompoundFileFaultHook(nullptr); }
  TTestFolder Dir;
  // Initialised from Dir, so it has to stay declared after it: members are initialised in
  // declaration order.
  std::string File = Dir / "wrapped.cf";
};

TEST_F(StructuredStorage, APathOpensEachStorageAndTheStreamOutlivesTheRoot) {
  // Declared outside the block so that it is still there after root and b have been destroyed.
  std::unique_ptr<TQSStgStream> stream;
  {
    auto root = TQSStgStorage::CreateNew(File);
    auto b = root->CreateStorage("A", false)->CreateStorage("B", false);
    b->CreateStream("Stream", false)->Write("content", 7);
    stream = root->OpenStream("A\\B\\Stream");
    ASSERT_NE(nullptr, stream->Parent());
    EXPECT_EQ("B", stream->Parent()->Info().Name());
    EXPECT_EQ("A", stream->Parent()->Parent()->Info().Name());
    EXPECT_TRUE(stream->Parent()->Parent()->Parent()->IsRootStorage());
  }
  // The root object and everything opened on the way are gone; the stream's own chain holds the file.
  EXPECT_EQ("content", Text(*stream));
  // After "content" (7 bytes) the write lands at offset 7 and makes the stream 8 bytes long.
  stream->Seek(0, soEnd);
  stream->Write("!", 1);
  // The stream's chain is the last holder of the file, so it is let go before the file is opened a
  // second time below.
  stream.reset();
  auto root = TQSStgStorage::CreateExisting(File);
  EXPECT_EQ("content!", Text(*root->OpenStream("A\\B\\Stream")));
}

TEST_F(StructuredStorage, OpeningAnOpenSubStorageAgainSharesItsHolder) {
  auto root = TQSStgStorage::CreateNew(File);
  root->CreateStorage("Sub", false)->CreateStream("s", false);
  auto first = root->OpenStorage("Sub");
  // The other spelling must lead to the same holder, since element names are matched without
  // regard to case.
  auto second = root->OpenStorage("SUB");
  EXPECT_EQ(first->Internal(), second->Internal());
  // Asking for exclusive access with an explicit mode still has to yield the holder that is
  // already open, not a failure or a second one.
  auto third = root->OpenStorageEx("Sub", STGM_SHARE_EXCLUSIVE | STGM_READWRITE);
  EXPECT_EQ(first->Internal(), third->Internal());
  // A stream below it through a path shares it too.
  auto stream = root->OpenStream("Sub\\s");
  EXPECT_EQ(first->Internal(), stream->Parent()->Internal());
  auto clone = first->Clone();
  EXPECT_EQ(first->Internal(), clone->Internal());
  // Dropping two of the users must not close the shared holder: third, clone and stream still
  // refer to it, and the search below goes through it.
  first.reset();
  second.reset();
  EXPECT_TRUE(third->FindFirstName(kQSStgFindAll, "S", *std::make_unique<TQSStgSearchRec>()));
}

TEST_F(StructuredStorage, NamesOfMoreThanThirtyOneCharactersAreRefusedByTheWrapper) {
  auto root = TQSStgStorage::CreateNew(File);
  // 31 characters is the longest name accepted; the 32 characters of tooLong are the first length
  // refused.
  EXPECT_NE(nullptr, root->CreateStream(std::string(31, 'x'), false));
  const std::string tooLong(32, 'y');
  // Each action must fail on the length alone. The third uses a path through "A", which does not
  // exist, and still expects the length message, so the names are checked before the path is
  // walked.
  for (const auto& action : std::vector<std::function<void()>>{
           [&] { root->CreateStream(tooLong, false); },
           [&] { root->CreateStorage(tooLong, false); },
           [&] { root->OpenStream("A\\" + tooLong); },
           [&] { root->DestroyElement(tooLong); },
       }) {
    try {
      action();
      ADD_FAILURE() << "a 32-character name was taken";
    } catch (const EQSStgException& e) {
      EXPECT_EQ("STG: Name greater than 31 characters - \"" + tooLong + "\"", e.Message());
      // Zero marks a refusal by the wrapper itself, in contrast to the engine codes expected in
      // the next test.
      EXPECT_EQ(0u, e.FHResult);
    }
  }
}

TEST_F(StructuredStorage, FailuresCarryTheEngineCodeAndTheName) {
  auto root = TQSStgStorage::CreateNew(File);
  try {
    root->OpenStream("Missing");
    ADD_FAILURE();
  } catch (const EQSStgException& e) {
    EXPECT_EQ(STG_E_FILENOTFOUND, e.FHResult);
    EXPECT_EQ("STG: \"Missing\" could not be found.", e.Message());
  }
  root->CreateStream("s", false);
  try {
    // The stream made just before has already been released, so this failure comes from the
    // existing name and not from an open stream.
    root->CreateStream("s", false);
    ADD_FAILURE();
  } catch (const EQSStgException& e) {
    EXPECT_EQ(STG_E_FILEALREADYEXISTS, e.FHResult);
  }
  EXPECT_NE(nullptr, root->CreateStream("s", true));  // overwriting
  // Here the create-when-missing flag is given to a creating call, which must throw; the opening
  // calls accept it.
  EXPECT_THROW(TQSStgStorage::CreateNewEx(Dir / "other.cf", 0x1012 | QS_STGM_CREATEWHENMISSING), EQSStgException);
}

TEST_F(StructuredStorage, SearchesListTheKindsAskedAndFindANameInAnyCase) {
  auto root = TQSStgStorage::CreateNew(File);
  root->CreateStorage("Folder", false);
  root->CreateStream("Data", false);
  root->CreateStream("More", false);
  // The record carries the state of the search from FindFirst through FindNext to FindClose, and
  // can be used for the next search after that.
  TQSStgSearchRec rec;
  std::vector<std::string> streams;
  for (bool more = root->FindFirst(QSStgFind(stgfsStream), rec); more; more = root->FindNext(rec)) {
    EXPECT_EQ(stgtyStream, rec.info->SType());
    streams.push_back(rec.info->Name());
  }
  root->FindClose(rec);
  // The comparison also fixes the order, "Data" before "More", and shows that the storage "Folder"
  // was filtered out.
  EXPECT_EQ((std::vector<std::string>{"Data", "More"}), streams);
  EXPECT_TRUE(root->FindFirst(QSStgFind(stgfsStorage), rec));
  EXPECT_EQ("Folder", rec.info->Name());
  EXPECT_FALSE(root->FindNext(rec));
  root->FindClose(rec);
  EXPECT_TRUE(root->FindFirstName(kQSStgFindAll, "dATA", rec));
  EXPECT_FALSE(rec._system);
  // The kind filter applies to a search by name too: "Data" exists, but as a stream, so a search
  // for storages does not find it.
  EXPECT_FALSE(root->FindFirstName(QSStgFind(stgfsStorage), "data", rec));
}

TEST_F(StructuredStorage, CreateWhenMissingCreatesOnlyWhenAsked) {
  auto root = TQSStgStorage::CreateNew(File);
  EXPECT_THROW(root->OpenStreamEx("New", STGM_SHARE_EXCLUSIVE | STGM_READWRITE), EQSStgException);
  auto stream = root->OpenStreamEx("New", STGM_SHARE_EXCLUSIVE | STGM_READWRITE | QS_STGM_CREATEWHENMISSING);
  ASSERT_NE(nullptr, stream);
  // Released first, so that the search shows the element exists in the root without an open stream
  // behind it.
  stream.reset();
  EXPECT_TRUE(root->FindFirstName(kQSStgFindAll, "New", *std::make_unique<TQSStgSearchRec>()));
  auto storage = root->OpenStorageEx("NewFolder", STGM_SHARE_EXCLUSIVE | STGM_READWRITE | QS_STGM_CREATEWHENMISSING);
  EXPECT_EQ("NewFolder", storage->Info().Name());
}

TEST_F(StructuredStorage, AFileThatCannotBeWrittenOpensForReading) {
  {
    auto root = TQSStgStorage::CreateNew(File);
    root->CreateStorage("Sub", false)->CreateStream("s", false)->Write("abc", 3);
  }
  // The tests run as root, so the refused write access is injected.
  SetCompoundFileFaultHook([](TCompoundFileStep step) { return step == TCompoundFileStep::OpenForWriting ? EACCES : 0; });
  // Only the step that opens for writing is made to fail, so the call can still succeed by opening
  // the file for reading.
  auto root = TQSStgStorage::CreateExisting(File);
  // Cleared straight away, so that the refusals below come from the read-only open and not from
  // the hook.
  SetCompoundFileFaultHook(nullptr);
  // Opened for reading: sub-storages and streams open read-only on the retries.
  auto stream = root->OpenStream("Sub\\s");
  EXPECT_EQ("abc", Text(*stream));
  EXPECT_THROW(stream->Write("x", 1), EQSStgException);
  EXPECT_THROW(root->CreateStream("t", false), EQSStgException);
}

TEST_F(StructuredStorage, AFileMadeByAnotherWriterOpensWithCreateExisting) {
  // The compound format normally keeps streams under 4096 bytes in the mini stream and larger ones
  // in ordinary sectors, so 12 and 300000 bytes exercise both ways of reading.
  const std::string small = "a small file", large(300000, 'L');
  WriteTestFile(Dir / "Folder/small.txt", small);
  WriteTestFile(Dir / "Folder/large.bin", large);
  // Changing into the folder first keeps the argument relative, which gives the storage the plain
  // name "Folder" that the paths below use.
  FILE* gsf = ::popen(("cd '" + Dir.Path() + "' && gsf createole '" + File + "' Folder 2>&1").c_str(), "r");
  ASSERT_NE(nullptr, gsf);
  char line[512];
  // The output is read to its end so that the tool cannot block on a full pipe or be cut off while
  // writing; pclose then yields its exit status.
  while (std::fgets(line, sizeof line, gsf)) {
  }
  ASSERT_EQ(0, ::pclose(gsf));
  auto root = TQSStgStorage::CreateExisting(File);
  EXPECT_EQ(small, Text(*root->OpenStream("Folder\\small.txt")));
  EXPECT_EQ(large, Text(*root->OpenStream("Folder\\large.bin")));
}

TEST_F(StructuredStorage, ATemporaryFileIsGoneAfterRelease) {
  TScopedEnv tmp("TMPDIR", Dir.Path());
  auto root = TQSStgStorage::CreateTemporary();
  // Copied out now, because the root that knows the name is gone when the path is checked again.
  const std::string path = root->Info().Name();
  EXPECT_TRUE(std::filesystem::exists(path));
  root->CreateStream("s", false)->Write("x", 1);
  root.reset();
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(StructuredStorage, StreamsSeekFromEachOriginAndCloneWithTheirOwnPosition) {
  auto root = TQSStgStorage::CreateNew(File);
  auto stream = root->CreateStream("s", false);
  EXPECT_EQ(10, stream->Write("0123456789", 10));
  // A null buffer transfers nothing and answers 0, whatever count is passed.
  EXPECT_EQ(0, stream->Write(nullptr, 5));
  EXPECT_EQ(0, stream->Read(nullptr, 5));
  EXPECT_EQ(2, stream->Seek(2, soBeginning));
  // Relative to the current position: 2 + 3 = 5. From the end of the 10 bytes, -2 then gives 8.
  EXPECT_EQ(5, stream->Seek(3, soCurrent));
  EXPECT_EQ(8, stream->Seek(-2, soEnd));
  // An unknown origin answers 0 but does not move the stream, which is why Position still reports
  // 8.
  EXPECT_EQ(0, stream->Seek(1, static_cast<TSeekOrigin>(7)));
  EXPECT_EQ(8, stream->Position());
  // The clone starts at the position of its source, 8, and moves on its own from there.
  auto clone = stream->Clone();
  char c = 0;
  clone->Read(&c, 1);
  EXPECT_EQ('8', c);
  clone->Seek(0, soBeginning);
  stream->Read(&c, 1);
  EXPECT_EQ('8', c);  // the first keeps its own position
  // Content and size are shared although positions are not: cutting through one stream is seen
  // through the other.
  stream->SetSize(4);
  EXPECT_EQ(4, clone->GetSize());
  EXPECT_EQ("0123", Text(*clone));
  EXPECT_EQ(stgtyStream, clone->Info().SType());
  EXPECT_EQ(4, clone->Info().Size());
}

TEST_F(StructuredStorage, ElementTimesAreLocalInTheInfoAndUtcInTheFile) {
  auto root = TQSStgStorage::CreateNew(File);
  root->CreateStorage("Sub", false);
  const TDateTime created = EncodeDateTime(2020, 3, 4, 5, 6, 7, 0), modified = EncodeDateTime(2021, 8, 9, 10, 11, 12, 0);
  // The access time is passed as null; the info is expected to answer the modification time in its
  // place.
  root->SetElementTimes("Sub", &created, nullptr, &modified);
  TQSStgSearchRec rec;
  ASSERT_TRUE(root->FindFirst(QSStgFind(stgfsStorage), rec));
  // The times are counted in days, so the tolerance of 1e-8 is a little under one millisecond.
  EXPECT_NEAR(created, rec.info->CreateTime(), 1e-8);
  EXPECT_NEAR(modified, rec.info->LastModTime(), 1e-8);
  EXPECT_NEAR(modified, rec.info->LastAccessTime(), 1e-8);
  EXPECT_EQ(QSLocalToFileTime(modified), rec.info->Info().Modified);
  // Converts the stored count of 100-nanosecond steps since 1601 into days and shifts it to the
  // zero day of TDateTime, so the stored value can be compared with the UTC time directly.
  EXPECT_NEAR(LocalToUtcDateTime(modified), rec.info->Info().Modified / 864000000000.0 - 109205.0, 1e-8);
  root->FindClose(rec);
}

TEST_F(StructuredStorage, CopyMoveRenameAndDestroyElements) {
  auto root = TQSStgStorage::CreateNew(File);
  auto a = root->CreateStorage("A", false);
  a->CreateStream("x", false)->Write("xx", 2);
  auto b = root->CreateStorage("B", false);
  a->CopyElementTo("x", *b, "copy");
  // The copy comes first because the move takes "x" out of A. B then holds "copy" and "moved", and
  // after the rename and the removal exactly one element, while A is empty.
  a->MoveElementTo("x", *b, "moved");
  b->RenameElement("moved", "renamed");
  b->DestroyElement("copy");
  TQSStgSearchRec rec;
  EXPECT_FALSE(a->FindFirst(kQSStgFindAll, rec));
  ASSERT_TRUE(b->FindFirst(kQSStgFindAll, rec));
  EXPECT_EQ("renamed", rec.info->Name());
  EXPECT_FALSE(b->FindNext(rec));
  auto other = TQSStgStorage::CreateNew(Dir / "other.cf");
  // Copies the whole tree, which the nested path below proves by reading a stream inside a
  // sub-storage.
  root->CopyTo(*other);
  EXPECT_EQ("xx", Text(*other->OpenStream("B\\renamed")));
}

}  // namespace
