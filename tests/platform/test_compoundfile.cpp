// The compound-file engine: round trips of versions 3 and 4 (read back by the engine and by
// python3-olefile), names and their order, element operations, modes and sharing.
#include <gtest/gtest.h>

#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/CompoundFile.h"
#include "tests/platform/CompoundFileTestSupport.h"
#include "tests/support/TestFolders.h"

namespace {

using cfb_test::kChild;
using cfb_test::kExclusive;

using cfb_test::Content;
using cfb_test::TItem;

// Element mode for roots opened for reading: asking for write access below such a root is refused
// with STG_E_INVALIDFLAG, as ModesAreChecked shows.
constexpr uint32_t kChildRead = STGM_SHARE_EXCLUSIVE | STGM_READ;

// Answers 0 when the action throws no ECompoundFileError, so comparing the result with an STG_E_
// code also fails when the call wrongly succeeds. An exception of another type passes through and
// fails the test by itself.
uint32_t CodeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ECompoundFileError& e) {
    return e.Code();
  }
  return 0;
}

// Works like CodeOf but answers the message; an empty text means that nothing was thrown.
std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ECompoundFileError& e) {
    return e.what();
  }
  return "";
}

// A path ending in a backslash is a storage, and each parent stands before its children. The sizes
// sit around the 4096-byte cut-off of the format: 4095 bytes go to the mini stream, 4096 and 4097
// to regular sectors. "Big" fills 2048 sectors of 512 bytes, whose chain needs 16 FAT sectors.
std::vector<TItem> SampleTree() {
  return {
      {"Empty", ""},
      {"One", Content(1, 1)},
      {"Mini", Content(4095, 2)},
      {"Cut", Content(4096, 3)},
      {"Above", Content(4097, 4)},
      {"Big", Content(1 << 20, 5)},
      {"Folder\\", ""},
      {"Folder\\Inner", Content(4097, 6)},
      {"Folder\\Small", Content(100, 7)},
      {"Folder\\Deep\\", ""},
      {"Folder\\Deep\\Last", Content(1, 8)},
      {"Folder\\Ünïcode näme", Content(300, 9)},
      {"Empty folder\\", ""},
  };
}

// The parameters are the file version and mode bits added when creating, so the same tree passes
// through direct and transacted writing in both versions.
class CompoundFileRoundTrip : public ::testing::TestWithParam<std::tuple<uint16_t, uint32_t>> {};

TEST_P(CompoundFileRoundTrip, TheTreeReopensEqualAndTheIndependentReaderAgrees) {
  const auto [version, extraMode] = GetParam();
  TTestFolder dir;
  const std::string file = dir / "tree.cf";
  const std::vector<TItem> items = SampleTree();
  // Two different values, so that mixing up the created and modified fields would show.
  const uint64_t created = 132000000000000000ull, modified = 133000000000000000ull;
  {
    // The inner scope releases the exclusive root before the file is opened again below; while it
    // lived, the second open would be a share violation.
    auto root = TCompoundStorage::CreateFile(file, STGM_CREATE | kExclusive | extraMode, version);
    cfb_test::WriteTree(*root, items);
    root->SetElementTimes("Folder", &created, nullptr, &modified);
    // The transacted variants need this call, since closing without it drops the changes. A direct
    // open has already written them.
    root->Commit();
  }
  auto root = TCompoundStorage::OpenFile(file, STGM_SHARE_DENY_WRITE | STGM_READ);
  EXPECT_EQ(cfb_test::Expected(items), cfb_test::ReadTree(*root));
  for (const TCompoundStat& stat : root->Enumerate()) {
    if (stat.Name == "Folder") {
      EXPECT_EQ(STGTY_STORAGE, stat.Type);
      EXPECT_EQ(created, stat.Created);
      EXPECT_EQ(modified, stat.Modified);
      EXPECT_EQ(modified, stat.Accessed);  // the format keeps no access time
    } else if (stat.Name == "Big") {
      EXPECT_EQ(STGTY_STREAM, stat.Type);
      EXPECT_EQ(1u << 20, stat.Size);
      EXPECT_EQ(0u, stat.Modified);  // streams carry no times
    }
  }
  root.reset();
  EXPECT_EQ(cfb_test::Expected(items), cfb_test::OlefileTree(file));
}

// Zero extra bits means a direct open.
INSTANTIATE_TEST_SUITE_P(Versions, CompoundFileRoundTrip,
                         ::testing::Values(std::make_tuple(uint16_t{3}, 0u), std::make_tuple(uint16_t{4}, 0u),
                                           std::make_tuple(uint16_t{3}, STGM_TRANSACTED),
                                           std::make_tuple(uint16_t{4}, STGM_TRANSACTED)));

TEST(CompoundFile, AThousandSiblingsKeepTheirOrderAndNamesCompareByLengthThenUpperCase) {
  TTestFolder dir;
  const std::string file = dir / "many.cf";
  std::vector<TItem> items;
  // 7919 leaves 919 modulo 1000, which shares no factor with 1000, so the products visit each
  // number from 0 to 999 once in scrambled order: s0, s919, s838 and so on. The names are
  // therefore unique but not created in sorted order. Sizes run from 0 to 69 bytes, so empty
  // streams occur too.
  for (int i = 0; i < 1000; ++i) items.push_back({"s" + std::to_string(i * 7919 % 1000), Content(i % 70, i)});
  {
    auto root = TCompoundStorage::CreateFile(file, STGM_CREATE | kExclusive | STGM_TRANSACTED);
    cfb_test::WriteTree(*root, items);
    auto stream = root->CreateStream("bb", kChild);
    // Another case of a name that exists is the same element.
    EXPECT_EQ(STG_E_FILEALREADYEXISTS, CodeOf([&] { root->CreateStream("BB", kChild); }));
    // The clash is with "s1" from the list, which is a stream: storages and streams of one parent
    // share a single set of names.
    EXPECT_EQ(STG_E_FILEALREADYEXISTS, CodeOf([&] { root->CreateStorage("S1", kChild); }));
    stream.reset();
    root->Commit();
  }
  auto root = TCompoundStorage::OpenFile(file, kExclusive);
  const auto stats = root->Enumerate();
  // The thousand listed streams and "bb"; the two refused creations must leave nothing behind.
  ASSERT_EQ(1001u, stats.size());
  EXPECT_EQ("bb", stats[0].Name);  // two units come before three
  // "bb" and "s0" both have two units, so the upper-cased text decides between them: "BB" sorts
  // before "S0".
  EXPECT_EQ("s0", stats[1].Name);
  // Length goes first, so s0 to s9 precede s10 to s99, and the three-digit names end with s999.
  // Plain text order would put "s10" before "s2".
  EXPECT_EQ("s999", stats.back().Name);
  // Lookup folds case as well: the stream was created as "s500".
  EXPECT_NE(nullptr, root->OpenStream("S500", kChildRead));
  root.reset();
  auto expected = cfb_test::Expected(items);
  // Nothing was written to "bb", so it reads back empty.
  expected["bb"] = "";
  EXPECT_EQ(expected, cfb_test::OlefileTree(file));
}

// Checks the subtree at `node`: names in the format's order, no red node with a red child, and
// answers the black nodes on every path (-1 when paths differ).
int CheckTree(const cfb_test::TRawFile& raw, uint32_t node, std::vector<std::string>& names) {
  // 0xFFFFFFFF marks a missing child; an empty subtree contributes no black node.
  if (node == 0xFFFFFFFF) return 0;
  const uint64_t at = raw.EntryAt(node);
  std::string name;
  // The length at 0x40 counts bytes and includes the two-byte terminator. For "a0" it is 6, so k
  // takes 0 and 2 and stops before the terminator at 4. Narrowing each unit to a char loses
  // nothing because the names of this test are ASCII.
  for (uint16_t k = 0; k + 2 < raw.U16(at + 0x40); k += 2) name.push_back(static_cast<char>(raw.U16(at + k)));
  // The colour byte is 0 for red and 1 for black.
  const bool red = raw.Bytes.at(at + 0x43) == 0;
  // 0x44 holds the left sibling and 0x48 the right one. The colours of both are looked at before
  // descending, so a red pair ends the check at once.
  for (uint32_t child : {raw.U32(at + 0x44), raw.U32(at + 0x48)})
    if (red && child != 0xFFFFFFFF && raw.Bytes.at(raw.EntryAt(child) + 0x43) == 0) return -1;
  const int left = CheckTree(raw, raw.U32(at + 0x44), names);
  // Adding the name between the two descents collects the names in tree order, which the caller
  // compares with the sorted list.
  names.push_back(name);
  const int right = CheckTree(raw, raw.U32(at + 0x48), names);
  // A failure on the right needs no test of its own: -1 there differs from a left count that is 0
  // or more.
  if (left < 0 || left != right) return -1;
  // A black top with two red leaves gives 0 for each leaf and 1 for the top.
  return left + (red ? 0 : 1);
}

TEST(CompoundFile, EachStoragesChildrenFormAValidRedBlackTreeInNameOrder) {
  TTestFolder dir;
  // Many of the counts lie at or beside powers of two, such as 7, 8 and 9, where a balanced tree
  // becomes full and then starts a new level.
  for (int count : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 100, 255}) {
    const std::string file = dir / ("rb" + std::to_string(count) + ".cf");
    std::vector<std::string> expected;
    {
      auto root = TCompoundStorage::CreateFile(file, kExclusive | STGM_TRANSACTED);
      for (int i = 0; i < count; ++i) {
        // One to three equal letters and then the index: a0, bb1, ccc2, d3. Lengths vary from 2 to
        // 6, so both length and text matter for the order, and the index keeps the names unique.
        const std::string name = std::string(1 + i % 3, static_cast<char>('a' + i % 26)) + std::to_string(i);
        root->CreateStream(name, kChild);
        expected.push_back(name);
      }
      root->Commit();
    }
    // The names are ASCII, so the size in bytes equals the number of UTF-16 units by which the
    // format orders names.
    std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
      return a.size() != b.size() ? a.size() < b.size() : cfb_test::Upper(a) < cfb_test::Upper(b);
    });
    cfb_test::TRawFile raw(file);
    // Entry 0 is the root, and 0x4C holds the index of the top entry in the tree of its children.
    const uint32_t top = raw.U32(raw.EntryAt(0) + 0x4C);
    EXPECT_EQ(1, raw.Bytes.at(raw.EntryAt(top) + 0x43)) << count << ": the top is black";
    std::vector<std::string> names;
    // With at least one stream and a black top the count is at least 1, so 0 would be as wrong as
    // the -1 of a broken rule.
    EXPECT_GT(CheckTree(raw, top, names), 0) << count;
    EXPECT_EQ(expected, names) << count;
  }
}

TEST(CompoundFile, NamesOfThirtyOneUnitsAndTheForbiddenOnes) {
  TTestFolder dir;
  auto root = TCompoundStorage::CreateFile(dir / "names.cf", kExclusive);
  // The name field holds 32 units, one of them for the terminator, so 31 is the longest name.
  EXPECT_NE(nullptr, root->CreateStream(std::string(31, 'n'), kChild));
  // "€" is one unit, "𝄞" two.
  EXPECT_NE(nullptr, root->CreateStream(std::string(30, 'e') + "€", kChild));
  // Thirty letters and a two-unit character make 32 units, one too many, though the text has only
  // 31 characters. The others are an empty name, the four forbidden characters, and a byte that is
  // not valid UTF-8.
  for (const std::string& name : {std::string(32, 'n'), std::string(30, 'x') + "𝄞", std::string(), std::string("a/b"),
                                  std::string("a\\b"), std::string("a:b"), std::string("a!b"), std::string("\xFF")})
    EXPECT_EQ(STG_E_INVALIDNAME, CodeOf([&] { root->CreateStream(name, kChild); })) << name;
  EXPECT_EQ("\"a!b\" is not a valid element name.", MessageOf([&] { root->CreateStorage("a!b", kChild); }));
  // Letters outside ASCII are upper-cased too when names are compared.
  root->CreateStorage("äöü straße", kChild).reset();
  // "ß" is the same in both spellings, so the clash rests on the folding of ä, ö and ü and of the
  // ASCII letters.
  EXPECT_EQ(STG_E_FILEALREADYEXISTS, CodeOf([&] { root->CreateStorage("ÄÖÜ STRAßE", kChild); }));
  // This open succeeds only because the storage was released right after its creation; an element
  // that is still open would be refused.
  EXPECT_NE(nullptr, root->OpenStorage("Äöü Straße", kChild));
}

TEST(CompoundFile, DestroyRenameMoveAndCopyKeepTheRestAsItWas) {
  TTestFolder dir;
  const std::string file = dir / "ops.cf";
  auto root = TCompoundStorage::CreateFile(file, kExclusive);
  cfb_test::WriteTree(*root, {{"A\\", ""}, {"A\\x", Content(5000, 1)}, {"A\\B\\", ""}, {"A\\B\\y", Content(10, 2)},
                              {"C\\", ""}, {"z", Content(20, 3)}});
  root->RenameElement("z", "zz");
  // Renaming does not replace: a name in use is refused and both elements stay.
  EXPECT_EQ(STG_E_FILEALREADYEXISTS, CodeOf([&] { root->RenameElement("zz", "A"); }));
  EXPECT_EQ(STG_E_FILENOTFOUND, CodeOf([&] { root->RenameElement("nothing", "n"); }));
  {
    // Both storages close at the end of this scope. Were "A" still open, destroying it below would
    // be refused.
    auto a = root->OpenStorage("A", kChild);
    auto c = root->OpenStorage("C", kChild);
    // The last argument chooses between moving (false) and copying (true). "B" takes its stream
    // along, so A\B\y becomes C\B2\y.
    a->MoveElementTo("B", *c, "B2", false);  // a move inside one file
    a->MoveElementTo("x", *c, "x-copy", true);
    // Unlike CopyTo, this call does not replace an element that has the target name.
    EXPECT_EQ(STG_E_FILEALREADYEXISTS, CodeOf([&] { a->MoveElementTo("x", *c, "x-copy", true); }));
    // The target is "C" itself, so the move would put the storage inside its own subtree.
    EXPECT_EQ(STG_E_ACCESSDENIED, CodeOf([&] { root->MoveElementTo("C", *c, "C", false); }));
  }
  // "A" still holds "x" here, so the destroy takes a child along, while the copy under "C" has to
  // keep its data.
  root->DestroyElement("A");
  EXPECT_EQ(STG_E_FILENOTFOUND, CodeOf([&] { root->DestroyElement("A"); }));
  root.reset();
  const std::map<std::string, std::string> expected = {{"C\\", ""},
                                                       {"C\\B2\\", ""},
                                                       {"C\\B2\\y", Content(10, 2)},
                                                       {"C\\x-copy", Content(5000, 1)},
                                                       {"zz", Content(20, 3)}};
  // STGM_READ is zero, so a share mode alone asks for read access.
  auto reopened = TCompoundStorage::OpenFile(file, STGM_SHARE_DENY_WRITE);
  EXPECT_EQ(expected, cfb_test::ReadTree(*reopened));
}

TEST(CompoundFile, CopyToMergesStoragesReplacesStreamsAndCrossesFiles) {
  TTestFolder dir;
  auto source = TCompoundStorage::CreateFile(dir / "a.cf", kExclusive);
  cfb_test::WriteTree(*source, {{"S\\", ""}, {"S\\one", Content(10, 1)}, {"top", Content(7000, 2)}});
  source->SetClass({1, 2, 3});
  // The target is made as version 4, whose sectors have 4096 bytes, so the content has to be laid
  // out anew instead of being carried over sector by sector.
  auto target = TCompoundStorage::CreateFile(dir / "b.cf", kExclusive, 4);
  cfb_test::WriteTree(*target, {{"S\\", ""}, {"S\\two", Content(3, 3)}, {"top", Content(1, 4)}});
  // "S" exists on both sides and is merged, keeping "two" and gaining "one". The stream "top" is
  // replaced, growing from 1 byte in the mini stream to 7000 bytes in regular sectors.
  source->CopyTo(*target);
  EXPECT_EQ((std::map<std::string, std::string>{{"S\\", ""},
                                                {"S\\one", Content(10, 1)},
                                                {"S\\two", Content(3, 3)},
                                                {"top", Content(7000, 2)}}),
            cfb_test::ReadTree(*target));
  // The class of the source storage travels with its elements.
  EXPECT_EQ((TCompoundClassId{1, 2, 3}), target->Stat().ClassId);
  auto s = source->OpenStorage("S", kChild);
  // The target lies inside the source, so the copy would have to contain itself.
  EXPECT_EQ(STG_E_ACCESSDENIED, CodeOf([&] { source->CopyTo(*s); }));
}

TEST(CompoundFile, AnOpenElementCannotBeOpenedTwiceNorDestroyed) {
  TTestFolder dir;
  auto root = TCompoundStorage::CreateFile(dir / "open.cf", kExclusive);
  cfb_test::WriteTree(*root, {{"S\\", ""}, {"S\\t", "x"}, {"u", "y"}});
  {
    auto stream = root->OpenStream("u", kChild);
    EXPECT_EQ(STG_E_ACCESSDENIED, CodeOf([&] { root->OpenStream("u", kChild); }));
    EXPECT_EQ(STG_E_ACCESSDENIED, CodeOf([&] { root->DestroyElement("u"); }));
    EXPECT_EQ(STG_E_ACCESSDENIED, CodeOf([&] { root->RenameElement("u", "v"); }));
    // A clone is not refused as a second open would be, since it works on the stream already held.
    auto clone = stream->Clone();  // the same open
    EXPECT_EQ(1u, clone->Read(std::string(1, ' ').data(), 1));
  }
  {
    auto inner = root->OpenStorage("S", kChild);
    auto t = inner->OpenStream("t", kChild);
    // Only the grandchild stays open from here, so the refusal below cannot come from "S" being
    // open itself.
    inner.reset();
    // What lies below an open element keeps its storage from being destroyed.
    EXPECT_EQ(STG_E_ACCESSDENIED, CodeOf([&] { root->DestroyElement("S"); }));
  }
  // Once the scopes above have released their objects, the same calls succeed.
  root->DestroyElement("S");
  root->DestroyElement("u");
  EXPECT_TRUE(root->Enumerate().empty());
}

TEST(CompoundFile, StreamsSeekResizeAndGrowWithZeros) {
  TTestFolder dir;
  auto root = TCompoundStorage::CreateFile(dir / "seek.cf", kExclusive);
  auto s = root->CreateStream("s", kChild);
  const std::string text = Content(5000, 3);
  s->Write(text.data(), text.size());
  EXPECT_EQ(5000u, s->Seek(0, STREAM_SEEK_END));
  // From 5000 back by 10.
  EXPECT_EQ(4990u, s->Seek(-10, STREAM_SEEK_CUR));
  EXPECT_EQ(STG_E_INVALIDFUNCTION, CodeOf([&] { s->Seek(-1, STREAM_SEEK_SET); }));
  // The known origins are 0, 1 and 2, for start, current position and end.
  EXPECT_EQ(STG_E_INVALIDFUNCTION, CodeOf([&] { s->Seek(0, 7); }));
  // Across the cut-off and back: the kept bytes stay, new bytes read as zeros.
  for (uint64_t size : {100ull, 4096ull, 4095ull, 70000ull, 10ull, 0ull, 3000ull}) {
    // The steps from 100 to 4096, to 4095 and to 70000 each carry the stream across the cut-off,
    // between the mini stream and regular sectors.
    s->SetSize(size);
    EXPECT_EQ(size, s->Size());
  }
  // Size 0 dropped the text written earlier, so all 3000 bytes must be zeros and not remains of
  // old sectors. Filling the buffer with 'x' shows that the read really stored them.
  std::string back(3000, 'x');
  s->Seek(0, STREAM_SEEK_SET);
  EXPECT_EQ(3000u, s->Read(back.data(), back.size()));
  EXPECT_EQ(std::string(3000, '\0'), back);
  // Writing past the end leaves a gap of zeros.
  s->Seek(9000, STREAM_SEEK_SET);
  // The stream has 3000 bytes and the position is 9000, so the size becomes 9003 and bytes 3000 to
  // 8999 are the gap.
  s->Write("end", 3);
  std::string all(9003, 'x');
  s->Seek(0, STREAM_SEEK_SET);
  EXPECT_EQ(9003u, s->Read(all.data(), all.size()));
  EXPECT_EQ(std::string(9000, '\0') + "end", all);
}

TEST(CompoundFile, ModesAreChecked) {
  TTestFolder dir;
  const std::string file = dir / "modes.cf";
  TCompoundStorage::CreateFile(file, kExclusive).reset();
  // Without STGM_CREATE an existing file is not replaced.
  EXPECT_EQ(STG_E_FILEALREADYEXISTS, CodeOf([&] { TCompoundStorage::CreateFile(file, kExclusive); }));
  EXPECT_EQ(STG_E_FILENOTFOUND, CodeOf([&] { TCompoundStorage::OpenFile(dir / "missing.cf", kExclusive); }));
  // STGM_CREATE belongs to creating; opening refuses it.
  EXPECT_EQ(STG_E_INVALIDFLAG, CodeOf([&] { TCompoundStorage::OpenFile(file, kExclusive | STGM_CREATE); }));
  EXPECT_EQ(STG_E_INVALIDFLAG, CodeOf([&] { TCompoundStorage::OpenFile(file, kExclusive | 0x10000000u); }));
  // The access values are 0 for read, 1 for write and 2 for both; 3 is none of them.
  EXPECT_EQ(STG_E_INVALIDFLAG, CodeOf([&] { TCompoundStorage::OpenFile(file, STGM_SHARE_EXCLUSIVE | 3); }));
  // Without a write flag the access is read, which a file being created cannot have.
  EXPECT_EQ(STG_E_INVALIDFLAG, CodeOf([&] { TCompoundStorage::CreateFile(file, STGM_CREATE | STGM_SHARE_EXCLUSIVE); }));

  auto root = TCompoundStorage::OpenFile(file, STGM_SHARE_DENY_WRITE | STGM_READ);
  EXPECT_EQ(STG_E_ACCESSDENIED, CodeOf([&] { root->CreateStream("s", kChild); }));
  // There is no "s" yet, but the missing write access is reported before the name is looked up.
  EXPECT_EQ(STG_E_ACCESSDENIED, CodeOf([&] { root->DestroyElement("s"); }));
  // Released first, because an assignment alone would open the file anew while the old root still
  // held it.
  root.reset();
  root = TCompoundStorage::OpenFile(file, kExclusive);
  root->CreateStream("s", kChild).reset();
  // Elements have to be opened with exclusive sharing, whatever the file itself allows.
  EXPECT_EQ(STG_E_INVALIDFLAG, CodeOf([&] { root->OpenStream("s", STGM_SHARE_DENY_NONE | STGM_READWRITE); }));
  EXPECT_EQ(STG_E_INVALIDFLAG, CodeOf([&] { root->CreateStream("t", kChild | STGM_TRANSACTED); }));
  root.reset();
  // Write access inside a storage opened for reading is an invalid flag; reading works.
  root = TCompoundStorage::OpenFile(file, STGM_SHARE_DENY_WRITE | STGM_READ);
  EXPECT_EQ(STG_E_INVALIDFLAG, CodeOf([&] { root->OpenStream("s", kChild); }));
  auto stream = root->OpenStream("s", kChildRead);
  EXPECT_EQ(STG_E_ACCESSDENIED, CodeOf([&] { stream->Write("x", 1); }));
  root.reset();
  // A stream keeps the file held after its root has gone, so both must be released before the
  // exclusive open below.
  stream.reset();
  // A stream opened for writing only cannot be read.
  root = TCompoundStorage::OpenFile(file, kExclusive);
  stream = root->OpenStream("s", STGM_SHARE_EXCLUSIVE | STGM_WRITE);
  EXPECT_EQ(1u, stream->Write("x", 1));
  char c;
  EXPECT_EQ(STG_E_ACCESSDENIED, CodeOf([&] { stream->Read(&c, 1); }));
}

TEST(CompoundFile, SharingBetweenHoldersGoesThroughTheFileLock) {
  TTestFolder dir;
  const std::string file = dir / "shared.cf";
  TCompoundStorage::CreateFile(file, kExclusive).reset();
  {
    auto writer = TCompoundStorage::OpenFile(file, kExclusive);
    EXPECT_EQ(STG_E_SHAREVIOLATION, CodeOf([&] { TCompoundStorage::OpenFile(file, kExclusive); }));
    EXPECT_EQ(STG_E_SHAREVIOLATION, CodeOf([&] { TCompoundStorage::OpenFile(file, STGM_SHARE_DENY_WRITE); }));
    // Replacing a file respects its holder too.
    EXPECT_EQ(STG_E_SHAREVIOLATION, CodeOf([&] { TCompoundStorage::CreateFile(file, STGM_CREATE | kExclusive); }));
    // A reader that denies nothing takes no lock.
    EXPECT_NE(nullptr, TCompoundStorage::OpenFile(file, STGM_DIRECT_SWMR | STGM_SHARE_DENY_NONE | STGM_READ));
  }
  {
    auto reader = TCompoundStorage::OpenFile(file, STGM_SHARE_DENY_WRITE);
    // Two readers that deny writing can hold the file together, but they keep an exclusive open
    // out.
    auto second = TCompoundStorage::OpenFile(file, STGM_SHARE_DENY_WRITE);
    EXPECT_EQ(STG_E_SHAREVIOLATION, CodeOf([&] { TCompoundStorage::OpenFile(file, kExclusive); }));
    // The single writer opens, but its writer lock is refused while readers deny writing.
    auto swmr = TCompoundStorage::OpenFile(file, STGM_DIRECT_SWMR | STGM_SHARE_DENY_WRITE | STGM_READWRITE);
    ASSERT_TRUE(swmr->OffersWriterLock());
    // A wait of 0 gives up at once. The refusal has its own code, distinct from the share
    // violation of a failed open.
    EXPECT_EQ(STG_E_LOCKVIOLATION, CodeOf([&] { swmr->WaitForWriteAccess(0); }));
    // Until the writer lock is granted, this open cannot change anything.
    EXPECT_EQ(STG_E_ACCESSDENIED, CodeOf([&] { swmr->CreateStream("s", kChild); }));
  }
  auto swmr = TCompoundStorage::OpenFile(file, STGM_DIRECT_SWMR | STGM_SHARE_DENY_WRITE | STGM_READWRITE);
  // The readers went with the scope above, so the same request is granted now.
  swmr->WaitForWriteAccess(0);
  swmr->CreateStream("s", kChild).reset();
  EXPECT_EQ(STG_E_SHAREVIOLATION, CodeOf([&] { TCompoundStorage::OpenFile(file, STGM_SHARE_DENY_WRITE); }));
  // Another process sees the same lock.
  const int fd = ::open(file.c_str(), O_RDONLY);
  // An flock lock belongs to the open file description, so this new descriptor competes with the
  // engine's own, just as one in another process would.
  EXPECT_NE(0, ::flock(fd, LOCK_SH | LOCK_NB));
  ::close(fd);
}

TEST(CompoundFile, ATemporaryFileDeletedOnReleaseIsGoneAfterItsLastObject) {
  TTestFolder dir;
  // Sends temporary files to the test folder, so that the parent path can be checked.
  TScopedEnv tmp("TMPDIR", dir.Path());
  auto root = TCompoundStorage::CreateFile("", STGM_DELETEONRELEASE | kExclusive);
  // The caller did not choose the path, so it is read from Stat while the root is alive.
  const std::string path = root->Stat().Name;
  EXPECT_EQ(dir.Path(), std::filesystem::path(path).parent_path().string());
  auto stream = root->CreateStream("s", kChild);
  root.reset();
  EXPECT_TRUE(std::filesystem::exists(path));  // the stream still holds the file
  stream.reset();
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(CompoundFile, ReplacingAFileWritesTheNewOneBesideItAndKeepsTheOldOnFailure) {
  TTestFolder dir;
  const std::string file = dir / "replace.cf";
  {
    auto root = TCompoundStorage::CreateFile(file, kExclusive);
    root->CreateStream("old", kChild).reset();
  }
  // The hook is asked at write steps: 0 lets a step go on, another value makes it fail with that
  // errno. Here EIO at the header surfaces as STG_E_WRITEFAULT.
  SetCompoundFileFaultHook([](TCompoundFileStep step) { return step == TCompoundFileStep::Header ? EIO : 0; });
  EXPECT_EQ(STG_E_WRITEFAULT, CodeOf([&] { TCompoundStorage::CreateFile(file, STGM_CREATE | kExclusive); }));
  // The hook stays set until it is cleared, and would make the creation at the end fail as well.
  SetCompoundFileFaultHook(nullptr);
  // One entry in the folder means that the half-written new file was removed.
  EXPECT_EQ(1u, std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()));
  // The one element is "old", so the previous content survived.
  EXPECT_EQ(1u, TCompoundStorage::OpenFile(file, kExclusive)->Enumerate().size());
  EXPECT_TRUE(TCompoundStorage::CreateFile(file, STGM_CREATE | kExclusive)->Enumerate().empty());
}

}  // namespace
