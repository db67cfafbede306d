// Damaged compound files are refused with a text naming the file and the fault; a file made by
// another writer (libgsf's "gsf createole") opens; every file of the fuzzing corpus is walked.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/CompoundFile.h"
#include "tests/fuzz/CompoundFileWalk.h"
#include "tests/platform/CompoundFileTestSupport.h"
#include "tests/support/TestFolders.h"

namespace {

using cfb_test::kChild;
using cfb_test::kExclusive;

using cfb_test::Content;
using cfb_test::TRawFile;


// Creates without STGM_CREATE, so a name that exists already would throw.
void Put(TCompoundStorage& storage, const std::string& name, const std::string& content) {
  auto stream = storage.CreateStream(name, kChild);
  stream->Write(content.data(), content.size());
}

// A sound file: two regular streams, two mini streams, a storage with a stream.
void WriteSample(const std::string& file) {
  // At 512 bytes a sector, "Alpha" takes 10 sectors and "Beta" 12, long enough for their chains to
  // be bent. The streams below 4096 bytes live in the mini stream.
  auto root = TCompoundStorage::CreateFile(file, kExclusive);
  Put(*root, "Alpha", Content(5000, 1));
  Put(*root, "Beta", Content(6000, 2));
  Put(*root, "mini1", Content(100, 3));
  Put(*root, "mini2", Content(200, 4));
  auto inner = root->CreateStorage("Inner", kChild);
  Put(*inner, "deep", Content(10, 5));
}

// One way to spoil the sample: Patch edits the raw bytes before they are saved, Code and Text are
// what the open must then report, and What only labels a failure.
struct TDamage {
  const char* What;
  std::function<void(TRawFile&)> Patch;
  uint32_t Code;
  const char* Text;  // a part of the message
};

TEST(CompoundFileDamaged, EachDamageIsRefusedWithTheFileAndTheFault) {
  const std::vector<TDamage> damages = {
      {"a FAT loop",
       [](TRawFile& f) {
         // Points the second sector of the chain back to the first, so following it goes first,
         // second, first and does not end.
         const uint32_t first = f.StartSector("Alpha");
         f.SetFat(f.Fat(first), first);
       },
       STG_E_DOCFILECORRUPT, "the chain of stream \"Alpha\" loops at sector"},
      {"a sector beyond the end", [](TRawFile& f) { f.SetFat(f.StartSector("Alpha"), 100000); },
       STG_E_DOCFILECORRUPT, "reaches sector 100000, beyond the end of the file"},
      {"two chains sharing a sector",
       [](TRawFile& f) { f.SetU32(f.EntryOffset("Beta") + 0x74, f.StartSector("Alpha")); }, STG_E_DOCFILECORRUPT,
       "is in the chain of stream"},
      {"a sibling cycle",
       [](TRawFile& f) {
         // Every link of an entry pointing at the top of its tree makes a cycle.
         const uint32_t top = f.U32(f.EntryOffset("Root Entry") + 0x4C);
         for (const char* name : {"Alpha", "Beta", "mini1", "mini2", "Inner"}) {
           const uint64_t at = f.EntryOffset(name);
           // Only empty left links are set, so the rest of the tree stays reachable and the walk
           // meets the top a second time.
           if (f.U32(at + 0x44) == 0xFFFFFFFF) f.SetU32(at + 0x44, top);
         }
       },
       STG_E_DOCFILECORRUPT, "twice"},
      {"a name without terminator",
       [](TRawFile& f) {
         const uint64_t at = f.EntryOffset("mini1");
         // Fills all 32 units, the last one included. The length of 64 bytes set next claims that
         // this last unit is the terminator, but it holds 'x'.
         for (int i = 0; i < 32; ++i) f.SetU16(at + 2 * i, 'x');
         f.SetU16(at + 0x40, 64);
       },
       STG_E_DOCFILECORRUPT, "has no terminator"},
      {"a mini stream beyond the root's chain",
       [](TRawFile& f) {
         // The size field of the root entry gives the length of the mini stream. Its chain is left
         // alone, so 4096 bytes more would need eight further sectors that it does not have.
         const uint64_t at = f.EntryOffset("Root Entry") + 0x78;
         f.SetU64(at, f.U32(at) + 4096);
       },
       STG_E_DOCFILECORRUPT, "the chain of the mini stream is shorter than its size"},
      {"a mini sector beyond the mini stream", [](TRawFile& f) { f.SetU32(f.EntryOffset("mini2") + 0x74, 5000); },
       STG_E_DOCFILECORRUPT, "mini sector 5000 of stream \"mini2\" lies beyond the mini stream"},
      {"a stream longer than its chain",
       [](TRawFile& f) { f.SetU32(f.EntryOffset("Alpha") + 0x78, 7000); }, STG_E_DOCFILECORRUPT,
       "is shorter than its size"},
      {"an invalid type", [](TRawFile& f) { f.Bytes.at(f.EntryOffset("Inner") + 0x42) = 7; }, STG_E_DOCFILECORRUPT,
       "has the invalid type 7"},
      {"a child index out of range",
       [](TRawFile& f) { f.SetU32(f.EntryOffset("Inner") + 0x4C, 9999); }, STG_E_DOCFILECORRUPT,
       "refers to entry 9999"},
      {"a FAT sector counted beyond the file", [](TRawFile& f) { f.SetU32(0x2C, 1000000); }, STG_E_DOCFILECORRUPT,
       "FAT sectors in a file of"},
      {"a cut header", [](TRawFile& f) { f.Bytes.resize(300); }, STG_E_INVALIDHEADER, "shorter than a header"},
      {"a cut file", [](TRawFile& f) { f.Bytes.resize(f.Bytes.size() / 2); }, STG_E_DOCFILECORRUPT, "beyond the end"},
      {"no signature", [](TRawFile& f) { f.Bytes[0] = 'X'; }, STG_E_INVALIDHEADER, "the signature is missing"},
      {"a wrong sector shift", [](TRawFile& f) { f.SetU16(0x1E, 12); }, STG_E_INVALIDHEADER,
       "version 3 with sector shift 12"},
      {"a wrong cut-off", [](TRawFile& f) { f.SetU32(0x38, 100); }, STG_E_INVALIDHEADER, "cut-off"},
  };
  TTestFolder dir;
  for (const TDamage& damage : damages) {
    const std::string file = dir / "damaged.cf";
    // The file of the previous round is still there, and WriteSample creates without replacing.
    std::filesystem::remove(file);
    WriteSample(file);
    TRawFile raw(file);
    damage.Patch(raw);
    raw.Save();
    try {
      // The open itself must refuse the damage: no element is touched afterwards, so a fault found
      // only on reading would count as a failure.
      auto root = TCompoundStorage::OpenFile(file, STGM_SHARE_DENY_WRITE);
      ADD_FAILURE() << damage.What << " was not refused";
    } catch (const ECompoundFileError& e) {
      const std::string text = e.what();
      EXPECT_EQ(damage.Code, e.Code()) << damage.What << ": " << text;
      // The message has to quote the full path, so a user can tell which file is damaged.
      EXPECT_NE(std::string::npos, text.find("\"" + file + "\"")) << damage.What << ": " << text;
      EXPECT_NE(std::string::npos, text.find(damage.Text)) << damage.What << ": " << text;
    }
  }
}

TEST(CompoundFileDamaged, ADifatLoopIsRefused) {
  TTestFolder dir;
  const std::string file = dir / "difat.cf";
  {
    // More than 109 FAT sectors (7 MB in 512-byte sectors) need a DIFAT sector.
    auto root = TCompoundStorage::CreateFile(file, kExclusive);
    // 8 MB are 16384 sectors and need at least 128 FAT sectors. The header lists 109, and the rest
    // fit into one DIFAT sector, which holds 127.
    Put(*root, "large", Content(8 << 20, 1));
  }
  TRawFile raw(file);
  // The patches below rely on exactly one DIFAT sector; 0x44 gives its position.
  ASSERT_EQ(1u, raw.U32(0x48));
  const uint32_t difat = raw.U32(0x44);
  // The DIFAT sector names itself as the next, and the header counts one FAT sector more.
  raw.SetU32(raw.SectorOffset(difat) + raw.SectorSize() - 4, difat);
  raw.SetU32(0x48, 2);
  // 109 in the header and 127 in the DIFAT sector are used up, so the one more forces the reader
  // to follow the link, which leads back to the same sector.
  raw.SetU32(0x2C, 109 + 127 + 1);
  raw.Save();
  try {
    TCompoundStorage::OpenFile(file, STGM_SHARE_DENY_WRITE);
    ADD_FAILURE() << "the DIFAT loop was not refused";
  } catch (const ECompoundFileError& e) {
    EXPECT_EQ(STG_E_DOCFILECORRUPT, e.Code());
    EXPECT_NE(std::string::npos, std::string(e.what()).find("the DIFAT chain loops at sector")) << e.what();
  }
}

TEST(CompoundFileDamaged, AFileOfAnotherWriterOpens) {
  TTestFolder dir;
  // One stream on each side of the cut-off, so both the mini stream and the regular sectors of the
  // other writer are read.
  const std::string small = Content(300, 1), large = Content(200000, 2);
  WriteTestFile(dir / "in/small.txt", small);
  WriteTestFile(dir / "in/large.bin", large);
  const std::string file = dir / "made.cf";
  std::string output;
  // Changing into the folder first lets the bare file names become the element names. The output
  // goes outside that folder.
  ASSERT_EQ(0, cfb_test::Run("cd '" + dir.Path() + "/in' && gsf createole '" + file + "' small.txt large.bin", &output))
      << output;
  auto root = TCompoundStorage::OpenFile(file, kExclusive);
  EXPECT_EQ((std::map<std::string, std::string>{{"large.bin", large}, {"small.txt", small}}), cfb_test::ReadTree(*root));
  // And it takes changes.
  Put(*root, "added", "x");
  root.reset();
  // The two original streams and "added", counted by the independent reader.
  EXPECT_EQ(3u, cfb_test::OlefileTree(file).size());
}

TEST(CompoundFileDamaged, EveryCorpusFileIsWalkedWithoutHarm) {
  size_t files = 0, opened = 0;
  for (const auto& entry : std::filesystem::directory_iterator(ZEB_COMPOUND_FILE_CORPUS)) {
    ++files;
    TTestFolder dir;
    // The walk gets a copy in a folder of its own, so the corpus stays as it is whatever the walk
    // does.
    const std::string copy = dir / "input.cf";
    std::filesystem::copy_file(entry.path(), copy);
    // True counts as opened; a refused file answers false, and the loop goes on with the next.
    if (WalkCompoundFile(copy)) ++opened;
  }
  // Guards against an empty or wrong folder, where the loop would pass without checking anything.
  EXPECT_GT(files, 5u);
  EXPECT_GT(opened, 0u);
  EXPECT_LT(opened, files);  // the damaged ones are refused
}

}  // namespace
