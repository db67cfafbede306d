// The tree list's default sort order.
#include "xp/edits/XPTreeListSort.h"

#include <functional>

#include "base/RT_Text.h"
#include "xp/XPUtils.h"

// Walks both record chains in step and lets the first differing key decide; ties fall through to
// the cell texts and then the node addresses. Unequal values whose texts compare equal also move
// on to the next key.
int TreeListDefaultCompare(const TNodeVariant* a, const TNodeVariant* b) {
  if (a == b) return 0;
  for (const TNodeVariant *ka = a, *kb = b; ka && kb; ka = ka->PNext, kb = kb->PNext) {
    if (ka->Value == kb->Value) continue;
    int r;
    if (ka->Value.IsNull() && !kb->Value.IsNull()) r = -1;
    else if (kb->Value.IsNull() && !ka->Value.IsNull()) r = 1;
    else r = NumberAwareCompare(ka->Value.AsString(), kb->Value.AsString());
    // Desc flips the null placement too: null against 5 gives -1 ascending and 1 descending.
    if (r != 0) return ka->Desc ? -r : r;
  }
  if (a->Node && b->Node) {
    for (int i = 0; i < a->Node->ValueCount(); ++i) {
      const int r = CompareText(a->Node->Texts(i), b->Node->Texts(i));
      if (r != 0) return r;
    }
  }
  // A fixed order of distinct nodes: their addresses.
  if (a->Node == b->Node) return 0;
  // std::less orders unrelated pointers, which a plain < does not guarantee.
  return std::less<const ITreeListSortNode*>()(b->Node, a->Node) ? 1 : -1;
}
