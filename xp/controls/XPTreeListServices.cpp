// The control library's services for the platform tree list.
#include "xp/controls/XPTreeListServices.h"

#include <algorithm>
#include <vector>

#include "platform/gui/treelist/TreeList.h"
#include "xp/edits/XPDXCombo.h"
#include "xp/edits/XPDXEdits.h"
#include "xp/edits/XPTreeListSort.h"

using namespace gui;

namespace {

// A node as the default comparison sees it.
class TSortNodeView final : public ITreeListSortNode {
 public:
  // Holds a plain pointer and owns nothing; the views last for one sort, during which the nodes
  // must stay alive.
  explicit TSortNodeView(const TdxTreeListNode* node) : FNode(node) {}
  int ValueCount() const override { return FNode->ValueCount(); }
  Variant Values(int index) const override { return FNode->Values(index); }
  std::string Texts(int index) const override { return FNode->Strings(index); }
  const TdxTreeListNode* Node() const { return FNode; }

 private:
  const TdxTreeListNode* FNode;
};

// Builds all records in one flat array, sorts positions by them and then rewrites the node list.
// Node i's chain starts at i * k: with two keys, node 2 owns records 4 and 5.
void SortByDefaultOrder(std::vector<TdxTreeListNode*>& nodes, const std::vector<TdxSortKey>& keys) {
  const std::size_t n = nodes.size();
  std::vector<TSortNodeView> views;
  views.reserve(n);
  for (TdxTreeListNode* node : nodes) views.emplace_back(node);
  // One record per node and sorted column, chained in key order.
  const std::size_t k = std::max<std::size_t>(1, keys.size());
  // Sized once, because the records point at each other and at the views; neither vector may grow
  // after this.
  std::vector<TNodeVariant> records(n * k);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < k; ++j) {
      TNodeVariant& r = records[i * k + j];
      r.Node = &views[i];
      // With no keys k is still 1, so each node has a single record whose Value and Desc keep
      // their defaults.
      if (j < keys.size()) {
        r.Value = nodes[i]->Values(keys[j].Column);
        r.Desc = keys[j].Descending;
      }
      r.PNext = j + 1 < keys.size() ? &records[i * k + j + 1] : nullptr;
    }
  }
  // Positions are sorted instead of the nodes, since the comparison finds a node's records by its
  // original position.
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  // Nodes that compare equal keep their incoming order.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return TreeListDefaultCompare(&records[a * k], &records[b * k]) < 0;
  });
  std::vector<TdxTreeListNode*> sorted;
  sorted.reserve(n);
  for (std::size_t i : order) sorted.push_back(nodes[i]);
  nodes = std::move(sorted);
}

TdxInplaceEdit* CreateEditor(TdxTreeList* owner, TdxEditorKind kind) {
  // Returns null when the list has Unicode support off, and also for a kind outside the three
  // below.
  if (!owner->EnableUnicodeSupport) return nullptr;
  switch (kind) {
    case TdxEditorKind::ekText: return new TdxInplaceTreeListTextEditW(owner);
    case TdxEditorKind::ekDropDown: return new TdxInplaceTreeListDropDownEditW(owner);
    case TdxEditorKind::ekPick: return new TdxInplaceTreeListPickEditW(owner);
  }
  return nullptr;
}

}  // namespace

void InstallXPTreeListServices() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // The provider and the factory are set without naming a list, so they are not tied to the one
  // whose creation led here.
  SetTreeListSortProvider(SortByDefaultOrder);
  TdxEditorFactory factory;
  factory.Create = CreateEditor;
  factory.DrawClientArea = [](TCanvas& canvas, const TRect& rect, TdxViewData& data) {
    return TCustomXPDXEdit::DrawClientArea(canvas, rect, data);
  };
  SetTreeListEditorFactory(std::move(factory));
}
