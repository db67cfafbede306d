// Archives that would unpack to far more than they hold, and the entry names at the edges: the
// ZIP layer's limits refuse them before anything is written, an entry is never held whole in
// memory, a folder entry may end with "\", an entry "." is left out, "x:t" is an ordinary name,
// and an empty entry costs the writer nothing that it keeps.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "platform/AtomicFile.h"
#include "platform/ZipArchive.h"
#include "preferences/XCeedZip.h"
#include "tests/support/TestFolders.h"

namespace fs = std::filesystem;

namespace zip_limits_test {

constexpr uint64_t kMiB = uint64_t{1} << 20;

void PutLe(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A raw deflate stream of `size` zeros (a multiple of 1 MiB) with its checksum, made from one
// compressed MiB repeated: a full flush after each MiB makes every one start afresh, so all are
// the same bytes. `strategy` Z_FIXED packs far less tightly than the default.
struct TPacked {
  std::string Data;
  uint32_t Crc = 0;
};
TPacked DeflatedZeros(uint64_t size, int strategy) {
  const std::string zeros(kMiB, '\0');
  z_stream z{};
  EXPECT_EQ(Z_OK, deflateInit2(&z, 9, Z_DEFLATED, -15, 9, strategy));
  auto run = [&](const std::string& in, int flush) {
    std::string out(deflateBound(&z, in.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, flush);
    out.resize(out.size() - z.avail_out);
    return out;
  };
  const std::string chunk = run(zeros, Z_FULL_FLUSH);
  const uLong chunkCrc = crc32(0, reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uInt>(zeros.size()));
  TPacked packed;
  uLong crc = 0;
  for (uint64_t at = 0; at < size; at += kMiB) {
    packed.Data += chunk;
    crc = crc32_combine(crc, chunkCrc, static_cast<z_off_t>(kMiB));
  }
  packed.Data += run({}, Z_FINISH);
  deflateEnd(&z);
  packed.Crc = static_cast<uint32_t>(crc);
  return packed;
}

// Writes an archive of `count` entries "zeros1", "zeros2" ..., each `size` zeros deflated.
void WriteZerosArchive(const std::string& path, int count, uint64_t size, int strategy = Z_DEFAULT_STRATEGY) {
  const TPacked packed = DeflatedZeros(size, strategy);
  std::string central;
  std::ofstream out(path, std::ios::binary);
  uint64_t offset = 0;
  for (int i = 1; i <= count; ++i) {
    const std::string name = "zeros" + std::to_string(i);
    std::string common;
    PutLe(common, 20, 2);  // version needed
    PutLe(common, 0, 2);   // flags
    PutLe(common, 8, 2);   // deflated
    PutLe(common, 0, 2);   // time
    PutLe(common, 0x21, 2);  // 1980-01-01
    PutLe(common, packed.Crc, 4);
    PutLe(common, packed.Data.size(), 4);
    PutLe(common, size, 4);
    PutLe(common, name.size(), 2);
    PutLe(common, 0, 2);  // extra
    std::string local;
    PutLe(local, 0x04034b50, 4);
    local += common + name;
    out << local << packed.Data;
    PutLe(central, 0x02014b50, 4);
    PutLe(central, 20, 2);  // made by
    central += common;
    PutLe(central, 0, 2 + 2 + 2 + 4);  // comment, disk, internal and external attributes
    PutLe(central, offset, 4);
    central += name;
    offset += local.size() + packed.Data.size();
  }
  std::string end;
  PutLe(end, 0x06054b50, 4);
  PutLe(end, 0, 4);
  PutLe(end, count, 2);
  PutLe(end, count, 2);
  PutLe(end, central.size(), 4);
  PutLe(end, offset, 4);
  PutLe(end, 0, 2);
  out << central << end;
}

long PeakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST(ZipLimits, ArchivesThatUnpackToTooMuchAreRefusedBeforeAnythingIsWritten) {
  const struct {
    const char* Name;
    int Count;
    uint64_t Size;
    int Strategy;
    std::string Limit;
    bool ByItself;  // one entry passes the limit
  } cases[] = {
      {"3 x 1 GiB", 3, 1024 * kMiB, Z_DEFAULT_STRATEGY, std::to_string(kZipMaxEntrySize) + " bytes for one entry", true},
      {"a ratio of 1000", 1, 64 * kMiB, Z_DEFAULT_STRATEGY, std::to_string(kZipMaxRatio) + " times its packed size",
       true},
      {"5 x 220 MiB", 5, 220 * kMiB, Z_FIXED, std::to_string(kZipMaxTotalSize) + " bytes for one archive", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTestFolder dir;
    const std::string archive = dir / "bomb.zip";
    WriteZerosArchive(archive, c.Count, c.Size, c.Strategy);
    const long before = PeakKiB();
    for (bool keepFolders : {false, true}) {
      TXCeedZip zip(archive);
      zip.SetPreservePaths(keepFolders);
      zip.SetUnzipToFolder(dir / "target");
      EXPECT_EQ(xcsLimitExceeded, zip.UnZip());
      EXPECT_NE(std::string::npos, zip.ErrorText().find("\"" + archive + "\" is refused")) << zip.ErrorText();
      EXPECT_NE(std::string::npos, zip.ErrorText().find(c.Limit)) << zip.ErrorText();
      EXPECT_FALSE(fs::exists(dir / "target")) << "nothing of a refused archive stays";
    }
    TXCeedZip test(archive);
    EXPECT_FALSE(test.TestZip());
    EXPECT_NE(std::string::npos, test.ErrorText().find(c.Limit)) << test.ErrorText();
    // The reader refuses an entry itself, whoever asks for it.
    TZipReader reader(archive);
    std::vector<size_t> all;
    for (int i = 0; i < c.Count; ++i) all.push_back(static_cast<size_t>(i));
    EXPECT_THROW(reader.CheckLimits(all), EZipLimitError);
    if (c.ByItself) {
      EXPECT_THROW(reader.ReadEntry(all.back()), EZipLimitError);
    }
    EXPECT_LT(PeakKiB() - before, 100 * 1024) << "no entry is held whole";
    EXPECT_EQ(std::vector<fs::path>{archive}, std::vector<fs::path>(fs::directory_iterator(dir.Path()), {}));
  }
}

TEST(ZipLimits, AnEntryWithinTheLimitsIsStreamedToItsFile) {
  TTestFolder dir;
  const std::string archive = dir / "zeros.zip";
  WriteZerosArchive(archive, 2, 8 * kMiB, Z_FIXED);  // a ratio of about 160
  TXCeedZip zip(archive);
  zip.SetUnzipToFolder(dir / "target");
  ASSERT_EQ(xcsSuccess, zip.UnZip()) << zip.ErrorText();
  for (const char* name : {"zeros1", "zeros2"}) EXPECT_EQ(8 * kMiB, fs::file_size(dir / ("target/" + std::string(name))));
  EXPECT_EQ(2, std::distance(fs::directory_iterator(dir / "target"), {})) << "no temporary file stays";
}

TEST(ZipLimits, ADamagedEntryRemovesWhatWasUnpackedBeforeIt) {
  TTestFolder dir;
  const std::string archive = dir / "damaged.zip";
  {
    TZipWriter writer;
    writer.Add("sub/first.txt", std::string(100000, 'a'), 0);
    writer.Add("second.txt", "second", 0);
    writer.Finish(archive);
  }
  std::string bytes, error;
  ASSERT_TRUE(ReadWholeFile(archive, bytes, error)) << error;
  const size_t at = bytes.find("second", bytes.find("second.txt") + 10);
  ASSERT_NE(std::string::npos, at);
  bytes[at] = 'X';  // the checksum no longer matches
  ASSERT_TRUE(ReplaceFileAtomically(archive, bytes, kSharedFileMode, error)) << error;
  TXCeedZip zip(archive);
  zip.SetUnzipToFolder(dir / "target");
  EXPECT_EQ(xcsArchiveDamaged, zip.UnZip());
  EXPECT_NE(std::string::npos, zip.ErrorText().find("second.txt")) << zip.ErrorText();
  EXPECT_FALSE(fs::exists(dir / "target"));
}

TEST(ZipLimits, FolderEntriesWithABackslashDotEntriesAndNamesWithAColon) {
  TTestFolder dir;
  const std::string archive = dir / "names.zip";
  {
    TZipWriter writer;
    writer.Add("d\\", "");
    writer.Add(".", "dot");
    writer.Add("d\\f.txt", "in d");
    writer.Add("ok.txt", "ok");
    writer.Finish(archive);
  }
  for (bool keepFolders : {true, false}) {
    SCOPED_TRACE(keepFolders);
    const std::string target = dir / (keepFolders ? "with" : "without");
    TXCeedZip zip(archive);
    zip.SetPreservePaths(keepFolders);
    zip.SetUnzipToFolder(target);
    ASSERT_EQ(xcsSuccess, zip.UnZip()) << zip.ErrorText();
    EXPECT_EQ(keepFolders, fs::is_directory(target + "/d"));
    EXPECT_TRUE(fs::exists(target + (keepFolders ? "/d/f.txt" : "/f.txt")));
    EXPECT_TRUE(fs::exists(target + "/ok.txt"));
  }

  // A file named "x:t" packs as the entry "x:t" and unpacks again; drive paths stay refused.
  std::ofstream(dir / "x:t", std::ios::binary) << "colon";
  TXCeedZip pack(dir / "colon.zip");
  pack.SetBasePath(dir.Path());
  pack.AddFilesToProcess(dir / "x:t");
  ASSERT_EQ(xcsSuccess, pack.Zip()) << pack.ErrorText();
  TXCeedZip unpack(dir / "colon.zip");
  unpack.SetUnzipToFolder(dir / "back");
  ASSERT_EQ(xcsSuccess, unpack.UnZip()) << unpack.ErrorText();
  std::string bytes, error;
  EXPECT_TRUE(ReadWholeFile(dir / "back/x:t", bytes, error)) << error;
  EXPECT_EQ("colon", bytes);
  for (const char* drive : {"C:", "c:\\x", "Z:/x"}) {
    SCOPED_TRACE(drive);
    TZipWriter writer;
    writer.Add(drive, "drive");
    writer.Finish(dir / "drive.zip");
    TXCeedZip zip(dir / "drive.zip");
    zip.SetUnzipToFolder(dir / "drive");
    EXPECT_EQ(xcsUnsafeEntry, zip.UnZip());
  }
}

TEST(ZipLimits, EmptyEntriesLeaveNothingAllocated) {
  auto cycle = [] {
    TZipWriter writer;
    for (int i = 0; i < 5000; ++i) writer.Add("empty" + std::to_string(i), "");
  };
  cycle();  // the library is loaded at its first use
  const size_t before = mallinfo2().uordblks;
  cycle();
  const size_t after = mallinfo2().uordblks;
  EXPECT_LT(after, before + 16 * 1024) << "one leaked buffer per entry would be at least 5000 small blocks";
}

}  // namespace zip_limits_test
