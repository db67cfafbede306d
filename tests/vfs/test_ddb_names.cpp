// Names and paths of the design-database provider on real SQLite files: names that no item can have
// (a further ":", a NUL byte) are refused by every operation, and the one case rule (ASCII letters
// only, as the database's index compares) holds in lookups, creating, renaming, moving, restoring,
// searching and for the protected items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/RT_Text.h"
#include "tests/vfs/DdbTestSupport.h"

namespace ddb_names_test {

class DDBNames : public TDDBTest {
 protected:
  bool Create(const std::string& path, const char* kind = "TEXT") {
    TVFS_FileAttributes a;
    a.EditorName = kind;
    if (SameText(kind, "Folder")) a.Attributes = VFS_ATTR_FOLDER;
    return Provider().CreateItem(path, a);
  }
  std::vector<std::string> Found(const std::string& mask) {
    std::vector<std::string> names;
    TVFS_SearchRec rec;
    for (int32_t r = Provider().FindFirst(mask, VFS_ATTR_ANYFILE, rec); r == 0; r = Provider().FindNext(rec))
      names.push_back(rec.Attrs.Name);
    Provider().FindClose(rec);
    return names;
  }
};

TEST_F(DDBNames, PathsWithAFurtherColonOrANulAreRefusedEverywhere) {
  ASSERT_TRUE(Create("DB:\\A", "Folder"));
  ASSERT_TRUE(Create("DB:\\ab"));
  struct TCase {
    std::string Path;
    const char* Fault;  // a piece of the failure text
    std::string NotMade;  // what a cut or shortened path would have made
  };
  const TCase cases[] = {
      {"DB:\\x:\\d", "holds a \":\"", "DB:\\d"},
      {"DB:\\A:\\d", "holds a \":\"", "DB:\\d"},
      {"DB:x:\\d", "holds a \":\"", "DB:\\d"},
      {"DB:\\A\\x:", "holds a \":\"", "DB:\\A\\x"},
      {std::string("DB:\\cd\0ef", 9), "NUL", "DB:\\cd"},
      {std::string("DB:\\A\0\\g", 8), "NUL", "DB:\\A\\g"},
  };
  for (const TCase& c : cases) {
    EXPECT_FALSE(Create(c.Path)) << c.NotMade;
    EXPECT_NE(Provider().LastError().find(c.Fault), std::string::npos) << Provider().LastError();
    EXPECT_FALSE(Provider().Exists(c.NotMade)) << c.NotMade;
    EXPECT_FALSE(Provider().Exists(c.Path)) << c.NotMade;
  }
  // A lookup never cuts a name to another item's or reads a folder as a drive.
  EXPECT_EQ(-1, Provider().GetPathID(std::string("DB:\\ab\0cd", 9)));
  EXPECT_EQ(-1, Provider().GetPathID("DB:\\x:\\ab"));
  EXPECT_EQ(-1, Provider().GetPathID("DB:\\A\\x:"));
  EXPECT_NE(0, [&] {
    TVFS_SearchRec rec;
    const int32_t r = Provider().FindFirst("DB:\\x:\\*.*", VFS_ATTR_ANYFILE, rec);
    Provider().FindClose(rec);
    return r;
  }());
  EXPECT_TRUE(Provider().Exists("DB:\\ab"));
  // Renaming to such a name is refused with the reason, the item keeps its name.
  EXPECT_FALSE(Provider().RenameItem("DB:\\ab", std::string("ab\0x", 4)));
  EXPECT_NE(Provider().LastError().find("NUL"), std::string::npos) << Provider().LastError();
  EXPECT_FALSE(Provider().RenameItem("DB:\\ab", "x:y"));
  EXPECT_NE(Provider().LastError().find("holds a \":\""), std::string::npos) << Provider().LastError();
  EXPECT_TRUE(Provider().Exists("DB:\\ab"));
  for (const std::string& name : Found("DB:\\*.*")) EXPECT_TRUE(name != "d" && name != "cd" && name != "x") << name;
}

TEST_F(DDBNames, OneCaseRuleInEveryOperation) {
  struct TCase {
    const char* First;
    const char* Second;
    bool Same;
  };
  const TCase cases[] = {
      {"Proj", "PROJ", true},
      {"a.txt", "A.TXT", true},
      {"\xC3\x89", "\xC3\xA9", false},           // "É" and "é"
      {"stra\xC3\x9F" "e", "STRASSE", false},    // "straße"
      {"\xC3\x85rhus", "\xC3\xA5rhus", false},   // "Århus" and "århus"
  };
  int n = 0;
  for (const TCase& c : cases) {
    const std::string first = c.First, second = c.Second;
    // A fresh folder holding an item of the first name, for each operation.
    auto folderWithFirst = [&](const char* kind) {
      const std::string folder = "DB:\\F" + std::to_string(++n);
      EXPECT_TRUE(Create(folder, "Folder"));
      EXPECT_TRUE(Create(folder + "\\" + first, kind)) << first;
      return folder;
    };
    // Lookups, searching and creating beside it.
    const std::string f = folderWithFirst("TEXT");
    EXPECT_EQ(c.Same, Provider().Exists(f + "\\" + second)) << first;
    EXPECT_EQ(c.Same ? std::vector<std::string>{first} : std::vector<std::string>{}, Found(f + "\\" + second)) << first;
    EXPECT_EQ(!c.Same, Create(f + "\\" + second)) << first;
    // A path through both names: the second is found inside the first.
    const std::string p = folderWithFirst("Folder");
    ASSERT_TRUE(Create(p + "\\" + first + "\\" + second)) << first;
    EXPECT_TRUE(Provider().Exists(p + "\\" + first + "\\" + second)) << first;
    // Renaming to the other name.
    const std::string r = folderWithFirst("TEXT");
    ASSERT_TRUE(Create(r + "\\other"));
    EXPECT_EQ(!c.Same, Provider().RenameItem(r + "\\other", second)) << first;
    // Moving an item of the other name in.
    const std::string m = folderWithFirst("TEXT");
    ASSERT_TRUE(Create(m + "\\G", "Folder"));
    ASSERT_TRUE(Create(m + "\\G\\" + second)) << first;
    EXPECT_EQ(!c.Same, Provider().MoveItem(m + "\\G\\" + second, m)) << first;
    // Restoring beside an item of the other name.
    const std::string h = folderWithFirst("TEXT");
    const int32_t id = Provider().GetPathID(h + "\\" + first);
    ASSERT_TRUE(Provider().DeleteItem(h + "\\" + first)) << Provider().LastError();
    ASSERT_TRUE(Create(h + "\\" + second));
    std::string restored;
    EXPECT_EQ(!c.Same, Provider().RestoreFromRecycleBin("DB:\\Recycle Bin\\" + std::to_string(id), restored))
        << first;
  }
}

TEST_F(DDBNames, ProtectedItemsFollowTheSameRule) {
  // "Deſign Team" (a long s) is another name than "Design Team" for the database, though a
  // Unicode folding would take it for the protected one.
  const std::string lookAlike = "De\xC5\xBFign Team";
  ASSERT_TRUE(SameText(lookAlike, "Design Team"));
  ASSERT_TRUE(Create("DB:\\" + lookAlike, "Folder"));
  EXPECT_TRUE(Provider().RenameItem("DB:\\" + lookAlike, "Renamed")) << Provider().LastError();
  EXPECT_TRUE(Provider().DeleteItem("DB:\\Renamed")) << Provider().LastError();
  ASSERT_TRUE(Create("DB:\\" + lookAlike, "Folder"));
  EXPECT_TRUE(Provider().DeleteItem("DB:\\" + lookAlike)) << Provider().LastError();
  // The protected items themselves stay protected in any ASCII case.
  EXPECT_FALSE(Provider().DeleteItem("DB:\\DESIGN TEAM"));
  EXPECT_FALSE(Provider().RenameItem("DB:\\recycle bin", "Bin"));
  EXPECT_TRUE(Provider().Exists("DB:\\Design Team"));
  EXPECT_TRUE(Provider().Exists("DB:\\Recycle Bin"));
}

}  // namespace ddb_names_test
