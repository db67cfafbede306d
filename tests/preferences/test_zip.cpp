// The ZIP wrapper over the platform's ZIP layer: packing with and without folders, listing, testing,
// a failed write keeping the old archive, names beyond one code page, and archives whose entries
// would land outside the target folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/AtomicFile.h"
#include "platform/ZipArchive.h"
#include "preferences/XCeedZip.h"
#include "tests/support/TestFolders.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own FRoot folder, and paths are built below it, so tests can reuse names such
// as "out.zip" without meeting each other's files.
class ZipTest : public ::testing::Test {
 protected:
  // The hook is global and the lambda installed in one test refers to that test's locals, so it
  // must be cleared even when an ASSERT leaves the test early.
  ~ZipTest() override { SetAtomicReplaceFaultHook(nullptr); }

  // Creates the parent folders first. The temporary stream closes at the end of its statement, so
  // the file is complete when the path is returned.
  std::string Write(const std::string& relative, const std::string& bytes) {
    const std::string path = FRoot / relative;
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // A failed read is reported but doesn't stop the test; the caller then compares whatever bytes
  // were delivered.
  static std::string Read(const std::string& path) {
    std::string bytes, error;
    EXPECT_TRUE(ReadWholeFile(path, bytes, error)) << error;
    return bytes;
  }
  static std::vector<std::string> Names(TXCeedZip& zip) {
    std::vector<std::string> names;
    EXPECT_EQ(xcsSuccess, zip.List());
    for (int i = 0; i < zip.ListResults.Count(); ++i) names.push_back(zip.ListResults.Strings(i));
    return names;
  }
  std::string Path(const std::string& relative) const { return FRoot / relative; }

  TTestFolder FRoot;
};

TEST_F(ZipTest, ZipFilesStoresBareNamesSkipsMissingFilesAndListsAfterClearing) {
  const std::string a = Write("src/one/a.txt", "alpha");
  // The explicit length is needed because the literal starts with a NUL; without it the string
  // would be empty and nothing would show whether binary data survives.
  const std::string b = Write("src/two/b.bin", std::string("\0\x01\x02", 3));
  const std::string archive = Path("out.zip");
  // The missing path stands between two real ones, so success here also shows that packing goes on
  // after it.
  EXPECT_EQ(xcsSuccess, ZipFiles(archive, {a, Path("src/missing.txt"), b}, false));

  TXCeedZip zip(archive);
  EXPECT_TRUE(zip.TestZip());
  // Names compares the whole list, so this stale line would show up as an extra name if List only
  // appended.
  zip.ListResults.Add("from before");
  EXPECT_EQ((std::vector<std::string>{"a.txt", "b.bin"}), Names(zip));

  zip.SetUnzipToFolder(Path("dest"));
  zip.SetPreservePaths(false);
  EXPECT_EQ(xcsSuccess, zip.UnZip());
  EXPECT_EQ("alpha", Read(Path("dest/a.txt")));
  EXPECT_EQ(std::string("\0\x01\x02", 3), Read(Path("dest/b.bin")));
}

TEST_F(ZipTest, FoldersKeptBelowTheBasePathAndEventsReportProgress) {
  Write("base/sub/deep/c.txt", "c");
  Write("base/top.txt", "t");
  TXCeedZip zip(Path("tree.zip"));
  zip.SetBasePath(Path("base"));
  zip.SetProcessSubfolders(true);
  zip.AddFilesToProcess(".");
  zip.AddFilesToExclude("*.tmp");
  // The file has to exist before Zip runs, or the exclusion would have nothing to leave out.
  Write("base/skip.tmp", "x");
  int statusCalls = 0;
  int32_t completedCode = -1;
  zip.SetEventGlobalStatus([&](const TGlobalStatusRec&) { ++statusCalls; });
  zip.SetEventProcessCompleted([&](const TProcessCompletedRec& r) { completedCode = r.ResultCode; });
  ASSERT_EQ(xcsSuccess, zip.Zip()) << zip.ErrorText();
  // Two files are packed, giving two calls; the excluded file and the folders add none.
  EXPECT_EQ(2, statusCalls);
  EXPECT_EQ(xcsSuccess, completedCode);
  EXPECT_EQ((std::vector<std::string>{"sub/deep/c.txt", "top.txt"}), Names(zip));

  // PreservePaths is left untouched here, so finding sub/deep/c.txt again also checks that folders
  // are kept by default.
  TXCeedZip unzip(Path("tree.zip"));
  unzip.SetUnzipToFolder(Path("copy"));
  ASSERT_EQ(xcsSuccess, unzip.UnZip()) << unzip.ErrorText();
  EXPECT_EQ("c", Read(Path("copy/sub/deep/c.txt")));
}

TEST_F(ZipTest, AFailedWriteKeepsTheOldArchiveAndAnswersNonZero) {
  const std::string archive = Path("keep.zip");
  ASSERT_EQ(xcsSuccess, ZipSingleFile(archive, Write("old.txt", "old"), false));
  const std::string before = Read(archive);
  // Only replacing this archive fails, with EIO; the 0 returned for other paths lets them through.
  SetAtomicReplaceFaultHook([&](const std::string& path) { return path == archive ? EIO : 0; });
  std::vector<std::string> warnings;
  TXCeedZip zip(archive);
  zip.SetPreservePaths(false);
  zip.AddFilesToProcess(Write("new.txt", "new"));
  // The missing path has to end as a warning, not as the result: new.txt still carries the run as
  // far as the failing write.
  zip.AddFilesToProcess(Path("nothing-here"));
  zip.SetEventWarning([&](const TWarningRec& w) { warnings.push_back(w.FileName); });
  EXPECT_EQ(xcsCannotWriteArchive, zip.Zip());
  EXPECT_NE(std::string::npos, zip.ErrorText().find("keep.zip"));
  EXPECT_EQ(before, Read(archive));
  EXPECT_EQ(std::vector<std::string>{Path("nothing-here")}, warnings);

  // Cleared first, so the next result comes from having no files to pack and not from the injected
  // error.
  SetAtomicReplaceFaultHook(nullptr);
  EXPECT_EQ(xcsNothingToDo, ZipFiles(archive, {Path("nothing-here")}, false));
  EXPECT_EQ(before, Read(archive));
}

TEST_F(ZipTest, NamesOutsideOneCodePageComeBackUnchanged) {
  const std::string archive = Path("omega.zip");
  ASSERT_EQ(xcsSuccess, ZipSingleFile(archive, Write("Ωmega 日本.txt", "Ω"), false));
  TXCeedZip zip(archive);
  EXPECT_EQ(std::vector<std::string>{"Ωmega 日本.txt"}, Names(zip));
  std::string error;
  ASSERT_EQ(xcsSuccess, UnzipArchiveToFolder(archive, Path("out"), error)) << error;
  EXPECT_EQ("Ω", Read(Path("out/Ωmega 日本.txt")));
}

TEST_F(ZipTest, DamagedOrMissingArchivesFailTheirTests) {
  const std::string archive = Path("bad.zip");
  ASSERT_EQ(xcsSuccess, ZipSingleFile(archive, Write("f.txt", std::string(4000, 'z')), false));
  std::string bytes = Read(archive);
  // A local header takes 30 bytes and the name "f.txt" 5 more, so with no extra field the data
  // starts at 35 and index 40 is its sixth byte. A longer entry name would move that start.
  bytes[40] ^= 0x55;  // inside the compressed data
  std::ofstream(archive, std::ios::binary | std::ios::trunc) << bytes;
  TXCeedZip zip(archive);
  EXPECT_FALSE(zip.TestZip());
  std::string error;
  EXPECT_NE(xcsSuccess, UnzipArchiveToFolder(archive, Path("none"), error));
  EXPECT_FALSE(fs::exists(Path("none/f.txt")));

  TXCeedZip missing(Path("missing.zip"));
  EXPECT_FALSE(missing.TestZip());
  EXPECT_EQ(xcsCannotOpenArchive, missing.List());
  EXPECT_EQ(0, missing.ListResults.Count());
}

TEST_F(ZipTest, HostileEntriesRefuseTheWholeArchiveNamingTheEntry) {
  struct TCase {
    const char* Entry;
    bool Link;
  };
  // "a/../../x" enters one folder and climbs two, ending above the target. "q/a.xml" is harmless
  // by itself but clashes with the earlier "a.xml" once folders are dropped.
  const TCase cases[] = {{"../x", false}, {"/abs/x", false}, {"a/../../x", false}, {"a\\..\\x", false},
                         {"C:/x", false}, {"link", true},     {"q/a.xml", false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Entry);
    const std::string archive = Path("hostile.zip");
    {
      TZipWriter writer;
      // Good entries come first, so an unpacker that wrote while checking would leave first.txt
      // behind and the target folder would exist.
      writer.Add("first.txt", "fine");
      writer.Add("a.xml", "one");
      if (c.Link)
        writer.AddLink(c.Entry, "/etc/passwd");
      else
        writer.Add(c.Entry, "payload");
      writer.Finish(archive);
    }
    for (bool keepFolders : {false, true}) {
      if (std::string(c.Entry) == "q/a.xml" && keepFolders) continue;  // distinct paths with folders
      const std::string target = Path("target");
      TXCeedZip zip(archive);
      zip.SetPreservePaths(keepFolders);
      zip.SetUnzipToFolder(target);
      EXPECT_EQ(xcsUnsafeEntry, zip.UnZip());
      // The quotes make the search match the whole entry name, not a part of some path in the
      // message.
      EXPECT_NE(std::string::npos, zip.ErrorText().find(std::string("\"") + c.Entry + "\"")) << zip.ErrorText();
      EXPECT_FALSE(fs::exists(target));
      // This is where "../x" would land: one level above the target, directly in FRoot.
      EXPECT_FALSE(fs::exists(Path("x")));
    }
  }
}

}  // namespace
