// The tree list's default sort order: sorted columns by their values in the number-aware text
// order, ties by the nodes' cell texts without case, last by a fixed order of the nodes.
#pragma once

#include <string>

#include "platform/Variant.h"

// What the comparison needs of a tree-list node.
class ITreeListSortNode {
 public:
  virtual ~ITreeListSortNode() = default;
  virtual int ValueCount() const = 0;
  // The value of a value index (a column's), from which the tree list builds the sort records.
  virtual Variant Values(int index) const = 0;
  // The cell text of a value index ("" past the node's values).
  virtual std::string Texts(int index) const = 0;
};

// One sort record per node and sorted column.
struct TNodeVariant {
  const ITreeListSortNode* Node = nullptr;
  Variant Value;
  bool Desc = false;
  const TNodeVariant* PNext = nullptr;
};

// Negative, 0 or positive.
int TreeListDefaultCompare(const TNodeVariant* a, const TNodeVariant* b);
