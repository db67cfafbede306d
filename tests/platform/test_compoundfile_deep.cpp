// Storages nested far deeper than a walk by recursion could follow: the file decides the depth, so
// deleting, copying, merging and moving them must not depend on the stack.
#include <gtest/gtest.h>

#include "platform/CompoundFile.h"
#include "tests/platform/CompoundFileTestSupport.h"
#include "tests/support/TestFolders.h"

namespace compoundfile_deep_test {

using namespace cfb_test;

// Deep enough that one stack frame per level overflows the default stack.
constexpr int kDepth = 100000;

TEST(CompoundFileDeep, NestedStoragesAreCopiedMergedMovedAndDeletedWithoutRecursion) {
  TTestFolder dir;
  // Transacted, nothing committed: the tree lives in the working directory only.
  auto root = TCompoundStorage::CreateFile(dir / "deep.cf", kExclusive | STGM_TRANSACTED);
  WriteNestedStorages(*root, "top", kDepth);

  root->MoveElementTo("top", *root, "copy", true);
  EXPECT_EQ(kDepth, NestedDepth(*root, "copy"));
  {
    // A copy onto itself merges storage by storage down to the leaf, which it replaces.
    auto top = root->OpenStorage("top", kChild);
    auto copy = root->OpenStorage("copy", kChild);
    top->CopyTo(*copy);
  }
  EXPECT_EQ(kDepth, NestedDepth(*root, "copy"));

  // Into another file a move copies the tree and destroys the source.
  auto other = TCompoundStorage::CreateFile(dir / "other.cf", kExclusive | STGM_TRANSACTED);
  root->MoveElementTo("copy", *other, "moved", false);
  EXPECT_EQ(kDepth, NestedDepth(*other, "moved"));
  other->DestroyElement("moved");
  EXPECT_TRUE(other->Enumerate().empty());

  root->DestroyElement("top");
  EXPECT_TRUE(root->Enumerate().empty());
}

}  // namespace compoundfile_deep_test
